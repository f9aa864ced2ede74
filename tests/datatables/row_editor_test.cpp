// The row editor: one labelled field per column, written straight into the
// table with bound values, and what it refuses.
#include "datatables/frm_bill_data_table_row_editor.h"
#include "datatables/frm_bill_data_tables.h"
#include "elements/text/combo_box.h"
#include "platform/controls/sheet_view.h"
#include "support/grab.h"

#include "data_table_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <functional>

namespace tq {
namespace {

using datatables::RowEditorLogic;

// Checks the row editor in two ways: built directly on a table, where SaveRecord is called and the
// stored cells are read back, and opened from the FrmBill_DataTables window by a double click or
// AddRow. SetUp gives each test the table 客户 with columns A, B and C. Labels and fields are
// counted from 1, and a row ID of 0 means a new row. A test that goes through the window must arm
// whenEditorShows before the call that opens the editor, because that call blocks until the dialog
// closes.
class RowEditorTest : public test::DataTableFixture {
protected:
  // Runs `act` on the row editor once it shows modally.
  static void whenEditorShows(std::function<void(FrmBill_DataTableRowEditor *)> act) {
    // The dialog runs its own event loop inside the call under test, so the timer polls from
    // within that loop every 10 ms until the active modal widget is a row editor.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      auto *editor = qobject_cast<FrmBill_DataTableRowEditor *>(QApplication::activeModalWidget());
      if (!editor)
        return;
      // Stopped before `act`, so an event loop run inside `act` cannot tick again and act twice.
      // The timer is inside its own signal here, hence deleteLater instead of delete.
      timer->stop();
      timer->deleteLater();
      act(editor);
    });
    timer->start();
  }
  static void typeInto(FrmBill_DataTables &w, int row, int column, const QString &text) {
    QAbstractItemModel *m = w.grid()->model();
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(m->setData(m->index(row, column), text));
  }
  void SetUp() override {
    DataTableFixture::SetUp();
    makeTable(QStringLiteral("客户"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // A hidden column is still edited and written.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 资料总表 SET 显示 = 0 WHERE 列名 = 'B'")));
  }
};

TEST_F(RowEditorTest, FieldRowsAreLabelledAndPlacedEvery500Twips) {
  FrmBill_DataTableRowEditor editor(db(), QStringLiteral("客户"), QStringLiteral("新增 - 客户"), 0);
  ASSERT_EQ(editor.fieldCount(), 3);
  const int labelTops[] = {375, 875, 1375};
  const int fieldTops[] = {250, 750, 1250};
  const QString names[] = {QStringLiteral("A："), QStringLiteral("B："), QStringLiteral("C：")};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(editor.label(k)->text(), names[k - 1]);
    EXPECT_EQ(RowEditorLogic::labelTopTwips(k), labelTops[k - 1]);
    EXPECT_EQ(RowEditorLogic::fieldTopTwips(k), fieldTops[k - 1]);
    // 15 twips make a pixel, and the result is rounded to the nearest: label 2 at 875 twips is
    // 58.3, so y 58; field 1 at 250 twips is 16.7, so y 17.
    EXPECT_EQ(editor.label(k)->y(), qRound(labelTops[k - 1] / 15.0));
    EXPECT_EQ(editor.field(k)->y(), qRound(fieldTops[k - 1] / 15.0));
  }
  // The label's text carries a full-width colon that must come off again to give the column name:
  // "B：" gives "B".
  EXPECT_EQ(RowEditorLogic::columnOfLabel(editor.label(2)->text()), QStringLiteral("B"));
  EXPECT_EQ(editor.mode(), RowEditorLogic::Mode::Insert);
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增 - 客户"));
  editor.show();
  test::grabWidget(&editor, QStringLiteral("datatables_row_editor"));
}

TEST_F(RowEditorTest, ManyColumnsScrollWhileTheButtonsStay) {
  QStringList cols;
  for (int i = 1; i <= 12; ++i)
    cols << QStringLiteral("列%1").arg(i);
  makeTable(QStringLiteral("宽表"), cols, 1);
  FrmBill_DataTableRowEditor editor(db(), QStringLiteral("宽表"), QStringLiteral("新增 - 宽表"), 0);
  editor.show();
  ASSERT_EQ(editor.fieldCount(), 12);
  // The twelfth field starts at 250 + 11 * 500 = 5750 twips, about 383 pixels down, so the panel
  // has to outgrow the visible part.
  EXPECT_GT(editor.panel()->height(), editor.scroller()->viewport()->height());
  // The panel must enclose the last field, or scrolling to its end would still leave that field
  // cut off.
  EXPECT_LE(editor.field(12)->geometry().bottom(), editor.panel()->height());
  EXPECT_FALSE(editor.scroller()->isAncestorOf(editor.findChild<QWidget *>(QStringLiteral("BtnOK"))));
  test::grabWidget(&editor, QStringLiteral("datatables_row_editor_many"));
}

TEST_F(RowEditorTest, ALongValueStaysOnOneLineOfItsField) {
  // 37 repeats of 7 characters give 259, more than the 255 that saving accepts, so this value is
  // shown but not saved. Its spaces offer a wrapping box places to break.
  const QString value = QString(QStringLiteral("客户名称很长 ")).repeated(37).left(260);
  const qint64 id = addRow(QStringLiteral("客户"), {QStringLiteral("A")}, {value});
  FrmBill_DataTableRowEditor editor(db(), QStringLiteral("客户"), QStringLiteral("修改 - 客户"), id);
  editor.show();
  QApplication::setActiveWindow(&editor);
  editor.field(1)->setFocus();
  QApplication::processEvents();
  auto *box = editor.field(1)->findChild<QTextEdit *>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->toPlainText(), value);
  // lineCount counts laid-out lines, not paragraphs, so 1 means the text was not wrapped.
  EXPECT_EQ(box->document()->firstBlock().layout()->lineCount(), 1);
  // A scroll range above 0 shows that the text is wider than the box, so the single line is not
  // merely a text that fitted.
  EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
  test::grabWidget(&editor, QStringLiteral("datatables_row_editor_long_value"));
}

TEST_F(RowEditorTest, InsertAndUpdateWriteTextsAsTypedAndEmptyFieldsAsEmptyText) {
  FrmBill_DataTableRowEditor insert(db(), QStringLiteral("客户"), QStringLiteral("新增 - 客户"), 0);
  // The apostrophe would end a quoted SQL literal early; with bound values it comes back as typed.
  insert.field(1)->setText(QStringLiteral("O'Brien"));
  insert.SaveRecord();
  ASSERT_TRUE(insert.DialogResult);
  // Read before addRow below inserts another row and changes the last ID.
  const qint64 id = db().lastInsertId();
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("A"), id).toString(), QStringLiteral("O'Brien"));
  const QVariant b = cell(QStringLiteral("客户"), QStringLiteral("B"), id);
  // Field 2 was left blank, and a blank field is stored as an empty text, not as Null.
  EXPECT_FALSE(b.isNull());
  EXPECT_EQ(b.toString(), QString());

  const qint64 other = addRow(QStringLiteral("客户"), {QStringLiteral("A")}, {QStringLiteral("x\"y")});
  FrmBill_DataTableRowEditor update(db(), QStringLiteral("客户"), QStringLiteral("修改 - 客户"), other);
  EXPECT_EQ(update.mode(), RowEditorLogic::Mode::Update);
  EXPECT_EQ(update.field(1)->Text(), QStringLiteral("x\"y"));
  EXPECT_EQ(update.field(3)->Text(), QString()); // Null shows empty
  update.field(2)->setText(QStringLiteral("隐藏列"));
  update.SaveRecord();
  ASSERT_TRUE(update.DialogResult);
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("B"), other).toString(), QStringLiteral("隐藏列"));
  // C was Null and its field was not touched, yet saving writes it too, so it now holds an empty
  // text.
  EXPECT_FALSE(cell(QStringLiteral("客户"), QStringLiteral("C"), other).isNull());
}

TEST_F(RowEditorTest, RefusesWhatItCannotWriteAndStaysOpen) {
  RowEditorLogic logic(db(), QStringLiteral("客户"));
  EXPECT_EQ(logic.problem(RowEditorLogic::Mode::Update, 0, {}),
            QStringLiteral("该行尚未保存，请先保存后再修改！"));
  // The limit is inclusive: 256 characters are refused with the column's name, 255 give an empty
  // message, which means no objection.
  EXPECT_EQ(logic.problem(RowEditorLogic::Mode::Insert, 0, {QString(256, QLatin1Char('x'))}),
            QStringLiteral("列【A】的内容不能超过255个字符！"));
  EXPECT_TRUE(logic.problem(RowEditorLogic::Mode::Insert, 0, {QString(255, QLatin1Char('x'))}).isEmpty());
  makeTable(QStringLiteral("空表"), {});
  EXPECT_EQ(RowEditorLogic(db(), QStringLiteral("空表")).problem(RowEditorLogic::Mode::Insert, 0, {}),
            QStringLiteral("请先建立列！"));

  FrmBill_DataTableRowEditor editor(db(), QStringLiteral("客户"), QStringLiteral("新增 - 客户"), 0);
  editor.field(3)->setText(QString(300, QLatin1Char('z')));
  // The answer is queued first because SaveRecord raises the message itself.
  ui->answer(MsgAnswer::Ok);
  editor.SaveRecord();
  EXPECT_FALSE(editor.DialogResult);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列【C】的内容不能超过255个字符！"));
  // The refusal comes before any write, so the table is still empty.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_客户\"")).toInt(), 0);
}

TEST_F(RowEditorTest, EditModeDoubleClickOpensTheEditorAndRereadsTheTable) {
  const qint64 id = addRow(QStringLiteral("客户"), {QStringLiteral("A")}, {QStringLiteral("旧")});
  FrmBill_DataTables w(db());
  w.Load();
  w.resize(918, 589);
  w.show();
  w.LoadTableTabs();
  w.setEditMode(true);
  w.grid()->setActiveCell(0, 1);
  whenEditorShows([](FrmBill_DataTableRowEditor *editor) {
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("修改 - 客户"));
    editor->field(1)->setText(QStringLiteral("新"));
    // A successful save ends the modal loop, which lets onDoubleClick return.
    editor->SaveRecord();
  });
  w.onDoubleClick(0, 1);
  EXPECT_EQ(cell(QStringLiteral("客户"), QStringLiteral("A"), id).toString(), QStringLiteral("新"));
  EXPECT_EQ(w.grid()->model()->index(0, 1).data().toString(), QStringLiteral("新"));
  // The edit went straight into the database, so the grid holds nothing unsaved.
  EXPECT_FALSE(w.DataModified);

  // 新增行 in edit mode: Cancel leaves everything as it was; OK writes the
  // row at once and reads the table again.
  typeInto(w, 0, 3, QStringLiteral("未保存"));
  // Cleared by hand, so the check after the cancelled AddRow can tell whether that call set it.
  w.DataModified = false;
  whenEditorShows([](FrmBill_DataTableRowEditor *editor) {
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新增 - 客户"));
    editor->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
  });
  w.AddRow();
  EXPECT_FALSE(w.DataModified);
  // The typed text exists in the grid alone; a reread of the table would have dropped it.
  EXPECT_EQ(w.grid()->model()->index(0, 3).data().toString(), QStringLiteral("未保存"));
  whenEditorShows([](FrmBill_DataTableRowEditor *editor) {
    editor->field(1)->setText(QStringLiteral("第二行"));
    editor->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
  });
  w.AddRow();
  EXPECT_TRUE(w.DataModified);
  ASSERT_EQ(w.grid()->shownRowCount(), 2);
  EXPECT_EQ(w.grid()->model()->index(1, 1).data().toString(), QStringLiteral("第二行"));

  // A row added in the grid has no ID yet: the editor is not opened on it.
  w.setEditMode(false);
  // Outside edit mode no dialog opens; the new row goes into the grid as row 2, after the two
  // stored ones.
  w.AddRow();
  EXPECT_TRUE(w.DataModified);
  w.setEditMode(true);
  w.grid()->setActiveCell(2, 1);
  ui->answer(MsgAnswer::Ok);
  w.onDoubleClick(2, 1);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("该行尚未保存，请先保存后再修改！"));
  // Answers the question that closing asks while changes are unsaved.
  ui->answer(MsgAnswer::No);
  w.close();
}

} // namespace
} // namespace tq
