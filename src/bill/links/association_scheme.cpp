/*
 * Stores a scheme as rows that each join one source element ID to one target element ID, while
 * callers deal in element names. pairs turns IDs into names with joins, and replace turns names
 * back into IDs through idOf before it inserts. Every query is bound to the source template given
 * at construction or to a template named by the caller. Only replace and remove set the text
 * returned by lastError; the reading methods leave it as it was.
 */
#include "bill/links/association_scheme.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

namespace tq::bill {

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

// A failed query and one without rows both give an empty list, so the list readers built on this
// cannot report an error.
QStringList firstColumn(const std::optional<db::Rows> &rows) {
  QStringList out;
  if (rows)
    for (const QVariantList &r : rows->values)
      out << r.at(0).toString();
  return out;
}

// The editor may hold half-chosen pairs; they are neither checked for kind nor stored.
bool filled(const AssociationScheme::Pair &p) {
  return !p.first.isEmpty() && !p.second.isEmpty();
}

} // namespace

QStringList AssociationScheme::associated() const {
  // Grouping is needed because a target has one row per pair; its smallest ID stands for the whole
  // scheme in the ordering.
  return firstColumn(db_.select(QStringLiteral("SELECT \"关联票据\" FROM %1 WHERE \"原票据\" = ? "
                                               "GROUP BY \"关联票据\" ORDER BY MIN(%2)")
                                    .arg(q(data::tbl::AssociationSchemes), q(data::col::ID)),
                                {source_}));
}

QStringList AssociationScheme::otherTemplates() const {
  return firstColumn(db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> ? ORDER BY %1")
                                    .arg(q(data::col::TemplateName), q(data::tbl::TemplateHeaders)),
                                {source_}));
}

// Only the validity of the answer matters, so a query that yields no value reads as "does not
// exist".
bool AssociationScheme::templateExists(const QString &name) const {
  return db_
      .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                  .arg(q(data::tbl::TemplateHeaders), q(data::col::TemplateName)),
              {name})
      .isValid();
}

QStringList AssociationScheme::elementNames(const QString &templateName) const {
  return firstColumn(
      db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 NOT IN ('直线', '矩形', '按钮') "
                                "ORDER BY %1")
                     .arg(q(data::col::ElementName), q(data::tbl::TemplateElements),
                          q(data::col::TemplateName), q(data::col::ElementKind)),
                 {templateName}));
}

QList<AssociationScheme::Pair> AssociationScheme::pairs(const QString &target) const {
  QList<Pair> out;
  const QString elements = q(data::tbl::TemplateElements);
  // The element table is joined twice, as s for the source side and t for the target side. A
  // deleted element leaves its side NULL, hence empty; such a pair is still listed here, but
  // replace drops it when the list is written back.
  const auto rows = db_.select(QStringLiteral("SELECT s.%1, t.%1 FROM %2 a "
                                              "LEFT JOIN %3 s ON s.%4 = a.\"原票据控件ID\" "
                                              "LEFT JOIN %3 t ON t.%4 = a.\"关联目的控件ID\" "
                                              "WHERE a.\"原票据\" = ? AND a.\"关联票据\" = ? ORDER BY a.%5")
                                   .arg(q(data::col::ElementName), q(data::tbl::AssociationSchemes), elements,
                                        q(data::col::ElementID), q(data::col::ID)),
                               {source_, target});
  if (rows)
    for (const QVariantList &r : rows->values)
      out << Pair(r.at(0).toString(), r.at(1).toString());
  return out;
}

// An element that is not found has an empty kind, which kindsMismatch counts as not a picture.
QString AssociationScheme::kindOf(const QString &templateName, const QString &element) const {
  return db_
      .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                  .arg(q(data::col::ElementKind), q(data::tbl::TemplateElements), q(data::col::TemplateName),
                       q(data::col::ElementName)),
              {templateName, element})
      .toString();
}

// 0 stands for "no such element", so replace never stores a pair with that ID.
qint64 AssociationScheme::idOf(const QString &templateName, const QString &element) const {
  const QVariant id = db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                     .arg(q(data::col::ElementID), q(data::tbl::TemplateElements),
                                          q(data::col::TemplateName), q(data::col::ElementName)),
                                 {templateName, element});
  return id.isValid() ? id.toLongLong() : 0;
}

bool AssociationScheme::kindsMismatch(const QString &target, const QList<Pair> &pairs) const {
  const QString picture = QStringLiteral("图片");
  // Only the picture side is compared: 图片 with 下拉框 is a mismatch, 下拉框 with 表格 is not. Each filled
  // pair costs two queries, and the first mismatch ends the search.
  for (const Pair &p : pairs)
    if (filled(p) && ((kindOf(source_, p.first) == picture) != (kindOf(target, p.second) == picture)))
      return true;
  return false;
}

bool AssociationScheme::replace(const QString &target, const QList<Pair> &pairs) {
  error_.clear();
  db::Transaction transaction(db_);
  const QString table = q(data::tbl::AssociationSchemes);
  // The delete waits for an active transaction; without one it would take effect at once, and a
  // failed insert would then lose the old scheme.
  bool ok = transaction.isActive() &&
            db_.exec(QStringLiteral("DELETE FROM %1 WHERE \"原票据\" = ? AND \"关联票据\" = ?").arg(table),
                     {source_, target});
  // The first failed statement stops the loop, but a skipped pair is no failure: of three pairs,
  // one half empty and one naming a deleted element, one row is written and the result is true. An
  // empty list just deletes the scheme.
  for (const Pair &p : pairs) {
    if (!ok)
      break;
    if (!filled(p))
      continue;
    const qint64 from = idOf(source_, p.first), to = idOf(target, p.second);
    if (from == 0 || to == 0)
      continue;
    ok = db_.exec(
        QStringLiteral("INSERT INTO %1 (\"原票据\", \"关联票据\", \"原票据控件ID\", \"关联目的控件ID\") "
                       "VALUES (?, ?, ?, ?)")
            .arg(table),
        {source_, target, from, to});
  }
  // After a failure commit is not reached, and the old rows stay when the transaction object ends
  // uncommitted. The error text is taken while that object still exists, before its clean-up could
  // replace the message.
  if (ok)
    ok = transaction.commit();
  if (!ok)
    error_ = db_.lastError();
  return ok;
}

// A single statement needs no transaction of its own. Removing a target that has no scheme also
// succeeds, since deleting no rows is not an error.
bool AssociationScheme::remove(const QString &target) {
  error_.clear();
  const bool ok = db_.exec(QStringLiteral("DELETE FROM %1 WHERE \"原票据\" = ? AND \"关联票据\" = ?")
                               .arg(q(data::tbl::AssociationSchemes)),
                           {source_, target});
  if (!ok)
    error_ = db_.lastError();
  return ok;
}

} // namespace tq::bill
