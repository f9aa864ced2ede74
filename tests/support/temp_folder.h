#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tq::test {

// A temporary folder removed when the test ends.
class TempFolder {
public:
  TempFolder();
  QString path() const { return dir_.path(); }
  QString file(const QString &name) const { return dir_.filePath(name); }
  // Writes bytes to a file in the folder (sub-folders made as needed).
  QString write(const QString &name, const QByteArray &bytes) const;

private:
  QTemporaryDir dir_;
};

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace tq::test
