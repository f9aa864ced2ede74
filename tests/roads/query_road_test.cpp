// The query road: the office's bills listed, three of them picked and
// printed in one continuous run to a PDF file.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "data/session.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "platform/controls/status_bar.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui_service.h"
#include "print/preview/frm_preview.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "roads/road_fixture.h"
#include "roads/road_templates.h"
#include "support/account_set_fixture.h"
#include "support/db_pages.h"
#include "support/grab.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <utility>

namespace tq::test {
namespace {

// The filter dialog's box of the first condition row under the column label
// with this caption ("内容：", "比较关系：", "比较值："), where a clerk types.
QComboBox *firstConditionBox(QWidget *dialog, const QString &label);

// Drives the query window by mouse and keys. What happens inside a dialog is queued with
// atNextModal before the click that opens it, because a dialog runs its own loop and the opening
// click may not come back until it is closed. After such a click the tests wait for
// dialogsAnswered and check that pendingModalActs is 0: a dialog that never came up leaves its act
// in the queue and is noticed there.
class RoadQuery : public RoadTest {
protected:
  // Logged in, 转账支票 picked in the gallery, the task clicked: the query
  // window it brings to the front, or null.
  query::FrmBill_Query *openChequesBy(const QString &task) {
    // A method that returns a value cannot use ASSERT_TRUE, which needs a void return. The failure
    // is recorded by hand, and the null makes the caller stop.
    if (!logIn()) {
      ADD_FAILURE() << "the log-in failed";
      return nullptr;
    }
    library::GalleryCanvas *gallery = mainPage().drawPic();
    // The template has to be picked before the task is clicked, since the task opens for what is
    // picked. Cell 0 is the first picture of the gallery.
    QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->cellRect(0).center());
    clickTask(task, [&] { return inFront<query::FrmBill_Query>(); });
    // If some other window is in front, the cast gives null, so the caller's ASSERT_NE covers a
    // task that opened the wrong window as well as one that opened none.
    return qobject_cast<query::FrmBill_Query *>(frontWindow());
  }
  // 过滤 on the toolbar: 用途 = `purpose` typed into the first condition, Enter.
  void filterByPurpose(query::FrmBill_Query *query, const QString &purpose) {
    // An ASSERT inside the act leaves the act alone, not the method or the test around it. That is
    // why the outcome is checked again after the click on 过滤.
    atNextModal([&](QWidget *dialog) {
      ASSERT_EQ(dialog->objectName().toStdString(), "Frm公共_过滤");
      typeInto(firstConditionBox(dialog, QStringLiteral("内容：")), QStringLiteral("用途"));
      typeInto(firstConditionBox(dialog, QStringLiteral("比较关系：")), QStringLiteral("="));
      typeInto(firstConditionBox(dialog, QStringLiteral("比较值：")), purpose);
      // The key goes to whatever has the focus after the last typing, so the value must be the
      // last of the three boxes filled in.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      EXPECT_TRUE(settle([&] { return !dialog->isVisible(); })) << "Enter did not apply the filter";
      // Still up means Enter did not apply the filter: the dialog is left so
      // the road fails on the list, not in the dialog's loop.
      if (dialog->isVisible())
        QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
    });
    QTest::mouseClick(buttonIn(query, QStringLiteral("过滤")), Qt::LeftButton);
    // settle waits for the condition and reports whether it came true; it stops nothing by itself,
    // so the test goes on to compare the list even when the dialog went wrong.
    EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
    EXPECT_EQ(pendingModalActs(), 0);
  }
  // What the run's preview shows, and the print from it: 打印 in the
  // preview, 打印 in 打印设置, then the PDF file's save dialog (queued by the
  // caller). The run's progress may show while the pages are made; it goes
  // by itself.
  struct Previewed {
    int pages = 0;
    QStringList texts; // "page:text", pages from 0
    QString status;    // the preview's status line after the print
  };
  // Queues the acts for the preview and returns at once; `seen` is filled later, while the dialogs
  // run. The caller must keep it alive until dialogsAnswered holds and read it only then. Acts are
  // taken in the order queued, so this comes after the act for the 连续套打 dialog and before the
  // click that starts the run.
  void expectPreviewThenPrint(Previewed &seen) {
    // `seen` is held by reference and the act itself is copied into the one queued below, because
    // this local is gone by the time the preview opens.
    auto previewAct = [this, &seen](QWidget *w) {
      auto *preview = qobject_cast<FrmPreview *>(w);
      ASSERT_NE(preview, nullptr) << w->metaObject()->className();
      // Pages and texts are taken before 打印 is pressed, so they tell what the preview showed and
      // not what printing left behind.
      seen.pages = preview->controller().engine().PageCount;
      for (const TextRecord &t : preview->controller().engine().texts())
        seen.texts << QString::number(t.PageNum) + QLatin1Char(':') + t.Text;
      // Queued only now, with the preview already up, so that the next modal window is the
      // settings dialog which the click below opens.
      atNextModal([](QWidget *settings) {
        ASSERT_EQ(settings->objectName().toStdString(), "Frm票据打印_打印设置");
        QTest::mouseClick(buttonIn(settings, QStringLiteral("打印")), Qt::LeftButton);
      });
      QTest::mouseClick(buttonIn(preview, QStringLiteral("打印")), Qt::LeftButton);
      // Read after the print and before 退出 closes the window. Without a status bar the text stays
      // empty, and a test comparing it with the file's path fails.
      if (preview->statusBar())
        seen.status = preview->statusBar()->paneText(0);
      grabWidget(preview, QStringLiteral("preview_after_print_to_file"));
      if (preview->isVisible())
        QTest::mouseClick(buttonIn(preview, QStringLiteral("退出")), Qt::LeftButton);
    };
    // The progress window, if it shows, uses up this act, so the preview's act is queued again for
    // the window after it. One progress window is stepped over this way; a second would reach
    // previewAct and fail its cast.
    atNextModal([this, previewAct](QWidget *w) {
      if (w->windowTitle() == QStringLiteral("生成连续套打"))
        atNextModal(previewAct);
      else
        previewAct(w);
    });
  }
};

// The query window's menu item with this caption (commands that live only
// in the menu are reached there).
QAction *menuItem(QWidget *window, const QString &caption) {
  // findChildren goes down through the whole tree, so submenus are searched too. The first match
  // wins. `text()` returns a copy, so removing the & of the shortcut letter leaves the action
  // itself as it was; the rest of the caption must match exactly.
  for (QMenu *menu : window->findChildren<QMenu *>())
    for (QAction *a : menu->actions())
      if (a->text().remove(QLatin1Char('&')) == caption)
        return a;
  return nullptr;
}

// The column's texts as the grid shows them, top to bottom.
QString shownColumn(query::FrmBill_Query *query, const QString &field) {
  // The column number comes from the query's own model, the rows from the model the grid displays,
  // so sorting and filtering show in the result. Empty cells keep their place: three bills with
  // nothing in the column give "||".
  const int column = query->gridModel()->columnOf(field);
  QAbstractItemModel *shown = query->grid()->model();
  QStringList out;
  for (int r = 0; r < shown->rowCount(); ++r)
    out << shown->index(r, column).data().toString();
  return out.join(QLatin1Char('|'));
}

// The centre of a cell of the grid, by the row as shown.
QPoint cellCentre(query::FrmBill_Query *query, int shownRow, const QString &field) {
  // visualRect answers in the viewport's coordinates, so a click at this point has to be sent to
  // grid->viewport(), not to the grid. The row must be scrolled into view for the point to hit it.
  SheetView *grid = query->grid();
  return grid->visualRect(grid->model()->index(shownRow, query->gridModel()->columnOf(field))).center();
}

// Picks a range of rows with Shift, starts the run from the menu, and compares the preview with
// the PDF file: the number of pages, the bill on each page and the place of the payee's name.
TEST_F(RoadQuery, ThreePickedBillsPrintInOneContinuousRun) {
  {
    // The block ends the life of this connection object before the program logs in to the same
    // account set.
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    for (const char *payee : {"Alpha", "Bravo", "Charlie", "Delta"})
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (收款人, 用途) VALUES (?, 'Rent')"),
                          {QString::fromUtf8(payee)}));
  }
  // Added before the run's dialog opens, which is expected to have this printer selected in
  // CmbPrinter without a choice being made.
  ui_->addPdfFilePrinter();
  step(QStringLiteral("log in, 转账支票 picked in the gallery, 票据查询"));
  auto *query = openChequesBy(QStringLiteral("票据查询"));
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(query->gridModel()->rowCount(), 4);

  step(QStringLiteral(
      "rows 2 to 4 picked with a click and a shift-click, 连续套打, 选定, 预览: a page for each"));
  SheetView *grid = query->grid();
  const int payee = query->gridModel()->columnOf(QStringLiteral("收款人"));
  // Takes a row of the source model and finds where it is shown through shownRow, unlike
  // cellCentre, which takes the row as shown.
  const auto cell = [&](int row) {
    return grid->visualRect(grid->model()->index(grid->shownRow(row), payee)).center();
  };
  // Rows count from 0: the click takes Bravo (1), the shift-click extends the range over Charlie
  // (2) to Delta (3). Alpha stays out, so a run that printed the whole list would come to 4 pages
  // instead of 3.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(3));
  const QString pdf = folder_.file(QStringLiteral("run.pdf"));
  // The path is handed over before the run starts, because the file is asked for in the middle of
  // the print, while the dialogs are still open.
  ui_->answerSaveFile(pdf);
  atNextModal([&](QWidget *dialog) {
    // The click lands near the left edge, on the button's mark. A radio button need not react over
    // its whole width, and in a wide one the centre may lie beyond the caption.
    for (QRadioButton *r : dialog->findChildren<QRadioButton *>())
      if (r->text() == QStringLiteral("选定"))
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(4, r->height() / 2));
    auto *printer = dialog->findChild<QComboBox *>(QStringLiteral("CmbPrinter"));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->currentText().toStdString(), "PDF 文件");
    ASSERT_NE(buttonIn(dialog, QStringLiteral("预览")), nullptr);
    // The preview opens from within this click, so the acts queued after this one run before the
    // next statement is reached.
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("预览")), Qt::LeftButton);
    // Back from the preview, the run's window stays for another go.
    if (dialog->isVisible())
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
  });
  Previewed seen;
  // Second in the queue: the act above answers the run's own dialog, this one the windows that 预览
  // brings.
  expectPreviewThenPrint(seen);
  // 操作 → 连续套打 in the window's menu.
  QAction *run = menuItem(query, QStringLiteral("连续套打"));
  ASSERT_NE(run, nullptr);
  run->trigger();
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(seen.pages, 3);
  // The clerk reads where the file went in the preview, still open.
  EXPECT_EQ(seen.status, QStringLiteral("已打印到文件：") + pdf);
  // The words are looked up page by page below, which makes sense only with three pages, hence
  // ASSERT and not EXPECT.
  ASSERT_EQ(pdfPageCount(pdf), 3);
  const QList<PdfWord> words = pdfWords(pdf);
  int page = 0;
  for (const char *name : {"Bravo", "Charlie", "Delta"}) {
    // The PDF's pages count from 1, so `page` is raised before use: Bravo on 1, Charlie on 2,
    // Delta on 3. The ink must start within 0.05 of the payee box's corner in both directions.
    const QPointF ink = inkOf(words, QString::fromUtf8(name), ++page);
    EXPECT_NEAR(ink.x(), ChequeTemplate::payeeBox().x(), 0.05) << name;
    EXPECT_NEAR(ink.y(), ChequeTemplate::payeeBox().y(), 0.05) << name;
  }
  // The preview counts its pages from 0, so Bravo, on page 1 of the PDF, is "0:Bravo" here.
  for (const char *want : {"0:Bravo", "1:Charlie", "2:Delta"})
    EXPECT_TRUE(seen.texts.contains(QString::fromUtf8(want)))
        << want << " in " << seen.texts.join('|').toStdString();
}

// Opening 票据查询 from the main page reads the bills once: the window
// listed for the activation its showing brings, and again by its opener,
// took twice the time of one listing.
TEST_F(RoadQuery, OpeningTheListingReadsTheBillsOnce) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // The recursive query counts i from 1 up to 20000 and makes one bill for each, 'Payee 1' to
    // 'Payee 20000', in a single statement.
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (收款人, 用途) WITH RECURSIVE n(i) AS "
                               "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                               "SELECT 'Payee ' || i, 'Rent' FROM n")));
  }
  // The steps of openChequesBy are written out here because the yardstick has to be taken between
  // picking the template and clicking the task.
  ASSERT_TRUE(logIn());
  library::GalleryCanvas *gallery = mainPage().drawPic();
  QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->cellRect(0).center());
  // The session's own connection is measured, which is there only after the log-in.
  db::Database &db = data::Session::current().db();
  int before = pagesFetched(db);
  db::Recordset once;
  ASSERT_TRUE(once.open(db, QStringLiteral("SELECT * FROM [票据查询_转账支票]")));
  const int listing = pagesFetched(db) - before;
  // With a small table the few pages read for other things would count for as much as the listing
  // itself; over 100 pages they are lost in the margin below.
  ASSERT_GT(listing, 100);
  once.close();

  // The counter is read afresh so that the yardstick's own pages are not charged to the window.
  before = pagesFetched(db);
  clickTask(QStringLiteral("票据查询"), [&] { return inFront<query::FrmBill_Query>(); });
  auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(query, nullptr);
  // Leaves room for one listing and half of another. If a listing took 400 pages the limit would
  // be 600: one listing with some small reads passes, two at 800 fail.
  EXPECT_LT(pagesFetched(db) - before, listing * 3 / 2);
  EXPECT_EQ(query->recordCount(), 20000);
  grabWidget(query->window(), QStringLiteral("query_opened_from_the_main_page"));
}

// Finds the box by where it stands on the screen, since the label and the boxes are tied together
// by their layout alone. Null if no label has this caption or no visible box stands below it.
QComboBox *firstConditionBox(QWidget *dialog, const QString &label) {
  QLabel *over = nullptr;
  for (QLabel *l : dialog->findChildren<QLabel *>())
    if (l->text() == label)
      over = l;
  if (!over)
    return nullptr;
  // Both positions are brought into the dialog's coordinates, because label and boxes may sit in
  // different parents, where their own x and y could not be compared.
  const QPoint at = over->mapTo(dialog, QPoint(0, 0));
  QComboBox *best = nullptr;
  QPoint bestAt;
  // With the label at (100,40) and boxes at (220,60), (100,60) and (100,90), the first is taken
  // for want of another, the second replaces it (same row, 0 away instead of 120), and the third
  // is refused for its lower row. Boxes of a row must share the same y exactly for the distance to
  // count.
  for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
    const QPoint p = box->mapTo(dialog, QPoint(0, 0));
    if (!box->isVisible() || p.y() <= at.y())
      continue;
    // The top row first, then the box nearest below the label.
    if (!best || p.y() < bestAt.y() ||
        (p.y() == bestAt.y() && std::abs(p.x() - at.x()) < std::abs(bestAt.x() - at.x()))) {
      best = box;
      bestAt = p;
    }
  }
  return best;
}

// Carries one list through filter, sort and picking, and checks that the printed run follows the
// list as it stands on the screen. The filter comes first, so the sort works on four bills, not
// six.
TEST_F(RoadQuery, FilteredAndSortedBillsPrintInTheOrderShown) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // Rent goes to Alpha, Charlie, Delta and Foxtrot, Fuel to Bravo and Echo. The Fuel bills stand
    // between the others, so dropping them shifts the shown rows away from the order of entry.
    for (const auto &[payee, purpose] :
         {std::pair{"Alpha", "Rent"}, std::pair{"Bravo", "Fuel"}, std::pair{"Charlie", "Rent"},
          std::pair{"Delta", "Rent"}, std::pair{"Echo", "Fuel"}, std::pair{"Foxtrot", "Rent"}})
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (收款人, 用途) VALUES (?, ?)"),
                          {QString::fromUtf8(payee), QString::fromUtf8(purpose)}));
  }
  ui_->addPdfFilePrinter();
  step(QStringLiteral("log in, 转账支票 picked in the gallery, 票据查询"));
  auto *query = openChequesBy(QStringLiteral("票据查询"));
  ASSERT_NE(query, nullptr);
  const QString payee = QStringLiteral("收款人");
  ASSERT_EQ(shownColumn(query, payee).toStdString(), "Alpha|Bravo|Charlie|Delta|Echo|Foxtrot");

  step(QStringLiteral("过滤: 用途 = Rent typed into the first condition, Enter: the Fuel bills drop out"));
  filterByPurpose(query, QStringLiteral("Rent"));
  EXPECT_EQ(shownColumn(query, payee).toStdString(), "Alpha|Charlie|Delta|Foxtrot");

  step(QStringLiteral(
      "排序: 收款人 moved to the chosen list, its direction ↓降, 确 定: the list turns round"));
  atNextModal([&](QWidget *dialog) {
    ASSERT_EQ(dialog->objectName().toStdString(), "Frm公共_排序");
    auto *candidates = dialog->findChild<QListWidget *>();
    ASSERT_NE(candidates, nullptr);
    // An exact match, so that a field whose caption merely contains 收款人 is not taken for it.
    const QList<QListWidgetItem *> named = candidates->findItems(payee, Qt::MatchExactly);
    ASSERT_EQ(named.size(), 1);
    QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {},
                      candidates->visualItemRect(named.first()).center());
    // Moves the candidate that is selected, so the click on its line has to come first.
    QTest::mouseClick(buttonIn(dialog, QStringLiteral(">")), Qt::LeftButton);
    auto *chosen = dialog->findChild<QTableWidget *>();
    ASSERT_NE(chosen, nullptr);
    // One row means one sort key. Its direction is a combo box set into column 1 of that row, not
    // a plain cell.
    ASSERT_EQ(chosen->rowCount(), 1);
    auto *direction = qobject_cast<QComboBox *>(chosen->cellWidget(0, 1));
    ASSERT_NE(direction, nullptr);
    // The direction's list opens on a click; the next entry is taken with
    // the arrow key and Enter (a click so soon after the list opened would
    // be taken as the end of the opening click).
    QTest::mouseClick(direction, Qt::LeftButton);
    // The open list is a widget of its own, and the keys are sent to it once it is visible.
    QAbstractItemView *list = direction->view();
    EXPECT_TRUE(settle([&] { return list->isVisible(); }));
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The choice is read back only when the list has closed, by which time Enter has been taken.
    EXPECT_TRUE(settle([&] { return !list->isVisible(); }));
    EXPECT_EQ(direction->currentText().toStdString(), "↓降");
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("确  定")), Qt::LeftButton);
    if (dialog->isVisible())
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
  });
  QTest::mouseClick(buttonIn(query, QStringLiteral("排序")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(shownColumn(query, payee).toStdString(), "Foxtrot|Delta|Charlie|Alpha");

  step(QStringLiteral("Foxtrot clicked, Charlie and Alpha added with Ctrl, 连续套打: 选定 offered at once, "
                      "预览, 打印 to the PDF file"));
  // Rows as shown after the sort: 0 is Foxtrot, 1 Delta, 2 Charlie, 3 Alpha. Delta is skipped, so
  // the picked rows are no single range, and Ctrl adds to the picking where a plain click would
  // start it anew.
  QTest::mouseClick(query->grid()->viewport(), Qt::LeftButton, {}, cellCentre(query, 0, payee));
  QTest::mouseClick(query->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    cellCentre(query, 2, payee));
  QTest::mouseClick(query->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    cellCentre(query, 3, payee));
  const QString pdf = folder_.file(QStringLiteral("picked.pdf"));
  ui_->answerSaveFile(pdf);
  atNextModal([&](QWidget *dialog) {
    // The button is looked up but not clicked: with several rows picked the dialog must come up
    // with 选定 already set, and a click here would hide it if it did not.
    QRadioButton *picked = nullptr;
    for (QRadioButton *r : dialog->findChildren<QRadioButton *>())
      if (r->text() == QStringLiteral("选定"))
        picked = r;
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->isChecked());
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("预览")), Qt::LeftButton);
    if (dialog->isVisible())
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
  });
  Previewed seen;
  expectPreviewThenPrint(seen);
  QTest::mouseClick(buttonIn(query, QStringLiteral("连续套打")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(seen.pages, 3);
  ASSERT_EQ(pdfPageCount(pdf), 3);
  const QList<PdfWord> words = pdfWords(pdf);
  // Gathers the words page by page, so the result follows the pages whatever order the words come
  // in. Rent is left out because the bills print their 用途 too. Printed in the order of entry, the
  // line would read Alpha|Charlie|Foxtrot.
  QStringList printed;
  for (int page = 1; page <= 3; ++page)
    for (const PdfWord &w : words)
      if (w.page == page && w.text != QStringLiteral("Rent"))
        printed << w.text;
  EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(), "Foxtrot|Charlie|Alpha");
  int page = 0;
  for (const char *name : {"Foxtrot", "Charlie", "Alpha"}) {
    const QPointF ink = inkOf(words, QString::fromUtf8(name), ++page);
    EXPECT_NEAR(ink.x(), ChequeTemplate::payeeBox().x(), 0.05) << name;
    EXPECT_NEAR(ink.y(), ChequeTemplate::payeeBox().y(), 0.05) << name;
  }
}

// 票据汇总 of the filtered bills as a clerk asks for it: the summary window
// comes to the front with the count, found by the listed bills' IDs.
TEST_F(RoadQuery, ASummaryOfTheFilteredBillsComesToTheFront) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // i runs from 1 to 490 and i % 49 = 5 holds for 5, 54, 103 and so on up to 446: ten Rent bills
    // among 490, spread evenly. A summary that ignored the filter would count 490.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (收款人, 用途) WITH RECURSIVE n(i) "
                                       "AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < 490) SELECT 'Payee ' || i, CASE WHEN i % 49 = 5 "
                                       "THEN 'Rent' ELSE 'Fuel' END FROM n")));
  }
  step(QStringLiteral("log in, 转账支票 picked in the gallery, 票据查询, 过滤 用途 = Rent"));
  auto *query = openChequesBy(QStringLiteral("票据查询"));
  ASSERT_NE(query, nullptr);
  filterByPurpose(query, QStringLiteral("Rent"));
  ASSERT_EQ(query->recordCount(), 10);

  step(QStringLiteral("票据汇总: 收款人 counted (统计), 确  定: 单票汇总 in front with 10"));
  atNextModal([&](QWidget *dialog) {
    ASSERT_EQ(dialog->objectName().toStdString(), "Frm票据打印_票据汇总");
    auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("MSHFlexGrid1"));
    ASSERT_NE(grid, nullptr);
    int row = -1;
    // Column 1 holds the field's caption, column 3 the kind of summary. The row is searched for,
    // so the order of the fields in the dialog does not matter.
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 1)->text() == QStringLiteral("收款人"))
        row = r;
    ASSERT_GE(row, 0);
    const QPoint type = grid->visualItemRect(grid->item(row, 3)).center();
    // The double-click on the cell brings up the combo box SComboBox1, in which the kind is
    // chosen; until then the box need not be visible.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, type);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, type);
    auto *box = dialog->findChild<QComboBox *>(QStringLiteral("SComboBox1"));
    ASSERT_TRUE(box && box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    EXPECT_TRUE(settle([&] { return list->isVisible(); }));
    // The entry is set by its text, wherever it stands in the list. If 统计 were missing, findText
    // would give -1 and no entry would be current, and the wait for the cell's text below would
    // fail.
    list->setCurrentIndex(list->model()->index(box->findText(QStringLiteral("统计")), 0));
    QTest::keyClick(list, Qt::Key_Return);
    // 确  定 must wait until the choice has been written back into the grid's cell.
    EXPECT_TRUE(settle([&] { return grid->item(row, 3)->text() == QStringLiteral("统计"); }));
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("确  定")), Qt::LeftButton);
    if (dialog->isVisible())
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
  });
  QTest::mouseClick(buttonIn(query, QStringLiteral("票据汇总")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  EXPECT_EQ(pendingModalActs(), 0);
  // The list is a FrmBill_Query as well and would satisfy inFront alone, so the wait also asks for
  // a window other than the list.
  EXPECT_TRUE(settle([&] { return inFront<query::FrmBill_Query>() && frontWindow() != query; }));
  auto *summary = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(summary, nullptr);
  ASSERT_NE(summary, query);
  EXPECT_EQ(summary->windowTitle().toStdString(), "单票汇总 - 转账支票");
  // Its frame carries the title, given once the frame was up.
  EXPECT_EQ(summary->parentWidget()->windowTitle().toStdString(), "单票汇总 - 转账支票");
  ASSERT_EQ(summary->recordCount(), 1);
  // The one row holds the count in its first column: the ten filtered bills.
  EXPECT_EQ(summary->recordset().value(0, 0).toString().toStdString(), "10");
  // Finding the bills by their IDs walks no table; a summary that went through all 490 bills to
  // pick out the ten would leave a count above 0 here.
  EXPECT_EQ(summary->recordset().rowsScanned(), 0);
  grabWidget(summary->window(), QStringLiteral("summary_of_the_filtered_bills"));
}

// A visit to one bill (the bill form opened from the list, or a row edited
// in place) must not cost the clerk the picking of several rows after it.
struct VisitCase {
  const char *task;   // the task that lists the bills
  const char *table;  // where they are kept
  bool opensBillForm; // the double-click opens the bill form, else edits the row
};

// Adds the parameter to RoadQuery, so one test body with the same helpers runs for both ways of
// visiting a bill.
class RoadRowPick : public RoadQuery, public ::testing::WithParamInterface<VisitCase> {};

// Visits Alpha, comes back to the list, picks three other rows and prints them. What is guarded is
// the state the visit leaves in the grid: the old picking must give way, and click and Ctrl-click
// must pick whole rows again.
TEST_P(RoadRowPick, AfterVisitingOneBillSeveralArePickedAndPrintedAgain) {
  const VisitCase &c = GetParam();
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // A table's name cannot be bound as a parameter, so it is put into the text of the statement;
    // the payee is bound to the ? as usual.
    for (const char *payee : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [%1] (收款人, 用途) VALUES (?, 'Rent')")
                              .arg(QString::fromUtf8(c.table)),
                          {QString::fromUtf8(payee)}));
  }
  ui_->addPdfFilePrinter();
  step(QStringLiteral("log in, 转账支票 picked in the gallery, ") + QString::fromUtf8(c.task));
  auto *query = openChequesBy(QString::fromUtf8(c.task));
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(query->gridModel()->rowCount(), 5);
  SheetView *grid = query->grid();
  const QString payee = QStringLiteral("收款人");
  // The cell's place is worked out at each click, since the visit in between may have moved the
  // rows on the screen.
  const auto click = [&](int row, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, cellCentre(query, row, payee));
  };

  step(QStringLiteral("a double-click on Alpha, then back to the same list"));
  click(0);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(query, 0, payee));
  // The two visits end differently: the bill form is a window of its own and must be the only one
  // open and in front, while editing shows in the focus having moved from the grid to a widget
  // inside it.
  EXPECT_TRUE(settle([&] {
    if (c.opensBillForm)
      return bill::FrmBill_BillForm::openWindows().size() == 1 &&
             frontWindow() == bill::FrmBill_BillForm::openWindows().first();
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != grid && grid->isAncestorOf(focus);
  }));
  if (c.opensBillForm) {
    // A failed wait does not stop the test, so the list of windows is taken and checked again
    // before first() is used, which needs at least one entry.
    const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
    ASSERT_EQ(open.size(), 1);
    ASSERT_EQ(frontWindow(), open.first());
    QTest::mouseClick(buttonIn(open.first(), QStringLiteral("退出")), Qt::LeftButton);
    EXPECT_TRUE(settle([] { return bill::FrmBill_BillForm::openWindows().isEmpty(); }));
    EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
    // The list is brought back the way it was opened.
    clickTask(QString::fromUtf8(c.task), [&] { return frontWindow() == query; });
  } else {
    // The cell's editor is open in the grid.
    QWidget *focus = QApplication::focusWidget();
    // The editor is left open on purpose: the click on Bravo that follows has to end the editing
    // and still pick the row.
    ASSERT_TRUE(focus && focus != grid && grid->isAncestorOf(focus));
  }
  // In both cases it must be the same window object as before, as `query` and `grid` are used on
  // to the end.
  ASSERT_EQ(frontWindow(), query);

  step(QStringLiteral("Bravo clicked, Delta and Echo added with Ctrl: three whole rows picked"));
  click(1);
  click(3, Qt::ControlModifier);
  click(4, Qt::ControlModifier);
  // Rows of the source, from 0: Bravo, Delta and Echo. A 0 here would mean that Alpha was still
  // picked from the visit, a 2 that Ctrl had filled in the range over Charlie.
  EXPECT_EQ(grid->selectedSourceRows(), (QList<int>{1, 3, 4}));

  step(QStringLiteral("连续套打, 选定, 预览, 打印: a page for each picked bill"));
  const QString pdf = folder_.file(QStringLiteral("picked.pdf"));
  ui_->answerSaveFile(pdf);
  atNextModal([&](QWidget *dialog) {
    for (QRadioButton *r : dialog->findChildren<QRadioButton *>())
      if (r->text() == QStringLiteral("选定"))
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(4, r->height() / 2));
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("预览")), Qt::LeftButton);
    if (dialog->isVisible())
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("取  消")), Qt::LeftButton);
  });
  Previewed seen;
  expectPreviewThenPrint(seen);
  QTest::mouseClick(buttonIn(query, QStringLiteral("连续套打")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(seen.pages, 3);
  QStringList printed;
  // The words carry their page, from 1, so this one comparison covers the number of pages, their
  // order and the bill on each.
  for (const PdfWord &w : pdfWords(pdf))
    if (w.text != QStringLiteral("Rent"))
      printed << QString::number(w.page) + QLatin1Char(':') + w.text;
  EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(), "1:Bravo|2:Delta|3:Echo");
}

INSTANTIATE_TEST_SUITE_P(Visits, RoadRowPick,
                         ::testing::Values(VisitCase{"票据查询", "票据查询_转账支票", true},
                                           VisitCase{"批量套打", "批量套打_转账支票", false}),
                         [](const auto &info) {
                           // The names of test cases may hold only ASCII letters, digits and
                           // underscores, so the Chinese name of the task cannot serve as one.
                           return info.param.opensBillForm ? "BillForm" : "RowEditing";
                         });

// Follows a stamp from the click to the disk: first in the grid alone, then after 保存 in the
// account set and the overview's counts, and last in a list read anew. Each stage is checked
// before the next click, so a failure tells how far the stamp came.
TEST_F(RoadQuery, BillManagementStampsAnIssuedBillAndSavesIt) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // The office keeps its cheques as a bill account with registered numbers.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期) VALUES (?, 10)"),
                        {ChequeTemplate::name()}));
    // Only the number is filled in. The four status columns stay NULL, which is what later tells
    // an untouched bill from one that was saved.
    for (const char *number : {"No.0001", "No.0002", "No.0003"})
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [票据查询_转账支票] (票据号码) VALUES (?)"),
                          {QString::fromUtf8(number)}));
  }
  // The colours the statuses show in, as the office set them.
  const auto statusColour = [this](int entry) {
    const qint64 win =
        scalar(QStringLiteral("SELECT 状态颜色 FROM 状态属性 LIMIT 1 OFFSET ?"), {entry - 1}).toLongLong();
    return QColor(int(win & 0xff), int(win >> 8 & 0xff), int(win >> 16 & 0xff));
  };
  // With two equal colours the checks of the cells' background further down would pass whether or
  // not the status had changed.
  ASSERT_NE(statusColour(1), statusColour(2));

  step(QStringLiteral("log in, the bill-management page, a double-click on 转账支票 in the overview"));
  ASSERT_TRUE(logIn());
  showPage(1);
  auto *overview = mainPage().findChild<SheetView *>(QStringLiteral("fpSpread1"));
  ASSERT_NE(overview, nullptr);
  ASSERT_TRUE(overview->isVisible());
  // Looks the account up by its name in column 0, -1 if it is not listed. It is called again after
  // the save, when the overview may have been filled anew and the row moved.
  const auto overviewRow = [&] {
    for (int r = 0; r < overview->model()->rowCount(); ++r)
      if (overview->model()->index(r, 0).data().toString() == ChequeTemplate::name())
        return r;
    return -1;
  };
  const int account = overviewRow();
  ASSERT_GE(account, 0);
  const QPoint at = overview->visualRect(overview->model()->index(account, 0)).center();
  QTest::mouseClick(overview->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(settle([&] { return inFront<query::FrmBill_Query>(); }));
  auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->windowTitle().toStdString(), "票据管理 - 转账支票");
  const QString number = QStringLiteral("票据号码");
  const QString issued = QStringLiteral("出票");
  ASSERT_EQ(shownColumn(query, number).toStdString(), "No.0001|No.0002|No.0003");
  // Names the status buttons that are both there and enabled, always in the same order, so a
  // hidden or missing button and a greyed one count alike as not offered.
  const auto offered = [&] {
    QStringList out;
    for (const char *c : {"出票", "报销", "核销", "作废"})
      if (QAbstractButton *b = buttonIn(query, QString::fromUtf8(c)); b && b->isEnabled())
        out << QString::fromUtf8(c);
    return out.join(QLatin1Char('|')).toStdString();
  };

  step(QStringLiteral("a click on the 出票 cell of No.0002: the blank bill may be issued or voided"));
  QTest::mouseClick(query->grid()->viewport(), Qt::LeftButton, {}, cellCentre(query, 1, issued));
  // The stamp goes to the current bill, so the toolbar is not touched until the recordset has
  // followed the click. Positions count from 0.
  EXPECT_TRUE(settle([&] { return query->recordset().position() == 1; })); // No.0002 is the current bill
  EXPECT_EQ(offered(), "出票|作废");
  EXPECT_EQ(shownColumn(query, issued).toStdString(), "||");

  step(QStringLiteral("出票 on the toolbar: No.0002 shows √ in the issued colour, 报销 is offered next"));
  QTest::mouseClick(buttonIn(query, issued), Qt::LeftButton);
  EXPECT_TRUE(settle(
      [&] { return !query->gridModel()->cellText(1, query->gridModel()->columnOf(issued)).isEmpty(); }));
  EXPECT_EQ(shownColumn(query, issued).toStdString(), "|√|");
  EXPECT_EQ(offered(), "报销|作废");
  const QAbstractItemModel *shown = query->grid()->model();
  // The stamped row turns to the second status colour while its neighbour keeps the first, which
  // shows that the colour goes by the row and not by the list.
  EXPECT_EQ(shown->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), statusColour(2));
  EXPECT_EQ(shown->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), statusColour(1));
  // Nothing is written before 保存.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [票据查询_转账支票] WHERE 出票='√'")).toInt(), 0);

  step(QStringLiteral("保存: 保存成功！, the stamp is in the account set, the other bills untouched, the "
                      "overview counts the issued bill"));
  // The answer is given ahead, because the message comes up during the click on 保存.
  ui_->answer(MsgAnswer::Ok);
  QTest::mouseClick(buttonIn(query, QStringLiteral("保存")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return told(); }));
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "保存成功！");
  QStringList stored;
  // COALESCE turns NULL into '-' and leaves an empty text empty, so the two can be told apart.
  // Without it a single NULL would make the whole joined text NULL.
  const QString row =
      QStringLiteral("SELECT COALESCE(出票,'-')||COALESCE(报销,'-')||COALESCE(核销,'-')||COALESCE(作废,'-') "
                     "FROM [票据查询_转账支票] WHERE 票据号码=?");
  for (const char *n : {"No.0001", "No.0002", "No.0003"})
    stored << scalar(row, {QString::fromUtf8(n)}).toString();
  // The stamped bill holds √ and empty texts; the others were never touched.
  EXPECT_EQ(stored.join(QLatin1Char('|')).toStdString(), "----|√|----");
  // Finds the column by its header. The "?" for a missing one can never equal an expected count,
  // so the comparison fails with a readable value.
  const auto overviewCell = [&](const char *header) {
    for (int c = 0; c < overview->model()->columnCount(); ++c)
      if (overview->model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(header))
        return overview->model()->index(overviewRow(), c).data().toString();
    return QStringLiteral("?");
  };
  // One of the three bills is issued, which leaves two blank.
  EXPECT_EQ(overviewCell("出票").toStdString(), "1");
  EXPECT_EQ(overviewCell("空白票").toStdString(), "2");

  step(QStringLiteral("取消: the list read again from the account set still shows the stamp"));
  // The spy is set before the click so that a reset during the click is counted. Without waiting
  // for the reset, the last check could pass on the old rows, which show the stamp already.
  QSignalSpy readAgain(query->grid()->model(), &QAbstractItemModel::modelReset);
  QTest::mouseClick(buttonIn(query, QStringLiteral("取消")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return readAgain.count() > 0; }));
  EXPECT_EQ(shownColumn(query, issued).toStdString(), "|√|");
}

} // namespace
} // namespace tq::test
