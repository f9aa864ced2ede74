// 票据汇总 of a filtered listing, through its dialog, in the main window: the
// summary reads the records from the rows the listing holds, and later finds
// them by their IDs, while nothing changed since they were read; it reads
// the table again once anything did.
#include "data/opener.h"
#include "query/frm_bill_query.h"
#include "query/frm_bill_summary.h"
#include "query/query_windows.h"
#include "query_fixture.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"

#include "platform/db/recordset.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace tq::query {
namespace {

const QString kPayee = QStringLiteral("公司5");

class ListedSummary : public test::QueryFixture {
protected:
  void SetUp() override {
    QueryFixture::SetUp();
    // 1,960 more bills of 49 payees: 40 of them to 公司5.
    ASSERT_TRUE(db().exec(QStringLiteral(
        "INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 1960) SELECT '公司' || (i % 49), i + 0.25, '2024-03-01', "
        "printf('%08d', i) FROM n")));
    registerQueryWindows();
    area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1000, 600);
    main.show();
    data::OpenRequest r = data::OpenRequest::forTemplate(FrmBill_Query::windowName(), "票据查询", "支票");
    r.parent = &main;
    ASSERT_TRUE(data::Opener::instance().open(r));
    listing = qobject_cast<FrmBill_Query *>(area->activeSubWindow()->widget());
    ASSERT_NE(listing, nullptr);
  }
  void TearDown() override {
    area->closeAllSubWindows();
    QueryFixture::TearDown();
  }

  void list(const QList<FilterCondition> &filter) {
    listing->setFilter(filter);
    listing->addTable();
  }
  // 票据汇总 with 金额 marked 合计 in its dialog (and `group` grouped, with
  // its records counted); `meanwhile` runs while the dialog is up. The
  // summary window it opens, or null.
  FrmBill_Query *summarise(const std::function<void()> &meanwhile = {}, const QString &group = {}) {
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<FrmBill_Summary *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (int row = 0; row < dialog->grid()->rowCount(); ++row) {
        const QString column = dialog->grid()->item(row, 1)->text();
        if (column == QStringLiteral("金额")) {
          dialog->doubleClickCell(row, 3);
          dialog->chooseType(QStringLiteral("合计"));
        } else if (column == group) {
          dialog->doubleClickCell(row, 2);
          dialog->doubleClickCell(row, 3);
          dialog->chooseType(QStringLiteral("统计"));
        }
      }
      if (meanwhile)
        meanwhile();
      dialog->ok();
    });
    listing->execute(QStringLiteral("票据汇总"));
    auto *summary = qobject_cast<FrmBill_Query *>(area->activeSubWindow()->widget());
    return summary != listing ? summary : nullptr;
  }
  double total(const QString &where) {
    return db().scalar(QStringLiteral("SELECT SUM(金额) FROM [票据查询_支票]") + where).toDouble();
  }
  void addByAnotherCopy() {
    db::Database other;
    ASSERT_TRUE(other.open(db().path(), test::accountSetPassword())) << other.lastError().toStdString();
    ASSERT_TRUE(
        other.exec(QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额) VALUES (?,1000000)"), {kPayee}));
  }
  // The summary window listed again, as a clerk coming back to it does.
  void comeBackTo(FrmBill_Query *summary) {
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(listing->parentWidget()));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(summary->parentWidget()));
  }

  QMainWindow main;
  QMdiArea *area = nullptr;
  FrmBill_Query *listing = nullptr;
};

TEST_F(ListedSummary, ReadsTheListedRecordsAsHeldThenByIdUntilAnotherCopyWrites) {
  list({{"AND", "收款人", "=", kPayee}});
  ASSERT_EQ(listing->recordCount(), 40);
  const QString where = QStringLiteral(" WHERE 收款人='公司5'");
  FrmBill_Query *summary = summarise();
  ASSERT_NE(summary, nullptr);
  ASSERT_EQ(summary->recordCount(), 1);
  EXPECT_DOUBLE_EQ(summary->recordset().value(0, 0).toDouble(), total(where));
  EXPECT_EQ(summary->recordset().rowsScanned(), 0);
  EXPECT_TRUE(summary->ranSql().contains(QStringLiteral("tq_held_"))) << summary->ranSql().toStdString();
  // The plain summary, kept for listing again once the records change.
  EXPECT_EQ(summary->MySum, QStringLiteral("SELECT SUM([金额]) AS [金额_合计] FROM (SELECT * FROM "
                                           "[票据查询_支票] WHERE [收款人] = ?)"));
  EXPECT_EQ(summary->lastSql(), summary->MySum);
  QApplication::processEvents();
  test::grabWidget(&main, "listed_summary");

  // The held rows serve the first read alone.
  comeBackTo(summary);
  EXPECT_EQ(summary->recordset().rowsScanned(), 0);
  EXPECT_TRUE(summary->ranSql().contains(QStringLiteral("json_each"))) << summary->ranSql().toStdString();
  addByAnotherCopy();
  comeBackTo(summary);
  ASSERT_EQ(summary->recordCount(), 1);
  EXPECT_DOUBLE_EQ(summary->recordset().value(0, 0).toDouble(), total(where));
  EXPECT_GT(summary->recordset().rowsScanned(), 1900);
}

// Whenever the listed records may not be all the filter keeps, or finding
// them by ID costs more than a scan, the summary reads the table again.
TEST_F(ListedSummary, ReadsTheTableAgainWhenTheListingMayNotHoldEveryRecord) {
  struct Case {
    const char *what;
    bool filtered;
    std::function<void()> before;    // after the listing, before 票据汇总
    std::function<void()> meanwhile; // while its dialog is up
  };
  const QList<Case> cases = {
      {"another copy wrote after the listing", true, [this] { addByAnotherCopy(); }, {}},
      {"this program wrote after the listing",
       true,
       [this] { addBill(kPayee, 5000000, QStringLiteral("2024-05-01"), QStringLiteral("9"), {}); },
       {}},
      {"another copy wrote while the dialog was up", true, {}, [this] { addByAnotherCopy(); }},
      {"the listing holds every record", false, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    list(c.filtered ? QList<FilterCondition>{{"AND", "收款人", "=", kPayee}} : QList<FilterCondition>{});
    if (c.before)
      c.before();
    FrmBill_Query *summary = summarise(c.meanwhile);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->recordCount(), 1);
    EXPECT_DOUBLE_EQ(summary->recordset().value(0, 0).toDouble(),
                     total(c.filtered ? QStringLiteral(" WHERE 收款人='公司5'") : QString()));
    EXPECT_GT(summary->recordset().rowsScanned(), 1900);
    EXPECT_EQ(summary->ranSql(), summary->MySum);
    summary->parentWidget()->close();
  }
}

// Read from the rows the listing holds, a grouped summary compares, groups
// and adds as the table does: names that differ only in case are one group
// where the column compares without case, a text in the amount column and
// missing amounts count as SQLite counts them, and amounts whose sum depends
// on the order they are added in come to the scan's total.
TEST_F(ListedSummary, AHeldSummaryGroupsAndAddsAsTheTableDoes) {
  ASSERT_TRUE(
      db().exec(QStringLiteral("ALTER TABLE [票据查询_支票] ADD COLUMN [户名] TEXT(255) COLLATE NOCASE")));
  struct Bill {
    const char *name;
    QVariant amount;
  };
  const QList<Bill> bills = {{"Acme", 1e16},    {"ACME", 1.0},  {"acme", -1e16},      {"Acme", 0.1},
                             {"Bolt", 0.2},     {"bolt", 0.3},  {"Bolt", QVariant()}, {"Bolt", "n/a"},
                             {"Cog", 12345.67}, {nullptr, 5.5}, {"Cog", -0.01}};
  for (const Bill &b : bills)
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO [票据查询_支票] (户名,金额,日期) VALUES (?,?,'2030-01-01')"),
                  {b.name ? QVariant(QString::fromLatin1(b.name)) : QVariant(), b.amount}));
  list({{"AND", "日期", "=", QStringLiteral("2030-01-01")}});
  ASSERT_EQ(listing->recordCount(), bills.size());
  FrmBill_Query *summary = summarise({}, QStringLiteral("户名"));
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->ranSql().contains(QStringLiteral("tq_held_"))) << summary->ranSql().toStdString();
  db::Recordset plain;
  ASSERT_TRUE(plain.open(db(), summary->MySum, summary->MySumParams)) << plain.lastError().toStdString();
  ASSERT_EQ(plain.recordCount(), 5); // Acme, Bolt, Cog, no name, 合计
  ASSERT_EQ(summary->recordCount(), plain.recordCount());
  ASSERT_EQ(summary->recordset().fieldCount(), plain.fieldCount());
  for (int r = 0; r < plain.recordCount(); ++r)
    for (int f = 0; f < plain.fieldCount(); ++f) {
      SCOPED_TRACE(r * 100 + f);
      EXPECT_EQ(summary->recordset().value(r, f), plain.value(r, f));
    }
}

} // namespace
} // namespace tq::query
