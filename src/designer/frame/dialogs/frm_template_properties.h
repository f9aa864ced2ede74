#pragma once

#include "designer/frame/dialogs/template_properties.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tq::designer {

class PictureBox;

// The template properties dialog (Frm票据打印_模板属性): a modal window over
// TemplateProperties. "模板属性 - name" edits a template's header,
// "新建票据 - name" makes a new template in the folder given.
class FrmTemplateProperties : public QDialog {
  Q_OBJECT

public:
  FrmTemplateProperties(QWidget *parent = nullptr);

  // Opens on the template in the mode given, showing caption; false (the
  // user told) when there is nothing to edit.
  bool open(TemplateProperties::Mode mode, const QString &name, const QString &caption,
            const QString &newFolder = QString());
  // The same from the caption form ("模板属性 - name", "新建票据 - name").
  bool open(const QString &caption, const QString &newFolder = QString());

  bool ResultDlg() const { return props_.ResultDlg; }
  bool Save() { return props_.Save(); }
  const TemplateProperties &properties() const { return props_; }
  TemplateProperties &properties() { return props_; }

  QLineEdit *widthEdit() const { return widthEdit_; }
  QLineEdit *heightEdit() const { return heightEdit_; }
  QLineEdit *ratioEdit() const { return ratioEdit_; }
  QLineEdit *filePathEdit() const { return filePathEdit_; }
  QCheckBox *checkBox1() const { return embedded_; }
  QCheckBox *checkPrtBack() const { return printBack_; }
  QRadioButton *radioButton1(int index) const { return index == 0 ? picture_ : blank_; }
  QGroupBox *groupBox5() const { return iconGroup_; }
  QGroupBox *previewGroupBox() const { return previewGroup_; }
  QPushButton *btnOK() const { return ok_; }

  // OK: saves and closes when saved.
  void ok();
  void reject() override;

private:
  void showRow();
  void showPictures();
  void enableByKind();
  void numberEdited(QLineEdit *edit, TemplateProperties::NumberBox box);
  QWidget *upDown(QLineEdit *edit, double step, double low, double high);

  TemplateProperties props_;
  bool showing_ = false; // the boxes are being filled from the row
  QLineEdit *widthEdit_ = nullptr;
  QLineEdit *heightEdit_ = nullptr;
  QLineEdit *ratioEdit_ = nullptr;
  QLineEdit *filePathEdit_ = nullptr;
  QCheckBox *embedded_ = nullptr;
  QCheckBox *printBack_ = nullptr;
  QRadioButton *picture_ = nullptr;
  QRadioButton *blank_ = nullptr;
  QToolButton *color_ = nullptr;
  QGroupBox *iconGroup_ = nullptr;
  QPushButton *addIcon_ = nullptr;
  QPushButton *delIcon_ = nullptr;
  QGroupBox *previewGroup_ = nullptr;
  PictureBox *icon_ = nullptr;
  PictureBox *preview_ = nullptr;
  QPushButton *ok_ = nullptr;
  QPushButton *cancel_ = nullptr;
};

} // namespace tq::designer
