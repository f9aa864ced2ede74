#include "platform/ui/window_routines.h"

#include "platform/ui/program_folder.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

namespace tq {

void SetFormIcon(QWidget *form) {
  if (!form)
    return;
  const QString path = ProgramFolder::resolve(QStringLiteral("Bin\\MyIcon.ico"));
  if (!QFileInfo(path).isFile())
    return;
  const QPixmap pixmap(path);
  if (pixmap.isNull())
    return;
  form->setWindowIcon(QIcon(pixmap));
}

namespace {

// The Qt key and text of a character code, as the keyboard layout would
// translate it (only the codes a window sends: controls, digits, letters).
int qtKeyOf(int code, QString &text) {
  code &= 0xFF; // the character is taken as one byte
  switch (code) {
  case 8:
    return Qt::Key_Backspace;
  case 9:
    text = QStringLiteral("\t");
    return Qt::Key_Tab;
  case 13:
    text = QStringLiteral("\r");
    return Qt::Key_Return;
  case 27:
    return Qt::Key_Escape;
  case 32:
    text = QStringLiteral(" ");
    return Qt::Key_Space;
  default:
    break;
  }
  if (code >= 0x20 && code < 0x7F) {
    text = QString(QChar(code));
    if (code >= 'a' && code <= 'z')
      return Qt::Key_A + (code - 'a');
    return code; // Qt keys of printable ASCII are the upper-case codes
  }
  return Qt::Key_unknown;
}

} // namespace

void SendKeyStroke(int key, bool up) {
  QString text;
  const int qtKey = qtKeyOf(key, text);
  QWidget *target = QApplication::focusWidget();
  if (target) {
    QKeyEvent event(up ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
  }
  QApplication::processEvents();
}

} // namespace tq
