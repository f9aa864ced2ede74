#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// The values the reconciliation filter hands to the reconciliation window.
struct ReconcileParams {
  QString MyAcc;
  QString BeginDate;
  QString EndDate;
  QString c1 = QStringLiteral("TRUE"); // "TRUE": ticked rows take part
};

// The one row of 对账设置.
struct ReconcileSettings {
  bool sameDate = false;
  bool sameSummary = false;
  bool sameMethod = false;
  bool sameMethodNo = false;
  bool sideBySide = false;
  bool stacked = true;
  static ReconcileSettings read(db::Database &db);
  bool write(db::Database &db) const;
};

// 银行对账: the bank statement against the bank journal of one account over
// a date range, with the "*" marks of the screen and the four commands that
// tick and untick rows.
class Reconciliation {
public:
  enum GridKind { Statement = 0, Journal = 1 };
  struct Column {
    QString name;
    double widthTwips = 0;
    bool shown = true;
    QString type;
  };
  // One grid as loaded: column 1 is the hidden ID, 2 the mark column.
  struct Grid {
    QString key; // the 列属性 key
    QList<Column> columns;
    QList<QStringList> rows; // [0] the ID, one text per grid column
    int columnOf(const QString &name) const;
  };
  // What 手工 found.
  enum class ManualCheck { Ready, Unbalanced };

  explicit Reconciliation(db::Database &db) : db_(db) {}

  ReconcileParams params;

  // Reads both grids afresh; marks are dropped. False when a statement failed.
  bool load();
  const Grid &grid(GridKind kind) const { return grids_[kind]; }
  // Grid column from 1 (1 is ID), row from 0.
  QString text(GridKind kind, int row, int column) const;
  // The double-click: empty mark -> "*", anything else -> empty.
  void toggleMark(GridKind kind, int row);

  // "自动": ticks every row of the range with exactly one candidate that
  // meets the settings; all in one transaction. A pair with a row in a
  // closed period stays as it is, and *closed names that period. False on a
  // failed statement.
  bool autoMatch(QString *closed = nullptr);
  // "手工" before the question: the mismatch message, or empty when the
  // marked totals balance.
  QString manualMismatch() const;
  // Ticks the marked rows (after the question); one transaction. The
  // balance is checked again on the stored rows inside it, since another
  // clerk may have changed or deleted one since the grids were read; then
  // nothing is ticked and *refusal says why, as it does when a marked row
  // lies in a closed period. False with *refusal empty on a failed statement.
  bool tickMarked(QString *refusal = nullptr);
  // "取消": clears the ticks of the marked rows; one transaction.
  bool untickMarked(QString *refusal = nullptr);
  // "全消": clears every tick of the account in the range.
  bool untickAll(QString *refusal = nullptr);

  // A width the user dragged, written back for the column's field.
  bool setColumnWidth(GridKind kind, int gridColumn, double twips);

  // The group boxes and grids for an inner size in twips: statement box,
  // journal box, statement grid, journal grid (grids inside their boxes);
  // nullopt when any width or height would not be above 0.
  static std::optional<QList<QRect>> layout(int width, int height, bool sideBySide);

private:
  bool loadGrid(GridKind kind);
  QList<qint64> markedIds(GridKind kind) const;
  // Nothing is written, and *refusal says why, when a row lies in a closed
  // period.
  bool setTick(const QList<qint64> &ids, bool ticked, QString *refusal);
  QString beginIso() const;
  QString endIso() const;

  db::Database &db_;
  Grid grids_[2];
};

} // namespace tq::cashier
