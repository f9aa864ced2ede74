#pragma once

#include "query/summary_logic.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace tq::query {

// What the query window hands the summary dialog.
struct SummaryInput {
  // The calling window's template; callers that only hold its caption (mode,
  // " - ", template) give that instead.
  std::optional<QString> callerTemplate;
  QString callerCaption;
  QList<SummaryColumn> columns;
  bool billManagement = false;
  QueryParts source;
  std::optional<QueryParts> listed; // the source narrowed to its listed records
  std::optional<QueryParts> held;   // the same records where the listing holds them
  QList<qint64> keys;               // the selected records, when the user picked several blocks
  QString ItemSel;
};

// The summary dialog (Frm票据打印_票据汇总): marks a grouping column and
// summary types over the calling window's columns, keeps them as schemes and
// composes the summary statement on OK.
class FrmBill_Summary : public QDialog {
  Q_OBJECT
public:
  static QString windowName() { return QStringLiteral("Frm票据打印_票据汇总"); }
  FrmBill_Summary(db::Database &db, const SummaryInput &input, QWidget *parent = nullptr);

  SummaryLogic &logic() { return logic_; }
  QTableWidget *grid() const { return grid_; }
  QComboBox *planCombo() const { return plan_; }
  // A double-click on a cell (data rows from 0; columns as the grid's).
  void doubleClickCell(int row, int column);
  // The 汇总类型 choice box over the current row picks a text.
  void chooseType(const QString &type);
  void ok();
  void cancel();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void refresh(int current);
  void updateMoveButtons();
  void hideTypeBox();

  SummaryInput input_;
  SummaryLogic logic_;
  QTableWidget *grid_;
  QComboBox *plan_;
  QComboBox *typeBox_;
  QPushButton *save_;
  QPushButton *del_;
  QPushButton *up_;
  QPushButton *down_;
};

} // namespace tq::query
