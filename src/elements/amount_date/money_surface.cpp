#include "elements/amount_date/money_surface.h"

#include "platform/ui/win_color.h"

#include <QKeyEvent>
#include <QPainter>

namespace tq {

CellSurface::CellSurface(QWidget *owner) : QWidget(owner) {
  setObjectName(QStringLiteral("PicSource"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  owner->setFocusProxy(this);
}

void CellSurface::detach() {
  onPaint = nullptr;
  onMousePress = nullptr;
  onMouseMove = nullptr;
  onMouseRelease = nullptr;
  onKey = nullptr;
  onFocusIn = nullptr;
  onFocusOut = nullptr;
}

void CellSurface::paintEvent(QPaintEvent *) {
  if (!onPaint)
    return;
  QPainter painter(this);
  onPaint(painter);
}

void CellSurface::mousePressEvent(QMouseEvent *event) {
  if (onMousePress)
    onMousePress(event);
}
void CellSurface::mouseMoveEvent(QMouseEvent *event) {
  if (onMouseMove)
    onMouseMove(event);
}
void CellSurface::mouseReleaseEvent(QMouseEvent *event) {
  if (onMouseRelease)
    onMouseRelease(event);
}
void CellSurface::keyPressEvent(QKeyEvent *event) {
  // Tab keeps moving the focus between elements.
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (onKey)
    onKey(event);
}
void CellSurface::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  if (onFocusIn)
    onFocusIn();
}
void CellSurface::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  // A popup of the element itself (the limit list) does not end the edit.
  if (event->reason() == Qt::PopupFocusReason)
    return;
  if (onFocusOut)
    onFocusOut();
}

void paintCellCaret(QPainter &painter, QPoint topLeft) {
  painter.save();
  painter.setPen(Qt::NoPen);
  const QColor blue(41, 101, 153);
  for (int row = 0; row < 4; ++row) {
    const int half = row; // rows 6..9 hold 1, 3, 5, 7 pixels
    painter.fillRect(topLeft.x() + 8 - half, topLeft.y() + 6 + row, 2 * half + 1, 1, blue);
  }
  painter.restore();
}

void paintDottedColumn(QPainter &painter, int x, int bottom, const QColor &color) {
  for (int y = 0; y <= bottom; y += 2)
    painter.fillRect(x, y, 1, 1, color);
}

void paintDottedRow(QPainter &painter, int y, int right, const QColor &color) {
  for (int x = 0; x <= right; x += 2)
    painter.fillRect(x, y, 1, 1, color);
}

QColor cellGrey() {
  return QColor(201, 199, 186);
}

QColor colorFromWin(int value) {
  return fromWinColor(std::int64_t(value));
}

} // namespace tq
