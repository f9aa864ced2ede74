#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace tq {

class Element;

// The three-answer box (Frm公共_消息框): asks whether to add a new record,
// overwrite the current one, or leave. The caller sets the question in
// SLabel1's Value and, for other wording, the captions of BtnNew and
// BtnCover, shows the box modal and reads DialogResult: exactly "New",
// "Cover" or "Close", whatever the captions said.
class FrmCommon_MessageBox : public QDialog {
  Q_OBJECT

public:
  explicit FrmCommon_MessageBox(QWidget *parent = nullptr);

  Element *SImage1() const { return image_; }
  Element *SLabel1() const { return label_; }
  QPushButton *BtnNew() const { return btnNew_; }
  QPushButton *BtnCover() const { return btnCover_; }
  QPushButton *BtnExit() const { return btnExit_; }
  QString DialogResult() const { return dialogResult_; }

  // The usual use in one call: shows the box and returns its answer. Empty
  // captions keep "新增" and "覆盖".
  static QString ask(const QString &question, const QString &newCaption = QString(),
                     const QString &coverCaption = QString(), QWidget *parent = nullptr);

protected:
  void closeEvent(QCloseEvent *event) override;
  void reject() override;

private:
  void answer(const QString &result);

  Element *image_ = nullptr;
  Element *label_ = nullptr;
  QPushButton *btnNew_ = nullptr;
  QPushButton *btnCover_ = nullptr;
  QPushButton *btnExit_ = nullptr;
  QString dialogResult_;
};

// The about box: a picture, the version and a button that closes it.
class FrmAbout : public QDialog {
  Q_OBJECT

public:
  explicit FrmAbout(QWidget *parent = nullptr);
  QPushButton *BtnExit() const { return btnExit_; }

private:
  QPushButton *btnExit_ = nullptr;
};

} // namespace tq
