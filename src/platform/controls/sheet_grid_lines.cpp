#include "platform/controls/sheet_grid_lines.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegion>
#include <QTableView>

#include <algorithm>

namespace tq {

namespace {

// QTableView's line from (x1, y1) to (x2, y2), a pixel wide, its ends
// included. A line of no length is given to the pen as Qt gives it: the
// stroker puts its one pixel off the line's own place.
void drawLine(QPainter &painter, const QColor &color, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) {
    const QPen old = painter.pen();
    painter.setPen(QPen(color, 1, Qt::SolidLine));
    painter.drawLine(QLineF(x1, y1, x2, y2).translated(0.5, 0.5));
    painter.setPen(old);
    return;
  }
  painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), color);
}

} // namespace

void paintGridLines(const QTableView &view, QPainter &painter, const QRegion &region, const QColor &color,
                    bool drawWhenHidden) {
  const QHeaderView *vertical = view.verticalHeader();
  const QHeaderView *horizontal = view.horizontalHeader();
  if (horizontal->count() == 0 || vertical->count() == 0 || !view.itemDelegate())
    return;
  const bool rightToLeft = view.isRightToLeft();
  const bool alternate = view.alternatingRowColors();
  const int x = horizontal->length() - horizontal->offset() - (rightToLeft ? 0 : 1);
  const int y = vertical->length() - vertical->offset() - 1;
  for (QRect dirty : region) {
    dirty.setBottom(std::min(dirty.bottom(), y));
    if (rightToLeft)
      dirty.setLeft(std::max(dirty.left(), view.viewport()->width() - x));
    else
      dirty.setRight(std::min(dirty.right(), x));
    if (!dirty.isValid())
      continue;
    int left = horizontal->visualIndexAt(dirty.left());
    int right = horizontal->visualIndexAt(dirty.right());
    if (rightToLeft)
      std::swap(left, right);
    if (left == -1)
      left = 0;
    if (right == -1)
      right = horizontal->count() - 1;
    int bottom = vertical->visualIndexAt(dirty.bottom());
    if (bottom == -1)
      bottom = vertical->count() - 1;
    // The first row as the table takes it for this area (with alternating
    // colours and hidden rows, the first one at the scroll offset).
    int top = 0;
    if (alternate && vertical->sectionsHidden()) {
      const int offset = vertical->offset();
      for (int at = 0; ((at += vertical->sectionSize(top)) <= offset) && (top < bottom); ++top) {
      }
    } else {
      top = vertical->visualIndexAt(dirty.top());
    }
    if (top == -1 || top > bottom)
      continue;
    while (vertical->isSectionHidden(vertical->logicalIndex(bottom)))
      --bottom;
    for (int visual = top; visual <= bottom; ++visual) {
      const int row = vertical->logicalIndex(visual);
      if (vertical->isSectionHidden(row))
        continue;
      const int at = view.rowViewportPosition(row) + view.rowHeight(row) - 1;
      drawLine(painter, color, dirty.left(), at, dirty.right(), at);
    }
    for (int visual = left; visual <= right; ++visual) {
      const int column = horizontal->logicalIndex(visual);
      if (horizontal->isSectionHidden(column))
        continue;
      int at = view.columnViewportPosition(column);
      if (!rightToLeft)
        at += view.columnWidth(column) - 1;
      drawLine(painter, color, at, dirty.top(), at, dirty.bottom());
    }
    if (!drawWhenHidden)
      continue;
    // The style's lines along the top and left edge where a header is
    // hidden, drawn with the pen as Qt draws them.
    const QPen old = painter.pen();
    painter.setPen(QPen(color, 1, Qt::SolidLine));
    if (horizontal->isHidden()) {
      const int row = vertical->logicalIndex(top);
      if (!vertical->isSectionHidden(row)) {
        const int rowY = view.rowViewportPosition(row);
        if (rowY == dirty.top())
          painter.drawLine(dirty.left(), rowY, dirty.right(), rowY);
      }
    }
    if (vertical->isHidden()) {
      const int column = horizontal->logicalIndex(left);
      if (!horizontal->isSectionHidden(column)) {
        int columnX = view.columnViewportPosition(column);
        if (!view.isLeftToRight())
          columnX += view.columnWidth(left) - 1;
        if ((view.isLeftToRight() && columnX == dirty.left()) ||
            (!view.isLeftToRight() && columnX == dirty.right()))
          painter.drawLine(columnX, dirty.top(), columnX, dirty.bottom());
      }
    }
    painter.setPen(old);
  }
}

} // namespace tq
