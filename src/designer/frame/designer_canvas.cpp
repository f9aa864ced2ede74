/*
 * Paints a background colour with a kept picture on top; each change stores its part and asks for
 * a repaint.
 */
#include "designer/frame/designer_canvas.h"

#include <QPainter>

namespace tq::designer {

DesignerCanvas::DesignerCanvas(QWidget *parent) : QWidget(parent) {
  // Qt skips erasing behind an opaque widget, so paintEvent has to fill the whole rect itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::ArrowCursor);
}

void DesignerCanvas::clearDrawing() {
  drawing_ = QPixmap();
  update();
}

void DesignerCanvas::drawStretched(const QImage &picture) {
  drawing_ = QPixmap::fromImage(picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  update();
}

void DesignerCanvas::setBackgroundColor(const QColor &color) {
  background_ = color;
  update();
}

void DesignerCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), background_);
  if (!drawing_.isNull())
    p.drawPixmap(0, 0, drawing_);
}

} // namespace tq::designer
