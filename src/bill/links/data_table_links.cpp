/*
 * Fills linked drop-down lists from user data tables and copies a chosen or picked row into the
 * elements grouped with the list. A link passes two checks before its table is read: the catalogue
 * must list the table and column, and names must be valid before they go into SQL text. Opening a
 * list stores a row's ID with each table entry; that ID comes back on closing and leads through
 * group() to fillMembers(). The picture button takes the same path with an ID from the data-table
 * window. Nothing is cached here, so each call queries the database again.
 */
#include "bill/links/data_table_links.h"

#include "bill/records/bill_host.h"
#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "elements/text/combo_box.h"
#include "elements/text/stextbox.h"
#include "platform/db/database.h"
#include "platform/db/like_pattern.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

namespace tq::bill {

namespace {

const QString kDataTableWindow = QStringLiteral("Frm票据打印_资料表");

QString q(const QString &name) {
  return db::quoteName(name);
}

// The data table's name in SQL, or empty when the name is not one we
// would ever build a table under.
QString dataTable(const QString &table) {
  // The result is already quoted, so callers put it into a statement as it is, whereas column
  // names still go through q().
  const QString full = data::tbl::DataTablePrefix + table;
  return db::isValidName(full) ? q(full) : QString();
}

} // namespace

// A null setting converts to empty text and so counts as no link. Both halves are needed: a table
// with the column left at kNone is not linked.
bool DataTableLinks::isLinked(const QVariant &table, const QVariant &column) {
  const QString t = table.toString(), c = column.toString();
  return !t.isEmpty() && !c.isEmpty() && t != data::kNone && c != data::kNone;
}

// Table and column are values in the catalogue here, not SQL names, so they are bound and need no
// name check. An invalid answer converts to 0 and reads as not listed.
bool DataTableLinks::isListed(db::Database &db, const QString &table, const QString &column) {
  return db.scalar(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                   .arg(q(data::tbl::DataTableCatalogue), q(data::col::TableName), q(data::col::ColumnName)),
               {table, column})
             .toLongLong() > 0;
}

// The list names the kinds to exclude, so a kind it doesn't know counts as holding a value.
bool DataTableLinks::holdsValue(const QString &kind) {
  // Pictures and grids have no single value; lines, shapes and buttons none at all.
  static const QStringList none{QStringLiteral("图片"), QStringLiteral("表格"), QStringLiteral("直线"),
                                QStringLiteral("矩形"), QStringLiteral("按钮")};
  return !none.contains(kind);
}

// The group name is compared with IS because = never matches NULL in SQL: a null groupName finds
// the elements whose 分组 is NULL.
QList<DataTableLinks::Member> DataTableLinks::group(db::Database &db, const QString &templateName,
                                                    const QString &table, const QVariant &groupName,
                                                    const QString &leaveOut) {
  QList<Member> out;
  const auto rows =
      db.select(QStringLiteral("SELECT %1, %2, \"关联列名\" FROM %3 WHERE %4 = ? AND \"关联表名\" = ? "
                               "AND \"分组\" IS ? AND %1 <> ? ORDER BY %5")
                    .arg(q(data::col::ElementName), q(data::col::ElementKind), q(data::tbl::TemplateElements),
                         q(data::col::TemplateName), q(data::col::ElementID)),
                {templateName, table, groupName, leaveOut});
  // A failed query gives an empty group, so the callers simply fill nothing.
  if (!rows)
    return out;
  for (const QVariantList &r : rows->values)
    out.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString()});
  return out;
}

// Old entries are cleared first, so each early return below leaves none of them behind.
void DataTableLinks::DropDownOpen(db::Database &db, SComboBox &combo) {
  combo.Clear();
  // Fixed lines are added with ID 0, which DropDownClose later takes as "no table row". Narrowing
  // is case-sensitive: with the lines "red" and "blue", typing "bl" keeps only "blue", while "BL"
  // keeps neither.
  if (combo.DataStyle() != 0) {
    const QString typed = combo.Text();
    const bool narrow = combo.AutoFilter() && !typed.isEmpty();
    for (const QString &line : combo.ItemData().split(QStringLiteral("\r\n")))
      if (!narrow || line.contains(typed, Qt::CaseSensitive))
        combo.AddItem(line, 0, QString());
    combo.ReSort();
    return;
  }

  // An element set to no link ends quietly with no entries; a link the catalogue doesn't list is
  // reported to the user.
  const QString table = combo.TableName(), column = combo.FieldName();
  if (table == data::kNone || column == data::kNone)
    return;
  if (!isListed(db, table, column)) {
    ui::warn(linkMissingText());
    return;
  }
  // Placeholders can't stand for table or column names, so these become part of the statement and
  // must be valid names first.
  const QString from = dataTable(table);
  if (from.isEmpty() || !db::isValidName(column))
    return;
  const QString order = combo.SortMode() == 1   ? QStringLiteral(" ORDER BY %1 ASC").arg(q(column))
                        : combo.SortMode() == 2 ? QStringLiteral(" ORDER BY %1 DESC").arg(q(column))
                                                : QString();
  // The typed text is matched literally: its %, _ and \ are escaped.
  const QString contains = QStringLiteral("%1 LIKE '%'||?||'%' ESCAPE '\\'").arg(q(column));
  // Conditions and parameters grow together: each ? added to the conditions needs its value
  // appended in the same order.
  QStringList where;
  QVariantList params;
  QString select;
  if (combo.ViewStyle() == 0) {
    select = QStringLiteral("SELECT %1, %2 FROM %3").arg(q(data::col::ID), q(column), from);
    // Empty text gives the pattern '%%', which matches every value except NULL, so rows with
    // nothing in the column drop out of a filtered list.
    if (combo.AutoFilter() && combo.ComboStyle() == 0) {
      where << contains;
      params << db::likeEscaped(combo.Text());
    }
  } else {
    // The tree needs a second column to group by. It is read as a third value, and rows where it
    // is NULL are left out because they have no branch to hang under.
    const QString root = combo.RootName();
    if (root == data::kNone) {
      ui::info(treeWithoutRootText());
      return;
    }
    if (!db::isValidName(root))
      return;
    select = QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(q(data::col::ID), q(column), q(root), from);
    where << QStringLiteral("%1 IS NOT NULL").arg(q(root));
    if (combo.AutoFilter()) {
      where << contains;
      params << db::likeEscaped(combo.Text());
    }
  }
  if (!where.isEmpty())
    select += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  // The sort clause is kept apart until here because ORDER BY has to follow WHERE.
  const auto rows = db.select(select + order, params);
  if (!rows)
    return;
  for (const QVariantList &r : rows->values)
    combo.AddItem(r.at(1).isNull() ? QString() : r.at(1).toString(), int(r.at(0).toLongLong()),
                  r.size() > 2 ? r.at(2).toString() : QString());
}

void DataTableLinks::fillMembers(BillHost &host, db::Database &db, const QString &table,
                                 const QList<Member> &members, qint64 id, bool setIdClick) {
  const QString from = dataTable(table);
  if (from.isEmpty())
    return;
  // Each member is read by its own query, so one with an unlisted column or no element on the form
  // is skipped without stopping the others.
  for (const Member &m : members) {
    QObject *e = host.hostElement(m.name);
    if (!e || !holdsValue(m.kind) || !db::isValidName(m.column) || !isListed(db, table, m.column))
      continue;
    const auto row = db.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(m.column), from, q(data::col::ID)), {id});
    if (!row || row->isEmpty())
      continue; // the row is gone: nothing to take from it
    // NULL becomes empty text, so it empties the member instead of leaving the former value.
    const QVariant v = row->value(0, 0);
    const QString value = v.isNull() ? QString() : v.toString();
    // A text field takes the picked value as typed: checked as typing is,
    // shown at once, a refused one kept in view to be corrected.
    if (auto *box = qobject_cast<STextBox *>(e))
      box->enterValue(value);
    else
      e->setProperty("Value", value);
    // A NULL column leaves the ID_Click of a drop-down unchanged.
    if (setIdClick && !v.isNull() && m.kind == QStringLiteral("下拉框"))
      e->setProperty("ID_Click", QString::number(id));
  }
}

bool DataTableLinks::DropDownClose(BillHost &host, db::Database &db, const QString &elementName,
                                   SComboBox &combo, qint64 id) {
  if (id == 0)
    return false;
  // The element itself is left out of the group because it already shows the choice.
  const auto members = group(db, host.hostTemplate(), combo.TableName(), combo.Group(), elementName);
  fillMembers(host, db, combo.TableName(), members, id, true);
  return true;
}

// A true answer doesn't mean that a row was taken: it is also returned when CheckLimit stops the
// click or the window gives no usable ID.
bool DataTableLinks::DropDownPicClick(BillHost &host, db::Database &db, SComboBox &combo, QWidget *parent) {
  if (combo.DataStyle() == 1)
    return false;
  const QString table = combo.TableName();
  if (!isListed(db, table, combo.FieldName())) {
    ui::warn(linkMissingText());
    return false;
  }
  if (data::CheckLimit(QStringLiteral("资料表")))
    return true;
  // The old ID is dropped before the window opens, so closing it without a pick leaves the list
  // with no ID.
  combo.setID_Click(QString());
  const QVariantMap arguments{{QStringLiteral("SelTab"), table}, {QStringLiteral("RowNoEdit"), true}};
  const data::OpenAnswer answer = data::Opener::instance().openDataTable(
      kDataTableWindow, table, QStringLiteral("选择"), arguments, parent);
  // No answer, text that isn't a number, and zero or less all end here, with the group's values
  // untouched.
  bool ok = false;
  const qint64 id = answer ? answer->toLongLong(&ok) : 0;
  if (!ok || id <= 0)
    return true;
  combo.setID_Click(QString::number(id));
  // Passing false keeps fillMembers from setting ID_Click on drop-down members; this list received
  // its own ID just above.
  fillMembers(host, db, table, group(db, host.hostTemplate(), table, combo.Group()), id, false);
  return true;
}

} // namespace tq::bill
