#pragma once

#include "platform/db/column_type.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QObject;

namespace tq::db {
class Database;
}
namespace tq::data {
class QueryWindowState;
}

namespace tq::bill {

class BillHost;

// Stores the filled bill as one row of the template's record table
// 票据查询_<template>: a new row, or over the stored record the form shows.
class RecordSave {
public:
  enum class Mode { New, Cover };

  // True when the row was written. Refusals (an empty required element, a
  // cancelled event, a record deleted meanwhile, a serial number that ran
  // out) write nothing.
  static bool Save(BillHost &host, db::Database &db, data::QueryWindowState *query);

  // Whether elements of that kind store their Value (text fields, lists,
  // amounts, spacing boxes, check marks, codes).
  static bool holdsValue(const QString &kind);
  // What Save writes for the value of a label, a date or an element that
  // holds a value, into a column of that kind; nothing when the value is not
  // empty and the column cannot hold it (Save then refuses).
  static std::optional<QVariant> columnValue(const QString &kind, QObject *element, db::ColumnKind column);
  // The same, with the value's own text where no column form fits it: the
  // form's changes are judged on these, not on the texts the elements show.
  static QVariant storedValue(const QString &kind, QObject *element, db::ColumnKind column);

  static QString dialogName() { return QStringLiteral("Frm公共_消息框"); }
  static QString questionText() { return QStringLiteral("选择票据数据保存类型？"); }
  static QString requiredText(const QString &elementName) {
    return QStringLiteral("[") + elementName + QStringLiteral("]已设置了必填,请输入数据！");
  }
  static QString unfitText(const QString &elementName, const QString &value, db::ColumnKind column) {
    const QString what = column == db::ColumnKind::Number ? QStringLiteral("”不是数字")
                         : column == db::ColumnKind::Date ? QStringLiteral("”不是日期")
                                                          : QStringLiteral("”不能保存到它的列");
    return QStringLiteral("[") + elementName + QStringLiteral("]中的“") + value + what +
           QStringLiteral("，票据没有保存！");
  }
  static QString deletedText() { return QStringLiteral("当前票据已被删除，无法覆盖！"); }
  static QString unsavedQueryText() {
    return QStringLiteral("票据查询中有未保存的修改，请先保存或取消后再覆盖。");
  }
  static QString changedText() { return QStringLiteral("当前票据已被其他用户修改，无法覆盖！"); }
  // The template was saved anew since the form opened it; `gone` names the
  // form's elements it no longer has (removed or renamed).
  static QString templateChangedText(const QStringList &gone);
  static QString numberTakenText(const QString &taken, const QString &given) {
    return QStringLiteral("编号") + taken + QStringLiteral("已被使用，本票据改用编号") + given +
           QStringLiteral("。");
  }
  static QString exhaustedText(const QString &elementName) {
    return QStringLiteral("[") + elementName + QStringLiteral("]编号累加超过上限,请修改编号！");
  }
};

} // namespace tq::bill
