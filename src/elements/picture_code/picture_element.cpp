/*
 * Draws a bordered element and the inner surface that holds its picture and drawing. A drawing
 * arrives either as finished pixels or as a symbol and size whose stretch is put off until
 * something reads or paints it; whichever comes later replaces the other. Mouse events on the
 * surface go to the owning element, which raises its own events from them. The element's frame is
 * painted only after placeSurface has found it large enough.
 */
#include "elements/picture_code/picture_element.h"

#include "elements/picture_code/module_stretch.h"
#include "platform/ui/win_color.h"

#include <QMouseEvent>
#include <QPainter>

namespace tq {

PictureSurface::PictureSurface(PictureElement *owner) : QWidget(owner), owner_(owner) {
  // Without tracking, Qt sends moves only while a button is held, and plain hovering would never
  // reach surfaceMouse.
  setMouseTracking(true);
}

const QImage &PictureSurface::image() const {
  if (!owedSymbol_.isNull()) {
    image_ = stretchModules(owedSymbol_, owedSize_);
    // Dropping the symbol marks the stretch as made, so later calls return image_ without
    // stretching again.
    owedSymbol_ = QImage();
  }
  return image_;
}

QImage &PictureSurface::drawing() {
  image();
  return image_;
}

void PictureSurface::setImage(const QImage &image) {
  image_ = image;
  owedSymbol_ = QImage();
}

void PictureSurface::stretchOver(const QImage &symbol, QSize size) {
  // The old pixels go at once, so image() can only give the new stretch. No repaint is scheduled
  // here; the caller calls update().
  image_ = QImage();
  owedSymbol_ = symbol;
  owedSize_ = size;
}

void PictureSurface::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!picture.isNull())
    painter.drawImage(0, 0, picture);
  if (!image().isNull())
    painter.drawImage(0, 0, image());
}

void PictureSurface::mousePressEvent(QMouseEvent *event) {
  owner_->surfaceMouse(PictureElement::MouseKind::Down, event);
}
void PictureSurface::mouseMoveEvent(QMouseEvent *event) {
  owner_->surfaceMouse(PictureElement::MouseKind::Move, event);
}
void PictureSurface::mouseReleaseEvent(QMouseEvent *event) {
  owner_->surfaceMouse(PictureElement::MouseKind::Up, event);
}
void PictureSurface::mouseDoubleClickEvent(QMouseEvent *) {
  owner_->surfaceDoubleClick();
}

PictureElement::PictureElement(QWidget *parent) : Element(parent), surface_(new PictureSurface(this)) {}

void PictureElement::setPicture(const QImage &picture) {
  surface_->picture = picture;
  surface_->update();
  markChanged("Picture");
}

void PictureElement::Cls() {
  clearSurface(clearColor());
  surface_->picture = QImage();
  surface_->update();
}

// The border is taken off both sides: with BorderStyle 1 the inset is 2, so a width of 100 leaves
// 96. Never negative, but it can be 0.
QSize PictureElement::surfaceSize() const {
  const int inset = BorderStyle() * 2;
  return {qMax(0, width() - 2 * inset), qMax(0, height() - 2 * inset)};
}

bool PictureElement::placeSurface() {
  tooSmall_ = width() < 4 || height() < 4;
  if (tooSmall_)
    return false;
  const int inset = BorderStyle() * 2; // BorderStyle × 30 twips
  surface_->setGeometry(inset, inset, surfaceSize().width(), surfaceSize().height());
  update();
  return true;
}

void PictureElement::clearSurface(const QColor &colour) {
  const QSize size = surfaceSize();
  // At least 1 by 1, since a QImage with a zero side is null and could not be painted on.
  QImage image(qMax(1, size.width()), qMax(1, size.height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  surface_->setImage(image);
  surface_->update();
}

void PictureElement::paintEvent(QPaintEvent *) {
  if (tooSmall_ || BorderStyle() != 1)
    return;
  QPainter painter(this);
  painter.setBrush(Qt::NoBrush);
  const int w = width(), h = height();
  if (Enabled()) {
    painter.setPen(fromWinColor(BorderColor()));
    // drawRect reaches one pixel past its width: at w = 100 this ring spans columns 1 to 98 and
    // the outer one 0 to 99, together filling the inset of 2.
    painter.drawRect(1, 1, w - 3, h - 3);
    painter.setPen(fromWinColor(kRestRingColor));
    painter.drawRect(0, 0, w - 1, h - 1);
    paintHoverRing(painter);
  } else {
    painter.setPen(fromWinColor(kDisabledFrameColor));
    painter.drawRect(1, 1, w - 3, h - 3);
  }
}

void PictureElement::mouseMoveEvent(QMouseEvent *event) {
  Element::mouseMoveEvent(event);
  if (Status() == 1)
    startHoverWatch();
}

void PictureElement::mouseDoubleClickEvent(QMouseEvent *) {
  surfaceDoubleClick();
}

void PictureElement::surfaceMouse(MouseKind kind, QMouseEvent *event) {
  raiseMouseEvent(kind, event);
  if (kind == MouseKind::Move && Status() == 1)
    startHoverWatch();
}

void PictureElement::surfaceDoubleClick() {
  if (raisesDblClick() && Enabled())
    raiseEvent(&PictureElement::DblClick, "DblClick");
}

void PictureElement::hoverEntered(int &x, int &y) {
  if (Status() == 1)
    raiseEvent(&PictureElement::MouseEnter, "MouseEnter", x, y);
}

void PictureElement::hoverLeft(int &x, int &y) {
  if (Status() == 1)
    raiseEvent(&PictureElement::MouseLeave, "MouseLeave", x, y);
}

} // namespace tq
