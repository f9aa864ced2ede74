#pragma once

#include "bill/links/association_scheme.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tq {
class SComboBox;
}

namespace tq::bill {

// 关联方案: edits which templates are associated with a source template and
// which source element goes into which element of each. The grid's row 0
// is its header; every further row is one pair, edited through a drop-down
// placed over the clicked cell.
class FrmBill_AssociationSchemes : public QDialog {
  Q_OBJECT

public:
  static QString windowName() { return QStringLiteral("Frm票据打印_关联方案"); }
  static QString captionPrefix() { return QStringLiteral("关联方案 - "); }
  static QString mismatchText() { return QStringLiteral("关联控件类型不匹配！"); }

  FrmBill_AssociationSchemes(db::Database &db, const QString &source, QWidget *parent = nullptr);

  // True after OK, and as soon as a scheme or a grid row was deleted.
  bool DialogResult = false;

  enum class Saved { Nothing, Written, Mismatch, Declined, Failed };
  // 创建关系: replaces the scheme of the chosen template by the grid's pairs.
  Saved CreateAssociation();
  // The pairs of the scheme of CmbNew's template into the grid.
  void LoadPairs();
  // A choice in the list of associated templates.
  void chooseListed(int row);
  // Writes a cell as the in-cell editor does (row 0 is the header).
  void setCell(int row, int column, const QString &text);
  QString cell(int row, int column) const;
  int pairRows() const;
  // A click on a cell: shows the in-cell editor over it unless it is the header.
  void cellClicked(int row, int column);

  void BtnAddRow_Click();
  void BtnDelRow_Click();
  void BtnDel_Click();
  void BtnOK_Click();
  void BtnCancel_Click();

  QLabel *LblOld = nullptr;
  SComboBox *CmbNew = nullptr;
  QListWidget *ListBox1 = nullptr;
  QTableWidget *MSHFlexGrid1 = nullptr;
  SComboBox *SComboBox1 = nullptr;

private:
  void Form_Activate();
  void cutGrid();
  QList<AssociationScheme::Pair> gridPairs() const;
  QString target() const;

  AssociationScheme scheme_;
  bool changed_ = false;
  int editRow_ = -1, editColumn_ = -1;
};

} // namespace tq::bill
