#pragma once

#include "dialogs/import_logic.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QGroupBox;

namespace tq::dialogs {

// The import wizard (Frm公共_导入, "导入数据"): choose a workbook, map the
// caller's columns to sheet columns, import.
class FrmCommon_Import : public QDialog {
  Q_OBJECT
public:
  FrmCommon_Import(db::Database &db, QWidget *parent = nullptr);

  ImportLogic &logic() { return logic_; }
  // After the caller has set ActForm and the targets.
  void start();

  QLineEdit *pathEdit() const { return path_; }
  QCheckBox *headerBox() const { return header_; }
  QRadioButton *modeButton(int i) const { return modes_[i]; }
  // The "第 … 行至 … 行" boxes.
  QSpinBox *firstBox() const { return first_; }
  QSpinBox *lastBox() const { return last_; }
  QTableWidget *mapping() const { return mapping_; }
  QListWidget *reportList() const { return report_; }
  QPushButton *nextButton() const { return next_; }
  int page() const;
  void browse();
  void nextStep();
  void previousStep();

private:
  void pathChanged();
  void showSheet();
  void fillMapping();
  void readMapping();
  void showPage(int page);
  // The run's lines from the report, and "完成".
  void showDone(qsizetype reportBefore);
  db::Database &db_;
  ImportLogic logic_;
  QStackedWidget *pages_;
  QLineEdit *path_;
  QCheckBox *header_;
  QTabBar *sheets_;
  QTableWidget *view_;
  QRadioButton *modes_[3];
  QRadioButton *all_;
  QRadioButton *part_;
  QWidget *partBox_;
  QSpinBox *first_;
  QSpinBox *last_;
  QGroupBox *mapGroup_;
  QTableWidget *mapping_;
  QListWidget *report_;
  QProgressBar *progress_;
  QPushButton *match_;
  QPushButton *previous_;
  QPushButton *next_;
};

} // namespace tq::dialogs
