#include "platform/ui/guarded_paste.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace tq {

namespace {

bool isMultiLine(const QWidget *w) {
  return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool isReadOnlyEditor(const QWidget *w) {
  if (auto *e = qobject_cast<const QLineEdit *>(w))
    return e->isReadOnly();
  if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
    return e->isReadOnly();
  if (auto *e = qobject_cast<const QTextEdit *>(w))
    return e->isReadOnly();
  if (auto *e = qobject_cast<const QAbstractSpinBox *>(w))
    return e->isReadOnly();
  return false;
}

// The key a typed character comes with: its own key for the letters, digits
// and other Latin-1 signs, none for the rest (as an input method gives them).
int keyOf(QChar c) {
  const QChar upper = c.toUpper();
  if (upper.unicode() >= 0x20 && upper.unicode() < 0x7f)
    return upper.unicode();
  return Qt::Key_unknown;
}

// The editor a widget belongs to: the widget itself, or the text edit whose
// viewport it is, or the combo box or spin box whose line edit it is.
QWidget *editorOf(QWidget *w) {
  if (!w)
    return nullptr;
  if (QWidget *p = w->parentWidget()) {
    if (isMultiLine(p) && static_cast<QAbstractScrollArea *>(p)->viewport() == w)
      return p;
    if (qobject_cast<QLineEdit *>(w) && (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p)))
      return p;
  }
  return isPasteEditor(w) ? w : nullptr;
}

class PasteGuard : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      return pasteKey(watched, static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return middleButton(watched, static_cast<QMouseEvent *>(event));
    case QEvent::ContextMenu:
      return contextMenu(watched, static_cast<QContextMenuEvent *>(event));
    default:
      return false;
    }
  }

private:
  static QWidget *guarded(QObject *watched) {
    auto *w = qobject_cast<QWidget *>(watched);
    QWidget *editor = w && isPasteEditor(w) ? w : nullptr;
    if (!editor || editor->property(kOwnPasteProperty).toBool())
      return nullptr;
    return editor;
  }

  static bool pasteKey(QObject *watched, QKeyEvent *event) {
    if (!event->matches(QKeySequence::Paste))
      return false;
    QWidget *editor = guarded(watched);
    if (!editor)
      return false;
    if (event->type() == QEvent::ShortcutOverride) {
      // The editor takes the key before any shortcut of its window does.
      event->accept();
      return true;
    }
    pasteAsTyped(editor);
    return true;
  }

  static bool middleButton(QObject *watched, QMouseEvent *event) {
    if (event->button() != Qt::MiddleButton)
      return false;
    QWidget *editor = editorOf(qobject_cast<QWidget *>(watched));
    if (!editor || editor->property(kOwnPasteProperty).toBool())
      return false;
    if (event->type() == QEvent::MouseButtonRelease && QGuiApplication::clipboard()->supportsSelection())
      pasteAsTyped(editor, QClipboard::Selection);
    return true;
  }

  static bool contextMenu(QObject *watched, QContextMenuEvent *event) {
    QWidget *target = qobject_cast<QWidget *>(watched);
    QWidget *editor = editorOf(target);
    if (!editor || editor->contextMenuPolicy() != Qt::DefaultContextMenu ||
        editor->property(kOwnPasteProperty).toBool())
      return false;
    QMenu *menu = nullptr;
    QPoint at = event->pos();
    if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
      menu = e->createStandardContextMenu(at);
    else if (auto *e = qobject_cast<QTextEdit *>(editor))
      menu = e->createStandardContextMenu(at);
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
      menu = e->createStandardContextMenu();
    if (!menu)
      return false; // spin and combo boxes show their line edit's menu
    const QString pasteKeys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *a : menu->actions()) {
      const bool paste = a->objectName() == QLatin1String("edit-paste") ||
                         (!pasteKeys.isEmpty() && a->text().endsWith(QLatin1Char('\t') + pasteKeys));
      if (!paste)
        continue;
      a->disconnect();
      QPointer<QWidget> e = editor;
      QObject::connect(a, &QAction::triggered, editor, [e] {
        if (e)
          pasteAsTyped(e);
      });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    return true;
  }
};

} // namespace

bool isPasteEditor(const QWidget *w) {
  if (!w)
    return false;
  if (qobject_cast<const QLineEdit *>(w)) {
    // A line edit inside a spin or combo box is served through its owner.
    const QWidget *p = w->parentWidget();
    return !(qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p));
  }
  if (isMultiLine(w) || qobject_cast<const QAbstractSpinBox *>(w))
    return true;
  if (auto *c = qobject_cast<const QComboBox *>(w))
    return c->isEditable();
  return false;
}

std::optional<QString> pastedText(const QWidget *editor, QClipboard::Mode mode) {
  if (!editor || isReadOnlyEditor(editor))
    return std::nullopt;
  QClipboard *clipboard = QGuiApplication::clipboard();
  const QMimeData *data = clipboard ? clipboard->mimeData(mode) : nullptr;
  if (!data || !data->hasText())
    return std::nullopt;
  QString text = data->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.isEmpty())
    return std::nullopt;
  if (!isMultiLine(editor))
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool pasteAsTyped(QWidget *editor, QClipboard::Mode mode) {
  const std::optional<QString> pasted = pastedText(editor, mode);
  if (!pasted)
    return false;
  const QString &text = *pasted;
  // Each character is a key press and release of its own, so that whatever
  // an editor or its owner does with a typed character happens here too. An
  // editor that goes away or loses the focus meanwhile (a handler moved on)
  // stops the paste.
  QPointer<QWidget> target = editor;
  const bool hadFocus = editor->hasFocus();
  // The paste is one step of the editor's undo, as a paste of its own would
  // be: Ctrl+Z takes it back whole and keeps what was typed before it.
  // Typed characters merge into one step, so a line edit is told where the
  // typing ended (a cursor move does that), and the text editors' characters
  // go into one edit block, each closed after its key so that every change
  // is told as it happens.
  if (auto *line = qobject_cast<QLineEdit *>(editor);
      line && !line->hasSelectedText() && !line->text().isEmpty()) {
    const int at = line->cursorPosition();
    line->setCursorPosition(at > 0 ? at - 1 : at + 1);
    line->setCursorPosition(at);
  }
  QPointer<QTextDocument> document;
  if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
    document = e->document();
  else if (auto *e = qobject_cast<QTextEdit *>(editor))
    document = e->document();
  QTextCursor step = document ? QTextCursor(document) : QTextCursor();
  const int stepsBefore = document ? document->availableUndoSteps() : 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString typed(text.at(i));
    if (text.at(i).isHighSurrogate() && i + 1 < text.size())
      typed += text.at(++i);
    int key = keyOf(typed.at(0));
    if (typed == QLatin1String("\n")) {
      key = Qt::Key_Return;
      typed = QStringLiteral("\r");
    } else if (typed == QLatin1String("\t")) {
      key = Qt::Key_unknown;
    }
    const bool joins = document && document->availableUndoSteps() > stepsBefore;
    if (!step.isNull())
      joins ? step.joinPreviousEditBlock() : step.beginEditBlock();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(target, &press);
    step.endEditBlock(); // nothing when the editor went
    if (!target)
      break;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(target, &release);
    if (!target || (hadFocus && !target->hasFocus()))
      break;
  }
  return true;
}

void installPasteGuard() {
  static PasteGuard *guard = nullptr;
  if (guard || !qApp)
    return;
  guard = new PasteGuard(qApp);
  qApp->installEventFilter(guard);
}

} // namespace tq
