/*
 * Builds the window's menu bar and toolbar and binds each command to what it runs. A click on
 * either reaches the Execute connection with its caption; execute() passes that caption to
 * dispatcher_, which holds one handler per caption. The caption text is therefore the key that
 * joins a menu entry, a button and a handler, and it must be spelled alike in all three places.
 * BuildCommandBars runs from the window's constructor, once the band, tabs, tree and grid exist.
 * Other code of the window finds buttons by their position in the toolbar, so the order of the
 * button table matters as well.
 */
#include "datatables/frm_bill_data_tables.h"

#include "datatables/data_tables_command_bars.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/ui_service.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

// The window's menus and toolbar, and the command each of their items runs.
namespace tq {

namespace {

// Shared by the menu entries other than 保护. That does no harm, because the Execute connection
// ignores the id and goes by the caption.
constexpr int kMenuId = 501;
constexpr int kProtectId = 303;
constexpr int kClassId = 304;
constexpr int kEditModeId = 305;

// Our own pictures for the commands, drawn from the style's set.
QIcon commandIcon(int id) {
  // The numbers are the ids given to the toolbar buttons in BuildCommandBars. An id without a
  // case, such as kMenuId, gets a null icon.
  QStyle *s = QApplication::style();
  switch (id) {
  case 102:
    return s->standardIcon(QStyle::SP_DialogSaveButton);
  case 201:
    return s->standardIcon(QStyle::SP_DialogCancelButton);
  case 128:
    return s->standardIcon(QStyle::SP_FileDialogContentsView);
  case 203:
    return s->standardIcon(QStyle::SP_FileDialogNewFolder);
  case 208:
    return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  case 204:
    return s->standardIcon(QStyle::SP_TrashIcon);
  case 205:
    return s->standardIcon(QStyle::SP_ArrowRight);
  case 209:
    return s->standardIcon(QStyle::SP_FileDialogInfoView);
  case 206:
    return s->standardIcon(QStyle::SP_DialogDiscardButton);
  case 127:
    return s->standardIcon(QStyle::SP_ArrowDown);
  case 117:
    return s->standardIcon(QStyle::SP_DialogNoButton);
  case 301:
    return s->standardIcon(QStyle::SP_FileLinkIcon);
  case 302:
    return s->standardIcon(QStyle::SP_DialogApplyButton);
  case 119:
    return s->standardIcon(QStyle::SP_DialogOpenButton);
  case 118:
    return s->standardIcon(QStyle::SP_DriveFDIcon);
  case 112:
    return s->standardIcon(QStyle::SP_TitleBarShadeButton);
  case 120:
    return s->standardIcon(QStyle::SP_FileDialogListView);
  case 121:
    return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  case kProtectId:
    return s->standardIcon(QStyle::SP_MessageBoxWarning);
  case kClassId:
    return s->standardIcon(QStyle::SP_DirIcon);
  case kEditModeId:
    return s->standardIcon(QStyle::SP_FileIcon);
  case 113:
    return s->standardIcon(QStyle::SP_DialogCloseButton);
  default:
    return {};
  }
}

// A toolbar button's picture: the program's own for its caption, the
// style's otherwise.
QIcon buttonIcon(const QString &caption, int id) {
  // The qualified name is needed: inside this unnamed namespace a plain commandIcon finds the
  // version above that takes an id, not the one that takes a caption.
  QIcon icon = tq::commandIcon(caption);
  return icon.isNull() ? commandIcon(id) : icon;
}

} // namespace

// A protected table's tab carries the picture of the 保护 button.
QIcon datatables::protectedTableIcon() {
  return buttonIcon(QStringLiteral("保护"), kProtectId);
}

// Menus come first, then the toolbar, then the handlers. The order of the three addMenu calls
// counts: Load() addresses 操作 as menu number 2, counted from 0, to switch it off while a row is
// being picked.
void FrmBill_DataTables::BuildCommandBars() {
  bars_ = new CommandBars(band_);
  QFont f = font();
  f.setPointSize(9);
  band_->setFont(f);
  auto menuItem = [](const QString &caption, bool group = false) {
    // The toolbar's picture where the command has one.
    CommandItem i(caption == QStringLiteral("保护") ? kProtectId : kMenuId, caption,
                  tq::commandIcon(caption));
    // Starts a new group of entries at this item.
    if (group)
      i.group();
    return i;
  };
  bars_->addMenu(
      CommandItem(0, QStringLiteral("文件(&F)"), {},
                  {menuItem(QStringLiteral("打印")), menuItem(QStringLiteral("预览")),
                   menuItem(QStringLiteral("页面设置"), true), menuItem(QStringLiteral("导入"), true),
                   menuItem(QStringLiteral("导出")), menuItem(QStringLiteral("退出"), true)}));
  bars_->addMenu(CommandItem(0, QStringLiteral("编辑(&E)"), {},
                             {menuItem(QStringLiteral("保存")), menuItem(QStringLiteral("取消")),
                              menuItem(QStringLiteral("查找"), true), menuItem(QStringLiteral("替换")),
                              menuItem(QStringLiteral("排序"), true), menuItem(QStringLiteral("过滤")),
                              menuItem(QStringLiteral("列属性"), true), menuItem(QStringLiteral("行高")),
                              menuItem(QStringLiteral("数据优化"), true), menuItem(QStringLiteral("保护"))}));
  bars_->addMenu(CommandItem(0, QStringLiteral("操作(&O)"), {},
                             {menuItem(QStringLiteral("新增表")), menuItem(QStringLiteral("修改表")),
                              menuItem(QStringLiteral("删除表")), menuItem(QStringLiteral("复制表"), true),
                              menuItem(QStringLiteral("重排表")), menuItem(QStringLiteral("新增列"), true),
                              menuItem(QStringLiteral("修改列")), menuItem(QStringLiteral("删除列")),
                              menuItem(QStringLiteral("新增行"), true), menuItem(QStringLiteral("删除行")),
                              menuItem(QStringLiteral("复制行")), menuItem(QStringLiteral("粘贴行"))}));

  struct Button {
    const char16_t *caption;
    int id;
    bool group;
  };
  // The window looks buttons up by place, counted from 1: 13 is 粘贴行, 20 is 分类 and 21 is 编辑模式, and
  // Load() treats the places above 15, from 排序 on, differently. A button inserted or moved here
  // shifts those numbers, which then have to change in Load(), editMode(), setEditMode(),
  // setClassButton() and the 取消 handler.
  const Button buttons[] = {
      {u"保存", 102, false},       {u"取消", 201, false},      {u"替换", 128, true},
      {u"新增表", 203, true},      {u"修改表", 208, false},    {u"删除表", 204, false},
      {u"新增列", 205, true},      {u"修改列", 209, false},    {u"删除列", 206, false},
      {u"新增行", 127, true},      {u"删除行", 117, false},    {u"复制行", 301, false},
      {u"粘贴行", 302, false},     {u"导入", 119, true},       {u"导出", 118, false},
      {u"排序", 112, true},        {u"过滤", 120, false},      {u"列属性", 121, false},
      {u"保护", kProtectId, true}, {u"分类", kClassId, false}, {u"编辑模式", kEditModeId, false},
      {u"退出", 113, true}};
  QList<CommandItem> items;
  for (const Button &b : buttons) {
    const QString caption = QString::fromUtf16(b.caption);
    CommandItem i(b.id, caption, buttonIcon(caption, b.id));
    if (b.group)
      i.group();
    // These two stay pressed or released. For 编辑模式 the pressed state is the only record of the
    // mode, read back by editMode().
    if (b.id == kClassId || b.id == kEditModeId)
      i.check();
    items << i;
  }
  toolBar_ = bars_->addToolBar(QStringLiteral("系统"), items, true);
  // As children of band_, the toolbar and the menu bar below are placed in the band's coordinates
  // by placeControls().
  toolBar_->setParent(band_);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setMovable(false);
  // Gives every button one size whatever the length of its caption; separators keep their own
  // width.
  for (QAction *a : toolBar_->actions())
    if (QWidget *w = toolBar_->widgetForAction(a))
      if (!a->isSeparator())
        w->setFixedSize(64, 56);
  bars_->menuBar()->setParent(band_);

  // The id is dropped here, so two items with the same caption run the same handler.
  connect(bars_, &CommandBars::Execute, this, [this](int, const QString &caption) { execute(caption); });

  // The open cell is committed before the batch is written, or the text still in its editor would
  // be left out. A failed save returns early and leaves DataModified set, so the window goes on
  // asking about the changes.
  dispatcher_.on(QStringLiteral("保存"), [this] {
    if (currentTable().isEmpty())
      return;
    commitEdit();
    // Success is reported only for a save that wrote everything.
    if (!SaveBatch())
      return;
    ui::info(QStringLiteral("保存成功！"));
    // Saved rows may have brought new class values or removed old ones, so the tree is filled
    // again. Its root carries the name of the classification column, which is read back from
    // there.
    if (treeShown_ && tree_->topLevelItemCount() > 0)
      FillClassTree(tree_->topLevelItem(0)->text(0));
    DataModified = false;
  });
  // Throws the edits away by reading the table again, then runs the tab change for the tab already
  // current, which also drops the filters and rebuilds the tree and the grid.
  dispatcher_.on(QStringLiteral("取消"), [this] {
    if (currentTable().isEmpty())
      return;
    grid_->hide();
    records_.reload();
    // The changes are being thrown away: the reload must not offer to save them.
    DataModified = false;
    // DataModified is already false here, so askSaveFirst() lets this pass without a question.
    onTabChanged(tabs_->currentIndex());
    if (QAction *paste = CommandBars::itemAt(toolBar_, 13))
      paste->setEnabled(false);
    // Cleared once more, so that nothing set while the grid was rebuilt counts as an edit.
    DataModified = false;
    grid_->show();
  });
  dispatcher_.on(QStringLiteral("退出"), [this] { close(); });
  dispatcher_.on(QStringLiteral("打印"), [this] { DrawGrid(true); });
  dispatcher_.on(QStringLiteral("预览"), [this] { DrawGrid(false); });
  dispatcher_.on(QStringLiteral("页面设置"), [this] { pageSetup(); });
  dispatcher_.on(QStringLiteral("导入"), [this] {
    // CheckLimit answers true when the command is refused, so the work runs on false.
    if (!CheckLimit(QStringLiteral("导入")))
      ImportData();
  });
  dispatcher_.on(QStringLiteral("导出"), [this] {
    if (!CheckLimit(QStringLiteral("导出")))
      ExportToExcel();
  });
  dispatcher_.on(QStringLiteral("查找"), [this] { openSearchDialog(false); });
  dispatcher_.on(QStringLiteral("替换"), [this] { openSearchDialog(true); });
  // The three commands share one handler. It captures the caption by value, since the loop
  // variable is gone by the time the command runs.
  for (const QString &caption : {QStringLiteral("排序"), QStringLiteral("过滤"), QStringLiteral("列属性")})
    dispatcher_.on(caption, [this, caption] { openSortOrFilter(caption); });
  dispatcher_.on(QStringLiteral("数据优化"), [this] {
    if (CheckLimit(QStringLiteral("数据优化")) || currentTable().isEmpty() ||
        records_.recordset().fieldCount() <= 1)
      return;
    if (DataModified)
      ui::info(QStringLiteral("数据优化需先保存后才能执行！"));
  });
  dispatcher_.on(QStringLiteral("保护"), [this] { protectTable(); });
  dispatcher_.on(QStringLiteral("新增表"), [this] { NewTable(); });
  dispatcher_.on(QStringLiteral("修改表"), [this] { RenameTable(); });
  dispatcher_.on(QStringLiteral("删除表"), [this] { DeleteTable(); });
  dispatcher_.on(QStringLiteral("复制表"), [this] { CopyTable(); });
  dispatcher_.on(QStringLiteral("重排表"), [this] { runReorder(); });
  dispatcher_.on(QStringLiteral("新增列"), [this] { NewColumn(); });
  dispatcher_.on(QStringLiteral("修改列"), [this] { RenameColumn(); });
  dispatcher_.on(QStringLiteral("删除列"), [this] { DeleteColumn(); });
  dispatcher_.on(QStringLiteral("复制行"), [this] { CopyRows(); });
  dispatcher_.on(QStringLiteral("粘贴行"), [this] { PasteRows(); });
  dispatcher_.on(QStringLiteral("行高"), [this] { SetRowHeight(); });
  dispatcher_.on(QStringLiteral("新增行"), [this] { AddRow(); });
  dispatcher_.on(QStringLiteral("删除行"), [this] { RemoveRows(); });
  dispatcher_.on(QStringLiteral("编辑模式"), [] {}); // the button's pressed state is the mode
  // Flips the tree without filling it or touching the class filter: the nodes of the last fill
  // come back, and a class chosen earlier goes on restricting the rows. setClassButton() disables
  // the button for a table that has no classification column.
  dispatcher_.on(QStringLiteral("分类"), [this] {
    treeShown_ = !treeShown_;
    grid_->hide();
    tree_->setVisible(treeShown_);
    placeControls();
    grid_->setVisible(tabs_->count() > 0);
  });
}

} // namespace tq
