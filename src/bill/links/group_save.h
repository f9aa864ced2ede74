#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::bill {

class BillHost;

// Stores the values of an element's group as a new row of the group's data
// table, unless the table already holds a row equal in every column the
// group fills. Rows are only ever appended.
class GroupSave {
public:
  enum class Outcome {
    AllEmpty,  // no linked element of the bill holds a value (told)
    NotFound,  // no element of that name
    NotLinked, // the element has no data-table link
    NotListed, // the catalogue knows no such data table (told)
    TableGone, // the catalogue lists it, the account set has no such table (told)
    NoMembers, // no member's column is a column of the table
    Duplicate, // an equal row exists (told)
    Saved,     // appended (told)
    Failed,    // the database refused; nothing was written
  };

  static QString allEmptyText() { return QStringLiteral("所有关联资料表的控件数值为空，不能保存空数据！"); }
  static QString duplicateText(const QString &table) {
    return QStringLiteral("【资料表_%1】已存在该记录,不能重复保存！").arg(table);
  }
  static QString savedText() { return QStringLiteral("保存资料成功！"); }
  static QString tableGoneText(const QString &table) {
    return QStringLiteral("关联的资料表【资料表_%1】已不存在，无法保存资料！").arg(table);
  }

  static Outcome save(BillHost &host, db::Database &db, const QString &elementName);
};

} // namespace tq::bill
