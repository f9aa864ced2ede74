// The data-table window as a user drives it: tabs, the grid's tests and
// marks, the row height, closing with changes, and picking a row.
#include "data/opener.h"
#include "datatables/data_table_windows.h"
#include "datatables/frm_bill_data_tables.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset_model.h"
#include "support/grab.h"

#include "data_table_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace tq {
namespace {

class DataTableWindowTest : public test::DataTableFixture {
protected:
  std::unique_ptr<FrmBill_DataTables> open(const QString &selTab = {}, bool picking = false) {
    auto w = std::make_unique<FrmBill_DataTables>(db());
    w->SelTab = selTab;
    w->RowNoEdit = picking;
    w->Load();
    w->resize(918, 589);
    w->show();
    w->LoadTableTabs();
    return w;
  }
  // A double-click on a cell starts row editing and the cell's editor, as
  // the clerk's typing would; the widget then holding the focus.
  QWidget *editCell(FrmBill_DataTables &w, int row, int column) {
    w.grid()->setActiveCell(row, column);
    w.onDoubleClick(row, column);
    if (!w.rowEditing()) {
      ADD_FAILURE() << "no row editing";
      return nullptr;
    }
    w.grid()->edit(w.grid()->model()->index(row, column));
    QApplication::processEvents();
    return QApplication::focusWidget();
  }
  void makeCustomers() {
    makeTable(QStringLiteral("客户"),
              {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("地区")}, 1);
    makeTable(QStringLiteral("商品"), {QStringLiteral("品名")}, 0);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 无重复 = -1 WHERE 列名 = '编码'")));
    const QStringList cols{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("地区")};
    addRow(QStringLiteral("客户"), cols,
           {QStringLiteral("A01"), QStringLiteral("甲公司"), QStringLiteral("北京")});
    addRow(QStringLiteral("客户"), cols,
           {QStringLiteral("A02"), QStringLiteral("乙公司"), QStringLiteral("上海")});
    addRow(QStringLiteral("客户"), cols, {QStringLiteral("001"), QStringLiteral("丙公司"), QVariant()});
    addRow(QStringLiteral("客户"), cols,
           {QStringLiteral("A04"), QStringLiteral("O'Brien"), QStringLiteral("北京")});
  }
  // Types a text into a cell as the grid's editor would commit it.
  static void typeInto(FrmBill_DataTables &w, int row, int column, const QString &text) {
    QAbstractItemModel *m = w.grid()->model();
    ASSERT_TRUE(m->setData(m->index(row, column), text));
  }
};

TEST_F(DataTableWindowTest, TabsFollowTableOrderAndSelTabMatchesWithCase) {
  makeCustomers();
  auto w = open();
  ASSERT_EQ(w->tabs()->count(), 2);
  EXPECT_EQ(w->tabs()->tabText(0), QStringLiteral("商品"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("商品"));
  EXPECT_EQ(w->records().table(), QStringLiteral("商品"));

  w = open(QStringLiteral("客户"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("客户"));
  EXPECT_EQ(w->grid()->shownRowCount(), 4);
  EXPECT_TRUE(w->grid()->isColumnHidden(0)); // ID
  EXPECT_EQ(w->grid()->columnWidthTwips(1), 1500);

  makeTable(QStringLiteral("abc"), {QStringLiteral("X")}, 2);
  w = open(QStringLiteral("ABC"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("商品"));
}

// A data table larger than the statement guard's reach, sorted by one of
// its columns: the window's own listing ends with all its rows.
TEST_F(DataTableWindowTest, ALargeSortedTableListsAllItsRows) {
  makeTable(QStringLiteral("大表"), {QStringLiteral("编码"), QStringLiteral("名称")});
  ASSERT_TRUE(db().exec(QStringLiteral(
      "INSERT INTO \"资料表_大表\" (编码, 名称) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 200000) SELECT printf('%06d', (i * 7919) % 200003), '公司' || i FROM n")));
  const qint64 codeId =
      db().scalar(QStringLiteral("SELECT ID FROM 资料总表 WHERE 表名 = '大表' AND 列名 = '编码'"))
          .toLongLong();
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 资料排序 (表名, 列名ID, 排序) VALUES ('大表', ?, 'DESC')"), {codeId}));
  db().setStatementTimeLimit(20);
  auto w = open();
  EXPECT_EQ(w->records().recordset().recordCount(), 200000);
  EXPECT_TRUE(ui->messageTexts().isEmpty()) << ui->messageTexts().join('\n').toStdString();
}

TEST_F(DataTableWindowTest, UniqueColumnWarnsWithTheFirstOtherRowAndMarksTheChange) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  // Row 1 takes the code that row 3 holds: the warning names row 3.
  ui->answer(MsgAnswer::Ok);
  typeInto(*w, 0, 1, QStringLiteral("001"));
  ASSERT_EQ(ui->messages().size(), 1u);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列【编码】已设置了无重复,【001】内容已在第3行存在！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(w->grid()->activeRow(), 0);
  EXPECT_EQ(w->grid()->activeColumn(), 1);
  EXPECT_TRUE(w->DataModified);

  // Letter case aside, a code is the same code; a free column never warns.
  ui->clearRecords();
  ui->answer(MsgAnswer::Ok);
  typeInto(*w, 3, 1, QStringLiteral("a02"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列【编码】已设置了无重复,【a02】内容已在第2行存在！"));
  ui->clearRecords();
  typeInto(*w, 3, 2, QStringLiteral("甲公司"));
  EXPECT_TRUE(ui->messages().empty());

  // Header clicks mark a column and clear the mark again.
  w->onHeaderClicked(2);
  EXPECT_TRUE(w->markedColumns().contains(2));
  w->onHeaderClicked(2);
  EXPECT_TRUE(w->markedColumns().isEmpty());
}

TEST_F(DataTableWindowTest, RowEditingStartsOnDoubleClickAndTypingMarksTheChange) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  QWidget *editor = editCell(*w, 1, 2);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("x"));
  EXPECT_TRUE(w->DataModified); // before the cell is left

  // Leaving the row ends row editing.
  w->grid()->setActiveCell(2, 2);
  EXPECT_FALSE(w->rowEditing());

  // A dragged width is stored in pixels for that column.
  w->grid()->setColumnWidthTwips(2, 3000);
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT 列宽 FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '名称'")).toInt(),
      200);
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT 列宽 FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '编码'")).toInt(),
      100);
  ui->answer(MsgAnswer::No);
  w->close();
}

// 新增行 puts the new row in editing with the focus in the grid: keys typed
// at once reach its first cell. Pressed while a cell is edited, each 新增行
// commits that cell and shows its row at once.
TEST_F(DataTableWindowTest, KeysTypedRightAfterAddRowReachTheNewRow) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  w->activateWindow();
  QApplication::processEvents();
  w->AddRow();
  QApplication::processEvents();
  ASSERT_EQ(w->grid()->shownRowCount(), 5);
  EXPECT_TRUE(w->rowEditing());
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // Each key goes where the focus is when it is typed, as a clerk's do.
  const auto type = [](const QString &text) {
    for (QChar c : text) {
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      QApplication::processEvents();
    }
  };
  type(QStringLiteral("B05"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  QAbstractItemModel *m = w->grid()->model();
  EXPECT_EQ(m->index(4, 1).data().toString(), QStringLiteral("B05"));

  // While a cell is edited, three 新增行: three rows, each laid out at once.
  w->grid()->edit(m->index(4, 2));
  QApplication::processEvents();
  type(QStringLiteral("Ding"));
  for (int i = 0; i < 3; ++i) {
    w->AddRow();
    ASSERT_EQ(w->grid()->shownRowCount(), 6 + i);
    const QRect row = w->grid()->visualRect(m->index(5 + i, 1));
    EXPECT_FALSE(row.isEmpty()) << i;
    EXPECT_GT(row.top(), w->grid()->visualRect(m->index(4 + i, 1)).top()) << i;
  }
  EXPECT_EQ(m->index(4, 2).data().toString(), QStringLiteral("Ding"));
  ui->answer(MsgAnswer::No);
  w->close();
}

// A cell holds several lines: a paste keeps its line breaks and tabs,
// Alt+Enter starts a line, Enter ends the edit.
TEST_F(DataTableWindowTest, ACellTakesSeveralLinesAndTabs) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  auto *editor = qobject_cast<QPlainTextEdit *>(editCell(*w, 1, 2));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("乙公司")); // typing replaces it
  auto *data = new QMimeData;
  data->setText(QStringLiteral("甲\n乙\t丙"));
  QGuiApplication::clipboard()->setMimeData(data);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
  QTest::keyClicks(editor, QStringLiteral("d"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(w->grid()->model()->index(1, 2).data(Qt::EditRole).toString(), QStringLiteral("甲\n乙\t丙\nd"));
  EXPECT_TRUE(w->DataModified);
  ui->answer(MsgAnswer::No);
  w->close();
}

TEST_F(DataTableWindowTest, RowHeightIsAskedInPixelsAppliedInTwipsAndStored) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  ui->answerInput(QStringLiteral("２５")); // as an input method types it
  w->execute(QStringLiteral("行高"));
  EXPECT_EQ(ui->shown().back().text, QStringLiteral("行高："));
  EXPECT_EQ(ui->shown().back().defaultText, QStringLiteral("20"));
  EXPECT_EQ(w->grid()->rowHeightTwips(0), 375);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 资料表行高 FROM 账套设置")).toDouble(), 25.0);

  for (const std::optional<QString> &answer :
       {std::optional<QString>(QStringLiteral("abc")), std::optional<QString>(), std::optional<QString>("0"),
        std::optional<QString>("-3")}) {
    ui->answerInput(answer);
    w->execute(QStringLiteral("行高"));
    EXPECT_EQ(w->grid()->rowHeightTwips(0), 375);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 资料表行高 FROM 账套设置")).toDouble(), 25.0);
  }
  EXPECT_EQ(ui->messages().size(), 0u);

  // Every table, and the next opening, take the stored height.
  w = open(QStringLiteral("商品"));
  EXPECT_EQ(w->rowHeightTwips(), 375);
}

TEST_F(DataTableWindowTest, ClosingWithChangesAsksAndAFailedSaveKeepsTheWindow) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  typeInto(*w, 1, 2, QStringLiteral("新名称"));
  ASSERT_TRUE(w->DataModified);

  ui->answer(MsgAnswer::Cancel);
  EXPECT_FALSE(w->close());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("是否保存对数据的更改？"));
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::YesNoCancel);

  // A value too long for its column: the save fails, says so, and the
  // window stays with its change.
  typeInto(*w, 2, 2, QString(300, QLatin1Char('x')));
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(w->close());
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->DataModified);
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("名称"), 2).toString(), QStringLiteral("乙公司"));

  // 保存 never claims success after a failure.
  ui->clearRecords();
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("保存"));
  EXPECT_EQ(ui->messageTexts().size(), 1);
  EXPECT_FALSE(ui->messageTexts().contains(QStringLiteral("保存成功！")));

  typeInto(*w, 2, 2, QStringLiteral("短"));
  ui->answer(MsgAnswer::Yes);
  EXPECT_TRUE(w->close());
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("名称"), 2).toString(), QStringLiteral("新名称"));
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("名称"), 3).toString(), QStringLiteral("短"));

  w = open(QStringLiteral("客户"));
  typeInto(*w, 0, 2, QStringLiteral("丢弃"));
  ui->answer(MsgAnswer::No);
  EXPECT_TRUE(w->close());
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("名称"), 1).toString(), QStringLiteral("甲公司"));
}

TEST_F(DataTableWindowTest, SwitchingTablesAsksAboutChangesAndKeepsThemWhenTheyCannotBeSaved) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  typeInto(*w, 0, 2, QStringLiteral("改一"));
  // No: the changes go with the reload, and the next switch asks again.
  ui->answer(MsgAnswer::No);
  w->tabs()->setCurrentIndex(0);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("商品前需保存已修改的数据,是否保存?"));
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::YesNo);
  EXPECT_EQ(w->records().table(), QStringLiteral("商品"));
  EXPECT_TRUE(w->DataModified);
  ui->answer(MsgAnswer::Yes);
  w->tabs()->setCurrentIndex(1);
  EXPECT_FALSE(w->DataModified);
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("名称"), 1).toString(), QStringLiteral("甲公司"));

  // Yes with a change that cannot be written: reported, and the table
  // stays with its change.
  typeInto(*w, 0, 2, QString(256, QLatin1Char('x')));
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  w->tabs()->setCurrentIndex(0);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_EQ(w->currentTable(), QStringLiteral("客户"));
  EXPECT_EQ(w->records().table(), QStringLiteral("客户"));
  EXPECT_TRUE(w->DataModified);
  EXPECT_EQ(w->grid()->model()->index(0, 2).data().toString().size(), 256);
  ui->answer(MsgAnswer::No);
  w->close();
}

TEST_F(DataTableWindowTest, CancelDropsPendingEditsAndTheTreeToggleReturnsToItsLayout) {
  makeCustomers();
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 分类 = -1 WHERE 列名 = '地区'")));
  auto w = open(QStringLiteral("客户"));
  typeInto(*w, 0, 2, QStringLiteral("不要了"));
  w->RemoveRows(); // nothing selected: nothing happens
  EXPECT_EQ(w->grid()->shownRowCount(), 4);
  // The changes are being dropped: the reload does not offer to save them.
  w->execute(QStringLiteral("取消"));
  EXPECT_EQ(w->grid()->model()->index(0, 2).data().toString(), QStringLiteral("甲公司"));
  EXPECT_FALSE(w->DataModified);

  ASSERT_TRUE(CommandBars::itemAt(w->toolBar(), 20)->isChecked());
  EXPECT_EQ(w->grid()->x(), 300);
  CommandBars::itemAt(w->toolBar(), 20)->trigger();
  EXPECT_FALSE(w->tree()->isVisible());
  EXPECT_EQ(w->grid()->x(), 4);
  CommandBars::itemAt(w->toolBar(), 20)->trigger();
  EXPECT_TRUE(w->tree()->isVisible());
  EXPECT_EQ(w->grid()->x(), 300);
  EXPECT_EQ(w->tree()->topLevelItem(0)->childCount(), 2);
}

TEST_F(DataTableWindowTest, RemoveRowsDeletesEverySelectedRowOnSave) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  w->grid()->clearSelectionBlocks();
  w->grid()->addSelectionBlock(0, 0, 1, 3); // a range of two rows
  w->grid()->addSelectionBlock(3, 0, 3, 3);
  w->RemoveRows();
  EXPECT_EQ(w->grid()->shownRowCount(), 1);
  EXPECT_TRUE(w->DataModified);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_客户\"")).toInt(), 4);
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("保存"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 编码 FROM \"资料表_客户\"")).toString(),
            QStringLiteral("001"));
  EXPECT_FALSE(w->DataModified);
}

TEST_F(DataTableWindowTest, RightsAreReadForTheSessionUserAndAnUnknownUserIsRefused) {
  makeCustomers();
  auto w = open(QStringLiteral("客户"));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET \"资料表_删除行\" = 0")));
  ui->answer(MsgAnswer::Ok);
  w->grid()->addSelectionBlock(0, 0, 0, 3);
  w->RemoveRows();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"删除行\"权限！"));
  EXPECT_EQ(w->grid()->shownRowCount(), 4);

  data::Session::current().setUser(99, QStringLiteral("无此人"));
  ui->answer(MsgAnswer::Ok);
  EXPECT_TRUE(w->CheckLimit(QStringLiteral("新增行")));
}

TEST_F(DataTableWindowTest, ClassificationTreeFiltersLoadedRowsAndMovesTheGrid) {
  makeCustomers();
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 分类 = -1 WHERE 列名 = '地区'")));
  auto w = open(QStringLiteral("客户"));
  ASSERT_TRUE(w->tree()->isVisible());
  EXPECT_EQ(w->grid()->x(), 300); // 4500 twips
  QTreeWidgetItem *root = w->tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("地区"));
  ASSERT_EQ(root->childCount(), 2); // Null gives no node
  QTreeWidgetItem *beijing =
      root->child(0)->text(0) == QStringLiteral("北京") ? root->child(0) : root->child(1);
  emit w->tree()->itemClicked(beijing, 0);
  EXPECT_EQ(w->grid()->shownRowCount(), 2);
  // The row under the mouse is highlighted; over the header none is.
  const int header = w->grid()->horizontalHeader()->height();
  QTest::mouseMove(w->grid()->viewport(), QPoint(40, w->grid()->rowViewportPosition(1) + 5));
  w->onMouseMoveTwips((w->grid()->rowViewportPosition(1) + 5 + header) * 15);
  EXPECT_EQ(w->hoverRow(), 2);
  test::grabWidget(w.get(), QStringLiteral("datatables_window_tree"));
  w->onMouseMoveTwips(header * 15 - 30);
  EXPECT_EQ(w->hoverRow(), 0);
  emit w->tree()->itemClicked(root, 0);
  EXPECT_EQ(w->grid()->shownRowCount(), 4);

  w->tabs()->setCurrentIndex(0); // 商品 has no tree
  EXPECT_FALSE(w->tree()->isVisible());
  EXPECT_EQ(w->grid()->x(), 4); // 60 twips
  test::grabWidget(w.get(), QStringLiteral("datatables_window"));
}

TEST_F(DataTableWindowTest, PickingAnswersTheDoubleClickedRowsIdAndKeepsItsTable) {
  makeCustomers();
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"资料表_客户\" SET ID = 40000 WHERE 编码 = 'A02'")));
  auto w = open(QStringLiteral("客户"), true);
  EXPECT_EQ(w->ResultDlg, 0);
  EXPECT_FALSE(CommandBars::itemAt(w->toolBar(), 1)->isEnabled());  // 保存
  EXPECT_TRUE(CommandBars::itemAt(w->toolBar(), 16)->isEnabled());  // 排序
  EXPECT_FALSE(CommandBars::itemAt(w->toolBar(), 13)->isEnabled()); // 粘贴行

  ui->answer(MsgAnswer::Ok);
  EXPECT_FALSE(w->mayClickTab(0));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("选择数据不能处理其他表！"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("客户"));

  w->grid()->setActiveCell(3, 1); // rows come in ID order: A02 is last
  w->onDoubleClick(-1, 1);        // on the header: the current record
  EXPECT_EQ(w->ResultDlg, 40000);
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_FALSE(w->isVisible());
  test::grabWidget(w.get(), QStringLiteral("datatables_picking"));
}

TEST_F(DataTableWindowTest, TheOpenerAnswersTheGridPickerWithThePickedId) {
  makeCustomers();
  registerDataTableWindows();
  QTimer::singleShot(50, [] {
    for (QWidget *top : QApplication::topLevelWidgets()) {
      auto *w = qobject_cast<FrmBill_DataTables *>(top);
      if (!w || !w->isVisible())
        continue;
      QApplication::processEvents();
      if (w->tabs()->count() == 0)
        w->LoadTableTabs();
      test::grabWidget(w, QStringLiteral("datatables_picker_opened"));
      w->grid()->setActiveCell(2, 1);
      w->onDoubleClick(2, 1);
    }
  });
  const QVariantMap arguments{{QStringLiteral("SelTab"), QStringLiteral("客户")},
                              {QStringLiteral("RowNoEdit"), true}};
  const data::OpenAnswer answer = data::Opener::instance().openDataTable(
      QStringLiteral("Frm票据打印_资料表"), QStringLiteral("客户"), QStringLiteral("选择"), arguments);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->toLongLong(), 3);
}

TEST_F(DataTableWindowTest, TheMainPageOpensItForEditingOnTheFirstTable) {
  makeCustomers();
  registerDataTableWindows();
  QString shownTable;
  bool picking = true;
  QTimer::singleShot(50, [&] {
    for (QWidget *top : QApplication::topLevelWidgets()) {
      auto *w = qobject_cast<FrmBill_DataTables *>(top);
      if (!w || !w->isVisible())
        continue;
      if (w->tabs()->count() == 0)
        w->LoadTableTabs();
      shownTable = w->currentTable();
      picking = w->RowNoEdit;
      w->close();
    }
  });
  // The task hands on the gallery's selected template by name, which is no table.
  data::OpenRequest r =
      data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_资料表"), {}, QStringLiteral("客户"));
  r.kind = data::OpenRequest::Kind::Dialog;
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  EXPECT_EQ(shownTable, QStringLiteral("商品"));
  EXPECT_FALSE(picking);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->toLongLong(), 0);
}

} // namespace
} // namespace tq
