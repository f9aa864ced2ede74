#pragma once

#include <QByteArray>
#include <QString>

namespace tq::test {

// Damage and hostile additions made to a data file that no connection of
// the program holds, as another program or a broken copy would leave it.

// Runs SQL on the file through a plain SQLite connection (another program).
void runSqlOn(const QString &path, const QString &sql);
// The page where a table or index of the file starts (1-based), and the
// file's page size.
int rootPageOf(const QString &path, const QString &name);
int pageSizeOf(const QString &path);
// The CREATE statement the file's schema keeps for a table or index.
QString schemaSqlOf(const QString &path, const QString &name);
// Puts the bytes of page `from` over page `to`, as an interleaved write of
// two copies does.
void copyPage(const QString &path, int from, int to);
// 8 KB of garbage in the middle of a SQLite file's bytes.
QByteArray withGarbageInTheMiddle(const QByteArray &bytes);

} // namespace tq::test
