/*
 * Drives the print preview of bills, continuous runs and reports, first through its controller
 * alone and then through the real window. The controller works on a PreviewEngine that the test
 * also holds, so tests set zoom, pages or picks on the engine directly and read the results back
 * from it. Commands go in by their toolbar captions, and presses on the page as points in twips.
 * The account set's database supplies templates, print schemes and the right to print, and
 * receives the positions changed in adjust mode. Hooks stand in for the settings dialog and the
 * print job, so a test can cancel, fail or interrupt either one.
 */
#include "data/names.h"
#include "data/session.h"
#include "platform/controls/status_bar.h"
#include "platform/db/database.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/program_folder.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_controller.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <cmath>

namespace tq {
namespace {

using Ctl = PreviewController;

// The middle part of the caption selects the mode, and a report has none. For a bill the last part
// is the template's name, which printing uses to find its rows and to title the settings dialog.
const QString kBill = QStringLiteral("打印预览 - 单票打印 - 转账支票");
const QString kContinuous = QStringLiteral("打印预览 - 连续套打 - 转账支票");
const QString kReport = QStringLiteral("打印预览 - 往来明细");

// A view of 1000 x 700 pixels, in twips.
const QSize kView(15000, 10500);

class Preview : public ::testing::Test {
protected:
  Preview() {
    engine.PageWidth = 200;
    engine.PageHeight = 100;
    engine.PageCount = 1;
  }
  // Replaces the controller but keeps the engine, so zoom, page and records carry over. A
  // reference from an earlier call dangles after the next one. Hooks the test leaves empty get the
  // counting stubs below. The view size is set before activate, which makes the first fit use
  // kView.
  Ctl &open(const QString &caption, Ctl::Hooks hooks = {}) {
    engine.Caption = caption;
    if (!hooks.printDoc)
      hooks.printDoc = [this] {
        ++printed;
        return printResult;
      };
    if (!hooks.printSettings)
      hooks.printSettings = [this](const QString &c) {
        settingsCaption = c;
        return settingsResult;
      };
    ctl = std::make_unique<Ctl>(engine, set.db(), hooks);
    ctl->setViewSize(kView);
    ctl->activate();
    return *ctl;
  }
  bool exec(const QString &sql, const QVariantList &params = {}) { return set.db().exec(sql, params); }
  QVariant scalar(const QString &sql, const QVariantList &params = {}) {
    return set.db().scalar(sql, params);
  }

  test::ScriptedUi ui;
  test::AccountSetFixture set;
  PreviewEngine engine;
  // Declared after the engine and the database it was given, so it is destroyed before them.
  std::unique_ptr<Ctl> ctl;
  // Counts calls of the stub, including those that report failure through printResult.
  int printed = 0;
  bool printResult = true;
  bool settingsResult = true;
  QString settingsCaption;
};

TEST_F(Preview, ZoomCommandsWalkTheLadderAndThePaneShowsTheWholePercent) {
  Ctl &c = open(kBill);
  c.execute(QStringLiteral("放大"));
  EXPECT_EQ(c.pointer(), Ctl::Pointer::ZoomIn);
  // 0.6 is not a step of the ladder 0.25, 0.5, 0.75, 1, 1.5, 2. The first press goes to the next
  // step above it, 0.75, and presses at the top stay at 2.
  engine.ZoomScale = 0.6f;
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    c.pressOnPage(0, 0);
    seen.push_back(engine.ZoomScale);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.75f, 1, 1.5f, 2, 2}));
  EXPECT_EQ(c.zoomPane(), QStringLiteral("显示比例:200%"));

  c.execute(QStringLiteral("缩小"));
  // The two zoom modes exclude each other.
  EXPECT_FALSE(c.item(Ctl::ZoomIn).checked);
  EXPECT_TRUE(c.item(Ctl::ZoomOut).checked);
  // From above the ladder the first press comes down to its top step, and the last one stays at
  // 0.25.
  engine.ZoomScale = 2.4f;
  seen.clear();
  for (int i = 0; i < 7; ++i) {
    c.pressOnPage(0, 0);
    seen.push_back(engine.ZoomScale);
  }
  EXPECT_EQ(seen, (std::vector<float>{2, 1.5f, 1, 0.75f, 0.5f, 0.25f, 0.25f}));

  // A ratio or the actual size keeps the zoom mode.
  c.execute(QStringLiteral("实际"));
  // 实际 set the zoom to 1, and one press brings it to 0.75, which shows that 缩小 is still in force.
  c.pressOnPage(0, 0);
  EXPECT_EQ(engine.ZoomScale, 0.75f);
  c.execute(QStringLiteral("150%"));
  EXPECT_EQ(engine.ZoomScale, 1.5f);

  // As a float 0.88 is stored slightly below its value, so cutting off the percentage in double
  // precision would show 87. The pane has to round.
  engine.ZoomScale = 0.88f;
  c.redraw();
  EXPECT_EQ(c.zoomPane(), QStringLiteral("显示比例:88%"));

  // Without a zoom mode a press draws nothing.
  Ctl &fresh = open(kBill);
  // The new controller starts without a zoom mode, although the engine is the one used above. From
  // here on c no longer refers to a living controller.
  const int draws = fresh.drawCount();
  fresh.pressOnPage(0, 0);
  EXPECT_EQ(fresh.drawCount(), draws);
}

TEST_F(Preview, FitsThePageByTheSmallerRatioAndNeverToZeroInATinyView) {
  engine.PageWidth = 210;
  engine.PageHeight = 297;
  Ctl &c = open(kReport);
  // A wide, low view: the height decides.
  const double height = (kView.height() - 1200) / (297 * 1440 / 25.4);
  // The fit leaves 600 twips on both sides, 1200 in all. Height gives 9300 / 16838 = 0.55 and
  // width 13800 / 11906 = 1.16, so the smaller one shows the whole page.
  EXPECT_NEAR(engine.ZoomScale, height, 1e-5);
  c.execute(QStringLiteral("页宽"));
  EXPECT_NEAR(engine.ZoomScale, (kView.width() - 1200) / (210 * 1440 / 25.4), 1e-5);

  // Taking 1200 from 900 and from 300 leaves negative room, which would turn the zoom negative
  // without a lower bound. The resize refits at once, before any command.
  c.setViewSize(QSize(900, 300)); // smaller than its margins
  EXPECT_GT(engine.ZoomScale, 0);
  c.execute(QStringLiteral("页宽"));
  EXPECT_GT(engine.ZoomScale, 0);
  EXPECT_FALSE(c.picture().isNull());
}

TEST_F(Preview, ShowsTheToolbarItemsOfItsMode) {
  // For a single bill this lists what is visible; the cases below list what is hidden in the other
  // two modes.
  const QStringList single = {"打印", "放大", "比例", "缩小", "实际", "页宽", "整页", "调整", "退出"};
  struct Case {
    QString caption;
    QStringList hidden;
  };
  const QStringList adjust = {"调整", "向左", "向下", "向上", "向右"};
  const Case cases[] = {{kContinuous, QStringList{"页面"} + adjust}, {kReport, adjust}};
  Ctl &c = open(kBill);
  for (const Ctl::ToolItem &item : c.items())
    EXPECT_EQ(item.visible, single.contains(item.caption)) << item.caption.toStdString();
  for (const Case &k : cases) {
    Ctl &m = open(k.caption);
    for (const Ctl::ToolItem &item : m.items())
      EXPECT_EQ(item.visible, !k.hidden.contains(item.caption)) << item.caption.toStdString();
  }
}

TEST_F(Preview, PagingButtonsAreEnabledPerPage) {
  Ctl &c = open(kContinuous);
  const auto states = [&] {
    return std::vector<bool>{c.item(Ctl::First).enabled, c.item(Ctl::Previous).enabled,
                             c.item(Ctl::Next).enabled, c.item(Ctl::Last).enabled};
  };
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(c.item(Ctl::PageBox).text, QStringLiteral("1"));
  EXPECT_EQ(c.item(Ctl::PageCountLabel).text, QStringLiteral("1"));

  engine.PageCount = 3;
  // The controller does not watch PageCount, so activate has to run again before the buttons
  // follow the new count.
  c.activate();
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, true}));
  c.execute(QStringLiteral("后页"));
  // PageNO counts from 0 while the page box shows it from 1, so page 1 reads "2".
  EXPECT_EQ(engine.PageNO, 1);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(c.item(Ctl::PageBox).text, QStringLiteral("2"));
  c.execute(QStringLiteral("末页"));
  EXPECT_EQ(states(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(c.item(Ctl::PageCountLabel).text, QStringLiteral("3"));
  c.execute(QStringLiteral("首页"));
  EXPECT_EQ(engine.PageNO, 0);
}

TEST(PreviewLayout, PlacesThePageAndItsScrollBarsAsTheViewAllows) {
  const QSize view(9000, 6000);
  // A page that fits is centred: (9000 - 3000) / 2 = 3000. One that does not starts at 600 and
  // gets a bar of 270, which narrows the other direction: (9000 - 270 - 3000) / 2 = 2865. The
  // maximum is the overhang with both margins, in pixels of 15 twips: (8000 + 1200 - 6000) / 15 =
  // 213. With both bars shown it is (12000 + 1200 - 8730) / 15 = 298.
  struct Case {
    QSize page;
    QRect rect;
    bool h, v;
    int hMax, vMax;
  } cases[] = {
      {{3000, 2000}, {3000, 2000, 3000, 2000}, false, false, 0, 0},
      {{3000, 8000}, {2865, 600, 3000, 8000}, false, true, 0, 213},
      {{12000, 2000}, {600, 1865, 12000, 2000}, true, false, 280, 0},
      {{12000, 8000}, {600, 600, 12000, 8000}, true, true, 298, 231},
  };
  for (const Case &k : cases) {
    const Ctl::Layout l = Ctl::layoutFor(view, k.page);
    EXPECT_EQ(l.page, k.rect) << k.page.width();
    // The shape reaches one pixel, 15 twips, beyond the page on every side.
    EXPECT_EQ(l.shape, k.rect.adjusted(-15, -15, 15, 15));
    EXPECT_EQ(l.hShown, k.h);
    EXPECT_EQ(l.vShown, k.v);
    EXPECT_EQ(l.hMax, k.hMax);
    EXPECT_EQ(l.vMax, k.vMax);
    // A bar has its place even when it is not shown, and gives up 270 at its end when the other
    // bar is shown, so the two do not overlap in the corner.
    EXPECT_EQ(l.vBar, QRect(9000 - 270, 0, 270, 6000 - (k.h ? 270 : 0)));
    EXPECT_EQ(l.hBar, QRect(0, 6000 - 270, 9000 - (k.v ? 270 : 0), 270));
  }
}

// Adds a logged-in administrator and a template with three elements, and draws their records into
// the engine. Texts 0 to 2 are the digits of 金额, 3 is 日期 and 4 belongs to no element; picture 0 is
// 印章. Tests pick by these indexes.
class AdjustMode : public Preview {
protected:
  // The session is shared by the whole process. This destructor runs before the base class
  // destroys the account set, so the session lets go of it first.
  ~AdjustMode() override { data::Session::current().closeAccountSet(); }
  AdjustMode() {
    // Printing a bill asks the logged-in user's right to print bills.
    data::Session::current().openAccountSet(set.path());
    data::Session::current().setUser(1, data::kAdministrator);
    exec(QStringLiteral("INSERT INTO 票据模板表 (票据模板名称) VALUES ('转账支票')"));
    // 金额 stands at 20 in its row while its first digit is drawn at 22. A move therefore has to add
    // the step to the row and not copy a record's position into it.
    for (const auto &[name, left, top] :
         {std::tuple{"金额", 20.0, 10.0}, std::tuple{"日期", 60.0, 10.0}, std::tuple{"印章", 31.0, 40.0}})
      exec(QStringLiteral(
               "INSERT INTO 模板明细表 (票据模板名称, 控件名称, p左边距, p顶边距) VALUES (?, ?, ?, ?)"),
           {QStringLiteral("转账支票"), QString::fromUtf8(name), left, top});
    // An amount drawn digit by digit: no record stands at the row's origin.
    for (int i = 0; i < 3; ++i)
      engine.DrawText({.Text = QString::number(i),
                       .X = 22.0f + 4 * i,
                       .y = 10,
                       .Width = 4,
                       .Height = 6,
                       .FontName = QStringLiteral("宋体"),
                       .FontSize = 12,
                       .CtlName = QStringLiteral("金额")});
    engine.DrawText({.Text = QStringLiteral("2026"),
                     .X = 60,
                     .y = 10,
                     .Width = 20,
                     .Height = 6,
                     .FontName = QStringLiteral("宋体"),
                     .FontSize = 12,
                     .CtlName = QStringLiteral("日期")});
    // Without a CtlName this text has no template row to move.
    engine.DrawText({.Text = QStringLiteral("注"),
                     .X = 100,
                     .y = 50,
                     .Width = 10,
                     .Height = 6,
                     .FontName = QStringLiteral("宋体"),
                     .FontSize = 12});
    QImage stamp(20, 20, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    engine.DrawPicture(stamp, 31, 40, 20, 20, 0, 0, QStringLiteral("印章"), 0);
    engine.PageCount = 1;
  }
  // A point inside a record, in twips of the page picture at the zoom.
  QPoint at(double xMm, double yMm) const {
    // Reads the zoom at the time of the call, so a point worked out before a zoom change no longer
    // hits the same spot. At zoom 1 a millimetre is 1440 / 25.4 = 56.7 twips.
    const double z = engine.ZoomScale;
    return QPoint(int((xMm + engine.LeftMargin) * 1440 / 25.4 * z),
                  int((yMm + engine.TopMargin) * 1440 / 25.4 * z));
  }
  void press(double xMm, double yMm) {
    const QPoint p = at(xMm, yMm);
    ctl->pressOnPage(p.x(), p.y());
  }
  double column(const char *element, const char *name) {
    // A column name cannot be bound as a parameter, so it is put into the statement's text, while
    // the element's name is bound.
    return scalar(QStringLiteral("SELECT %1 FROM 模板明细表 WHERE 控件名称 = ?").arg(QString::fromUtf8(name)),
                  {QString::fromUtf8(element)})
        .toDouble();
  }
};

TEST_F(AdjustMode, TenStepsRightMoveEveryRecordOfTheElementAndAddFiveMillimetresToItsRow) {
  engine.MoveRight = 3; // the template's offset shifts where records are drawn and picked
  Ctl &c = open(kBill);
  c.execute(QStringLiteral("放大"));
  c.execute(QStringLiteral("调整"));
  EXPECT_TRUE(engine.ModifyNote);
  EXPECT_TRUE(c.item(Ctl::Right).visible);
  // The button is disabled but stays checked, so the zoom mode is remembered and comes back when
  // adjusting ends.
  EXPECT_FALSE(c.item(Ctl::ZoomIn).enabled);
  EXPECT_TRUE(c.item(Ctl::ZoomIn).checked);
  EXPECT_EQ(c.pointer(), Ctl::Pointer::Arrow);

  const float zoom = engine.ZoomScale;
  press(28, 12);                     // the second digit
  EXPECT_EQ(engine.ZoomScale, zoom); // picks instead of zooming
  EXPECT_EQ(engine.SelTextIndex, 1);
  for (int i = 0; i < 10; ++i)
    c.execute(QStringLiteral("向右"));
  // Ten steps of 0.5 mm: the row goes from 20 to 25, and the digits from 22 to 27 and from 30 to
  // 35, including those that were not pressed.
  EXPECT_EQ(column("金额", "p左边距"), 25.0);
  EXPECT_EQ(column("金额", "p顶边距"), 10.0);
  EXPECT_EQ(engine.texts()[0].X, 27.0f);
  EXPECT_EQ(engine.texts()[2].X, 35.0f);
  EXPECT_EQ(engine.texts()[3].X, 60.0f); // another element stays
  c.execute(QStringLiteral("向上"));
  EXPECT_EQ(column("金额", "p顶边距"), 9.5);
  EXPECT_EQ(column("日期", "p左边距"), 60.0);

  // Off again: the caller reloads nothing, the rows keep the new positions;
  // presses zoom again.
  c.execute(QStringLiteral("调整"));
  EXPECT_FALSE(engine.ModifyNote);
  EXPECT_EQ(c.pointer(), Ctl::Pointer::ZoomIn);
  EXPECT_EQ(engine.SelTextIndex, 1); // survives switching
  // Outside adjust mode a press zooms, and it also drops the old pick when it hits no record.
  press(0, 0);
  EXPECT_EQ(engine.SelTextIndex, -1);
  EXPECT_GT(engine.ZoomScale, zoom);
}

TEST_F(AdjustMode, PicksTextBeforePicturesAndMovesPicturesByTheExactStep) {
  // Becomes text 5 and covers 35 to 40 mm by 45 to 50 mm, inside the picture's 31 to 51 by 40 to
  // 60. The press at 36, 46 meets both, and the one at 45, 55 just the picture.
  engine.DrawText({.Text = QStringLiteral("章"),
                   .X = 35,
                   .y = 45,
                   .Width = 5,
                   .Height = 5,
                   .CtlName = QStringLiteral("日期")});
  Ctl &c = open(kBill);
  c.execute(QStringLiteral("调整"));
  press(36, 46); // text over the picture
  EXPECT_EQ(engine.SelTextIndex, 5);
  EXPECT_EQ(engine.SelPictureIndex, -1);
  press(45, 55);
  EXPECT_EQ(engine.SelTextIndex, -1);
  EXPECT_EQ(engine.SelPictureIndex, 0);
  c.execute(QStringLiteral("向左"));
  c.execute(QStringLiteral("向下"));
  // A picture's place is X plus MoveX, so the sum is checked: 31 - 0.5 = 30.5 across and 40 + 0.5
  // = 40.5 down.
  EXPECT_EQ(engine.pictures()[0].X + engine.pictures()[0].MoveX, 30.5);
  EXPECT_EQ(engine.pictures()[0].y + engine.pictures()[0].MoveY, 40.5);
  EXPECT_EQ(column("印章", "p左边距"), 30.5);
  EXPECT_EQ(column("印章", "p顶边距"), 40.5);

  // An empty spot clears the pick; an unnamed record is picked but never moved.
  press(150, 90);
  EXPECT_EQ(engine.SelPictureIndex, -1);
  const int draws = c.drawCount();
  c.execute(QStringLiteral("向右"));
  // A step with nothing picked still redraws once.
  EXPECT_EQ(c.drawCount(), draws + 1);
  press(101, 51);
  EXPECT_EQ(engine.SelTextIndex, 4);
  c.execute(QStringLiteral("向右"));
  EXPECT_EQ(engine.texts()[4].X, 100.0f);
}

TEST_F(AdjustMode, APickLeftFromAnEarlierDocumentMovesNothing) {
  Ctl &c = open(kBill);
  c.execute(QStringLiteral("调整"));
  // The engine holds five texts and one picture, so both indexes lie past the end. They must be
  // checked against the lists before a record is read.
  engine.SelTextIndex = 40; // as a pick made in a longer document would be
  engine.SelPictureIndex = 9;
  c.execute(QStringLiteral("向右"));
  EXPECT_EQ(column("金额", "p左边距"), 20.0);
  EXPECT_EQ(column("印章", "p左边距"), 31.0);
}

TEST_F(AdjustMode, PrintingABillTakesTheDefaultSchemeAndTheTemplatesOffsets) {
  // These offsets belong to the template and arrive as MoveDown and MoveRight; paper, feed, copies
  // and margins come from the scheme inserted next.
  exec(QStringLiteral("UPDATE 票据模板表 SET 下移 = 2, 右移 = 3"));
  exec(QStringLiteral(
      "INSERT INTO 打印方案表 (打印机名称, 默认, 纸张编号, 进纸方向, 进纸位置, 份数, 顶边距, 左边距) "
      "VALUES ('LQ', -1, 256, '侧向', '居中', 2, 12, 27)"));
  Ctl &c = open(kBill);
  c.execute(QStringLiteral("调整"));
  c.execute(QStringLiteral("打印"));
  // The settings are asked for under the template's name, taken from the preview's caption.
  EXPECT_EQ(settingsCaption, QStringLiteral("页面设置 - 转账支票"));
  EXPECT_FALSE(engine.ModifyNote); // coming back from the dialog starts afresh
  EXPECT_FALSE(c.adjusting());
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(engine.PrintDlg);
  EXPECT_EQ(engine.DeviceName, QStringLiteral("LQ"));
  EXPECT_EQ(engine.PaperSize, 256);
  // 侧向 in the scheme becomes orientation 2.
  EXPECT_EQ(engine.Orientation, 2);
  EXPECT_EQ(engine.PaperPosition, QStringLiteral("居中"));
  EXPECT_EQ(engine.Copies, 2);
  EXPECT_EQ(engine.PrintTop, 12.0f);
  EXPECT_EQ(engine.PrintLeft, 27.0f);
  EXPECT_EQ(engine.MoveDown, 2.0f);
  EXPECT_EQ(engine.MoveRight, 3.0f);

  // Continuous bills print on the scheme's paper too, not on the form their
  // run composed on.
  engine.PaperSize = 300;
  // The controller c is gone after this call. The 300 set just before must give way to the
  // scheme's 256.
  open(kContinuous).execute(QStringLiteral("打印"));
  EXPECT_EQ(engine.PaperSize, 256);
  EXPECT_EQ(engine.DeviceName, QStringLiteral("LQ"));
}

TEST_F(AdjustMode, ABillPrintsNothingWithoutAUsableSchemeOrWhenTheSettingsAreCancelled) {
  settingsResult = false;
  Ctl &c = open(kBill);
  const int draws = c.drawCount();
  c.execute(QStringLiteral("打印"));
  EXPECT_EQ(printed, 0);
  EXPECT_FALSE(engine.PrintDlg);
  // Cancelling still redraws the page, although nothing is printed.
  EXPECT_GT(c.drawCount(), draws);

  settingsResult = true;
  // The settings are accepted now, but the scheme table has no row yet, so the missing default
  // scheme is reported.
  ui.answer(MsgAnswer::Ok);
  c.execute(QStringLiteral("打印"));
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("默认的打印方案")));

  // The scheme is the default one, but its feed direction is unknown. The message names the bad
  // value, and no orientation is assumed.
  exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称, 默认, 进纸方向) VALUES ('LQ', -1, '斜向')"));
  ui.answer(MsgAnswer::Ok);
  c.execute(QStringLiteral("打印"));
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("斜向")));
  EXPECT_EQ(printed, 0);
  EXPECT_FALSE(engine.PrintDlg);

  // 票据打印 taken away while the preview is open: refused before anything
  // is asked, nothing printed.
  exec(QStringLiteral("UPDATE 打印方案表 SET 进纸方向 = '正向'"));
  exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0"));
  // Cleared so that the checks below see this attempt alone; an empty caption then shows that the
  // settings dialog was not reached.
  settingsCaption.clear();
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  c.execute(QStringLiteral("打印"));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！")});
  EXPECT_TRUE(settingsCaption.isEmpty());
  EXPECT_EQ(printed, 0);
  EXPECT_FALSE(engine.PrintDlg);
}

// Taken away in another copy while the settings dialog is open: the right
// is read again as the job starts, and nothing prints.
TEST_F(AdjustMode, ABillPrintsNothingWhenTheRightGoesWhileTheSettingsAreOpen) {
  exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称, 默认, 进纸方向) VALUES ('LQ', -1, '正向')"));
  // The right is still there when the command starts and goes while the settings are open. The
  // hook returns the result of exec, so a successful update also counts as accepted settings.
  // open() replaces the empty printDoc with the counting stub.
  Ctl &c = open(kBill, Ctl::Hooks{.printSettings =
                                      [this](const QString &) {
                                        // The fixture's connection stands for the other copy.
                                        return exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0"));
                                      },
                                  .printDoc = {},
                                  .pageSet = {}});
  ui.answer(MsgAnswer::Ok);
  c.execute(QStringLiteral("打印"));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！")});
  EXPECT_EQ(printed, 0);
  EXPECT_FALSE(engine.PrintDlg);
}

// Taken away in another copy while the "打印到 PDF 文件" name dialog is open,
// from a bill's preview and from a run's: the right is read once the file
// is named, and nothing is written. With the right kept the file is there.
TEST_F(AdjustMode, ABillWritesNoFileWhenTheRightGoesWhileItsFileIsNamed) {
  ui.addPdfFilePrinter();
  exec(QStringLiteral("INSERT INTO 打印方案表 (打印机名称, 默认, 纸张编号, 进纸方向, 份数) "
                      "VALUES ('PDF 文件', -1, 9, '正向', 1)"));
  const test::TempFolder folder;
  for (const QString &caption : {kBill, kContinuous}) {
    SCOPED_TRACE(caption.toStdString());
    for (const bool taken : {true, false}) {
      // The turn before may have taken the right away, so it is given back first.
      exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = -1"));
      // The two flags keep the names apart: 1-1.pdf is the refused single bill and 0-0.pdf the
      // allowed continuous run.
      const QString pdf = folder.file(QStringLiteral("%1-%2.pdf").arg(int(caption == kBill)).arg(int(taken)));
      engine.Caption = caption;
      engine.PrintDlg = false;
      // Built here and not through open(), which would fill the empty printDoc with its stub, and
      // then no file could be written.
      Ctl c(engine, set.db(),
            Ctl::Hooks{.printSettings = [](const QString &) { return true; }, .printDoc = {}, .pageSet = {}});
      c.setViewSize(kView);
      c.activate();
      ui.clearRecords();
      // The fixture's connection stands for the other copy.
      ui.answerSaveFile(pdf, [&] {
        if (taken)
          exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0"));
      });
      // An answer is queued only for the turn that raises a message.
      if (taken)
        ui.answer(MsgAnswer::Ok);
      c.execute(QStringLiteral("打印"));
      EXPECT_EQ(ui.messageTexts(),
                taken ? QStringList{QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！")}
                      : QStringList{});
      EXPECT_EQ(QFile::exists(pdf), !taken);
      EXPECT_EQ(engine.PrintDlg, !taken);
    }
  }
  // Two captions with one allowed job each make two files.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2) << "a file of a refused job was left";
}

TEST_F(AdjustMode, ThePrintSettingsDialogIsAskedForThroughTheOpener) {
  test::FakeOpener opener; // answers nothing: the dialog was cancelled
  engine.Caption = kBill;
  // printSettings is left empty on purpose, so the request goes to the opener; open() would have
  // put its stub there.
  Ctl c(engine, set.db(),
        Ctl::Hooks{.printSettings = {}, .printDoc = [this] { return ++printed > 0; }, .pageSet = {}});
  c.setViewSize(kView);
  c.activate();
  c.execute(QStringLiteral("打印"));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests()[0].window, QStringLiteral("Frm票据打印_打印设置"));
  EXPECT_EQ(opener.requests()[0].caption, QStringLiteral("页面设置 - 转账支票"));
  EXPECT_EQ(printed, 0);
}

TEST_F(Preview, AReportPrintCountsOnlyWhenItPrinted) {
  printResult = false;
  Ctl &c = open(kReport);
  c.execute(QStringLiteral("打印"));
  // The job was tried and failed, so the stub counted it, but PrintDlg stays false. It turns true
  // when printDoc reports success.
  EXPECT_EQ(printed, 1);
  EXPECT_FALSE(engine.PrintDlg);
  printResult = true;
  c.execute(QStringLiteral("打印"));
  EXPECT_TRUE(engine.PrintDlg);
}

// The window itself, shown offscreen, in its three modes.
class PreviewWindow : public AdjustMode {};

TEST_F(PreviewWindow, ShowsTheControllerInItsThreeModes) {
  engine.Caption = kContinuous;
  engine.PageCount = 3;
  FrmPreview window(engine, set.db(),
                    Ctl::Hooks{.printSettings = {}, .printDoc = [] { return true; }, .pageSet = {}});
  window.resize(1100, 700);
  window.show();
  EXPECT_EQ(window.windowTitle(), kContinuous);
  EXPECT_TRUE(window.itemAction(Ctl::Next)->isEnabled());
  EXPECT_FALSE(window.itemAction(Ctl::First)->isEnabled());
  EXPECT_FALSE(window.itemAction(Ctl::PageSetup)->isVisible());
  EXPECT_EQ(window.statusBar()->paneText(3), window.controller().zoomPane());
  EXPECT_TRUE(window.page()->isVisible());
  // The page stands centred in the view with 600 twips to spare.
  const QRect page = window.page()->geometry();
  // Two pixels of play allow for rounding from twips.
  EXPECT_NEAR(page.center().x(), window.view()->width() / 2, 2);
  test::grabWidget(&window, QStringLiteral("preview_continuous"));

  window.execute(QStringLiteral("放大"));
  EXPECT_EQ(window.page()->cursor().shape(), Qt::BitmapCursor); // the program's ZoomIn.cur
  window.execute(QStringLiteral("200%"));
  EXPECT_EQ(window.statusBar()->paneText(3), QStringLiteral("显示比例:200%"));
  EXPECT_TRUE(window.hScroll()->isVisible());
  // The page's margin of 600 twips is 40 pixels at 15 twips each. A scroll value is in pixels and
  // moves the page left by the same amount.
  EXPECT_EQ(window.page()->x(), 40);
  window.hScroll()->setValue(30);
  EXPECT_EQ(window.page()->x(), 40 - 30);
  test::grabWidget(&window, QStringLiteral("preview_continuous_200"));
  window.execute(QStringLiteral("退出"));
  EXPECT_FALSE(window.isVisible());
  // Closing also tells the controller that its view has gone.
  EXPECT_FALSE(window.controller().viewReady());
}

TEST_F(PreviewWindow, PageNumbersAndCountsOfLongRunsShowWhole) {
  engine.Caption = kContinuous;
  for (const int count : {3, 5000, 30000, 100000}) {
    SCOPED_TRACE(count);
    engine.PageCount = count;
    // The engine is shared by the turns, and 末页 left it on the last page of the run before.
    engine.PageNO = 0;
    FrmPreview window(engine, set.db(),
                      Ctl::Hooks{.printSettings = {}, .printDoc = [] { return true; }, .pageSet = {}});
    window.resize(1100, 700);
    window.show();
    window.execute(QStringLiteral("末页"));
    auto *label = window.findChild<QLabel *>(QStringLiteral("PageCount"));
    auto *box = window.findChild<QLineEdit *>(QStringLiteral("PageBox"));
    ASSERT_TRUE(label && box);
    const QString digits = QString::number(count);
    EXPECT_EQ(label->text(), digits);
    EXPECT_EQ(box->text(), digits);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(digits));
    // A frame or margin inside the label could still cut the digits when its outer width is
    // enough, so the inner width is checked too.
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(digits));
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(digits) + 8);
    if (count == 30000)
      test::grabWidget(&window, QStringLiteral("preview_count_30000"));
  }
}

TEST_F(PreviewWindow, SingleBillAdjustModeAndAReport) {
  engine.Caption = kBill;
  FrmPreview bill(engine, set.db());
  bill.resize(1100, 700);
  bill.show();
  bill.execute(QStringLiteral("调整"));
  const QPoint p = at(28, 12);
  // The window takes pixels while at() gives twips, hence the 15. The second digit covers 26 to 30
  // mm across and 10 to 16 mm down, so 28, 12 lies inside it.
  bill.pressOnPage(QPoint(p.x() / 15, p.y() / 15));
  EXPECT_EQ(engine.SelTextIndex, 1);
  for (int i = 0; i < 10; ++i)
    bill.itemAction(Ctl::Right)->trigger();
  EXPECT_EQ(column("金额", "p左边距"), 25.0);
  EXPECT_TRUE(bill.itemAction(Ctl::Right)->isVisible());
  EXPECT_FALSE(bill.itemAction(Ctl::ZoomIn)->isEnabled());
  test::grabWidget(&bill, QStringLiteral("preview_single_adjust"));
  bill.close();

  // A separate engine keeps the bill's records and pick out of the report.
  PreviewEngine report;
  report.BeginReport(QStringLiteral("往来明细"), 2, 300, QStringLiteral("账户：现金"));
  report.Caption = kReport;
  report.PageWidth = 210;
  report.PageHeight = 297;
  report.PageCount = 1;
  report.DrawColHeader(QStringLiteral("日期"), 1500, 0);
  report.DrawColHeader(QStringLiteral("金额"), 1800, 0);
  report.DrawCell(QStringLiteral("2026-12-01"), 0, 0, 0, 0);
  report.DrawCell(QStringLiteral("1,200.00"), 0, 1, 1, 0);
  FrmPreview window(report, set.db());
  window.resize(1100, 700);
  window.show();
  EXPECT_TRUE(window.itemAction(Ctl::PageSetup)->isVisible());
  EXPECT_FALSE(window.itemAction(Ctl::Adjust)->isVisible());
  test::grabWidget(&window, QStringLiteral("preview_report"));
}

// A style with a picture of its own for skipping back, told apart from any
// other style's by its colour.
class MarkedStyle : public QProxyStyle {
public:
  // QProxyStyle takes ownership of the Fusion style created here.
  MarkedStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  QIcon standardIcon(StandardPixmap picture, const QStyleOption *option,
                     const QWidget *widget) const override {
    // Other pictures come from Fusion unchanged, so the red one marks this style alone.
    if (picture != SP_MediaSkipBackward)
      return QProxyStyle::standardIcon(picture, option, widget);
    QPixmap red(32, 32);
    red.fill(Qt::red);
    return QIcon(red);
  }
};

// Without the program folder's pictures the toolbar shows the style's: in
// every window as the style gives them, and the new style's once the
// program takes another.
TEST_F(PreviewWindow, WithoutItsOwnPicturesTheToolbarShowsTheStylesInEveryWindow) {
  test::TempFolder bare;
  // Kept by name, because setStyle deletes the style it replaces and a pointer to it would dangle.
  const QString style = QApplication::style()->name();
  // Restores the style and the program folder even when the test is skipped or ends early. It is
  // created after the temporary folder and so destroyed first, which resets the path before that
  // folder goes.
  struct Restore {
    QString style;
    ~Restore() {
      QApplication::setStyle(QStyleFactory::create(style));
      ProgramFolder::setPath(QString());
    }
  } restore{style};
  ProgramFolder::setPath(bare.path());
  // An icon here would hide the style's own picture, so the comparison below would prove nothing.
  if (!commandIcon(QStringLiteral("首页")).isNull())
    GTEST_SKIP() << "the program folder's pictures were read before";
  engine.Caption = kContinuous;
  // Builds a new window at each call, so its toolbar takes its icons anew.
  const auto shown = [this] {
    FrmPreview window(engine, set.db());
    return window.itemAction(Ctl::First)->icon().pixmap(32, 32).toImage();
  };
  const auto styles = [] {
    return QApplication::style()->standardIcon(QStyle::SP_MediaSkipBackward).pixmap(32, 32).toImage();
  };
  const QImage first = shown();
  EXPECT_EQ(first, styles());
  // A second window must show the same picture as the first, not an empty one.
  EXPECT_EQ(shown(), first);
  QApplication::setStyle(new MarkedStyle);
  const QImage marked = shown();
  // A picture kept from the earlier style would differ here.
  EXPECT_EQ(marked, styles());
  // Two empty images would also be equal, so the colour proves that the marked picture was really
  // shown.
  EXPECT_EQ(marked.pixel(16, 16), QColor(Qt::red).rgb());
}

} // namespace
} // namespace tq
