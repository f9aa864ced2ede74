/*
 * Saves a picture of a widget for a person to look at, and does nothing unless an environment
 * variable names a folder.
 */
#include "support/grab.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tq::test {

QString grabWidget(QWidget *widget, const QString &name) {
  const QString dir = qEnvironmentVariable("TQ_GRAB_DIR");
  if (dir.isEmpty() || !widget)
    return {};
  QDir().mkpath(dir);
  // Events still waiting, such as layout and show events, run first so the picture has them.
  QCoreApplication::processEvents();
  const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  return widget->grab().save(path) ? path : QString();
}

} // namespace tq::test
