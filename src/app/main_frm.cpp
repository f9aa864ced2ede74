#include "app/main_frm.h"

#include "app/add_manager.h"
#include "app/frm_login.h"
#include "app/mdi_frm.h"
#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "elements/sdrawpic.h"
#include "library/gallery_canvas.h"
#include "library/template_library.h"
#include "platform/controls/folder_tab_bar.h"
#include "platform/controls/sheet_view.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/task_panel.h"
#include "platform/controls/task_panel_control.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/window_routines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace tq {

namespace {

MainFrm *&instancePtr() {
  static MainFrm *p = nullptr;
  return p;
}

std::function<void()> &programEnd() {
  static std::function<void()> end = [] { QCoreApplication::exit(0); };
  return end;
}
const QColor kHoverColor(255, 128, 0);

int px(double twips) {
  return int(std::lround(twipsToPixels(twips)));
}

QPixmap binPicture(const QString &name) {
  return QPixmap(ProgramFolder::resolve(QStringLiteral("Bin\\") + name));
}

QIcon binIcon(const QString &name) {
  return pictureIcon(ProgramFolder::resolve(QStringLiteral("Bin\\") + name));
}

QIcon taskIcon(int number) {
  return binIcon(QStringLiteral("TaskIcon%1.png").arg(number));
}

// The page icons: index, caption, page, place of the caption (twips).
struct PageIcon {
  int index;
  const char16_t *caption;
  int page;
  int left, top;
};
constexpr PageIcon kPageIcons[] = {
    {1, u"用户管理", 3, 1755, 2445},    {2, u"修改密码", 3, 4785, 2445},    {3, u"新建账套", 3, 7875, 2445},
    {6, u"账套整理", 3, 1755, 4762},    {4, u"账套备份", 3, 4792, 4762},    {5, u"账套恢复", 3, 7785, 4762},
    {7, u"账套设置", 3, 1755, 7080},    {8, u"在线升级", 3, 4665, 7080},    {9, u"现金日记账", 2, 1095, 2040},
    {10, u"银行日记账", 2, 4560, 2040}, {11, u"银行对账单", 2, 8040, 2040}, {12, u"现金盘点", 2, 1425, 4800},
    {13, u"银行对账", 2, 6465, 4800},   {14, u"出纳结账", 2, 4065, 7320},
};

// Task-panel contents: group id, caption, and items (id, caption, icon).
struct TaskItem {
  int id;
  const char16_t *caption;
  int icon;
};
struct TaskGroup {
  int panel;
  int id;
  const char16_t *caption;
  QList<TaskItem> items;
};
const QList<TaskGroup> &taskGroups() {
  // The bill-account items each get their own id: the panel keys items by
  // id, and commands are found by caption anyway.
  static const QList<TaskGroup> groups = {
      {0,
       11,
       u"常用任务",
       {{1101, u"票据查询", 1},
        {1102, u"票据设计", 2},
        {1103, u"批量套打", 3},
        {1104, u"多票联查", 4},
        {1106, u"资料表", 5}}},
      {0,
       12,
       u"管理任务",
       {{1201, u"新建票夹", 6},
        {1202, u"删除票夹", 7},
        {1203, u"重排票夹", 8},
        {1204, u"导入模板", 9},
        {1205, u"导出模板", 10}}},
      {0,
       13,
       u"操作任务",
       {{1301, u"新建票据", 11},
        {1302, u"剪切票据", 12},
        {1303, u"复制票据", 13},
        {1304, u"粘贴票据", 14},
        {1305, u"删除票据", 15},
        {1306, u"重命名票夹", 16}}},
      {0, 14, u"模板搜索", {}},
      {1,
       21,
       u"管理任务",
       {{2101, u"新建票据账户", 17},
        {2102, u"修改票据账户", 19},
        {2103, u"删除票据账户", 20},
        {2104, u"设置状态属性", 18}}},
      {2, 31, u"账户", {{3101, u"账户管理", 37}}},
      {2, 32, u"基础资料", {{3201, u"凭证字", 30}, {3202, u"结算方式", 28}}},
      {2,
       33,
       u"账表",
       {{3301, u"现金日报表", 31},
        {3302, u"银行存款日报表", 32},
        {3303, u"银行对账日报表", 34},
        {3304, u"资金月报表", 38},
        {3305, u"银行存款余额调节表", 33},
        {3306, u"长期未达账", 24}}},
  };
  return groups;
}

QString s(const char16_t *text) {
  return QString::fromUtf16(text);
}

// The template search box: its button searches, as Enter does; the names
// to pick from come from its completer, not from a list of its own.
class SearchBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> buttonClicked;
  void showPopup() override {
    if (buttonClicked)
      buttonClicked();
  }
};

} // namespace

const QString MainFrm::kProduct = QStringLiteral("TalvorQuorvex");

MainFrm &MainFrm::instance() {
  if (!instancePtr())
    instancePtr() = new MainFrm;
  return *instancePtr();
}

MainFrm *MainFrm::existing() {
  return instancePtr();
}

void MainFrm::destroyInstance() {
  MainFrm *p = instancePtr();
  if (!p)
    return;
  p->exiting_ = true; // tearing down is not a user's close
  if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget())) {
    sub->setWidget(nullptr);
    delete sub;
  }
  delete p;
}

MainFrm::MainFrm() : QWidget(nullptr) {
  setObjectName(QStringLiteral("MainFrm"));
  setWindowTitle(QStringLiteral("主界面"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  buildControls();
}

MainFrm::~MainFrm() {
  if (MDIFrm *main = MDIFrm::existing())
    main->removeEventFilter(this);
  if (instancePtr() == this)
    instancePtr() = nullptr;
}

void MainFrm::Load() {
  if (loaded_)
    return;
  loaded_ = true;
  SetFormIcon(this);
  buildMenuBar();
  LoadFolderTabs();
  buildTaskPanels();
  buildCommands();
  showPage(PageBill);
  layoutPage();
}

void MainFrm::showIn(QWidget *mdiFrm) {
  Load();
  auto *main = qobject_cast<MDIFrm *>(mdiFrm);
  if (main && !parentWidget()) {
    // Below this size the page buttons would be cut off: the main window's
    // workspace scrolls instead, so that every page stays reachable.
    setMinimumSize(560, leftImage_->geometry().bottom() + 9);
    QMdiSubWindow *sub = main->mdiArea()->addSubWindow(this);
    sub->setWindowTitle(windowTitle());
    sub->setWindowIcon(windowIcon());
    // What the child's restore button returns to: the whole workspace as a
    // normal window, never the few pixels of a window that was only ever
    // shown maximised.
    sub->setGeometry(
        QRect(QPoint(0, 0), main->mdiArea()->viewport()->size().expandedTo(sub->minimumSizeHint())));
    // Closing the main window passes through the exit steps too.
    main->installEventFilter(this);
    // Back on the page (a bill form or the designer closed), the held
    // selection shows its frame again.
    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *active) {
      if (active == sub)
        showHeldSelection();
    });
  }
  if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
    sub->showMaximized();
  else
    show();
}

// ---- controls --------------------------------------------------------------

void MainFrm::buildControls() {
  commandBars_ = new CommandBars(this);

  backImage_ = new QLabel(this);
  backImage_->setObjectName(QStringLiteral("BackImage"));
  backImage_->setPixmap(binPicture(QStringLiteral("MainBack.png")));
  backImage_->move(0, px(360));
  backImage_->resize(backImage_->sizeHint());

  for (int i = 0; i < 4; ++i)
    navPictures_[i] = binPicture(QStringLiteral("MainNav%1.png").arg(i));
  leftImage_ = new QLabel(this);
  leftImage_->setObjectName(QStringLiteral("LeftImage"));
  leftImage_->setGeometry(0, px(3075), px(2430), px(4 * 1335));
  leftImage_->setPixmap(navPictures_[0]);
  leftImage_->setMouseTracking(true);
  leftImage_->installEventFilter(this);

  for (int i = 0; i < 4; ++i) {
    auto *f = new QFrame(this);
    f->setObjectName(QStringLiteral("Frame1_%1").arg(i));
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::white);
    f->setPalette(pal);
    f->setMouseTracking(true);
    f->installEventFilter(this);
    frames_[i] = f;
  }

  // Page 0: the folder tabs under the gallery box, the task panel beside.
  tabControl1_ = new QWidget(frames_[0]);
  tabControl1_->setObjectName(QStringLiteral("TabControl1"));
  tabBar_ = new FolderTabBar(tabControl1_);
  tabBar_->setObjectName(QStringLiteral("FolderTabs"));
  connect(tabBar_, &FolderTabBar::currentChanged, this, [this](int index) {
    // Any click on a folder tab gives the rename item back to the folder.
    setRenameCaption(QStringLiteral("重命名票夹"));
    if (!tabsReady_)
      return;
    library_->clearSelection();
    DrawTemplateGallery(tabBar_->tabText(index));
  });
  tabBar_->installEventFilter(this); // a click on the current tab counts too
  backPic_ = new QFrame(tabControl1_);
  backPic_->setObjectName(QStringLiteral("BackPic"));
  backPic_->setFrameShape(QFrame::Box);
  // No border: the canvas covers the frame but for the scroll bar's strip,
  // where a border would stand alone as a bracket.
  backPic_->setStyleSheet(QStringLiteral("QFrame#BackPic { border: none; background: white; }"));
  library_ = std::make_unique<library::TemplateLibrary>(*this);
  drawPic_ = new library::GalleryCanvas(backPic_);
  // The hover and selection frames of the gallery, shown by the gallery.
  sDrawPic1_ = new SDrawPic(drawPic_);
  sDrawPic1_->setObjectName(QStringLiteral("SDrawPic1"));
  sDrawPic1_->hide();
  sDrawPic2_ = new SDrawPic(drawPic_);
  sDrawPic2_->setObjectName(QStringLiteral("SDrawPic2"));
  sDrawPic2_->hide();
  drawPic_->setFrames(sDrawPic1_, sDrawPic2_);
  connect(drawPic_, &library::GalleryCanvas::selected, this,
          [this](int row, int column, const QString &name) {
            library_->select(row, column, name);
            setRenameCaption(QStringLiteral("重命名票据"));
            if (MDIFrm *main = MDIFrm::existing())
              main->StatusBar()->setPaneText(MDIFrm::PaneStatus, name);
          });
  connect(drawPic_, &library::GalleryCanvas::deselected, this, [this] {
    library_->select(-1, -1, library_->selectedTemplate());
    if (MDIFrm *main = MDIFrm::existing())
      main->StatusBar()->setPaneText(MDIFrm::PaneStatus, QStringLiteral("就绪"));
  });
  connect(drawPic_, &library::GalleryCanvas::activated, this,
          [this](const QString &name) { library_->openBill(name); });
  vScroll1_ = new QScrollBar(Qt::Vertical, backPic_);
  vScroll1_->setObjectName(QStringLiteral("VScroll1"));
  vScroll1_->setMaximum(0);
  // One unit scrolls one row of thumbnails.
  connect(vScroll1_, &QScrollBar::valueChanged, this,
          [this](int value) { drawPic_->move(0, -value * drawPic_->cellSide()); });
  // The scroll bar keeps the position within its range.
  connect(drawPic_, &library::GalleryCanvas::scrollRows, this,
          [this](int rows) { vScroll1_->setValue(vScroll1_->value() + rows); });

  // The template search box that the search group hosts.
  picture1_ = new QWidget;
  picture1_->setObjectName(QStringLiteral("Picture1"));
  picture1_->setAutoFillBackground(true);
  {
    QPalette pal = picture1_->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xED, 0xFE)); // &H00FEEDE0&
    picture1_->setPalette(pal);
    auto *l = new QVBoxLayout(picture1_);
    l->setContentsMargins(4, 4, 4, 4);
    // The search box: names typed or picked from the names that contain
    // the text; Enter searches the ticked scope.
    auto *find = new SearchBox(picture1_);
    find->setObjectName(QStringLiteral("FindEdit"));
    find->setEditable(true);
    find->setInsertPolicy(QComboBox::NoInsert);
    find->setFixedHeight(25);
    find->setMinimumWidth(40);
    find->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    find->lineEdit()->setPlaceholderText(QStringLiteral("输入关键字搜索"));
    auto *names = new QStringListModel(find);
    auto *completer = new QCompleter(names, find);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    find->setCompleter(completer);
    l->addWidget(find);
    auto *scopes = new QButtonGroup(picture1_);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Three scopes side by side in the panel's narrow width: tight spacing
    // keeps "在线" whole.
    row->setSpacing(2);
    picture1_->setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
    l->setContentsMargins(2, 4, 2, 4);
    const char16_t *captions[] = {u"票夹", u"本地", u"在线"};
    for (int i = 0; i < 3; ++i) {
      auto *r = new QRadioButton(s(captions[i]), picture1_);
      r->setObjectName(QStringLiteral("RadioFind_%1").arg(i));
      r->setChecked(i == 1);
      scopes->addButton(r, i);
      row->addWidget(r);
    }
    l->addLayout(row);
    auto scope = [scopes] { return library::TemplateLibrary::SearchScope(std::max(0, scopes->checkedId())); };
    // The candidates are read afresh whenever the box takes the focus. The
    // box hands its focus to its line edit by a direct call that no filter
    // on the line edit sees: the box itself is watched.
    find->installEventFilter(this);
    // The online scope offers no names.
    connect(this, &MainFrm::searchBoxFocused, find,
            [this, names, scope] { names->setStringList(library_->searchCandidates(scope())); });
    connect(find->lineEdit(), &QLineEdit::returnPressed, this,
            [this, find, scope] { library_->search(scope(), find->currentText()); });
    find->buttonClicked = [this, find, scope] { library_->search(scope(), find->currentText()); };
  }

  for (int i = 0; i < 3; ++i) {
    taskPanels_[i] = new TaskPanel(frames_[i]);
    taskPanels_[i]->setObjectName(QStringLiteral("TaskPanel1_%1").arg(i));
    connect(taskPanels_[i], &TaskPanel::itemClicked, this,
            [this](int, const QString &caption) { runCommand(caption); });
  }

  // Page 1: the bill-management overview.
  fpSpread1_ = new SheetView(frames_[1]);
  fpSpread1_->setObjectName(QStringLiteral("fpSpread1"));
  setUpBillAccountGrid(*fpSpread1_);
  connect(fpSpread1_, &SheetView::sheetDoubleClicked, this, &MainFrm::gridDoubleClicked);

  // Page 2: the picture behind the cashier icons.
  image1_ = new QLabel(frames_[2]);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setGeometry(px(1140), px(1200), px(7890), px(5055));
  image1_->setPixmap(binPicture(QStringLiteral("CashierFlow.png")));
  image1_->setScaledContents(true);
  image1_->setMouseTracking(true);
  image1_->installEventFilter(this);

  buildPageIcons();

  // The click area of the navigation, over the picture.
  moveImage_ = new QWidget(this);
  moveImage_->setObjectName(QStringLiteral("MoveImage"));
  moveImage_->setAttribute(Qt::WA_TranslucentBackground);
  moveImage_->setCursor(Qt::PointingHandCursor);
  moveImage_->setGeometry(0, kMoveImageTops[0], 161, 65);
  moveImage_->setMouseTracking(true);
  moveImage_->installEventFilter(this);
  moveImage_->hide();
}

void MainFrm::buildPageIcons() {
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(10.5);
  for (const PageIcon &p : kPageIcons) {
    auto *label = new QLabel(s(p.caption), frames_[p.page]);
    label->setObjectName(QStringLiteral("SubLabel_%1").arg(p.index));
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    label->adjustSize();
    label->move(px(p.left), px(p.top));
    label->setMouseTracking(true);
    label->installEventFilter(this);

    auto *icon = new QLabel(frames_[p.page]);
    icon->setObjectName(QStringLiteral("SubIcon_%1").arg(p.index));
    icon->setPixmap(
        binIcon(QStringLiteral("MainIcon%1.png").arg(p.index)).pixmap(QSize(48, 48), devicePixelRatio()));
    icon->setCursor(Qt::PointingHandCursor);
    icon->setAttribute(Qt::WA_TranslucentBackground);
    icon->resize(48, 48);
    icon->move(label->x() + (label->width() - icon->width()) / 2, label->y() - icon->height() - 6);
    icon->setMouseTracking(true);
    icon->installEventFilter(this);
    subIcons_[p.index] = icon;
    subLabels_[p.index] = label;
  }
}

void MainFrm::buildMenuBar() {
  QMenuBar *bar = commandBars_->menuBar();
  QFont menuFont = bar->font();
  menuFont.setPointSize(9);
  bar->setFont(menuFont);
  commandBars_->addMenu(CommandItem(0, QStringLiteral("文件(&F)"), QIcon(),
                                    {CommandItem(101, QStringLiteral("打开账套")),
                                     CommandItem(102, QStringLiteral("升级2013版账套")),
                                     CommandItem(103, QStringLiteral("退出")).group()}));
  commandBars_->addMenu(CommandItem(0, QStringLiteral("帮助(&H)"), QIcon(),
                                    {CommandItem(201, QStringLiteral("帮助手册")),
                                     CommandItem(202, QStringLiteral("Talvor官网")).group(),
                                     CommandItem(204, QStringLiteral("关于") + kProduct)}));
  commandBars_->setVisible(102, false);
  connect(commandBars_, &CommandBars::Execute, this,
          [this](int, const QString &caption) { runCommand(caption); });
  bar->setGeometry(0, 0, width(), bar->sizeHint().height());
  bar->show();
}

void MainFrm::buildTaskPanels() {
  for (TaskPanel *panel : taskPanels_)
    panel->clear();
  for (const TaskGroup &g : taskGroups()) {
    TaskPanel *panel = taskPanels_[g.panel];
    panel->addGroup(g.id, s(g.caption));
    for (const TaskItem &item : g.items)
      panel->addItem(g.id, item.id, s(item.caption), taskIcon(item.icon));
  }
  addTaskPanelControl(*taskPanels_[0], 14, picture1_);
}

// ---- pages and navigation --------------------------------------------------

void MainFrm::showPage(int page) {
  if (page < 0 || page > 3)
    return;
  moveImage_->hide();
  for (QFrame *f : frames_)
    f->hide();
  if (!navPictures_[page].isNull())
    leftImage_->setPixmap(navPictures_[page]);
  frames_[page]->show();
  frames_[page]->raise();
  moveImage_->raise();
  // The overview is counted afresh whenever its page is shown, so that it
  // never shows what another window has changed since.
  if (page == PageBillMgmt && loaded_)
    AddManager();
  if (page == PageBill && loaded_) {
    LoadFolderTabs();
    if (tabBar_->count() > 0)
      DrawTemplateGallery(currentFolder());
  } else {
    dropEmptyFolderHint();
  }
}

int MainFrm::currentPage() const {
  for (int i = 0; i < 4; ++i)
    if (!frames_[i]->isHidden())
      return i;
  return -1;
}

void MainFrm::navigationMove(const QPoint &pos) {
  const int x = int(pixelsToTwips(pos.x()));
  const int y = int(pixelsToTwips(pos.y()));
  auto inZone = [x, y](int i) { return x >= 0 && x <= 2415 && y >= i * 1335 && y <= (i + 1) * 1335; };
  for (int i = 0; i < 4; ++i)
    if (!frames_[i]->isHidden() && y >= i * 1335 && y <= (i + 1) * 1335) {
      moveImage_->hide();
      return;
    }
  moveImage_->show();
  moveImage_->raise();
  for (int i = 0; i < 4; ++i)
    if (inZone(i)) {
      moveImage_->setGeometry(0, kMoveImageTops[i], 161, 65);
      return;
    }
}

void MainFrm::moveImageClicked() {
  const int page =
      int(std::find(kMoveImageTops.begin(), kMoveImageTops.end(), moveImage_->y()) - kMoveImageTops.begin());
  moveImage_->hide();
  if (page < 4)
    showPage(page);
}

void MainFrm::hoverIcon(int n) {
  QLabel *label = subLabels_[n];
  if (label->font().underline())
    return;
  QFont f = label->font();
  f.setUnderline(true);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, kHoverColor);
  label->setPalette(pal);
}

void MainFrm::clearHover() {
  for (QLabel *label : subLabels_) {
    if (!label || !label->font().underline())
      continue;
    QFont f = label->font();
    f.setUnderline(false);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
  }
}

void MainFrm::pageIconClicked(int n) {
  const QPointer<MainFrm> self(this);
  runCommand(subLabels_[n]->text());
  // The window it opened has the mouse now (or had it, a dialog that has
  // closed): the link is no longer under it.
  if (self)
    clearHover();
}

bool MainFrm::eventFilter(QObject *watched, QEvent *event) {
  if (MDIFrm *main = MDIFrm::existing(); watched == main && event->type() == QEvent::Close) {
    if (exiting_)
      return false;
    if (!closeOtherWindows() || !confirmExit()) {
      event->ignore();
      return true;
    }
    exiting_ = true; // the main window is closing already
    if (programEnd())
      programEnd()();
    return false;
  }
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusIn && watched->objectName() == QStringLiteral("FindEdit"))
    emit searchBoxFocused();
  if (watched == tabBar_ && type == QEvent::MouseButtonPress)
    setRenameCaption(QStringLiteral("重命名票夹"));
  if (type == QEvent::MouseMove) {
    const auto *me = static_cast<QMouseEvent *>(event);
    if (watched == leftImage_) {
      navigationMove(me->position().toPoint());
      return false;
    }
    for (int n = 1; n <= 14; ++n)
      if (watched == subIcons_[n] || watched == subLabels_[n]) {
        hoverIcon(n);
        return true; // not on to the page, which would clear it again
      }
    if (watched == image1_ || std::find(frames_.begin(), frames_.end(), watched) != frames_.end())
      clearHover();
    return false;
  }
  if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    if (watched == moveImage_) {
      moveImageClicked();
      return true;
    }
    for (int n = 1; n <= 14; ++n)
      if (watched == subIcons_[n] || watched == subLabels_[n]) {
        pageIconClicked(n);
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- layout ----------------------------------------------------------------

void MainFrm::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (QMenuBar *bar = commandBars_->menuBar(); bar && loaded_)
    bar->setGeometry(0, 0, width(), bar->sizeHint().height());
  layoutPage();
}

void MainFrm::layoutPage() {
  const int scaleWidth = width(), scaleHeight = height();
  if (scaleHeight <= 172 || scaleWidth <= 165)
    return;
  tabsReady_ = false;
  sDrawPic1_->hide();
  sDrawPic2_->hide();
  for (QFrame *f : frames_)
    f->setGeometry(161, 168, scaleWidth - 165, scaleHeight - 172);
  const int pageW = int(pixelsToTwips(scaleWidth - 165)), pageH = int(pixelsToTwips(scaleHeight - 172));

  // Page 0: the folder tabs and gallery, the task panel at the right.
  tabControl1_->setGeometry(0, 0, px(pageW - 2800), px(pageH));
  taskPanels_[0]->setGeometry(px(pageW - 2800), 0, px(2800), px(pageH));
  const int backW = pageW - 2800 - 60, backH = pageH - 630;
  backPic_->setGeometry(px(30), px(30), std::max(0, px(backW)), std::max(0, px(backH)));
  tabBar_->setGeometry(px(30), backPic_->geometry().bottom() + 1, std::max(0, px(backW)),
                       std::max(0, tabControl1_->height() - backPic_->geometry().bottom() - 1));
  galleryRect_ = QRect(backPic_->mapToGlobal(QPoint(0, 0)), backPic_->size());
  drawPic_->setGeometry(0, 0, std::max(0, px(backW - 270)), std::max(0, px(backH)));
  vScroll1_->setGeometry(std::max(0, px(backW - 270)), 0, 18, std::max(0, px(backH)));

  for (int i : {1, 2})
    taskPanels_[i]->setGeometry(px(pageW - 2800), 0, px(2800), px(pageH));
  // A small window must not let a page's picture cover its task panel.
  for (QWidget *panel : taskPanels_)
    if (panel)
      panel->raise();
  if (tabBar_->count() > 0)
    layOutGallery();
  // In front, the page keeps its selection framed: a layout that follows
  // the page's activation (a maximised window closed) must not take the
  // frame away again. Behind another window the activation brings it back.
  const auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
  if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub)
    showHeldSelection();

  // Page 1: the overview left of the task panel.
  fpSpread1_->setGeometry(0, 0, px(pageW - 2800), px(pageH));
  tabsReady_ = true;
}

// ---- exit ------------------------------------------------------------------

bool MainFrm::closeOtherWindows() {
  return closeWindows([](QWidget *) { return true; });
}

bool MainFrm::closeTemplateWindows(const QString &templateName) {
  QList<QPointer<QWidget>> marked;
  const bool closed = closeWindows([&templateName, &marked](QWidget *w) {
    const QString t = data::windowTemplate(w);
    if (t.isEmpty() || t.compare(templateName, Qt::CaseInsensitive) != 0)
      return false;
    data::setClosingWithTemplate(w, true);
    marked << w;
    return true;
  });
  // A window that stayed open (its save failed) closes as usual later.
  for (const QPointer<QWidget> &w : marked)
    data::setClosingWithTemplate(w, false);
  return closed;
}

bool MainFrm::closeWindows(const std::function<bool(QWidget *)> &which) {
  // Each window closes the way the user would close it, so that its own
  // questions (save the template, the data?) are asked before the program
  // ends or another account set takes the place of the one the windows work
  // on (they work through the session, which then names the new set). A
  // refusal stops that, a hidden window's too; one that hides itself closed.
  MDIFrm *main = MDIFrm::existing();
  auto stillOpen = [](const QPointer<QWidget> &w, bool shown, bool closed) {
    return !closed && w && (w->isVisible() || !shown);
  };
  if (main) {
    const auto *own = qobject_cast<QMdiSubWindow *>(parentWidget());
    QList<QPointer<QWidget>> subs;
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder))
      if (sub != own && which(sub->widget()))
        subs << sub;
    for (const QPointer<QWidget> &sub : subs)
      if (sub && stillOpen(sub, sub->isVisible(), sub->close()))
        return false;
  }
  // Closing one window may take others with it: each is looked at only
  // while it still exists.
  QList<QPointer<QWidget>> windows;
  for (QWidget *w : QApplication::topLevelWidgets())
    windows << w;
  for (const QPointer<QWidget> &w : windows) {
    if (!w || w == main || w == window() || !w->isVisible() || w->windowType() == Qt::Popup ||
        w->windowType() == Qt::ToolTip || !which(w))
      continue;
    if (stillOpen(w, true, w->close()))
      return false;
  }
  return true;
}

bool MainFrm::confirmExit() {
  data::Session &session = data::Session::current();
  if (session.isOpen()) {
    const auto rows = session.db().select(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = -1")
            .arg(db::quoteName(data::col::LastBackupDate), db::quoteName(QStringLiteral("备份周期")),
                 db::quoteName(data::tbl::Settings), db::quoteName(QStringLiteral("退出提醒备份"))));
    if (rows && !rows->isEmpty()) {
      // A never-recorded backup day gives nothing to count from.
      const QDate last = QDate::fromString(rows->value(0, 0).toString().left(10), Qt::ISODate);
      const int period = rows->value(0, 1).toString().trimmed().toInt();
      const QDate today = ui::today();
      if (last.isValid()) {
        const QDate due = last.addDays(period);
        if (due < today) {
          const qint64 n = due.daysTo(today) + 1;
          if (UiService::instance().messageBox(QStringLiteral("您已超过%1天未备份，是否现在备份？").arg(n),
                                               MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
            BackUpAcc();
        }
      }
    }
  }
  return UiService::instance().messageBox(QStringLiteral("确定退出") + kProduct + QStringLiteral("吗？"),
                                          MsgButtons::OkCancel, MsgIcon::Question) == MsgAnswer::Ok;
}

void MainFrm::closeEvent(QCloseEvent *event) {
  if (exiting_) {
    event->accept();
    return;
  }
  if (!closeOtherWindows() || !confirmExit()) {
    event->ignore();
    return;
  }
  event->accept();
  endProgram();
}

void MainFrm::endProgram() {
  exiting_ = true;
  if (MDIFrm *main = MDIFrm::existing(); main && main->isVisible())
    main->close();
  if (programEnd())
    programEnd()();
}

void MainFrm::setProgramEnd(std::function<void()> end) {
  programEnd() = std::move(end);
}

} // namespace tq
