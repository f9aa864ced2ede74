// The data-table window's commands as a user runs them: the table and column
// commands with their questions, rights, find and replace, row copy, export,
// print and the reorder dialog.
#include "datatables/data_table_windows.h"
#include "datatables/frm_bill_data_tables.h"
#include "datatables/frm_bill_reorder_folders.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/schema.h"
#include "support/fake_opener.h"
#include "support/grab.h"

#include "data_table_fixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

namespace tq {
namespace {

// The tests share two tables: 客户 with three columns and three rows, and 商品 with one column and no
// rows. Questions are answered through ui, whose answers must be queued before the command that
// asks.
class DataTableCommandsTest : public test::DataTableFixture {
protected:
  void SetUp() override {
    test::DataTableFixture::SetUp();
    // The rights are found by their prefix in the users' table, so a newly added one is granted
    // here too. The UPDATE has no WHERE and reaches the users present now; one inserted later by a
    // test keeps its own values.
    for (const db::ColumnInfo &c : db::columns(db(), QStringLiteral("系统登录表"))) {
      if (c.name.startsWith(QStringLiteral("资料表_"))) {
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET \"%1\" = -1").arg(c.name)));
      }
    }
    makeTable(QStringLiteral("客户"),
              {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("备注")}, 0);
    makeTable(QStringLiteral("商品"), {QStringLiteral("品名")}, 1);
    const QStringList cols{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("备注")};
    // The letter case of these values matters to find and replace: "ab" occurs in xaby but not in
    // XABY, and "a" occurs in aXa but not in A02. The third row has a NULL remark.
    addRow(QStringLiteral("客户"), cols,
           {QStringLiteral("aXa"), QStringLiteral("xaby"), QStringLiteral("ab")});
    addRow(QStringLiteral("客户"), cols,
           {QStringLiteral("A02"), QStringLiteral("XABY"), QStringLiteral("ab")});
    addRow(QStringLiteral("客户"), cols, {QStringLiteral("A03"), QStringLiteral("丙公司"), QVariant()});
  }
  // SelTab is set before anything is loaded, because it decides which table's tab is current once
  // LoadTableTabs has run. The caller owns the window.
  std::unique_ptr<FrmBill_DataTables> open(const QString &selTab = QStringLiteral("客户")) {
    auto w = std::make_unique<FrmBill_DataTables>(db());
    w->SelTab = selTab;
    w->Load();
    w->resize(918, 589);
    w->show();
    w->LoadTableTabs();
    return w;
  }
  // This reads what the grid shows, pending edits included, while cell() reads what is stored.
  // Column 0 is the key ID, so 编码 is column 1.
  static QString text(FrmBill_DataTables &w, int row, int column) {
    return w.grid()->model()->index(row, column).data().toString();
  }
  // The map has the shape of the answer that the find and replace dialog gives. FakeOpener hands
  // it to the window in place of a real dialog.
  static QVariantMap searchAnswer(const QString &find, const QString &replace = {}, bool exact = false,
                                  const QString &column = {}, bool wholeColumn = false) {
    return {{QStringLiteral("DialogResult"), true},  {QStringLiteral("FindTxt"), find},
            {QStringLiteral("ReplaceTxt"), replace}, {QStringLiteral("MatchStr"), exact},
            {QStringLiteral("ColStr"), column},      {QStringLiteral("ColReplace"), wholeColumn}};
  }
  // The names come from the real table and not from 资料总表, which only describes it. A command must
  // keep both in step, so the tests look at each.
  QStringList columnsOf(const QString &table) {
    QStringList out;
    for (const db::ColumnInfo &c : db::columns(db(), QStringLiteral("资料表_") + table))
      out << c.name;
    return out;
  }
};

TEST_F(DataTableCommandsTest, ARefusedRightNamesTheUserAndTheShortRight) {
  // This user is added after SetUp has granted the rights, so the 0 stays in force.
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码, 资料表_新增行) VALUES ('张三', '', 0)")));
  data::Session::current().setUser(
      db().scalar(QStringLiteral("SELECT ID FROM 系统登录表 WHERE 用户名称 = '张三'")).toInt(),
      QStringLiteral("张三"));
  auto w = open();
  // Pasting rows is covered by the right to add rows, so both commands are refused with the same
  // name. The message says 新增行 and not the column's full name 资料表_新增行.
  for (const QString &command : {QStringLiteral("新增行"), QStringLiteral("粘贴行")}) {
    ui->clearRecords();
    ui->answer(MsgAnswer::Ok);
    w->execute(command);
    ASSERT_EQ(ui->messages().size(), 1u) << command.toStdString();
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("用户\"张三\"没有\"新增行\"权限！"));
    EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  }
  EXPECT_EQ(w->grid()->shownRowCount(), 3);
}

TEST_F(DataTableCommandsTest, ColumnNamesAreTestedAgainstEveryFieldIdIncluded) {
  auto w = open();
  // The typed "id" meets the key ID although the letter case differs, as SQLite itself compares
  // column names that way. The message shows the spelling of the existing column.
  ui->answerInput(QStringLiteral("id")).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("新增列"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列\"ID\"已存在！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);

  // Renaming the marked column to the key's name is refused the same way;
  // its own name in other letter case ends without a word.
  w->onHeaderClicked(2);
  ui->answerInput(QStringLiteral("Id")).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("修改列"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列\"ID\"已存在！"));
  ui->clearRecords();
  ui->answerInput(QStringLiteral("名称").toUpper());
  w->execute(QStringLiteral("修改列"));
  EXPECT_TRUE(ui->messages().empty());
  EXPECT_EQ(columnsOf(QStringLiteral("客户")), (QStringList{"ID", "编码", "名称", "备注"}));

  // A good name is added last and shown after a reload.
  ui->answerInput(QStringLiteral("地区"));
  w->execute(QStringLiteral("新增列"));
  // Fields count from 0 with the key first: ID, 编码, 名称 and 备注 take 0 to 3, so the new column is
  // field 4 and gets 4 as its 排序.
  EXPECT_EQ(w->records().recordset().fieldName(4), QStringLiteral("地区"));
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT 排序 FROM 资料总表 WHERE 表名 = '客户' AND 列名 = '地区'")).toInt(),
      4);
  // A name the file cannot hold is refused before anything changes.
  ui->answerInput(QStringLiteral("a.b")).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("新增列"));
  EXPECT_TRUE(ui->lastMessage().text.startsWith(QStringLiteral("新增列失败")));
  // Five columns are the four from SetUp and 地区. The refused name added none.
  EXPECT_EQ(columnsOf(QStringLiteral("客户")).size(), 5);
}

TEST_F(DataTableCommandsTest, DeleteColumnTestsEveryMarkedColumnBeforeDroppingAny) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 保护 = -1 WHERE 列名 = '名称'")));
  auto w = open();
  for (int c : {1, 2, 3})
    w->onHeaderClicked(c);
  // Just one answer is queued, for the refusal. The command must stop there and not go on to ask
  // whether to delete.
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("删除列"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列\"名称\"已设置了保护,请在列属性中去掉保护后再删除！"));
  EXPECT_EQ(columnsOf(QStringLiteral("客户")), (QStringList{"ID", "编码", "名称", "备注"}));
  // The refusal takes the mark off the protected column and leaves the other two, so running the
  // command again deletes 编码 and 备注 without a new choice.
  EXPECT_EQ(w->markedColumns(), (QSet<int>{1, 3}));

  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("删除列"));
  EXPECT_EQ(columnsOf(QStringLiteral("客户")), (QStringList{"ID", "名称"}));
  EXPECT_EQ(w->records().recordset().fieldCount(), 2);
  EXPECT_TRUE(w->markedColumns().isEmpty());
}

// A header click shows its mark on the header, and 删除列 names the marked
// columns and drops nothing unless the clerk agrees.
TEST_F(DataTableCommandsTest, MarkedColumnsShowAndDeleteColumnNamesThemFirst) {
  auto w = open();
  // A marked column is known by a picture in its header, so this lists the headers that have one.
  // It reads the model, which is what the user sees, and not the window's own set of marks.
  const auto shownMarked = [&w] {
    QList<int> out;
    for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
      if (w->grid()->model()->headerData(c, Qt::Horizontal, Qt::DecorationRole).isValid())
        out << c;
    return out;
  };
  EXPECT_TRUE(shownMarked().isEmpty());
  w->onHeaderClicked(1);
  w->onHeaderClicked(3);
  EXPECT_EQ(shownMarked(), (QList<int>{1, 3}));
  EXPECT_EQ(w->grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("编码"));

  ui->answer(MsgAnswer::Cancel);
  w->execute(QStringLiteral("删除列"));
  ASSERT_EQ(ui->messages().size(), 1u);
  // The question lists the marked columns in table order, each in quotes and joined by "、". After
  // Cancel the marks stay, so the clerk can correct the choice and try again.
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("确定删除列\"编码\"、\"备注\"及所含数据吗？"));
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::OkCancel);
  EXPECT_EQ(columnsOf(QStringLiteral("客户")), (QStringList{"ID", "编码", "名称", "备注"}));
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("备注"), 1).toString(), QStringLiteral("ab"));
  EXPECT_EQ(shownMarked(), (QList<int>{1, 3}));

  // A second click takes the mark away, on screen too.
  w->onHeaderClicked(1);
  EXPECT_EQ(shownMarked(), (QList<int>{3}));
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("删除列"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("确定删除列\"备注\"及所含数据吗？"));
  EXPECT_EQ(columnsOf(QStringLiteral("客户")), (QStringList{"ID", "编码", "名称"}));
  EXPECT_TRUE(shownMarked().isEmpty());
}

TEST_F(DataTableCommandsTest, TableCommandsFollowTheAccountSetAndARenamedTableSavesUnderItsNewName) {
  auto w = open();
  // An edit left unsaved by No goes along with the rename.
  ASSERT_TRUE(w->grid()->model()->setData(w->grid()->model()->index(2, 2), QStringLiteral("丁公司")));
  // The answers are used in the order of the questions: No to saving first, then the new name.
  ui->answer(MsgAnswer::No).answerInput(QStringLiteral("顾客"));
  w->execute(QStringLiteral("修改表"));
  EXPECT_EQ(ui->messages().front().text, QStringLiteral("客户前需保存已修改的数据,是否保存?"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("顾客"));
  EXPECT_EQ(w->records().table(), QStringLiteral("顾客"));
  EXPECT_EQ(text(*w, 2, 2), QStringLiteral("丁公司"));
  EXPECT_TRUE(w->DataModified);
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("保存"));
  // The key did not change with the rename, so the pending edit lands in row 3 of the renamed
  // table.
  EXPECT_EQ(cell(QStringLiteral("顾客"), QStringLiteral("名称"), 3).toString(), QStringLiteral("丁公司"));

  // An existing name in any letter case is refused.
  ui->answerInput(QStringLiteral("商品")).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("新增表"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("表名\"商品\"已存在，请重新命名！"));

  // The name comes first, then No to the question, then Ok for the success message. The copy ends
  // up with the 4 fields of 顾客 and none of its rows.
  ui->answerInput(QStringLiteral("顾客副本")).answer(MsgAnswer::No).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("复制表"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("复制表成功！"));
  EXPECT_EQ(w->tabs()->count(), 3);
  EXPECT_EQ(w->currentTable(), QStringLiteral("顾客副本"));
  EXPECT_EQ(w->grid()->shownRowCount(), 0);
  EXPECT_EQ(w->records().recordset().fieldCount(), 4);

  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("删除表"));
  EXPECT_EQ(w->tabs()->count(), 2);
  // The tab and the table behind it must both go. A table left in the file would stand in the way
  // of a later one with the same name.
  EXPECT_FALSE(db::hasTable(db(), QStringLiteral("资料表_顾客副本")));

  // Protection stops the rename and the delete, not a copy.
  w->tabs()->setCurrentIndex(0);
  w->execute(QStringLiteral("保护"));
  // The protection is kept on each column's row. The comparison gives 1 for a protected row and 0
  // for another, so the minimum is 1 only if no row was left out.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT min(保护 <> 0) FROM 资料总表 WHERE 表名 = '顾客'")).toInt(),
            1);
  // The protected tab carries the 保护 button's own picture.
  QAction *protect = CommandBars::itemAt(w->toolBar(), 19);
  // The button is fetched by its place on the bar, so its text is checked first. A button added
  // before it would otherwise let the picture be compared with the wrong one.
  ASSERT_EQ(protect->text(), QStringLiteral("保护"));
  // Both icons are drawn at 16 pixels and compared as images, because separate icon objects can
  // show the same picture.
  EXPECT_EQ(w->tabs()->tabIcon(0).pixmap(16).toImage(), protect->icon().pixmap(16).toImage());
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("删除表"));
  EXPECT_EQ(ui->lastMessage().text,
            QStringLiteral("表\"顾客\"已设置了保护,请在操作菜单中点击去掉表的保护属性后再删除！"));
  EXPECT_EQ(w->tabs()->count(), 2);
  test::grabWidget(w.get(), QStringLiteral("datatables_after_table_commands"));
}

// Every name input of the table and column commands carries its command as
// its title, tables alike with columns; a cancelled one changes nothing.
TEST_F(DataTableCommandsTest, NameInputsAreTitledWithTheirCommand) {
  auto w = open();
  const QString tables = QStringLiteral("SELECT group_concat(表名 || 列名) FROM 资料总表");
  // The joined names serve as a snapshot: a table or column that was added, renamed or removed
  // would change the text.
  const QVariant before = db().scalar(tables);
  w->onHeaderClicked(1); // the column 修改列 renames
  for (const char *command : {"新增表", "修改表", "复制表", "新增列", "修改列"}) {
    SCOPED_TRACE(command);
    ui->clearRecords();
    // An empty optional is a cancelled input, which differs from an input confirmed with empty
    // text.
    ui->answerInput(std::nullopt);
    w->execute(QString::fromUtf8(command));
    // One entry means that the input was the only thing shown: no warning came before it and no
    // message followed the cancel.
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown().front().kind, test::ScriptedUi::Kind::Input);
    EXPECT_EQ(ui->shown().front().title, QString::fromUtf8(command));
  }
  EXPECT_EQ(db().scalar(tables), before);
}

TEST_F(DataTableCommandsTest, DeletingEveryTableLeavesOnlyTheTableCommandsThatNeedNone) {
  auto w = open();
  // Each round deletes the current table and needs one Ok for its question. After the second, both
  // tabs and the rows in 资料总表 are gone.
  for (int i = 0; i < 2; ++i) {
    ui->answer(MsgAnswer::Ok);
    w->execute(QStringLiteral("删除表"));
  }
  EXPECT_EQ(w->tabs()->count(), 0);
  EXPECT_FALSE(w->grid()->isVisible());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 资料总表")).toInt(), 0);
  ui->clearRecords();
  // One answer is enough for the three commands below, because the message is shown once in all;
  // the other commands end without a word.
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("新增列"));
  w->execute(QStringLiteral("修改表"));
  w->execute(QStringLiteral("查找"));
  EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("请先建立表！")});

  // A new table gets the place after the tabs there are and is shown.
  ui->answerInput(QStringLiteral("新表"));
  w->execute(QStringLiteral("新增表"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("新表"));
  EXPECT_TRUE(w->grid()->isVisible());
  // A new table starts with its key alone; the other columns are added by 新增列.
  EXPECT_EQ(w->records().recordset().fieldCount(), 1);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 表排序 FROM 资料总表 WHERE 表名 = '新表'")).toInt(), 0);
}

TEST_F(DataTableCommandsTest, FindMarksEveryMatchWithLetterCaseCountingAndHiddenColumnsLeftOut) {
  // 备注 holds "ab" in two rows, so if hidden columns were searched, the find below would mark cells
  // the user cannot see.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 显示 = 0 WHERE 列名 = '备注'")));
  test::FakeOpener opener;
  auto w = open();
  opener.queueAnswer(QVariant(searchAnswer(QStringLiteral("ab"))));
  w->execute(QStringLiteral("查找"));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests().first().window, QStringLiteral("Frm公共_替换"));
  EXPECT_EQ(opener.requests().first().caption, QStringLiteral("查找"));
  // Marks are kept by source row, while the grid counts the rows it shows, so the numbers are
  // converted before asking isMarked.
  const int r1 = w->grid()->sourceRow(0), r2 = w->grid()->sourceRow(1);
  EXPECT_TRUE(w->isMarked(r1, 2));  // xaby
  EXPECT_FALSE(w->isMarked(r2, 2)); // XABY
  EXPECT_FALSE(w->isMarked(r1, 3)); // hidden
  EXPECT_EQ(w->grid()->activeRow(), 0);
  // The mark must also reach the screen: the model gives a marked cell a red text colour.
  EXPECT_EQ(w->grid()->model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

  // Exact: only whole cells; a second find first clears the marks.
  opener.queueAnswer(QVariant(searchAnswer(QStringLiteral("XABY"), {}, true)));
  w->execute(QStringLiteral("查找"));
  EXPECT_FALSE(w->isMarked(r1, 2));
  EXPECT_TRUE(w->isMarked(r2, 2));
  // Marks are only a display. A find must not make the window ask to save.
  EXPECT_FALSE(w->DataModified);
}

TEST_F(DataTableCommandsTest, ReplaceWritesPendingValuesAndRefusesResultsPastTheColumnLimit) {
  test::FakeOpener opener;
  auto w = open();
  // Letter case counts, so aXa becomes bXb and xaby becomes xbby, while XABY stays as it is.
  opener.queueAnswer(QVariant(searchAnswer(QStringLiteral("a"), QStringLiteral("b"))));
  w->execute(QStringLiteral("替换"));
  // The dialog is offered the columns without ID, so the key cannot be picked for replacing.
  EXPECT_EQ(opener.requests().first().arguments.value(QStringLiteral("Columns")).toStringList(),
            (QStringList{"编码", "名称", "备注"}));
  EXPECT_EQ(text(*w, 0, 1), QStringLiteral("bXb"));
  EXPECT_EQ(text(*w, 0, 2), QStringLiteral("xbby"));
  EXPECT_EQ(text(*w, 1, 2), QStringLiteral("XABY"));
  EXPECT_TRUE(w->DataModified);
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("编码"), 1).toString(),
            QStringLiteral("aXa")); // pending

  // A replacement that would pass 255 characters changes nothing.
  opener.queueAnswer(QVariant(searchAnswer(QStringLiteral("b"), QString(200, QLatin1Char('z')))));
  // Each b turns into 200 letters, so bXb would grow to 200 + 1 + 200 = 401 characters. The limit
  // of 255 stops the command before a cell is written.
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("替换"));
  EXPECT_TRUE(ui->lastMessage().text.contains(QStringLiteral("255")));
  EXPECT_EQ(text(*w, 0, 1), QStringLiteral("bXb"));

  // Whole column: every shown row, whatever the find text.
  opener.queueAnswer(QVariant(searchAnswer({}, QStringLiteral("无"), false, QStringLiteral("备注"), true)));
  w->execute(QStringLiteral("替换"));
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(text(*w, r, 3), QStringLiteral("无"));
  // This row's remark was NULL. Replacing a whole column fills empty cells too and marks them as
  // changed.
  EXPECT_TRUE(w->isMarked(w->grid()->sourceRow(2), 3));
  test::grabWidget(w.get(), QStringLiteral("datatables_after_replace"));

  // 取消 brings the stored values back.
  w->execute(QStringLiteral("取消"));
  // The cell returns from bXb to the stored aXa, as nothing was written to the table in between.
  EXPECT_EQ(text(*w, 0, 1), QStringLiteral("aXa"));
  EXPECT_FALSE(w->DataModified);
}

TEST_F(DataTableCommandsTest, PastedRowsAreTheTextsTakenWhenCopied) {
  auto w = open();
  w->grid()->clearSelectionBlocks();
  w->grid()->addSelectionBlock(0, 0, 1, 3);
  w->execute(QStringLiteral("复制行"));
  EXPECT_TRUE(CommandBars::itemAt(w->toolBar(), 13)->isEnabled());
  // The copied range is kept as text and counts from 1, so grid rows 0 and 1 are "1" and "2".
  EXPECT_EQ(w->CopyFirstRow, QStringLiteral("1"));
  EXPECT_EQ(w->CopyLastRow, QStringLiteral("2"));
  // The first copied row changes before the paste: the copy keeps its text.
  ASSERT_TRUE(w->grid()->model()->setData(w->grid()->model()->index(0, 1), QStringLiteral("改了")));
  // Pasting onto the last row overwrites it and appends one more.
  w->grid()->clearSelectionBlocks();
  // The block covers the last of three rows. Two copied rows need places 2 and 3, and as row 3
  // does not exist yet, the paste adds it.
  w->grid()->addSelectionBlock(2, 0, 2, 3);
  w->execute(QStringLiteral("粘贴行"));
  ASSERT_EQ(w->grid()->shownRowCount(), 4);
  EXPECT_EQ(text(*w, 2, 1), QStringLiteral("aXa"));
  EXPECT_EQ(text(*w, 3, 1), QStringLiteral("A02"));
  EXPECT_TRUE(w->DataModified);
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("保存"));
  // The key is never pasted: the overwritten row keeps its ID, the new one gets its own.
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("编码"), 3).toString(), QStringLiteral("aXa"));
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("名称"), 4).toString(), QStringLiteral("XABY"));
}

TEST_F(DataTableCommandsTest, ExportWritesTheShownColumnsAtTheirWidthsReadableByXlrd) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 显示 = 0 WHERE 列名 = '名称'")));
  // The table's name stands both in 资料总表 and in the name of the real table, so the two statements
  // must change it together. The renamed table is used at the end of the test.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 表名 = 'a/b' WHERE 表名 = '商品'")));
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE \"资料表_商品\" RENAME TO \"资料表_a/b\"")));
  auto w = open();
  ASSERT_EQ(w->grid()->columnWidthTwips(1), 1500);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("客户.xls"));
  ui->answerSaveFile(path).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("导出"));
  // The suggested name is the table's key, the same text that the print set-up and the grid
  // dialogs go by.
  EXPECT_EQ(ui->shown().front().initialPath, QStringLiteral("资料表 - 客户"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出\"%1\"成功！").arg(path));

  QProcess py;
  // The file is read back by a separate program, which shows that it is a valid workbook. The
  // script prints the size on the first line, the cells in row order on the second and the column
  // widths on the third.
  py.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import sys, xlrd\n"
                      "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                      "print(s.ncols, s.nrows)\n"
                      "print('|'.join(s.cell_value(r, c) for r in range(s.nrows) for c in range(s.ncols)))\n"
                      "print(s.colinfo_map[0].width, s.colinfo_map[1].width)\n"),
       path});
  ASSERT_TRUE(py.waitForFinished(30000));
  const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n');
  ASSERT_GE(out.size(), 3) << py.readAllStandardError().toStdString();
  // Two columns are 编码 and 备注, as 名称 is hidden and the key is not exported. Four rows are the
  // header and the three records.
  EXPECT_EQ(out.at(0), QStringLiteral("2 4"));
  // The text ends in "|" because the last remark is NULL and becomes an empty cell.
  EXPECT_EQ(out.at(1), QStringLiteral("编码|备注|aXa|ab|A02|ab|A03|"));
  // An .xls file keeps column widths in 256ths of a character, so 11 characters are read back as
  // 2816.
  EXPECT_EQ(out.at(2), QStringLiteral("%1 %1").arg(11 * 256)); // 1500 twips: 11 characters
  QFile::remove(path);

  // A "/" in the table's name does not reach the suggested file name.
  w->tabs()->setCurrentIndex(1);
  ui->clearRecords();
  // An empty path is a cancelled file dialog. Only the name it was opened with matters here.
  ui->answerSaveFile(QString());
  w->execute(QStringLiteral("导出"));
  EXPECT_EQ(ui->shown().front().initialPath, QStringLiteral("资料表 - a_b"));
}

// A table longer than a sheet goes on to further sheets under the same
// header row; none of its rows is lost. One wider than a sheet is refused
// before a file is asked for, and nothing reports success.
TEST_F(DataTableCommandsTest, ExportOfALongTableKeepsEveryRowAndAWideOneIsRefused) {
  makeTable(QStringLiteral("流水"), {QStringLiteral("号")}, 2);
  // One recursive statement fills the table, which is much faster than 70000 single inserts.
  ASSERT_TRUE(db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                       "70000) INSERT INTO \"资料表_流水\" (\"号\") SELECT i FROM n")));
  auto w = open(QStringLiteral("流水"));
  ASSERT_EQ(w->grid()->shownRowCount(), 70000);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("流水.xls"));
  ui->answerSaveFile(path).answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("导出"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出\"%1\"成功！").arg(path));
  QProcess py;
  py.start(QStringLiteral("/usr/bin/python3"),
           {QStringLiteral("-c"),
            QStringLiteral("import sys, xlrd\n"
                           "b = xlrd.open_workbook(sys.argv[1])\n"
                           "print(' '.join('%s:%d:%s:%s' % (s.cell_value(0, 0), s.nrows, s.cell_value(1, 0), "
                           "s.cell_value(s.nrows - 1, 0)) for s in b.sheets()))\n"),
            path});
  ASSERT_TRUE(py.waitForFinished(60000));
  // A sheet of this format holds 65536 rows, the first being the header, so the first sheet ends
  // with record 65535. The other 4465 records and a second header make 4466 rows, beginning with
  // record 65536.
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
            QStringLiteral("号:65536:1:65535 号:4466:65536:70000"))
      << py.readAllStandardError().toStdString();

  // 257 shown columns: refused with the limit named, no file dialog.
  QStringList wide;
  for (int c = 1; c <= 257; ++c)
    wide << QStringLiteral("列%1").arg(c);
  makeTable(QStringLiteral("宽表"), wide, 3);
  // The table gets a row so that its width, and not a lack of content, is the ground for the
  // refusal.
  addRow(QStringLiteral("宽表"), {QStringLiteral("列1")}, {QStringLiteral("x")});
  auto wideWindow = open(QStringLiteral("宽表"));
  ui->clearRecords();
  ui->answer(MsgAnswer::Ok);
  wideWindow->execute(QStringLiteral("导出"));
  // One entry in the list is the message itself, which proves that no file dialog came before it.
  ASSERT_EQ(ui->shown().size(), 1u);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_TRUE(ui->lastMessage().text.contains(QStringLiteral("256"))) << ui->lastMessage().text.toStdString();
  EXPECT_FALSE(ui->lastMessage().text.contains(QStringLiteral("成功")));
}

TEST_F(DataTableCommandsTest, GridDialogsAreAskedForByTheTablesKeyAndTheirAnswersApplied) {
  test::FakeOpener opener;
  auto w = open();
  // The dialog answers with a bare condition. The window puts " WHERE " before it and keeps that
  // as its filter text, which leaves one of three rows.
  opener.queueAnswer(QVariant(QVariantMap{{QStringLiteral("DialogResult"), true},
                                          {QStringLiteral("SqlResult"), QStringLiteral("[编码] = 'A02'")}}));
  w->execute(QStringLiteral("过滤"));
  EXPECT_EQ(w->records().filterText(), QStringLiteral(" WHERE [编码] = 'A02'"));
  EXPECT_EQ(w->grid()->shownRowCount(), 1);
  opener.queueAnswer(QVariant(true));
  w->execute(QStringLiteral("排序")); // the filter stays
  EXPECT_EQ(w->grid()->shownRowCount(), 1);
  // No answer is queued, which is how the fake stands for a dialog closed without a result. The
  // request is recorded all the same, hence three below.
  w->execute(QStringLiteral("列属性")); // no answer: nothing changes
  ASSERT_EQ(opener.requests().size(), 3);
  const QStringList windows{QStringLiteral("Frm公共_过滤"), QStringLiteral("Frm公共_排序"),
                            QStringLiteral("Frm公共_列属性")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(opener.requests().at(i).window, windows.at(i));
    EXPECT_EQ(opener.requests().at(i).caption, QStringLiteral("资料表 - 客户"));
    // Of the three requests only the sort, at index 1, leaves setsLoadCaption off.
    EXPECT_EQ(opener.requests().at(i).setsLoadCaption, i != 1);
  }
  // An import that made a new table shows it.
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 资料总表 (表名, 列名, 表排序) VALUES ('导入表', 'ID', 2)")));
  // The faked import dialog creates nothing, so the test makes what a real import would leave: the
  // row in 资料总表 and the table itself.
  ASSERT_TRUE(
      db().exec(QStringLiteral("CREATE TABLE \"资料表_导入表\" (ID INTEGER PRIMARY KEY AUTOINCREMENT)")));
  // CreatNew is the key the window looks for, so its spelling must stay the same on both sides.
  // Its value names the table to show.
  opener.queueAnswer(QVariant(QVariantMap{{QStringLiteral("CreatNew"), QStringLiteral("导入表")}}));
  w->execute(QStringLiteral("导入"));
  EXPECT_EQ(opener.requests().last().arguments.value(QStringLiteral("ActForm")).toString(),
            QStringLiteral("资料表"));
  EXPECT_EQ(w->currentTable(), QStringLiteral("导入表"));
  EXPECT_EQ(w->tabs()->count(), 3);
}

TEST_F(DataTableCommandsTest, PrintHandsThePreviewEveryColumnButTheKey) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 显示 = 0 WHERE 列名 = '备注'")));
  test::FakeOpener opener;
  auto w = open();
  w->execute(QStringLiteral("预览"));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests().first().window, QStringLiteral("FrmPreview"));
  EXPECT_EQ(opener.requests().first().caption, QStringLiteral("打印预览 - 资料表 - 客户"));
  // 预览 opens the preview without printing. NowPrint is what tells it whether to print at once.
  EXPECT_FALSE(opener.requests().first().arguments.value(QStringLiteral("NowPrint")).toBool());
  // A first print keeps its page set-up under the table's key, 10 mm margins.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 上 FROM 页面设置 WHERE 所属窗体 = '资料表 - 客户'")).toInt(),
            10);

  w->tabs()->setCurrentIndex(1); // 商品 has no rows
  ui->answer(MsgAnswer::Ok);
  w->execute(QStringLiteral("打印"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("没发现可打印的内容！"));
  // The count is still the 1 from the preview above: an empty table is stopped before the preview
  // window is asked for.
  EXPECT_EQ(opener.requests().size(), 1);
}

TEST_F(DataTableCommandsTest, ReorderWritesPositionsInListOrderAndAnswersThePosition) {
  // 商品 and 银行 both get position 7. Equal positions must still give a steady list, and saving must
  // pull them apart.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 资料总表 SET 表排序 = 7 WHERE 表名 = '商品' AND 列名 = 'ID'")));
  makeTable(QStringLiteral("银行"), {QStringLiteral("名称")}, 7);
  {
    // The caption selects what the dialog reorders: 重排资料表 works on the tables and 重排票夹, used
    // further down, on the bill folders.
    FrmBill_ReorderFolders d(db(), QStringLiteral("重排资料表"));
    EXPECT_EQ(d.list().names(), (QStringList{"客户", "商品", "银行"}));
    EXPECT_FALSE(d.upButton()->isEnabled());
    EXPECT_FALSE(d.downButton()->isEnabled());
    d.listBox()->setCurrentRow(0);
    EXPECT_FALSE(d.upButton()->isEnabled());
    EXPECT_TRUE(d.downButton()->isEnabled());
    // Two steps take 客户 from place 0 to place 2. The selection moves with it, so the second click
    // needs no new choice and the down button ends up disabled.
    d.downButton()->click();
    d.downButton()->click();
    EXPECT_EQ(d.listBox()->currentRow(), 2);
    EXPECT_FALSE(d.downButton()->isEnabled());
    d.show();
    test::grabWidget(&d, QStringLiteral("datatables_reorder"));
    // Cancel after a move asks; Yes saves.
    ui->answer(MsgAnswer::Yes);
    d.onCancel();
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("是否保存对数据更改？"));
    EXPECT_TRUE(d.DialogResult());
    // For tables the answer is the selected entry's new position as text. For folders it is the
    // name, as checked below.
    EXPECT_EQ(d.ResultItem(), QStringLiteral("2"));
  }
  // A table has one row in 资料总表 for each of its columns, so the ID row is read to get each table
  // once.
  const auto rows =
      db().select(QStringLiteral("SELECT 表名, 表排序 FROM 资料总表 WHERE 列名 = 'ID' ORDER BY 表排序"));
  ASSERT_TRUE(rows);
  QStringList order;
  for (int i = 0; i < rows->size(); ++i)
    order << rows->value(i, 0).toString() + QString::number(rows->value(i, 1).toInt());
  // The positions are written anew from 0 in list order, so the old 0, 7, 7 become 0, 1, 2 without
  // gaps or ties.
  EXPECT_EQ(order, (QStringList{"商品0", "银行1", "客户2"}));

  // Bill folders: OK without a move still closes up the positions; the
  // answer is the selected folder's name.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 票据种类表")));
  ASSERT_TRUE(db().exec(QStringLiteral(
      "INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('支票', 5), ('发票', 5), ('收据', 9)")));
  FrmBill_ReorderFolders f(db(), QStringLiteral("重排票夹"));
  f.listBox()->setCurrentRow(2);
  // Nothing was moved, yet OK writes the positions: 5, 5 and 9 become 0, 1 and 2.
  f.onOk();
  EXPECT_EQ(f.ResultItem(), QStringLiteral("收据"));
  EXPECT_EQ(db().scalar(QStringLiteral(
                            "SELECT group_concat(排序) FROM (SELECT 排序 FROM 票据种类表 ORDER BY 排序)"))
                .toString(),
            QStringLiteral("0,1,2"));
}

TEST_F(DataTableCommandsTest, TheReorderArrowsWaitForAPickWhenTheListTakesTheFocus) {
  FrmBill_ReorderFolders d(db(), QStringLiteral("重排资料表"));
  const QStringList before = d.list().names();
  d.show();
  // A widget can hold the keyboard focus only in the active window, so the dialog is activated
  // first and the events are then processed.
  QApplication::setActiveWindow(&d);
  d.listBox()->setFocus();
  QApplication::processEvents();
  // Taking the focus makes the first row current but picks nothing.
  ASSERT_TRUE(d.listBox()->hasFocus());
  EXPECT_TRUE(d.listBox()->selectedItems().isEmpty());
  EXPECT_FALSE(d.upButton()->isEnabled());
  EXPECT_FALSE(d.downButton()->isEnabled());
  // A disabled button ignores click(), so the order must stay. Had it been enabled, the first
  // entry would move without having been picked.
  d.downButton()->click();
  EXPECT_EQ(d.list().names(), before);
  d.listBox()->item(0)->setSelected(true);
  EXPECT_TRUE(d.downButton()->isEnabled());
}

TEST_F(DataTableCommandsTest, TheWindowsReorderCommandSelectsTheMovedTable) {
  registerDataTableWindows();
  ASSERT_TRUE(data::Opener::instance().isRegistered(QStringLiteral("Frm票据打印_重排票夹")));
  auto w = open();
  // The command waits inside the dialog until it is closed, so the clicks must be queued
  // beforehand. The timer fires in the dialog's own event loop, finds it among the open windows
  // and confirms it.
  QTimer::singleShot(0, [] {
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<FrmBill_ReorderFolders *>(top); d && d->isVisible()) {
        d->listBox()->setCurrentRow(0);
        d->downButton()->click();
        d->onOk();
      }
  });
  w->execute(QStringLiteral("重排表"));
  EXPECT_EQ(w->tabs()->tabText(0), QStringLiteral("商品"));
  // 客户 moved to the second place and stays the shown table. Keeping the tab index 0 instead would
  // have switched the user to 商品.
  EXPECT_EQ(w->currentTable(), QStringLiteral("客户"));
  EXPECT_EQ(w->tabs()->currentIndex(), 1);
}

TEST_F(DataTableCommandsTest, TheFolderReorderAnswersTheFolderSelectedOnOkAndNothingOnCancel) {
  registerDataTableWindows();
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 票据种类表")));
  // A folder may be called "0". Its name must come back as it is and not be taken for a position
  // or for no answer.
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('支票', 1), ('0', 2), ('收据', 3)")));
  struct Case {
    bool ok;
    int row;
    QString expected;
  } cases[] = {{true, 2, QStringLiteral("收据")}, {true, 1, QStringLiteral("0")}, {false, 2, QString()}};
  for (const Case &c : cases) {
    // The case is captured by value, because the function runs later, from inside the dialog
    // opened below.
    QTimer::singleShot(0, [c] {
      for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<FrmBill_ReorderFolders *>(top); d && d->isVisible()) {
          d->listBox()->setCurrentRow(c.row);
          c.ok ? d->onOk() : d->onCancel();
        }
    });
    data::OpenRequest r;
    r.window = QStringLiteral("Frm票据打印_重排票夹");
    r.caption = QStringLiteral("重排票夹");
    const data::OpenAnswer answer = data::Opener::instance().open(r);
    // Cancelling still gives an answer, one with empty text. A missing answer would mean that the
    // window could not be opened, so callers must test the two separately.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toString(), c.expected);
  }
}

} // namespace
} // namespace tq
