/*
 * Paints a background colour with an optional picture stretched over it; each setter stores its
 * value and asks for a repaint.
 */
#include "platform/controls/page_canvas.h"

#include <QPainter>

namespace tq {

PageCanvas::PageCanvas(QWidget *parent) : QWidget(parent) {
  // Qt then clears nothing before painting, so paintEvent must fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

void PageCanvas::setPicture(const QImage &picture) {
  picture_ = picture;
  update();
}

void PageCanvas::clearPicture() {
  picture_ = QImage();
  update();
}

void PageCanvas::setBackColor(const QColor &colour) {
  back_ = colour;
  update();
}

QPixmap PageCanvas::drawing() const {
  if (picture_.isNull())
    return QPixmap();
  // Scaled as paintEvent does it, proportions ignored, but without the background colour behind
  // it.
  return QPixmap::fromImage(picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void PageCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), back_);
  // Stretched over the whole page from its top-left corner.
  if (!picture_.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), picture_);
  }
}

} // namespace tq
