#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace tq::db {
class Database;
}

namespace tq {

// One row of 模板明细表 as stored: every column by name, matched without
// case ("P顶边距" and "p顶边距" are one column), Null kept apart from an
// empty text so that each setting can tell the two apart.
using ElementRowsSeen = std::function<void(const QStringList &columns, const QList<QVariantList> &rows)>;

class ElementRow {
public:
  ElementRow() = default;
  void set(const QString &column, const QVariant &value);
  // The column's value; an invalid QVariant when the row has no such column.
  QVariant value(const QString &column) const { return cell(column); }
  // The same value where the row keeps it, for reading without a copy; valid
  // while the row stands unchanged.
  const QVariant &cell(const QString &column) const {
    static const QVariant none;
    const int at = slot(column);
    return at < 0 ? none : values_.at(at);
  }
  bool has(const QString &column) const { return slot(column) >= 0; }
  bool isNull(const QString &column) const { return value(column).isNull(); }
  // A column that holds an empty text (not Null).
  bool isEmptyText(const QString &column) const;

  qint64 id() const;
  QString name() const; // 控件名称
  QString kind() const; // M控件类型

private:
  friend std::optional<QList<ElementRow>> readElementRows(db::Database &db, const QString &templateName,
                                                          const ElementRowsSeen &seen);
  // The column's name in lower case, the name every spelling is matched by.
  static QString key(const QString &column);
  // Where a column's value is; -1 for none.
  int slot(const QString &column) const { return shape_ ? sharedSlot(column) : ownSlot(column); }
  int ownSlot(const QString &column) const {
    if (const auto it = slots_.constFind(column); it != slots_.cend())
      return *it;
    const auto it = slots_.constFind(key(column));
    return it == slots_.cend() ? -1 : *it;
  }
  // The same for a row whose map is shared with the others read with it.
  int sharedSlot(const QString &column) const;

  // Each column's place in values_, under its lower-case name and under the
  // spelling it was set with. The rows read together share one map.
  QHash<QString, int> slots_;
  // Tells apart the maps shared by the rows of one read (0: a map of the
  // row's own, changed or built column by column).
  quint64 shape_ = 0;
  QList<QVariant> values_;
};

// The template's element rows in ascending 模板明细ID, the order the elements
// were created in; nullopt when the read fails.
// seen, when given, is shown the rows as read, before they are taken apart.
std::optional<QList<ElementRow>> readElementRows(db::Database &db, const QString &templateName,
                                                 const ElementRowsSeen &seen = {});

} // namespace tq
