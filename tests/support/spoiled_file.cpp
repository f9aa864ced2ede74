/*
 * Inspects SQLite database files and damages them for tests. runSqlOn() changes a file through
 * SQLite, while the read helpers open it read-only to find an object's SQL, its root page or the
 * page size. With such page numbers copyPage() overwrites one page with another directly in the
 * file, and withGarbageInTheMiddle() works on a copy of the bytes in memory.
 */
#include "support/spoiled_file.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tq::test {

void runSqlOn(const QString &path, const QString &sql) {
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  char *error = nullptr;
  // EXPECT, unlike ASSERT, carries on after a failure, so the message is still freed and the
  // handle closed.
  EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql.toStdString();
  sqlite3_free(error);
  sqlite3_close(h);
}

namespace {
int readInt(const QString &path, const char *sql, const QString &param = {}) {
  sqlite3 *h = nullptr;
  int value = 0;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt *st = nullptr;
    // If this fails st stays null, the step below yields no row and the result is 0.
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const QByteArray p = param.toUtf8();
    if (!param.isEmpty())
      sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return value;
}
} // namespace

QString schemaSqlOf(const QString &path, const QString &name) {
  sqlite3 *h = nullptr;
  QString sql;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT sql FROM sqlite_schema WHERE name = ?", -1, &st, nullptr);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
      sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return sql;
}

int rootPageOf(const QString &path, const QString &name) {
  return readInt(path, "SELECT rootpage FROM sqlite_schema WHERE name = ?", name);
}

int pageSizeOf(const QString &path) {
  return readInt(path, "PRAGMA page_size");
}

void copyPage(const QString &path, int from, int to) {
  const int size = pageSizeOf(path);
  ASSERT_GT(size, 0);
  // Pages count from 1, and page 1 is refused because it starts with the database header. With
  // 4096-byte pages, page 3 begins at offset 8192.
  ASSERT_TRUE(from > 1 && to > 1);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(qint64(from - 1) * size));
  const QByteArray page = f.read(size);
  ASSERT_EQ(page.size(), size);
  ASSERT_TRUE(f.seek(qint64(to - 1) * size));
  ASSERT_EQ(f.write(page), size);
}

QByteArray withGarbageInTheMiddle(const QByteArray &bytes) {
  QByteArray out = bytes;
  // The 8192 bytes around the middle are replaced and the length is kept: for 20000 bytes, offsets
  // 5904 to 14095. The input must have at least 8192 bytes for the start not to be negative.
  const qsizetype at = bytes.size() / 2 - 4096;
  for (qsizetype i = 0; i < 8192 && at + i < out.size(); ++i)
    out[at + i] = char((i * 131 + 7) & 0xff);
  return out;
}

} // namespace tq::test
