#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq {

// One row of 模板明细表 as stored: every column by name, matched without
// case ("P顶边距" and "p顶边距" are one column), Null kept apart from an
// empty text so that each setting can tell the two apart.
class ElementRow {
public:
  ElementRow() = default;
  void set(const QString &column, const QVariant &value) { values_.insert(key(column), value); }
  // The column's value; an invalid QVariant when the row has no such column.
  QVariant value(const QString &column) const { return values_.value(key(column)); }
  bool has(const QString &column) const { return values_.contains(key(column)); }
  bool isNull(const QString &column) const { return value(column).isNull(); }
  // A column that holds an empty text (not Null).
  bool isEmptyText(const QString &column) const;

  qint64 id() const;
  QString name() const; // 控件名称
  QString kind() const; // M控件类型

private:
  // The column's name in lower case, the form the values are kept under.
  static QString key(const QString &column);

  QHash<QString, QVariant> values_;
};

// The template's element rows in ascending 模板明细ID, the order the elements
// were created in; nullopt when the read fails.
std::optional<QList<ElementRow>> readElementRows(db::Database &db, const QString &templateName);

} // namespace tq
