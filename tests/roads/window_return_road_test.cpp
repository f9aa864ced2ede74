// The way back: a window the clerk closes gives the front back to the
// window the clerk came from, however the windows were opened.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "designer/frame/frm_bill_designer.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "roads/road_fixture.h"
#include "roads/road_templates.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QTest>

#include <functional>
#include <vector>

namespace tq::test {
namespace {

using RoadReturn = RoadTest;

QString nameOf(const QWidget *w) {
  return w ? w->metaObject()->className() + QStringLiteral(" ") + w->windowTitle() : QStringLiteral("none");
}

TEST_F(RoadReturn, ClosingAWindowBringsBackTheOneItWasOpenedFrom) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (收款人, 用途) VALUES ('Alpha', 'Rent')")));
  }
  ui_->addPdfFilePrinter();
  step(QStringLiteral("log in"));
  ASSERT_TRUE(logIn());
  library::GalleryCanvas *gallery = mainPage().drawPic();
  ASSERT_EQ(gallery->count(), 1);
  const QPoint cheque = gallery->cellRect(0).center();

  // Clicks a button of the window, then waits until done holds.
  const auto clickIn = [&](QWidget *window, const QString &caption, const std::function<bool()> &done) {
    QAbstractButton *b = buttonIn(window, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString() << " in " << nameOf(window).toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(settle(done)) << "what " << caption.toStdString() << " was clicked for did not happen";
  };
  // The one bill form is open, in front.
  const auto billInFront = [&] {
    const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
    return open.size() == 1 && frontWindow() == open.first();
  };
  // What the clerk does in the window in front to open the next one.
  const std::function<void()> galleryBill = [&] {
    QTest::mouseClick(gallery, Qt::LeftButton, {}, cheque);
    QTest::mouseDClick(gallery, Qt::LeftButton, {}, cheque);
    EXPECT_TRUE(settle(billInFront));
  };
  const std::function<void()> taskQuery = [&] {
    QTest::mouseClick(gallery, Qt::LeftButton, {}, cheque);
    clickTask(QStringLiteral("票据查询"), [&] { return inFront<query::FrmBill_Query>(); });
  };
  const std::function<void()> taskDesigner = [&] {
    QTest::mouseClick(gallery, Qt::LeftButton, {}, cheque);
    clickTask(QStringLiteral("票据设计"), [&] { return inFront<designer::FrmBill_Designer>(); });
  };
  const std::function<void()> billQuery = [&] {
    clickIn(frontWindow(), QStringLiteral("票据查询"), [&] { return inFront<query::FrmBill_Query>(); });
  };
  const std::function<void()> queryRow = [&] {
    auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
    ASSERT_NE(query, nullptr) << nameOf(frontWindow()).toStdString();
    SheetView *grid = query->grid();
    const int payee = query->gridModel()->columnOf(QStringLiteral("收款人"));
    const QPoint cell = grid->visualRect(grid->model()->index(grid->shownRow(0), payee)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(settle(billInFront));
  };

  struct Road {
    const char *what;
    std::vector<std::function<void()>> opens;
  };
  const Road roads[] = {
      {"a bill from the gallery, 票据查询 on its toolbar", {galleryBill, billQuery}},
      {"票据查询 in the task panel, a double-click on a bill", {taskQuery, queryRow}},
      {"票据设计 in the task panel", {taskDesigner}},
  };
  for (const Road &road : roads) {
    // Each window opened comes to the front over the one it was opened from.
    QList<QWidget *> cameFrom;
    for (size_t i = 0; i < road.opens.size(); ++i) {
      step(QStringLiteral("%1: opening step %2").arg(QString::fromUtf8(road.what)).arg(i + 1));
      QWidget *before = frontWindow();
      road.opens[i]();
      ASSERT_NE(frontWindow(), before);
      cameFrom << before;
    }
    // 退出 in each, last first: the window it came from is in front again.
    while (!cameFrom.isEmpty()) {
      QWidget *closing = frontWindow();
      step(QStringLiteral("%1: 退出 in %2").arg(QString::fromUtf8(road.what), nameOf(closing)));
      QWidget *back = cameFrom.takeLast();
      clickIn(closing, QStringLiteral("退出"), [&] { return frontWindow() == back; });
      EXPECT_EQ(frontWindow(), back) << "in front: " << nameOf(frontWindow()).toStdString()
                                     << ", expected: " << nameOf(back).toStdString();
      if (frontWindow() != back)
        return; // the rest of the road would start from the wrong window
    }
  }
  EXPECT_EQ(frontWindow(), static_cast<QWidget *>(&mainPage()));

  step(QStringLiteral("a bill from the gallery, 预览, 退出 in the preview: the bill is in front"));
  galleryBill();
  QWidget *bill = frontWindow();
  atNextModal([&](QWidget *preview) {
    clickIn(preview, QStringLiteral("退出"), [preview] { return !preview->isVisible(); });
  });
  clickIn(bill, QStringLiteral("预览"), [&] { return dialogsAnswered() && frontWindow() == bill; });
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(frontWindow(), bill) << "in front: " << nameOf(frontWindow()).toStdString();
}

} // namespace
} // namespace tq::test
