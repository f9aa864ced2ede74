#include "bill/records/record_load.h"

#include "bill/records/bill_host.h"
#include "data/names.h"
#include "data/query_window_state.h"
#include "elements/grid/sgrid.h"
#include "elements/text/stextbox.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <QMetaObject>

namespace tq::bill {

RecordLoad::Navigation RecordLoad::navigation(int recordCount, int myRow) {
  Navigation n{true, true, true, true};
  if (recordCount <= 1)
    return Navigation{};
  if (myRow <= 1)
    n.first = n.previous = false;
  else if (myRow >= recordCount)
    n.next = n.last = false;
  return n;
}

QString RecordLoad::stampStatus(const QVariant &issued, const QVariant &claimed, const QVariant &settled,
                                const QVariant &voided) {
  const std::pair<const QVariant *, const char16_t *> statuses[] = {
      {&issued, u"已出票"}, {&claimed, u"已报销"}, {&settled, u"已核销"}, {&voided, u"已作废"}};
  for (const auto &[v, shown] : statuses)
    if (!v->isNull() && !v->toString().isEmpty())
      return QString::fromUtf16(shown);
  return QStringLiteral("空白票");
}

void RecordLoad::LoadNote(BillHost &host, db::Database &db, data::QueryWindowState *query) {
  host.hostSetNavButtons();
  const QString name = host.hostTemplate();
  if (!query || !query->listsRecordsOf(name) || query->recordCount() == 0 || query->currentRecordId() <= 0)
    return;
  const qint64 id = query->currentRecordId();
  host.setHostRecordId(id);
  if (host.hostSqlForm())
    host.showStamp(query->currentValue(QStringLiteral("票据号码")).toString(),
                   stampStatus(query->currentValue(QStringLiteral("出票")),
                               query->currentValue(QStringLiteral("报销")),
                               query->currentValue(QStringLiteral("核销")),
                               query->currentValue(QStringLiteral("作废"))));

  // The record the bill shows, the base a later save over it compares
  // with: the query window's values (an older listing is what the clerk
  // sees), the stored ones for the columns the list leaves out.
  const QString table = data::tbl::QueryPrefix + name;
  host.loadedRecordId = id;
  host.loadedRecord = storedRow(db, table, id);
  for (const QString &header : query->columnHeaders())
    host.loadedRecord.insert(header.toLower(), query->currentValue(header));

  host.loadedShown.clear();
  for (const QString &header : query->columnHeaders()) {
    const ElementRow *row = nullptr;
    for (const ElementRow &r : host.hostRows())
      if (r.name() == header) {
        row = &r;
        break;
      }
    if (!row)
      continue;
    QObject *e = host.hostElement(header);
    if (!e)
      continue;
    const QVariant v = query->currentValue(header);
    const QString kind = row->kind();
    if (kind == QStringLiteral("图片")) {
      if (v.isNull()) {
        // A record without a picture shows none on every road, and stores
        // none when saved again: no bytes of an earlier record and no path
        // of the template's stay behind.
        e->setProperty("ImageStream", QByteArray());
        if (e->property("FilePath").toString() != QStringLiteral("嵌入图片"))
          e->setProperty("FilePath", QString());
        QMetaObject::invokeMethod(e, "Cls");
      } else {
        if (e->property("Embed").toInt() == 0) {
          e->setProperty("FilePath", v.toString());
        } else if (db::isValidName(table) && db::isValidName(header)) {
          // The grid holds no bytes; read them afresh by the record's own ID.
          const QVariant bytes =
              db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(db::quoteName(header), db::quoteName(table), db::quoteName(data::col::ID)),
                        {id});
          e->setProperty("ImageStream", bytes.toByteArray());
        }
        QMetaObject::invokeMethod(e, "Refresh");
      }
    } else if (kind == QStringLiteral("表格")) {
      // Cells the record does not name are empty, not the last record's,
      // nor the columns' presets.
      if (auto *grid = qobject_cast<SGrid *>(e))
        grid->setFillsPresets(false);
      e->setProperty("GridValue", QString());
      if (!v.isNull())
        e->setProperty("GridValue", v.toString());
      QMetaObject::invokeMethod(e, "Refresh");
    } else if (kind == QStringLiteral("日期")) {
      // A stored date is the record's, not today: the element's own presets
      // (the current time at each layout pass, the running clock) fill new
      // bills only.
      const bool clockRan = e->property("UpdateTime").toBool();
      e->setProperty("SystemTime", false);
      e->setProperty("UpdateTime", false);
      e->setProperty("Value", v.isNull() ? QString() : v.toString());
      if (clockRan)
        QMetaObject::invokeMethod(e, "Refresh");
    } else {
      e->setProperty("Value", v.isNull() ? QString() : v.toString());
      if (kind == QStringLiteral("下拉框")) {
        // A stored value takes the prompt's place; an empty one shows it.
        const QString prompt =
            v.isNull() || v.toString().isEmpty() ? row->value(QStringLiteral("MT12")).toString() : QString();
        if (!prompt.isEmpty() || !e->property("TipText").toString().isEmpty()) {
          e->setProperty("TipText", prompt);
          QMetaObject::invokeMethod(e, "Refresh");
        }
      } else {
        // The next record's empty text shows the prompt, as the last one's.
        showPromptWhenEmpty(e);
      }
    }
  }
  for (const ElementRow &r : host.hostRows())
    if (QObject *e = host.hostElement(r.name()))
      host.loadedShown.insert(r.name(), shownValue(r, e));
}

void RecordLoad::showPromptWhenEmpty(QObject *e) {
  if (auto *field = qobject_cast<STextBox *>(e);
      field && !field->TipText().isEmpty() && field->Value().isEmpty() && !field->isEditing())
    field->Refresh();
}

namespace {

// Stored and loaded values compared as a clerk reads them: Null and the
// empty text alike, numbers by value (4 and 4.0), bytes by bytes.
bool sameValue(const QVariant &a, const QVariant &b) {
  const bool aEmpty = a.isNull() || a.toString().isEmpty();
  const bool bEmpty = b.isNull() || b.toString().isEmpty();
  if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
    return a.toByteArray() == b.toByteArray();
  if (aEmpty || bEmpty)
    return aEmpty == bEmpty;
  // The same text is the same value, a NaN too (which equals no number).
  if (a.toString() == b.toString())
    return true;
  bool aNumber = false, bNumber = false;
  const double x = a.toString().toDouble(&aNumber), y = b.toString().toDouble(&bNumber);
  return aNumber && bNumber && x == y;
}

} // namespace

QVariantMap RecordLoad::storedRow(db::Database &db, const QString &table, qint64 id) {
  QVariantMap out;
  if (!db::isValidName(table))
    return out;
  const auto rows = db.select(
      QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(db::quoteName(table), db::quoteName(data::col::ID)),
      {id});
  if (!rows || rows->isEmpty())
    return out;
  for (int c = 0; c < rows->columns.size(); ++c)
    out.insert(rows->columns.at(c).toLower(), rows->value(0, c));
  return out;
}

bool RecordLoad::isManagementColumn(const QString &column) {
  static const QStringList columns{QStringLiteral("票据号码"), QStringLiteral("出票"), QStringLiteral("报销"),
                                   QStringLiteral("核销"), QStringLiteral("作废")};
  for (const QString &c : columns)
    if (column.compare(c, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

bool RecordLoad::differsFromLoaded(const BillHost &host, const QVariantMap &stored) {
  if (stored.isEmpty() || host.loadedRecord.isEmpty())
    return true;
  // Another copy ticking 出票 or registering numbers leaves the bill itself
  // as it was: a cover over it writes none of those columns.
  const QString id = data::col::ID.toLower();
  for (auto it = stored.cbegin(); it != stored.cend(); ++it)
    if (it.key() != id && !isManagementColumn(it.key()) &&
        !sameValue(it.value(), host.loadedRecord.value(it.key())))
      return true;
  return false;
}

QVariant RecordLoad::shownValue(const ElementRow &row, QObject *e) {
  const QString kind = row.kind();
  if (kind == QStringLiteral("表格")) {
    // A grid the focus passed through writes every cell into its string;
    // its cells are what it shows.
    if (const auto *grid = qobject_cast<const SGrid *>(e))
      return grid->filledCells();
    return e->property("GridValue");
  }
  if (kind == QStringLiteral("图片"))
    return QVariantList{e->property("FilePath"), e->property("Embed"), e->property("ImageStream")};
  return e->property("Value");
}

} // namespace tq::bill
