#include "cell_surface_input.h"
#include "elements/amount_date/money_element.h"
#include "elements/amount_date/money_surface.h"
#include "elements/element_registry.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include "print_qstring.h"
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tq {
namespace {

QString blanks(int n) {
  return QString(n, u' ');
}

// A canvas with a patterned background and one amount element on it.
struct MoneyCanvas {
  QStringList events; // outlives the element, which may still raise events
  QWidget canvas;
  SMoney *money = nullptr;

  explicit MoneyCanvas(int status = 1) {
    canvas.resize(360, 80);
    canvas.setAutoFillBackground(true);
    QPalette pal = canvas.palette();
    pal.setColor(QPalette::Window, QColor(250, 240, 200));
    canvas.setPalette(pal);
    money = static_cast<SMoney *>(ElementRegistry::instance().create(QStringLiteral("TalvorQuorvex.SMoney"),
                                                                     &canvas, QStringLiteral("金额_Name")));
    money->setProperty("Status", status);
    QObject::connect(money, &Element::ObjectEvent, [this](const QString &name, QVariantList &) {
      if (name != QLatin1String("Resize"))
        events << name;
    });
    money->setGeometry(10, 10, 330, 50);
    money->Refresh();
    // Not shown: a shown window would hand the element the focus on its own.
  }
  void focusIn() {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(money, &e);
  }
  void focusOut() {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(money, &e);
  }
  void type(const QString &keys) { QTest::keyClicks(money, keys); }
};

TEST(SMoney, CreatedByNameWithItsInitialValues) {
  MoneyCanvas c(0);
  ASSERT_NE(c.money, nullptr);
  EXPECT_EQ(c.money->objectName(), "金额_Name");
  EXPECT_EQ(c.money->property("max").toInt(), 1);
  EXPECT_EQ(c.money->property("min").toInt(), 11);
  EXPECT_EQ(c.money->property("Text").toString(), blanks(12));
  EXPECT_EQ(c.money->property("MoneySign").toString(), "￥");
  EXPECT_EQ(c.money->property("BackStyle").toInt(), 2);
  EXPECT_EQ(c.money->property("BackColor").toInt(), 16777214);
  EXPECT_EQ(c.money->property("FixHeight").toInt(), 15);
  EXPECT_TRUE(c.money->property("TwoLine").toBool());
  // MingLiU is not installed here, which is no error.
  bool sysFont = true;
  EXPECT_TRUE(QMetaObject::invokeMethod(c.money, "SysFont", Q_RETURN_ARG(bool, sysFont)));
  EXPECT_FALSE(sysFont);
  // Design mode only stores the value.
  c.money->setProperty("Value", "5");
  EXPECT_EQ(c.money->Value(), "5");
  EXPECT_EQ(c.money->Text(), blanks(12));
  test::grabWidget(&c.canvas, "smoney_design");
}

TEST(SMoney, ValueInFillInModeBuildsTheCells) {
  MoneyCanvas c;
  c.money->setProperty("Value", "1234.5");
  EXPECT_EQ(c.money->Value(), "1234.50");
  EXPECT_EQ(c.money->Text(), blanks(4) + "￥123450");
  EXPECT_FALSE(c.money->Negative());
  c.money->setProperty("Value", "-12");
  EXPECT_EQ(c.money->Value(), "-12.00");
  EXPECT_EQ(c.money->Text(), blanks(6) + "￥1200");
  EXPECT_TRUE(c.money->Negative());
  test::grabWidget(&c.canvas, "smoney_negative");
  c.money->setProperty("Value", "letters");
  EXPECT_EQ(c.money->Value(), "-12.00");
  // "0" keeps the sign of the amount before it, as the cells stay red.
  c.money->setProperty("ZeroStyle", true);
  c.money->setProperty("Value", "0");
  EXPECT_EQ(c.money->Text(), blanks(8) + "000");
  EXPECT_TRUE(c.money->Negative());
  // Too many digits: every cell "*", the value whole.
  c.money->setProperty("Value", "123456789012");
  EXPECT_EQ(c.money->Value(), "123456789012.00");
  EXPECT_EQ(c.money->Text(), QString(11, u'*'));
  test::grabWidget(&c.canvas, "smoney_overflow");
}

TEST(SMoney, KeypadEntryFromTheFocusToTheCommit) {
  MoneyCanvas c;
  c.focusIn();
  EXPECT_EQ(c.events, (QStringList{"MouseMove", "MouseDown", "CtlGotFocus"}));
  EXPECT_EQ(c.money->caretCell(), 9); // 元
  EXPECT_TRUE(c.money->caretBlinking());
  c.events.clear();
  c.type("12.57");
  EXPECT_EQ(c.money->Text(), blanks(7) + "1257");
  // A key going down and the character it types each raise Change.
  EXPECT_EQ(c.events.count("Change"), 10);
  QTest::qWait(600); // the caret shows at the first blink
  test::grabWidget(&c.canvas, "smoney_fillin_caret");
  c.events.clear();
  c.focusOut();
  EXPECT_EQ(c.money->Value(), "12.57");
  EXPECT_EQ(c.money->Text(), blanks(6) + "￥1257");
  EXPECT_EQ(c.money->caretCell(), 0);
  EXPECT_FALSE(c.money->caretBlinking());
  EXPECT_EQ(c.events, (QStringList{"CtlLostFocus"}));
  test::grabWidget(&c.canvas, "smoney_fillin");

  // Again: the sign leaves the cells, Backspace on 元 removes the 2, "-"
  // makes the amount negative.
  c.focusIn();
  EXPECT_EQ(c.money->Text(), blanks(7) + "1257");
  QTest::keyClick(c.money, Qt::Key_Backspace);
  c.type("-");
  EXPECT_TRUE(c.money->Negative());
  c.focusOut();
  EXPECT_EQ(c.money->Value(), "-1.57");
  EXPECT_EQ(c.money->Text(), blanks(7) + "￥157");
  EXPECT_TRUE(c.money->Negative());
}

// Typing starts in the cell clicked: digits push the earlier ones left and
// fill the cells after the caret with zeros, and "." goes to 角.
TEST(SMoney, TypingStartsInTheCellClicked) {
  struct Case {
    int cell; // clicked, from 1 (亿) to 11 (分)
    const char *typed, *value;
  } cases[] = {
      {9, "9876.54", "9876.54"},    // 元
      {6, "9876.54", "9876000.54"}, // 千: the digits go on from there
      {8, "5", "50.00"},            // 十
      {10, "7", "0.70"},            // 角
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.cell);
    MoneyCanvas c;
    c.focusIn();
    const int x = int((k.cell - 0.5) * c.money->cellWidthTwips() / 15);
    test::clickSurface(*c.money, QPoint(x, 5));
    EXPECT_EQ(c.money->caretCell(), k.cell);
    c.type(QString::fromLatin1(k.typed));
    c.focusOut();
    EXPECT_EQ(c.money->Value(), QString::fromLatin1(k.value));
  }
}

TEST(SMoney, CellsThatAreNoAmountKeepTheValueAndShowItAgain) {
  MoneyCanvas c;
  c.money->setProperty("Value", "88");
  c.focusIn();
  c.money->setProperty("Text", blanks(8) + "8x8");
  c.focusOut();
  EXPECT_EQ(c.money->Value(), "88.00");
  EXPECT_EQ(c.money->Text(), blanks(6) + "￥8800");
}

TEST(SMoney, LeavingWithoutTypingKeepsTheValue) {
  MoneyCanvas c;
  // Cells down to 元: the cents have no cell, yet passing the focus through
  // must not drop them from the stored amount.
  c.money->setProperty("min", 9);
  c.money->setProperty("Value", "1234.56");
  c.money->Refresh();
  EXPECT_EQ(c.money->Text(), blanks(4) + "￥1234");
  c.focusIn();
  c.focusOut();
  EXPECT_EQ(c.money->Value(), "1234.56");
  EXPECT_EQ(c.money->Text(), blanks(4) + "￥1234");
  // Only "-" typed: the sign is an edit and commits.
  c.focusIn();
  c.type("-");
  c.focusOut();
  EXPECT_EQ(c.money->Value(), "-1234.00");
  // An empty amount shown as zeros stays empty.
  MoneyCanvas z;
  z.money->setProperty("ZeroStyle", true);
  z.money->setProperty("Value", "");
  z.focusIn();
  z.focusOut();
  EXPECT_EQ(z.money->Value(), "");
  EXPECT_EQ(z.money->Text(), blanks(8) + "000");
}

TEST(SMoney, NoInputWhenReadOnlyDisabledOrInDesignMode) {
  for (int variant = 0; variant < 3; ++variant) {
    MoneyCanvas c(variant == 2 ? 0 : 1);
    if (variant == 0)
      c.money->setProperty("ReadOnly", true);
    if (variant == 1)
      c.money->setProperty("Enabled", false);
    c.focusIn();
    c.type("5");
    EXPECT_EQ(c.money->caretCell(), 0) << variant;
    EXPECT_EQ(c.money->Text(), blanks(12)) << variant;
    EXPECT_FALSE(c.events.contains("Change")) << variant;
    if (variant == 1)
      test::grabWidget(&c.canvas, "smoney_disabled");
  }
}

// A form of many amounts builds no limit button or list for those without one.
TEST(SMoney, TheLimitListIsBuiltOnlyForALimitButton) {
  MoneyCanvas c;
  c.money->Refresh();
  EXPECT_TRUE(c.money->findChildren<QMenu *>().isEmpty());
  EXPECT_TRUE(c.money->findChildren<QPushButton *>().isEmpty());
  c.money->setProperty("QuotaButton", true);
  c.money->Refresh();
  c.money->Refresh();
  EXPECT_EQ(c.money->findChildren<QMenu *>().size(), 1);
  EXPECT_EQ(c.money->limitList()->actions().size(), 12); // filled afresh, not twice over
}

TEST(SMoney, LimitListMarksAUnitAndFreezesTheElement) {
  MoneyCanvas c;
  c.money->setProperty("QuotaButton", true);
  c.money->Refresh();
  QMenu *list = c.money->limitList();
  ASSERT_EQ(list->actions().size(), 12); // "<无>" and the eleven units
  EXPECT_EQ(list->actions().at(0)->text(), "<无>");
  EXPECT_EQ(list->actions().at(3)->text(), "百万");
  EXPECT_FALSE(c.money->limitButton()->isHidden());
  EXPECT_EQ(c.money->limitButton()->text(), "限额");
  list->actions().at(2)->trigger(); // 千万
  EXPECT_EQ(c.money->Quota(), 2);
  EXPECT_EQ(c.money->Value(), "0");
  EXPECT_EQ(c.money->Text(), " ￥" + blanks(9));
  c.events.clear();
  c.focusIn();
  c.type("7");
  EXPECT_EQ(c.money->Text(), " ￥" + blanks(9));
  c.focusOut();
  // The focus still simulates its press, which changes nothing.
  EXPECT_EQ(c.events, (QStringList{"MouseMove", "MouseDown", "CtlGotFocus", "CtlLostFocus"}));
  test::grabWidget(&c.canvas, "smoney_quota");
  list->actions().at(0)->trigger();
  EXPECT_EQ(c.money->Text(), blanks(11));
}

TEST(SMoney, UnitsOutOfOrderWarnOnceForTheSetting) {
  test::ScriptedUi ui;
  ui.answer(MsgAnswer::Ok);
  MoneyCanvas c;
  c.money->setProperty("max", 9);
  c.money->setProperty("min", 5);
  c.money->Refresh();
  c.money->Refresh();
  c.money->resize(300, 40);
  ASSERT_EQ(ui.messageTexts(), QStringList{"最高位不能小于最低位！"});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  c.money->setProperty("Value", "12");
  EXPECT_EQ(c.money->Text(), "");
}

TEST(SMoney, SeparatorsFollowTheUnits) {
  // 亿 … 分 on a 330-pixel element: red after 元, green after 亿, 百万, 千.
  MoneyCanvas c(0);
  c.money->setProperty("BackStyle", 1);
  c.money->Refresh();
  const QImage img = test::surfaceImage(*c.money);
  const int w = c.money->cellWidthTwips();
  auto lineAt = [&](int cell) { return img.pixelColor((cell * w) / 15, 5); };
  EXPECT_EQ(lineAt(9), QColor(255, 0, 0));
  EXPECT_EQ(lineAt(1), QColor(0, 255, 0));
  EXPECT_EQ(lineAt(3), QColor(0, 255, 0));
  EXPECT_EQ(lineAt(6), QColor(0, 255, 0));
  EXPECT_NE(lineAt(2), QColor(0, 255, 0));
}

// At every scale the lines between the cells are of one width, the last
// one too: at 1.5 a pixel falls on one device pixel or on two.
TEST(SMoney, SeparatorsAreOfOneWidthAtEveryScale) {
  MoneyCanvas c(0);
  c.money->setProperty("BackStyle", 1);
  c.money->Refresh();
  const QRect surface = c.money->surfaceRect();
  for (const qreal scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    QImage img((QSizeF(surface.size()) * scale).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::white);
    c.money->render(&img, QPoint(), QRegion(surface));
    // Below the caption band: columns where a line runs, as runs of
    // neighbouring device columns.
    const int top = int((c.money->property("FixHeight").toInt() + 2) * scale);
    std::vector<std::pair<int, int>> runs; // first column, width
    for (int x = 0; x < img.width(); ++x) {
      int inked = 0;
      for (int y = top; y < img.height(); ++y)
        inked += img.pixel(x, y) != qRgb(255, 255, 255);
      if (inked * 4 < img.height() - top)
        continue;
      if (!runs.empty() && runs.back().first + runs.back().second == x)
        ++runs.back().second;
      else
        runs.emplace_back(x, 1);
    }
    ASSERT_EQ(runs.size(), 11u); // one after each cell
    for (const auto &[x, width] : runs)
      EXPECT_EQ(width, int(scale)) << "at device column " << x;
  }
}

// The unit captions are measured once and kept: a change of the font, the
// caption band or the units draws them as a fresh element would.
TEST(SMoney, CaptionsFollowAChangeOfFontBandOrUnits) {
  using Step = std::function<void(SMoney *)>;
  const Step none = [](SMoney *) {};
  struct Case {
    const char *name;
    Step before, change;
  };
  const std::vector<Case> cases = {
      {"font", none, [](SMoney *m) { m->setElementFont(QFont(m->font().family(), 6)); }},
      {"band", none, [](SMoney *m) { m->setProperty("FixHeight", 22); }},
      // As many cells as before, from another unit on.
      {"units", [](SMoney *m) { m->setProperty("Min", 10); },
       [](SMoney *m) {
         m->setProperty("Max", 2);
         m->setProperty("Min", 11);
       }},
  };
  for (const Case &k : cases) {
    MoneyCanvas drawnBefore(0), fresh(0);
    k.before(drawnBefore.money);
    drawnBefore.money->Refresh();
    (void)test::surfaceImage(*drawnBefore.money); // measures the captions
    k.change(drawnBefore.money);
    drawnBefore.money->Refresh();
    k.before(fresh.money);
    k.change(fresh.money);
    fresh.money->Refresh();
    EXPECT_EQ(test::surfaceImage(*drawnBefore.money), test::surfaceImage(*fresh.money)) << k.name;
  }
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// The cells' dotted lines land on every second pixel, ends included, each
// dot whole device pixels: on a plain, a shifted and a scaled painter alike.
TEST(CellLines, DotsFallOnEverySecondPixel) {
  struct Case {
    QTransform transform;
    int last; // the last pixel's place along the line
  };
  const Case cases[] = {
      {QTransform(), 7}, {QTransform::fromTranslate(3, 2), 6}, {QTransform::fromScale(1.5, 1.5), 5}};
  const QColor ink(12, 34, 56);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.last);
    QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    QImage expected = drawn;
    {
      QPainter p(&drawn);
      p.setTransform(c.transform);
      paintDottedColumn(p, 1, c.last, ink);
      paintDottedRow(p, 10, c.last, ink);
    }
    QPainter p(&expected);
    const QSize dot(std::max(1, int(c.transform.m11())), std::max(1, int(c.transform.m22())));
    for (int i = 0; i <= c.last; i += 2)
      for (const QPointF at : {QPointF(1, i), QPointF(i, 10)})
        p.fillRect(QRect(c.transform.map(at).toPoint(), dot), ink);
    p.end();
    EXPECT_EQ(drawn, expected);
  }
}

} // namespace
} // namespace tq
