// The data-table road: a table made and filled in 资料表, previewed,
// exported to a workbook and imported back, and picked from in a bill.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "data/template_rows.h"
#include "datatables/frm_bill_data_tables.h"
#include "dialogs/frm_common_import.h"
#include "elements/text/combo_box.h"
#include "elements/text/dropdown_window.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "print/preview/frm_preview.h"
#include "roads/road_fixture.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

namespace tq::test {
namespace {

using RoadDataTable = RoadTest;

// The two CREATE TABLE statements below spell this name out inside their table names, so a change
// here has to be made there too.
const QString kTemplate = QStringLiteral("收款收据");

// The office's receipt: one drop-down that lists the 名称 of the table
// 客户, which the road makes before the bill is written.
void addReceiptTemplate(db::Database &db) {
  data::TemplateHeader h;
  h.folder = QStringLiteral("常用票据");
  h.name = kTemplate;
  h.blankBackground = true;
  h.pageWidth = 210;
  h.pageHeight = 99;
  // A failed ASSERT leaves only this helper, with the database's own error as its message.
  ASSERT_TRUE(h.save(db)) << db.lastError().toStdString();
  data::TemplateElement e;
  e.templateName = kTemplate;
  e.name = QStringLiteral("付款单位");
  e.kind = QStringLiteral("下拉框");
  e.left = 20;
  e.top = 20;
  e.width = 240;
  e.height = 26;
  // The designer's defaults, but the items from the linked table.
  const QStringList mt{"0", "0", "0", "1", "2", "0", "0", "", "0", "<无>"};
  // The strings are stored by position, so their order and number in the list matter.
  for (int i = 0; i < mt.size(); ++i)
    e.mt[size_t(i)] = mt.at(i);
  // The link is by name alone, and nothing is looked up yet. The name is given without the 资料表_
  // prefix that the stored table carries.
  e.linkTable = QStringLiteral("客户");
  e.linkColumn = QStringLiteral("名称");
  e.printLeft = 20;
  e.printTop = 20;
  e.printWidth = 80;
  e.printHeight = 8;
  e.queryOrder = 1;
  e.tab = 1;
  ASSERT_TRUE(e.save(db)) << db.lastError().toStdString();
  // The column 付款单位 in both tables repeats the name of the template's one element; they have to
  // agree.
  ASSERT_TRUE(
      db.exec(QStringLiteral("CREATE TABLE [票据查询_收款收据] (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "票据号码 TEXT(50), 出票 TEXT(2), 报销 TEXT(2), 核销 TEXT(2), "
                             "作废 TEXT(2), [付款单位] TEXT(255))")))
      << db.lastError().toStdString();
  ASSERT_TRUE(db.exec(QStringLiteral(
      "CREATE TABLE [批量套打_收款收据] (ID INTEGER PRIMARY KEY AUTOINCREMENT, [付款单位] TEXT(255))")));
}

// A button of the window with this caption or tip.
QAbstractButton *buttonCaptioned(QWidget *window, const QString &caption) {
  // The tip counts as well as the text, so a button that shows only an icon can be named too. The
  // first match wins.
  for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
    if (b->text() == caption || b->toolTip() == caption)
      return b;
  return nullptr;
}

// A toolbar button of the window, clicked as the clerk clicks it.
void click(QWidget *window, const QString &caption) {
  QAbstractButton *b = buttonCaptioned(window, caption);
  ASSERT_NE(b, nullptr) << caption.toStdString();
  // A disabled button would swallow the click and the road would fail much later, so it is
  // reported here by its caption.
  ASSERT_TRUE(b->isEnabled()) << caption.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
  QApplication::processEvents();
}

// A double-click on the grid's cell (the row opens for editing), the text
// typed key by key, Enter.
void typeInCell(SheetView *grid, int row, int column, const QString &text) {
  const QModelIndex index = grid->model()->index(row, column);
  ASSERT_TRUE(index.isValid()) << row << "," << column;
  const QPoint at = grid->visualRect(index).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  // The focus is asked for again before each key, because the editor may take it over or be
  // replaced while typing. Each character is cut down to a single byte, so only plain Latin text
  // such as Acme can be typed this way.
  for (QChar c : text) {
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, char(c.unicode()));
  }
  QWidget *focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_Return);
  QApplication::processEvents();
}

QStringList shownNames(FrmBill_DataTables *w) {
  QStringList out;
  const QAbstractItemModel *m = w->grid()->model();
  // The count is that of the rows shown, not the model's own row count. Rows not yet saved appear
  // here as well, which the check after the import depends on.
  for (int r = 0; r < w->grid()->shownRowCount(); ++r)
    out << m->index(r, 1).data(Qt::DisplayRole).toString();
  return out;
}

TEST_F(RoadDataTable, ATableTypedPreviewedExportedImportedAndPickedInABill) {
  {
    // The template is written through a connection that lives only in this block, so it is gone
    // before the program logs in.
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    addReceiptTemplate(db);
  }
  const QString names =
      QStringLiteral("SELECT group_concat(名称, '|') FROM (SELECT 名称 FROM [资料表_客户] ORDER BY ID)");
  const QString workbook = folder_.file(QStringLiteral("客户.xls"));
  QStringList previewed;
  bool windowCame = false;

  step(QStringLiteral("log in; 资料表 in the task panel"));
  ASSERT_TRUE(logIn());
  // The whole life of the 资料表 window runs inside this act, since the window is modal and clickTask
  // below sets it off. The preview and the import wizard are modal in turn, so each gets an act of
  // its own, queued from within. A failed ASSERT in here ends only the act, hence windowCame for
  // the test to check.
  atNextModal([&](QWidget *w) {
    auto *tables = qobject_cast<FrmBill_DataTables *>(w);
    ASSERT_NE(tables, nullptr) << w->metaObject()->className();
    windowCame = true;
    EXPECT_TRUE(settle([&] { return dataTabsBuilt(tables); }));

    step(QStringLiteral("新增表 客户, 新增列 名称"));
    ui_->answerInput(QStringLiteral("客户"));
    click(tables, QStringLiteral("新增表"));
    // 新增列 works on the current table, so the new table must be the current one before the column
    // is added.
    ASSERT_EQ(tables->currentTable(), QStringLiteral("客户"));
    ui_->answerInput(QStringLiteral("名称"));
    click(tables, QStringLiteral("新增列"));

    step(QStringLiteral("新增行 twice, the names typed into the grid, 保存"));
    click(tables, QStringLiteral("新增行"));
    typeInCell(tables->grid(), 0, 1, QStringLiteral("Acme"));
    click(tables, QStringLiteral("新增行"));
    typeInCell(tables->grid(), 1, 1, QStringLiteral("Globex"));
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Ok);
    click(tables, QStringLiteral("保存"));
    EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "保存成功！");
    EXPECT_EQ(scalar(names).toString().toStdString(), "Acme|Globex");

    step(QStringLiteral("文件 → 预览 shows the table's rows"));
    atNextModal([&](QWidget *p) {
      auto *preview = qobject_cast<FrmPreview *>(p);
      ASSERT_NE(preview, nullptr) << p->metaObject()->className();
      for (const CellRecord &c : preview->controller().engine().cells())
        previewed << c.Text;
      click(preview, QStringLiteral("退出"));
    });
    // The 文件 menu's item, as the clerk picks it.
    QAction *item = nullptr;
    // The search is kept to the menu bar, so that a toolbar action with the same caption is not
    // taken instead.
    for (QAction *a : tables->commandBars()->menuBar()->findChildren<QAction *>())
      if (a->text() == QStringLiteral("预览"))
        item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The texts are compared directly with no wait, as trigger() comes back once the preview has
    // been left. The preview holds the two names and no heading.
    EXPECT_EQ(previewed.join('|').toStdString(), "Acme|Globex");

    step(QStringLiteral("导出 to 客户.xls"));
    ui_->clearRecords();
    // Two things are asked in turn, the file name and then the message, so both answers are queued
    // before the click.
    ui_->answerSaveFile(workbook).answer(MsgAnswer::Ok);
    click(tables, QStringLiteral("导出"));
    EXPECT_EQ(ui_->messageTexts().join('|'), QStringLiteral("导出\"%1\"成功！").arg(workbook));

    step(QStringLiteral("导入 of 客户.xls, appended, 保存"));
    atNextModal([&](QWidget *d) {
      auto *wizard = qobject_cast<dialogs::FrmCommon_Import *>(d);
      ASSERT_NE(wizard, nullptr) << d->metaObject()->className();
      ui_->answerOpenFile(workbook);
      click(wizard, QStringLiteral("..."));
      ASSERT_EQ(wizard->pathEdit()->text(), workbook);
      click(wizard, QStringLiteral("下一步"));
      click(wizard, QStringLiteral("下一步"));
      click(wizard, QStringLiteral("开始导入"));
      click(wizard, QStringLiteral("完成"));
    });
    click(tables, QStringLiteral("导入"));
    // The import adds to the rows already there, giving four. The workbook's first line, 名称, is
    // taken as the heading and does not become a fifth.
    EXPECT_EQ(shownNames(tables).join('|').toStdString(), "Acme|Globex|Acme|Globex");
    ui_->clearRecords();
    ui_->answer(MsgAnswer::Ok);
    click(tables, QStringLiteral("保存"));
    EXPECT_EQ(scalar(names).toString().toStdString(), "Acme|Globex|Acme|Globex");
    click(tables, QStringLiteral("退出"));
  });
  clickTask(QStringLiteral("资料表"));
  ASSERT_TRUE(windowCame);
  EXPECT_EQ(pendingModalActs(), 0);

  step(QStringLiteral("the exported workbook read by another program"));
  // Reading the file with xlrd keeps an error shared by the program's own export and import from
  // passing unnoticed. The workbook was written before the import, so a heading and two names are
  // expected.
  QProcess python;
  // The Debian interpreter, which has python3-xlrd, even where another python3 comes first.
  python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, xlrd\n"
                               "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                               "print('|'.join(s.cell_value(r, 0) for r in range(s.nrows)))\n"),
                workbook});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(), "名称|Acme|Globex");

  step(QStringLiteral("the receipt opened from the gallery; its drop-down lists the table, Globex picked"));
  library::GalleryCanvas *gallery = mainPage().drawPic();
  ASSERT_NE(gallery, nullptr);
  // The template added at the start is the only one, so cell 0 must be the receipt.
  ASSERT_EQ(gallery->count(), 1);
  const QPoint at = gallery->cellRect(0).center();
  QTest::mouseClick(gallery, Qt::LeftButton, {}, at);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
  EXPECT_TRUE(settle([] { return bill::FrmBill_BillForm::openWindows().size() == 1; }));
  const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
  ASSERT_EQ(open.size(), 1);
  auto *combo = qobject_cast<SComboBox *>(open.first()->element(QStringLiteral("付款单位")));
  ASSERT_NE(combo, nullptr);
  const QPoint strip = combo->stripRect().center();
  QTest::mousePress(combo, Qt::LeftButton, {}, strip);
  QTest::mouseRelease(combo, Qt::LeftButton, {}, strip);
  EXPECT_TRUE(settle([&] { return combo->dropDownOpen(); }));
  ASSERT_TRUE(combo->dropDownOpen());
  DropDownWindow *list = combo->dropDownWindow();
  // The list gives no rectangle for a row, so y walks down until rowAt() answers 1, the second
  // row. That finds its top edge, and the click goes 4 pixels below it to land inside. Acme was
  // saved first and Globex next, so row 1 is Globex.
  int y = 0;
  while (y < list->height() && list->rowAt(y) != 1)
    ++y;
  ASSERT_LT(y, list->height()) << "no second row in the list";
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() / 3, y + 4));
  EXPECT_TRUE(settle([&] { return !combo->dropDownOpen(); }));
  EXPECT_FALSE(combo->dropDownOpen());
  EXPECT_EQ(combo->property("Value").toString().toStdString(), "Globex");
}

} // namespace
} // namespace tq::test
