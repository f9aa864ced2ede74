// The shared controls: status-bar panes by position, command bars from
// tables dispatched by caption, the task panel.
#include "platform/controls/banded_scroll_bar.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/number_spin_box.h"
#include "platform/controls/skin.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/task_panel.h"
#include "support/grab.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tq {
namespace {

TEST(StatusBar, PanesAreAddressedByPositionAndClicksReportTheId) {
  StatusBar bar;
  EXPECT_EQ(bar.addPane(1, QStringLiteral("就绪"), 0, true), 0);
  EXPECT_EQ(bar.addProgressPane(0, 150), 1);
  EXPECT_EQ(bar.addPane(7, QStringLiteral("系统管理员"), 70), 2);
  bar.resize(600, 24);
  bar.show();

  EXPECT_EQ(bar.paneText(0), QStringLiteral("就绪"));
  EXPECT_EQ(bar.paneId(1), 0);
  EXPECT_EQ(bar.positionOf(7), 2);
  EXPECT_EQ(bar.positionOf(99), -1);
  EXPECT_FALSE(bar.isPaneVisible(1)); // progress panes start hidden
  EXPECT_NE(bar.progressBar(1), nullptr);
  EXPECT_EQ(bar.progressBar(0), nullptr);
  EXPECT_EQ(bar.paneWidget(2)->width(), 70);

  bar.setPaneText(2, QStringLiteral("<b>张三</b>"));
  EXPECT_EQ(bar.paneText(2), QStringLiteral("<b>张三</b>")); // plain text, kept as given
  bar.setPaneText(42, QStringLiteral("x"));                  // out of range: nothing
  EXPECT_EQ(bar.paneText(42), QString());

  QSignalSpy clicks(&bar, &StatusBar::paneClicked);
  QTest::mouseClick(bar.paneWidget(2), Qt::LeftButton);
  QTest::mouseClick(bar.paneWidget(0), Qt::RightButton); // not a click
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks[0][0].toInt(), 7);
  EXPECT_EQ(clicks[0][1].toInt(), 2);
}

// What the program told (a file printed) holds until the clerk's next key,
// button or wheel, then gives way to what the pane showed before; a message
// that input told itself stays.
TEST(StatusBar, AToldMessageGivesWayAtTheNextInputUnlessThatInputToldAnother) {
  QMainWindow main;
  auto *bar = new StatusBar(&main);
  main.setStatusBar(bar);
  bar->addPane(1, QStringLiteral("就绪"), 0, true);
  auto *body = new QWidget(&main);
  auto *edit = new QLineEdit(body);
  auto *print = new QPushButton(QStringLiteral("打印"), body);
  print->move(0, 40);
  main.setCentralWidget(body);
  main.show();
  bool fails = false;
  QObject::connect(print, &QPushButton::clicked, [&] {
    if (!fails)
      StatusBar::tell(QStringLiteral("已打印到文件：/tmp/b.pdf"));
  });

  QTest::mouseClick(print, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(bar->paneText(0), QStringLiteral("已打印到文件：/tmp/b.pdf"));
  EXPECT_TRUE(bar->showsTold());
  QTest::keyClick(edit, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(bar->paneText(0), QStringLiteral("就绪"));

  // Printed again, then a print that fails: the failure does not stand under
  // a line that says a file was printed.
  QTest::mouseClick(print, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(bar->paneText(0), QStringLiteral("已打印到文件：/tmp/b.pdf"));
  fails = true;
  QTest::mouseClick(print, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(bar->paneText(0), QStringLiteral("就绪"));
}

// A company name longer than its pane shows up to its last whole character
// and "…"; the pane still reads the whole name.
TEST(StatusBar, ATextLongerThanItsPaneShowsCutWithAnEllipsis) {
  StatusBar bar;
  bar.addPane(3, QString(), 250);
  bar.addPane(7, QString(), 70);
  bar.resize(600, 24);
  bar.show();
  const QString name = QStringLiteral("宏达贸易有限公司").repeated(38).left(300);
  bar.setPaneText(0, name);
  bar.setPaneText(1, QStringLiteral("张三"));
  EXPECT_EQ(bar.paneText(0), name);
  const QString shown = bar.paneShownText(0);
  ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
  EXPECT_TRUE(name.startsWith(shown.chopped(1)));
  EXPECT_LE(bar.paneWidget(0)->fontMetrics().horizontalAdvance(shown), bar.paneWidget(0)->width());
  EXPECT_EQ(bar.paneShownText(1), QStringLiteral("张三")); // a text that fits shows whole
  // What is drawn ends with the ellipsis' dots, well inside the pane.
  const QImage img = bar.paneWidget(0)->grab().toImage();
  const QColor back = img.pixelColor(0, 0);
  int lastInk = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (qAbs(qGray(img.pixel(x, y)) - qGray(back.rgb())) > 60)
        lastInk = x;
  EXPECT_GT(lastInk, img.width() / 2);
  EXPECT_LT(lastInk, img.width() - 2);
}

// A whole-number box keeps what is typed, out of its range too, for its
// owner to refuse with a word; only the arrows keep to the range.
TEST(NumberSpinBox, KeepsTheTypedNumberAndStepsWithinItsRange) {
  struct Case {
    int low, high;
    QString typed;
    int value;
  };
  const Case cases[] = {
      {1, 9999, QStringLiteral("-3"), -3},
      {1, 365, QStringLiteral("400"), 400},
      {1, 365, QStringLiteral("０"), 0},
      {1, 365, QStringLiteral("３６５"), 365}, // an input method's full-width digits
  };
  for (const Case &c : cases) {
    NumberSpinBox box(c.low, c.high);
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    for (QChar ch : c.typed) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(&box, &press);
    }
    box.interpretText();
    EXPECT_EQ(box.value(), c.value) << c.typed.toStdString();
    EXPECT_EQ(box.text().toInt(), c.value) << c.typed.toStdString();
  }
  NumberSpinBox box(1, 365);
  box.setValue(-3);
  box.stepBy(1);
  EXPECT_EQ(box.value(), 1);
  box.stepBy(-1);
  EXPECT_EQ(box.value(), 1);
  box.setValue(400);
  box.stepBy(1);
  EXPECT_EQ(box.value(), 365);
}

QList<CommandItem> fileMenu() {
  return {CommandItem(101, QStringLiteral("打开账套")), CommandItem(102, QStringLiteral("显示网格")).check(),
          CommandItem(103, QStringLiteral("退出")).group()};
}

TEST(CommandBars, TablesBuildMenusAndToolbarsThatShareIds) {
  QMainWindow window;
  CommandBars bars(&window);
  CommandItem popup(100, QStringLiteral("文件"), QIcon(), fileMenu());
  QMenu *menu = bars.addMenu(popup);
  window.setMenuBar(bars.menuBar());
  QToolBar *tools = bars.addToolBar(QStringLiteral("工具"), fileMenu(), true);
  window.addToolBar(tools);

  ASSERT_EQ(menu->actions().size(), 4); // three commands and the separator
  EXPECT_TRUE(menu->actions()[2]->isSeparator());
  EXPECT_EQ(tools->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(bars.actions(101).size(), 2);
  EXPECT_EQ(bars.action(101)->parent(), menu); // the menu's came first

  bars.setVisible(103, false);
  for (QAction *a : bars.actions(103))
    EXPECT_FALSE(a->isVisible());
  bars.setChecked(102, true);
  EXPECT_TRUE(bars.isChecked(102));
  for (QAction *a : bars.actions(102))
    EXPECT_TRUE(a->isChecked());

  QSignalSpy executed(&bars, &CommandBars::Execute);
  bars.execute(101);
  tools->actions()[0]->trigger();
  ASSERT_EQ(executed.size(), 2);
  EXPECT_EQ(executed[0][0].toInt(), 101);
  EXPECT_EQ(executed[1][1].toString(), QStringLiteral("打开账套"));
}

// A toolbar item with children: the split button runs its own command from
// its button part and lists items that are told apart by id and data, so an
// associated template called "保存" does not save.
TEST(CommandBars, SplitButtonItemsRunByIdAndData) {
  QMainWindow window;
  CommandBars bars(&window);
  CommandItem zoom(108, QStringLiteral("比例"), QIcon(),
                   {CommandItem(308, QStringLiteral("200%")), CommandItem(307, QStringLiteral("100%")),
                    CommandItem(306, QStringLiteral("75%")).group()});
  CommandItem bills = CommandItem(107, QStringLiteral("生成票据")).split();
  QToolBar *tools = bars.addToolBar(
      QStringLiteral("系统"),
      {CommandItem(101, QStringLiteral("保存")), zoom.split(), bills,
       CommandItem(120, QStringLiteral("更多"), QIcon(), {CommandItem(121, QStringLiteral("甲"))})},
      true);
  window.addToolBar(tools);
  window.show();

  auto button = [&](int id) { return qobject_cast<QToolButton *>(tools->widgetForAction(bars.action(id))); };
  ASSERT_NE(button(108), nullptr);
  EXPECT_EQ(button(108)->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(button(120)->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(bars.popupActions(108).size(), 4); // three items and a separator
  EXPECT_EQ(CommandBars::itemAt(bars.action(108)->menu(), 3)->text(),
            QStringLiteral("75%")); // separators skipped
  EXPECT_EQ(CommandBars::itemAt(tools, 2), bars.action(108));
  EXPECT_EQ(CommandBars::itemAt(tools, 9), nullptr);

  // Filled later, as the associated templates are known; refilling replaces.
  bars.setPopupItems(107, {CommandItem(2201, QStringLiteral("旧")).withData(QStringLiteral("旧"))});
  bars.setPopupItems(107, {CommandItem(2201, QStringLiteral("保存")).withData(QStringLiteral("保存")),
                           CommandItem(2201, QStringLiteral("A&B")).withData(QStringLiteral("A&B"))});
  ASSERT_EQ(bars.popupActions(107).size(), 2);
  window.setStyleSheet(Skin::styleSheet());
  test::grabWidget(&window, QStringLiteral("split_buttons"));
  EXPECT_EQ(bars.actions(2201).size(), 2); // the replaced item is gone

  CommandDispatcher dispatch;
  QStringList ran;
  dispatch.on(QStringLiteral("保存"), [&] { ran << QStringLiteral("save"); });
  dispatch.on(QStringLiteral("生成票据"), [&] { ran << QStringLiteral("split part"); });
  dispatch.on(QStringLiteral("200%"), [&] { ran << QStringLiteral("zoom 2"); });
  dispatch.onId(
      2201, [&](const QString &, const QVariant &data) { ran << QStringLiteral("open ") + data.toString(); });
  QObject::connect(
      &bars, &CommandBars::ExecuteItem,
      [&](int id, const QString &caption, const QVariant &data) { dispatch.dispatch(id, caption, data); });

  EXPECT_EQ(bars.popupActions(107)[1]->text(), QStringLiteral("A&&B")); // shown as written, no mnemonic
  QTextDocument tip;
  tip.setHtml(bars.popupActions(107)[1]->toolTip());
  EXPECT_EQ(tip.toPlainText(), QStringLiteral("A&B"));
  bars.popupActions(107)[1]->trigger();
  bars.popupActions(107)[0]->trigger();
  QTest::mouseClick(button(107), Qt::LeftButton); // the button part
  bars.popupActions(108)[0]->trigger();
  bars.execute(101);
  EXPECT_EQ(ran,
            (QStringList{QStringLiteral("open A&B"), QStringLiteral("open 保存"),
                         QStringLiteral("split part"), QStringLiteral("zoom 2"), QStringLiteral("save")}));
}

TEST(CommandDispatcher, RunsTheHandlerOfTheCaption) {
  CommandDispatcher dispatch;
  QStringList ran;
  dispatch.on(QStringLiteral("打开账套"), [&] { ran << QStringLiteral("open"); });
  dispatch.on(QStringLiteral("退出"), [&] { ran << QStringLiteral("exit"); });
  EXPECT_TRUE(dispatch.dispatch(QStringLiteral("退出")));
  EXPECT_FALSE(dispatch.dispatch(QStringLiteral("帮助")));
  EXPECT_EQ(ran, QStringList{QStringLiteral("exit")});
  EXPECT_TRUE(dispatch.has(QStringLiteral("打开账套")));
  EXPECT_EQ(dispatch.captions().size(), 2);
}

TEST(TaskPanel, GroupsHoldItemsThatReportTheirIdAndCaption) {
  TaskPanel panel;
  panel.addGroup(1, QStringLiteral("票据操作"));
  panel.addItem(1, 11, QStringLiteral("新建票据"));
  panel.addItem(1, 12, QStringLiteral("修改票据"));
  panel.addGroup(2, QStringLiteral("其他操作"));
  panel.addItem(2, 21, QStringLiteral("票夹管理"));
  panel.addItem(9, 91, QStringLiteral("无组")); // unknown group: ignored
  panel.resize(220, 300);
  panel.show();

  EXPECT_EQ(panel.groupIds(), (QList<int>{1, 2}));
  EXPECT_EQ(panel.itemIds(1), (QList<int>{11, 12}));
  EXPECT_EQ(panel.itemButton(91), nullptr);
  EXPECT_EQ(panel.itemCaption(21), QStringLiteral("票夹管理"));

  QSignalSpy clicks(&panel, &TaskPanel::itemClicked);
  QTest::mouseClick(panel.itemButton(12), Qt::LeftButton);
  panel.clickItem(21);
  panel.setItemEnabled(11, false);
  panel.clickItem(11); // disabled: no click
  ASSERT_EQ(clicks.size(), 2);
  EXPECT_EQ(clicks[0][0].toInt(), 12);
  EXPECT_EQ(clicks[0][1].toString(), QStringLiteral("修改票据"));
  EXPECT_EQ(clicks[1][0].toInt(), 21);

  panel.setGroupExpanded(1, false);
  EXPECT_FALSE(panel.isGroupExpanded(1));
  EXPECT_FALSE(panel.itemButton(12)->isVisible());
  panel.setGroupExpanded(1, true);
  EXPECT_TRUE(panel.itemButton(12)->isVisible());

  // Ticked items stay pressed after a click until unticked; plain ones do not.
  panel.setItemCheckable(21, true);
  panel.clickItem(21);
  EXPECT_TRUE(panel.isItemChecked(21));
  panel.setStyleSheet(Skin::styleSheet());
  test::grabWidget(&panel, QStringLiteral("task_panel_ticked_item"));
  panel.setItemChecked(21, false);
  EXPECT_FALSE(panel.isItemChecked(21));
  panel.setItemChecked(12, true);
  panel.clickItem(12);
  EXPECT_FALSE(panel.isItemChecked(12));

  panel.clear();
  EXPECT_TRUE(panel.groupIds().isEmpty());
  EXPECT_EQ(panel.itemButton(12), nullptr);
}

TEST(Skin, ShowsTheControlsInTheProgramsLook) {
  QMainWindow window;
  window.setPalette(Skin::palette());
  window.setStyleSheet(Skin::styleSheet());
  CommandBars bars(&window);
  bars.addMenu(CommandItem(100, QStringLiteral("文件"), QIcon(), fileMenu()));
  window.setMenuBar(bars.menuBar());
  window.addToolBar(bars.addToolBar(QStringLiteral("工具"), fileMenu(), true));
  auto *panel = new TaskPanel;
  panel->addGroup(1, QStringLiteral("票据操作"));
  panel->addItem(1, 11, QStringLiteral("新建票据"));
  panel->addItem(1, 12, QStringLiteral("修改票据"));
  window.setCentralWidget(panel);
  auto *status = new StatusBar;
  status->addPane(1, QStringLiteral("就绪"), 0, true);
  status->addPane(7, QStringLiteral("系统管理员"), 70);
  window.setStatusBar(status);
  window.resize(420, 300);
  window.show();
  EXPECT_FALSE(Skin::styleSheet().isEmpty());
  test::grabWidget(&window, QStringLiteral("controls_skin"));
}

// The darkest and the most coloured pixel of a picture: greyed commands have
// neither dark nor coloured pixels.
struct Ink {
  int darkest = 255;
  int saturation = 0;
};
Ink inkOf(const QImage &image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      ink.darkest = std::min(ink.darkest, qGray(c.rgb()));
      ink.saturation = std::max(ink.saturation, c.hsvSaturation() * c.value() / 255);
    }
  return ink;
}

// A disabled menu item or toolbar button is drawn greyed, its caption and
// its icon alike; the enabled one beside it keeps its colours.
TEST(Skin, DisabledCommandsAreGreyed) {
  QMainWindow window;
  window.setPalette(Skin::palette());
  window.setStyleSheet(Skin::styleSheet());
  QPixmap red(16, 16);
  red.fill(QColor(0xD0, 0x10, 0x10));
  const QList<CommandItem> items{CommandItem(1, QStringLiteral("保存"), QIcon(red)),
                                 CommandItem(2, QStringLiteral("保存"), QIcon(red))};
  CommandBars bars(&window);
  QMenu *menu = bars.addMenu(CommandItem(100, QStringLiteral("文件"), QIcon(), items));
  window.setMenuBar(bars.menuBar());
  QToolBar *bar = bars.addToolBar(QStringLiteral("工具"), items);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  window.addToolBar(bar);
  bars.setEnabled(2, false);
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // Grabbed with the toolbar's face behind them, as they are seen.
  const QImage onShot = bar->grab(bar->widgetForAction(bars.actions(1).last())->geometry()).toImage();
  const QImage offShot = bar->grab(bar->widgetForAction(bars.actions(2).last())->geometry()).toImage();
  if (!qEnvironmentVariableIsEmpty("TQ_GRAB_DIR")) {
    onShot.save(qEnvironmentVariable("TQ_GRAB_DIR") + "/skin_button_on.png");
    offShot.save(qEnvironmentVariable("TQ_GRAB_DIR") + "/skin_button_off.png");
  }
  const Ink on = inkOf(onShot);
  const Ink off = inkOf(offShot);
  EXPECT_LT(on.darkest, 0x80);
  EXPECT_GT(on.saturation, 0x80);
  EXPECT_GE(off.darkest, 0x80) << "toolbar caption";
  EXPECT_LT(off.saturation, 0x40) << "toolbar icon";

  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  const QImage shot = menu->grab().toImage();
  const Ink menuOn = inkOf(shot.copy(menu->actionGeometry(menu->actions().at(0))));
  const Ink menuOff = inkOf(shot.copy(menu->actionGeometry(menu->actions().at(1))));
  menu->hide();
  EXPECT_LT(menuOn.darkest, 0x80);
  EXPECT_GE(menuOff.darkest, 0x80) << "menu caption";
  EXPECT_LT(menuOff.saturation, 0x40) << "menu icon";
}

// Whether every command button of the bar is shown within it.
bool allInSight(const QToolBar *bar) {
  for (QAction *a : bar->actions())
    if (QWidget *w = bar->widgetForAction(a); w && !a->isSeparator())
      if (!w->isVisible() || !bar->rect().contains(w->geometry()))
        return false;
  return true;
}

// A bar of `count` commands captioned 命令0, 命令1 … in a skinned main window.
QToolBar *addCommandBar(QMainWindow &window, CommandBars &bars, int count) {
  window.setStyleSheet(Skin::styleSheet());
  QList<CommandItem> items;
  for (int i = 0; i < count; ++i)
    items << CommandItem(100 + i, QStringLiteral("命令%1").arg(i));
  QToolBar *bar = bars.addToolBar(QStringLiteral("系统"), items, true);
  window.addToolBar(bar);
  return bar;
}

// A toolbar narrower than its commands shrinks its buttons, icons and
// captions until every command is in sight; given room again it takes its
// own sizes back.
TEST(CommandBars, EveryToolbarCommandStaysInSightWhenTheWindowNarrows) {
  QMainWindow window;
  window.setStyleSheet(Skin::styleSheet());
  CommandBars bars(&window);
  QPixmap square(32, 32);
  square.fill(QColor(0x30, 0x60, 0xA0));
  QList<CommandItem> items;
  for (int i = 0; i < 22; ++i)
    items << CommandItem(100 + i, QStringLiteral("命令%1").arg(i), QIcon(square));
  items[5].group();
  QToolBar *bar = bars.addToolBar(QStringLiteral("系统"), items, true);
  bar->setIconSize(QSize(32, 32));
  window.addToolBar(bar);
  for (QAction *a : bar->actions())
    if (QWidget *w = bar->widgetForAction(a); w && !a->isSeparator())
      w->setFixedSize(61, 56);
  window.show();
  for (int width : {1500, 1024, 800, 1500}) {
    window.resize(width, 300);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(allInSight(bar)) << width;
    if (width == 1500) {
      EXPECT_EQ(bar->iconSize(), QSize(32, 32));
      EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
      EXPECT_EQ(bar->widgetForAction(bar->actions().first())->width(), 61);
    }
  }
  EXPECT_GT(CommandBars::preferredWidth(bar), 22 * 61);
}

// A window hidden and shown again at the same width (a maximised window
// restored beneath another): its narrowed bar stands as it was, no button
// sized again; a caption that grew while it was hidden is fitted anew.
TEST(CommandBars, ABarShownAgainAtItsWidthStandsAsItWasFitted) {
  QMainWindow window;
  CommandBars bars(&window);
  QToolBar *bar = addCommandBar(window, bars, 16);
  struct Resizes : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override {
      count += e->type() == QEvent::Resize;
      return false;
    }
  } resizes;
  for (QAction *a : bar->actions())
    if (QWidget *w = bar->widgetForAction(a); w && !a->isSeparator()) {
      w->setFixedSize(61, 56);
      w->installEventFilter(&resizes);
    }
  window.resize(1000, 300); // narrower than 16 buttons of 61
  window.show();
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_TRUE(allInSight(bar));
  ASSERT_LT(bar->widgetForAction(bar->actions().first())->width(), 61);
  resizes.count = 0;
  window.hide();
  window.show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(resizes.count, 0);
  EXPECT_TRUE(allInSight(bar));
  window.hide();
  bar->actions().first()->setText(QStringLiteral("一个长得多的命令名称"));
  window.show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_GT(resizes.count, 0);
  EXPECT_TRUE(allInSight(bar));
}

// Buttons that change size under a pointer that stays put (a window opened
// under the pointer, then maximized): the one now under the pointer lights,
// and goes out again once the pointer leaves the window; no other stays lit.
TEST(CommandBars, TheButtonLitUnderAStillPointerGoesOutWhenThePointerLeaves) {
  QMainWindow window;
  CommandBars bars(&window);
  QToolBar *bar = addCommandBar(window, bars, 12);
  QList<QToolButton *> buttons;
  for (QAction *a : bar->actions())
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
      b->setFixedSize(61, 56);
      buttons << b;
    }
  const auto lit = [&] {
    QStringList out;
    for (QToolButton *b : buttons)
      if (b->underMouse())
        out << b->text();
    return out.join(u' ').toStdString();
  };
  // Time for a window system's own events, where there is one.
  const auto settle = [] {
    QTest::qWait(QGuiApplication::platformName() == QLatin1String("offscreen") ? 0 : 300);
  };
  const QPoint outside(700, 500);
  QCursor::setPos(outside);
  window.move(0, 0);
  window.resize(500, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settle();
  QCursor::setPos(buttons[6]->mapToGlobal(buttons[6]->rect().center()));
  settle();
  ASSERT_EQ(lit(), "命令6");
  window.resize(780, 300); // the buttons widen: another one under the pointer
  settle();
  auto *under = qobject_cast<QToolButton *>(QApplication::widgetAt(QCursor::pos()));
  ASSERT_TRUE(under && under != buttons[6]);
  EXPECT_EQ(lit(), under->text().toStdString());
  QCursor::setPos(outside);
  settle();
  EXPECT_EQ(lit(), "");
}

// The width a toolbar asks for follows its commands and its font, however
// often the window asks for it in between.
TEST(CommandBars, PreferredWidthFollowsTheCommandsAndTheFont) {
  QWidget window;
  CommandBars bars(&window);
  QToolBar *bar =
      bars.addToolBar(QStringLiteral("系统"),
                      {CommandItem(1, QStringLiteral("保存")), CommandItem(2, QStringLiteral("打印"))}, true);
  const int two = CommandBars::preferredWidth(bar);
  EXPECT_EQ(CommandBars::preferredWidth(bar), two);
  QAction *third = bar->addAction(QStringLiteral("预览预览预览"));
  const int three = CommandBars::preferredWidth(bar);
  EXPECT_GT(three, two);
  third->setVisible(false);
  EXPECT_EQ(CommandBars::preferredWidth(bar), two);
  third->setVisible(true);
  QFont large = bar->font();
  large.setPointSize(large.pointSize() * 2);
  bar->setFont(large);
  EXPECT_GT(CommandBars::preferredWidth(bar), three);
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// A banded bar paints the very pixels a plain one does: tall and short,
// across, at either end and in the middle, enabled or not.
TEST(BandedScrollBar, PaintsThePixelsOfAPlainScrollBar) {
  struct Case {
    Qt::Orientation orientation;
    QSize size;
    int value;
    bool enabled;
  };
  const Case cases[] = {
      {Qt::Vertical, {14, 615}, 0, true},      {Qt::Vertical, {14, 615}, 500, true},
      {Qt::Vertical, {14, 615}, 1000, true},   {Qt::Vertical, {17, 203}, 300, false},
      {Qt::Vertical, {14, 40}, 10, true},      {Qt::Horizontal, {978, 14}, 200, true},
      {Qt::Horizontal, {978, 14}, 0, true},    {Qt::Horizontal, {978, 14}, 1000, true},
      {Qt::Horizontal, {615, 17}, 500, false}, {Qt::Horizontal, {129, 14}, 600, true},
      {Qt::Horizontal, {40, 14}, 10, true},
  };
  for (const Case &c : cases) {
    QScrollBar plain(c.orientation);
    BandedScrollBar banded(c.orientation);
    for (QScrollBar *bar : {&plain, static_cast<QScrollBar *>(&banded)}) {
      bar->setRange(0, 1000);
      bar->setPageStep(400);
      bar->setValue(c.value);
      bar->setEnabled(c.enabled);
      bar->resize(c.size);
    }
    const QImage a = plain.grab().toImage(), b = banded.grab().toImage();
    EXPECT_EQ(a.size(), c.size);
    EXPECT_TRUE(a == b) << c.size.width() << "x" << c.size.height() << " at " << c.value;
  }
}

// Bars of one look share what was painted; a bar whose value, state, size or
// colours change paints the new look, not a kept one.
TEST(BandedScrollBar, PaintsItsLookAfterEachChange) {
  QScrollBar plain(Qt::Horizontal);
  BandedScrollBar banded(Qt::Horizontal);
  QPalette red;
  red.setColor(QPalette::Button, Qt::red);
  const std::function<void(QScrollBar *)> steps[] = {
      [](QScrollBar *) {},
      [](QScrollBar *bar) { bar->setValue(700); },
      [](QScrollBar *bar) { bar->setEnabled(false); },
      [](QScrollBar *bar) { bar->setPageStep(100); },
      [](QScrollBar *bar) { bar->resize(600, 14); },
      [&](QScrollBar *bar) { bar->setPalette(red); },
      [](QScrollBar *bar) { bar->setOrientation(Qt::Vertical), bar->resize(14, 615); },
      [](QScrollBar *bar) { bar->setValue(0); },
  };
  for (QScrollBar *bar : {&plain, static_cast<QScrollBar *>(&banded)}) {
    bar->setRange(0, 1000);
    bar->setPageStep(400);
    bar->resize(978, 14);
  }
  int step = 0;
  for (const auto &change : steps) {
    change(&plain);
    change(&banded);
    EXPECT_TRUE(plain.grab().toImage() == banded.grab().toImage()) << "after step " << step;
    ++step;
  }
}

} // namespace
} // namespace tq
