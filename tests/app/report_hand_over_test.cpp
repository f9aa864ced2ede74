// Every window that draws a report hands it to the preview the program
// registers at start-up: the preview shows that report, whatever another
// window drew before it, and 打印 prints it without the preview.
#include "../print/pdf_words.h"
#include "app/app_windows.h"
#include "cashier/account_books.h"
#include "cashier/frm_cashier_account_books.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "data/session.h"
#include "datatables/frm_bill_data_tables.h"
#include "platform/printing/pdf_printer.h"
#include "platform/ui/print_dialog.h"
#include "print/preview/current_printer.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "query/frm_bill_query.h"
#include "query/query_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tq {
namespace {

// What the preview showed while it was open.
struct Shown {
  QString caption;
  QString title; // the report's title line
  QStringList cells;
  int pageCount = 0;
  bool pagePainted = false;
};

// One window able to draw a report: its preview and print commands and a
// cell text only its report holds.
struct ReportWindow {
  QString name;
  QString caption; // the preview's caption
  QString cell;
  std::function<void(bool nowPrint)> draw;
};

class ReportHandOver : public test::QueryFixture {
protected:
  void SetUp() override {
    QueryFixture::SetUp();
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET \"资料表_新增行\" = -1")));
    registerAppWindows(); // the preview is registered as the program registers it

    // A data table 客户 with one row.
    ASSERT_TRUE(db().exec(QStringLiteral(
        "INSERT INTO 资料总表 (表名, 列名, 显示, 排序, 表排序) VALUES ('客户', 'ID', 0, 0, 0), "
        "('客户', '名称', -1, 1, NULL)")));
    ASSERT_TRUE(db().exec(QStringLiteral(
        "CREATE TABLE \"资料表_客户\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"名称\" TEXT(255))")));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"资料表_客户\" (名称) VALUES ('客户甲乙')")));

    // A bank account with one statement row and one cash journal row.
    ASSERT_TRUE(db().exec(QStringLiteral(
        "INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 日记账启用期初余额, 对账单启用期初余额, "
        "启用日期, 启用) VALUES ('银行存款','1002','基本户',0,0,'2017-03-01','√'), "
        "('现金','1001','现金',0,0,'2017-03-01','√')")));
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 日期, 摘要, 借方金额) VALUES "
                       "('银行对账单', '1002', 2017.05, '2017-05-04', '对账单货款', 512), "
                       "('现金日记账', '1001', 2017.05, '2017-05-06', '现金备用金', 64)")));
    cashRow = db().scalar(QStringLiteral("SELECT ID FROM 出纳凭证 WHERE 账户代码='1001'")).toString();

    ui.addPdfPrinter(QStringLiteral("Office"), folder.file(QStringLiteral("report.pdf")));
    ASSERT_TRUE(CurrentPrinter::instance().select(QStringLiteral("Office")));
  }
  void TearDown() override {
    query.reset();
    summary.reset();
    tables.reset();
    books.reset();
    entry.reset();
    QueryFixture::TearDown();
  }

  QList<ReportWindow> windows() {
    return {
        {QStringLiteral("query window"), QStringLiteral("打印预览 - 票据查询 - 支票"),
         QStringLiteral("乙公司"),
         [this](bool nowPrint) {
           if (!query) {
             query = std::make_unique<query::FrmBill_Query>(QStringLiteral("票据查询 - 支票"), db());
             query->setAttribute(Qt::WA_DeleteOnClose, false);
             query->show();
             query->addTable();
           }
           query->execute(nowPrint ? QStringLiteral("打印") : QStringLiteral("预览"));
         }},
        {QStringLiteral("summary window"), QStringLiteral("打印预览 - 单票汇总 - 支票"),
         QStringLiteral("总计"),
         [this](bool nowPrint) {
           if (!summary) {
             summary = std::make_unique<query::FrmBill_Query>(QStringLiteral("单票汇总 - 支票"), db());
             summary->setAttribute(Qt::WA_DeleteOnClose, false);
             summary->MySum =
                 QStringLiteral("SELECT '总计' AS [收款人], SUM([金额]) AS [金额] FROM [票据查询_支票]");
             summary->show();
             summary->addTable();
           }
           summary->execute(nowPrint ? QStringLiteral("打印") : QStringLiteral("预览"));
         }},
        {QStringLiteral("data tables"), QStringLiteral("打印预览 - 资料表 - 客户"),
         QStringLiteral("客户甲乙"),
         [this](bool nowPrint) {
           if (!tables) {
             tables = std::make_unique<FrmBill_DataTables>(db());
             tables->SelTab = QStringLiteral("客户");
             tables->Load();
             tables->show();
             tables->LoadTableTabs();
           }
           tables->execute(nowPrint ? QStringLiteral("打印") : QStringLiteral("预览"));
         }},
        {QStringLiteral("account books"), QStringLiteral("打印预览 - 银行对账单"),
         QStringLiteral("对账单货款"),
         [this](bool nowPrint) {
           if (!books) {
             params.MyAcc = QStringLiteral("1002");
             params.AccName = QStringLiteral("1002 - 基本户");
             params.BeginDate = QStringLiteral("2017-05-01");
             params.EndDate = QStringLiteral("2017-05-31");
             params.c1 = params.C2 = params.C3 = params.C4 = QStringLiteral("TRUE");
             books = std::make_unique<cashier::FrmCashier_AccountBooks>(db(), &params);
             books->setAttribute(Qt::WA_DeleteOnClose, false);
             books->setWindowTitle(QStringLiteral("银行对账单"));
             books->show();
             books->AddTable();
           }
           books->BooksCommand(nowPrint ? QStringLiteral("打印") : QStringLiteral("预览"));
         }},
        {QStringLiteral("journal entry"), QStringLiteral("打印预览 - 现金日记账录入"),
         QStringLiteral("现金备用金"),
         [this](bool nowPrint) {
           if (!entry) {
             entry = std::make_unique<cashier::FrmCashier_JournalEntry>(db());
             entry->setAttribute(Qt::WA_DeleteOnClose, false);
             entry->openFor(cashRow, QStringLiteral("现金日记账录入"), QStringLiteral("1001"),
                            QStringLiteral("张三"));
             entry->show();
           }
           entry->dispatch(nowPrint ? QStringLiteral("打印") : QStringLiteral("预览"));
         }},
    };
  }

  // Runs a window's preview command; what the registered preview showed
  // (nothing when it never came up). The preview is closed as the user would.
  std::optional<Shown> preview(const ReportWindow &w) {
    std::optional<Shown> shown;
    bool stop = false;
    std::function<void()> look = [&] {
      if (stop)
        return;
      if (auto *p = qobject_cast<FrmPreview *>(QApplication::activeModalWidget())) {
        QApplication::processEvents();
        Shown s;
        PreviewEngine &e = p->controller().engine();
        s.caption = p->windowTitle();
        s.title = e.GridHeaderStr;
        for (const CellRecord &c : e.cells())
          s.cells << c.Text;
        s.pageCount = e.PageCount;
        s.pagePainted = p->page()->pixmap().width() > 0;
        shown = s;
        p->reject();
        return;
      }
      QTimer::singleShot(10, look);
    };
    QTimer::singleShot(0, look);
    w.draw(false);
    stop = true;
    return shown;
  }

  // The text the printer put on paper in the last job.
  static QString printedText(const QString &pdf) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
  }

  std::unique_ptr<query::FrmBill_Query> query, summary;
  std::unique_ptr<FrmBill_DataTables> tables;
  std::unique_ptr<cashier::FrmCashier_AccountBooks> books;
  std::unique_ptr<cashier::FrmCashier_JournalEntry> entry;
  cashier::BookParams params;
  QString cashRow;
};

TEST_F(ReportHandOver, ThePreviewShowsTheReportJustDrawnAfterAnotherWindowsReport) {
  const QList<ReportWindow> all = windows();
  // Each window after each other one: the second preview shows the second report.
  for (int a = 0; a < all.size(); ++a) {
    const ReportWindow &first = all.at(a);
    const ReportWindow &second = all.at((a + 1) % all.size());
    SCOPED_TRACE((first.name + QStringLiteral(" then ") + second.name).toStdString());
    const std::optional<Shown> before = preview(first);
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->cells.contains(first.cell));
    const std::optional<Shown> shown = preview(second);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->caption, second.caption);
    EXPECT_TRUE(shown->cells.contains(second.cell)) << shown->cells.join(u'|').toStdString();
    EXPECT_FALSE(shown->cells.contains(first.cell));
    EXPECT_GE(shown->pageCount, 1); // never "第 1 页 共 0 页"
    EXPECT_TRUE(shown->pagePainted);
  }
  EXPECT_TRUE(ui.printJobs().empty());
}

TEST_F(ReportHandOver, PrintPrintsTheReportJustDrawnWithoutThePreview) {
  const QList<ReportWindow> all = windows();
  for (int a = 0; a < all.size(); ++a) {
    const ReportWindow &first = all.at(a);
    const ReportWindow &second = all.at((a + 1) % all.size());
    SCOPED_TRACE((first.name + QStringLiteral(" then ") + second.name).toStdString());
    ASSERT_TRUE(preview(first));
    // A preview coming up fails the print: it must go straight to the dialog.
    bool previewShown = false;
    std::function<void()> watch = [&] {
      if (qobject_cast<FrmPreview *>(QApplication::activeModalWidget())) {
        previewShown = true;
        QApplication::activeModalWidget()->close();
      }
    };
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, watch);
    guard.start(10);
    const std::size_t jobs = ui.printJobs().size();
    ui.confirmPrint();
    second.draw(true);
    guard.stop();
    EXPECT_FALSE(previewShown);
    ASSERT_EQ(ui.printJobs().size(), jobs + 1);
    // The job is named after the report (with or without the preview's prefix).
    const QString job = ui.printJobs().back().documentName;
    EXPECT_TRUE(!job.isEmpty() && second.caption.endsWith(job)) << job.toStdString();
    const QString paper = printedText(ui.printJobs().back().outputPath);
    EXPECT_TRUE(paper.contains(second.cell)) << paper.toStdString();
    EXPECT_FALSE(paper.contains(first.cell));
  }
  // Cancelling the print dialog prints nothing and shows nothing.
  ui.answerPrint(std::nullopt);
  const std::size_t jobs = ui.printJobs().size();
  all.first().draw(true);
  EXPECT_EQ(ui.printJobs().size(), jobs);
}

// A clerk with a printer of the print system's can still print a report to
// a PDF file: the dialog offers the installed printers and "PDF 文件", and the
// file takes the report's paper and orientation.
TEST_F(ReportHandOver, ReportsOfferTheInstalledPrintersAndThePdfFile) {
  ui.addPdfFilePrinter();
  const QList<ReportWindow> all = windows();
  for (const ReportWindow &w : all) {
    if (w.name != QStringLiteral("query window") && w.name != QStringLiteral("data tables"))
      continue;
    SCOPED_TRACE(w.name.toStdString());
    const QString key = w.caption.mid(QStringLiteral("打印预览 - ").size());
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 页面设置 WHERE 所属窗体 = ?"), {key}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 页面设置 (所属窗体, 横向, 纸张, 上, 下, 左, 右) "
                                         "VALUES (?, -1, 11, 10, 10, 10, 10)"),
                          {key})); // A5 across
    QStringList offered;
    QString shownFirst;
    ui.answerPrintDialog([&](PrintDialog &d) {
      for (int i = 0; i < d.printerBox()->count(); ++i)
        offered << d.printerBox()->itemText(i);
      shownFirst = d.printerBox()->currentText();
      d.printerBox()->setCurrentIndex(d.printerBox()->findText(printing::kPdfPrinterName));
    });
    const QString file = folder.file(w.name + QStringLiteral(".pdf"));
    ui.answerSaveFile(file);
    const std::size_t jobs = ui.printJobs().size();
    w.draw(true);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Office"), QStringLiteral("PDF 文件")}));
    EXPECT_EQ(shownFirst, QStringLiteral("Office")) << "the current printer";
    ASSERT_EQ(ui.printJobs().size(), jobs + 1);
    EXPECT_EQ(ui.printJobs().back().setup.printer, printing::kPdfPrinterName);
    EXPECT_EQ(ui.printJobs().back().outputPath, file);
    const QList<QSizeF> pages = test::pdfPageSizes(file);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_NEAR(pages.front().width(), 210, 0.5);
    EXPECT_NEAR(pages.front().height(), 148, 0.5);
    EXPECT_TRUE(printedText(file).contains(w.cell));
    // The next report opens on the printer chosen last.
    ASSERT_TRUE(CurrentPrinter::instance().select(QStringLiteral("Office")));
  }
}

} // namespace
} // namespace tq
