#include "../print/pdf_words.h"
#include "cashier/cashier_windows.h"
#include "cashier/frm_cashier_account_books.h"
#include "cashier/frm_cashier_book_filter.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "cashier/frm_cashier_reconcile_dialogs.h"

#include "data/opener.h"
#include "data/session.h"
#include "platform/controls/elided_combo_box.h"
#include "platform/controls/sheet_view.h"
#include "platform/printing/pdf_printer.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/window_routines.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace tq::cashier {
namespace {

class FrmAccountBooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间='2017年03月', 当前期间='2017年05月'"));
    db().exec(QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 开户银行, 银行账号, "
                             "日记账启用期初余额, 对账单启用期初余额, "
                             "启用日期, 启用) VALUES ('银行存款','1002','基本户','工商银行','6222 "
                             "0200',1000,1150,'2017-03-01','√'),"
                             "('现金','1001','现金','','',200,0,'2017-03-01','√')"));
    int n = 0;
    for (const auto &[window, date, debit, credit, summary] :
         {std::tuple{"银行日记账", "2017-05-03", 500.0, 0.0, "收货款"},
          std::tuple{"银行日记账", "2017-05-08", 0.0, 120.0, "付运费"},
          std::tuple{"银行对账单", "2017-05-04", 0.0, 500.0, "货款"},
          std::tuple{"银行对账单", "2017-05-20", 30.0, 0.0, "手续费"},
          std::tuple{"现金日记账", "2017-05-03", 80.0, 0.0, "备用金"}})
      db().exec(
          QStringLiteral(
              "INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 凭证字, 凭证号, 摘要, 借方金额, "
              "贷方金额) VALUES (?, ?, 2017.05, ?, '记', ?, ?, ?, ?)"),
          {QString::fromUtf8(window),
           QString::fromUtf8(window) == QStringLiteral("现金日记账") ? QStringLiteral("1001")
                                                                     : QStringLiteral("1002"),
           QString::fromUtf8(date), ++n, QString::fromUtf8(summary), debit ? QVariant(debit) : QVariant(),
           credit ? QVariant(credit) : QVariant()});
  }
  db::Database &db() { return fx.db(); }
  // The 长期未达账 filter of May, shown and active, its days field holding
  // the focus; null (with a failure) otherwise.
  QAbstractSpinBox *focusedDaysField(FrmCashier_BookFilter &f) {
    if (!f.start(QStringLiteral("2017年05月"))) {
      ADD_FAILURE() << "the filter does not start";
      return nullptr;
    }
    f.show();
    f.activateWindow();
    if (!QTest::qWaitForWindowActive(&f)) {
      ADD_FAILURE() << "the filter does not become active";
      return nullptr;
    }
    QAbstractSpinBox *days = f.daysField();
    if (days)
      days->setFocus();
    return days;
  }
  // A filter's answer for May 2017 of an account, every switch on.
  static BookParams mayOf(const QString &account, const QString &name) {
    BookParams params;
    params.MyAcc = account;
    params.AccName = account + QStringLiteral(" - ") + name;
    params.BeginDate = QStringLiteral("2017-05-01");
    params.EndDate = QStringLiteral("2017-05-31");
    params.c1 = params.C2 = params.C3 = params.C4 = QStringLiteral("TRUE");
    return params;
  }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

// The books of the fixture's bank account 1002, every option ticked; the
// caller sets the dates.
BookParams basicAccountsBooks() {
  BookParams params;
  params.MyAcc = params.MyAcc2 = QStringLiteral("1002");
  params.AccName = QStringLiteral("1002 - 基本户");
  params.c1 = params.C2 = params.C3 = params.C4 = QStringLiteral("TRUE");
  return params;
}

// The bank journal for May 2017 and the monthly report for that month,
// each shown in the one books window in turn, handed to check.
void showEachBook(FrmCashier_AccountBooks &w, BookParams &params, bool reportFirst,
                  const std::function<void(const QString &book)> &check) {
  QList<std::tuple<const char *, const char *, const char *>> books{
      {"银行日记账", "2017-05-01", "2017-05-31"}, {"资金月报表", "2017年05月", "2017年05月"}};
  if (reportFirst)
    std::swap(books[0], books[1]);
  for (const auto &[book, begin, end] : books) {
    SCOPED_TRACE(book);
    params.BeginDate = QString::fromUtf8(begin);
    params.EndDate = QString::fromUtf8(end);
    w.setWindowTitle(QString::fromUtf8(book));
    w.show();
    w.AddTable();
    check(QString::fromUtf8(book));
  }
}

TEST_F(FrmAccountBooksTest, ShowsEachBookWithItsCommandsAndHeaders) {
  BookParams params = mayOf(QStringLiteral("1002"), QStringLiteral("基本户"));
  FrmCashier_AccountBooks w(db(), &params);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  struct Book {
    QString caption, begin;
    QString c1;
    int rows;
  } books[] = {
      {QStringLiteral("银行日记账"), QStringLiteral("2017-05-01"), QStringLiteral("TRUE"), 7},
      {QStringLiteral("银行存款日报表"), QStringLiteral("2017-05-03"), {}, 1},
      {QStringLiteral("银行存款余额调节表"), QStringLiteral("2017-05-31"), QStringLiteral("TRUE"), 6},
      {QStringLiteral("出纳初始数据"), {}, {}, 1},
  };
  for (const Book &b : books) {
    params.BeginDate = b.begin.isEmpty() ? params.BeginDate : b.begin;
    params.c1 = b.c1.isEmpty() ? params.c1 : b.c1;
    w.setWindowTitle(b.caption);
    w.show();
    w.AddTable();
    EXPECT_EQ(w.grid()->model()->rowCount(), b.rows) << b.caption.toStdString();
    EXPECT_TRUE(w.grid()->isColumnHidden(0));
    test::grabWidget(&w, QStringLiteral("cashier_books_") + b.caption);
  }
  // The account list: no 编辑 commands, the category box; bank accounts
  // offer their opening items.
  EXPECT_FALSE(w.command(QStringLiteral("过滤"))->isVisible());
  EXPECT_FALSE(w.command(QStringLiteral("银行未达"))->isVisible());
  w.categoryBox()->setCurrentIndex(1);
  EXPECT_TRUE(w.command(QStringLiteral("银行未达"))->isVisible());
  EXPECT_FALSE(w.grid()->isColumnHidden(4));
  test::grabWidget(&w, QStringLiteral("cashier_books_出纳初始数据_银行存款"));

  // A journal again: its commands come back.
  w.setWindowTitle(QStringLiteral("现金日记账"));
  params.MyAcc = QStringLiteral("1001");
  params.BeginDate = QStringLiteral("2017-05-01");
  w.AddTable();
  EXPECT_TRUE(w.command(QStringLiteral("审核"))->isVisible());
  EXPECT_FALSE(w.command(QStringLiteral("启用"))->isVisible());
  EXPECT_EQ(w.grid()->sheet()->text(0, 5), QStringLiteral("年初余额"));

  // A width dragged by the user is stored.
  w.grid()->horizontalHeader()->resizeSection(2, 120);
  EXPECT_NEAR(
      db().scalar(QStringLiteral("SELECT 列宽 FROM 列属性 WHERE 所属窗体='现金日记账' AND 列名='过账'"))
              .toDouble() *
          15,
      w.grid()->columnWidthTwips(2), 1e-6);
}

// On a 1024-pixel screen the cash journal, maximised in the main window's
// workspace, shows all its columns at their stored widths with no
// horizontal scroll bar (the rows carry no number column that would push
// the last few pixels out).
TEST_F(FrmAccountBooksTest, TheCashJournalFitsAMainWindow1024Wide) {
  BookParams params = mayOf(QStringLiteral("1001"), QStringLiteral("现金"));
  QMainWindow main;
  auto *area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(1024, 740);
  main.show();
  auto *w = new FrmCashier_AccountBooks(db(), &params, &main);
  w->setWindowTitle(QStringLiteral("现金日记账"));
  showInWorkspace(w, &main);
  w->AddTable();
  QApplication::processEvents();
  SheetView *grid = w->grid();
  ASSERT_GE(grid->model()->rowCount(), 3);
  int shown = 0;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    shown += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
  EXPECT_EQ(shown, 40 + 40 + 85 + 70 + 200 + 100 + 100 + 40 + 110 + 70 + 150); // the stored widths
  EXPECT_LE(shown, grid->viewport()->width());
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  test::grabWidget(&main, QStringLiteral("cashier_books_现金日记账_1024"));
}

// An amount as large as the entry takes shows whole wherever it is shown: in
// the journal, in 资金月报表 and in the entry grid, whatever width the column
// keeps (which stays as it was stored).
TEST_F(FrmAccountBooksTest, TheLargestAmountsShowWholeInTheBooksAndTheEntryGrid) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 贷方金额=1e15 WHERE 摘要='付运费'")));
  const QString id = db().scalar(QStringLiteral("SELECT ID FROM 出纳凭证 WHERE 摘要='付运费'")).toString();
  const auto widths = [this] {
    return db()
        .select(QStringLiteral("SELECT 所属窗体, 列名, 列宽 FROM 列属性 ORDER BY 所属窗体, 列名"))
        ->values;
  };
  const auto before = widths();
  // Every cell holding the amount (or a sum of it) is as wide as its text.
  const auto cutCells = [](SheetView *grid) {
    QStringList cut;
    int found = 0;
    const QFontMetrics fm(grid->font());
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString text = grid->model()->index(r, c).data().toString();
        // The amount, a sum or a balance of it: sixteen digits or more.
        if (grid->isColumnHidden(c) || text.count(QRegularExpression(QStringLiteral("\\d"))) < 16)
          continue;
        ++found;
        if (grid->columnWidth(c) < fm.horizontalAdvance(text) + 4)
          cut << text;
      }
    return found == 0 ? QStringLiteral("no such amount shown") : cut.join(QLatin1Char('|'));
  };

  BookParams params = basicAccountsBooks();
  FrmCashier_AccountBooks w(db(), &params);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  showEachBook(w, params, false, [&](const QString &book) {
    EXPECT_EQ(cutCells(w.grid()), QString());
    test::grabWidget(&w, QStringLiteral("cashier_books_whole_amounts_") + book);
  });

  FrmCashier_JournalEntry entry(db());
  entry.openFor(id, QStringLiteral("银行日记账录入"), QStringLiteral("1002"), QStringLiteral("张三"));
  entry.show();
  EXPECT_EQ(cutCells(entry.grid()), QString());
  test::grabWidget(&entry, QStringLiteral("cashier_journal_entry_whole_amount"));
  EXPECT_EQ(widths(), before);
}

// Printed to "PDF 文件", the books and the entry grid show the largest
// amounts whole on one line in the font of every other cell, as the screen
// does: the printed column widens, nothing is stored.
TEST_F(FrmAccountBooksTest, TheLargestAmountsPrintWholeOnOneLineInTheirNormalFont) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 出纳凭证 SET 贷方金额=1e15 WHERE 摘要='付运费'")));
  const QString id = db().scalar(QStringLiteral("SELECT ID FROM 出纳凭证 WHERE 摘要='付运费'")).toString();
  const auto widths = [this] {
    return db()
        .select(QStringLiteral("SELECT 所属窗体, 列名, 列宽 FROM 列属性 ORDER BY 所属窗体, 列名"))
        ->values;
  };
  const auto before = widths();
  test::TempFolder folder;
  ui.addPdfFilePrinter();
  CurrentPrinter printer;
  // The amounts of sixteen digits or more as printed, marked where their
  // line is lower than the page's cells.
  const auto printed = [&](const std::function<bool(PreviewEngine &)> &draw, const QString &name) {
    PreviewEngine engine;
    if (!draw(engine))
      return QStringLiteral("nothing drawn");
    ui.answerPrintDialog([](PrintDialog &d) {
      d.printerBox()->setCurrentIndex(d.printerBox()->findText(printing::kPdfPrinterName));
    });
    const QString file = folder.file(name + QStringLiteral(".pdf"));
    ui.answerSaveFile(file);
    if (!DocumentPrinter(engine, printer).PrintDoc())
      return QStringLiteral("not printed");
    QStringList out;
    const QList<test::PdfWord> words = test::pdfWords(file);
    QList<double> heights; // the cells' font is the page's most common
    for (const test::PdfWord &w : words)
      heights << w.bottom - w.top;
    if (heights.isEmpty())
      return QStringLiteral("no words");
    std::sort(heights.begin(), heights.end());
    const double normal = heights.at(heights.size() / 2);
    for (const test::PdfWord &w : words)
      if (w.text.count(QRegularExpression(QStringLiteral("\\d"))) >= 16)
        out << w.text +
                   (std::abs(w.bottom - w.top - normal) < 0.1 ? QString() : QStringLiteral(" (smaller)"));
    return out.isEmpty() ? QStringLiteral("no such amount printed") : out.join(QLatin1Char('|'));
  };
  const QRegularExpression whole(QStringLiteral("^(-?[\\d,]+\\.\\d\\d\\|?)+$"));

  BookParams params = basicAccountsBooks();
  FrmCashier_AccountBooks w(db(), &params);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  showEachBook(w, params, true, [&](const QString &book) {
    const QString amounts = printed([&](PreviewEngine &e) { return w.books().drawGrid(e, printer); }, book);
    EXPECT_TRUE(whole.match(amounts).hasMatch()) << amounts.toStdString();
  });
  FrmCashier_JournalEntry entry(db());
  entry.openFor(id, QStringLiteral("银行日记账录入"), QStringLiteral("1002"), QStringLiteral("张三"));
  const QString amounts =
      printed([&](PreviewEngine &e) { return entry.entry().drawGrid(e, printer); }, QStringLiteral("entry"));
  EXPECT_TRUE(whole.match(amounts).hasMatch()) << amounts.toStdString();
  EXPECT_EQ(widths(), before);
}

// The menus carry their access keys; the toolbar shows 32-pixel icons with
// the caption under them on 68 x 56 buttons.
TEST_F(FrmAccountBooksTest, MenusHaveAccessKeysAndTheToolbarShowsIconsOverCaptions) {
  FrmCashier_AccountBooks w(db());
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  QStringList menus;
  for (QAction *a : w.menuBar()->actions())
    menus << a->text();
  EXPECT_EQ(menus, (QStringList{"文件(&F)", "编辑(&E)", "操作(&O)"}));
  auto *bar = w.findChild<QToolBar *>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->iconSize(), QSize(32, 32));
  int buttons = 0;
  for (const char *caption : {"新增", "修改", "删除", "启用", "停用", "审核", "过账", "企业未达", "银行未达",
                              "打印", "预览", "导出", "过滤", "列属性", "退出"}) {
    QAction *a = w.command(QString::fromUtf8(caption));
    ASSERT_TRUE(a) << caption;
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
    ASSERT_TRUE(button) << caption;
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << caption;
    EXPECT_EQ(button->size(), QSize(68, 56)) << caption;
    EXPECT_FALSE(a->icon().pixmap(32, 32).isNull()) << caption; // drawn into the program folder at build time
    ++buttons;
  }
  EXPECT_EQ(buttons, 15);
}

TEST_F(FrmAccountBooksTest, FilterDialogsHandOverTheirFields) {
  FrmCashier_BookFilter f(db(), BookFilter::Kind::LongOutstanding, QString());
  ASSERT_TRUE(f.start(QStringLiteral("2017年05月")));
  f.show();
  test::grabWidget(&f, QStringLiteral("cashier_filter_长期未达账"));
  QAbstractSpinBox *days = f.daysField();
  ASSERT_TRUE(days);
  EXPECT_EQ(days->text(), QStringLiteral("0"));
  days->stepBy(-1);
  ui.answer(MsgAnswer::Ok);
  f.ok();
  EXPECT_FALSE(f.ResultDlg);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("未达天数不能小于零！"));
  days->stepBy(31);
  f.ok();
  EXPECT_TRUE(f.ResultDlg);
  BookParams p;
  ASSERT_TRUE(f.filter().accept(p));
  EXPECT_EQ(p.EndDate, QStringLiteral("30"));
  EXPECT_EQ(p.BeginDate, QStringLiteral("2017-05-31"));
  EXPECT_EQ(p.MyAcc, QStringLiteral("1002"));

  for (BookFilter::Kind kind : {BookFilter::Kind::Journal, BookFilter::Kind::Monthly}) {
    FrmCashier_BookFilter d(db(), kind,
                            kind == BookFilter::Kind::Journal ? QStringLiteral("银行日记账")
                                                              : QStringLiteral("资金月报表"));
    ASSERT_TRUE(d.start(QStringLiteral("2017年05月")));
    d.show();
    test::grabWidget(&d, QStringLiteral("cashier_filter_") + d.windowTitle());
    d.ok();
    EXPECT_TRUE(d.ResultDlg);
    BookParams q;
    ASSERT_TRUE(d.filter().accept(q));
    EXPECT_EQ(q.BeginDate, kind == BookFilter::Kind::Journal ? QStringLiteral("2017-05-01")
                                                             : QStringLiteral("2017年05月"));
  }
}

// An emptied days field stays empty when the focus leaves it, so OK tells
// the clerk instead of taking back the last number.
TEST_F(FrmAccountBooksTest, AnEmptiedDaysFieldIsToldItMustBeANumber) {
  FrmCashier_BookFilter f(db(), BookFilter::Kind::LongOutstanding, QString());
  QAbstractSpinBox *days = focusedDaysField(f);
  ASSERT_NE(days, nullptr);
  QTest::keyClicks(days, QStringLiteral("45"));
  days->selectAll();
  QTest::keyClick(days, Qt::Key_Backspace);
  QTest::keyClicks(days, QStringLiteral("a")); // no letters in a field of numbers
  ui.answer(MsgAnswer::Ok);
  auto *ok = f.findChild<QPushButton *>();
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->text(), QStringLiteral("确  定"));
  ok->setFocus(); // as a click on OK takes the focus from the field
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(days->text(), QString());
  EXPECT_FALSE(f.ResultDlg);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("未达天数必须为数字！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  // The spin button starts again from nothing.
  days->stepBy(7);
  EXPECT_EQ(days->text(), QStringLiteral("7"));
}

// A point typed between digits stays where it was typed: "1.5" is never
// taken as 15, and OK says the days must be whole.
TEST_F(FrmAccountBooksTest, ATypedPointStaysAndTheDaysAreToldToBeWhole) {
  FrmCashier_BookFilter f(db(), BookFilter::Kind::LongOutstanding, QString());
  QAbstractSpinBox *days = focusedDaysField(f);
  ASSERT_NE(days, nullptr);
  days->selectAll();
  QTest::keyClicks(days, QStringLiteral("1.5"));
  EXPECT_EQ(days->text(), QStringLiteral("1.5"));
  ui.answer(MsgAnswer::Ok);
  f.ok();
  EXPECT_FALSE(f.ResultDlg);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("未达天数必须为整数！"));
  // The spin button steps nothing it cannot read as whole days.
  days->stepBy(1);
  EXPECT_EQ(days->text(), QStringLiteral("1.5"));
}

// An account with a long full-width name leaves every filter dialog that
// lists accounts at its own width; the list shows the name shortened and
// whole in its tip.
TEST_F(FrmAccountBooksTest, LongAccountNamesAreShortenedInTheFilterListsAndWholeInTheirTips) {
  const QString name = QString(60, QChar(0x5DE5)); // 工 sixty times
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账户管理 SET 账户名称=? WHERE 账户代码='1002'"), {name}));
  const QString item = QStringLiteral("1002 - ") + name;
  auto check = [&](QDialog &dialog, QComboBox *list) {
    SCOPED_TRACE(dialog.windowTitle().toStdString());
    list->setCurrentIndex(list->findText(item));
    ASSERT_EQ(list->currentText(), item);
    dialog.show();
    QApplication::processEvents();
    test::grabWidget(&dialog, QStringLiteral("cashier_filter_long_name_") + dialog.windowTitle());
    EXPECT_LE(dialog.width(), 520);
    EXPECT_LT(list->sizeHint().width(), list->fontMetrics().horizontalAdvance(item) / 2);
    auto *shown = qobject_cast<ElidedComboBox *>(list);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->shownText().endsWith(QChar(0x2026))) << shown->shownText().toStdString();
    EXPECT_TRUE(shown->shownText().startsWith(QStringLiteral("1002 - 工")));
    EXPECT_LE(list->fontMetrics().horizontalAdvance(shown->shownText()), list->width());
    EXPECT_EQ(list->toolTip(), item);
    EXPECT_EQ(list->itemData(list->currentIndex(), Qt::ToolTipRole).toString(), item);
  };
  const std::pair<BookFilter::Kind, const char *> dialogs[] = {
      {BookFilter::Kind::Journal, "银行日记账"}, {BookFilter::Kind::Journal, "银行对账单"},
      {BookFilter::Kind::Monthly, "资金月报表"}, {BookFilter::Kind::Adjustment, ""},
      {BookFilter::Kind::LongOutstanding, ""},
  };
  for (const auto &[kind, caption] : dialogs) {
    FrmCashier_BookFilter f(db(), kind, QString::fromUtf8(caption));
    ASSERT_TRUE(f.start(QStringLiteral("2017年05月")));
    check(f, kind == BookFilter::Kind::Monthly ? f.lastAccountBox() : f.accountBox());
  }
  FrmCashier_ReconcileFilter reconcile(db());
  ASSERT_TRUE(reconcile.start());
  check(reconcile, reconcile.accountBox());
}

TEST_F(FrmAccountBooksTest, ReportFilterOpensTheSharedBookWindow) {
  ASSERT_TRUE(data::Session::current().openAccountSet(fx.path()));
  data::Session::current().setCurrentPeriod(QStringLiteral("2017年05月"));
  registerCashierWindows();
  // Confirm the modal filter as the user would.
  QTimer::singleShot(0, [] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<FrmCashier_BookFilter *>(w); f && f->isVisible())
        f->ok();
  });
  data::OpenRequest r;
  r.window = QStringLiteral("Frm出纳管理_长期未达账过滤");
  r.mode = QStringLiteral("长期未达账");
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  ASSERT_TRUE(answer && answer->toBool());
  // The journal opener then shows the book by its caption in the same window.
  data::Opener::instance().open(
      data::OpenRequest::byCaption(QStringLiteral("Frm出纳管理_账表"), QStringLiteral("银行对账单")));
  QList<FrmCashier_AccountBooks *> windows;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<FrmCashier_AccountBooks *>(w))
      windows << b;
  ASSERT_EQ(windows.size(), 1);
  FrmCashier_AccountBooks *books = windows.first();

  // Opening items: a window of their own each; the shared one follows the account.
  data::OpenRequest items =
      data::OpenRequest::byCaption(QStringLiteral("Frm出纳管理_账表"), QStringLiteral("企业期初未达账"));
  items.arguments = {{QStringLiteral("MyAcc"), QStringLiteral("1002")}};
  data::Opener::instance().open(items);
  data::Opener::instance().open(items);
  QList<FrmCashier_AccountBooks *> own;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<FrmCashier_AccountBooks *>(w); b && b != books)
      own << b;
  for (FrmCashier_AccountBooks *b : own) {
    EXPECT_EQ(b->windowTitle(), QStringLiteral("企业期初未达账"));
    EXPECT_EQ(b->params().MyAcc, QStringLiteral("1002"));
    b->setAttribute(Qt::WA_DeleteOnClose, false);
    delete b;
  }
  EXPECT_EQ(own.size(), 2);
  EXPECT_EQ(books->windowTitle(), QStringLiteral("银行对账单"));
  EXPECT_EQ(books->params().MyAcc, QStringLiteral("1002"));
  EXPECT_EQ(books->params().EndDate, QStringLiteral("0"));
  books->setAttribute(Qt::WA_DeleteOnClose, false);
  books->close();
  delete books;
  data::Session::current().closeAccountSet();
}

TEST_F(FrmAccountBooksTest, PreviewOfTheAdjustmentStatement) {
  AccountBooks b(db());
  b.caption = QStringLiteral("银行存款余额调节表");
  b.params.MyAcc = QStringLiteral("1002");
  b.params.AccName = QStringLiteral("1002 - 基本户");
  b.params.BeginDate = QStringLiteral("2017-05-31");
  b.params.c1 = QStringLiteral("TRUE");
  ASSERT_TRUE(b.AddTable());
  PreviewEngine engine;
  CurrentPrinter printer;
  ASSERT_TRUE(b.drawGrid(engine, printer));
  EXPECT_EQ(engine.colHeaders().at(0).Text, QStringLiteral("企业未达账"));
  EXPECT_EQ(engine.colHeaders().at(1).Text, QStringLiteral("企业日期"));
  FrmPreview preview(engine, db());
  preview.resize(1000, 760);
  preview.show();
  test::grabWidget(&preview, QStringLiteral("cashier_books_preview_调节表"));
}

TEST_F(FrmAccountBooksTest, ReadingTheBookAgainKeepsTheChosenRow) {
  // Coming back to the window reads the book again; the row the user just
  // clicked stays the one that 修改 and 删除 act on.
  BookParams params;
  params.MyAcc = QStringLiteral("1002");
  params.BeginDate = QStringLiteral("2017-05-01");
  params.EndDate = QStringLiteral("2017-05-31");
  params.c1 = QStringLiteral("TRUE");
  params.C2 = params.C3 = params.C4 = QStringLiteral("FALSE");
  FrmCashier_AccountBooks w(db(), &params);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.setWindowTitle(QStringLiteral("银行日记账"));
  w.show();
  w.AddTable();
  w.grid()->setActiveCell(2, 5);
  w.AddTable();
  EXPECT_EQ(w.grid()->activeRow(), 2);
  EXPECT_EQ(w.grid()->activeColumn(), 5);
  ui.answer(MsgAnswer::Ok);
  w.BooksCommand(QStringLiteral("删除"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("确定删除该记录吗？"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE 摘要='付运费'")).toInt(), 0);
  // Fewer rows than the place: the last row.
  w.grid()->setActiveCell(1, 5);
  db().exec(QStringLiteral("DELETE FROM 出纳凭证 WHERE 所属窗体='银行日记账'"));
  w.AddTable();
  EXPECT_EQ(w.grid()->activeRow(), 0);
}

TEST_F(FrmAccountBooksTest, CommandsOpenTheirWindowsAndMarkInPlace) {
  db().exec(QStringLiteral("UPDATE 账套设置 SET 当前期间='2017年03月'")); // no month closed
  test::FakeOpener opener;
  BookParams params;
  params.MyAcc = QStringLiteral("1002");
  params.BeginDate = QStringLiteral("2017-05-01");
  params.EndDate = QStringLiteral("2017-05-31");
  params.c1 = params.C2 = params.C3 = params.C4 = QStringLiteral("TRUE");
  FrmCashier_AccountBooks w(db(), &params);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.setWindowTitle(QStringLiteral("银行日记账"));
  w.show();
  w.AddTable();
  // The first detail row (after the opening row) is audited in place.
  w.grid()->setActiveCell(1, 5);
  w.BooksCommand(QStringLiteral("审核"));
  EXPECT_EQ(w.grid()->sheet()->text(1, 1), QStringLiteral("√"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE 审核='√'")).toInt(), 1);
  ui.answer(MsgAnswer::Ok);
  w.BooksCommand(QStringLiteral("修改"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("凭证已审核，不能修改！"));
  w.BooksCommand(QStringLiteral("全部过账"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE 过账='√'")).toInt(), 2);
  w.BooksCommand(QStringLiteral("新增"));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests().at(0).window, QStringLiteral("Frm出纳管理_数据录入"));
  EXPECT_EQ(opener.requests().at(0).caption, QStringLiteral("银行日记账录入"));
  EXPECT_EQ(opener.requests().at(0).arguments.value(QStringLiteral("ID")).toString(), QString());

  // 企业未达 on the bank account opens that account's opening items.
  w.setWindowTitle(QStringLiteral("出纳初始数据"));
  w.categoryBox()->setCurrentIndex(1);
  w.AddTable();
  w.grid()->setActiveCell(0, 2);
  w.BooksCommand(QStringLiteral("企业未达"));
  ASSERT_EQ(opener.requests().size(), 2);
  EXPECT_EQ(opener.requests().at(1).window, QStringLiteral("Frm出纳管理_账表"));
  EXPECT_EQ(opener.requests().at(1).caption, QStringLiteral("企业期初未达账"));
  EXPECT_EQ(opener.requests().at(1).arguments.value(QStringLiteral("MyAcc")).toString(),
            QStringLiteral("1002"));
  EXPECT_EQ(params.MyAcc, QStringLiteral("1002"));
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  w.BooksCommand(QStringLiteral("停用"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("停用成功！"));
  EXPECT_EQ(w.grid()->sheet()->text(0, w.books().columnOf(QStringLiteral("启用")) - 1), QString());
  w.BooksCommand(QStringLiteral("列属性"));
  ASSERT_EQ(opener.requests().size(), 3);
  EXPECT_EQ(opener.requests().at(2).window, QStringLiteral("Frm公共_列属性"));
  EXPECT_TRUE(opener.requests().at(2).arguments.value(QStringLiteral("HideOrderButtons")).toBool());
}

} // namespace
} // namespace tq::cashier
