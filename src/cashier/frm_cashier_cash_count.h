#pragma once

#include "cashier/cash_count.h"

#include <QDialog>

class QComboBox;
class QDateEdit;

namespace tq {
class SheetView;
}

namespace tq::cashier {

// 现金盘点 window: the count sheet of one cash account on one day. Data
// cells are grid columns 1..4 and rows 0..4 (rows 1..5 of the sheet);
// grid column 0 holds the row headers.
class FrmCashier_CashCount : public QDialog {
  Q_OBJECT

public:
  explicit FrmCashier_CashCount(db::Database &db, QWidget *parent = nullptr);

  QComboBox *accountBox() const { return account_; }
  QDateEdit *dateField() const { return date_; }
  SheetView *grid() const { return grid_; }
  bool hasAccounts() const;

  // A data cell's text by the sheet's (column, row), both from 1.
  QString cell(int column, int row) const;
  // Types the counted amount, as the user does in cell (4, 1).
  void setCounted(const QString &text);
  // Fills row 2 for the chosen account and day.
  void compute();
  // What activation does: the message and close without accounts, else today.
  void activate();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void setCell(int column, int row, const QString &text);

  CashCount logic_;
  QComboBox *account_ = nullptr;
  QDateEdit *date_ = nullptr;
  SheetView *grid_ = nullptr;
  bool activated_ = false;
};

} // namespace tq::cashier
