/*
 * Draws a one-pixel rounded frame into an off-screen image and cuts the widget to the painted
 * pixels, so the rest neither shows nor takes the mouse. The frame methods and Clear remake the
 * image and then the mask from it; painting only copies the image. A second class holds tool tip
 * texts until they are put on a control.
 */
#include "elements/sdrawpic.h"

#include "elements/element.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/win_color.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

namespace tq {

SDrawPic::SDrawPic(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  clearSurface();
}

void SDrawPic::clearSurface() {
  // The image takes the size of this moment, so size the widget before drawing a frame. A 0 x 0
  // image would be null and refuse a painter, hence at least 1 x 1.
  drawing_ = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32);
  drawing_.fill(Qt::transparent);
}

void SDrawPic::drawFrame(int winColor) {
  clearSurface();
  QPainter p(&drawing_);
  // The mask has one bit per pixel and cannot hold half-transparent edges.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(fromWinColor(std::int64_t(winColor)), 1));
  p.setBrush(Qt::NoBrush);
  // From (1, 1) to (ScaleWidth - 2, ScaleHeight - 2), right and bottom
  // exclusive, corners rounded by 8 x 8 ellipses.
  p.drawRoundedRect(QRect(1, 1, width() - 4, height() - 4), 4, 4);
  p.end();
  applyMask();
}

void SDrawPic::DrawGrey() { drawFrame(kGrey); }
void SDrawPic::DrawBlue() { drawFrame(kBlue); }

QVariant SDrawPic::Clear() {
  clearSurface();
  applyMask();
  return QVariant();
}

// Unlike Clear, this leaves the mask as the last frame cut it.
void SDrawPic::Cls() {
  clearSurface();
  update();
}

void SDrawPic::applyMask() {
  const QImage alpha = drawing_.createAlphaMask();
  const QBitmap bm = QBitmap::fromImage(alpha);
  if (QRegion(bm).isEmpty())
    setMask(QRegion(-1, -1, 1, 1));
  else
    setMask(bm);
  update();
}

void SDrawPic::setMousePointer(int v) {
  mousePointer_ = v;
  setCursor(v == 99 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  emit PropertyChanged(QStringLiteral("MousePointer"));
}

void SDrawPic::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.drawImage(0, 0, drawing_);
}

void SDrawPic::raiseMouse(int kind, QMouseEvent *event) {
  // A move event names no single button, so the buttons held down are sent instead.
  short button = Element::buttonCode(kind == 1 ? event->buttons() : Qt::MouseButtons(event->button()));
  short shift = Element::shiftCode(event->modifiers());
  float x = float(event->position().x());
  float y = float(event->position().y());
  if (kind == 0)
    emit MouseDown(button, shift, x, y);
  else if (kind == 1)
    emit MouseMove(button, shift, x, y);
  else
    emit MouseUp(button, shift, x, y);
}
void SDrawPic::mousePressEvent(QMouseEvent *event) { raiseMouse(0, event); }
void SDrawPic::mouseMoveEvent(QMouseEvent *event) { raiseMouse(1, event); }
void SDrawPic::mouseReleaseEvent(QMouseEvent *event) { raiseMouse(2, event); }

void SDrawPic::WriteProperties(PropertyBag &bag) const {
  bag.WriteProperty(QStringLiteral("MousePointer"), mousePointer_, 1);
}
void SDrawPic::ReadProperties(const PropertyBag &bag) {
  mousePointer_ = bag.ReadProperty(QStringLiteral("MousePointer"), 1).toInt();
}

// Texts set earlier reach the control here, later ones at once; the result is false in every case.
bool clsTooptip::Create() {
  created_ = true;
  apply();
  return false;
}
void clsTooptip::setToolTipTitle(const QString &title) {
  title_ = title;
  if (created_)
    apply();
}
void clsTooptip::setToolTipText(const QString &text) {
  text_ = text;
  if (created_)
    apply();
}
void clsTooptip::apply() {
  if (!parent_)
    return;
  parent_->setToolTip(plainToolTip(title_, text_));
}

} // namespace tq
