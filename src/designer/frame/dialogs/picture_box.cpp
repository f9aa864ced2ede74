/*
 * Decodes picture bytes into one held image and paints it fitted to the widget; each change of
 * image just asks for a repaint.
 */
#include "designer/frame/dialogs/picture_box.h"

#include <QPainter>

namespace tq::designer {

PictureBox::PictureBox(const QColor &back, QWidget *parent) : QWidget(parent), back_(back) {}

void PictureBox::showBytes(const QByteArray &bytes) {
  image_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
  update();
}

void PictureBox::clear() {
  image_ = QImage();
  update();
}

void PictureBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), back_);
  if (image_.isNull())
    return;
  // The fit follows the current size: a 100x100 image in a 200x100 box stays 100x100, drawn from x
  // = 50.
  const QSize s = image_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(r, image_);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *) {
  if (isEnabled() && onDoubleClick)
    onDoubleClick();
}

} // namespace tq::designer
