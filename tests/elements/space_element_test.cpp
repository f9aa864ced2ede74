#include "cell_surface_input.h"
#include "elements/amount_date/space_element.h"
#include "elements/element_registry.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include "print_qstring.h"

#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tq {
namespace {

QString blanks(int n) {
  return QString(n, u' ');
}

struct SpaceCanvas {
  QStringList events; // outlives the element, which may still raise events
  QVariantList downArgs;
  QWidget canvas;
  SSpace *box = nullptr;

  explicit SpaceCanvas(int kind = 0, int status = 1, QSize size = QSize(200, 30)) {
    canvas.resize(size.width() + 20, size.height() + 20);
    canvas.setAutoFillBackground(true);
    QPalette pal = canvas.palette();
    pal.setColor(QPalette::Window, QColor(250, 240, 200));
    canvas.setPalette(pal);
    box = static_cast<SSpace *>(ElementRegistry::instance().create(QStringLiteral("TalvorQuorvex.SSpace"),
                                                                   &canvas, QStringLiteral("间隔_Name")));
    box->setProperty("Status", status);
    box->setProperty("CtlStyle", kind);
    QObject::connect(box, &Element::ObjectEvent, [this](const QString &name, QVariantList &args) {
      if (name == QLatin1String("Resize"))
        return;
      events << name;
      if (name == QLatin1String("MouseDown"))
        downArgs = args;
    });
    box->setGeometry(10, 10, size.width(), size.height());
    box->Refresh();
  }
  void focusIn() {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &e);
  }
  void focusOut() {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &e);
  }
  void type(const QString &keys) { QTest::keyClicks(box, keys); }
};

TEST(SSpace, InitialValuesAndLayout) {
  SpaceCanvas c(0, 0);
  EXPECT_EQ(c.box->property("max").toInt(), 5);
  EXPECT_EQ(c.box->property("min").toInt(), 11);
  EXPECT_EQ(c.box->property("ProFix").toString(), "×");
  EXPECT_EQ(c.box->property("Text").toString(), "");
  c.box->setProperty("FixHeight", 30);
  EXPECT_EQ(c.box->property("FixHeight").toInt(), 0);
  // 200 x 30 pixels: a 196 x 26 surface, seven cells of 420 twips.
  EXPECT_EQ(c.box->surfaceRect(), QRect(2, 2, 196, 26));
  EXPECT_EQ(c.box->cellWidthTwips(), 420);
  test::grabWidget(&c.canvas, "sspace_design");
}

TEST(SSpace, AmountFocusTypingAndCommit) {
  SpaceCanvas c;
  c.box->setProperty("Value", "");
  c.focusIn();
  EXPECT_EQ(c.events, (QStringList{"MouseMove", "MouseDown", "CtlGotFocus"}));
  ASSERT_EQ(c.downArgs.size(), 4);
  EXPECT_FLOAT_EQ(c.downArgs[2].toFloat(), 4.5f * 420);
  EXPECT_EQ(c.box->caretPosition(), 9); // 元
  c.type("5");
  EXPECT_EQ(c.box->Text(), "    500");
  EXPECT_EQ(c.box->caretPosition(), 10);
  QTest::qWait(600);
  test::grabWidget(&c.canvas, "sspace_amount_typing");
  c.focusOut();
  EXPECT_EQ(c.box->Value(), "5.00");
  EXPECT_EQ(c.box->Text(), "××××伍零零");
  EXPECT_EQ(c.events.last(), "CtlLostFocus");
  test::grabWidget(&c.canvas, "sspace_amount");

  // Focus shows plain digits; leaving without typing brings the capitals back.
  c.box->setProperty("Value", "123.45");
  c.focusIn();
  EXPECT_EQ(c.box->Text(), "  12345");
  c.focusOut();
  EXPECT_EQ(c.box->Value(), "123.45");
  EXPECT_EQ(c.box->Text(), "××壹贰叁肆伍");
}

// Typing starts in the cell clicked (or under 元 on the focus) and moves one
// cell right per digit; the spacing box takes no point, so the last cell
// takes every digit after the caret reached it.
TEST(SSpace, AmountTypingStartsInTheCellClickedAndTakesNoPoint) {
  struct Case {
    int cell; // clicked, from 1 (万) to 7 (分); 0: the focus alone
    const char *typed, *value;
  } cases[] = {
      {0, "321", "3.21"},     {0, "321.5", "3.25"}, {4, "321.5", "32.15"},
      {2, "4321", "4321.00"}, {6, "98", "0.98"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.cell << " " << k.typed);
    SpaceCanvas c;
    c.box->setProperty("Value", "");
    c.focusIn();
    if (k.cell > 0) {
      const int x = int((k.cell - 0.5) * c.box->cellWidthTwips() / 15);
      test::clickSurface(*c.box, QPoint(x, 5));
    }
    c.type(QString::fromLatin1(k.typed));
    c.focusOut();
    EXPECT_EQ(c.box->Value(), QString::fromLatin1(k.value));
  }
}

TEST(SSpace, AmountTooLongForTheCellsKeepsItsValue) {
  SpaceCanvas c;
  c.box->setProperty("Value", "123456789");
  EXPECT_EQ(c.box->Value(), "123456789.00");
  EXPECT_EQ(c.box->Text(), "*******");
  test::grabWidget(&c.canvas, "sspace_overflow");
  c.focusIn();
  EXPECT_EQ(c.box->Text(), "*******");
  c.focusOut();
  EXPECT_EQ(c.box->Value(), "123456789.00");
}

TEST(SSpace, CodeKinds) {
  SpaceCanvas postal(SpacePostalCode, 1, QSize(200, 34));
  postal.box->setProperty("LabelWidth", 4);
  postal.box->setProperty("Value", "83");
  postal.box->Refresh();
  EXPECT_EQ(postal.box->Text(), "    83");
  test::grabWidget(&postal.canvas, "sspace_postal");
  // A click on the third cell, then typing overwrites and moves on.
  const int step = postal.box->cellWidthTwips() + 4 * 15;
  test::clickSurface(*postal.box, QPoint((2 * step + 30) / 15, 5));
  EXPECT_EQ(postal.box->caretPosition(), 3);
  postal.type("9a");
  EXPECT_EQ(postal.box->Text(), "  9 83");
  postal.focusOut();
  EXPECT_EQ(postal.box->Value(), "  9 83"); // the value is what the cells show
  EXPECT_EQ(postal.box->Text(), "  9 83");

  SpaceCanvas id(SpaceIdNumber, 1, QSize(360, 30));
  id.box->setProperty("NumberCount", 18);
  id.box->setProperty("Value", "110101199001011234");
  id.box->Refresh();
  id.focusIn();
  EXPECT_EQ(id.box->caretPosition(), 1);
  QTest::keyClick(id.box, Qt::Key_Right);
  QTest::keyClick(id.box, Qt::Key_Right);
  id.type("9");
  EXPECT_EQ(id.box->Text(), "119010119900101123");
  QTest::qWait(600);
  test::grabWidget(&id.canvas, "sspace_id");
  QTest::keyClick(id.box, Qt::Key_Delete);
  EXPECT_EQ(id.box->Text(), blanks(18));

  // Custom codes take letters but never control characters.
  SpaceCanvas custom(SpaceCustomCode);
  custom.box->setProperty("Value", "");
  test::clickSurface(*custom.box, QPoint(2, 5));
  custom.type("AB");
  QTest::keyClick(custom.box, Qt::Key_Return);
  EXPECT_EQ(custom.box->Text(), "AB    ");
}

// A code longer than the box (an older row, a script's or an import's)
// shows its first characters; passing through the box keeps every one of
// them, and only cells the clerk typed into are committed.
TEST(SSpace, ACodeLongerThanTheCellsIsKeptUntilTypedOver) {
  const struct {
    int kind;
    const char *stored, *shown, *typed, *committed;
  } cases[] = {
      {SpaceCustomCode, "ABCDEFGH", "ABCDEF", "Z", "ZBCDEF"},
      {SpacePostalCode, "12345678", "123456", "9", "923456"},
      {SpaceIdNumber, "12345678", "123456", "9", "912345"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.kind);
    SpaceCanvas c(k.kind);
    c.box->setProperty("NumberCount", 6);
    c.box->setProperty("Value", QString::fromLatin1(k.stored));
    c.box->Refresh();
    EXPECT_EQ(c.box->Text(), QString::fromLatin1(k.shown));
    for (int pass = 0; pass < 2; ++pass) {
      c.focusIn();
      c.focusOut();
      EXPECT_EQ(c.box->Value(), QString::fromLatin1(k.stored));
      EXPECT_EQ(c.box->Text(), QString::fromLatin1(k.shown));
    }
    c.focusIn();
    test::clickSurface(*c.box, QPoint(2, 5));
    c.type(QString::fromLatin1(k.typed));
    c.focusOut();
    EXPECT_EQ(c.box->Value(), QString::fromLatin1(k.committed));
  }
}

// Each square of a code box is closed: its outline runs from its left corner
// to its right one and its bottom line is the surface's last row.
TEST(SSpace, CodeSquaresAreClosed) {
  SpaceCanvas postal(SpacePostalCode, 1, QSize(200, 34));
  postal.box->setProperty("LabelWidth", 4);
  postal.box->setProperty("Value", "100080");
  postal.box->Refresh();
  const QImage img = test::surfaceImage(*postal.box);
  test::grabWidget(&postal.canvas, "sspace_postal_squares");
  ASSERT_EQ(img.height(), 32);
  const QColor line(84, 165, 213);
  const int cw = postal.box->cellWidthTwips(), pitch = cw + 4 * 15;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int left = i * pitch / 15, right = (i * pitch + cw) / 15;
    EXPECT_EQ(img.pixelColor(left, 16), line);
    EXPECT_EQ(img.pixelColor(right, 16), line);
    EXPECT_NE(img.pixelColor(right + 1, 16), line);
    EXPECT_EQ(img.pixelColor((left + right) / 2, 0), line);
    EXPECT_EQ(img.pixelColor((left + right) / 2, img.height() - 1), line);
  }
}

TEST(SSpace, KeysRespectReadOnlyAndDesignMode) {
  for (int status : {0, 1}) {
    SpaceCanvas c(SpaceCustomCode, status);
    c.box->setProperty("Value", "");
    test::clickSurface(*c.box, QPoint(2, 5));
    if (status == 1) {
      // A caret placed while editable, then the box turns read only.
      c.box->setProperty("ReadOnly", true);
    }
    c.events.clear();
    c.type("7");
    EXPECT_EQ(c.box->Text(), blanks(6)) << status;
    EXPECT_FALSE(c.events.contains("Change")) << status;
  }
}

TEST(SSpace, UnitsOutOfOrderWarnOnce) {
  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok);
  SpaceCanvas c;
  c.box->setProperty("max", 10);
  c.box->setProperty("min", 8);
  c.box->Refresh();
  c.box->Refresh();
  EXPECT_EQ(ui.messageTexts(), QStringList{"最高位不能小于最低位！"});
}

} // namespace
} // namespace tq
