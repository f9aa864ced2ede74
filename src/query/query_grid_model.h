#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace tq::db {
class Recordset;
}

namespace tq::query {

// The query grid's cells over the window's record set: grid column n shows
// the field bound to it (in the layout's order, whatever the record set's
// field order), rows take their status colour, locked columns take no edits
// and show the locked colour. Edits stay pending in the record set.
class QueryGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit QueryGridModel(db::Recordset *rs, QObject *parent = nullptr);

  // Binds grid columns to fields by name, in this order.
  void bindFields(const QStringList &fields);
  // The record set is read anew: the model shows nothing, and drops its
  // marks and pictures, until bindFields binds the new listing's columns,
  // in one reset of the grid for both.
  void beginRebind();
  QString fieldOf(int column) const;
  int columnOf(const QString &field) const;

  void setLocked(int column, bool locked);
  bool isLocked(int column) const { return locked_.contains(column); }
  void setRowColor(int row, const QColor &color);
  QColor rowColor(int row) const {
    return row >= 0 && size_t(row) < rowBack_.size() ? rowBack_[size_t(row)] : QColor();
  }
  // A picture read for a cell (a path column), shown in place of its text.
  void setCellPicture(int row, int column, const QByteArray &bytes);

  QString cellText(int row, int column) const;
  // Text colour marks of find and replace (none: the default black).
  void setCellForeColor(int row, int column, const QColor &color);
  void clearForeColors();
  QColor cellForeColor(int row, int column) const {
    return fore_.value(quint64(quint32(row)) << 32 | quint32(column));
  }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // Call after changing one record behind the model's back.
  void rowChanged(int row);
  // Call after changing the record set behind the model's back.
  void refresh();
  // Deletes these records (any order) from the record set; the rows after
  // them keep their colours, pictures and marks.
  void deleteRecords(const QList<int> &rows);

  static QColor lockedColor() { return QColor(245, 245, 220); }
  // What a clerk is told of a typed text a number or date column cannot hold.
  static QString refusalText(const QString &field, const QString &typed, bool date) {
    return QStringLiteral("列\"%1\"的值\"%2\"不是%3，没有修改。")
        .arg(field, typed, date ? QStringLiteral("日期") : QStringLiteral("数字"));
  }

signals:
  void edited(int row, int column);

private:
  db::Recordset *rs_;
  QList<int> fieldIndex_;
  QSet<int> locked_;
  // By row: bill management colours every row of listings of a million.
  std::vector<QColor> rowBack_;
  QHash<quint64, QByteArray> pictures_;
  QHash<quint64, QColor> fore_;
  bool telling_ = false;   // a refusal is being told
  bool rebinding_ = false; // between beginRebind and bindFields
};

} // namespace tq::query
