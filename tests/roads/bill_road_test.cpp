// The bill road: a template of the office's, two bills typed and saved,
// the second previewed and printed to a PDF file, both found in the query
// window, the first opened again from it and changed.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "roads/road_fixture.h"
#include "roads/road_templates.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace tq::test {
namespace {

using RoadBill = RoadTest;

// Null when no bill form is open and also when there are several, so a stray second form makes the
// waits below fail. Those waits test for null first, or a missing front window could equal a
// missing bill.
bill::FrmBill_BillForm *openBill() {
  const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
  return open.size() == 1 ? open.first() : nullptr;
}

// One set of records is followed throughout: 保存 stores the first bill, printing stores the second,
// and the query window then leads back to the first, which is changed in place.
TEST_F(RoadBill, TwoBillsTypedPrintedFoundAndChanged) {
  {
    // The inner block drops this connection before the program logs in to the same file, with the
    // template already stored for the gallery to show.
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
  }
  ui_->addPdfFilePrinter();
  step(QStringLiteral("log in; the gallery shows 转账支票"));
  ASSERT_TRUE(logIn());
  library::GalleryCanvas *gallery = mainPage().drawPic();
  ASSERT_NE(gallery, nullptr);
  ASSERT_EQ(gallery->count(), 1);
  ASSERT_EQ(gallery->nameAt(0), ChequeTemplate::name());

  step(QStringLiteral("a double-click on 转账支票 in the gallery opens its bill in front"));
  const QPoint at = gallery->cellRect(0).center();
  // A real double-click begins with a plain click, so one is sent ahead of it at the same point.
  QTest::mouseClick(gallery, Qt::LeftButton, {}, at);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
  EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
  bill::FrmBill_BillForm *bill = openBill();
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(frontWindow(), bill);
  // These widgets belong to this one form. Once it is closed they must be looked up again on the
  // form that replaces it.
  QWidget *payee = bill->element(QStringLiteral("收款人"));
  QWidget *purpose = bill->element(QStringLiteral("用途"));
  ASSERT_TRUE(payee && purpose);

  // Clicks a button of the bill and waits until done holds.
  const auto click = [&](const QString &caption, const std::function<bool()> &done) {
    // The form is captured by reference, so after bill is set to the reopened form below, this
    // clicks the buttons of that one. An ASSERT here leaves the lambda, not the test.
    QAbstractButton *b = buttonIn(bill, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    ASSERT_TRUE(b->isEnabled()) << caption.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(settle(done)) << "what " << caption.toStdString() << " was clicked for did not happen";
  };
  // Puts the given SQL expression into the query and joins its value for each record in ID order,
  // so two bills read as Northwind/Rent|Contoso/Repairs. A record whose expression is NULL would
  // drop out, as group_concat skips NULLs.
  const auto stored = [&](const QString &sql) {
    return scalar(QStringLiteral("SELECT group_concat(v, '|') FROM (SELECT %1 AS v FROM [票据查询_转账支票] "
                                 "ORDER BY ID)")
                      .arg(sql))
        .toString()
        .toStdString();
  };

  step(QStringLiteral("the first bill typed, 保存"));
  typeInto(payee, QStringLiteral("Northwind"));
  typeInto(purpose, QStringLiteral("Rent"));
  ui_->answer(MsgAnswer::Ok); // 保存成功！
  click(QStringLiteral("保存"), [&] { return !ui_->messages().empty(); });
  EXPECT_EQ(ui_->lastMessage().text.toStdString(), "保存成功！");
  EXPECT_EQ(stored(QStringLiteral("收款人 || \'/\' || 用途")), "Northwind/Rent");

  step(QStringLiteral("新开票, the second bill typed"));
  // Waits for the payee to be empty, since typing adds to what a field holds: typed too early,
  // Contoso would land behind Northwind.
  click(QStringLiteral("新开票"), [&] { return payee->property("Value").toString().isEmpty(); });
  EXPECT_EQ(payee->property("Value").toString(), QString());
  typeInto(payee, QStringLiteral("Contoso"));
  typeInto(purpose, QStringLiteral("Repairs"));

  // The shipped account set saves a bill once it is printed.
  step(QStringLiteral("预览, 打印 in the preview, 打印 in 打印设置, the PDF file named: printed and saved"));
  const QString pdf = folder_.file(QStringLiteral("bill.pdf"));
  // The file name is queued before 预览 is clicked, because printing asks for it while the preview's
  // 打印 click is still being handled.
  ui_->answerSaveFile(pdf);
  bool previewed = false;
  // The acts are taken in the order they are queued. This one's click on 打印 brings up the settings
  // window, which the second act answers; 退出 is reached after that click has returned.
  atNextModal([&](QWidget *preview) {
    previewed = preview->objectName() == QStringLiteral("FrmPreview") ||
                QString::fromLatin1(preview->metaObject()->className()).contains(QLatin1String("Preview"));
    QAbstractButton *print = buttonIn(preview, QStringLiteral("打印"));
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
    QAbstractButton *quit = buttonIn(preview, QStringLiteral("退出"));
    ASSERT_NE(quit, nullptr);
    QTest::mouseClick(quit, Qt::LeftButton);
  });
  atNextModal([&](QWidget *settings) {
    ASSERT_EQ(settings->objectName(), QStringLiteral("Frm票据打印_打印设置"));
    QTest::mouseClick(buttonIn(settings, QStringLiteral("打印")), Qt::LeftButton);
  });
  // Both conditions are needed: the dialogs can all be answered before the print job is recorded.
  click(QStringLiteral("预览"), [&] { return dialogsAnswered() && !ui_->printJobs().empty(); });
  EXPECT_TRUE(previewed);
  EXPECT_EQ(pendingModalActs(), 0);
  ASSERT_EQ(ui_->printJobs().size(), 1u);
  const QList<PdfWord> words = pdfWords(pdf);
  // Each text is paired with the place the template gives its field, so a swap of payee and
  // purpose on paper would fail as well as a shift of more than 0.05 either way.
  for (auto [text, box] : {std::pair{QStringLiteral("Contoso"), ChequeTemplate::payeeBox()},
                           std::pair{QStringLiteral("Repairs"), ChequeTemplate::purposeBox()}}) {
    const QPointF ink = inkOf(words, text);
    EXPECT_NEAR(ink.x(), box.x(), 0.05) << text.toStdString();
    EXPECT_NEAR(ink.y(), box.y(), 0.05) << text.toStdString();
  }
  EXPECT_EQ(pdfPageCount(pdf), 1);
  // 保存 was not clicked for the second bill, so its record comes from the printing.
  EXPECT_EQ(stored(QStringLiteral("收款人 || \'/\' || 用途")), "Northwind/Rent|Contoso/Repairs");

  // A record opens into the bill form only while no bill form is open.
  step(QStringLiteral("退出 the bill; 票据查询 in the task panel lists both bills"));
  click(QStringLiteral("退出"), [] { return bill::FrmBill_BillForm::openWindows().isEmpty(); });
  EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
  clickTask(QStringLiteral("票据查询"), [&] { return inFront<query::FrmBill_Query>(); });
  auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(query, nullptr) << (frontWindow() ? frontWindow()->metaObject()->className() : "none");
  ASSERT_EQ(query->gridModel()->rowCount(), 2);
  const int payeeColumn = query->gridModel()->columnOf(QStringLiteral("收款人"));
  EXPECT_EQ(query->gridModel()->cellText(0, payeeColumn), QStringLiteral("Northwind"));
  EXPECT_EQ(query->gridModel()->cellText(1, payeeColumn), QStringLiteral("Contoso"));

  step(QStringLiteral("a double-click on the first row brings the bill to the front with it"));
  {
    SheetView *grid = query->grid();
    // shownRow() turns record 0 into the row where the grid shows it. visualRect() answers in
    // viewport coordinates, which is why the clicks go to the viewport and not to the grid itself.
    const QPoint cell = grid->visualRect(grid->model()->index(grid->shownRow(0), payeeColumn)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
  }
  // The earlier pointer is to the form closed by 退出, so the form, and below it the payee, are
  // fetched afresh before being used.
  bill = openBill();
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(frontWindow(), bill);
  payee = bill->element(QStringLiteral("收款人"));
  ASSERT_NE(payee, nullptr);
  EXPECT_EQ(payee->property("Value").toString().toStdString(), "Northwind");

  step(QStringLiteral("the payee changed, 下一, Yes to the save question, 覆盖"));
  // Without this the messages of the first save would still be in messageTexts() and the exact
  // comparison below would fail.
  ui_->clearRecords();
  // The text goes behind what is there: Northwind becomes NorthwindX.
  typeInto(payee, QStringLiteral("X"));
  ui_->answer(MsgAnswer::Yes);
  // Yes answers the save question, which is a message; the choice that follows is a window of its
  // own and needs its own act. 覆盖 writes over the opened record instead of adding one.
  atNextModal([&](QWidget *choice) {
    QAbstractButton *cover = buttonIn(choice, QStringLiteral("覆盖"));
    ASSERT_NE(cover, nullptr) << choice->metaObject()->className();
    QTest::mouseClick(cover, Qt::LeftButton);
  });
  click(QStringLiteral("下一"), [&] { return dialogsAnswered(); });
  EXPECT_EQ(pendingModalActs(), 0);
  // The exact match also shows that no further message followed the question, such as the one 保存
  // gives.
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "数据已修改,是否保存？");
  EXPECT_EQ(stored(QStringLiteral("收款人 || \'/\' || 用途")), "NorthwindX/Rent|Contoso/Repairs");
  // A count of 2 shows that the change did not become a third bill.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [票据查询_转账支票]")).toInt(), 2);
  // 下一 still does its own work after the save: the same field in the same form now shows the
  // second bill.
  EXPECT_EQ(payee->property("Value").toString().toStdString(), "Contoso");
}

} // namespace
} // namespace tq::test
