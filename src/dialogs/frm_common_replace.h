#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tq::dialogs {

// The find and replace dialog (Frm公共_替换): it only collects the request;
// the opener walks its own grid with the answers.
class FrmCommon_Replace : public QDialog {
  Q_OBJECT
public:
  // replace false lays it out as the find dialog ("查找").
  FrmCommon_Replace(bool replace, const QStringList &columns, QWidget *parent = nullptr);

  bool DialogResult = false;
  QString FindTxt;
  QString ReplaceTxt;
  bool MatchStr = false;
  bool ColReplace = false;
  QString ColStr;

  QLineEdit *findText() const { return find_; }
  QLineEdit *replaceText() const { return replace_; }
  QCheckBox *exactBox() const { return exact_; }
  QCheckBox *wholeColumnBox() const { return wholeColumn_; }
  QComboBox *columnBox() const { return column_; }
  void pressButton();

private:
  QLineEdit *find_;
  QLineEdit *replace_;
  QCheckBox *exact_;
  QCheckBox *wholeColumn_;
  QComboBox *column_;
};

} // namespace tq::dialogs
