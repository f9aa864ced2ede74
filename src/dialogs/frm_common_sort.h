#pragma once

#include "dialogs/sort_dialog_logic.h"

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tq::dialogs {

// The sort dialog (Frm公共_排序): candidates on the left, the chosen keys
// with their directions on the right, in priority order.
class FrmCommon_Sort : public QDialog {
  Q_OBJECT
public:
  FrmCommon_Sort(db::Database &db, const QString &caption, const QStringList &candidates,
                 QWidget *parent = nullptr);

  SortDialogLogic &logic() { return logic_; }
  bool DialogResult() const { return logic_.DialogResult; }
  void add();
  void remove();
  void moveUp();
  void moveDown();
  void ok();
  void cancel();

protected:
  void closeEvent(QCloseEvent *event) override;
  // Esc closes through the same question as the close box.
  void reject() override { close(); }

private:
  void refresh(int chosenRow);
  void updateButtons();
  SortDialogLogic logic_;
  QGroupBox *group1_;
  QGroupBox *group2_;
  QListWidget *candidates_;
  QTableWidget *chosen_;
  QPushButton *add_;
  QPushButton *del_;
  QPushButton *up_;
  QPushButton *down_;
  bool cancelled_ = false;
};

} // namespace tq::dialogs
