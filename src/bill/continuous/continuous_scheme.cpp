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

} // namespace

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
  const QString table = q(data::tbl::PrinterSchemes);
  db::Transaction tx(db_);
  if (!tx.isActive())
    return std::nullopt;
  const auto rows = db_.select(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ? ORDER BY %1")
                                   .arg(q(data::col::ID), q(kDefault), q(kTop), q(kLeft), table, q(kPrinter)),
                               {printer});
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
    int r = 0;
    for (int i = 0; i < rows->size(); ++i)
      if (rows->value(i, 1).toInt() == kIsDefault) {
        r = i;
        break;
      }
    const QVariant top = rows->value(r, 2);
    const QVariant left = rows->value(r, 3);
    margins =
        Margins{top.isNull() ? margins.top : top.toDouble(), left.isNull() ? margins.left : left.toDouble()};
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
