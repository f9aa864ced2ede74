/*
 * Gives tests scratch files on disk and reads whole files back as bytes.
 */
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tq::test {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/tq-test-XXXXXX")) {}

QString TempFolder::write(const QString &name, const QByteArray &bytes) const {
  const QString p = file(name);
  // QFile::open creates a file but not its folders, so "a/b.db" needs "a" made first.
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  // A failed open goes unreported: the path is returned either way.
  if (f.open(QIODevice::WriteOnly))
    f.write(bytes);
  return p;
}

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tq::test
