#pragma once

#include "bill/continuous/continuous_print_job.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tq::bill {

class ContinuousPrint;

// The continuous-print window (Frm票据打印_连续套打): the printer, the paper
// type with the continuous-paper error, and the range of the query window's
// records; 预览 runs the job in its progress dialog and opens the preview
// with one page per record. The window keeps its script engine, canvas and
// paper form while it is open; closing it removes the paper form.
class FrmBill_ContinuousPrint : public QDialog {
  Q_OBJECT

public:
  static QString windowName() { return QStringLiteral("Frm票据打印_连续套打"); }
  static QString captionPrefix() { return QStringLiteral("连续套打 - "); }

  // selectedRows: the query grid's selected records (positions from 0);
  // preselectSelected chooses 选定 at once.
  FrmBill_ContinuousPrint(std::unique_ptr<ContinuousPrint> print, const QList<int> &selectedRows,
                          bool preselectSelected, QWidget *parent = nullptr);
  ~FrmBill_ContinuousPrint() override;

  ContinuousPrint &print() { return *print_; }

  // Becoming active (when shown, and back from the preview): the template's
  // header row, the paper shown and the printer chosen.
  void activate();
  // The printer list's choice changed: the error of its scheme.
  void printerChanged();
  // 预览: the checks, the job in its progress dialog, then the preview.
  void BtnPrint_Click();

  // How the job's progress dialog runs (true when the job was left
  // incomplete) and how the preview opens; tests stand in their own.
  std::function<bool(ContinuousPrintJob &)> runProgress;
  std::function<void()> showPreview;

  ContinuousPrintJob::Range range() const;
  void setRange(ContinuousPrintJob::Range range);

  QComboBox *CmbPrinter() const { return printer_; }
  QLabel *LblPaper() const { return paper_; }
  QRadioButton *RadioButton1(int i) const { return paperType_[i]; }
  QRadioButton *RadioButton2(int i) const { return ranges_[i]; }
  QDoubleSpinBox *DitEdit() const { return error_; }
  QGroupBox *PartBox() const { return partBox_; }
  QLineEdit *FEdit() const { return first_; }
  QLineEdit *LEdit() const { return last_; }
  QPushButton *BtnPrint() const { return btnPrint_; }
  QPushButton *BtnCancel() const { return btnCancel_; }

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

private:
  void buildControls();
  void syncEnabled();
  QStringList installedPrinters() const;

  std::unique_ptr<ContinuousPrint> print_;
  QList<int> selectedRows_;
  QComboBox *printer_ = nullptr;
  QLabel *paper_ = nullptr;
  QRadioButton *paperType_[2] = {};
  QRadioButton *ranges_[3] = {};
  QDoubleSpinBox *error_ = nullptr;
  QGroupBox *partBox_ = nullptr;
  QLineEdit *first_ = nullptr;
  QLineEdit *last_ = nullptr;
  QPushButton *btnPrint_ = nullptr;
  QPushButton *btnCancel_ = nullptr;
  bool activating_ = false;
  bool running_ = false;
  bool closed_ = false;
};

} // namespace tq::bill
