/*
 * Builds the designer's menus, toolbar, context menu and task panel and runs their commands. A
 * click arrives as a caption, CommandBars_Execute or TaskPanel1_ItemClick picks the action by that
 * text, and the action works on the window's shared state: the batch RsCtl, the records in
 * CtlList, MouseMode, ToolType and Modified. Captions are therefore keys and must match wherever
 * they are listed. Edits set Modified to -1 and wait in the batch until Save stores them or Cancel
 * drops them. Items are also found by position, so the order of the bars matters.
 */
#include "designer/frame/designer_commands.h"

#include "data/check_limit.h"
#include "data/session.h"
#include "data/template_stamp.h"
#include "designer/frame/arrange_commands.h"
#include "designer/frame/drag_overlay.h"
#include "designer/frame/edit_commands.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer/frame/nudge_buttons.h"
#include "designer/store/element_from_row.h"
#include "designer/store/new_element.h"
#include "designer/store/query_tables.h"
#include "designer/store/smart_position.h"
#include "elements/control_items.h"
#include "elements/text/combo_box.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/task_panel.h"
#include "platform/db/database.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/ui_service.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

#include <limits>

namespace tq::designer {

namespace {

constexpr int kButton = 501; // a menu button without an icon of its own
// Only the 格式 menu of the menu bar uses this id; the same item in the context menu gets kButton.
constexpr int kLockId = 315;

// The designer's icon set: drawn here, one small picture per icon id.
QIcon drawToolIcon(int id) {
  // Drawn at twice the size, so that a doubled screen scale stays sharp.
  QPixmap pm(64, 64);
  // From here on the painter counts in 32 by 32 units, which is why the shapes below stay under
  // 32.
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x2F, 0x55, 0x8C), fill(0xDD, 0xE8, 0xF6), accent(0xD0, 0x6A, 0x2A);
  p.setPen(QPen(ink, 2));
  p.setBrush(fill);
  // Ids 202 to 214 are 202 plus the kind's place in toolKinds(): 表格, at place 12, is case 214. A
  // kind inserted in that list shifts the pictures of those after it.
  switch (id) {
  case 201: { // pointer
    QPainterPath a;
    a.moveTo(9, 4);
    a.lineTo(9, 26);
    a.lineTo(14, 21);
    a.lineTo(18, 29);
    a.lineTo(21, 27);
    a.lineTo(17, 20);
    a.lineTo(24, 20);
    a.closeSubpath();
    p.drawPath(a);
    break;
  }
  case 202:
    p.drawLine(5, 27, 27, 5);
    break;
  case 203:
    p.setBrush(Qt::NoBrush);
    p.drawRect(5, 8, 22, 16);
    break;
  case 204:
    p.drawRoundedRect(3, 9, 26, 14, 4, 4);
    p.drawLine(10, 16, 22, 16);
    break;
  case 205:
    p.setFont(QFont(QStringLiteral("Sans"), 16, QFont::Bold));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
    break;
  case 206:
    p.drawRect(3, 8, 26, 16);
    p.drawLine(8, 12, 8, 20);
    break;
  case 207:
    p.drawRect(4, 6, 24, 22);
    p.setBrush(accent);
    p.drawRect(4, 6, 24, 6);
    break;
  case 208:
    p.drawRect(3, 9, 26, 14);
    p.setBrush(ink);
    p.drawPolygon(QPolygon({QPoint(20, 14), QPoint(26, 14), QPoint(23, 19)}));
    break;
  case 209:
    p.setFont(QFont(QStringLiteral("Sans"), 16, QFont::Bold));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("¥"));
    break;
  case 210:
    for (int x = 3; x < 29; x += 9)
      p.drawRect(x, 10, 7, 12);
    break;
  case 211:
    p.drawRect(6, 6, 20, 20);
    p.setPen(QPen(accent, 3));
    p.drawPolyline(QPolygon({QPoint(10, 16), QPoint(15, 21), QPoint(23, 10)}));
    break;
  case 212:
    p.setBrush(ink);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        if ((x + y) % 2 == 0 || (x == 1 && y == 1))
          p.drawRect(5 + x * 8, 5 + y * 8, 6, 6);
    break;
  case 213:
    p.drawRect(4, 6, 24, 20);
    p.setBrush(accent);
    p.drawPolygon(QPolygon({QPoint(6, 24), QPoint(14, 14), QPoint(20, 24)}));
    break;
  case 214:
    p.setBrush(Qt::NoBrush);
    p.drawRect(4, 6, 24, 20);
    p.drawLine(4, 13, 28, 13);
    p.drawLine(12, 6, 12, 26);
    p.drawLine(20, 6, 20, 26);
    break;
  case 305:
    p.setPen(QPen(ink, 1));
    for (int v = 6; v < 32; v += 7) {
      p.drawLine(v, 3, v, 29);
      p.drawLine(3, v, 29, v);
    }
    break;
  default: {
    // The commands: a page with the command's mark.
    p.drawRoundedRect(5, 3, 22, 26, 3, 3);
    p.setPen(QPen(accent, 2));
    if (id == 102) { // save
      p.drawRect(10, 16, 12, 9);
    } else if (id == 304 || id == 303 || id == 113) { // cancel, delete, exit
      p.drawLine(11, 11, 21, 21);
      p.drawLine(21, 11, 11, 21);
    } else if (id == 301) { // formula
      p.setFont(QFont(QStringLiteral("Serif"), 13, QFont::Bold, true));
      p.drawText(QRect(5, 3, 22, 26), Qt::AlignCenter, QStringLiteral("fx"));
    } else if (id == 302) { // positioning
      p.drawEllipse(QPoint(16, 16), 6, 6);
      p.drawLine(16, 6, 16, 26);
      p.drawLine(6, 16, 26, 16);
    } else { // template properties and the rest
      for (int y = 10; y <= 22; y += 6)
        p.drawLine(10, y, 22, y);
    }
  }
  }
  return QIcon(pm);
}

// Drawn once and kept: an icon made anew for each opening is a new key of
// every picture Qt caches for it, which the cache keeps for a long while.
QIcon keptIcon(QHash<int, QIcon> &drawn, int id, QIcon (*draw)(int)) {
  // The caller owns the hash, so tool ids and panel indices are kept apart and the same number in
  // both cannot mix up pictures.
  auto it = drawn.find(id);
  if (it == drawn.end())
    it = drawn.insert(id, draw(id));
  return *it;
}

QIcon toolIcon(int id) {
  static QHash<int, QIcon> drawn;
  return keptIcon(drawn, id, drawToolIcon);
}

QIcon drawPanelIcon(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(QColor(0x2F, 0x55, 0x8C), 1));
  p.setBrush(QColor(0xDD, 0xE8, 0xF6));
  // Bars that show what the format command lines up.
  const int bars[17][4] = {{2, 3, 10, 4}, {3, 3, 10, 4}, {4, 3, 10, 4}, {3, 2, 4, 10},  {3, 3, 4, 10},
                           {3, 4, 4, 10}, {2, 4, 12, 3}, {4, 2, 3, 12}, {3, 3, 10, 10}, {1, 5, 3, 6},
                           {5, 1, 6, 3},  {2, 5, 12, 6}, {5, 2, 6, 12}, {4, 4, 8, 8},   {4, 6, 8, 7},
                           {3, 3, 8, 8},  {5, 5, 8, 8}};
  // Indices count from 1 and the table from 0, so index 15 reads the fifteenth entry; one out of
  // range takes the nearest end instead of reading past the table.
  const auto &b = bars[std::clamp(index, 1, 17) - 1];
  p.drawRect(b[0], b[1], b[2], b[3]);
  // A second bar of half the size sits on the first: for index 1, a 10 by 4 bar at (2,3) gets a 5
  // by 2 bar at (4,5).
  p.drawRect(b[0] + 2, b[1] + b[3] / 2, std::max(2, b[2] / 2), std::max(2, b[3] / 2));
  return QIcon(pm);
}

QIcon panelIcon(int index) {
  static QHash<int, QIcon> drawn;
  return keptIcon(drawn, index, drawPanelIcon);
}

// A format command's picture from the icon theme, the drawn bars where
// there is none.
QIcon formatIcon(const QString &caption, int index) {
  const QIcon themed = tq::commandIcon(caption);
  return themed.isNull() ? panelIcon(index) : themed;
}

QList<CommandItem> formatItems(int lockId) {
  const auto btns = [](std::initializer_list<const char16_t *> list, int groupAt = 0) {
    QList<CommandItem> out;
    int n = 0;
    for (const char16_t *c : list) {
      CommandItem it(kButton, QString::fromUtf16(c), tq::commandIcon(QString::fromUtf16(c)));
      // groupAt counts from 1: the 4 passed for 对齐 starts a group at 顶端对齐, and the default 0
      // matches no item.
      if (++n == groupAt)
        it.group();
      out << it;
    }
    return out;
  };
  QList<CommandItem> items;
  items << CommandItem(0, QStringLiteral("对齐"), QIcon(),
                       btns({u"左对齐", u"居中对齐", u"右对齐", u"顶端对齐", u"中间对齐", u"底部对齐"}, 4));
  items << CommandItem(0, QStringLiteral("使大小相同"), QIcon(), btns({u"宽度", u"高度", u"两者"}));
  items << CommandItem(0, QStringLiteral("平均间距"), QIcon(), btns({u"水平间距", u"垂直间距"}));
  items << CommandItem(0, QStringLiteral("在模板中居中"), QIcon(), btns({u"水平对齐", u"垂直对齐"})).group();
  items << CommandItem(0, QStringLiteral("顺序"), QIcon(), btns({u"置于顶层", u"置于底层"}));
  items << CommandItem(lockId, QStringLiteral("锁定控件"));
  return items;
}

// The captions both dispatchers hand to arrangeCtls. 置于顶层 and 置于底层 are not among them, although
// the format menu shows them, because zOrder runs those.
const QStringList kFormatCaptions = {
    QStringLiteral("左对齐"),   QStringLiteral("居中对齐"), QStringLiteral("右对齐"),
    QStringLiteral("顶端对齐"), QStringLiteral("中间对齐"), QStringLiteral("底部对齐"),
    QStringLiteral("宽度"),     QStringLiteral("高度"),     QStringLiteral("两者"),
    QStringLiteral("水平间距"), QStringLiteral("垂直间距"), QStringLiteral("水平对齐"),
    QStringLiteral("垂直对齐"), QStringLiteral("锁定控件")};

// Places the menu bar and the toolbar in the band above the canvas.
class BandLayout : public QObject {
public:
  // As a child of the window it lives as long as the window does. It places the bars once at the
  // start, since no event may be due yet.
  BandLayout(QWidget *window, QMenuBar *menu, QToolBar *bar) : QObject(window), menu_(menu), bar_(bar) {
    window->installEventFilter(this);
    place(window);
  }
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
      place(static_cast<QWidget *>(o));
    // The event is only watched: returning true would keep the window from handling its own resize
    // and show.
    return false;
  }

private:
  void place(QWidget *w) {
    const int mh = menu_->sizeHint().height();
    menu_->setGeometry(0, 0, w->width(), mh);
    // The toolbar starts right below the menu; the minimum of 60 leaves room for its buttons,
    // which are fixed at 56 high.
    bar_->setGeometry(0, mh, w->width(), std::max(bar_->sizeHint().height(), 60));
  }
  QMenuBar *menu_;
  QToolBar *bar_;
};

} // namespace

const QStringList &DesignerCommands::toolKinds() {
  // The order is relied on throughout: a kind's place gives its picture and toolbar id (202 plus
  // place), its position in both bars and the value of tool_ (place plus 1).
  static const QStringList kinds = {
      QStringLiteral("直线"),   QStringLiteral("矩形"),     QStringLiteral("按钮"),
      QStringLiteral("标签"),   QStringLiteral("编辑框"),   QStringLiteral("日期"),
      QStringLiteral("下拉框"), QStringLiteral("金额明细"), QStringLiteral("间隔框"),
      QStringLiteral("检查框"), QStringLiteral("二维码"),   QStringLiteral("图片"),
      QStringLiteral("表格")};
  return kinds;
}

DesignerCommands::DesignerCommands(FrmBill_Designer &window) : QObject(&window), w_(window) {
  // The bars come first because the hooks below use what they create: popupContextMenu opens
  // contextMenu_, and AddNewCtl looks up an item of sysBar_.
  BuildCommandBars();
  BuildTaskPanels();
  w_.addNewCtl = [this] { AddNewCtl(); };
  w_.popupContextMenu = [this] { contextMenu_->popup(QCursor::pos()); };
  w_.syncQueryTables = [this](QString *error) {
    return SyncQueryTables(data::Session::current().db(), w_.TemplateName, w_.RsCtl, error);
  };
  // The hooks reach these helpers through this object's members at the time they run, so both must
  // exist before a command can be carried out.
  arrange_ = std::make_unique<ArrangeCommands>(w_);
  edit_ = std::make_unique<EditCommands>(w_);
  nudge_ = new NudgeButtons(w_);
  arrangeCtls = [this](const QString &caption) { arrange_->ArrangeCtls(caption); };
  // copyReady_ is read when the paste runs, so it reflects the latest 复制 or 取消.
  pasteCtls = [this] { edit_->PasteCtls(copyReady_); };
  w_.deleteCtls = [this] { edit_->DeleteCtls(); };
}

// Defined here, where ArrangeCommands and EditCommands are complete types, as deleting them
// requires.
DesignerCommands::~DesignerCommands() = default;

void DesignerCommands::BuildCommandBars() {
  bars_ = new CommandBars(&w_);
  QFont f = w_.font();
  f.setPointSize(9);
  // Menu items show the toolbar's picture where the command has one.
  const auto b = [](const char16_t *c, int id = kButton) {
    const QString caption = QString::fromUtf16(c);
    QIcon icon = tq::commandIcon(caption);
    // These commands fall back on a drawn picture when the theme has none; other captions then
    // stay without one.
    if (icon.isNull() && caption == u"模板属性")
      icon = toolIcon(121);
    else if (icon.isNull() && caption == u"模板公式")
      icon = toolIcon(301);
    else if (icon.isNull() && (caption == u"智能定位" || caption == u"全部智能定位"))
      icon = toolIcon(302);
    return CommandItem(id, caption, icon);
  };

  QList<CommandItem> edit = {b(u"模板属性"),         b(u"保存").group(), b(u"取消"),
                             b(u"删除").group(),     b(u"复制").group(), b(u"粘贴"),
                             b(u"模板公式").group(), b(u"模板代码"),     b(u"智能定位").group(),
                             b(u"全部智能定位"),     b(u"退出").group()};
  // The element kinds show the pictures of their toolbar buttons.
  QList<CommandItem> tools = {CommandItem(kButton, QStringLiteral("指针"), toolIcon(201))};
  // 指针 is item 1, so the kinds become items 2 to 14 in the order of toolKinds(); showMarks counts
  // on that.
  for (int i = 0; i < toolKinds().size(); ++i)
    tools << CommandItem(toolKinds().at(i) == u"表格" ? 214 : kButton, toolKinds().at(i), toolIcon(202 + i));
  bars_->addMenu(CommandItem(0, QStringLiteral("编辑(&E)"), QIcon(), edit));
  toolMenu_ = bars_->addMenu(CommandItem(1, QStringLiteral("控件(&C)"), QIcon(), tools));
  bars_->addMenu(CommandItem(2, QStringLiteral("格式(&O)"), QIcon(), formatItems(kLockId)));
  bars_->menuBar()->setFont(f);

  QList<CommandItem> context = {b(u"复制"),
                                b(u"粘贴"),
                                b(u"删除").group(),
                                b(u"锁定控件").group(),
                                b(u"保存").group(),
                                b(u"取消"),
                                b(u"智能定位").group(),
                                CommandItem(0, QStringLiteral("格式(&O)"), QIcon(), formatItems(kButton))};
  contextMenu_ = bars_->makePopup(context, &w_);
  contextMenu_->setObjectName(QStringLiteral("Context Menu"));
  contextMenu_->setTitle(QStringLiteral("Context Menu"));

  // The theme's picture where there is one: 取消, 删除 and 退出 must not
  // look alike.
  const auto t = [](const char16_t *c, int id) {
    const QIcon themed = tq::commandIcon(QString::fromUtf16(c));
    return CommandItem(id, QString::fromUtf16(c), themed.isNull() ? toolIcon(id) : themed);
  };
  // Positions matter here: 网格 is item 7, 指针 item 8, the thirteen kinds 9 to 21 and 退出 22. An item
  // added before them shifts the numbers used below, in showMarks and in AddNewCtl.
  QList<CommandItem> sys = {t(u"模板属性", 121),     t(u"保存", 102).group(),     t(u"取消", 304),
                            t(u"删除", 303).group(), t(u"模板公式", 301).group(), t(u"定位", 302),
                            t(u"网格", 305),         t(u"指针", 201).group()};
  for (int i = 0; i < toolKinds().size(); ++i)
    sys << CommandItem(202 + i, toolKinds().at(i), toolIcon(202 + i));
  sys << t(u"退出", 113).group();
  sysBar_ = bars_->addToolBar(QStringLiteral("系统"), sys, true);
  sysBar_->setParent(&w_);
  sysBar_->setObjectName(QStringLiteral("系统"));
  sysBar_->setIconSize(QSize(32, 32));
  sysBar_->setMovable(false);
  sysBar_->setFont(f);
  sysBar_->setContextMenuPolicy(Qt::PreventContextMenu); // it cannot be closed
  // The fixed size goes to the buttons alone; separators keep their own width.
  for (QAction *a : sysBar_->actions())
    if (QWidget *btn = sysBar_->widgetForAction(a); btn && !a->isSeparator())
      btn->setFixedSize(61, 56);
  // Check marks: the tool items and 网格; only the commands change them.
  for (int i = 1; i <= 14; ++i)
    CommandBars::itemAt(toolMenu_, i)->setCheckable(true);
  for (int i = 7; i <= 21; ++i)
    CommandBars::itemAt(sysBar_, i)->setCheckable(true);
  // The marks start out matching the pointer as the tool in hand: item 1 of the menu and item 8 of
  // the toolbar.
  CommandBars::itemAt(toolMenu_, 1)->setChecked(true);
  CommandBars::itemAt(sysBar_, 8)->setChecked(true);
  new BandLayout(&w_, bars_->menuBar(), sysBar_);
  // Giving a widget a new parent hides it, so the toolbar must be shown again after setParent.
  sysBar_->show();
  bars_->menuBar()->show();

  // The id is dropped and only the caption counts, so an item acts the same from the menu, the
  // toolbar and the context menu.
  connect(bars_, &CommandBars::Execute, this,
          [this](int, const QString &caption) { CommandBars_Execute(caption); });
}

void DesignerCommands::BuildTaskPanels() {
  TaskPanel *panel = w_.taskPanel1();
  struct Item {
    int id;
    const char16_t *caption;
    int icon;
  };
  // The last number of an item is its picture index for drawPanelIcon, used when the theme has no
  // picture for the caption.
  const auto group = [&](int id, const char16_t *caption, std::initializer_list<Item> items) {
    panel->addGroup(id, QString::fromUtf16(caption));
    for (const Item &i : items)
      panel->addItem(id, i.id, QString::fromUtf16(i.caption),
                     formatIcon(QString::fromUtf16(i.caption), i.icon));
  };
  group(11, u"对齐",
        {{1101, u"左对齐", 1},
         {1102, u"居中对齐", 2},
         {1103, u"右对齐", 3},
         {1104, u"顶端对齐", 4},
         {1105, u"中间对齐", 5},
         {1106, u"底部对齐", 6}});
  group(12, u"使大小相同", {{1201, u"宽度", 7}, {1202, u"高度", 8}, {1203, u"两者", 9}});
  group(13, u"平均间距", {{1301, u"水平间距", 10}, {1302, u"垂直间距", 11}});
  group(14, u"在模板中居中", {{1401, u"水平对齐", 12}, {1402, u"垂直对齐", 13}});
  group(15, u"杂项", {{1502, u"锁定控件", 15}, {1503, u"复制", 17}, {1504, u"粘贴", 16}});
  connect(panel, &TaskPanel::itemClicked, this,
          [this](int, const QString &caption) { TaskPanel1_ItemClick(caption); });
}

// True means refused: callers go on only when this returns false. The right for 二维码 is looked up
// as 票据设计_条形码, while the second argument keeps the caption as the user sees it.
bool DesignerCommands::CheckLimit(const QString &shortName) {
  QString column = shortName;
  column.replace(QStringLiteral("二维码"), QStringLiteral("条形码"));
  return data::CheckLimit(QStringLiteral("票据设计_") + column, shortName);
}

void DesignerCommands::CommandBars_Execute(const QString &caption) {
  // A click on a checkable item has already flipped its own mark; the
  // marks follow the commands alone.
  showMarks();

  if (caption == u"模板属性") {
    // The right is checked before the hook, so a refused user is stopped whether or not a hook is
    // set; with no hook the command does nothing.
    if (!CheckLimit(caption) && templateProperties)
      templateProperties();
  } else if (caption == u"退出") {
    // The designer's own frame closes, never the main window around it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w_.parentWidget()))
      sub->close();
    else
      w_.close();
  } else if (caption == u"保存") {
    Save();
  } else if (caption == u"取消") {
    Cancel();
  } else if (caption == u"复制") {
    copy();
  } else if (caption == u"粘贴") {
    // Pasting creates elements, so it asks for the same right, 新增, as choosing a tool does.
    if (!CheckLimit(QStringLiteral("新增")) && pasteCtls)
      pasteCtls();
  } else if (caption == u"置于顶层" || caption == u"置于底层") {
    zOrder(caption == u"置于顶层");
  } else if (caption == u"删除") {
    if (!CheckLimit(caption) && w_.deleteCtls)
      w_.deleteCtls();
  } else if (caption == u"模板公式" || caption == u"模板代码") {
    if (!CheckLimit(caption) && templateScript)
      templateScript(caption);
  } else if (caption == u"智能定位") {
    if (!CheckLimit(QStringLiteral("智能定位")))
      smartPosition(false);
  } else if (caption == u"全部智能定位" || caption == u"定位") {
    // The toolbar's shorter 定位 means all elements, and it shares one right with both menu
    // captions.
    if (!CheckLimit(QStringLiteral("智能定位")))
      smartPosition(true);
  } else if (caption == u"网格") {
    grid();
  } else if (caption == u"指针") {
    pointer();
  } else if (toolKinds().contains(caption)) {
    chooseTool(caption);
  } else if (kFormatCaptions.contains(caption)) {
    if (arrangeCtls)
      arrangeCtls(caption);
  }
}

void DesignerCommands::showMarks() {
  CommandBars::itemAt(sysBar_, 7)->setChecked(gridOn_);
  // tool_ is 0 for the pointer and otherwise a place in toolKinds() plus 1. For 日期, at place 5,
  // tool_ is 6, which marks menu item 7 and toolbar item 14. Each pass also clears the marks that
  // do not match, so exactly one tool stays marked.
  for (int i = 1; i <= 14; ++i) {
    CommandBars::itemAt(toolMenu_, i)->setChecked(i == tool_ + 1);
    CommandBars::itemAt(sysBar_, i + 7)->setChecked(i == tool_ + 1);
  }
}

void DesignerCommands::TaskPanel1_ItemClick(const QString &caption) {
  // Panel clicks do not pass through CommandBars_Execute, so a new panel caption needs a branch
  // here as well.
  if (kFormatCaptions.contains(caption)) {
    if (arrangeCtls)
      arrangeCtls(caption);
  } else if (caption == u"复制") {
    copy();
  } else if (caption == u"粘贴") {
    if (!CheckLimit(QStringLiteral("新增")) && pasteCtls)
      pasteCtls();
  }
}

void DesignerCommands::pointer() {
  // The mark, the cursor, MouseMode and ToolType must change together: with "Cross" left in
  // MouseMode, hitTest would go on answering that an element is being drawn.
  tool_ = 0;
  showMarks();
  w_.backPic()->setCursor(Qt::ArrowCursor);
  w_.MouseMode = QStringLiteral("Arrow");
  w_.ToolType.clear();
}

void DesignerCommands::chooseTool(const QString &kind) {
  // Both checks run, so a user lacking both rights hears of both.
  const bool refusedKind = CheckLimit(kind);
  const bool refusedNew = CheckLimit(QStringLiteral("新增"));
  if (refusedKind || refusedNew)
    return;
  // The place counts from 0 and tool_ from 1, because 0 stands for the pointer. A refused choice
  // returned above, so the former tool is still in force then.
  tool_ = int(toolKinds().indexOf(kind)) + 1;
  showMarks();
  w_.backPic()->setCursor(Qt::CrossCursor);
  w_.MouseMode = QStringLiteral("Cross");
  w_.ToolType = kind;
}

void DesignerCommands::copy() {
  // This only notes whether something is selected, for the paste to read. Copying with an empty
  // selection therefore takes back an earlier 复制.
  copyReady_ = false;
  for (int i = 0; i < w_.CtlCount; ++i)
    if (w_.CtlList.at(i).SelState != -1) {
      copyReady_ = true;
      break;
    }
}

void DesignerCommands::zOrder(bool front) {
  const int zf = w_.RsCtl.fieldIndex(QStringLiteral("ZOrder"));
  const int nf = w_.RsCtl.fieldIndex(QStringLiteral("控件名称"));
  for (int i = 0; i < w_.CtlCount; ++i) {
    const CtlInfo &c = w_.CtlList.at(i);
    // A SelState of -1 means not selected; locked elements keep their place in the stack.
    if (c.SelState == -1 || c.Locked != 0)
      continue;
    if (QWidget *ctl = w_.control(c.Name)) {
      // Elements are raised in list order, so the last one selected ends on top.
      if (front)
        ctl->raise();
      else
        ctl->lower();
    }
    // Records carry the row's name with "_Name" added, five characters that must go before the
    // rows are searched: 标签1_Name belongs to row 标签1.
    const QString name = c.Name.left(c.Name.size() - 5);
    for (int r = 0; r < w_.RsCtl.recordCount(); ++r)
      if (w_.RsCtl.value(r, nf).toString() == name) {
        // The row keeps the choice as 0 for front and 1 for back.
        w_.RsCtl.setValue(r, zf, front ? 0 : 1);
        break;
      }
  }
  // An element just raised would otherwise cover the selection overlay.
  w_.dragOverlay()->raise();
  w_.Modified = -1;
}

void DesignerCommands::grid() {
  gridOn_ = !gridOn_;
  showMarks();
  // Lines go onto the page itself; reading the page again clears them.
  PageCanvas *canvas = w_.backPic();
  QImage img;
  const QPixmap shown = canvas->drawing();
  if (!shown.isNull()) {
    img = shown.toImage();
  } else {
    // Without a drawing there is nothing to draw on, so a plain image in the page's size and
    // colour stands in.
    img = QImage(canvas->size(), QImage::Format_RGB32);
    img.fill(canvas->backColor());
  }
  QPainter p(&img);
  p.setPen(QColor(201, 199, 186));
  for (int x = 0; x <= img.width(); x += 20)
    p.drawLine(x, 0, x, img.height());
  for (int y = 0; y <= img.height(); y += 20)
    p.drawLine(0, y, img.width(), y);
  // The painter must let go of the image before it is handed to the canvas.
  p.end();
  canvas->setPicture(img);
}

void DesignerCommands::smartPosition(bool all) {
  const QString question = all ? QStringLiteral("确定对所有控件进行智能定位吗?")
                               : QStringLiteral("确定对选择的控件进行智能定位吗?");
  if (UiService::instance().messageBox(question, MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
    return;
  QStringList skipped, failed;
  for (int i = 0; i < w_.CtlCount; ++i) {
    const CtlInfo &c = w_.CtlList.at(i);
    // For a selection, locked elements are passed over; for all elements, neither the selection
    // nor the lock counts.
    if (!all && (c.SelState == -1 || c.Locked != 0))
      continue;
    const QString name = c.Name.left(c.Name.size() - 5);
    QString error;
    // There are three outcomes: success marks the template changed, false with an error text goes
    // to failed, and false without one means an unusable size or page ratio and goes to skipped.
    // One failure does not stop the rest.
    if (SmartPosition(w_.RsCtl, w_.RsHead, name, &error))
      w_.Modified = -1;
    else if (!error.isEmpty())
      failed << QStringLiteral("%1（%2）").arg(name, error);
    else
      skipped << name;
  }
  // The properties are shown again only if an element is chosen in the box and the task panel is
  // not in view.
  if (w_.comboBox1()->Text() != u"<无>" && !w_.taskPanel1()->isVisible())
    w_.ShowCtlProperties();
  // One message ends the run: failures come before skipped elements, and success is reported only
  // when both lists are empty.
  if (!failed.isEmpty()) {
    ui::error(QStringLiteral("智能定位失败：") + failed.join(QStringLiteral("、")));
    return;
  }
  if (!skipped.isEmpty()) {
    ui::warn(QStringLiteral("以下控件的尺寸或页面比例无效，未能智能定位：") +
             skipped.join(QStringLiteral("、")));
    return;
  }
  ui::info(all ? QStringLiteral("全部智能定位成功！") : QStringLiteral("智能定位成功！"));
}

bool DesignerCommands::confirmQueryColumns() const {
  // Exactly 254 elements pass without a question. Any answer but Yes stops the save.
  if (queryElementCount() > 254 &&
      UiService::instance().messageBox(
          QStringLiteral("参与票据查询的控件数目已超过系统最大支持的254个，票据查询表将无法容纳全部控件的列，"
                         "保存可能失败。是否继续保存?"),
          MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
    return false;
  // The stored bills' values of removed elements go with their columns:
  // never without the user's word. (A template another user changed
  // meanwhile is refused by the save itself, with nothing dropped.)
  db::Database &db = data::Session::current().db();
  if (data::templateStamp(db, w_.TemplateName) != w_.loadedStamp)
    return true;
  const QStringList dropped = DroppedColumnsWithValues(db, w_.TemplateName, w_.RsCtl);
  // With no stored values at stake the user is not asked, and the save goes on.
  return dropped.isEmpty() ||
         UiService::instance().messageBox(
             QStringLiteral(
                 "已保存的票据中有控件\"%1\"的数据，保存后这些数据将被删除且无法恢复。是否继续保存?")
                 .arg(dropped.join(QStringLiteral("\"、\""))),
             MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

int DesignerCommands::queryElementCount() const {
  int n = 0;
  for (int r = 0; r < w_.RsCtl.recordCount(); ++r)
    if (!queryColumnType(w_.RsCtl, r).isEmpty())
      ++n;
  return n;
}

bool DesignerCommands::Save() {
  // Moving the focus first lets a field that is being left finish whatever it does on losing it,
  // before the batch is checked and saved.
  if (w_.propertyGrid1()->isVisible())
    w_.propertyGrid1()->setFocus();
  if (!confirmQueryColumns())
    return false; // nothing saved: the changes stay pending
  // After a failed save Modified keeps its value, so the changes still count as unsaved.
  if (!w_.SaveTemplate())
    return false;
  w_.Modified = 0;
  ui::info(QStringLiteral("保存成功！"));
  return true;
}

void DesignerCommands::Cancel() {
  // The batch is rolled back first, so that ReloadCtls builds the controls from the restored rows;
  // the selection is refreshed last, once the elements are there again.
  w_.RsCtl.cancelBatch();
  copyReady_ = false;
  w_.Modified = 0;
  w_.ReloadCtls();
  w_.RefreshSelection();
}

void DesignerCommands::AddNewCtl() {
  FrmBill_Designer &w = w_;
  w.CtlFont = QFont();
  const int nf = w.RsCtl.fieldIndex(QStringLiteral("控件名称"));
  QStringList used;
  // Names are taken from the batch and not from the database, so an element added but not yet
  // saved also keeps its name from being used again.
  for (int r = 0; r < w.RsCtl.recordCount(); ++r)
    used << w.RsCtl.value(r, nf).toString();
  const QString name = newElementName(w.ToolType, used);

  NewElement e;
  e.templateName = w.TemplateName;
  e.name = name;
  e.kind = w.ToolType;
  // A click that drew nothing would make an element of no size, which no
  // one sees or can pick: it takes its kind's own size from the click.
  if (w.CurX == w.DownX && w.CurY == w.DownY) {
    const QSize size = newElementSize(e.kind);
    // The far edge is capped at 32767, the largest 16-bit coordinate: a click at 32700 with a
    // width of 100 ends there and not at 32800.
    w.CurX = std::min(w.DownX + size.width(), int(std::numeric_limits<short>::max()));
    w.CurY = std::min(w.DownY + size.height(), int(std::numeric_limits<short>::max()));
  }
  if (e.kind == u"直线") {
    // A line drawn straight across or down snaps a one-pixel stray.
    if (w.sLine1()->property("BorderColor").toInt() == 0x0000FF) {
      // From (10,50) to (200,51) the rows differ by 1, so the end moves to (200,50) and the line
      // is level.
      if (std::abs(w.CurX - w.DownX) <= 1)
        w.CurX = w.DownX;
      if (std::abs(w.CurY - w.DownY) <= 1)
        w.CurY = w.DownY;
    }
    e.left = w.DownX;
    e.top = w.DownY;
    // For a line these two are the far end's coordinates, not a size, and may be smaller than left
    // and top.
    e.width = w.CurX;
    e.height = w.CurY;
  } else {
    // A box may be drawn in any direction: from (80,90) to (20,30) the swaps give left 20, top 30
    // and a size of 60 by 60.
    if (w.CurX < w.DownX)
      std::swap(w.CurX, w.DownX);
    if (w.CurY < w.DownY)
      std::swap(w.CurY, w.DownY);
    e.left = w.DownX;
    e.top = w.DownY;
    e.width = w.CurX - w.DownX;
    e.height = w.CurY - w.DownY;
  }
  // Numbers follow the saved rows only, as the account set holds them.
  db::Database &db = data::Session::current().db();
  if (const auto next =
          db.select(QStringLiteral("SELECT Max(TAB), Max(排序) FROM 模板明细表 WHERE 票据模板名称 = ?"),
                    {w.TemplateName});
      next && !next->isEmpty()) {
    // Max is null while the template has no saved rows, and numbering then starts at 0; a highest
    // TAB of 7 gives 8. If the query fails, the defaults of NewElement stay.
    e.tab = next->value(0, 0).isNull() ? 0 : next->value(0, 0).toInt() + 1;
    e.order = next->value(0, 1).isNull() ? 0 : next->value(0, 1).toInt() + 1;
  }
  QString error;
  if (!addNewElementRow(w.RsCtl, e, &error)) {
    ui::error(QStringLiteral("无法新增控件：") + error);
    // Running the command, not just setting the mode, also resets the marks, the cursor and
    // ToolType.
    CommandBars_Execute(QStringLiteral("指针"));
    return;
  }
  const LoadedControl built = LoadCtl(w.RsCtl, w.backPic(), *w.CtrlItems);
  if (!built.control) {
    // The row added just above is the last one; it goes again, so that the batch holds no element
    // without a control.
    w.RsCtl.deleteRow(w.RsCtl.recordCount() - 1);
    ui::error(QStringLiteral("无法新增控件：") + name);
    CommandBars_Execute(QStringLiteral("指针"));
    return;
  }
  // Without tracking, Qt sends move events only while a button is down. The setting is not passed
  // on to child widgets, so each one inside the control needs it too.
  built.control->setMouseTracking(true);
  for (QWidget *c : built.control->findChildren<QWidget *>())
    c->setMouseTracking(true);
  // A child created after its parent was shown stays hidden until it is shown itself.
  built.control->show();
  built.control->raise();
  w.dragOverlay()->raise();
  QString positionError;
  // The new element stays even if positioning fails; a false without an error text passes
  // silently.
  if (!SmartPosition(w.RsCtl, w.RsHead, name, &positionError) && !positionError.isEmpty())
    ui::error(QStringLiteral("智能定位失败：%1（%2）").arg(name, positionError));
  // The records are read anew before the search, because the new element has none until then.
  // Setting its SelState to 0 selects it.
  w.LoadCtlList();
  for (int i = 0; i < w.CtlCount; ++i)
    if (w.CtlList.at(i).Name == name + QStringLiteral("_Name"))
      w.CtlList[i].SelState = 0;
  w.RefreshSelection();
  w.Modified = -1;
  // Toolbar item 8 is 指针, so each choice of a tool draws one element and then hands back the
  // pointer.
  CommandBars_Execute(CommandBars::itemAt(sysBar_, 8)->property("caption").toString());
}

} // namespace tq::designer
