/*
 * Moves a form on to its next bill through the live elements' properties, one element row at a
 * time. AutoNumber belongs after a save that went through, as AfterPrint calls it, and steps the
 * numbers; NewNote resets the flagged elements by kind. Both read the same setting for numbering
 * and end with the formula, which then sees the new values.
 */
#include "bill/records/new_bill.h"

#include "bill/records/bill_host.h"
#include "bill/records/record_load.h"
#include "bill/records/record_save.h"
#include "bill/records/serial_numbers.h"
#include "data/names.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

namespace tq::bill {

namespace {

bool isSerial(const ElementRow &row, QObject *e) {
  return row.kind() == QStringLiteral("编辑框") && e->property("FormatType").toInt() == 10;
}

QString elementName(QObject *e) {
  return e->objectName().remove(QStringLiteral("_Name"));
}

} // namespace

bool NewBill::setting(db::Database &db, const QString &column) {
  // The column is spliced into the SQL text, not bound, so a malformed name is turned away and
  // reads as off.
  if (!db::isValidName(column))
    return false;
  return db::isYes(db.scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                 .arg(db::quoteName(column), db::quoteName(data::tbl::Settings))));
}

void NewBill::AutoNumber(BillHost &host, db::Database &db) {
  if (setting(db, autoNumberSetting())) {
    for (const ElementRow &r : host.hostRows()) {
      QObject *e = host.hostElement(r.name());
      if (!e || !isSerial(r, e))
        continue;
      const QString before = e->property("Value").toString();
      const QString next = SerialNumbers::RunNo(before);
      e->setProperty("Value", next);
      // Warns only at the step that reaches exhaustion; a number already exhausted before stays
      // quiet on later saves.
      if (SerialNumbers::isExhausted(next) && !SerialNumbers::isExhausted(before))
        ui::warn(RecordSave::exhaustedText(elementName(e)));
    }
  }
  host.hostRunFormula();
}

void NewBill::NewNote(BillHost &host, db::Database &db) {
  // Input still pending in the focused element has to land before the reset, or it could overwrite
  // a new value afterwards.
  host.commitInput();
  const bool stepNumbers = setting(db, autoNumberSetting());
  const QString table = data::tbl::QueryPrefix + host.hostTemplate();
  for (const ElementRow &r : host.hostRows()) {
    if (r.value(QStringLiteral("新开票重置")).toString().trimmed() != QStringLiteral("1"))
      continue;
    QObject *e = host.hostElement(r.name());
    if (!e)
      continue;
    const QString kind = r.kind();
    const QString preset = r.value(QStringLiteral("M预置数据")).toString();
    // Tested before the general 编辑框 branch, which would replace the number with the preset. With
    // the setting off the number stays as shown.
    if (kind == QStringLiteral("编辑框") && isSerial(r, e)) {
      if (!stepNumbers)
        continue;
      const QString shown = e->property("Value").toString();
      if (!SerialNumbers::isStored(db, table, r.name(), shown))
        continue;
      // No result means the number cannot go up; it stays and the user is told.
      if (const auto next = SerialNumbers::NumberAdd(shown))
        e->setProperty("Value", *next);
      else
        UiService::instance().messageBox(SerialNumbers::overflowText(), MsgButtons::Ok, MsgIcon::Information,
                                         QString());
    } else if (kind == QStringLiteral("编辑框") || kind == QStringLiteral("下拉框") ||
               kind == QStringLiteral("金额明细") || kind == QStringLiteral("间隔框") ||
               kind == QStringLiteral("二维码")) {
      e->setProperty("Value", preset);
      // An emptied field shows its prompt, as in a window just opened.
      RecordLoad::showPromptWhenEmpty(e);
    } else if (kind == QStringLiteral("日期")) {
      // Any MT8 other than 0 or 1 leaves the shown date alone.
      const QString systemTime = r.value(QStringLiteral("MT8")).toString().trimmed();
      if (systemTime == QStringLiteral("0"))
        e->setProperty("Value", preset);
      else if (systemTime == QStringLiteral("1"))
        e->setProperty("Value", ui::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else if (kind == QStringLiteral("检查框")) {
      e->setProperty("Value", r.value(QStringLiteral("MT3")).toString());
    }
  }
  host.hostRunFormula();
}

} // namespace tq::bill
