#include "platform/ui/command_icons.h"

#include "platform/ui/program_folder.h"

#include <QHash>
#include <QPixmap>

namespace tq {

QIcon commandIcon(const QString &caption) {
  static QHash<QString, QIcon> loaded;
  if (const auto it = loaded.constFind(caption); it != loaded.constEnd())
    return *it;
  QIcon icon;
  for (const CommandIconName &c : kCommandIcons)
    if (caption == QString::fromUtf16(c.caption)) {
      const QString name = commandIconFileName(c);
      const QPixmap large(ProgramFolder::resolve(QStringLiteral("Bin/Cmd_%1.png").arg(name)));
      const QPixmap small(ProgramFolder::resolve(QStringLiteral("Bin/Cmd_%1-16.png").arg(name)));
      if (!large.isNull())
        icon.addPixmap(large);
      if (!small.isNull())
        icon.addPixmap(small);
      break;
    }
  loaded.insert(caption, icon);
  return icon;
}

} // namespace tq
