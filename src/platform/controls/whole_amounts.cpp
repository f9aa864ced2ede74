/*
 * Widens grid columns until their texts fit on one line. showAmountsWhole() measures the cells of
 * the model itself, while widenToShowWhole() measures texts handed to it. For long columns,
 * widestNumberTexts() supplies a list of at most two texts for the latter, which spares formatting
 * and measuring each row.
 */
#include "platform/controls/whole_amounts.h"

#include "platform/controls/sheet_cell_delegate.h"
#include "platform/controls/sheet_view.h"

#include <QFontMetrics>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

// The item view's text margins on both sides, and the grid line.
int textRoom(const SheetView *grid) {
  // With a focus margin of 2 pixels this gives 2 * (2 + 1) + 4 = 10.
  return 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
}

} // namespace

void showAmountsWhole(SheetView *grid, const QList<int> &columns) {
  if (!grid || !grid->model())
    return;
  const QAbstractItemModel *m = grid->model();
  const int room = textRoom(grid);
  const QFontMetrics plain(grid->font());
  for (int c : columns) {
    if (c < 0 || c >= m->columnCount() || grid->isColumnHidden(c))
      continue;
    int needed = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
      const QModelIndex i = m->index(r, c);
      const QString text = i.data(Qt::DisplayRole).toString();
      const QVariant font = i.data(Qt::FontRole);
      // A cell with a font of its own, such as a bold one, is measured in that font, since its
      // text may be wider than in the grid's.
      const int width = font.isValid() ? QFontMetrics(font.value<QFont>()).horizontalAdvance(text)
                                       : plain.horizontalAdvance(text);
      needed = std::max(needed, width + room);
    }
    if (needed > grid->columnWidth(c))
      grid->setColumnWidth(c, needed);
  }
}

void widenToShowWhole(SheetView *grid, int column, const QStringList &texts) {
  if (!grid || !grid->model() || column < 0 || column >= grid->model()->columnCount() ||
      grid->isColumnHidden(column))
    return;
  const QFontMetrics plain(grid->font());
  // An empty list leaves this at 0, so the column keeps its width.
  int needed = 0;
  for (const QString &text : texts)
    needed = std::max(needed, plain.horizontalAdvance(text) + textRoom(grid));
  if (needed > grid->columnWidth(column))
    grid->setColumnWidth(column, needed);
}

QStringList widestNumberTexts(const SheetColumnStyle &style, int rows,
                              const std::function<QVariant(int)> &valueAt) {
  QVariant largest, lowest;
  // Starting at -1 lets a column of zeros still yield a text, and starting at 0 lets only negative
  // values count as lowest. For 1200, -350 and 80 the picks are 1200 and -350.
  double largestMagnitude = -1, lowestValue = 0;
  for (int r = 0; r < rows; ++r) {
    const QVariant v = valueAt(r);
    double d = 0;
    if (v.metaType().id() == QMetaType::Double) { // as stored amounts come: no conversion
      d = *static_cast<const double *>(v.constData());
    } else {
      bool ok = false;
      // For a null value ok stays false, so the row is skipped rather than counted as 0.
      d = v.isNull() ? 0 : v.toDouble(&ok);
      if (!ok)
        continue;
    }
    // An infinity would otherwise win as the largest magnitude and hide the real amounts.
    if (!std::isfinite(d))
      continue;
    if (std::fabs(d) > largestMagnitude) {
      largestMagnitude = std::fabs(d);
      largest = v;
    }
    if (d < lowestValue) {
      lowestValue = d;
      lowest = v;
    }
  }
  QStringList out;
  if (largest.isValid())
    out << sheetCellText(style, largest);
  // When one negative value is both picks its text is listed twice, which does not change the
  // maximum width.
  if (lowest.isValid())
    out << sheetCellText(style, lowest);
  return out;
}

} // namespace tq
