/*
 * Prints an open bill into a preview engine: the opener creates the form by window name,
 * BillPageLink presents it to BillPage, and DrawPrt either refuses or fills the engine. The bill
 * windows are registered before each test because the opener is given just that name.
 */
#include "bill/bill_page_link.h"
#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "data/opener.h"
#include "print/composition/bill_page.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"
#include "support/template_rows_fixture.h"

using namespace tq;
using namespace tq::bill;

namespace {

class BillPageLinkTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    registerBillWindows();
  }
  void TearDown() override {
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
};

} // namespace

TEST_F(BillPageLinkTest, AnOpenBillIsLaidOutOnceEveryRequiredFieldIsFilled) {
  const QString t = QStringLiteral("转账支票");
  addTemplate(t, 200, 90);
  ASSERT_TRUE(PrinterSchemes(db()).applyDefault(PrinterScheme::standard(QStringLiteral("Bills"))));
  addElement(t, QStringLiteral("备注"), QStringLiteral("编辑框"), {10, 10, 200, 30});
  // The print position differs from the one on screen, so the X of 30 checked at the end can come
  // from printLeft but not from the rectangle's 10.
  addElement(t, QStringLiteral("收款人"), QStringLiteral("编辑框"), {10, 50, 200, 30},
             [](data::TemplateElement &e) {
               e.required = 1;
               e.printLeft = 30;
               e.printTop = 20;
               e.printWidth = 60;
               e.printHeight = 8;
             });
  ASSERT_TRUE(
      data::Opener::instance().openTemplate(FrmBill_BillForm::windowName(), t, QStringLiteral("票据打印")));
  ASSERT_EQ(FrmBill_BillForm::openWindows().size(), 1);
  FrmBill_BillForm &form = *FrmBill_BillForm::openWindows().front();
  BillPageLink link(form);
  PreviewEngine engine;

  ui.answer(MsgAnswer::Ok);
  EXPECT_EQ(BillPage(link, db()).DrawPrt(engine), BillPage::Result::Incomplete);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("[收款人]已设置了必填,请输入数据！"));
  // The same engine is used for the second attempt, so a refused one must leave it untouched.
  EXPECT_TRUE(engine.Caption.isEmpty());

  form.element(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("Northwind"));
  EXPECT_EQ(BillPage(link, db()).DrawPrt(engine), BillPage::Result::Drawn);
  EXPECT_EQ(engine.Caption, QStringLiteral("打印预览 - 单票打印 - 转账支票"));
  EXPECT_FLOAT_EQ(engine.PageHeight, 90);
  // 备注 was never filled in but still yields a text, which puts 收款人, added second, at index 1.
  ASSERT_EQ(engine.texts().size(), 2);
  EXPECT_EQ(engine.texts()[1].Text, QStringLiteral("Northwind"));
  EXPECT_FLOAT_EQ(engine.texts()[1].X, 30);
}
