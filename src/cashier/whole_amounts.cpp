#include "cashier/whole_amounts.h"

#include "platform/controls/sheet_view.h"
#include "print/preview/report_page_renderer.h"

#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

namespace tq::cashier {

void showAmountsWhole(SheetView *grid, const QList<int> &columns) {
  if (!grid || !grid->model())
    return;
  const QAbstractItemModel *m = grid->model();
  // The item view's text margins on both sides, and the grid line.
  const int room = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
  for (int c : columns) {
    if (c < 0 || c >= m->columnCount() || grid->isColumnHidden(c))
      continue;
    int needed = 0;
    const QFontMetrics plain(grid->font());
    for (int r = 0; r < m->rowCount(); ++r) {
      const QModelIndex i = m->index(r, c);
      const QString text = i.data(Qt::DisplayRole).toString();
      const QVariant font = i.data(Qt::FontRole);
      const int width = font.isValid() ? QFontMetrics(font.value<QFont>()).horizontalAdvance(text)
                                       : plain.horizontalAdvance(text);
      needed = std::max(needed, width + room);
    }
    if (needed > grid->columnWidth(c))
      grid->setColumnWidth(c, needed);
  }
}

double printedWidthWhole(double storedTwips, const QStringList &texts) {
  double width = storedTwips;
  for (const QString &text : texts)
    width = std::max(width, ReportPageRenderer::oneLineWidth(text));
  return width;
}

} // namespace tq::cashier
