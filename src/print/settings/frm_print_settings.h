#pragma once

#include "print/settings/print_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tq {

// The print settings dialog "Frm票据打印_打印设置": shows a PrintSettings and
// hands it every user action. Its caption, "页面设置 - " + template name,
// names the template.
class FrmPrintSettings : public QDialog {
public:
  FrmPrintSettings(db::Database &db, CurrentPrinter &printer, const QString &caption,
                   QWidget *parent = nullptr);
  explicit FrmPrintSettings(const QString &caption, QWidget *parent = nullptr);

  // Shows the dialog modally; true when it ended with 打印.
  static bool run(const QString &caption, QWidget *parent = nullptr);
  // On templateName's offsets, showing caption.
  static bool run(const QString &templateName, const QString &caption, QWidget *parent);

  PrintSettings &settings() { return settings_; }
  // Reads everything again, as each showing does.
  void activate();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void build();
  void showAll();    // every control from the settings
  void showStates(); // enabled states only, leaving typed text alone

  PrintSettings settings_;
  bool activated_ = false;
  QComboBox *printer_ = nullptr;
  QComboBox *paper_ = nullptr;
  QComboBox *direction_ = nullptr;
  QComboBox *position_ = nullptr;
  QLabel *positionLabel_ = nullptr;
  QSpinBox *copies_ = nullptr;
  QLineEdit *moveRight_ = nullptr;
  QLineEdit *moveDown_ = nullptr;
  QGroupBox *calibration_ = nullptr;
  QComboBox *baffle_ = nullptr;
  QLineEdit *top_ = nullptr;
  QLineEdit *left_ = nullptr;
  QLabel *topLabel_ = nullptr;
  QLabel *leftLabel_ = nullptr;
  QCheckBox *lock_ = nullptr;
  QPushButton *adjust_ = nullptr;
  QPushButton *ok_ = nullptr;
  QPushButton *apply_ = nullptr;
};

} // namespace tq
