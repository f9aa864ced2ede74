#pragma once

class QColor;
class QPainter;
class QRegion;
class QTableView;

namespace tq {

// Draws a table's solid grid lines over the cells of `region` (viewport
// coordinates, as a paint event gives it) where QTableView draws them, pixel
// for pixel, as one-pixel fills: the raster painter strokes a line pixel by
// pixel, and a grid's lines, each the width or height of the viewport, cost
// more than the text of its cells. The view's own lines are to be turned off
// (setGridStyle(Qt::NoPen)) with the grid still shown, so that the cells keep
// their one-pixel gap. Spanned cells are not known here: a view that spans
// cells leaves its grid to Qt.
void paintGridLines(const QTableView &view, QPainter &painter, const QRegion &region, const QColor &color,
                    bool drawWhenHidden);

} // namespace tq
