/*
 * Builds the menus and the toolbar from two fixed tables, then takes away what the window's mode
 * does not use. Build fills lists of menus, titles and buttons, and the lookups read those lists
 * by position, so build has to come before them. Separators are kept apart from the items: a mark
 * on an action says that it begins a group, and one pass at the end of build decides from the
 * marks and the visibility which separators show. The caption queries read the live state of the
 * actions.
 */
#include "query/query_command_bars.h"

#include "platform/controls/command_bars.h"
#include "platform/ui/command_icons.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace tq::query {

namespace {

// Name of the dynamic property that marks an action as the start of a group; an action without it
// reads as false.
const char *kGroup = "tqBeginGroup";
// Shared by all menu items, so an id cannot tell one menu command from another.
constexpr int kMenuItemId = 501;

struct MenuDef {
  QString title;
  QStringList items;
  // Positions, counting from 1, of the items that begin a group: {3, 4, 6} in the first menu
  // starts groups at 页面, 导入 and 退出.
  QList<int> groups;
};

const QList<MenuDef> &menuTable() {
  static const QList<MenuDef> t{
      {QStringLiteral("文件(&F)"),
       {QStringLiteral("打印"), QStringLiteral("预览"), QStringLiteral("页面"), QStringLiteral("导入"),
        QStringLiteral("导出"), QStringLiteral("退出")},
       {3, 4, 6}},
      {QStringLiteral("编辑(&E)"),
       {QStringLiteral("查找"), QStringLiteral("替换"), QStringLiteral("排序"), QStringLiteral("过滤"),
        QStringLiteral("列属性"), QStringLiteral("冻结列"), QStringLiteral("行高")},
       {2, 6}},
      {QStringLiteral("操作(&O)"),
       {QStringLiteral("保存"), QStringLiteral("取消"), QStringLiteral("连续套打"), QStringLiteral("新增行"),
        QStringLiteral("删除行"), QStringLiteral("数据转入查询表"), QStringLiteral("数据转入套打表"),
        QStringLiteral("票据汇总"), QStringLiteral("计算器")},
       {3, 4, 6, 8, 9}},
      {QStringLiteral("管理(&M)"),
       {QStringLiteral("号码登记"), QStringLiteral("出票"), QStringLiteral("报销"), QStringLiteral("核销"),
        QStringLiteral("作废"), QStringLiteral("反出票"), QStringLiteral("反报销"), QStringLiteral("反核销"),
        QStringLiteral("反作废")},
       {2, 6}},
  };
  return t;
}

// The command's picture from the icon theme; a drawn stand-in per icon id,
// 32 by 32, where there is none.
QIcon drawnIcon(int id, const QString &caption) {
  if (const QIcon themed = tq::commandIcon(caption); !themed.isNull())
    return themed;
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The hue moves 47 degrees per id, so neighbours differ clearly: 201 gives 9447 % 360 = 87 and
  // 202 gives 134. Entries with the same id, such as 页面 and 排序 with 112, share a colour and differ
  // by the letter drawn.
  const QColor base = QColor::fromHsv((id * 47) % 360, 110, 200);
  p.setPen(base.darker(160));
  p.setBrush(base);
  p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 5, 5);
  QFont f = p.font();
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(3, 3, 26, 26), Qt::AlignCenter, caption.left(1));
  return QIcon(pm);
}

void markGroup(QAction *a) {
  a->setProperty(kGroup, true);
}

// Shows a separator only before a visible item that begins a group and
// follows another visible item; a hidden item takes its separator along.
void refreshSeparators(QWidget *bar) {
  const QList<QAction *> all = bar->actions();
  bool anyVisibleBefore = false;
  for (int i = 0; i < all.size(); ++i) {
    QAction *a = all.at(i);
    if (a->isSeparator()) {
      QAction *next = nullptr;
      // Stops at the first item that is no separator, even a hidden one. A group whose first item
      // is hidden therefore loses its separator although later items still show; build marks the
      // next item in such places.
      for (int j = i + 1; j < all.size() && !next; ++j)
        if (!all.at(j)->isSeparator())
          next = all.at(j);
      a->setVisible(next && next->isVisible() && next->property(kGroup).toBool() && anyVisibleBefore);
      continue;
    }
    if (a->isVisible())
      anyVisibleBefore = true;
  }
}

// The item must already be in bar, since Qt appends the separator at the end when it does not find
// the item. A separator already standing before it is reused, so repeated calls do not double it.
void ensureSeparatorBefore(QWidget *bar, QAction *item) {
  if (!item)
    return;
  markGroup(item);
  const QList<QAction *> all = bar->actions();
  const int i = int(all.indexOf(item));
  if (i > 0 && all.at(i - 1)->isSeparator())
    return;
  auto *sep = new QAction(bar);
  sep->setSeparator(true);
  bar->insertAction(item, sep);
}

// Goes by each action's own flags, so it also answers while the bar is not on screen. A null bar,
// as before build, gives an empty list.
QStringList captionsOf(QWidget *bar, bool wantEnabled) {
  QStringList out;
  if (!bar)
    return out;
  for (QAction *a : bar->actions())
    if (!a->isSeparator() && a->isVisible() && (!wantEnabled || a->isEnabled()))
      out << a->text();
  return out;
}

} // namespace

// The place in this table, counting from 1, is the position used by hiddenButtons, the groups in
// build and button(). An entry put in the middle shifts all of those numbers.
const QList<QPair<QString, int>> &QueryCommandBars::toolbarTable() {
  static const QList<QPair<QString, int>> t{
      {QStringLiteral("号码登记"), 201}, {QStringLiteral("出票"), 202},   {QStringLiteral("报销"), 203},
      {QStringLiteral("核销"), 204},     {QStringLiteral("作废"), 205},   {QStringLiteral("保存"), 102},
      {QStringLiteral("取消"), 126},     {QStringLiteral("替换"), 124},   {QStringLiteral("票据汇总"), 125},
      {QStringLiteral("连续套打"), 123}, {QStringLiteral("打印"), 101},   {QStringLiteral("预览"), 108},
      {QStringLiteral("页面"), 112},     {QStringLiteral("新增行"), 127}, {QStringLiteral("删除行"), 117},
      {QStringLiteral("复制行"), 301},   {QStringLiteral("粘贴行"), 302}, {QStringLiteral("导入"), 119},
      {QStringLiteral("导出"), 118},     {QStringLiteral("排序"), 112},   {QStringLiteral("过滤"), 120},
      {QStringLiteral("列属性"), 121},   {QStringLiteral("退出"), 113},
  };
  return t;
}

QueryCommandBars::QueryCommandBars(CommandBars *bars) : bars_(bars) {}

// Call once per object: the lists are appended to and never cleared, so after a second call the
// positions would still lead to the first set.
void QueryCommandBars::build(QueryMode mode) {
  QMenuBar *mb = bars_->menuBar();
  QFont f = mb->font();
  f.setPointSize(9);
  mb->setFont(f);
  int menuNo = 0;
  for (const MenuDef &m : menuTable()) {
    ++menuNo;
    QList<CommandItem> items;
    for (int i = 0; i < m.items.size(); ++i) {
      // The toolbar's picture where the command has one, as the bill's menus show theirs.
      CommandItem it(kMenuItemId, m.items.at(i), tq::commandIcon(m.items.at(i)));
      if (m.groups.contains(i + 1))
        it.group();
      items << it;
    }
    QMenu *menu = bars_->addMenu(CommandItem(0, m.title, QIcon(), items));
    menu->setFont(f);
    for (int i = 0; i < m.items.size(); ++i)
      if (m.groups.contains(i + 1))
        markGroup(CommandBars::itemAt(menu, i + 1));
    menus_ << menu;
    // Hiding this action takes the whole menu off the menu bar.
    titles_ << menu->menuAction();
  }

  // A button the mode never shows gets no tool button: making and laying
  // out the hidden ones took as long as the window's grid. It is kept as a
  // bare action, hidden, so that positions stay those of the whole table.
  static const QList<int> groups{2, 6, 8, 9, 10, 11, 13, 14, 18, 20, 23};
  const QList<int> left = hiddenButtons(mode);
  QList<CommandItem> shown;
  for (int i = 0; i < toolbarTable().size(); ++i) {
    if (left.contains(i + 1))
      continue;
    const auto &[caption, id] = toolbarTable().at(i);
    CommandItem it(id, caption, drawnIcon(id, caption));
    if (groups.contains(i + 1))
      it.group();
    shown << it;
  }
  toolbar_ = bars_->addToolBar(QStringLiteral("系统"), shown, true);
  toolbar_->setObjectName(QStringLiteral("系统"));
  toolbar_->setIconSize(QSize(32, 32));
  toolbar_->setMovable(false);
  toolbar_->setFont(f);
  // Counts only the buttons that were made, while i runs over the whole table. In Query mode
  // positions 1 to 5 are left out, so 保存 at position 6 is item 1 of the toolbar.
  int next = 1;
  for (int i = 0; i < toolbarTable().size(); ++i) {
    QAction *a = nullptr;
    if (left.contains(i + 1)) {
      a = new QAction(toolbarTable().at(i).first, toolbar_);
      a->setVisible(false);
    } else {
      a = CommandBars::itemAt(toolbar_, next++);
      if (QWidget *w = toolbar_->widgetForAction(a))
        w->setFixedSize(68, 56);
    }
    if (groups.contains(i + 1))
      markGroup(a);
    buttons_ << a;
  }
  // 出票, 报销, 核销 and 作废 start disabled. The call is valid in each mode, because a left-out button
  // still has its bare action.
  for (int i = 2; i <= 5; ++i)
    button(i)->setEnabled(false);

  switch (mode) {
  case QueryMode::Query:
    titles_.at(3)->setVisible(false);
    // The window lists the query table itself: nothing to transfer into it.
    menuItem(3, 6)->setVisible(false);
    // Item 6 began the group and took its separator along when hidden, so item 7 begins it now.
    separateItem(3, 7);
    break;
  case QueryMode::Batch:
    titles_.at(3)->setVisible(false);
    menuItem(3, 7)->setVisible(false);
    separateItem(3, 7);
    break;
  case QueryMode::Manage:
    menuItem(3, 4)->setVisible(false);
    menuItem(3, 6)->setVisible(false);
    // Position 13 is left out here. 新增行 is a group start already, and 删除行 gets a separator of its
    // own in this mode.
    separateButton(14);
    separateButton(15);
    // Items 4 and 6 are hidden and both began groups, so the items after them, 5 and 7, take over.
    separateItem(3, 5);
    separateItem(3, 7);
    titles_.at(3)->setVisible(true);
    break;
  case QueryMode::SingleSummary:
  case QueryMode::LinkedQuery:
  case QueryMode::LinkedSummary:
    titles_.at(3)->setVisible(false);
    // Titles count from 0 here, unlike menuItem: 1, 2 and 3 are 编辑, 操作 and 管理, which leaves only
    // 文件.
    titles_.at(1)->setVisible(false);
    titles_.at(2)->setVisible(false);
    menuItem(1, 4)->setVisible(false);
    separateItem(1, 5);
    // Of the buttons between 预览 and 过滤 only 复制行 remains, and the table does not mark it as a group
    // start.
    separateButton(16);
    break;
  case QueryMode::None:
    break;
  }
  // Has to follow the switch, because it reads which items are still visible and which were marked
  // there.
  refreshSeparators(toolbar_);
  for (QMenu *m : menus_)
    refreshSeparators(m);
}

// The numbers are positions in toolbarTable, not icon ids. None hides nothing, so its toolbar gets
// the whole table.
QList<int> QueryCommandBars::hiddenButtons(QueryMode mode) {
  switch (mode) {
  case QueryMode::Query:
  case QueryMode::Batch:
    return {1, 2, 3, 4, 5};
  case QueryMode::Manage:
    return {13};
  case QueryMode::SingleSummary:
  case QueryMode::LinkedQuery:
  case QueryMode::LinkedSummary:
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 17, 18, 19, 20};
  case QueryMode::None:
    break;
  }
  return {};
}

// Only for a position the mode shows: a left-out button is not among the toolbar's actions, so
// there is no place before it.
void QueryCommandBars::separateButton(int position) {
  ensureSeparatorBefore(toolbar_, button(position));
}

// A position outside the menus is ignored, as the null item returns before the bar is used.
void QueryCommandBars::separateItem(int menuNo, int position) {
  ensureSeparatorBefore(menu(menuNo), menuItem(menuNo, position));
}

QMenu *QueryCommandBars::menu(int position) const {
  return position >= 1 && position <= menus_.size() ? menus_.at(position - 1) : nullptr;
}

QAction *QueryCommandBars::menuTitle(int position) const {
  return position >= 1 && position <= titles_.size() ? titles_.at(position - 1) : nullptr;
}

QAction *QueryCommandBars::menuItem(int menuNo, int position) const {
  QMenu *m = menu(menuNo);
  return m ? CommandBars::itemAt(m, position) : nullptr;
}

// For a left-out position this is the hidden bare action, not null; null means that the position
// is outside the table or build has not run.
QAction *QueryCommandBars::button(int position) const {
  return position >= 1 && position <= buttons_.size() ? buttons_.at(position - 1) : nullptr;
}

QStringList QueryCommandBars::visibleButtons() const {
  return captionsOf(toolbar_, false);
}

QStringList QueryCommandBars::enabledButtons() const {
  return captionsOf(toolbar_, true);
}

QStringList QueryCommandBars::visibleMenus() const {
  QStringList out;
  for (QAction *t : titles_)
    if (t->isVisible())
      out << t->text();
  return out;
}

// Looks at the items alone: a menu whose title is hidden still lists its items here.
QStringList QueryCommandBars::visibleItems(int menuNo) const {
  return captionsOf(menu(menuNo), false);
}

QStringList QueryCommandBars::enabledItems(int menuNo) const {
  return captionsOf(menu(menuNo), true);
}

// False for the first button, a left-out one and a position outside the table, whose index is 0 or
// -1. Needs the toolbar, so build must have run.
bool QueryCommandBars::separatorBeforeButton(int position) const {
  QAction *b = button(position);
  const QList<QAction *> all = toolbar_->actions();
  const int i = int(all.indexOf(b));
  return i > 0 && all.at(i - 1)->isSeparator() && all.at(i - 1)->isVisible();
}

} // namespace tq::query
