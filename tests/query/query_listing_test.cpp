// Long listings of the query window: its own reads of its own tables run to
// their end whatever the statement time limit, show their progress and can
// be cancelled; a listing that fails says so.
#include "query/frm_bill_query.h"
#include "query/listing_release.h"
#include "query_fixture.h"
#include "support/grab.h"
#include "support/watchdog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

namespace tq::query {
namespace {

class QueryListing : public test::QueryFixture {
protected:
  void SetUp() override {
    test::QueryFixture::SetUp();
    // Far more rows than the guard below lets a statement sort.
    ASSERT_TRUE(db().exec(
        QStringLiteral(
            "INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
            "ALL "
            "SELECT i + 1 FROM n WHERE i < %1) SELECT '公司' || (i % 97), (i * 7919) % 100003 + 0.5, "
            "'2024-03-01', printf('%08d', i) FROM n")
            .arg(kRows - 3)))
        << db().lastError().toStdString();
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 查询排序 (票据模板名称,控件名称ID,排序) VALUES (?,?,?)"),
                  {QStringLiteral("支票"), ids.at(1), QStringLiteral("DESC")}));
    db().setStatementTimeLimit(20);
  }
  void TearDown() override {
    window.reset();
    test::QueryFixture::TearDown();
  }
  FrmBill_Query *openWindow(const QString &caption) {
    window.reset(new FrmBill_Query(caption, db()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 420);
    window->show();
    return window.get();
  }

  static constexpr int kRows = 200000;
  std::unique_ptr<FrmBill_Query> window;
};

TEST_F(QueryListing, TheWindowsOwnSortOfALargeTableEndsWithItsRows) {
  // The same sort, as SQL a view of the file runs, is ended by the guard.
  ASSERT_TRUE(
      db().exec(QStringLiteral("CREATE VIEW 排好 AS SELECT * FROM [票据查询_支票] ORDER BY 金额 DESC")));
  EXPECT_FALSE(db().select(QStringLiteral("SELECT count(*) FROM (SELECT * FROM 排好 LIMIT -1 OFFSET 1)")));
  EXPECT_TRUE(db().lastError().contains(QStringLiteral("已被中止"))) << db().lastError().toStdString();

  openWindow(QStringLiteral("票据查询 - 支票"));
  window->addTable();
  EXPECT_EQ(window->lastSql(), QStringLiteral("SELECT * FROM [票据查询_支票] ORDER BY [金额] DESC"));
  ASSERT_EQ(window->recordCount(), kRows);
  EXPECT_EQ(window->currentValue(QStringLiteral("金额")).toDouble(), 100002.5);
  EXPECT_TRUE(ui.messageTexts().isEmpty()) << ui.messageTexts().join('\n').toStdString();

  // Filtered and in the management mode's column list too.
  window->setFilter({{"AND", "收款人", "=", QStringLiteral("公司5")}});
  window->addTable();
  EXPECT_GT(window->recordCount(), kRows / 100);
  openWindow(QStringLiteral("票据管理 - 支票"))->addTable();
  EXPECT_EQ(window->recordCount(), kRows);
  // The guard is the connection's again once the listing ended.
  EXPECT_EQ(db().statementTimeLimit(), 20);
  EXPECT_FALSE(db().select(QStringLiteral("SELECT count(*) FROM (SELECT * FROM 排好 LIMIT -1 OFFSET 1)")));
}

TEST_F(QueryListing, AListingThroughAViewOfTheFileIsStillEndedAndSaysSo) {
  ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE [批量套打_支票]")));
  ASSERT_TRUE(db().exec(QStringLiteral(
      "CREATE VIEW [批量套打_支票] AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
      "SELECT i AS ID, '' AS 收款人, 0 AS 金额, '' AS 日期, '' AS 已审 FROM n")));
  ui.answer(MsgAnswer::Ok);
  openWindow(QStringLiteral("批量套打 - 支票"));
  QElapsedTimer clock;
  clock.start();
  {
    const test::Watchdog dog(db().handle(), std::chrono::seconds(15));
    window->addTable();
    EXPECT_FALSE(dog.fired()) << "the listing was left to run without end";
  }
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(window->recordCount(), 0);
  ASSERT_EQ(ui.messageTexts().size(), 1);
  EXPECT_TRUE(ui.lastMessage().text.startsWith(QStringLiteral("记录未能列出：")));
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("已被中止")))
      << ui.lastMessage().text.toStdString();
}

// Reading each row of this table takes a while, as a table of millions of
// rows does on a slow disk.
void slowly(sqlite3_context *context, int, sqlite3_value **argv) {
  std::this_thread::sleep_for(std::chrono::microseconds(100));
  sqlite3_result_value(context, argv[0]);
}

TEST_F(QueryListing, ALongListingShowsItsProgressAndCanBeCancelled) {
  ASSERT_EQ(sqlite3_create_function(db().handle(), "slowly", 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &slowly,
                                    nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(db().exec(QStringLiteral(
      "ALTER TABLE [票据查询_支票] ADD COLUMN 备注 GENERATED ALWAYS AS (slowly(票据号码)) VIRTUAL")))
      << db().lastError().toStdString();
  db().setStatementTimeLimit(db::Database::kDefaultStatementLimitMs);
  ui.answer(MsgAnswer::Ok);
  openWindow(QStringLiteral("票据查询 - 支票"));

  bool seen = false;
  QString title;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto *d = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()); d && !seen) {
      seen = true;
      title = d->windowTitle();
      test::grabWidget(d, QStringLiteral("listing_progress"));
      d->cancel();
    }
  });
  watch.start(20);
  QElapsedTimer clock;
  clock.start();
  window->addTable();
  // The rows would take 20 s; cancelled, the listing ends soon after.
  EXPECT_LT(clock.elapsed(), 8000);
  EXPECT_TRUE(seen);
  EXPECT_EQ(title, window->windowTitle());
  EXPECT_EQ(window->recordCount(), 0);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("记录未能列出：已取消。"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A large listing let go of is not freed while the next one is made and
// shown (the two fought over the allocator), but a moment after; listings
// made faster than that are not all held.
using ListingRelease = test::QueryFixture;

TEST_F(ListingRelease, ALargeListingLetGoOfIsFreedAMomentAfterTheNextOneIsShown) {
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额) WITH RECURSIVE n(i) AS (SELECT "
                               "1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT '公司' || (i % "
                               "10), i FROM n")));
  listing_release::now();
  FrmBill_Query window(QStringLiteral("票据查询 - 支票"), db());
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.show();
  window.addTable();
  ASSERT_GT(window.recordCount(), 3000);
  EXPECT_EQ(listing_release::waiting(), 0);
  window.setFilter({{"AND", "收款人", "=", QStringLiteral("公司5")}});
  window.addTable();
  EXPECT_EQ(window.recordCount(), 300);
  EXPECT_EQ(listing_release::waiting(), 1);
  // Listed again and again within the pause, no more than a few wait.
  for (int i = 0; i < 4; ++i) {
    window.setFilter({});
    window.addTable();
    window.setFilter({{"AND", "收款人", "=", QStringLiteral("公司5")}});
    window.addTable();
    EXPECT_LE(listing_release::waiting(), 2);
  }
  EXPECT_TRUE(QTest::qWaitFor([] { return listing_release::waiting() == 0; }, 5000));
}

} // namespace
} // namespace tq::query
