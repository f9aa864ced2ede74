/*
 * Reads and writes printer schemes and a template's print columns through one shared database
 * handle, and copies both into a preview engine. One helper turns rows into schemes, so the
 * lookups by printer and by default flag fill them alike. Storing a scheme runs in a transaction
 * that moves the default flag, reduces the printer to one row and writes the values. Filling the
 * preview starts from the default scheme, so one must have been stored before it can succeed.
 */
#include "print/settings/printer_schemes.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/printing/pdf_printer.h"
#include "print/preview/preview_engine.h"

namespace tq {

namespace {

QString q(const QString &name) {
  return db::quoteName(name);
}

const QString kPrinter = QStringLiteral("打印机名称");
const QString kDefault = QStringLiteral("默认");
const QString kPaper = QStringLiteral("纸张编号");
const QString kDirection = QStringLiteral("进纸方向");
const QString kPosition = QStringLiteral("进纸位置");
const QString kCopies = QStringLiteral("份数");
const QString kBaffle = QStringLiteral("档板位置");
const QString kTop = QStringLiteral("顶边距");
const QString kLeft = QStringLiteral("左边距");
const QString kError = QStringLiteral("连续纸误差");

// schemeOfRow() looks values up by column name, so a column it reads must be listed here; the
// order is free.
QString schemeColumns() {
  return QStringList{q(data::col::ID), q(kPrinter), q(kDefault), q(kPaper), q(kDirection), q(kPosition),
                     q(kCopies),       q(kBaffle),  q(kTop),     q(kLeft),  q(kError)}
      .join(QStringLiteral(", "));
}

PrinterScheme schemeOfRow(const db::Rows &rows, int r) {
  PrinterScheme s;
  s.printer = rows.value(r, kPrinter).toString();
  // True is stored as -1, the value the queries here compare with; a row holding 1 does not count
  // as the default.
  s.isDefault = rows.value(r, kDefault).toInt() == -1;
  s.paperNumber = rows.value(r, kPaper).toInt();
  s.direction = rows.value(r, kDirection).toString();
  s.position = rows.value(r, kPosition).toString();
  s.copies = rows.value(r, kCopies).toInt();
  s.baffle = rows.value(r, kBaffle).toFloat();
  s.top = rows.value(r, kTop).toDouble();
  s.left = rows.value(r, kLeft).toDouble();
  s.continuousError = rows.value(r, kError).toDouble();
  return s;
}

} // namespace

// Starts from the struct's defaults, top 14 and left 29, and overrides both only for the PDF
// printer.
PrinterScheme PrinterScheme::standard(const QString &printer) {
  PrinterScheme s;
  s.printer = printer;
  if (printing::isPdfPrinter(printer)) {
    // A file has no unprintable margin: its calibration lines lie exactly
    // 10 mm from the sheet's edges.
    s.top = 10;
    s.left = 10;
  }
  return s;
}

// Ordering by ID makes row 0 the one with the lowest ID, the same row applyDefault() keeps through
// MIN(ID). A failed query and a missing row both give nullopt.
std::optional<PrinterScheme> PrinterSchemes::ofPrinter(const QString &printer) {
  const auto rows =
      db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                     .arg(schemeColumns(), q(data::tbl::PrinterSchemes), q(kPrinter), q(data::col::ID)),
                 {printer});
  if (!rows || rows->isEmpty())
    return std::nullopt;
  return schemeOfRow(*rows, 0);
}

QStringList PrinterSchemes::defaultPrinters() {
  QStringList out;
  const auto rows =
      db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = -1 ORDER BY %4")
                     .arg(q(kPrinter), q(data::tbl::PrinterSchemes), q(kDefault), q(data::col::ID)));
  if (rows)
    for (int r = 0; r < rows->size(); ++r)
      out << rows->value(r, 0).toString();
  return out;
}

std::optional<PrinterScheme> PrinterSchemes::defaultScheme() {
  const auto rows =
      db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = -1 ORDER BY %4")
                     .arg(schemeColumns(), q(data::tbl::PrinterSchemes), q(kDefault), q(data::col::ID)));
  if (!rows || rows->isEmpty())
    return std::nullopt;
  return schemeOfRow(*rows, 0);
}

bool PrinterSchemes::applyDefault(const PrinterScheme &s) {
  db::Transaction tx(db_);
  if (!tx.isActive())
    return false;
  const QString table = q(data::tbl::PrinterSchemes);
  // MIN over no rows yields NULL, so a null value means the printer has no row yet and the INSERT
  // branch runs.
  const QVariant first = db_.scalar(
      QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ?").arg(q(data::col::ID), table, q(kPrinter)),
      {s.printer});
  // Clears the printer's own flag as well, so it must run before the new -1 is written; afterwards
  // it would wipe the new default too.
  if (!db_.exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 <> 0").arg(table, q(kDefault))))
    return false;
  // The order matches the SET list and the INSERT's columns after the printer name. The scheme's
  // continuousError is left out: the UPDATE keeps the stored one and the INSERT writes 0.
  const QVariantList values{-1, s.paperNumber, s.direction, s.position, s.copies, s.baffle, s.top, s.left};
  if (!first.isNull() && first.isValid()) {
    if (!db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 <> ?")
                      .arg(table, q(kPrinter), q(data::col::ID)),
                  {s.printer, first}))
      return false;
    QVariantList params = values;
    params << first;
    // The first arg() call fills %1 to %9 with the table and eight columns, the second fills %10.
    // The row's ID therefore comes last in params, after the eight values.
    if (!db_.exec(
            QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?, %8 = ?, %9 = ? "
                           "WHERE %10 = ?")
                .arg(table, q(kDefault), q(kPaper), q(kDirection), q(kPosition), q(kCopies), q(kBaffle),
                     q(kTop), q(kLeft))
                .arg(q(data::col::ID)),
            params))
      return false;
  } else {
    QVariantList params{s.printer};
    params << values << 0.0;
    if (!db_.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(table, q(kPrinter), q(kDefault), q(kPaper), q(kDirection), q(kPosition),
                           q(kCopies), q(kBaffle), q(kTop))
                      .arg(q(kLeft), q(kError)),
                  params))
      return false;
  }
  return tx.commit();
}

bool PrinterSchemes::ensureDefault(const QString &printer) {
  // Any default row is enough, whichever printer it belongs to; the argument matters only when
  // there is none.
  if (defaultScheme())
    return true;
  return applyDefault(PrinterScheme::standard(printer));
}

std::optional<TemplatePrintColumns> PrinterSchemes::templateColumns(const QString &templateName) {
  const auto rows =
      db_.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ?")
                     .arg(q(QStringLiteral("右移")), q(QStringLiteral("下移")), q(QStringLiteral("侧向")),
                          q(kPrinter), q(QStringLiteral("纸张大小")), q(kPosition),
                          q(data::tbl::TemplateHeaders), q(data::col::TemplateName)),
                 {templateName});
  if (!rows || rows->isEmpty())
    return std::nullopt;
  TemplatePrintColumns c;
  // Values are read by position, so the SELECT's argument order and these indexes must change
  // together.
  c.moveRight = rows->value(0, 0).toDouble();
  c.moveDown = rows->value(0, 1).toDouble();
  c.sideways = rows->value(0, 2).toInt() != 0;
  c.printer = rows->value(0, 3).toString();
  c.paperName = rows->value(0, 4).toString();
  c.position = rows->value(0, 5).toString();
  return c;
}

bool PrinterSchemes::writeTemplateColumns(const QString &templateName, const TemplatePrintColumns &c) {
  // This only updates: a template name without a row is not added. Sideways is written as -1,
  // while reading takes any non-zero number as true.
  return db_.exec(
      QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ? WHERE %8 = ?")
          .arg(q(data::tbl::TemplateHeaders), q(QStringLiteral("右移")), q(QStringLiteral("下移")),
               q(kPrinter), q(kPosition), q(QStringLiteral("纸张大小")), q(QStringLiteral("侧向")),
               q(data::col::TemplateName)),
      {c.moveRight, c.moveDown, c.printer, c.position, c.paperName, c.sideways ? -1 : 0, templateName});
}

bool PrinterSchemes::fillPreview(PreviewEngine &engine, const QString &templateName) {
  const std::optional<PrinterScheme> s = defaultScheme();
  if (!s)
    return false;
  engine.DeviceName = s->printer;
  engine.PaperSize = s->paperNumber;
  // Any text other than 侧向, an empty one included, gives 1.
  engine.Orientation = s->direction == QStringLiteral("侧向") ? 2 : 1;
  engine.PaperPosition = s->position;
  engine.Copies = s->copies;
  engine.PrintTop = float(s->top);
  engine.PrintLeft = float(s->left);
  engine.DitCount = float(s->continuousError);
  // Without a row for the template the engine keeps the offsets it already had, and the result is
  // still true.
  if (const std::optional<TemplatePrintColumns> t = templateColumns(templateName)) {
    engine.MoveDown = float(t->moveDown);
    engine.MoveRight = float(t->moveRight);
  }
  return true;
}

QString PrinterSchemes::lastError() const {
  return db_.lastError();
}

} // namespace tq
