#pragma once

#include "cashier/reconciliation.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QGroupBox;
class QToolBar;

namespace tq {
class SheetView;
}

namespace tq::cashier {

// 银行对账 window: the statement grid and the journal grid of one bank
// account, side by side or stacked as the settings say; the rows come from
// the Reconciliation, the window shows them and passes the commands on.
class FrmCashier_BankReconciliation : public QMainWindow {
  Q_OBJECT

public:
  explicit FrmCashier_BankReconciliation(db::Database &db, QWidget *parent = nullptr);

  Reconciliation &logic() { return logic_; }
  ReconcileParams &params() { return logic_.params; }
  SheetView *grid(Reconciliation::GridKind kind) const { return grids_[kind]; }
  QGroupBox *box(Reconciliation::GridKind kind) const { return boxes_[kind]; }
  QAction *command(const QString &caption) const { return actions_.value(caption); }

  // Reads both grids again.
  void loadGrids();
  // Places the boxes for the window's size and the stored arrangement.
  void arrange();
  // The double-click on a grid row (as shown).
  void toggleMark(Reconciliation::GridKind kind, int row);
  // Runs a toolbar command by its caption.
  void runCommand(const QString &caption);

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void fillGrid(Reconciliation::GridKind kind);
  void fitColumns(Reconciliation::GridKind kind);

  db::Database &db_;
  Reconciliation logic_;
  QToolBar *toolBar_ = nullptr;
  QGroupBox *boxes_[2] = {};
  SheetView *grids_[2] = {};
  QHash<QString, QAction *> actions_;
  bool filling_ = false;
};

} // namespace tq::cashier
