#include "bill/continuous/continuous_scheme.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "print/settings/printer_schemes.h"

namespace tq::bill {

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

const QString kPrinter = QStringLiteral("打印机名称");
const QString kDefault = QStringLiteral("默认");
const QString kError = QStringLiteral("连续纸误差");
const QString kTop = QStringLiteral("顶边距");
const QString kLeft = QStringLiteral("左边距");

// The default flag is -1 wherever it is written and read.
constexpr int kIsDefault = -1;

// The row of a printer's rows (ID, 默认, 顶边距, 左边距) that a run updates:
// the one already marked default, else the first.
int defaultRow(const db::Rows &rows) {
  for (int i = 0; i < rows.size(); ++i)
    if (rows.value(i, 1).toInt() == kIsDefault)
      return i;
  return 0;
}

ContinuousScheme::Margins marginsOf(const QVariant &top, const QVariant &left) {
  const ContinuousScheme::Margins standard;
  return {top.isNull() ? standard.top : top.toDouble(), left.isNull() ? standard.left : left.toDouble()};
}

} // namespace

std::optional<db::Rows> ContinuousScheme::printerRows(const QString &printer) {
  return db_.select(
      QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ? ORDER BY %1")
          .arg(q(data::col::ID), q(kDefault), q(kTop), q(kLeft), q(data::tbl::PrinterSchemes), q(kPrinter)),
      {printer});
}

std::optional<ContinuousScheme::Margins>
ContinuousScheme::storedAlready(const QString &printer, const QString &templateName, double error) {
  // Looked at in a read transaction: one that takes the write lock moves
  // the file's version on commit even when it wrote nothing, and the
  // element rows kept for that version would be read again.
  db::ReadTransaction read(db_);
  if (!read.isActive())
    return std::nullopt;
  std::optional<Margins> margins;
  if (const auto rows = printerRows(printer); rows && !rows->isEmpty()) {
    const int r = defaultRow(*rows);
    if (writesNothing(printer, templateName, error, rows->value(r, 0)))
      margins = marginsOf(rows->value(r, 2), rows->value(r, 3));
  }
  if (!read.end())
    return std::nullopt;
  return margins;
}

bool ContinuousScheme::writesNothing(const QString &printer, const QString &templateName, double error,
                                     const QVariant &id) {
  // Rows the writes below would change: the updated row unless it already
  // holds the error and the default flag exactly (value and type, as SQLite
  // would store them), and any other row they would reset. IS, not =, so
  // that a Null counts as a change.
  const QVariant changedSchemes = db_.scalar(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CASE WHEN %2 = ? THEN NOT (%3 IS ? AND typeof(%3) = "
                     "'integer' AND %4 IS ? AND typeof(%4) = typeof(?)) ELSE (%3 <> 0 OR %3 IS NULL) END")
          .arg(q(data::tbl::PrinterSchemes), q(data::col::ID), q(kDefault), q(kError)),
      {id, kIsDefault, error, error});
  if (!changedSchemes.isValid() || changedSchemes.toLongLong() != 0)
    return false;
  const QVariant changedTemplates = db_.scalar(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND NOT (%3 IS ? AND typeof(%3) = typeof(?))")
          .arg(q(data::tbl::TemplateHeaders), q(data::col::TemplateName), q(kPrinter)),
      {templateName, printer, printer});
  return changedTemplates.isValid() && changedTemplates.toLongLong() == 0;
}

QString ContinuousScheme::choosePrinter(const QString &templatePrinter, const QStringList &installed,
                                        const QString &currentPrinter) {
  // Printers are matched exactly, letter case included.
  if (templatePrinter.isEmpty()) {
    const auto rows = db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(q(kPrinter), q(data::tbl::PrinterSchemes), q(kDefault)),
                                 {kIsDefault});
    if (rows && rows->size() == 1 && installed.contains(rows->value(0, 0).toString()))
      return rows->value(0, 0).toString();
  } else if (installed.contains(templatePrinter)) {
    return templatePrinter;
  }
  return installed.contains(currentPrinter) ? currentPrinter : QString();
}

double ContinuousScheme::continuousError(const QString &printer) {
  const auto rows = db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(q(kError), q(data::tbl::PrinterSchemes), q(kPrinter)),
                               {printer});
  if (!rows || rows->size() != 1)
    return 0;
  return rows->value(0, 0).toDouble();
}

std::optional<ContinuousScheme::Margins> ContinuousScheme::store(const QString &printer,
                                                                 const QString &templateName, double error) {
  if (const std::optional<Margins> stored = storedAlready(printer, templateName, error))
    return stored;
  const QString table = q(data::tbl::PrinterSchemes);
  db::Transaction tx(db_);
  if (!tx.isActive())
    return std::nullopt;
  const auto rows = printerRows(printer);
  if (!rows)
    return std::nullopt;
  // Only one scheme is the default after a run.
  if (!db_.exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 <> 0 OR %2 IS NULL").arg(table, q(kDefault))))
    return std::nullopt;
  Margins margins;
  if (rows->isEmpty()) {
    const PrinterScheme s = PrinterScheme::standard(printer);
    if (!db_.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(table, q(kPrinter), q(kDefault), q(QStringLiteral("纸张编号")),
                           q(QStringLiteral("进纸方向")), q(QStringLiteral("进纸位置")),
                           q(QStringLiteral("份数")), q(QStringLiteral("档板位置")), q(kTop))
                      .arg(q(kLeft), q(kError)),
                  {printer, kIsDefault, s.paperNumber, s.direction, s.position, s.copies, s.baffle, s.top,
                   s.left, error}))
      return std::nullopt;
    margins = Margins{s.top, s.left};
  } else {
    // A printer that has gathered several rows keeps them; the one already
    // marked default (else its first) is the one a run updates, so that
    // runs never add further rows.
    const int r = defaultRow(*rows);
    margins = marginsOf(rows->value(r, 2), rows->value(r, 3));
    if (!db_.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                      .arg(table, q(kError), q(kDefault), q(data::col::ID)),
                  {error, kIsDefault, rows->value(r, 0)}))
      return std::nullopt;
  }
  if (!db_.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                    .arg(q(data::tbl::TemplateHeaders), q(kPrinter), q(data::col::TemplateName)),
                {printer, templateName}))
    return std::nullopt;
  if (!tx.commit())
    return std::nullopt;
  return margins;
}

QString ContinuousScheme::lastError() const {
  return db_.lastError();
}

} // namespace tq::bill
