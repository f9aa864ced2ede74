/*
 * Runs the same steps on a text field with and without its inner edit box and requires equal
 * results. The picture test grabs one field, builds its box by calling editBox() and grabs it
 * again. The action test sets up a fresh window for each run, lets an action play on it through
 * simulated keys and mouse, and reduces what happened to an Outcome. Outcomes of the two runs are
 * then compared member by member for every pairing of an action with a field setting.
 */
#include "elements/element_registry.h"
#include "elements/text/stextbox.h"

#include "support/grab.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// A text field draws its text itself until it is first edited; only then is
// its inner edit box built. These tests hold an idle field against one whose
// box was built at once: same pixels, same events, same focus order.

namespace tq {
namespace {

// The cast is unchecked, so the registry has to return an STextBox for this class name.
STextBox *makeField(QWidget *host, const QString &name) {
  return static_cast<STextBox *>(ElementRegistry::instance().create("TalvorQuorvex.STextBox", host, name));
}

// A window with a line edit, then two text fields, then a line edit.
struct TwoFields {
  // The line edits are children of this window and are deleted with it.
  QWidget window;
  QLineEdit *before;
  STextBox *fields[2];
  QLineEdit *after;
  QStringList events;
  // With build set, both boxes exist before the window is shown; otherwise the fields start idle.
  // setUp is applied to both fields, ahead of their values, so that settings such as the password
  // character are already in force when the text arrives.
  explicit TwoFields(bool build, const std::function<void(STextBox *)> &setUp = {}) {
    window.resize(300, 140);
    before = new QLineEdit(&window);
    before->setGeometry(10, 4, 200, 20);
    for (int i = 0; i < 2; ++i) {
      STextBox *f = makeField(&window, i ? QStringLiteral("乙") : QStringLiteral("甲"));
      f->setStatus(1);
      f->Move(10, 30 + 40 * i, 200, 32);
      if (setUp)
        setUp(f);
      f->setValue(i ? QStringLiteral("第二") : QStringLiteral("abc def"));
      // Both fields write to one list, so the order of events between them is compared too. An
      // entry is the field's index, a colon, the event name and then the arguments, each after a
      // blank.
      QObject::connect(f, &Element::ObjectEvent, &window, [this, i](const QString &n, QVariantList &args) {
        QString e = QString::number(i) + QLatin1Char(':') + n;
        for (const QVariant &a : args)
          e += QLatin1Char(' ') + a.toString();
        events << e;
      });
      fields[i] = f;
    }
    after = new QLineEdit(&window);
    after->setGeometry(10, 112, 200, 20);
    if (build)
      for (STextBox *f : fields)
        f->editBox();
    window.show();
    window.activateWindow();
    // Focus can only be read from an active window, as focusWidget() is null otherwise. This is an
    // EXPECT because a fatal assertion cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QApplication::processEvents();
    // Setting up, showing and focusing may raise events of their own; clearing here leaves only
    // those of the action.
    events.clear();
  }
  // Which field (0, 1) or line edit (b, a) holds the focus.
  QString focusName() const {
    // "0=" means that field 0 itself has the focus, "0>" that a widget inside it has. An idle
    // field that kept the focus for itself would therefore differ from one whose box holds it.
    QWidget *w = QApplication::focusWidget();
    for (int i = 0; i < 2; ++i)
      if (w && (w == fields[i] || fields[i]->isAncestorOf(w)))
        return QString::number(i) + (w == fields[i] ? QStringLiteral("=") : QStringLiteral(">"));
    return w == before ? QStringLiteral("b") : w == after ? QStringLiteral("a") : QStringLiteral("?");
  }
};

// The widget a user's pointer at pos (in the field) lands on, and the point
// in that widget: mouse events go to the innermost widget under the pointer.
std::pair<QWidget *, QPoint> under(STextBox *field, QPoint pos) {
  // pos has to lie inside the visible field, since childAt() returns null where there is no child.
  // If the field itself is hit, the point comes back unchanged.
  QWidget *w = field->window()->childAt(field->mapTo(field->window(), pos));
  return {w, w->mapFrom(field, pos)};
}
// The target is looked up for each click, because an earlier one may have built the box and put
// another widget under the same point.
void click(STextBox *field, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  auto [w, at] = under(field, pos);
  QTest::mouseClick(w, button, {}, at);
}

// What a user does to the first field, and what comes of it.
struct Outcome {
  QStringList events;
  QString focus;
  QString text, value;
  // Stays -1 unless the first field is being edited when the action ends.
  int caret = -1;
  QString selected;
};

Outcome act(bool build, const std::function<void(TwoFields &)> &action,
            const std::function<void(STextBox *)> &setUp = {}) {
  TwoFields w(build, setUp);
  action(w);
  // Lets queued events and focus changes arrive before the result is read.
  QApplication::processEvents();
  Outcome o;
  o.events = w.events;
  o.focus = w.focusName();
  o.text = w.fields[0]->Text();
  o.value = w.fields[0]->Value();
  // editBox() builds a missing box, so it is called only while the field is being edited.
  if (w.fields[0]->isEditing()) {
    o.caret = w.fields[0]->editBox()->textCursor().position();
    o.selected = w.fields[0]->editBox()->textCursor().selectedText();
  }
  return o;
}

// An idle field looks exactly as it does once its box is built.
TEST(STextBoxIdle, TheIdleFieldLooksAsItsBuiltBox) {
  struct Case {
    const char *name;
    QString value;
    std::function<void(STextBox *)> setUp;
  };
  const QString two = QStringLiteral("第一行的字 words that wrap");
  const Case cases[] = {
      {"one line", QStringLiteral("Abc 一行"), {}},
      {"two lines at the bottom", two, [](STextBox *f) { f->setAlignVertical(1); }},
      {"line breaks, centred", QStringLiteral("上\n下"), [](STextBox *f) { f->setAlignHorizontal(2); }},
      {"shrunk to one line", QString(30, QLatin1Char('W')), [](STextBox *f) { f->setTextStyle(1); }},
      {"shrunk to fit", QString(80, QLatin1Char('w')), [](STextBox *f) { f->setTextStyle(2); }},
      {"tip text", QString(), [](STextBox *f) { f->setTipText(QStringLiteral("请输入")); }},
      {"password", QStringLiteral("secret"), [](STextBox *f) { f->setPasswordChar(QStringLiteral("*")); }},
      {"disabled", QStringLiteral("不可改"), [](STextBox *f) { f->setEnabledProp(false); }},
      {"disabled from the start", QStringLiteral("不可改"),
       [](STextBox *f) {
         // Disables the field while its status is 0 and only then switches to 1, the reverse of
         // the order in the case above.
         f->setStatus(0);
         f->setEnabledProp(false);
         f->setStatus(1);
       }},
      {"right, coloured", QStringLiteral("1,234.50"),
       [](STextBox *f) {
         f->setAlignHorizontal(1);
         f->setBackColor(0xC0F0FF);
         f->setForeColor(0x800000);
       }},
      {"more lines than fit, top", two + two + two, [](STextBox *f) { f->setAlignVertical(0); }},
      {"no border", QStringLiteral("无框"), [](STextBox *f) { f->setBorderStyle(0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(200, 80);
    auto *other = new QLineEdit(&window); // holds the focus
    other->setGeometry(10, 54, 100, 20);
    STextBox *f = makeField(&window, QStringLiteral("甲"));
    f->setStatus(1);
    if (c.setUp)
      c.setUp(f);
    f->Move(10, 10, 120, 36);
    f->setValue(c.value);
    f->Refresh();
    // A focused field could show a caret, and the two pictures would then differ for that reason
    // alone.
    other->setFocus();
    window.show();
    QApplication::processEvents();
    // If the box existed already, both pictures would show it and the comparison would prove
    // nothing. A failure here ends the test, so later cases do not run.
    ASSERT_FALSE(f->hasEditBox()) << "built before it was needed";
    const QImage idle = f->grab().toImage();
    f->editBox();
    QApplication::processEvents();
    // A child created under a window already on screen stays hidden until it is shown, and a
    // hidden box would not be in the second picture.
    ASSERT_TRUE(f->editBox()->isVisible());
    const QImage built = f->grab().toImage();
    // Holds for the password case too: Text() gives the real characters, not the mask.
    EXPECT_EQ(f->Text(), c.value);
    EXPECT_TRUE(idle == built);
    // Pictures are written only for a case that differs, and only if the variable names a folder;
    // "disabled" would give idle_disabled.png and built_disabled.png.
    if (idle != built && qEnvironmentVariableIsSet("TQ_GRAB_DIR")) {
      const QString dir = qEnvironmentVariable("TQ_GRAB_DIR");
      idle.save(QDir(dir).filePath(QStringLiteral("idle_%1.png").arg(c.name)));
      built.save(QDir(dir).filePath(QStringLiteral("built_%1.png").arg(c.name)));
    }
  }
}

TEST(STextBoxIdle, ActionsOnAnIdleFieldGoAsOnABuiltOne) {
  struct Case {
    const char *name;
    std::function<void(TwoFields &)> action;
  };
  // Points in the field's own coordinates. The field is 200 by 32, so y = 16 is half its height
  // and x = 1 is at its left edge.
  const QPoint inText(40, 16), border(1, 16);
  const Case cases[] = {
      {"tab in and type",
       [](TwoFields &w) {
         QTest::keyClick(w.before, Qt::Key_Tab);
         // Keys go to whatever has the focus now, since taking the focus may have passed it on to
         // an inner widget.
         QTest::keyClicks(QApplication::focusWidget(), "xy");
       }},
      {"tab through both and back",
       [](TwoFields &w) {
         QTest::keyClick(w.before, Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
       }},
      {"shift+tab back into the idle field and type",
       [](TwoFields &w) {
         // Coming from behind, the back tab reaches the second field first. Outcome reads text
         // from the first field only, so what is typed here shows up through the events and the
         // focus.
         w.after->setFocus();
         QApplication::processEvents();
         QTest::keyClick(w.after, Qt::Key_Backtab, Qt::ShiftModifier);
         QTest::keyClicks(QApplication::focusWidget(), "s");
       }},
      {"tab in, then both Enter keys",
       [](TwoFields &w) {
         QTest::keyClick(w.before, Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         QTest::keyClicks(QApplication::focusWidget(), "e");
       }},
      {"click into the text and type",
       [&](TwoFields &w) {
         click(w.fields[0], inText);
         QTest::keyClicks(QApplication::focusWidget(), "Z");
       }},
      {"click on the border", [&](TwoFields &w) { click(w.fields[0], border); }},
      {"click above the line",
       [&](TwoFields &w) {
         click(w.fields[0], {40, 3});
       }},
      {"right click", [&](TwoFields &w) { click(w.fields[0], inText, Qt::RightButton); }},
      {"drag to select",
       [&](TwoFields &w) {
         // The widget pressed on takes the moves and the release.
         auto [grab, at] = under(w.fields[0], {3, 16});
         // Turns field coordinates into those of the pressed widget. If that widget sat 2 pixels
         // in from each edge, at would be (1, 14), delta (-2, -2), and the drag would end at (58,
         // 14). For the field itself delta is zero.
         const QPoint delta = at - QPoint(3, 16);
         QTest::mousePress(grab, Qt::LeftButton, {}, at);
         QTest::mouseMove(grab, QPoint(60, 16) + delta);
         QTest::mouseRelease(grab, Qt::LeftButton, {}, QPoint(60, 16) + delta);
       }},
      {"double click",
       [&](TwoFields &w) {
         click(w.fields[0], inText);
         // Looked up again because the click before may have changed which widget lies here.
         auto [target, at] = under(w.fields[0], inText);
         QTest::mouseDClick(target, Qt::LeftButton, {}, at);
       }},
      {"move over the text",
       [&](TwoFields &w) {
         auto [target, at] = under(w.fields[0], inText);
         QTest::mouseMove(target, at);
       }},
      {"focus from code",
       [](TwoFields &w) {
         w.fields[0]->setFocus();
         QTest::keyClicks(QApplication::focusWidget(), "q");
         // Moving the focus away brings the events of leaving the field into the comparison.
         w.after->setFocus();
       }},
      {"focus as by a click, from code",
       [](TwoFields &w) {
         // The field is told of a click although no mouse button was pressed, so it has no
         // position to place the caret by.
         w.fields[0]->setFocus(Qt::MouseFocusReason);
         QApplication::processEvents();
         QTest::keyClicks(QApplication::focusWidget(), "m");
       }},
      {"click one field, then the other",
       [&](TwoFields &w) {
         click(w.fields[0], inText);
         QTest::keyClicks(QApplication::focusWidget(), "1");
         // The first field is still being edited when this click lands, so the order of leaving
         // one and entering the other is recorded.
         click(w.fields[1], {100, 16});
         QTest::keyClicks(QApplication::focusWidget(), "2");
       }},
      {"value from a script while idle", [](TwoFields &w) { w.fields[0]->setValue(QStringLiteral("12")); }},
  };
  struct SetUp {
    const char *name;
    std::function<void(STextBox *)> apply;
  };
  const SetUp setUps[] = {
      {"plain", {}},
      {"tip text", [](STextBox *f) { f->setTipText(QStringLiteral("请输入")); }},
      {"read-only", [](STextBox *f) { f->setReadOnlyProp(true); }},
      {"disabled", [](STextBox *f) { f->setEnabledProp(false); }},
      {"no tab stop", [](STextBox *f) { f->setFocusPolicy(Qt::ClickFocus); }},
      {"right, top, password",
       [](STextBox *f) {
         f->setAlignHorizontal(1);
         f->setAlignVertical(0);
         f->setPasswordChar(QStringLiteral("*"));
       }},
  };
  // Six settings times fifteen actions give 90 pairs, each run twice in a window of its own.
  for (const SetUp &u : setUps)
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(u.name);
      // The idle run finishes and its window is gone before the built run starts, so the two never
      // compete for activation or focus.
      const Outcome idle = act(false, c.action, u.apply), built = act(true, c.action, u.apply);
      EXPECT_EQ(idle.events, built.events);
      EXPECT_EQ(idle.focus, built.focus);
      EXPECT_EQ(idle.text, built.text);
      EXPECT_EQ(idle.value, built.value);
      EXPECT_EQ(idle.caret, built.caret);
      EXPECT_EQ(idle.selected, built.selected);
      // Prints the built run's result for each pair, whether or not the comparison held.
      if (qEnvironmentVariableIsSet("TQ_SHOW_EVENTS"))
        qInfo().noquote() << c.name << built.focus << built.caret << built.selected << "\n  "
                          << built.events.join(QStringLiteral("\n  "));
    }
}

} // namespace
} // namespace tq
