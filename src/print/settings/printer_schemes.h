#pragma once

#include <QString>

#include <optional>

namespace tq {

namespace db {
class Database;
}
class PreviewEngine;

// One printer's calibrated scheme: a row of 打印方案表. Lengths in mm.
struct PrinterScheme {
  QString printer;
  bool isDefault = true;
  int paperNumber = 9;
  QString direction = QStringLiteral("正向"); // or "侧向"
  QString position = QStringLiteral("靠左");  // "居中", "靠右"
  int copies = 1;
  float baffle = 10;
  double top = 14;
  double left = 29;
  double continuousError = 0;

  // The values a printer without a row is shown and gets; the PDF printer's
  // calibration is known.
  static PrinterScheme standard(const QString &printer);
  bool operator==(const PrinterScheme &) const = default;
};

// A template's own print columns in 票据模板表.
struct TemplatePrintColumns {
  double moveRight = 0; // 右移
  double moveDown = 0;  // 下移
  bool sideways = false;
  QString printer;
  QString paperName;
  QString position = QStringLiteral("靠左");
  bool operator==(const TemplatePrintColumns &) const = default;
};

// The printer schemes and the template print columns of an account set.
// Every value is bound; names are quoted.
class PrinterSchemes {
public:
  explicit PrinterSchemes(db::Database &db) : db_(db) {}

  // The printer's scheme (its first row when, against the rule, it has more).
  std::optional<PrinterScheme> ofPrinter(const QString &printer);
  // The printers whose rows carry the default flag, first row first.
  QStringList defaultPrinters();
  // The row carrying the default flag; nullopt when none does.
  std::optional<PrinterScheme> defaultScheme();

  // Makes the scheme the printer's one row and the only default: the
  // printer's first row is updated (its continuous-paper error kept), its
  // other rows dropped, the flag cleared on every other row; a printer
  // without a row gets one with the error 0. All or nothing.
  bool applyDefault(const PrinterScheme &scheme);
  // Adds the standard scheme as the default when no row is the default.
  bool ensureDefault(const QString &printer);

  std::optional<TemplatePrintColumns> templateColumns(const QString &templateName);
  bool writeTemplateColumns(const QString &templateName, const TemplatePrintColumns &columns);

  // What bill printing hands the preview: the default scheme's printer,
  // paper, feed, copies and calibration, and the template's offsets. False
  // when no row is the default (the variables stay as they were).
  bool fillPreview(PreviewEngine &engine, const QString &templateName);

  QString lastError() const;

private:
  db::Database &db_;
};

} // namespace tq
