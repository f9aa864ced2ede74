/*
 * Walks a template's element rows and reaches each row's control through the caller's lookup,
 * either to stop at an empty required field or to write current values to the database. Both
 * passes choose by the row's kind and skip a row whose element is not found.
 */
#include "bill/script/required_fields.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

#include <QObject>

namespace tq::bill {

bool RequiredFields::CheckDate(const QList<ElementRow> &rows, const ElementLookup &element) {
  for (const ElementRow &row : rows) {
    if (row.kind() != QStringLiteral("编辑框") && row.kind() != QStringLiteral("下拉框"))
      continue;
    QObject *o = element(row.name());
    // Blanks count as filled in, since the text is not trimmed.
    if (!o || !o->property("Required").toBool() || !o->property("Text").toString().isEmpty())
      continue;
    QString name = o->objectName();
    name.remove(QStringLiteral("_Name"));
    ui::warn(QStringLiteral("[") + name + QStringLiteral("]已设置了必填,请输入数据！"));
    return true;
  }
  return false;
}

bool RequiredFields::storeRememberedValues(db::Database &db, const QString &templateName,
                                           const QList<ElementRow> &rows, const ElementLookup &element) {
  static const QStringList remembering{QStringLiteral("编辑框"), QStringLiteral("下拉框"),
                                       QStringLiteral("检查框")};
  const QString sql =
      QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
          .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(QStringLiteral("MT14")),
               db::quoteName(QStringLiteral("模板明细ID")), db::quoteName(QStringLiteral("票据模板名称")));
  bool ok = true;
  for (const ElementRow &row : rows) {
    if (!remembering.contains(row.kind()))
      continue;
    bool numeric = false;
    // Compared as a number, so "1", " 1 " and "1.0" all count, while empty text or "abc" converts
    // to 0 and is skipped.
    if (row.value(QStringLiteral("MT13")).toString().trimmed().toDouble(&numeric) != 1.0 || !numeric)
      continue;
    QObject *o = element(row.name());
    if (!o)
      continue;
    // A failed write is noted without ending the loop, so later rows are still tried.
    if (!db.exec(sql, {o->property("Value").toString(), row.id(), templateName}))
      ok = false;
  }
  return ok;
}

} // namespace tq::bill
