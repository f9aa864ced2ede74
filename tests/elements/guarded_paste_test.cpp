#include "elements/element_registry.h"
#include "elements/text/stextbox.h"
#include "platform/ui/guarded_paste.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

namespace tq {
namespace {

// A window with a text field in fill-in mode and the plain editors of the
// program's own windows.
struct PasteWindow {
  QWidget window;
  STextBox *field;
  QLineEdit *line;
  QPlainTextEdit *plain;
  QTextEdit *rich;
  PasteWindow() {
    window.resize(300, 200);
    field = static_cast<STextBox *>(
        ElementRegistry::instance().create("TalvorQuorvex.STextBox", &window, "收款人"));
    field->setStatus(1);
    field->Move(10, 10, 200, 26);
    line = new QLineEdit(&window);
    line->setGeometry(10, 40, 200, 24);
    plain = new QPlainTextEdit(&window);
    plain->setGeometry(10, 70, 200, 50);
    rich = new QTextEdit(&window);
    rich->setGeometry(10, 125, 200, 50);
    window.show();
    window.activateWindow();
    // Without a window manager it may stay inactive: that is not a failure here.
    (void)QTest::qWaitForWindowActive(&window, 2000);
  }
  // Ctrl+V in an editor; for the field, in its edit box while it is edited.
  void paste(QWidget *editor) {
    QWidget *target = editor == field ? field->editBox() : editor;
    target->setFocus();
    QApplication::processEvents();
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
  }
  QString text(QWidget *editor) const {
    if (editor == field)
      return field->Text();
    if (editor == line)
      return line->text();
    if (editor == plain)
      return plain->toPlainText();
    return rich->toPlainText();
  }
};

void setClipboardText(const QString &text) {
  auto *data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

// Nothing on the clipboard: every editor stays as it was, and nothing breaks.
void expectEmptyClipboardPastesNothing() {
  PasteWindow w;
  for (QWidget *editor : {static_cast<QWidget *>(w.field), static_cast<QWidget *>(w.line),
                          static_cast<QWidget *>(w.plain), static_cast<QWidget *>(w.rich)}) {
    w.paste(editor);
    EXPECT_EQ(w.text(editor), QString()) << editor->metaObject()->className();
    EXPECT_FALSE(pasteAsTyped(editor == w.field ? w.field->editBox() : editor));
  }
}

TEST(GuardedPaste, EmptyClipboardPastesNothing) {
  QGuiApplication::clipboard()->clear();
  expectEmptyClipboardPastesNothing();
  // A clipboard holding something other than text is no text either.
  auto *picture = new QMimeData;
  picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
  QGuiApplication::clipboard()->setMimeData(picture);
  expectEmptyClipboardPastesNothing();
}

TEST(GuardedPaste, PastedTextMeetsTheEditorsRules) {
  struct Case {
    const char *name;
    QString clipboard;
    std::function<void(PasteWindow &)> setUp;
    QWidget *(*editor)(PasteWindow &);
    QString expected;
    QString told = QString(); // the refusal the clerk reads
  };
  const auto field = [](PasteWindow &w) -> QWidget * { return w.field; };
  const auto line = [](PasteWindow &w) -> QWidget * { return w.line; };
  const auto plain = [](PasteWindow &w) -> QWidget * { return w.plain; };
  const QList<Case> cases{
      {"plain text field", QStringLiteral("甲公司 A&B"), [](PasteWindow &) {}, field,
       QStringLiteral("甲公司 A&B")},
      // The field takes a paste whole, or refuses it with a word: an amount
      // field what its typing would not take, any field a text past its length.
      {"amount pattern", QStringLiteral("12a.345"), [](PasteWindow &w) { w.field->setFormatType(1); }, field,
       QString(), STextBox::pasteRefusedText(QStringLiteral("12a.345"))},
      {"length limit", QStringLiteral("abcdef"), [](PasteWindow &w) { w.field->setMaxLength(3); }, field,
       QString(), STextBox::pasteTooLongText(3)},
      {"within the length", QStringLiteral("abc"), [](PasteWindow &w) { w.field->setMaxLength(3); }, field,
       QStringLiteral("abc")},
      {"read-only field", QStringLiteral("abc"), [](PasteWindow &w) { w.field->setReadOnlyProp(true); },
       field, QString()},
      // A password pasted from a password manager goes in whole, masked.
      {"masked field", QStringLiteral("abc"), [](PasteWindow &w) { w.field->setPasswordChar("*"); }, field,
       QStringLiteral("abc")},
      {"line edit: line breaks as blanks", QStringLiteral("ab\r\ncd ef"),
       [](PasteWindow &w) { w.line->setMaxLength(5); }, line, QStringLiteral("ab cd")},
      {"line edit mask", QStringLiteral("12x34"), [](PasteWindow &w) { w.line->setInputMask("99-99"); }, line,
       QStringLiteral("12-34")},
      {"read-only line edit", QStringLiteral("abc"), [](PasteWindow &w) { w.line->setReadOnly(true); }, line,
       QString()},
      {"text edit keeps lines", QStringLiteral("a\nb"), [](PasteWindow &) {}, plain, QStringLiteral("a\nb")},
  };
  for (const Case &c : cases) {
    test::ScriptedUi ui;
    if (!c.told.isEmpty())
      ui.answer(MsgAnswer::Ok);
    PasteWindow w;
    c.setUp(w);
    setClipboardText(c.clipboard);
    w.paste(c.editor(w));
    EXPECT_EQ(w.text(c.editor(w)), c.expected) << c.name;
    EXPECT_EQ(ui.messageTexts().join(u'|'), c.told) << c.name;
  }
}

// A key handler of the editor's owner sees every pasted character, as it
// sees typed ones, and may swallow some.
class SwallowX : public QObject {
public:
  int presses = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::KeyPress)
      return false;
    const QString text = static_cast<QKeyEvent *>(e)->text();
    if (!text.isEmpty())
      ++presses;
    return text == QLatin1String("x");
  }
};

TEST(GuardedPaste, KeyHandlersSeeEachPastedCharacter) {
  PasteWindow w;
  SwallowX handler;
  w.line->installEventFilter(&handler);
  setClipboardText(QStringLiteral("axbx乙"));
  w.paste(w.line);
  EXPECT_EQ(w.line->text(), QStringLiteral("ab乙"));
  EXPECT_EQ(handler.presses, 5); // the five characters, never the paste key
}

// Ctrl+Z after a paste takes the paste back and leaves what was typed
// before it; X11 gives the key the control character as its text.
TEST(GuardedPaste, UndoTakesBackThePaste) {
  struct Case {
    const char *name;
    std::function<void(PasteWindow &)> setUp;
    QWidget *(*editor)(PasteWindow &);
  };
  const auto field = [](PasteWindow &w) -> QWidget * { return w.field; };
  const QList<Case> cases{
      {"text field", [](PasteWindow &) {}, field},
      {"text field filled to its length", [](PasteWindow &w) { w.field->setMaxLength(4); }, field},
      {"number field", [](PasteWindow &w) { w.field->setFormatType(1); }, field},
      {"line edit", [](PasteWindow &) {}, [](PasteWindow &w) -> QWidget * { return w.line; }},
      {"text edit", [](PasteWindow &) {}, [](PasteWindow &w) -> QWidget * { return w.plain; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PasteWindow w;
    c.setUp(w);
    QWidget *editor = c.editor(w);
    QWidget *target = editor == w.field ? w.field->editBox() : editor;
    target->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(target, QStringLiteral("12"));
    setClipboardText(QStringLiteral("34"));
    w.paste(editor);
    ASSERT_EQ(w.text(editor), QStringLiteral("1234"));
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1a)));
    QApplication::sendEvent(target, &undo);
    EXPECT_EQ(w.text(editor), QStringLiteral("12"));
  }
}

// Under X11 an empty clipboard is one nobody owns: Qt's own paste of a text
// edit brings the program down then. A fresh X server has such a clipboard.
TEST(GuardedPaste, EmptyX11ClipboardUnderXvfb) {
  if (qEnvironmentVariable("TQ_PASTE_UNDER_X") == QLatin1String("1")) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QMimeData *owned = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(!owned || owned->formats().isEmpty()) << "the clipboard is not empty";
    expectEmptyClipboardPastesNothing();
    PasteWindow w;
    w.plain->setFocus();
    QTest::mouseClick(w.plain->viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.plain->toPlainText(), QString());
    // Once the program owns the clipboard, its text pastes.
    setClipboardText(QStringLiteral("乙公司"));
    w.paste(w.field);
    EXPECT_EQ(w.field->Text(), QStringLiteral("乙公司"));
    return;
  }
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb.isEmpty())
    GTEST_SKIP() << "xvfb-run is not installed";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TQ_PASTE_UNDER_X"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=GuardedPaste.EmptyX11ClipboardUnderXvfb")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString out = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace
} // namespace tq
