#pragma once

#include "platform/db/schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tq::db {
class Database;
}

namespace tq::data {

// Fingerprints of a template as stored, so that a window that read it can
// tell, inside its own save's transaction, whether another user (another
// window, another running copy) changed it meanwhile. Empty when the
// template cannot be read.

// Everything the designer saves: every element row with every column, and
// the columns of the template's record table.
QByteArray templateStamp(db::Database &db, const QString &templateName);

// What a bill's record is stored by: the elements' names and kinds and the
// record table's columns (print positions and the like, which the bill form
// may adjust itself, are left out).
QByteArray recordShapeStamp(db::Database &db, const QString &templateName);
// The same, from the template's element rows already read with every column
// (`columns` as the read named them, the rows in ascending 模板明细ID) and
// the record table's columns already read.
QByteArray recordShapeStamp(const QStringList &columns, const QList<QVariantList> &rows,
                            const QList<db::ColumnInfo> &recordColumns);

// The names of `before` that `now` no longer holds (letter case not
// counting), in their order: the elements or columns a change of the
// template took away or renamed.
QStringList goneNames(const QStringList &before, const QStringList &now);
// Names as a message lists them: "A"、"B".
QString listedNames(const QStringList &names);

// The names of the template's elements as stored now; empty when it cannot
// be read.
QStringList elementNames(db::Database &db, const QString &templateName);

} // namespace tq::data
