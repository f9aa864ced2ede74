#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tq::grid {

// Column types of a grid, as the column style string names them.
inline const QString kTypeEditBox = QStringLiteral("编辑框");
inline const QString kTypeDropDown = QStringLiteral("下拉框");
inline const QString kTypeAmount = QStringLiteral("金额明细");

// Text of the "no table / no column / no group" choice of drop-down columns.
inline const QString kNone = QStringLiteral("<无>");

// The type number the designer's "列类型" item uses (1 edit box, 2 drop-down,
// 3 amount detail); 0 for any other text.
int typeNumber(const QString &type);
// The type name of a type number, or "" for an unknown number.
QString typeName(int number);

// One "code:default" pair of a column type's settings.
struct ColSetting {
  QString code;
  QString value;
};
// The settings a column of the type carries after its type entry, in their
// written order, each with the value the designer gives a new column.
QList<ColSetting> typeDefaults(const QString &type);

// The column style string: entries "column;code:value" joined by "|". It is
// the only home of a grid's column settings; hosts copy it unchanged, the
// drawing and the editors read it, and the designer writes it.
//
// Entries are kept exactly as written, so that reading and writing back one
// setting leaves every other entry and its order untouched. An entry that
// lacks its ";" or ":" is kept but never matches a look-up.
class ColStyle {
public:
  ColStyle() = default;
  explicit ColStyle(const QString &text);

  QString text() const;
  bool isEmpty() const { return entries_.isEmpty(); }

  // The value of the entry for column col and the code; the column number
  // has to match whole ("11;22" is not column 1).
  std::optional<QString> find(int col, const QString &code) const;
  // As find(), with the column type's default for a missing setting.
  QString value(int col, const QString &code) const;
  // A numeric setting as a whole number (halves to even); the type's
  // default when missing or not a number.
  int intValue(int col, const QString &code) const;

  // Column width in pixels; 0 when missing or not a number.
  double width(int col) const;
  // Column type text; "" when the column has no type entry.
  QString type(int col) const;

  // Replaces the value of an existing entry; a missing entry is not added.
  bool setValue(int col, const QString &code, const QString &value);
  // Gives the column a new type: its width entry stays, its other entries
  // are replaced, at the place of its old type entry, by the type entry and
  // the new type's defaults.
  void changeType(int col, const QString &type);
  // Changes a column's width by delta pixels (designer resizing).
  void adjustWidth(int col, int delta);

  // The string of a grid of cols edit-box columns filling widthPx pixels:
  // every column widthPx \ cols wide, the last (widthPx - 1) - the others.
  static QString forColumns(int widthPx, int cols);
  // The code an item writes for a column of the type: the type number
  // followed by the item's digit (vertical alignment of a drop-down: "23").
  static QString settingCode(const QString &type, int digit);

private:
  struct Entry {
    QString raw;
    QString col;
    QString code;
    QString value;
    bool valid = false;
  };
  static Entry parse(const QString &raw);
  static Entry make(int col, const QString &code, const QString &value);
  int indexOf(int col, const QString &code) const;

  QList<Entry> entries_;
};

} // namespace tq::grid
