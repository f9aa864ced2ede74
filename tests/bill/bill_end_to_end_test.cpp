/*
 * Runs a bill window through its whole life and checks the results outside it: the words placed in
 * the PDF and the rows stored in the database. The first fixture builds a template with print
 * positions, a default printer scheme and a table to save into; a second one adds a template of
 * amount fields on top of it. Tests open the window through the opener, set element values and run
 * commands by caption. The page settings step is replaced because its dialog is modal, while
 * drawing and printing run for real. A template must be complete in the database before its window
 * opens, since the window is built from those rows.
 */
#include "../print/pdf_words.h"

#include "bill/bill_commands.h"
#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "data/opener.h"
#include "elements/text/stextbox.h"
#include "platform/db/schema.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QPrinter>

#include <algorithm>
#include <cmath>

using namespace tq;
using namespace tq::bill;

namespace {

const QString T = QStringLiteral("进账单");
// 保存 and the save after 打印 put their rows for the template above in this table.
const QString Table = QStringLiteral("票据查询_进账单");

// A bill opened the way the gallery opens it, filled, saved, printed through
// the real composition and printer to a PDF printer, and started anew.
class BillEndToEndTest : public test::TemplateRowsFixture {
protected:
  // The window type is registered before a test asks the opener for it, and the printer exists
  // before the scheme that names it becomes the default.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    registerBillWindows();
    data::Session::current().setUser(1, data::kAdministrator);
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    addTemplate(T, 180, 80);
    PrinterScheme s = PrinterScheme::standard(QStringLiteral("Bills"));
    s.paperNumber = 9;
    ASSERT_TRUE(PrinterSchemes(db()).applyDefault(s));
    // Returns a closure that outlives this call, so the box and the callback are captured by
    // value. The box is in millimetres on paper, unlike the screen rectangle given to addElement.
    // The callback runs last and can override what is set here.
    const auto printAt = [](QRectF box, std::function<void(data::TemplateElement &)> more) {
      return [=](data::TemplateElement &e) {
        e.printLeft = box.x();
        e.printTop = box.y();
        e.printWidth = box.width();
        e.printHeight = box.height();
        e.printFont =
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=11");
        // Left and top alignment let the test expect a text's edge at the edge of its box, with no
        // allowance for the width of the text.
        e.mt[3] = QStringLiteral("0"); // left
        e.mt[4] = QStringLiteral("0"); // top
        more(e);
      };
    };
    addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), {20, 20, 300, 24},
               printAt({23.5, 12.25, 80, 8}, [](data::TemplateElement &) {}));
    addElement(T, QStringLiteral("编号"), QStringLiteral("编辑框"), {20, 60, 150, 24},
               printAt({120, 40.5, 50, 8}, [](data::TemplateElement &e) {
                 e.presetData = QStringLiteral("NO0001");
                 e.mt[0] = QStringLiteral("10"); // serial number
               }));
    // Columns carry the names of the elements whose values they receive. The counter column
    // records the order of saving, which storedSerials relies on.
    ASSERT_TRUE(db::createTable(
        db(), db::TableDef(Table, {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                   {QStringLiteral("收款人"), db::textType(255)},
                                   {QStringLiteral("编号"), db::textType(255)}})))
        << db().lastError().toStdString();
  }
  // Bill windows are deleted before the base fixture is torn down. They also hold a callback that
  // points at this fixture, so they must not outlive it.
  void TearDown() override {
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  // Opens the template by an open request instead of constructing the form, so registration and
  // lookup are exercised too. The checks here don't stop the test; when no window opened the
  // result is null, and callers assert on it before going on.
  FrmBill_BillForm *openFromGallery() {
    const data::OpenRequest r =
        data::OpenRequest::forTemplate(FrmBill_BillForm::windowName(), QStringLiteral("票据打印"), T);
    EXPECT_TRUE(data::Opener::instance().open(r));
    const QList<FrmBill_BillForm *> open = FrmBill_BillForm::openWindows();
    EXPECT_EQ(open.size(), 1);
    FrmBill_BillForm *f = open.isEmpty() ? nullptr : open.first();
    // 打印 asks for the page settings first. Returning true lets the job go on, and the counter
    // shows that the step was reached.
    if (f)
      // The page set-up dialog is modal; confirmed unchanged.
      f->commands().seams().printSettings = [this](const QString &) {
        ++settingsAsked;
        return true;
      };
    return f;
  }
  // Reads the value through the property system, so it works for any element type that has a Value
  // property. The name must belong to an element of the open template.
  QString value(FrmBill_BillForm *f, const QString &element) {
    return f->element(element)->property("Value").toString();
  }
  // Lists the saved serial numbers oldest first, so one comparison checks the number of rows,
  // their content and their order.
  QStringList storedSerials() {
    const db::Rows rows = *db().select(QStringLiteral("SELECT \"编号\" FROM \"%1\" ORDER BY ID").arg(Table));
    QStringList out;
    for (int i = 0; i < rows.size(); ++i)
      out << rows.value(i, 0).toString();
    return out;
  }
  // Starts at zero in each test, as GoogleTest builds a new fixture object for every one.
  int settingsAsked = 0;
};

} // namespace

// The serial number ties the steps together: the window opens with the preset NO0001, 保存 stores it
// and moves the field to NO0002, 打印 prints and stores NO0002, and 新开票 shows NO0003 with still two
// rows in the table.
TEST_F(BillEndToEndTest, FilledBillIsSavedPrintedWhereTheTemplatePutsItAndStartedAnew) {
  FrmBill_BillForm *f = openFromGallery();
  ASSERT_TRUE(f);
  EXPECT_EQ(value(f, QStringLiteral("编号")), QStringLiteral("NO0001"));
  f->element(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("Northwind"));

  // The answer is queued before the command runs, because 保存 ends in a message box that needs one.
  ui.answer(MsgAnswer::Ok);
  f->commands().CommandBars_Execute(0, QStringLiteral("保存"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  // Exactly one row is required here so that the single-value queries below can refer to no other
  // bill.
  ASSERT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(Table)).toInt(), 1);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"收款人\" FROM \"%1\"").arg(Table)).toString(),
            QStringLiteral("Northwind"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"编号\" FROM \"%1\"").arg(Table)).toString(),
            QStringLiteral("NO0001"));
  // Read before printing, since this is the number that has to appear on paper.
  const QString shownAfterSave = value(f, QStringLiteral("编号"));

  f->commands().CommandBars_Execute(0, QStringLiteral("打印"));
  EXPECT_EQ(settingsAsked, 1);
  ASSERT_EQ(ui.printJobs().size(), 1u);
  const auto &job = ui.printJobs().front();
  EXPECT_EQ(job.setup.printer, QStringLiteral("Bills"));
  // The scripted PDF printer is the program's own: its printable area.
  const std::unique_ptr<QPrinter> probe = printing::pdfDialogPrinter(job.setup);
  const PreviewEngine &engine = PreviewEngine::instance();
  const QList<test::PdfWord> words = test::pdfWords(job.outputPath);
  // Matches a whole word and returns the first hit, or null when the text was not printed. The
  // pointer refers into the word list, which must stay alive while it is used.
  const auto find = [&](const QString &text) -> const test::PdfWord * {
    for (const test::PdfWord &w : words)
      if (w.text == text)
        return &w;
    return nullptr;
  };
  // On paper a text's box starts exactly at its print left and top.
  const auto onGrid = [](double mm) { return mm; };
  // Word positions count from the edge of the paper, while print positions count from the
  // printable area plus the engine's margins. The corner of that area bridges the two.
  const QPointF origin = probe->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
  const test::PdfWord *payee = find(QStringLiteral("Northwind"));
  const test::PdfWord *serial = find(shownAfterSave);
  ASSERT_TRUE(payee);
  ASSERT_TRUE(serial) << shownAfterSave.toStdString();
  EXPECT_NEAR(payee->left, origin.x() + onGrid(engine.LeftMargin + 23.5), 0.05);
  EXPECT_NEAR(serial->left, origin.x() + onGrid(engine.LeftMargin + 120), 0.05);
  // Both top-aligned in one font: their tops lie as far apart as their boxes.
  EXPECT_NEAR(serial->top - payee->top, onGrid(engine.TopMargin + 40.5) - onGrid(engine.TopMargin + 12.25),
              0.05);
  // The distance above is 40.5 - 12.25 = 28.25 mm, and any offset between a box and the top of its
  // text cancels out, so 0.05 mm is enough. Here such an offset remains, hence the wider 1 mm.
  EXPECT_NEAR(payee->top, origin.y() + engine.TopMargin + 12.25, 1.0);

  // The save stepped the number; the printed bill was saved after printing.
  EXPECT_EQ(shownAfterSave, QStringLiteral("NO0002"));
  EXPECT_EQ(storedSerials(), (QStringList{"NO0001", "NO0002"}));

  // 新开票 steps past the stored number and stores nothing.
  f->commands().CommandBars_Execute(0, QStringLiteral("新开票"));
  EXPECT_EQ(value(f, QStringLiteral("编号")), QStringLiteral("NO0003"));
  EXPECT_EQ(storedSerials(), (QStringList{"NO0001", "NO0002"}));
}

// Cancelling in the template's own procedure must end the job silently: the settings step has
// already run by then, but nothing is printed, and the save that follows a print doesn't happen
// either.
TEST_F(BillEndToEndTest, CancelCodeInBeforePrintPrintsNothing) {
  data::TemplateHeader h = *data::TemplateHeader::load(db(), T);
  h.code = QStringLiteral("Sub BeforePrint()\r\n  My.CancelCode = True\r\nEnd Sub\r\n");
  // Saved before the window opens, so that the form loads the template with this procedure in it.
  ASSERT_TRUE(h.save(db()));
  FrmBill_BillForm *f = openFromGallery();
  ASSERT_TRUE(f);
  f->element(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("Northwind"));
  f->commands().CommandBars_Execute(0, QStringLiteral("打印"));
  EXPECT_EQ(settingsAsked, 1);
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << "cancelled, not failed";
  EXPECT_TRUE(ui.printJobs().empty());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(Table)).toInt(), 0);
}

namespace {

const QString M = QStringLiteral("支票");
const QString MTable = QStringLiteral("票据查询_支票");

// Inherits the printer, the default scheme and the window cleanup. The base template stays in the
// database beside this one but is not opened here.
class MoneyBillTest : public BillEndToEndTest {
protected:
  void SetUp() override {
    BillEndToEndTest::SetUp();
    addTemplate(M, 180, 80);
    // Unlike the base fixture's helper, this one leaves the alignment settings alone.
    const auto at = [](QRectF box, std::function<void(data::TemplateElement &)> more) {
      return [=](data::TemplateElement &e) {
        e.printLeft = box.x();
        e.printTop = box.y();
        e.printWidth = box.width();
        e.printHeight = box.height();
        e.printFont =
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=11");
        more(e);
      };
    };
    // In Tab order: 小写, 大写, 金额, 间隔, 日期.
    addElement(M, QStringLiteral("小写"), QStringLiteral("编辑框"), {20, 20, 200, 24},
               at({40, 10, 60, 8}, [](data::TemplateElement &e) {
                 // With this setting the field is expected to print 98765.43 as 98765, although
                 // the cents stay in its value.
                 e.mt[0] = QStringLiteral("11");
                 e.tab = 1;
               }));
    addElement(M, QStringLiteral("大写"), QStringLiteral("编辑框"), {20, 60, 300, 24},
               at({40, 20, 120, 8}, [](data::TemplateElement &e) {
                 // With this setting the same amount is expected in capitals, ending in 肆角叁分.
                 e.mt[0] = QStringLiteral("1");
                 e.tab = 2;
               }));
    addElement(M, QStringLiteral("金额"), QStringLiteral("金额明细"), {20, 100, 240, 40},
               at({40, 30, 60, 8}, [](data::TemplateElement &e) {
                 // The width of one digit cell in millimetres.
                 e.printCharSpace = 5;
                 e.tab = 3;
               }));
    addElement(M, QStringLiteral("间隔"), QStringLiteral("间隔框"), {20, 150, 300, 30},
               at({40, 45, 100, 8}, [](data::TemplateElement &e) {
                 // Again a cell width, but this element also leaves a gap between its cells.
                 e.printCharSpace = 8;
                 e.tab = 4;
               }));
    addElement(M, QStringLiteral("日期"), QStringLiteral("日期"), {20, 190, 200, 24},
               at({100, 10, 60, 8}, [](data::TemplateElement &e) { e.tab = 5; }));
    const auto num = db::columnType(db::JetType::Double);
    ASSERT_TRUE(db::createTable(
        db(), db::TableDef(MTable, {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                    {QStringLiteral("小写"), num},
                                    {QStringLiteral("大写"), num},
                                    {QStringLiteral("金额"), db::columnType(db::JetType::Currency)},
                                    {QStringLiteral("间隔"), num},
                                    {QStringLiteral("日期"), db::columnType(db::JetType::DateTime)}})))
        << db().lastError().toStdString();
  }
};

} // namespace

// A clerk fills the amounts, leaves the caret in one field and prints: the
// Tab that commits it puts the next element into editing (raw digits in a
// capitals field, amount cells without their money sign or seals), yet the
// bill carries every amount as its element shows it at rest, at its print
// place, and the bill saved after printing keeps it to the cent.
TEST_F(MoneyBillTest, AmountsPrintAsShownAtRestAtTheirPlacesAndAreSavedToTheCent) {
  // Opened directly because openFromGallery is tied to the other template.
  const data::OpenRequest r =
      data::OpenRequest::forTemplate(FrmBill_BillForm::windowName(), QStringLiteral("票据打印"), M);
  ASSERT_TRUE(data::Opener::instance().open(r));
  FrmBill_BillForm *f = FrmBill_BillForm::openWindows().first();
  f->commands().seams().printSettings = [](const QString &) { return true; };
  // Qt reports a focus widget only while a window of the program is active, so the window is
  // activated and the events are processed before any focus is set.
  f->activateWindow();
  QCoreApplication::processEvents();

  // Where the caret is left; the Tab takes it to the next element.
  for (const QString &left :
       {QStringLiteral("小写"), QStringLiteral("大写"), QStringLiteral("金额"), QStringLiteral("间隔")}) {
    SCOPED_TRACE(left.toStdString());
    // Values are set anew in each round because the same window serves all four.
    for (const QString &n : {QStringLiteral("小写"), QStringLiteral("大写"), QStringLiteral("金额")})
      f->element(n)->setProperty("Value", QStringLiteral("98765.43"));
    // Two digits shorter than the other amounts, which leaves two leading cells empty for the
    // seals.
    f->element(QStringLiteral("间隔"))->setProperty("Value", QStringLiteral("765.43"));
    f->element(QStringLiteral("日期"))->setProperty("Value", QStringLiteral("2026-12-18"));
    // A text box takes its input in an inner editor, so the focus goes there; the other elements
    // receive it directly.
    if (auto *box = qobject_cast<STextBox *>(f->element(left)))
      box->editBox()->setFocus();
    else
      f->element(left)->setFocus();
    QCoreApplication::processEvents();
    // Without the caret inside this element the round would not test what it is meant to, so it
    // stops here.
    ASSERT_TRUE(QApplication::focusWidget() && f->element(left)->isAncestorOf(QApplication::focusWidget()));

    // Jobs pile up over the rounds, so the count is compared with the one before, and the newest
    // job is taken from the back.
    const std::size_t jobs = ui.printJobs().size();
    f->commands().CommandBars_Execute(0, QStringLiteral("打印"));
    ASSERT_EQ(ui.printJobs().size(), jobs + 1);
    const auto &job = ui.printJobs().back();
    // The scripted PDF printer is the program's own: its printable area.
    const std::unique_ptr<QPrinter> probe = printing::pdfDialogPrinter(job.setup);
    const QPointF origin = probe->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    const PreviewEngine &engine = PreviewEngine::instance();
    const auto paperX = [&](double mm) { return origin.x() + engine.LeftMargin + mm; };
    const auto paperY = [&](double mm) { return origin.y() + engine.TopMargin + mm; };
    const QList<test::PdfWord> words = test::pdfWords(job.outputPath);
    QStringList texts;
    for (const test::PdfWord &w : words)
      texts << w.text;
    const auto find = [&](const QString &text) -> const test::PdfWord * {
      for (const test::PdfWord &w : words)
        if (w.text == text)
          return &w;
      return nullptr;
    };
    const QString all = texts.join(u' ');
    const test::PdfWord *capitals = find(QStringLiteral("玖万捌仟柒佰陆拾伍元肆角叁分"));
    ASSERT_TRUE(capitals) << all.toStdString();
    EXPECT_NEAR(capitals->left, paperX(40), 0.5);
    // This also catches the capitals field printed with its raw digits, which is the danger when
    // the Tab from 小写 puts it into editing.
    EXPECT_EQ(texts.count(QStringLiteral("98765.43")), 0) << "the number field shows no decimals";
    const test::PdfWord *number = find(QStringLiteral("98765"));
    ASSERT_TRUE(number) << all.toStdString();
    EXPECT_NEAR(number->left, paperX(40), 0.5);
    // Words on a line in order, each centred in its cell.
    const auto cells = [&](double top, double height) {
      // A word belongs to the line when its vertical middle lies inside the band. The bands used,
      // 30 to 38 mm and 45 to 53 mm, don't overlap each other or the other boxes.
      QList<const test::PdfWord *> line;
      for (const test::PdfWord &w : words)
        if ((w.top + w.bottom) / 2 > paperY(top) && (w.top + w.bottom) / 2 < paperY(top + height))
          line << &w;
      // Sorted by left edge so that the result doesn't depend on the order in which the PDF lists
      // its words.
      std::sort(line.begin(), line.end(), [](auto *a, auto *b) { return a->left < b->left; });
      return line;
    };
    // The digit cells: ￥ under 十万, each digit centred in its 5 mm cell.
    const QList<const test::PdfWord *> digits = cells(30, 8);
    QString shown;
    for (const test::PdfWord *w : digits)
      shown += w->text;
    ASSERT_EQ(shown, QStringLiteral("￥9876543")) << all.toStdString();
    // The sign stands in the fourth cell, centred at 40 + 3 * 5 + 2.5 = 57.5 mm, and the last
    // digit in the eleventh, at 92.5 mm.
    for (int k = 0; k < digits.size(); ++k)
      EXPECT_NEAR((digits[k]->left + digits[k]->right) / 2, paperX(40 + (3 + k) * 5 + 2.5), 0.5) << k;
    // The spacing box: seals in the empty cells, 8 mm cells 14.67 mm apart.
    const QList<const test::PdfWord *> spaced = cells(45, 8);
    shown.clear();
    for (const test::PdfWord *w : spaced)
      shown += w->text;
    ASSERT_EQ(shown, QStringLiteral("××柒陆伍肆叁")) << all.toStdString();
    // The gap of 20 on screen shrinks by the print width over the screen width, 100 / 300, to 6.67
    // mm. The first cell is centred at 44 mm and the seventh at 40 + 6 * 14.67 + 4 = 132 mm.
    for (int k = 0; k < spaced.size(); ++k)
      EXPECT_NEAR((spaced[k]->left + spaced[k]->right) / 2, paperX(40 + k * (8 + 20 * 100 / 300.0) + 4), 0.5)
          << k;
    const test::PdfWord *date = find(QStringLiteral("2026年12月18日"));
    ASSERT_TRUE(date);
    // The date is checked by its middle: a box 60 mm wide starting at 100 has its centre at 130
    // mm.
    EXPECT_NEAR((date->left + date->right) / 2, paperX(100 + 30), 0.5);
  }

  // Each printed bill was saved after printing, to the cent.
  const db::Rows rows =
      *db().select(QStringLiteral("SELECT \"小写\", \"大写\", \"金额\", \"间隔\" FROM \"%1\"").arg(MTable));
  // One row for each field in which the caret was left.
  ASSERT_EQ(rows.size(), 4);
  for (int i = 0; i < rows.size(); ++i) {
    // 小写 is included although it printed without decimals: the shortened display must not reach
    // the stored amount.
    for (int c = 0; c < 3; ++c)
      EXPECT_DOUBLE_EQ(rows.value(i, c).toDouble(), 98765.43) << i << c;
    EXPECT_DOUBLE_EQ(rows.value(i, 3).toDouble(), 765.43) << i;
  }
}

// After 保存 and 新开票 an emptied field shows its grey prompt again, as the
// window showed it when it opened.
TEST_F(BillEndToEndTest, NewBillShowsThePromptOfAnEmptiedField) {
  // The prompt is written to the template row before opening, as the window takes it from there.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 模板明细表 SET MT12 = '请输入收款人' WHERE 控件名称 = '收款人'")));
  FrmBill_BillForm *f = openFromGallery();
  ASSERT_TRUE(f);
  f->show();
  auto *payee = qobject_cast<STextBox *>(f->element(QStringLiteral("收款人")));
  ASSERT_TRUE(payee);
  // The editor holds the prompt as its text while the field is empty, so the editor's text and the
  // element's Value have to be checked separately.
  EXPECT_EQ(payee->editBox()->toPlainText(), QStringLiteral("请输入收款人"));
  payee->setProperty("Value", QStringLiteral("Northwind"));
  // The clerk in 编号: 保存 and 新开票 each move on by one field, and
  // 新开票 leaves the focus in 编号.
  qobject_cast<STextBox *>(f->element(QStringLiteral("编号")))->editBox()->setFocus();
  ui.answer(MsgAnswer::Ok);
  f->commands().CommandBars_Execute(0, QStringLiteral("保存"));
  f->commands().CommandBars_Execute(0, QStringLiteral("新开票"));
  // An element being edited need not show its prompt, so this is settled before the text is
  // compared.
  ASSERT_FALSE(payee->isEditing());
  // The prompt must stay mere display; taken as the value, it would be saved with the next bill.
  EXPECT_EQ(payee->Value(), QString());
  EXPECT_EQ(payee->editBox()->toPlainText(), QStringLiteral("请输入收款人"));
}
