// The main window as a whole: closing it, the windows it holds, account sets,
// small windows and the gallery's own drawing and keys.
#include "main_frm_fixture.h"
#include <QCompleter>

namespace tq {
namespace {

TEST_F(MainFrmTest, TheMainWindowShowsThePageAndItsCloseAsksFirst) {
  MDIFrm &main = loadFrame();
  main.resize(1280, 860);
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  auto *sub = qobject_cast<QMdiSubWindow *>(m->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->mdiArea(), main.mdiArea());
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(sub->windowTitle(), QStringLiteral("主界面"));
  for (int p : {1, 2, 3, 0}) {
    m->showPage(p);
    test::grabWidget(&main, QStringLiteral("main_window_page_%1").arg(p));
  }

  // The main window's close box passes through the exit steps.
  ui_->answer(MsgAnswer::Cancel);
  EXPECT_FALSE(main.close());
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("确定退出TalvorQuorvex吗？"));
  EXPECT_TRUE(main.isVisible());
  ui_->answer(MsgAnswer::Cancel);
  m->runCommand(QStringLiteral("退出"));
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(programEnds_, 0);
  ui_->answer(MsgAnswer::Ok);
  EXPECT_TRUE(main.close());
  EXPECT_EQ(programEnds_, 1);
}

// A window with unsaved work: its close asks whether to save, as the
// designer and the query window do.
class UnsavedWindow : public QWidget {
public:
  // The answers land in a log that outlives the window.
  explicit UnsavedWindow(QString &answers, QWidget *parent = nullptr) : QWidget(parent), answers(answers) {}
  QString &answers;

protected:
  void closeEvent(QCloseEvent *event) override {
    const MsgAnswer a = UiService::instance().messageBox(QStringLiteral("保存修改吗？"),
                                                         MsgButtons::YesNoCancel, MsgIcon::Question);
    answers += a == MsgAnswer::Cancel ? QLatin1Char('C')
               : a == MsgAnswer::Yes  ? QLatin1Char('Y')
                                      : QLatin1Char('N');
    if (a == MsgAnswer::Cancel)
      event->ignore();
  }
};

// Ending the program closes every other window first, so that each asks
// about its unsaved work; a Cancel there keeps the whole program open.
TEST_F(MainFrmTest, ExitAsksEveryOpenWindowAboutItsUnsavedWorkFirst) {
  MDIFrm &main = loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  QString childAnswers, freeAnswers;
  auto *child = new UnsavedWindow(childAnswers);
  QPointer<QMdiSubWindow> sub = main.mdiArea()->addSubWindow(child);
  sub->show();
  QPointer<UnsavedWindow> free = new UnsavedWindow(freeAnswers, &main);
  free->setWindowFlag(Qt::Window);
  free->show();

  // Each way out: the main window's close box, "退出", the page's own close.
  const std::vector<std::function<bool()>> exits = {[&] { return main.close(); },
                                                    [&] {
                                                      m->runCommand(QStringLiteral("退出"));
                                                      return !main.isVisible();
                                                    },
                                                    [&] { return m->close(); }};
  for (const auto &exit : exits) {
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Cancel);
    EXPECT_FALSE(exit());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("保存修改吗？"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(sub && sub->isVisible());
    EXPECT_TRUE(free && free->isVisible());
    EXPECT_EQ(programEnds_, 0);
  }
  EXPECT_EQ(childAnswers, QStringLiteral("CCC"));
  EXPECT_EQ(freeAnswers, QString());

  // The second window refuses: the first one stays closed, the program runs on.
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Yes).answer(MsgAnswer::Cancel);
  EXPECT_FALSE(main.close());
  EXPECT_EQ(ui_->messages().size(), 2u);
  EXPECT_TRUE(free && free->isVisible());
  EXPECT_FALSE(sub && sub->isVisible());
  EXPECT_EQ(childAnswers, QStringLiteral("CCCY"));
  EXPECT_EQ(programEnds_, 0);

  // Every window answered: then the exit steps, and the end.
  ui_->clearRecords();
  ui_->answer(MsgAnswer::No).answer(MsgAnswer::Ok);
  EXPECT_TRUE(main.close());
  ASSERT_EQ(ui_->messages().size(), 2u);
  EXPECT_EQ(ui_->messages()[1].text, QStringLiteral("确定退出TalvorQuorvex吗？"));
  EXPECT_EQ(freeAnswers, QStringLiteral("CN"));
  EXPECT_FALSE(free && free->isVisible());
  EXPECT_EQ(programEnds_, 1);
}

// A window out of sight still has its say: its refusal stops the exit, and
// the exit asks nothing more.
TEST_F(MainFrmTest, AHiddenWindowsRefusalStopsTheExitToo) {
  MDIFrm &main = loadFrame();
  QString answers;
  QPointer<QMdiSubWindow> sub = main.mdiArea()->addSubWindow(new UnsavedWindow(answers));
  sub->show();
  sub->hide();
  ui_->answer(MsgAnswer::Cancel);
  EXPECT_FALSE(main.close());
  EXPECT_EQ(answers, QStringLiteral("C"));
  EXPECT_EQ(ui_->messages().size(), 1u);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(programEnds_, 0);
}

// Windows work on the account set that is open; before another one is
// opened (or made, or restored) they are closed the way the user would close
// them, so nothing of the old set is saved into the new one. A window kept
// open stops the command.
TEST_F(MainFrmTest, OpeningAnotherAccountSetClosesTheOpenWindowsFirst) {
  test::FakeOpener opener;
  MDIFrm &main = loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  for (const QString &command :
       {QStringLiteral("打开账套"), QStringLiteral("新建账套"), QStringLiteral("账套恢复")}) {
    SCOPED_TRACE(command.toStdString());
    QString answers;
    QPointer<QMdiSubWindow> sub = main.mdiArea()->addSubWindow(new UnsavedWindow(answers));
    sub->show();
    bool loginShown = false;
    auto cancelLogin = [&] {
      QTimer::singleShot(0, [&] {
        if (FrmLogin *login = FrmLogin::existing(); login && login->isVisible()) {
          loginShown = true;
          login->reject();
        }
      });
    };
    const int asked = int(opener.requests().size());
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Cancel);
    cancelLogin();
    m->runCommand(command);
    EXPECT_EQ(answers, QStringLiteral("C"));
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(int(opener.requests().size()), asked); // nothing further opened
    EXPECT_TRUE(sub && sub->isVisible());

    ui_->answer(MsgAnswer::Yes);
    if (command != QStringLiteral("打开账套"))
      opener.queueAnswer(QVariant(test::makeAccountSet(folder_, command + QStringLiteral(".P17"))));
    cancelLogin();
    m->runCommand(command);
    EXPECT_EQ(answers, QStringLiteral("CY"));
    EXPECT_TRUE(loginShown);
    EXPECT_FALSE(sub && sub->isVisible());
    EXPECT_EQ(data::Session::current().accountSetPath(), accountSet());
  }
}

// Every window on a template gets the template in the request's name, and
// the windows that read their caption while loading find it in LoadCaption.
TEST_F(MainFrmTest, TemplateWindowsGetTheNameInOnePlaceAndTheCaptionThroughLoadCaption) {
  registerAppWindows();
  test::FakeOpener opener;
  MDIFrm &main = loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '转账支票')")));
  ASSERT_TRUE(data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称) VALUES ('转账支票', 'Text1')")));
  m->DrawTemplateGallery(m->currentFolder(), QStringLiteral("转账支票"));
  ASSERT_EQ(m->templateLibrary().selectedTemplate(), QStringLiteral("转账支票"));
  struct Case {
    const char16_t *command;
    const char16_t *caption; // empty: no caption protocol
  } cases[] = {
      {u"票据设计", u"票据设计 - 转账支票"},
      {u"票据查询", u"票据查询 - 转账支票"},
      {u"批量套打", u"批量套打 - 转账支票"},
  };
  main.setLoadCaption(QStringLiteral("未动"));
  for (const Case &c : cases) {
    const QString caption = QString::fromUtf16(c.caption);
    ASSERT_TRUE(m->runCommand(QString::fromUtf16(c.command)));
    const data::OpenRequest r = opener.requests().last();
    EXPECT_EQ(r.name, QStringLiteral("转账支票")) << r.window.toStdString();
    EXPECT_FALSE(r.arguments.contains(QStringLiteral("Template")));
    EXPECT_EQ(r.caption, caption);
    EXPECT_EQ(r.setsLoadCaption, !caption.isEmpty());
    if (!caption.isEmpty()) {
      EXPECT_EQ(main.LoadCaption(), caption);
    }
  }
  m->runCommand(QStringLiteral("资料表"));
  EXPECT_EQ(main.LoadCaption(), QStringLiteral("批量套打 - 转账支票")); // dialogs leave it alone

  // Windows told by their caption alone.
  opener.queueAnswer(QVariant(true));
  m->runCommand(QStringLiteral("现金日记账"));
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm出纳管理_账表"));
  EXPECT_EQ(main.LoadCaption(), QStringLiteral("现金日记账"));
  m->runCommand(QStringLiteral("凭证字"));
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm公共_基础资料"));
  EXPECT_EQ(main.LoadCaption(), QStringLiteral("凭证字"));
  opener.queueAnswer(QVariant(true)); // the linked-query scheme confirmed
  m->runCommand(QStringLiteral("多票联查"));
  EXPECT_EQ(lastWindow(opener), QStringLiteral("Frm票据打印_票据查询"));
  EXPECT_EQ(opener.requests().last().caption, QStringLiteral("多票联查"));
  EXPECT_EQ(main.LoadCaption(), QStringLiteral("多票联查"));
  data::Opener::setLoadCaptionSink(nullptr);
}

TEST_F(MainFrmTest, OpenAccountSetCancelledStillReconnectsAndRedraws) {
  loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  m->selectionFrame()->show();
  const int draws = m->galleryDraws();
  QTimer::singleShot(0, [] {
    if (FrmLogin *login = FrmLogin::existing())
      login->reject();
  });
  m->commandBars()->execute(101);
  EXPECT_GT(m->galleryDraws(), draws);
  EXPECT_TRUE(m->selectionFrame()->isHidden());
  EXPECT_TRUE(data::Session::current().isOpen());
  EXPECT_EQ(data::Session::current().accountSetPath(), accountSet());
  EXPECT_EQ(m->tabControl()->count(), 1);
}

TEST_F(MainFrmTest, NewAccountSetAndRestoreHandTheirFileToTheLogin) {
  test::FakeOpener opener;
  loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  // Login.ini names the first account set; the login must offer the new one.
  writeLoginIni(accountSet());
  for (const QString &command : {QStringLiteral("新建账套"), QStringLiteral("账套恢复")}) {
    SCOPED_TRACE(command.toStdString());
    const QString made = test::makeAccountSet(folder_, command + QStringLiteral(".P17"));
    opener.queueAnswer(QVariant(made));
    QString offered;
    bool enabled = false;
    QTimer::singleShot(0, [&] {
      if (FrmLogin *login = FrmLogin::existing()) {
        offered = login->accountText();
        enabled = login->AccName()->property("Enabled").toBool();
        login->reject();
      }
    });
    m->runCommand(command);
    EXPECT_EQ(offered, made);
    EXPECT_TRUE(enabled);
    // A cancelled login keeps the account set that was open.
    EXPECT_EQ(data::Session::current().accountSetPath(), accountSet());
  }
}

TEST_F(MainFrmTest, TaskPanelGroupsAndTheSearchBoxFitThePanel) {
  Skin::apply(*qApp); // as the main window shows it
  MainFrm &m = page();
  TaskPanel *panel = m.taskPanel(0);
  for (QSize size : {QSize(853, 533), QSize(1100, 760), QSize(1920, 1080)}) {
    m.resize(size);
    QApplication::processEvents();
    const int room = panel->viewport()->width();
    const auto inside = [&](QWidget *w) {
      const QRect r(w->mapTo(panel->viewport(), QPoint(0, 0)), w->size());
      return r.left() >= 0 && r.right() < room;
    };
    for (QWidget *group : panel->widget()->findChildren<QWidget *>(QStringLiteral("TaskGroup")))
      EXPECT_TRUE(inside(group)) << size.width() << " group wider than the panel";
    QWidget *find = m.findChild<QWidget *>(QStringLiteral("FindEdit"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(inside(find)) << size.width();
    for (int i = 0; i < 3; ++i) {
      QWidget *scope = m.findChild<QWidget *>(QStringLiteral("RadioFind_%1").arg(i));
      ASSERT_NE(scope, nullptr);
      EXPECT_TRUE(inside(scope)) << size.width() << " scope " << i;
      EXPECT_FALSE(scope->isHidden());
    }
  }
  panel->ensureWidgetVisible(m.findChild<QWidget *>(QStringLiteral("FindEdit")));
  test::grabWidget(panel, QStringLiteral("task_panel_search"));

  // The scroll bar's thumb stands out darker than its groove.
  m.resize(853, 533);
  QApplication::processEvents();
  QScrollBar *bar = panel->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  bar->setValue(0);
  const QImage shot = bar->grab().toImage();
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = Qt::Vertical;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = opt.sliderValue = bar->value();
  opt.pageStep = bar->pageStep();
  opt.singleStep = bar->singleStep();
  const QRect thumb =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
  const QRect groove =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
  ASSERT_FALSE(thumb.isEmpty());
  const QPoint inThumb = thumb.center();
  const QPoint inGroove(groove.center().x(), std::min(groove.bottom() - 2, thumb.bottom() + 10));
  ASSERT_FALSE(thumb.contains(inGroove));
  EXPECT_LT(qGray(shot.pixel(inThumb)) + 30, qGray(shot.pixel(inGroove)))
      << "thumb " << qGray(shot.pixel(inThumb)) << " groove " << qGray(shot.pixel(inGroove));
  test::grabWidget(bar, QStringLiteral("task_panel_scroll_bar"));
}

TEST_F(MainFrmTest, SmallMainWindowsStillReachEveryPageAndTheChildRestoresToAUsableSize) {
  MDIFrm &main = loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  auto *sub = qobject_cast<QMdiSubWindow *>(m->parentWidget());
  ASSERT_NE(sub, nullptr);
  QMdiArea *area = main.mdiArea();
  for (QSize size : {QSize(853, 533), QSize(600, 400)}) {
    main.showNormal();
    main.resize(size);
    QApplication::processEvents();
    test::grabWidget(&main, QStringLiteral("main_window_%1x%2").arg(size.width()).arg(size.height()));
    // Every page button can be brought into view and clicked.
    for (int p : {3, 1, 2, 0}) {
      const QRect zone(0, p * 89 + 2, 161, 85);
      const QRect inArea(m->leftImage()->mapTo(area->viewport(), zone.topLeft()), zone.size());
      if (!area->viewport()->rect().contains(inArea.center())) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
      }
      const QPoint centre = m->leftImage()->mapTo(area->viewport(), zone.center());
      ASSERT_TRUE(area->viewport()->rect().contains(centre))
          << size.width() << "x" << size.height() << " page " << p;
      mouseMove(m->leftImage(), zone.center());
      click(m->moveImage());
      EXPECT_EQ(m->currentPage(), p);
    }
    test::grabWidget(&main,
                     QStringLiteral("main_window_%1x%2_scrolled").arg(size.width()).arg(size.height()));
  }
  // The child's restore button gives a window one can work in, not a stub.
  main.resize(1280, 860);
  sub->showNormal();
  QApplication::processEvents();
  EXPECT_GE(sub->widget()->width(), m->minimumWidth());
  EXPECT_GE(sub->widget()->height(), m->minimumHeight());
  test::grabWidget(&main, QStringLiteral("main_window_child_restored"));
}

// Closing the cashier period moves the session on; the status bar follows.
TEST_F(MainFrmTest, PeriodClosingShowsTheNewPeriodInTheStatusBar) {
  struct ClosingOpener : test::FakeOpener {
    data::OpenAnswer openWindow(const data::OpenRequest &request) override {
      if (request.window == QStringLiteral("Frm出纳管理_出纳结账"))
        data::Session::current().setCurrentPeriod(QStringLiteral("2018年01月"));
      return test::FakeOpener::openWindow(request);
    }
  } opener;
  MDIFrm &main = loadFrame();
  MainFrm *m = MainFrm::existing();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->runCommand(QStringLiteral("出纳结账")));
  EXPECT_EQ(main.StatusBar()->paneText(MDIFrm::PanePeriod), QStringLiteral("2018年01月"));
}

} // namespace
} // namespace tq

namespace tq {
namespace {

TEST_F(MainFrmTest, GalleryDrawsFourPerRowAndFramesHoverAndSelection) {
  db::Database &db = data::Session::current().db();
  ASSERT_TRUE(
      db.exec(QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('银行票据', 2), ('发票', 3)")));
  QImage icon(120, 80, QImage::Format_RGB32);
  icon.fill(QColor(200, 220, 245));
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
  }
  const QStringList names{QStringLiteral("转账支票"), QStringLiteral("现金支票"), QStringLiteral("进账单"),
                          QStringLiteral("电汇凭证"), QStringLiteral("一个名字很长很长的收款收据模板")};
  for (const QString &n : names)
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 模板图标) VALUES "
                                       "('常用票据', ?, ?)"),
                        {n, png}));
  MainFrm &m = page();
  m.DrawTemplateGallery(QStringLiteral("常用票据"), names[1]);
  library::GalleryCanvas *canvas = m.drawPic();
  ASSERT_EQ(canvas->count(), 5);
  const int side = canvas->width() / 4;
  EXPECT_EQ(canvas->width(), m.findChild<QFrame *>(QStringLiteral("BackPic"))->width() - 18);
  // Five thumbnails: four in row 0, the fifth at the start of row 1.
  EXPECT_EQ(canvas->cellRect(4).topLeft(), QPoint(0, side));
  EXPECT_EQ(m.templateLibrary().selCol(), 1);
  EXPECT_EQ(m.selectionFrame()->geometry(), QRect(side, 0, side, side));

  mouseMove(canvas, {2 * side + 10, 10});
  EXPECT_TRUE(m.hoverFrame()->isVisible());
  EXPECT_EQ(m.hoverFrame()->geometry(), QRect(canvas->cellRect(2).topLeft(), QSize(side, side)));
  test::grabWidget(m.frame(0), QStringLiteral("main_page_gallery_hover"));
  // Over the selection the grey frame gives way.
  mouseMove(canvas, {side + 10, 10});
  EXPECT_FALSE(m.hoverFrame()->isVisible());

  // A cell's last pixel belongs to it; right of the fifth nothing is selected.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(side - 1, 2 * side - 1),
                    canvas->mapToGlobal(QPointF(0, 0)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &press);
  // Thumbnails come by name: the fifth is the last name in that order.
  EXPECT_EQ(m.templateLibrary().selectedTemplate(), QStringLiteral("进账单"));
  EXPECT_EQ(m.templateLibrary().selRow(), 1);
  EXPECT_EQ(m.taskPanel(0)->itemCaption(1306), QStringLiteral("重命名票据"));
  QMouseEvent empty(QEvent::MouseButtonPress, QPointF(side + 5, side + 5), canvas->mapToGlobal(QPointF(0, 0)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &empty);
  EXPECT_FALSE(m.templateLibrary().hasSelection());
  EXPECT_FALSE(m.selectionFrame()->isVisible());

  // The search box: fill-in with a grey tip, the whole account set ticked;
  // Enter shows the found template selected.
  auto *find = m.findChild<QComboBox *>(QStringLiteral("FindEdit"));
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->lineEdit()->placeholderText(), QStringLiteral("输入关键字搜索"));
  EXPECT_TRUE(m.findChild<QRadioButton *>(QStringLiteral("RadioFind_1"))->isChecked());
  test::grabWidget(find->parentWidget(), QStringLiteral("main_page_search_box"));
  find->setEditText(QStringLiteral("进账单"));
  emit find->lineEdit()->returnPressed();
  EXPECT_EQ(m.templateLibrary().selectedTemplate(), QStringLiteral("进账单"));
  EXPECT_TRUE(m.selectionFrame()->isVisible());

  // The box's own button searches as Enter does.
  m.DrawTemplateGallery(QStringLiteral("常用票据"), QString());
  find->setEditText(QStringLiteral("转账支票"));
  QStyleOptionComboBox option;
  option.initFrom(find);
  option.editable = true;
  const QRect arrow =
      find->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, find);
  QTest::mouseClick(find, Qt::LeftButton, Qt::NoModifier, arrow.center());
  EXPECT_EQ(m.templateLibrary().selectedTemplate(), QStringLiteral("转账支票"));
  EXPECT_TRUE(m.selectionFrame()->isVisible());

  // A folder tab click gives the rename item back to the folder.
  m.tabControl()->setCurrentIndex(1);
  EXPECT_EQ(m.taskPanel(0)->itemCaption(1306), QStringLiteral("重命名票夹"));
  EXPECT_EQ(canvas->count(), 0);
}

// The scroll bar's thumb stands for the rows in view: at the top of its
// groove while the first row shows, as long against the groove as the rows
// in view against all the rows, and a drag to the end shows the last row.
TEST_F(MainFrmTest, TheGalleryScrollBarThumbStandsForTheRowsInView) {
  db::Database &db = data::Session::current().db();
  for (int i = 0; i < 12; ++i)
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', ?)"),
                {QStringLiteral("模板%1").arg(i, 2, 10, QLatin1Char('0'))}));
  MainFrm &m = page();
  m.resize(1100, 680); // two of the three rows in view
  m.DrawTemplateGallery(QStringLiteral("常用票据"), QString());
  library::GalleryCanvas *canvas = m.drawPic();
  auto *scroll = m.findChild<QScrollBar *>(QStringLiteral("VScroll1"));
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(scroll->maximum(), 1);
  auto part = [scroll](QStyle::SubControl sc) {
    QStyleOptionSlider o;
    o.initFrom(scroll);
    o.orientation = Qt::Vertical;
    o.minimum = scroll->minimum();
    o.maximum = scroll->maximum();
    o.sliderPosition = o.sliderValue = scroll->value();
    o.pageStep = scroll->pageStep();
    o.singleStep = scroll->singleStep();
    return scroll->style()->subControlRect(QStyle::CC_ScrollBar, &o, sc, scroll);
  };
  const QRect groove = part(QStyle::SC_ScrollBarGroove);
  QRect thumb = part(QStyle::SC_ScrollBarSlider);
  EXPECT_EQ(thumb.top(), groove.top());
  EXPECT_NEAR(double(thumb.height()) / groove.height(), 2.0 / 3.0, 0.05);
  EXPECT_EQ(canvas->y(), 0);
  scroll->setSliderPosition(scroll->maximum());
  thumb = part(QStyle::SC_ScrollBarSlider);
  EXPECT_EQ(thumb.bottom(), groove.bottom());
  EXPECT_EQ(canvas->y(), -canvas->cellSide());
  test::grabWidget(m.window(), QStringLiteral("gallery_scrolled_to_the_last_row"));
}

// Typing in the search box lists the names that hold the typed text.
TEST_F(MainFrmTest, TypingInTheSearchBoxListsTheNamesHoldingTheText) {
  db::Database &db = data::Session::current().db();
  for (const QString &n : {QStringLiteral("支票C"), QStringLiteral("收据"), QStringLiteral("C类发票")})
    ASSERT_TRUE(db.exec(
        QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', ?)"), {n}));
  MainFrm &m = page();
  m.DrawTemplateGallery(QStringLiteral("常用票据"), QString());
  QApplication::setActiveWindow(m.window());
  auto *find = m.findChild<QComboBox *>(QStringLiteral("FindEdit"));
  ASSERT_NE(find, nullptr);
  find->lineEdit()->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  QTest::keyClicks(find->lineEdit(), QStringLiteral("C"));
  QApplication::processEvents();
  QCompleter *completer = find->lineEdit()->completer();
  ASSERT_NE(completer, nullptr);
  QAbstractItemView *list = completer->popup();
  ASSERT_TRUE(list->isVisible());
  QStringList shown;
  for (int r = 0; r < list->model()->rowCount(); ++r)
    shown << list->model()->index(r, 0).data().toString();
  shown.sort();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("C类发票"), QStringLiteral("支票C")}));
}

// The gallery holds the focus while the pointer is over it: Up and Down
// scroll it a row at a time, within the scroll range.
TEST_F(MainFrmTest, ArrowKeysScrollTheGallery) {
  db::Database &db = data::Session::current().db();
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', ?)"),
                {QStringLiteral("模板%1").arg(i, 2, 10, QLatin1Char('0'))}));
  MainFrm &m = page();
  m.DrawTemplateGallery(QStringLiteral("常用票据"), QString());
  library::GalleryCanvas *canvas = m.drawPic();
  auto *scroll = m.findChild<QScrollBar *>(QStringLiteral("VScroll1"));
  ASSERT_NE(scroll, nullptr);
  ASSERT_GE(scroll->maximum(), 2);
  mouseMove(canvas, {10, 10});
  ASSERT_EQ(m.window()->focusWidget(), canvas);
  const struct {
    Qt::Key key;
    int value;
  } steps[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
  for (const auto &step : steps) {
    QTest::keyClick(canvas, step.key);
    EXPECT_EQ(scroll->value(), step.value);
    EXPECT_EQ(canvas->y(), -step.value * canvas->cellSide());
  }
  scroll->setValue(scroll->maximum());
  QTest::keyClick(canvas, Qt::Key_Down);
  EXPECT_EQ(scroll->value(), scroll->maximum());
}

} // namespace
} // namespace tq
