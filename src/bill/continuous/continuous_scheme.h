#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
struct Rows;
} // namespace tq::db

namespace tq::bill {

// The printer scheme side of a continuous run: which printer the window
// offers first, the continuous-paper error it shows for a printer, and what
// a run stores before its pages (the printer's scheme, the default flag and
// the template's printer). Every value is bound.
class ContinuousScheme {
public:
  explicit ContinuousScheme(db::Database &db) : db_(db) {}

  // The printer the window chooses among the installed ones: the template's
  // own printer when it is installed; for a template without one, the
  // printer of the one default scheme when there is exactly one and it is
  // installed; otherwise the current printer. Empty when none of these is
  // installed.
  QString choosePrinter(const QString &templatePrinter, const QStringList &installed,
                        const QString &currentPrinter);

  // The continuous-paper error shown for a printer: its row's, when it has
  // exactly one row; 0 otherwise.
  double continuousError(const QString &printer);

  // The printer's measured margins the run hands the preview, mm.
  struct Margins {
    double top = 14;
    double left = 29;
  };
  // What a run stores before its pages, in one transaction: the printer's
  // scheme row takes the error and becomes the only default (a printer with
  // several rows has the one already marked default updated, else its
  // first; a printer without a row gets the standard row), and the template
  // takes the printer. nullopt when the account set refused (nothing is
  // stored then).
  std::optional<Margins> store(const QString &printer, const QString &templateName, double error);

  QString lastError() const;

private:
  // The printer's rows: ID, 默认, 顶边距, 左边距, by ID.
  std::optional<db::Rows> printerRows(const QString &printer);
  // The margins of a scheme that store() would find stored already, its
  // writes leaving every value as it is; nullopt when it would write.
  std::optional<Margins> storedAlready(const QString &printer, const QString &templateName, double error);
  // Whether the writes of store() would leave every value as it is, the
  // printer's row to update being the one of that ID.
  bool writesNothing(const QString &printer, const QString &templateName, double error, const QVariant &id);

  db::Database &db_;
};

} // namespace tq::bill
