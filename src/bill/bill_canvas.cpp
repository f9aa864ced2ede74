#include "bill/bill_canvas.h"

#include <QPainter>

namespace tq::bill {

BillCanvas::BillCanvas(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BackPic"));
  setCursor(Qt::ArrowCursor);
}

void BillCanvas::Cls() {
  picture_ = QImage();
  back_ = Qt::white;
  update();
}

void BillCanvas::setPicture(const QImage &picture) {
  picture_ = picture;
  update();
}

void BillCanvas::setBackColor(const QColor &colour) {
  back_ = colour;
  update();
}

void BillCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), back_);
  // The picture is stretched over the whole canvas from its top-left corner.
  if (!picture_.isNull())
    p.drawImage(rect(), picture_);
}

} // namespace tq::bill
