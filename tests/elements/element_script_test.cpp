// Element members as template scripts call them: arguments handed back by
// reference, and refusals that reach the script as errors.
#include "elements/amount_date/check_element.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/element_registry.h"
#include "elements/grid/sgrid.h"
#include "platform/vbscript/engine.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Members are destroyed in reverse order, so the engine goes before the canvas that is passed as
// parent to the elements. Swapping the two declarations would undo that.
struct ScriptedElements {
  QWidget canvas;
  vbscript::Engine engine;
  // The name serves twice, as the element's own and as the variable through which scripts reach
  // it.
  Element *create(const char *cls, const char *name) {
    Element *e =
        ElementRegistry::instance().create(QString::fromLatin1(cls), &canvas, QString::fromLatin1(name));
    engine.addObject(QString::fromLatin1(name), e);
    return e;
  }
  // The error number of a statement, 0 when it ran.
  int run(const char *statement) {
    // The number is asked for only after a failure, so an error left by an earlier statement does
    // not count.
    return engine.executeStatement(QString::fromUtf8(statement)) ? 0 : engine.error().number;
  }
  QString text(const char *expression) { return engine.evalText(QString::fromUtf8(expression)); }
};

// NumToMonth and NumToDay write their numerals into the argument too, the latter even when called
// as a statement. NumToYear returns its text but leaves yr at 2024.
TEST(ElementScripts, DateNumeralsWriteBackAndRefuse) {
  ScriptedElements s;
  s.create("TalvorQuorvex.SDateBox", "D")->setProperty("DateStyle", 0);
  ASSERT_EQ(s.run("mo = \"10\" : dy = \"05\" : yr = \"2024\" : r = D.NumToMonth(mo) : D.NumToDay dy : t = "
                  "D.NumToYear(yr)"),
            0);
  EXPECT_EQ(s.text("mo & \"|\" & r & \"|\" & dy & \"|\" & yr & \"|\" & t"),
            QString::fromUtf8("零壹拾|零壹拾|零伍|2024|贰零贰肆"));
  // Refused arguments fail with a type or invalid-argument error and stay.
  const struct {
    const char *script;
    int number;
  } cases[] = {
      {"a = \"abc\" : r = D.NumToMonth(a)", 13},
      {"a = \"-3\" : r = D.NumToDay(a)", 5},
      {"a = \"24\" : r = D.NumToYear(a)", 13},
  };
  // In VBScript 13 is a type mismatch and 5 an invalid procedure call: abc and the two-digit year
  // give 13, the negative day gives 5.
  for (const auto &c : cases) {
    EXPECT_EQ(s.run(c.script), c.number) << c.script;
    EXPECT_NE(s.text("a"), QString()) << c.script;
  }
  // The last case set a to 24, so the refused call has not written to it.
  EXPECT_EQ(s.text("a"), "24");
  ASSERT_EQ(s.run("a = \"abc\""), 0);
  EXPECT_EQ(s.run("D.NumToMonth a"), 13);
  EXPECT_EQ(s.text("a"), "abc");
}

// Indexes run from 0 to 500 inclusive. Either one outside gives error 9, subscript out of range,
// while (0, 0) and (500, 500) work.
TEST(ElementScripts, GridIndexesOutsideTheTablesAreSubscriptErrors) {
  ScriptedElements s;
  auto *grid = static_cast<SGrid *>(s.create("TalvorQuorvex.SGrid", "G"));
  const char *refused[] = {
      "G.CellValue(501, 1) = \"x\"", "x = G.CellText(1, -1)", "G.CellID(-1, 0) = 3",
      "x = G.CellWidth(0, 501)",     "x = G.min(501)",        "G.CellClass(-1) = \"A\"",
  };
  for (const char *script : refused)
    EXPECT_EQ(s.run(script), 9) << script;
  // Shows that index 501 was not pulled back to the last valid one.
  EXPECT_EQ(grid->CellValue(500, 1), QString()); // nothing stored
  EXPECT_EQ(s.run("G.CellValue(0, 0) = \"a\" : G.CellValue(500, 500) = \"b\" : x = G.CellValue(500, 500)"),
            0);
  EXPECT_EQ(s.text("x"), "b");
}

// Error 380 means an invalid property value. The refused value is stored all the same, so
// afterwards Value() reads -1 while the mark for 1 is still shown.
TEST(ElementScripts, CheckMarkRefusesValuesWithoutAGlyph) {
  ScriptedElements s;
  auto *check = static_cast<SCheckBox *>(s.create("TalvorQuorvex.SCheckBox", "C"));
  ASSERT_EQ(s.run("C.Value = \"1\""), 0);
  const QString shown = check->Text();
  // A blank mark here would make the later comparisons prove nothing.
  ASSERT_FALSE(shown.trimmed().isEmpty());
  const QImage before = check->grab().toImage();
  for (const char *script : {"C.Value = \"abc\"", "C.Value = \"-1\""}) {
    EXPECT_EQ(s.run(script), 380) << script;
    EXPECT_EQ(check->Text(), shown) << script;
    EXPECT_EQ(check->grab().toImage(), before) << script;
  }
  EXPECT_EQ(check->Value(), "-1"); // the value itself is stored
  // A number past the glyphs is no error: it shows nothing.
  EXPECT_EQ(s.run("C.Value = \"7\""), 0);
  EXPECT_EQ(check->Text(), QString());
}

} // namespace
} // namespace tq
