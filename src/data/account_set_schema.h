#pragma once

#include "platform/db/schema.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tq::data {

// One right column of 系统登录表.
struct RightColumn {
  QString name;
  // Written by the user-rights editor; the others are read by checks only
  // and default to granted.
  bool editorWritten = true;
};
// Every right column, in table order.
const QList<RightColumn> &rightColumns();

// The fixed tables of an account set, in creation order: columns, types,
// keys, relations and indexes.
const QList<db::TableDef> &accountSetTables();

// Rows an account set ships with.
struct ShippedRows {
  QString table;
  QStringList columns;
  QList<QVariantList> rows;
};
// `today` stamps the periods and the last backup day; the built-in user
// gets the hash of the empty password.
QList<ShippedRows> shippedRows(const QDate &today, const QString &adminPasswordHash);

// Writes the empty account set that the system ships to a new file.
// Refuses an existing file. On failure *error says why.
bool createEmptyAccountSet(const QString &path, const QString &databasePassword, const QDate &today,
                           QString *error = nullptr);

} // namespace tq::data
