/*
 * Checks how a custom paper size becomes a numbered form that can be selected, printed on, looked
 * up by name or size and deleted. The forms live in a registry shared by the whole process, so the
 * fixture empties it around every test. Most tests add a form through one scripted printer's
 * current selection and then ask the registry, the helpers or a print job what became of it. The
 * last two cover the sideways offset for the paper feed and the dialog that creates a form.
 */
#include "platform/printing/paper_forms.h"
#include "platform/printing/paper_numbers.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/custom_paper.h"
#include "print/settings/paper_form_helpers.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using printing::FormRegistry;

class PaperForms : public ::testing::Test {
protected:
  // This body runs after the members below are initialised, so the printers exist by now and the
  // registry is emptied just before the test starts.
  PaperForms() { FormRegistry::instance().clear(); }
  ~PaperForms() override { FormRegistry::instance().clear(); }

  // Returns a value merely so that a member initialiser can call it.
  bool install() {
    printing::PrinterInfo dotMatrix;
    dotMatrix.name = QStringLiteral("LQ");
    dotMatrix.isDefault = true;
    dotMatrix.paperSizes = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};
    dotMatrix.defaultPaper = QPageSize(QPageSize::A4);
    ui.addPrinter(dotMatrix);
    ui.addPdfPrinter(QStringLiteral("Wide"), folder.file(QStringLiteral("wide.pdf")), false); // offers A3
    return true;
  }
  QList<printing::PaperForm> forms() {
    return FormRegistry::instance().forms(*printing::findPrinter(ui.printers(), printer.DeviceName()));
  }

  test::ScriptedUi ui;
  test::TempFolder folder;
  // Members are initialised in the order they are declared: ui and folder must come before this
  // line, and printer after it, so that the printers are there when CurrentPrinter is constructed.
  bool installed = install();
  CurrentPrinter printer;
};

TEST_F(PaperForms, ASizeThePrinterOffersIsSelectedAndANewSizeIsAddedOnceAsANumberedForm) {
  // The result is 1 when an existing size was selected, 2 when a form was added and 0 when it was
  // refused. Sizes are in thousandths of a millimetre, so 210000 x 297000 is A4; the size decides
  // here, and the unknown name adds nothing.
  EXPECT_EQ(
      AddCustomPaper::SetCustomPaper(QStringLiteral("票"), {210000, 297000}, {0, 0, 210000, 297000}, printer),
      1);
  EXPECT_TRUE(FormRegistry::instance().userForms().isEmpty());
  EXPECT_EQ(printer.PaperSize(), printing::kPaperA4);

  EXPECT_EQ(AddCustomPaper::SetCustomPaper(QStringLiteral("支票"), {210000, 101600}, {0, 0, 210000, 101600},
                                           printer),
            2);
  ASSERT_EQ(FormRegistry::instance().userForms().size(), 1);
  const printing::PaperForm form = FormRegistry::instance().userForms().front();
  EXPECT_EQ(form.name, QStringLiteral("支票"));
  // The first form added to an emptied registry gets 256.
  EXPECT_EQ(form.number, 256);
  EXPECT_EQ(printer.PaperSize(), 256);
  EXPECT_TRUE(printing::paperOfNumber(256).isEquivalentTo(form.pageSize()));
  // The lookup works both ways: 101.6 mm must match the stored 101600 and lead back to the same
  // number.
  EXPECT_EQ(printing::paperNumber(QPageSize(QSizeF(210, 101.6), QPageSize::Millimeter)), 256);
  EXPECT_EQ(AddCustomPaper::SetCustomPaper(QStringLiteral("支票"), {210000, 101600}, {0, 0, 210000, 101600},
                                           printer),
            1);

  // A taken name on another size: told, and 0; a later call is not affected.
  ui.answer(MsgAnswer::Ok);
  EXPECT_EQ(
      AddCustomPaper::SetCustomPaper(QStringLiteral("支票"), {100000, 50000}, {0, 0, 100000, 50000}, printer),
      0);
  EXPECT_EQ(ui.lastMessage().text,
            QStringLiteral("添加自定义纸张出错,系统已存在相应名称的自定义纸张,请删除后再添加"));
  EXPECT_EQ(
      AddCustomPaper::SetCustomPaper(QStringLiteral("收据"), {100000, 50000}, {0, 0, 100000, 50000}, printer),
      2);
  // The refused call above used up no number, so this form follows 256 directly.
  EXPECT_EQ(FormRegistry::instance().userForms().back().number, 257);

  // Two forms of one size: the later one is found.
  FormRegistry::instance().add(*printing::findPrinter(ui.printers(), QStringLiteral("LQ")),
                               QStringLiteral("收据2"), 100000, 50000);
  QString name;
  // Positions count from 1 through the printer's own papers and then the added forms: A4, Letter,
  // 支票, 收据, 收据2. Both 收据 forms match the size, at 4 and 5, and 5 wins.
  EXPECT_EQ(AddCustomPaper::FindFormBySize(*printing::findPrinter(ui.printers(), QStringLiteral("LQ")),
                                           {100000, 50000}, name),
            5);
  EXPECT_EQ(name, QStringLiteral("收据2"));
}

TEST_F(PaperForms, ABillPrintsOnItsPaperFormByNumber) {
  ASSERT_EQ(AddCustomPaper::SetCustomPaper(QStringLiteral("支票"), {210000, 101600}, {0, 0, 210000, 101600},
                                           printer),
            2);
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kSingleBillPrefix + QStringLiteral("支票");
  // The form was added through the default printer LQ, but the job goes to Wide and still gets the
  // 210 x 101.6 mm paper from the number 256.
  engine.DeviceName = QStringLiteral("Wide");
  engine.PaperSize = 256;
  engine.Orientation = 1;
  engine.Copies = 1;
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  EXPECT_TRUE(ui.printJobs().front().setup.paper.isEquivalentTo(
      QPageSize(QSizeF(210, 101.6), QPageSize::Millimeter)));
}

TEST_F(PaperForms, NumberPrtFindsAFormByItsExactNameAndDelPrtFormDeletesItUnlessAQueryWindowIsOpen) {
  // NumberPrt gives a position counted from 1, not the form's number, and 0 when no name matches.
  // Case counts, so "a4" is not found.
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("A4"), printer), 1);
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("a4"), printer), 0);
  ASSERT_EQ(AddCustomPaper::SetCustomPaper(QStringLiteral("Cheque"), {210000, 101600}, {}, printer), 2);
  // Third, after A4 and Letter, although the form's number would be 256.
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("Cheque"), printer), 3);
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("CHEQUE"), printer), 0);

  // The flag says that a query window is open. The form then stays, and the check at the end shows
  // that this happens without a message.
  PaperFormHelpers::DelPrtForm(QStringLiteral("Cheque"), true, printer);
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("Cheque"), printer), 3);
  PaperFormHelpers::DelPrtForm(QStringLiteral("Cheque"), false, printer);
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("Cheque"), printer), 0);
  PaperFormHelpers::DelPrtForm(QStringLiteral("A4"), false, printer); // the printer's own paper stays
  EXPECT_EQ(PaperFormHelpers::NumberPrt(QStringLiteral("A4"), printer), 1);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PaperForms, MovePaperWidthFromTheWidestPaperAndTheFeedPosition) {
  CurrentPrinter wide;
  ASSERT_TRUE(wide.select(QStringLiteral("Wide")));
  struct Case {
    CurrentPrinter *printer;
    QString position;
    double pageHeight;
    int offset;
  };
  // The offset is the paper width less the page height for 靠左, half of that for 居中 and 0
  // otherwise. These rows fit widths of 210 for LQ and 297 for Wide. Fractions are cut towards
  // zero: (297 - 100) / 2 = 98.5 gives 98, and (210 - 297) / 2 = -43.5 gives -43.
  const Case cases[] = {
      {&printer, QStringLiteral("靠左"), 100, 110},
      {&printer, QStringLiteral("居中"), 100, 55},
      {&printer, QStringLiteral("靠右"), 100, 0},
      {&wide, QStringLiteral("靠左"), 100, 197},
      {&wide, QStringLiteral("居中"), 100, 98},
      {&wide, QStringLiteral("靠右"), 100, 0},
      {&printer, QStringLiteral("靠左"), 297, -87},
      {&printer, QStringLiteral("居中"), 297, -43},
      {&printer, QStringLiteral("正向"), 100, 0},
      {&printer, QStringLiteral("靠左"), 101.5, 108}, // 108.5 -> 108
  };
  for (const Case &c : cases)
    EXPECT_EQ(PaperFormHelpers::MovePaperWidth(c.position, c.pageHeight, *c.printer), c.offset)
        << c.position.toStdString() << " " << c.pageHeight;

  // From the template's own row.
  test::AccountSetFixture set;
  ASSERT_TRUE(set.db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据模板名称, 进纸位置, 页高) VALUES ('支票', '居中', 100)")));
  EXPECT_EQ(PaperFormHelpers::MovePaperWidth(set.db(), QStringLiteral("支票"), wide), 98);
  // A template without a row gives no offset rather than an error.
  EXPECT_EQ(PaperFormHelpers::MovePaperWidth(set.db(), QStringLiteral("无此模板"), wide), 0);
}

TEST_F(PaperForms, CustomPaperDialogAddsANamedPaperAndSaysWhatItMade) {
  CustomPaperForm dialog;
  dialog.Activate();
  // The answer is queued first, because the message is raised and answered inside ok().
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(dialog.ok(printer));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("自定义打印纸名称不能为空！"));

  dialog.name = QStringLiteral("支票");
  dialog.height = QStringLiteral("101.6");
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(dialog.ok(printer));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("新建成功！"));
  // The test sets no width, so the 210 mm is the dialog's own starting value.
  EXPECT_EQ(dialog.ResultDlg, QStringLiteral("支票 - 210 mm X 101.6 mm"));
  EXPECT_EQ(FormRegistry::instance().userForms().front().height, 101600);

  // The same size again selects the form: the dialog closes with no result.
  dialog.Activate();
  EXPECT_TRUE(dialog.ok(printer));
  EXPECT_TRUE(dialog.ResultDlg.isEmpty());
}

} // namespace
} // namespace tq
