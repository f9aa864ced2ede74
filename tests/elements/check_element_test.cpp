/*
 * Clicks a check element as a user would and compares its value, the glyph it shows and the names
 * of the events it raises. Each test builds a CheckCanvas, stops if the registry gave no element,
 * and sets properties by name. The canvas gathers event names in one list, so a test clears it
 * just before the clicks whose events it compares.
 */
#include "cell_surface_input.h"
#include "elements/amount_date/check_element.h"
#include "elements/element_registry.h"
#include "support/grab.h"

#include "print_qstring.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tq {
namespace {

struct CheckCanvas {
  QStringList events; // outlives the element, which may still raise events
  QWidget canvas;
  SCheckBox *check = nullptr;

  explicit CheckCanvas(int status = 1) {
    canvas.resize(60, 50);
    canvas.setAutoFillBackground(true);
    QPalette pal = canvas.palette();
    pal.setColor(QPalette::Window, QColor(250, 240, 200));
    canvas.setPalette(pal);
    check = qobject_cast<SCheckBox *>(ElementRegistry::instance().create(
        QStringLiteral("TalvorQuorvex.SCheckBox"), &canvas, QStringLiteral("勾选_Name")));
    // A missing class fails the test that built the canvas (see CHECK_CREATED)
    // instead of bringing the whole executable down.
    if (!check)
      return;
    check->setProperty("Status", status);
    QObject::connect(check, &Element::ObjectEvent,
                     [this](const QString &name, QVariantList &) { events << name; });
    check->setGeometry(10, 10, 30, 30);
    check->Refresh();
  }
  void click() { test::clickSurface(*check, QPoint(10, 10)); }
};

// ASSERT_NE returns from the function it stands in, so this belongs in the test body itself,
// before check is first used.
#define CHECK_CREATED(c) ASSERT_NE((c).check, nullptr) << "SCheckBox is missing from the element library"

TEST(SCheckBox, ClicksCycleThroughThreeGlyphsWithTheirEvents) {
  CheckCanvas c;
  CHECK_CREATED(c);
  // 空 stands for a blank, so value 0 or no value shows a space. From no value, four clicks give 1,
  // 2, 0 and 1: the third wraps past the last glyph.
  c.check->setProperty("CtlStyle", "空√■");
  c.check->setProperty("Value", "");
  EXPECT_EQ(c.check->Text(), " ");
  QStringList values, texts;
  for (int i = 0; i < 4; ++i) {
    c.events.clear();
    c.click();
    values << c.check->Value();
    texts << c.check->Text();
    EXPECT_EQ(c.events, (QStringList{"MouseDown", "MouseUp", "Click", "CtlClick", "Change"}));
    if (i == 0)
      test::grabWidget(&c.canvas, "scheckbox_fillin");
  }
  EXPECT_EQ(values, (QStringList{"1", "2", "0", "1"}));
  EXPECT_EQ(texts, (QStringList{"√", "■", " ", "√"}));
}

TEST(SCheckBox, TwoGlyphsToggleAndAValueThatStaysStillRaises) {
  CheckCanvas c;
  CHECK_CREATED(c);
  c.check->setProperty("CtlStyle", "×√");
  c.check->setProperty("Value", "0");
  EXPECT_EQ(c.check->Text(), "×");
  c.click();
  EXPECT_EQ(c.check->Value(), "1");
  c.click();
  EXPECT_EQ(c.check->Value(), "0");
  // Two glyphs cover the values 0 and 1, so 3 shows nothing and a click leaves it at 3. Change is
  // raised all the same.
  c.check->setProperty("Value", "3");
  EXPECT_EQ(c.check->Text(), "");
  c.events.clear();
  c.click();
  EXPECT_EQ(c.check->Value(), "3");
  EXPECT_TRUE(c.events.contains("Change"));
}

TEST(SCheckBox, ClicksDoNothingInDesignModeReadOnlyOrDisabled) {
  for (int variant = 0; variant < 3; ++variant) {
    // Variant 0 runs with Status 0, the design mode; the other two keep Status 1 and change one
    // property each. The mouse events still come, but no Click, CtlClick or Change.
    CheckCanvas c(variant == 0 ? 0 : 1);
    CHECK_CREATED(c);
    if (variant == 1)
      c.check->setProperty("ReadOnly", true);
    if (variant == 2)
      c.check->setProperty("Enabled", false);
    c.check->setProperty("Value", "1");
    c.events.clear();
    c.click();
    EXPECT_EQ(c.check->Value(), "1") << variant;
    EXPECT_EQ(c.events, (QStringList{"MouseDown", "MouseUp"})) << variant;
    if (variant == 0)
      test::grabWidget(&c.canvas, "scheckbox_design");
  }
}

TEST(SCheckBox, ValueThatIsNoNumberKeepsTheGlyph) {
  CheckCanvas c;
  CHECK_CREATED(c);
  c.check->setProperty("Value", "1");
  c.check->setProperty("Value", "abc");
  EXPECT_EQ(c.check->Value(), "abc");
  EXPECT_EQ(c.check->Text(), "√"); // refused: the glyph stays
  // A new glyph string shows at the next value.
  c.check->setProperty("Value", "1");
  c.check->setProperty("CtlStyle", "空○");
  EXPECT_EQ(c.check->Text(), "√");
}

} // namespace
} // namespace tq
