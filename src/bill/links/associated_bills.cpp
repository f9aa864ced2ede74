/*
 * Carries values from an open bill into a new one on an associated template. handOver reads the
 * scheme's pairs and turns each into a map of plain values taken from the live source elements;
 * fill later applies those maps to the new bill's elements. The two halves share nothing but the
 * map keys and the target element's name. The element kind decides the path on both sides:
 * pictures travel as bytes, tables carry nothing, and other kinds travel as text, a drop-down
 * sometimes with the ID of the row it was chosen from.
 */
#include "bill/links/associated_bills.h"

#include "bill/links/data_table_links.h"
#include "bill/records/bill_host.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace tq::bill {

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

// handOver writes records under these keys and fill reads them back. kValue is also the property
// name fill sets on linked members, so it must stay equal to the elements' Value property.
const QString kName = QStringLiteral("Name");
const QString kValue = QStringLiteral("Value");
const QString kIdClick = QStringLiteral("ID_Click");
const QString kImage = QStringLiteral("MImage");

// The result points into the list passed in, so that list must outlive its use. With duplicate
// names the first row wins; an unknown name gives nullptr.
const ElementRow *rowNamed(const QList<ElementRow> &rows, const QString &name) {
  for (const ElementRow &r : rows)
    if (r.name() == name)
      return &r;
  return nullptr;
}

} // namespace

// Turns a failed read into an empty list; a caller that must tell failure from "no associations"
// needs readAssociatedTemplates.
QStringList AssociatedBills::associatedTemplates(db::Database &db, const QString &source) {
  return readAssociatedTemplates(db, source).value_or(QStringList());
}

std::optional<QStringList> AssociatedBills::readAssociatedTemplates(db::Database &db, const QString &source) {
  // A scheme has one row per pair, so grouping leaves one entry per template, and its smallest ID
  // gives the order: rows 5 for B, 6 for A and 7 for B yield B, A.
  const auto rows = db.select(QStringLiteral("SELECT \"关联票据\" FROM %1 WHERE \"原票据\" = ? "
                                             "GROUP BY \"关联票据\" ORDER BY MIN(%2)")
                                  .arg(q(data::tbl::AssociationSchemes), q(data::col::ID)),
                              {source});
  if (!rows)
    return std::nullopt;
  QStringList out;
  for (const QVariantList &r : rows->values)
    out << r.at(0).toString();
  return out;
}

QList<CommandItem> AssociatedBills::menuEntries(const QStringList &templates) {
  QList<CommandItem> out;
  // Every entry has the same ID, so only the data tells one template from another.
  for (const QString &t : templates)
    out << CommandItem(kEntryId, t).withData(t);
  return out;
}

std::optional<QVariantList> AssociatedBills::handOver(BillHost &host, db::Database &db,
                                                      const QString &target) {
  const QString elements = q(data::tbl::TemplateElements);
  // The outer joins keep a pair whose element is gone; its names arrive as NULL and become empty
  // strings below. The order by scheme ID decides which of two pairs on the same target fill
  // applies last.
  const auto pairs = db.select(QStringLiteral("SELECT s.%1, s.%2, t.%1, t.\"关联表名\" FROM %3 a "
                                              "LEFT JOIN %4 s ON s.%5 = a.\"原票据控件ID\" "
                                              "LEFT JOIN %4 t ON t.%5 = a.\"关联目的控件ID\" "
                                              "WHERE a.\"原票据\" = ? AND a.\"关联票据\" = ? ORDER BY a.%6")
                                   .arg(q(data::col::ElementName), q(data::col::ElementKind),
                                        q(data::tbl::AssociationSchemes), elements, q(data::col::ElementID),
                                        q(data::col::ID)),
                               {host.hostTemplate(), target});
  if (!pairs) {
    ui::warn(db.lastError());
    return std::nullopt;
  }
  QVariantList records;
  for (const QVariantList &p : pairs->values) {
    QVariantMap record{{kName, p.at(2).toString()}};
    const QString sourceName = p.at(0).toString();
    const QString kind = p.at(1).toString();
    // Without a live source element the record keeps only its Name, and fill then leaves the
    // target as it is.
    QObject *source = sourceName.isEmpty() ? nullptr : host.hostElement(sourceName);
    if (source && kind == QStringLiteral("图片")) {
      const QString path = source->property("FilePath").toString();
      // An embedded picture has a marker text in FilePath, so its bytes come from the stored row.
      // The marker without Embed = 1 is taken for an ordinary path.
      if (path == QStringLiteral("嵌入图片") && source->property("Embed").toInt() == 1) {
        if (const ElementRow *row = rowNamed(host.hostRows(), sourceName))
          record.insert(kImage, row->value(QStringLiteral("MImage")).toByteArray());
      } else if (!path.isEmpty()) {
        QFile file(path);
        // One unreadable picture gives up the whole hand-over, dropping the records gathered so
        // far. isFile comes first so that a directory is refused before any open.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
          ui::warn(missingPictureText(sourceName));
          return std::nullopt;
        }
        record.insert(kImage, file.readAll());
      }
    } else if (source && kind != QStringLiteral("表格")) {
      record.insert(kValue, source->property("Value").toString());
      // A row ID means something only in its own table. It is passed on when the source
      // drop-down's table is also the target's; otherwise the empty ID makes fill copy the text
      // alone.
      const bool sameTable =
          kind == QStringLiteral("下拉框") && source->property("TableName").toString() == p.at(3).toString();
      record.insert(kIdClick, sameTable ? source->property("ID_Click").toString() : QString());
    }
    records << record;
  }
  return records;
}

void AssociatedBills::fill(BillHost &host, db::Database &db, const QVariantList &records) {
  for (const QVariant &item : records) {
    const QVariantMap record = item.toMap();
    const ElementRow *row = rowNamed(host.hostRows(), record.value(kName).toString());
    QObject *target = row ? host.hostElement(row->name()) : nullptr;
    if (!target)
      continue;
    const QString kind = row->kind();
    const QString idClick = record.value(kIdClick).toString();

    // A drop-down chosen from a row of the target's own table brings the
    // row along, when the row still holds the value handed over.
    if (!idClick.isEmpty() && idClick != QStringLiteral("-1") && kind == QStringLiteral("下拉框")) {
      const QString table = target->property("TableName").toString();
      const QString field = target->property("FieldName").toString();
      const QString full = data::tbl::DataTablePrefix + table;
      bool ok = false;
      const qint64 id = idClick.toLongLong(&ok);
      // Table and column names cannot be bound as parameters, so names taken from element
      // properties are validated before they are quoted into the SQL.
      if (ok && table != data::kNone && db::isValidName(full) && db::isValidName(field) &&
          db::hasTable(db, full)) {
        // The ID alone is not enough: if row 12 was handed over with "A" but now holds "B",
        // nothing is found and the text "A" is set on its own further down.
        const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ?")
                                             .arg(q(full), q(data::col::ID), q(field)),
                                         {id, record.value(kValue).toString()});
        if (found.isValid()) {
          // Lower-cased on both sides so that a member's column matches whatever its case; a
          // member whose column no longer exists is skipped.
          QSet<QString> columns;
          for (const db::ColumnInfo &c : db::columns(db, full))
            columns.insert(c.name.toLower());
          const auto members =
              DataTableLinks::group(db, host.hostTemplate(), table, target->property("Group"));
          for (const DataTableLinks::Member &m : members) {
            QObject *e = host.hostElement(m.name);
            if (!e || !DataTableLinks::holdsValue(m.kind) || !columns.contains(m.column.toLower()) ||
                !db::isValidName(m.column))
              continue;
            // NULL becomes an empty string, so a member does not keep its earlier content beside
            // the values of the new row.
            const QVariant v = db.scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(m.column), q(full), q(data::col::ID)),
                {id});
            e->setProperty(kValue.toUtf8().constData(), v.isNull() ? QString() : v.toString());
          }
          continue;
        }
      }
    }
    if (kind == QStringLiteral("图片")) {
      // No bytes means nothing was handed over, and the picture already in the new bill stays.
      const QByteArray bytes = record.value(kImage).toByteArray();
      if (!bytes.isEmpty()) {
        target->setProperty("ImageStream", bytes);
        QMetaObject::invokeMethod(target, "Refresh");
      }
      continue;
    }
    if (kind == QStringLiteral("表格"))
      continue;
    // The key's presence counts, not its content: an empty source value clears the target, while a
    // missing one leaves it untouched.
    if (record.contains(kValue))
      target->setProperty("Value", record.value(kValue).toString());
  }
}

} // namespace tq::bill
