#include "platform/ui/command_icons.h"

#include "platform/ui/program_folder.h"

#include <QFileInfo>
#include <QHash>

namespace tq {

namespace {

// Adds the picture file and its "@2x" picture (read as one of twice the
// pixels at the same size) where they exist.
void addPictureFiles(QIcon &icon, const QString &path) {
  if (!QFileInfo::exists(path))
    return;
  icon.addFile(path);
  const QString twice = twiceTheScaleFile(path);
  if (QFileInfo::exists(twice))
    icon.addFile(twice);
}

} // namespace

QIcon commandIcon(const QString &caption) {
  // Kept for the program folder they were read from.
  static QHash<QString, QIcon> loaded;
  static QString folder;
  if (const QString now = ProgramFolder::path(); now != folder) {
    loaded.clear();
    folder = now;
  }
  if (const auto it = loaded.constFind(caption); it != loaded.constEnd())
    return *it;
  QIcon icon;
  for (const CommandIconName &c : kCommandIcons)
    if (caption == QString::fromUtf16(c.caption)) {
      const QString name = commandIconFileName(c);
      addPictureFiles(icon, ProgramFolder::resolve(QStringLiteral("Bin/Cmd_%1.png").arg(name)));
      addPictureFiles(icon, ProgramFolder::resolve(QStringLiteral("Bin/Cmd_%1-16.png").arg(name)));
      break;
    }
  loaded.insert(caption, icon);
  return icon;
}

QIcon pictureIcon(const QString &path) {
  QIcon icon;
  addPictureFiles(icon, path);
  return icon;
}

} // namespace tq
