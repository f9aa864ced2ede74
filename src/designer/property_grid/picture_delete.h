#pragma once

#include <QString>

class QWidget;

namespace tq {
class PropertyGridModel;
namespace db {
class Recordset;
}
} // namespace tq

namespace tq::designer {

// The Delete key on a picture item of the property grid ("按钮图像" of a
// button or drop-down, "列按钮图像" of a grid): after the user confirms,
// the row's MImage becomes Null and the element shows its standard picture.
class PictureDelete {
public:
  enum class Outcome {
    Nothing, // not a picture item, not Delete, or the user said Cancel
    Rebuild, // a button or drop-down: the grid is to be built again
    InPlace, // a grid: the item was emptied in place
  };

  // `row` is the shown element's row of `rows`, `element` its canvas control
  // (may be null). Sets *changed to -1 when the template changed.
  static Outcome run(PropertyGridModel &grid, db::Recordset &rows, int row, QWidget *element, int keyCode,
                     int *changed);

  // The column settings text with the value of the entry of `column` and
  // `code` replaced (entries "column;code:value" joined by "|").
  static QString replaceColStyle(const QString &colStyle, const QString &column, const QString &code,
                                 const QString &value);
};

} // namespace tq::designer
