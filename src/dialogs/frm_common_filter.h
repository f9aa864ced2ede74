#pragma once

#include "dialogs/filter_schemes.h"
#include "dialogs/filter_sql_builder.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tq::dialogs {

class PopupCombo;

// The filter dialog (Frm公共_过滤): condition rows of link, column,
// comparison and value, and the named schemes of the window.
class FrmCommon_Filter : public QDialog {
  Q_OBJECT
public:
  FrmCommon_Filter(db::Database &db, const QString &windowKey, const QList<FilterColumn> &columns,
                   QWidget *parent = nullptr);
  ~FrmCommon_Filter() override;

  bool DialogResult = false;
  QString SqlResult;
  FilterResult result; // the last accepted build, with its bound form

  struct RowBoxes {
    QComboBox *link;
    QComboBox *column;
    QComboBox *comparison;
    QComboBox *value;
  };
  int rowCount() const { return int(rows_.size()); }
  const RowBoxes &row(int i) const { return rows_.at(i); }
  QComboBox *schemeBox() const { return scheme_; }
  QList<FilterRow> conditionRows() const;

  void AddConditionRow();
  void ClearAllConditions();
  void ClearCurrentRow();
  void FillValueList(int i);
  void LoadFilterScheme(const QString &name);
  void SaveFilterScheme();
  void DeleteScheme();
  void ok();

private:
  void setCurrentRow(int i);
  QList<FilterColumn> master_;
  FilterSchemes schemes_;
  QComboBox *scheme_;
  QWidget *area_;
  QScrollArea *scroll_;
  QPushButton *marker_;
  std::vector<RowBoxes> rows_;
  int current_ = 0;
};

} // namespace tq::dialogs
