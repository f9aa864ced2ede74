// The connection's kept statements: a read run again sees the file as it is
// now, takes no value of an earlier call, holds no lock between calls, and
// lets the file go when the connection closes.
#include "platform/db/database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

using namespace tq::db;

namespace {

const QString kPassword = QStringLiteral("46093827c");

struct KeptStatements : ::testing::Test {
  tq::test::TempFolder folder;
  Database db;
  QString path = folder.file(QStringLiteral("账套.P17"));
  void SetUp() override {
    ASSERT_TRUE(db.create(path, kPassword)) << db.lastError().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
  }
  QStringList columnsOfT() {
    QStringList out;
    if (const auto rows = db.selectKept(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {"t"}))
      for (int i = 0; i < rows->size(); ++i)
        out << rows->value(i, 0).toString();
    return out;
  }
  // Descriptors of this process open on the file.
  int descriptorsOnFile() const {
    int n = 0;
    const auto target = std::filesystem::canonical(path.toStdString());
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code e;
      if (std::filesystem::read_symlink(fd.path(), e) == target)
        ++n;
    }
    return n;
  }
};

TEST_F(KeptStatements, AReadRunAgainSeesTheSchemaAndValuesOfNow) {
  EXPECT_EQ(columnsOfT(), QStringList{"a"});
  ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN b INTEGER")));
  EXPECT_EQ(columnsOfT(), (QStringList{"a", "b"}));
  ASSERT_TRUE(db.exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (c BLOB)")));
  EXPECT_EQ(columnsOfT(), QStringList{"c"});

  // A SELECT * takes the columns the table has when it runs.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (x'01')")));
  EXPECT_EQ(db.selectKept(QStringLiteral("SELECT * FROM t"))->columns, QStringList{"c"});
  ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN d TEXT")));
  EXPECT_EQ(db.selectKept(QStringLiteral("SELECT * FROM t"))->columns, (QStringList{"c", "d"}));

  // A value bound in one call is not there in the next.
  const QString echo = QStringLiteral("SELECT ?1 IS NULL, ?1");
  EXPECT_EQ(db.selectKept(echo, {7})->value(0, 1).toInt(), 7);
  EXPECT_EQ(db.selectKept(echo)->value(0, 0).toInt(), 1);

  // A read that fails says why, as any read does, and the next one works.
  EXPECT_FALSE(db.selectKept(QStringLiteral("SELECT * FROM gone")));
  EXPECT_TRUE(db.lastError().contains(QStringLiteral("gone"))) << db.lastError().toStdString();
  EXPECT_EQ(columnsOfT(), (QStringList{"c", "d"}));
}

TEST_F(KeptStatements, AKeptReadHoldsNoLockAndTheFileGoesWithTheConnection) {
  EXPECT_EQ(columnsOfT(), QStringList{"a"});
  ASSERT_TRUE(db.selectKept(QStringLiteral("SELECT count(*) FROM t")));
  // Another program writes with the whole file to itself: a read left open
  // would hold a lock it waits for.
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO t VALUES ('x'); COMMIT", nullptr, nullptr, nullptr),
      SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  EXPECT_EQ(db.selectKept(QStringLiteral("SELECT count(*) FROM t"))->value(0, 0).toInt(), 1);

  ASSERT_GT(descriptorsOnFile(), 0);
  db.close();
  EXPECT_EQ(descriptorsOnFile(), 0);
  // Opened again, the connection prepares its reads afresh.
  ASSERT_TRUE(db.open(path, kPassword)) << db.lastError().toStdString();
  EXPECT_EQ(columnsOfT(), QStringList{"a"});
}

} // namespace
