// The main page: pages and navigation, page icons and their rights, hover
// captions, menu and task-panel commands, layout and the exit steps.
#include "main_frm_fixture.h"

namespace tq {
namespace {

// Drives the main page as a user would and checks what it shows, asks and opens. Mouse events and
// commands go in through page(); results are read from its widgets, from the messages, documents
// and programs that ui_ records, and from the requests a FakeOpener catches in place of real
// windows. Answers to message boxes are queued before the step that raises them. Folders,
// templates and rights are database rows that the tests often change by SQL behind the page, so
// some steps leave a page and show it again to have it read them.
TEST_F(MainFrmTest, NavigationShowsOnePageAtATime) {
  MainFrm &m = page();
  EXPECT_EQ(m.windowTitle(), QStringLiteral("主界面"));
  EXPECT_EQ(m.currentPage(), 0);
  QLabel *nav = m.leftImage();
  const int zone = 1335 / 15; // pixels per page button zone

  // Over the shown page's button: no click area.
  mouseMove(nav, {40, zone / 2});
  EXPECT_TRUE(m.moveImage()->isHidden());
  // Over another page's button: the click area sits on that button.
  for (int p = 1; p < 4; ++p) {
    // A zone is 1335 / 15 = 89 pixels high and its middle is 44 down, so pages 1, 2 and 3 are
    // hovered at y = 133, 222 and 311.
    mouseMove(nav, {40, p * zone + zone / 2});
    ASSERT_FALSE(m.moveImage()->isHidden());
    EXPECT_EQ(m.moveImage()->geometry(), QRect(0, MainFrm::kMoveImageTops[p], 161, 65));
  }
  // Outside every zone (right of the buttons) it stays where it was.
  mouseMove(nav, {162, zone + 5});
  EXPECT_EQ(m.moveImage()->y(), MainFrm::kMoveImageTops[3]);

  // The order never asks for the page already shown, starting from page 0, because hovering that
  // page's own button brings up no click area to click.
  for (int p : {3, 1, 2, 0}) {
    mouseMove(nav, {40, p * zone + zone / 2});
    click(m.moveImage());
    EXPECT_EQ(m.currentPage(), p);
    EXPECT_TRUE(m.moveImage()->isHidden());
    int shown = 0;
    for (int i = 0; i < 4; ++i)
      shown += m.frame(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
    test::grabWidget(&m, QStringLiteral("main_page_%1").arg(p));
  }
}

TEST_F(MainFrmTest, PageZeroRebuildsFolderTabsAndDrawsTheGallery) {
  data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('增值税', 0)"));
  // The folder is inserted before the page loads, so the first fill of the tabs has it. With 排序 0
  // it comes ahead of the folder the account set already had.
  MainFrm &m = page();
  ASSERT_EQ(m.tabControl()->count(), 2);
  EXPECT_EQ(m.tabControl()->tabText(0), QStringLiteral("增值税")); // by 排序
  EXPECT_EQ(m.currentFolder(), QStringLiteral("增值税"));
  // The next folder is added while another page is shown; going back to page 0 makes the tabs read
  // the table again.
  m.showPage(MainFrm::PageCashier);
  data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('银行', 5)"));
  // Loading has drawn the gallery already, so the counter is compared with its value here and not
  // with a fixed number.
  const int draws = m.galleryDraws();
  m.showPage(MainFrm::PageBill);
  EXPECT_EQ(m.tabControl()->count(), 3);
  EXPECT_GT(m.galleryDraws(), draws);

  // Without folders the gallery is not drawn.
  data::Session::current().db().exec(QStringLiteral("DELETE FROM 票据种类表"));
  m.showPage(MainFrm::PageCashier);
  // Taken after the switch to the cashier page, so that the return to page 0 is the one step
  // measured.
  const int before = m.galleryDraws();
  m.showPage(MainFrm::PageBill);
  EXPECT_EQ(m.tabControl()->count(), 0);
  EXPECT_EQ(m.galleryDraws(), before);
}

// Counts how often tabs are measured: every layout of a tab bar measures
// each of its tabs once.
class TabMeasureCounter : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                         const QWidget *widget) const override {
    if (type == CT_TabBarTab)
      ++count;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  // Mutable because QStyle declares sizeFromContents const.
  mutable long long count = 0;
};

TEST_F(MainFrmTest, ManyFoldersFillTheTabsInOnePass) {
  const int folders = 20000;
  data::Session &session = data::Session::current();
  ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM 票据种类表")));
  // One statement makes all the rows: i runs from 0 to 19999 and 排序 is 20000 - i. So 票夹19999 gets
  // 1 and comes first, while 票夹0 gets 20000 and comes last.
  ASSERT_TRUE(
      session.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i + 1 < ?) INSERT INTO 票据种类表 (票据种类, 排序) "
                                       "SELECT '票夹' || i, ? - i FROM n"),
                        {folders, folders}));
  MainFrm &m = page();
  TabMeasureCounter style;
  m.tabControl()->setStyle(&style);
  // page() has filled the tabs once under the ordinary style; this second fill is the one counted.
  m.LoadFolderTabs();
  // Lets posted layout work run now, so that its measuring is in the count as well.
  QApplication::processEvents();
  ASSERT_EQ(m.tabControl()->count(), folders);
  EXPECT_EQ(m.tabControl()->tabText(0), QStringLiteral("票夹%1").arg(folders - 1)); // by 排序
  EXPECT_EQ(m.currentFolder(), m.tabControl()->tabText(0));
  EXPECT_TRUE(m.tabControl()->isVisible());
  // Tabs are measured a few times over, not once per tab added (folders² / 2).
  EXPECT_LT(style.count, 10LL * folders);
  // A click selects the tab under it; the last tab can be scrolled to.
  FolderTabBar *tabs = m.tabControl();
  const QPoint second = tabs->tabRect(1).center();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, second);
  EXPECT_EQ(m.currentFolder(), QStringLiteral("票夹%1").arg(folders - 2));
  // Index 19999 is far outside the first view, so a visible rectangle together with a first
  // visible tab above 0 shows that the bar scrolled to it.
  tabs->setCurrentIndex(folders - 1);
  EXPECT_FALSE(tabs->tabRect(folders - 1).isEmpty());
  EXPECT_GT(tabs->firstVisible(), 0);
  EXPECT_EQ(m.currentFolder(), QStringLiteral("票夹0"));
  test::grabWidget(&m, QStringLiteral("main_page_many_folders"));
  // setStyle does not take ownership and the page outlives this local style, so the tab bar must
  // let go of it before the test returns.
  m.tabControl()->setStyle(nullptr);
}

TEST_F(MainFrmTest, LayoutFollowsTheSizeAndIgnoresATinyWindow) {
  MainFrm &m = page();
  // The frame starts at 161, 168 and gives up 165 of the width and 172 of the height, which makes
  // it 935 x 588 here. The task panel takes the right 187 of that, from x = 748, and the grid gets
  // the 748 to its left.
  EXPECT_EQ(m.frame(1)->geometry(), QRect(161, 168, 1100 - 165, 760 - 172));
  const int pageW = 1100 - 165;
  EXPECT_EQ(m.taskPanel(0)->geometry(), QRect(pageW - 187, 0, 187, 760 - 172));
  EXPECT_EQ(m.taskPanel(2)->geometry(), m.taskPanel(0)->geometry());
  EXPECT_EQ(m.grid()->geometry(), QRect(0, 0, pageW - 187, 760 - 172));
  EXPECT_TRUE(m.tabsReady());
  const QRect before = m.frame(0)->geometry();
  // A width of 165 leaves 0 for the frame, and so does a height of 172 further down. Each resize
  // reaches just one of the two limits, and either alone must keep the old layout.
  m.resize(165, 600);
  EXPECT_EQ(m.frame(0)->geometry(), before);
  m.resize(600, 172);
  EXPECT_EQ(m.frame(0)->geometry(), before);
  // Layout resumes at a usable size: 800 - 165 = 635 and 500 - 172 = 328.
  m.resize(800, 500);
  EXPECT_EQ(m.frame(0)->geometry(), QRect(161, 168, 635, 328));
  // In a small window the cashier picture reaches under the task panel,
  // which stays on top of it.
  m.showPage(MainFrm::PageCashier);
  const QPoint inPanel = m.taskPanel(2)->geometry().center();
  // childAt returns the topmost visible child, which is why the cashier page has to be showing
  // first. It may also return a widget inside the panel, so descendants count as a hit.
  QWidget *hit = m.frame(2)->childAt(inPanel);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == m.taskPanel(2) || m.taskPanel(2)->isAncestorOf(hit));
}

TEST_F(MainFrmTest, HoverUnderlinesOneCaptionUntilThePageIsReached) {
  MainFrm &m = page();
  m.showPage(MainFrm::PageCashier);
  // Hovering the icon lights the caption with the same number; the next move goes to a caption
  // directly.
  mouseMove(m.subIcon(9), {3, 3});
  EXPECT_TRUE(m.subLabel(9)->font().underline());
  EXPECT_EQ(m.subLabel(9)->palette().color(QPalette::WindowText), QColor(255, 128, 0));
  mouseMove(m.subLabel(10), {3, 3});
  EXPECT_TRUE(m.subLabel(10)->font().underline());
  EXPECT_TRUE(m.subLabel(9)->font().underline()); // only the page clears them
  mouseMove(m.cashierBackground(), {3, 3});
  for (int n = 1; n <= 14; ++n) {
    EXPECT_FALSE(m.subLabel(n)->font().underline()) << n;
    EXPECT_EQ(m.subLabel(n)->palette().color(QPalette::WindowText), QColor(Qt::black)) << n;
  }
  mouseMove(m.subLabel(12), {3, 3});
  // The bare frame clears captions as the picture does, so the pointer may leave by either.
  mouseMove(m.frame(2), {3, 3});
  EXPECT_FALSE(m.subLabel(12)->font().underline());
  EXPECT_EQ(m.subLabel(1)->text(), QStringLiteral("用户管理"));
  EXPECT_EQ(m.subLabel(14)->text(), QStringLiteral("出纳结账"));
}

// A link that opened a window is plain again once that window has closed:
// the mouse left it for the window, whatever the page saw.
TEST_F(MainFrmTest, ALinkIsPlainAgainAfterTheWindowItOpenedHasClosed) {
  test::FakeOpener opener;
  MainFrm &m = page();
  m.showPage(MainFrm::PageCashier);
  // Icon and label are of different types, and a braced list in a for loop needs one common type,
  // hence the casts.
  for (QWidget *target : {static_cast<QWidget *>(m.subIcon(12)), static_cast<QWidget *>(m.subLabel(12))}) {
    mouseMove(target, {3, 3});
    ASSERT_TRUE(m.subLabel(12)->font().underline());
    click(target);
    // No move over the page is sent after the click, so the click itself has to make the caption
    // plain.
    EXPECT_FALSE(m.subLabel(12)->font().underline());
    EXPECT_EQ(m.subLabel(12)->palette().color(QPalette::WindowText), QColor(Qt::black));
  }
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm出纳管理_现金盘点"));
}

TEST_F(MainFrmTest, PageIconsCheckTheirRightsFirst) {
  test::FakeOpener opener;
  MainFrm &m = page();
  // The right is withdrawn after the page has loaded, so the refusal shows that rights are looked
  // up at the click.
  setRight(QStringLiteral("现金盘点"), 0);
  ui_->answer(MsgAnswer::Ok);
  click(m.subIcon(12));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"现金盘点\"权限！"));
  EXPECT_TRUE(opener.requests().isEmpty());

  // An account book opens only after its filter was confirmed.
  click(m.subLabel(9));
  // No answer is queued for the filter, so it counts as not confirmed and the book itself is not
  // requested.
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm出纳管理_账簿过滤"));
  EXPECT_EQ(opener.requests().last().mode, QStringLiteral("现金日记账"));
  opener.queueAnswer(QVariant(true));
  click(m.subLabel(10));
  // The confirmed filter brings two requests, the filter and then the book: 1 + 2 = 3.
  ASSERT_EQ(opener.requests().size(), 3);
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm出纳管理_账表"));
  EXPECT_EQ(opener.requests().last().mode, QStringLiteral("银行日记账"));

  // 修改密码 needs no right; 用户管理 belongs to the administrator alone.
  setRight(QStringLiteral("账套备份"), 0);
  click(m.subLabel(2));
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm系统管理_用户管理_子项"));
  EXPECT_EQ(opener.requests().last().arguments.value(QStringLiteral("Caption")),
            QStringLiteral("修改密码 - 系统管理员"));
  ASSERT_TRUE(data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 系统登录表 (用户名称) VALUES ('出纳')")));
  // The session's user changes while the page stays open, and the page must judge the click by the
  // new user.
  data::Session::current().setUser(2, QStringLiteral("出纳"));
  ui_->answer(MsgAnswer::Ok);
  const qsizetype n = opener.requests().size();
  click(m.subIcon(1));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("【用户管理】权限只限于\"系统管理员\"拥有！"));
  EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(opener.requests().size(), n);
}

TEST_F(MainFrmTest, EveryMenuAndTaskPanelCaptionReachesItsHandler) {
  test::FakeOpener opener;
  MainFrm &m = page();
  // Task panels: every item, by its caption, opens what it names.
  const QHash<QString, QString> windows = {
      {QStringLiteral("票据查询"), QStringLiteral("Frm票据打印_票据查询")},
      {QStringLiteral("票据设计"), QStringLiteral("Frm票据打印_票据设计")},
      {QStringLiteral("批量套打"), QStringLiteral("Frm票据打印_票据查询")},
      {QStringLiteral("多票联查"), QStringLiteral("Frm票据打印_多票联查")},
      {QStringLiteral("资料表"), QStringLiteral("Frm票据打印_资料表")},
      {QStringLiteral("重排票夹"), QStringLiteral("Frm票据打印_重排票夹")},
      {QStringLiteral("新建票据账户"), QStringLiteral("Frm票据管理_票据账户")},
      {QStringLiteral("设置状态属性"), QStringLiteral("Frm票据管理_状态属性")},
      {QStringLiteral("账户管理"), QStringLiteral("Frm出纳管理_账表")},
      {QStringLiteral("凭证字"), QStringLiteral("Frm公共_基础资料")},
      {QStringLiteral("结算方式"), QStringLiteral("Frm公共_基础资料")},
      {QStringLiteral("现金日报表"), QStringLiteral("Frm出纳管理_账表过滤")},
      {QStringLiteral("银行存款日报表"), QStringLiteral("Frm出纳管理_账表过滤")},
      {QStringLiteral("银行对账日报表"), QStringLiteral("Frm出纳管理_账表过滤")},
      {QStringLiteral("资金月报表"), QStringLiteral("Frm出纳管理_月报表过滤")},
      {QStringLiteral("银行存款余额调节表"), QStringLiteral("Frm出纳管理_余额调节表过滤")},
      {QStringLiteral("长期未达账"), QStringLiteral("Frm出纳管理_长期未达账过滤")},
  };
  // The template windows want a selected template with elements.
  ASSERT_TRUE(data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', 'T')")));
  ASSERT_TRUE(data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称) VALUES ('T', 'Text1')")));
  // Done before the loop, because the items are clicked without anything else choosing a template.
  m.templateLibrary().select(0, 0, QStringLiteral("T"));
  // The folder and template commands work on the page itself (the library's
  // own tests cover them); they open no window here.
  const QStringList inlineCommands{QStringLiteral("新建票夹"), QStringLiteral("删除票夹"),
                                   QStringLiteral("新建票据"), QStringLiteral("剪切票据"),
                                   QStringLiteral("复制票据"), QStringLiteral("粘贴票据"),
                                   QStringLiteral("删除票据"), QStringLiteral("重命名票夹"),
                                   QStringLiteral("导入模板"), QStringLiteral("导出模板")};
  int items = 0;
  for (int p = 0; p < 3; ++p)
    for (int g : m.taskPanel(p)->groupIds())
      for (int id : m.taskPanel(p)->itemIds(g)) {
        const QString caption = m.taskPanel(p)->itemCaption(id);
        const qsizetype before = opener.requests().size();
        if (inlineCommands.contains(caption)) {
          ++items;
          continue;
        }
        m.taskPanel(p)->clickItem(id);
        ++items;
        // These two commands act on the active account row. With none active they do nothing, so
        // they are kept from the check below that expects one new request.
        if (caption == QStringLiteral("修改票据账户") || caption == QStringLiteral("删除票据账户")) {
          EXPECT_EQ(opener.requests().size(), before) << "no account row is active";
          continue;
        }
        ASSERT_EQ(opener.requests().size(), before + 1) << caption.toStdString();
        // A caption missing from the table is its own default, so such an item must open a window
        // named exactly like its caption.
        EXPECT_EQ(lastWindow(opener), windows.value(caption, caption)) << caption.toStdString();
      }
  // Inline commands and the two account commands are counted too, 29 items in all. Without this
  // total, a panel that lost items would still pass the loop.
  EXPECT_EQ(items, 16 + 4 + 9);
  // No message means that no right was refused and no command asked for something first.
  EXPECT_TRUE(ui_->messages().empty());

  // A refused task command stops before its window.
  setRight(QStringLiteral("出纳账表"), 0);
  ui_->answer(MsgAnswer::Ok);
  const qsizetype before = opener.requests().size();
  m.taskPanel(2)->clickItem(3304);
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"出纳账表\"权限！"));
  EXPECT_EQ(opener.requests().size(), before);

  // Menus.
  CommandBars *bars = m.commandBars();
  EXPECT_FALSE(bars->isVisible(102));
  EXPECT_EQ(bars->action(204)->text(), QStringLiteral("关于TalvorQuorvex"));
  bars->execute(204);
  EXPECT_EQ(lastWindow(opener), QStringLiteral("FrmAbout"));
  // The help command looks for the file before opening it, so one has to be there, whatever its
  // contents.
  folder_.write(QStringLiteral("帮助.chm"), "ITSF");
  bars->execute(201);
  ASSERT_EQ(ui_->openedDocuments().size(), 1);
  EXPECT_TRUE(ui_->openedDocuments()[0].endsWith(QStringLiteral("帮助.chm")));
  bars->execute(202);
  ASSERT_EQ(ui_->openedDocuments().size(), 2);
  EXPECT_EQ(ui_->openedDocuments()[1], Settings::current().homePage);
  const qsizetype requests = opener.requests().size();
  bars->execute(102); // hidden, runs nothing
  EXPECT_EQ(opener.requests().size(), requests);
  ui_->answer(MsgAnswer::Cancel);
  bars->execute(103);
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("确定退出TalvorQuorvex吗？"));
  EXPECT_TRUE(m.isVisible());
  for (const QString &caption :
       {QStringLiteral("打开账套"), QStringLiteral("退出"), QStringLiteral("帮助手册"),
        QStringLiteral("Talvor官网"), QStringLiteral("关于TalvorQuorvex")})
    EXPECT_TRUE(m.commandCaptions().contains(caption)) << caption.toStdString();
}

TEST_F(MainFrmTest, ExportedTemplateComesBackSelectedInTheGalleryAfterImport) {
  db::Database &db = data::Session::current().db();
  QImage picture(160, 90, QImage::Format_RGB32);
  picture.fill(QColor(250, 235, 200));
  QByteArray png;
  {
    // QBuffer writes straight into png; the block ends it before the bytes are bound to the
    // insert.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  for (const QString &n : {QStringLiteral("转账支票"), QStringLiteral("进账单")})
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 背景图片, 嵌入) VALUES "
                               "('常用票据', ?, ?, -1)"),
                {n, png}));
  // Only 进账单, the template that is exported and deleted, gets record tables; 转账支票 is there to stay
  // in the gallery.
  for (const QString &prefix : {data::tbl::QueryPrefix, data::tbl::BatchPrefix})
    ASSERT_TRUE(db.exec(
        QStringLiteral("CREATE TABLE \"%1进账单\" (ID INTEGER PRIMARY KEY AUTOINCREMENT)").arg(prefix)));
  MainFrm &m = page();
  m.DrawTemplateGallery(QStringLiteral("常用票据"), QStringLiteral("进账单"));
  const QString file = folder_.file(QStringLiteral("进账单.T17"));
  // The save dialog takes the file name, then the success message takes the Ok.
  ui_->answerSaveFile(file).answer(MsgAnswer::Ok);
  ASSERT_TRUE(m.runCommand(QStringLiteral("导出模板")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("导出模板成功！"));

  ASSERT_TRUE(library::TemplateLibrary::DeleteTemplate(db, QStringLiteral("进账单")));
  m.DrawTemplateGallery(QStringLiteral("常用票据"), QString());
  // The template is deleted through the library and not through the page. Clearing the selection
  // makes sure that the name found selected after the import was put there by the import.
  m.templateLibrary().clearSelection();
  ui_->answerOpenFiles({file}).answer(MsgAnswer::Ok);
  ASSERT_TRUE(m.runCommand(QStringLiteral("导入模板")));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("导入模板成功！"));
  EXPECT_EQ(m.templateLibrary().selectedTemplate(), QStringLiteral("进账单"));
  // The template that stayed and the one that came back.
  EXPECT_EQ(m.drawPic()->count(), 2);
  EXPECT_TRUE(m.selectionFrame()->isVisible());
  test::grabWidget(m.frame(0), QStringLiteral("main_page_after_import"));
}

TEST_F(MainFrmTest, HomePageOpensOnlyWebAddressesAndTheUpdaterStartsWithArguments) {
  MainFrm &m = page();
  Settings settings = Settings::current();
  settings.homePage = QStringLiteral("file:///etc/passwd");
  settings.updater = QStringLiteral("在线升级 --check");
  Settings::setCurrent(settings);
  ui_->answer(MsgAnswer::Ok);
  m.commandBars()->execute(202);
  EXPECT_TRUE(ui_->openedDocuments().isEmpty());
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("官网地址不是网页地址：file:///etc/passwd"));
  m.showPage(MainFrm::PageAdmin);
  click(m.subLabel(8));
  // The settings are shared by the whole process, so the changed ones are dropped before the
  // assertion below, which could leave the test early.
  Settings::reload();
  ASSERT_EQ(ui_->startedPrograms().size(), 1u);
  // The setting is split at the blank: the first part is looked up in the program folder, the rest
  // is passed as arguments.
  EXPECT_EQ(ui_->startedPrograms()[0].program, QDir(folder()).filePath(QStringLiteral("在线升级")));
  EXPECT_EQ(ui_->startedPrograms()[0].args, QStringList{QStringLiteral("--check")});
}

TEST_F(MainFrmTest, HelpAndHomePageSayWhenTheyCannotBeOpened) {
  MainFrm &m = page();
  // No help file in the program folder.
  ui_->answer(MsgAnswer::Ok);
  m.commandBars()->execute(201);
  EXPECT_TRUE(ui_->lastMessage().text.startsWith(QStringLiteral("找不到帮助手册：")));
  EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Exclamation);
  // The file is there, the web address is sound, but nothing can open them.
  folder_.write(QStringLiteral("帮助.chm"), "ITSF");
  // From here on opening fails, so both commands pass their own checks and stumble at the last
  // step.
  ui_->setStartResult(false);
  ui_->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  m.commandBars()->execute(201);
  EXPECT_TRUE(ui_->lastMessage().text.startsWith(QStringLiteral("无法打开帮助手册")));
  m.commandBars()->execute(202);
  EXPECT_TRUE(ui_->lastMessage().text.startsWith(QStringLiteral("无法打开官网")));
  EXPECT_EQ(ui_->messages().size(), 3u);
}

TEST_F(MainFrmTest, ACommandThatFailsSaysSo) {
  test::FakeOpener opener;
  data::Opener::instance(); // the fake is installed
  MainFrm &m = page();
  data::Opener real;
  // The instance is only pointed at, and real is a local object, so the earlier opener has to be
  // put back before the test ends.
  data::Opener *previous = data::Opener::setInstance(&real);
  // The exception has to be caught on the page's side of the command, and its text must end up in
  // the message behind the caption.
  real.registerWindow(QStringLiteral("Frm出纳管理_账表"), [](const data::OpenRequest &) -> data::OpenAnswer {
    throw std::runtime_error("disk full");
  });
  ui_->answer(MsgAnswer::Ok);
  m.taskPanel(2)->clickItem(3101);
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("“账户管理”未能完成：disk full"));
  ui_->answer(MsgAnswer::Ok);
  m.taskPanel(2)->clickItem(3201); // nobody registered it yet
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("该功能尚未提供"));
  data::Opener::setInstance(previous);
}

TEST_F(MainFrmTest, OverviewDoubleClickOpensTheQueryInBillManagementMode) {
  test::FakeOpener opener;
  data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '转账支票')"));
  data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期) VALUES ('转账支票', 10)"));
  data::Session::current().db().exec(QStringLiteral(
      "CREATE TABLE 票据查询_转账支票 (ID INTEGER PRIMARY KEY, 出票 TEXT, 报销 TEXT, 核销 TEXT, 作废 TEXT)"));
  // Two bills issued, one void and one with no state: four records, which must all outlive the
  // account.
  data::Session::current().db().exec(QStringLiteral("INSERT INTO 票据查询_转账支票 (出票, 作废) VALUES ('√', "
                                                    "NULL), ('√', NULL), (NULL, '√'), (NULL, NULL)"));
  MainFrm &m = page();
  // The account existed before the page loaded, yet the grid is empty, because the counting waits
  // until the page is shown.
  EXPECT_EQ(m.grid()->sheet()->rowCount(), 0);
  m.showPage(MainFrm::PageBillMgmt); // showing the page counts afresh
  ASSERT_EQ(m.grid()->sheet()->rowCount(), 1);
  test::grabWidget(&m, QStringLiteral("main_page_bill_management"));

  emit m.grid()->sheetDoubleClicked(-1, 0); // the header opens nothing
  EXPECT_TRUE(opener.requests().isEmpty());
  emit m.grid()->sheetDoubleClicked(0, 3);
  ASSERT_EQ(opener.requests().size(), 1);
  const data::OpenRequest r = opener.requests()[0];
  EXPECT_EQ(r.window, QStringLiteral("Frm票据打印_票据查询"));
  EXPECT_EQ(r.name, QStringLiteral("转账支票"));
  EXPECT_EQ(r.caption, QStringLiteral("票据管理 - 转账支票"));
  EXPECT_TRUE(r.setsLoadCaption);
  EXPECT_EQ(r.arguments.value(QStringLiteral("FilterStr")), QString());

  // The account commands act on the active row and refresh the overview.
  m.grid()->setActiveCell(0, 0);
  // Deleting the account asks, keeps the records and drops only the
  // bill-management columns.
  ui_->answer(MsgAnswer::Ok);
  m.runCommand(QStringLiteral("删除票据账户"));
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("确定删除\"转账支票\"账户吗？"));
  EXPECT_EQ(opener.requests().size(), 1);
  // The command refreshes the overview itself; the page is not shown again in between.
  EXPECT_EQ(m.grid()->sheet()->rowCount(), 0);
  EXPECT_EQ(
      data::Session::current().db().scalar(QStringLiteral("SELECT COUNT(*) FROM 票据查询_转账支票")).toInt(),
      4);
  // The table was made with five columns. The four state columns go with the account and one is
  // left.
  EXPECT_EQ(db::columns(data::Session::current().db(), QStringLiteral("票据查询_转账支票")).size(), 1);
}

TEST_F(MainFrmTest, ExitRemindsOfAnOverdueBackupAndAsksToConfirm) {
  test::FakeOpener opener;
  MainFrm &m = page();
  auto setBackup = [](const QDate &last, int period, int remind) {
    ASSERT_TRUE(data::Session::current().db().exec(
        QStringLiteral("UPDATE 账套设置 SET 最后备份日期 = ?, 备份周期 = ?, 退出提醒备份 = ?"),
        {last.toString(Qt::ISODate), QString::number(period), remind}));
  };
  // Due yesterday: two days over; Yes runs the backup; Cancel keeps the page.
  setBackup(kToday.addDays(-8), 7, -1);
  ui_->answer(MsgAnswer::Yes).answer(MsgAnswer::Cancel);
  EXPECT_FALSE(m.close());
  ASSERT_EQ(ui_->messages().size(), 2u);
  EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("您已超过2天未备份，是否现在备份？"));
  EXPECT_EQ(ui_->messages()[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui_->messages()[0].icon, MsgIcon::Question);
  EXPECT_EQ(ui_->messages()[1].text, QStringLiteral("确定退出TalvorQuorvex吗？"));
  EXPECT_EQ(ui_->messages()[1].buttons, MsgButtons::OkCancel);
  // Agreeing to the backup does not end the exit steps: the backup is requested and the
  // confirmation still comes.
  EXPECT_EQ(lastWindow(opener), QStringLiteral("BackUpAcc"));
  EXPECT_TRUE(m.isVisible());

  // Due today, or the reminder off: only the confirmation.
  for (auto [last, remind] : {std::pair{kToday.addDays(-7), -1}, std::pair{kToday.addDays(-100), 0}}) {
    // In the first round 13 May plus 7 days is 20 May, today itself, which is not yet overdue. In
    // the second the backup is long overdue, but the reminder is off.
    setBackup(last, 7, remind);
    // Drops the earlier messages, so the count of one below belongs to this round alone.
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Cancel);
    EXPECT_FALSE(m.confirmExit());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("确定退出TalvorQuorvex吗？"));
  }
  EXPECT_EQ(programEnds_, 0);
  // The last round left the reminder off, so a single answer is enough. Until here each exit was
  // cancelled and the end count stayed 0.
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(m.close());
  EXPECT_EQ(programEnds_, 1);
  // Ending the program left no mark on the process's event loops: the
  // tests after this one still run theirs.
  QEventLoop loop;
  // The 7 can come from this timer alone: a loop stopped by a leftover quit would return something
  // else before the timer had its turn.
  QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
  EXPECT_EQ(loop.exec(), 7);
}

} // namespace
} // namespace tq
