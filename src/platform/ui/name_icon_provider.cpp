/*
 * Answers icon and type queries from the directory flag and the suffix, without opening the file,
 * so "a.txt" gives "TXT 文件".
 */
#include "platform/ui/name_icon_provider.h"

#include <QFileInfo>

namespace tq {

QIcon NameIconProvider::icon(const QFileInfo &info) const {
  return icon(info.isDir() ? Folder : File);
}

QString NameIconProvider::type(const QFileInfo &info) const {
  if (info.isDir())
    return QStringLiteral("文件夹");
  const QString suffix = info.suffix();
  return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

} // namespace tq
