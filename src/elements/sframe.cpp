#include "elements/sframe.h"

#include "elements/element.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tq {

namespace {
// A painted pixel differs from the background; white paint would vanish,
// so the surface background is a colour no mark uses.
const QRgb kSurface = qRgb(0x01, 0x02, 0x03);

void roundedBox(QPainter &p, const SFrame::Box &b, int corner) {
  const QRect r(b.l, b.t, b.r - b.l - 1, b.b - b.t - 1);
  if (corner <= 0)
    p.drawRect(r);
  else
    p.drawRoundedRect(r, corner / 2.0, corner / 2.0);
}
} // namespace

Qt::CursorShape SFrame::cursorFor(int pointer) {
  switch (pointer) {
  case 2:
    return Qt::CrossCursor;
  case 3:
    return Qt::IBeamCursor;
  case 5:
  case 15:
    return Qt::SizeAllCursor;
  case 6:
    return Qt::SizeBDiagCursor;
  case 7:
    return Qt::SizeVerCursor;
  case 8:
    return Qt::SizeFDiagCursor;
  case 9:
    return Qt::SizeHorCursor;
  case 11:
    return Qt::WaitCursor;
  case 99:
    return Qt::PointingHandCursor;
  default:
    return Qt::ArrowCursor;
  }
}

SFrame::SFrame(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SFrame1"));
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
}

QVariant SFrame::AddItem(short FrameStyle, bool Locked, short Left, short Top, short Width, short Height,
                         bool LineStyle) {
  items_.append({FrameStyle, Locked, Left, Top, Width, Height, LineStyle});
  return QVariant();
}

QVariant SFrame::Clear() {
  items_.clear();
  clearDrawing();
  applyMask();
  return QVariant();
}

void SFrame::Cls() {
  clearDrawing();
  update();
}

void SFrame::setMousePointer(int v) {
  mousePointer_ = v;
  setCursor(cursorFor(v));
  emit PropertyChanged(QStringLiteral("MousePointer"));
}

void SFrame::clearDrawing() {
  drawing_ = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
  drawing_.fill(kSurface);
  overlayStale_ = true;
}

void SFrame::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (drawing_.size() != size()) {
    QImage old = drawing_;
    clearDrawing();
    if (!old.isNull()) {
      QPainter p(&drawing_);
      p.drawImage(0, 0, old);
    }
    applyMask();
  }
}

QList<SFrame::Box> SFrame::handleBoxes(const FrameItem &it) {
  QList<Box> boxes;
  const int X = it.Left, Y = it.Top, W = it.Width, H = it.Height;
  if (!it.LineStyle) {
    const int R = X + W, B = Y + H;
    boxes << Box{X - 4, Y - 4, X + 3, Y + 3} << Box{R - 1, B - 1, R + 6, B + 6}
          << Box{R - 1, Y - 4, R + 6, Y + 3} << Box{X - 4, B - 1, X + 3, B + 6};
    if (W > 28)
      boxes << Box{X + W / 2 - 2, Y - 4, X + W / 2 + 5, Y + 3}
            << Box{X + W / 2 - 2, B - 1, X + W / 2 + 5, B + 6};
    if (H > 28)
      boxes << Box{X - 4, Y + H / 2 - 2, X + 3, Y + H / 2 + 5}
            << Box{R - 1, Y + H / 2 - 2, R + 6, Y + H / 2 + 5};
    return boxes;
  }
  const int X1 = it.Left, Y1 = it.Top, X2 = it.Width, Y2 = it.Height;
  const int MX = (X1 + X2) / 2, MY = (Y1 + Y2) / 2; // truncated toward zero
  if (X1 == X2)
    boxes << Box{X1 - 2, Y1 - 5, X1 + 5, Y1 + 2} << Box{X1 - 2, Y2 - 2, X1 + 5, Y2 + 5};
  else if (Y1 == Y2)
    boxes << Box{X1 - 5, Y1 - 2, X1 + 2, Y1 + 5} << Box{X2 - 2, Y1 - 2, X2 + 5, Y1 + 5};
  else if (X2 > X1)
    boxes << Box{X1 - 5, Y1 - 5, X1 + 2, Y1 + 2} << Box{MX - 4, MY - 4, MX + 3, MY + 3}
          << Box{X2 - 2, Y2 - 2, X2 + 5, Y2 + 5};
  else
    boxes << Box{X1, Y1 - 5, X1 + 7, Y1 + 2} << Box{MX, MY - 4, MX + 7, MY + 3}
          << Box{X2 - 2, Y2 - 2, X2 + 5, Y2 + 5};
  return boxes;
}

QPair<SFrame::Box, SFrame::Box> SFrame::padlockBoxes(const FrameItem &it) {
  const int X = it.Left, Y = it.Top;
  if (!it.LineStyle)
    return {Box{X - 3, Y - 6, X + 2, Y - 1}, Box{X - 4, Y - 3, X + 3, Y + 3}};
  const int X1 = it.Left, Y1 = it.Top, X2 = it.Width, Y2 = it.Height;
  if (X1 == X2)
    return {Box{X1 - 1, Y1 - 6, X1 + 4, Y1 - 1}, Box{X1 - 2, Y1 - 3, X1 + 5, Y1 + 3}};
  if (Y1 == Y2)
    return {Box{X1 - 3, Y1 - 4, X1 + 2, Y1 + 1}, Box{X1 - 4, Y1 - 1, X1 + 3, Y1 + 5}};
  if (X2 > X1)
    return {Box{X1 - 3, Y1 - 6, X1 + 2, Y1 - 1}, Box{X1 - 4, Y1 - 3, X1 + 3, Y1 + 3}};
  return {Box{X1, Y1 - 6, X1 + 5, Y1 - 1}, Box{X1 - 1, Y1 - 3, X1 + 6, Y1 + 3}};
}

void SFrame::invertFocusRect(const Box &box) {
  // The system's dotted focus frame: every other pixel of the outline,
  // inverted, so that drawing it twice takes it away again.
  auto flip = [this](int x, int y) {
    if (x < 0 || y < 0 || x >= drawing_.width() || y >= drawing_.height())
      return;
    QRgb *line = reinterpret_cast<QRgb *>(drawing_.scanLine(y));
    // Inverting the (white) background gives black; black inverts back.
    line[x] = (line[x] & 0x00FFFFFF) == (kSurface & 0x00FFFFFF) ? qRgb(0, 0, 0) : kSurface;
  };
  const int l = box.l, t = box.t, r = box.r - 1, b = box.b - 1;
  if (r < l || b < t)
    return;
  for (int x = l; x <= r; x += 2) {
    flip(x, t);
    if (b != t)
      flip(x, b);
  }
  for (int y = t + 2; y < b; y += 2) {
    flip(l, y);
    if (r != l)
      flip(r, y);
  }
}

void SFrame::Draw() {
  clearDrawing();
  for (const FrameItem &it : items_) {
    if (it.FrameStyle == -1)
      continue;
    if (!it.LineStyle)
      invertFocusRect(Box{it.Left - 1, it.Top - 1, it.Left + it.Width + 3, it.Top + it.Height + 3});
    // Marks are painted over the surface colour; a pure white mark is kept
    // distinct from it, so the mask sees it.
    QPainter p(&drawing_);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool style1 = it.FrameStyle == 1;
    if (it.Locked) {
      const auto [shackle, body] = padlockBoxes(it);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      roundedBox(p, shackle, 3);
      p.setBrush(style1 ? Qt::black : Qt::white);
      roundedBox(p, body, 0);
      continue;
    }
    p.setPen(QPen(style1 ? Qt::white : Qt::black, 1));
    p.setBrush(style1 ? Qt::black : Qt::white);
    for (const Box &b : handleBoxes(it))
      roundedBox(p, b, 2);
  }
  applyMask();
}

bool SFrame::isPainted(int x, int y) const {
  if (shownMask_.isNull() || x < 0 || y < 0 || x >= shownMask_.width() || y >= shownMask_.height())
    return false;
  return (shownMask_.pixel(x, y) & 0x00FFFFFF) != (kSurface & 0x00FFFFFF);
}

void SFrame::applyMask() {
  overlayStale_ = true;
  const QRegion before = mask();
  shownMask_ = drawing_;
  QImage alpha = drawing_.createMaskFromColor(kSurface, Qt::MaskInColor);
  QBitmap bm = QBitmap::fromImage(alpha);
  if (bm.isNull() || alpha.isNull() || !QRegion(bm).isEmpty())
    setMask(bm);
  else
    setMask(QRegion(-1, -1, 1, 1)); // nothing painted: fully see-through
  // What the old marks covered belongs to the widgets below again; the new
  // mask alone does not have it painted anew. Its bounds are painted: the
  // marks of hundreds of elements make a region of thousands of dots, which
  // every widget below would be cut against one by one.
  const QRect uncovered = (before - mask()).boundingRect();
  if (QWidget *parent = parentWidget(); parent && !uncovered.isEmpty()) {
    parent->update(uncovered.translated(pos()));
    for (QObject *o : parent->children())
      if (auto *w = qobject_cast<QWidget *>(o); w && w != this && w->isVisible())
        w->update(uncovered.translated(pos() - w->pos()));
  }
  update();
}

void SFrame::paintEvent(QPaintEvent *event) {
  // The marks are copied at once, the surface left see-through: a pixel at
  // a time, a selection of hundreds of elements took as long to paint as
  // all of them.
  if (overlayStale_) {
    overlay_ = drawing_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay_.height(); ++y) {
      QRgb *line = reinterpret_cast<QRgb *>(overlay_.scanLine(y));
      for (int x = 0; x < overlay_.width(); ++x)
        if ((line[x] & 0x00FFFFFF) == (kSurface & 0x00FFFFFF))
          line[x] = 0;
    }
    overlayStale_ = false;
  }
  QPainter p(this);
  p.drawImage(event->rect(), overlay_, event->rect());
}

void SFrame::raiseMouse(int kind, QMouseEvent *event) {
  short button = Element::buttonCode(kind == 1 ? event->buttons() : Qt::MouseButtons(event->button()));
  short shift = Element::shiftCode(event->modifiers());
  float x = float(event->position().x() * Element::kTwipsPerPixel);
  float y = float(event->position().y() * Element::kTwipsPerPixel);
  if (kind == 0)
    emit MouseDown(button, shift, x, y);
  else if (kind == 1)
    emit MouseMove(button, shift, x, y);
  else
    emit MouseUp(button, shift, x, y);
}

void SFrame::mousePressEvent(QMouseEvent *event) {
  raiseMouse(0, event);
}
void SFrame::mouseMoveEvent(QMouseEvent *event) {
  raiseMouse(1, event);
}
void SFrame::mouseReleaseEvent(QMouseEvent *event) {
  raiseMouse(2, event);
}

void SFrame::WriteProperties(PropertyBag &bag) const {
  bag.WriteProperty(QStringLiteral("MousePointer"), mousePointer_, 1);
}
void SFrame::ReadProperties(const PropertyBag &bag) {
  mousePointer_ = bag.ReadProperty(QStringLiteral("MousePointer"), 1).toInt();
  setCursor(cursorFor(mousePointer_));
}

} // namespace tq
