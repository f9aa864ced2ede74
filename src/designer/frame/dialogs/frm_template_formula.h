#pragma once

#include "designer/frame/dialogs/formula_editor.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tq::designer {

// The formula and code editor (Frm票据打印_模板公式): a modal window over
// FormulaEditor. The caption picks the text: "模板公式", "模板代码", or an
// element's code item ("运行代码 - name").
class FrmTemplateFormula : public QDialog {
  Q_OBJECT

public:
  // elementText is the element code the caller puts in (element-code mode).
  FrmTemplateFormula(FormulaEditor::Mode mode, const QString &caption, const QString &templateName,
                     const QString &elementText = QString(), QWidget *parent = nullptr);
  // The mode the caption names.
  FrmTemplateFormula(const QString &caption, const QString &templateName,
                     const QString &elementText = QString(), QWidget *parent = nullptr)
      : FrmTemplateFormula(FormulaEditor::modeOf(caption), caption, templateName, elementText, parent) {}

  bool DialogResult() const { return editor_.DialogResult; }
  QString ResultDlg() const { return editor_.ResultDlg; }
  bool changed() const { return changed_; }

  QPlainTextEdit *richTextBox1() const { return text_; }
  QListWidget *listBox1() const { return list_; }
  QPushButton *pushButton1(int index) const;
  QPushButton *btnOK() const { return ok_; }
  QPushButton *btnCancel() const { return cancel_; }

  // What the list's double-click and the buttons do.
  void insertItem(const QString &item);
  void pushButtonClick(int index);
  // The popup menu's items, by caption.
  void popupCommand(const QString &caption);
  // OK: normalises and saves; closes when saved.
  void ok();

  void reject() override;

private:
  // The text box's popup menu at a place on the screen.
  void popup(const QPoint &globalPos);
  bool saveText();

  FormulaEditor editor_;
  QPlainTextEdit *text_ = nullptr;
  QListWidget *list_ = nullptr;
  QMap<int, QPushButton *> buttons_;
  QPushButton *ok_ = nullptr;
  QPushButton *cancel_ = nullptr;
  bool changed_ = false;
};

} // namespace tq::designer
