// The query road: the office's bills listed, three of them picked and
// printed in one continuous run to a PDF file.
#include "app/main_frm.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "print/preview/frm_preview.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "roads/road_fixture.h"
#include "roads/road_templates.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace tq::test {
namespace {

using RoadQuery = RoadTest;

TEST_F(RoadQuery, ThreePickedBillsPrintInOneContinuousRun) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    for (const char *payee : {"Alpha", "Bravo", "Charlie", "Delta"})
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (收款人, 用途) VALUES (?, 'Rent')"),
                          {QString::fromUtf8(payee)}));
  }
  ui_->addPdfFilePrinter();
  step(QStringLiteral("log in, 转账支票 picked in the gallery, 票据查询"));
  ASSERT_TRUE(logIn());
  library::GalleryCanvas *gallery = mainPage().drawPic();
  QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->cellRect(0).center());
  clickTask(QStringLiteral("票据查询"));
  auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(query->gridModel()->rowCount(), 4);

  step(QStringLiteral(
      "rows 2 to 4 picked with a click and a shift-click, 连续套打, 选定, 预览: a page for each"));
  SheetView *grid = query->grid();
  const int payee = query->gridModel()->columnOf(QStringLiteral("收款人"));
  const auto cell = [&](int row) {
    return grid->visualRect(grid->model()->index(grid->shownRow(row), payee)).center();
  };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(3));
  const QString pdf = folder_.file(QStringLiteral("run.pdf"));
  ui_->answerSaveFile(pdf);
  atNextModal([&](QWidget *dialog) {
    for (QRadioButton *r : dialog->findChildren<QRadioButton *>())
      if (r->text() == QStringLiteral("选定"))
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(4, r->height() / 2));
    auto *printer = dialog->findChild<QComboBox *>(QStringLiteral("CmbPrinter"));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->currentText().toStdString(), "PDF 文件");
    ASSERT_NE(buttonIn(dialog, QStringLiteral("预览")), nullptr);
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("预览")), Qt::LeftButton);
    // Back from the preview, the run's window stays for another go.
    if (dialog->isVisible())
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
  });
  QStringList previewed;
  int pages = 0;
  std::function<void(QWidget *)> previewAct = [&](QWidget *w) {
    auto *preview = qobject_cast<FrmPreview *>(w);
    ASSERT_NE(preview, nullptr) << w->metaObject()->className();
    pages = preview->controller().engine().PageCount;
    for (const TextRecord &t : preview->controller().engine().texts())
      previewed << QString::number(t.PageNum) + QLatin1Char(':') + t.Text;
    atNextModal([&](QWidget *settings) {
      ASSERT_EQ(settings->objectName().toStdString(), "Frm票据打印_打印设置");
      QTest::mouseClick(buttonIn(settings, QStringLiteral("打印")), Qt::LeftButton);
    });
    QTest::mouseClick(buttonIn(preview, QStringLiteral("打印")), Qt::LeftButton);
    if (preview->isVisible())
      QTest::mouseClick(buttonIn(preview, QStringLiteral("退出")), Qt::LeftButton);
  };
  // The run's progress may show while the pages are made; it goes by itself.
  atNextModal([&](QWidget *w) {
    if (w->windowTitle() == QStringLiteral("生成连续套打"))
      atNextModal(previewAct);
    else
      previewAct(w);
  });
  // 操作 → 连续套打 in the window's menu.
  QAction *run = nullptr;
  for (QMenu *menu : query->findChildren<QMenu *>())
    for (QAction *a : menu->actions())
      if (a->text().remove(QLatin1Char('&')) == QStringLiteral("连续套打"))
        run = a;
  ASSERT_NE(run, nullptr);
  run->trigger();
  settle();
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(pages, 3);
  ASSERT_EQ(pdfPageCount(pdf), 3);
  const QList<PdfWord> words = pdfWords(pdf);
  int page = 0;
  for (const char *name : {"Bravo", "Charlie", "Delta"}) {
    const QPointF ink = inkOf(words, QString::fromUtf8(name), ++page);
    EXPECT_NEAR(ink.x(), ChequeTemplate::payeeBox().x(), 0.05) << name;
    EXPECT_NEAR(ink.y(), ChequeTemplate::payeeBox().y(), 0.05) << name;
  }
  for (const char *want : {"0:Bravo", "1:Charlie", "2:Delta"})
    EXPECT_TRUE(previewed.contains(QString::fromUtf8(want)))
        << want << " in " << previewed.join('|').toStdString();
}

} // namespace
} // namespace tq::test
