#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

namespace tq {

// How the cells of a grid column show their value, whatever model holds it.
enum class SheetCellKind {
  Text,     // as it is; multiLine wraps it
  Number,   // formatted with numberFormat, right-aligned
  Date,     // a date in dateFormat
  Check,    // a check box with the glyph of the value (0, 1 or 2) from glyphs
  ComboBox, // text with a drop-down button; edited by choosing from items
  Button,   // a push button with the value (or caption) on it
  Picture,  // the picture the value holds (image bytes), else the column's picture
};

struct SheetColumnStyle {
  SheetCellKind kind = SheetCellKind::Text;
  bool multiLine = false;
  // Typed in an editor of several lines (Alt+Enter starts one; a paste keeps
  // its line breaks and tabs), not in a one-line editor.
  bool editsLines = false;
  QString numberFormat = QStringLiteral("0.00"); // spreadsheet notation, e.g. "#,##0.00"
  QString dateFormat = QStringLiteral("yyyy-MM-dd");
  // One glyph per value "0", "1", "2": two glyphs give two-state check
  // boxes, three three-state ones; "空" is drawn as a blank.
  QString glyphs = QStringLiteral("空√");
  QStringList items; // drop-down list
  QString caption;   // button caption when the value is empty
  QPixmap picture;   // picture shown where the value holds none
  int alignment = 0; // Qt::Alignment; 0 = the kind's own
};

// The check value a cell holds as 0, 1 or 2: numbers and numeric texts by
// their value (a Yes field's -1 counts as 1), true as 1; empty as 0.
int sheetCheckState(const QVariant &value);
// The next value a click gives: 0 -> 1 -> 0, or 0 -> 1 -> 2 -> 0 with three glyphs.
int nextSheetCheckState(int state, const QString &glyphs);
// The text a cell of this style shows for value (empty for pictures and checks).
QString sheetCellText(const SheetColumnStyle &style, const QVariant &value);
// The text of a value shown without a number format: a number in full and
// in plain digits (1234000.56, 100000000), never cut to six digits or
// written with an exponent as Qt's own display does.
QString sheetPlainText(const QVariant &value);

// Draws an item view's cell as the style's CE_ItemViewItem does. A cell of
// one plain line of text that fits is laid out once and drawn at the place
// the style gives it; the style lays every cell's text out three times (to
// size it, to elide it and to draw it), which was most of a grid's repaint.
// Any other cell (a check, a decoration, a line too long or a wrapped one,
// the focused or edited cell) is drawn by the style itself.
void drawSheetItem(QStyle *style, QPainter *painter, QStyleOptionViewItem &option);

// Paints and edits the cells of a SheetView by their column's style.
class SheetCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit SheetCellDelegate(QObject *parent = nullptr);

  void setColumnStyle(int column, const SheetColumnStyle &style);
  // nullptr when the column has no style of its own (shown as the model says).
  const SheetColumnStyle *columnStyle(int column) const;
  void clearColumnStyles();

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // A number in a column without a style of its own shows in full (see
  // sheetPlainText).
  QString displayText(const QVariant &value, const QLocale &locale) const override;
  // The text the cell at index shows (empty for pictures and checks).
  QString shownText(const QModelIndex &index) const;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
  void buttonClicked(const QModelIndex &index);

private:
  void paintCheck(QPainter *painter, const QRect &rect, const SheetColumnStyle &style, int state) const;
  void paintPicture(QPainter *painter, const QRect &rect, const SheetColumnStyle &style,
                    const QVariant &value) const;

  QHash<int, SheetColumnStyle> styles_;
};

} // namespace tq
