// Columns kept between reads: what this connection and others change shows
// at the next read, inside a transaction of its own too.
#include "data/kept_columns.h"
#include "platform/db/database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tq::data {
namespace {

const QString kPassword = QStringLiteral("kept-columns");

TEST(KeptColumns, EachReadSeesTheTableAsItIsNow) {
  test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("账套.P17"));
  db::Database db;
  ASSERT_TRUE(db.create(path, kPassword)) << db.lastError().toStdString();
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
  const QString t = QStringLiteral("t");
  EXPECT_EQ(keptColumnNames(db, t), QStringList{"a"});

  // A schema change inside the connection's own transaction moves nothing
  // on the file before it is committed.
  ASSERT_TRUE(db.exec(QStringLiteral("BEGIN")));
  ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT")));
  EXPECT_EQ(keptColumnNames(db, t), (QStringList{"a", "b"}));
  ASSERT_TRUE(db.exec(QStringLiteral("ROLLBACK")));
  EXPECT_EQ(keptColumnNames(db, t), QStringList{"a"});

  db::Database other;
  ASSERT_TRUE(other.open(path, kPassword)) << other.lastError().toStdString();
  ASSERT_TRUE(other.exec(QStringLiteral("ALTER TABLE t ADD COLUMN c REAL")));
  EXPECT_EQ(keptColumnNames(db, t), (QStringList{"a", "c"}));
  const QList<db::ColumnInfo> columns = keptColumns(db, t);
  ASSERT_EQ(columns.size(), 2);
  EXPECT_EQ(columns.at(1).name, QStringLiteral("c"));

  ASSERT_TRUE(other.exec(QStringLiteral("DROP TABLE t")));
  EXPECT_TRUE(keptColumnNames(db, t).isEmpty());
}

} // namespace
} // namespace tq::data
