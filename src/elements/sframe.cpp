#include "elements/sframe.h"

#include "elements/element.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <unordered_map>
#include <vector>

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

SFrame::Box boundsOf(const QList<SFrame::Box> &boxes) {
  SFrame::Box u{0, 0, 0, 0};
  for (int i = 0; i < boxes.size(); ++i) {
    const SFrame::Box &b = boxes.at(i);
    u = i == 0 ? b
               : SFrame::Box{std::min(u.l, b.l), std::min(u.t, b.t), std::max(u.r, b.r), std::max(u.b, b.b)};
  }
  return u;
}

QRect rectOf(const SFrame::Box &b) {
  return QRect(b.l, b.t, b.r - b.l, b.b - b.t);
}
} // namespace

// The boxes a drawing is made again in, found by where they lie: a page of
// a thousand marks asks about each of its pixels in constant time.
class SFrame::Dirty {
public:
  explicit Dirty(QSize size) : size_(size) {}

  void add(const Box &b) {
    const Box c{std::max(b.l, 0), std::max(b.t, 0), std::min(b.r, size_.width()),
                std::min(b.b, size_.height())};
    if (c.r <= c.l || c.b <= c.t)
      return;
    const int index = int(boxes_.size());
    boxes_.push_back(c);
    for (int cy = c.t / kCell; cy <= (c.b - 1) / kCell; ++cy)
      for (int cx = c.l / kCell; cx <= (c.r - 1) / kCell; ++cx)
        cells_[key(cx, cy)].push_back(index);
  }
  bool empty() const { return boxes_.empty(); }
  const std::vector<Box> &boxes() const { return boxes_; }

  bool contains(int x, int y) const {
    if (x < 0 || y < 0)
      return false;
    const auto it = cells_.find(key(x / kCell, y / kCell));
    if (it == cells_.end())
      return false;
    for (int i : it->second) {
      const Box &b = boxes_[size_t(i)];
      if (x >= b.l && x < b.r && y >= b.t && y < b.b)
        return true;
    }
    return false;
  }

  // The part of `area` that is being drawn again. Elements stacked in one
  // place put hundreds of boxes in the same cells: each box is taken once
  // by its mark of this call, and the pieces are joined in pairs, so that
  // no piece is added to a region as large as all the others.
  QRegion within(const Box &area) const {
    const QRect a = rectOf(area);
    if (seenIn_.size() < boxes_.size())
      seenIn_.resize(boxes_.size(), 0);
    ++call_;
    std::vector<QRegion> parts;
    for (int cy = std::max(area.t, 0) / kCell; cy <= std::max(area.b - 1, 0) / kCell; ++cy)
      for (int cx = std::max(area.l, 0) / kCell; cx <= std::max(area.r - 1, 0) / kCell; ++cx) {
        const auto it = cells_.find(key(cx, cy));
        if (it == cells_.end())
          continue;
        for (int i : it->second) {
          if (seenIn_[size_t(i)] == call_)
            continue;
          seenIn_[size_t(i)] = call_;
          const QRect part = rectOf(boxes_[size_t(i)]) & a;
          if (!part.isEmpty())
            parts.emplace_back(part);
        }
      }
    for (size_t step = 1; step < parts.size(); step *= 2)
      for (size_t k = 0; k + step < parts.size(); k += 2 * step)
        parts[k] += parts[k + step];
    return parts.empty() ? QRegion() : parts.front();
  }

  QRect bounds() const {
    QRect r;
    for (const Box &b : boxes_)
      r |= rectOf(b);
    return r;
  }

private:
  static constexpr int kCell = 32;
  static quint64 key(int cx, int cy) { return (quint64(quint32(cy)) << 32) | quint32(cx); }
  QSize size_;
  std::vector<Box> boxes_;
  std::unordered_map<quint64, std::vector<int>> cells_;
  mutable std::vector<quint64> seenIn_; // the within() call that last took each box
  mutable quint64 call_ = 0;
};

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
  if (!drawChanges()) {
    clearDrawing();
    applyMask();
    drawn_.clear();
    drawnValid_ = true;
  }
  return QVariant();
}

void SFrame::Cls() {
  clearDrawing();
  drawnValid_ = false; // the mask still shows the marks the drawing lost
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
    drawnValid_ = false; // marks beyond a smaller size are gone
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

void SFrame::invertFocusRect(const Box &box, const Dirty *within) {
  // The system's dotted focus frame: every other pixel of the outline,
  // inverted, so that drawing it twice takes it away again.
  auto flip = [this, within](int x, int y) {
    if (x < 0 || y < 0 || x >= drawing_.width() || y >= drawing_.height())
      return;
    if (within && !within->contains(x, y))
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

QList<SFrame::Box> SFrame::markBoxes(const FrameItem &it) {
  QList<Box> boxes;
  if (it.FrameStyle == -1)
    return boxes;
  if (!it.LineStyle) {
    // The focus frame's four edges, as invertFocusRect walks them.
    const int l = it.Left - 1, t = it.Top - 1, r = it.Left + it.Width + 2, b = it.Top + it.Height + 2;
    if (r >= l && b >= t)
      boxes << Box{l, t, r + 1, t + 1} << Box{l, b, r + 1, b + 1} << Box{l, t, l + 1, b + 1}
            << Box{r, t, r + 1, b + 1};
  }
  if (it.Locked) {
    const auto [shackle, body] = padlockBoxes(it);
    boxes << shackle << body;
  } else {
    boxes << handleBoxes(it);
  }
  return boxes;
}

void SFrame::drawItem(QPainter &p, const FrameItem &it) {
  // Marks are painted over the surface colour; a pure white mark is kept
  // distinct from it, so the mask sees it.
  p.setRenderHint(QPainter::Antialiasing, false);
  const bool style1 = it.FrameStyle == 1;
  if (it.Locked) {
    const auto [shackle, body] = padlockBoxes(it);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    roundedBox(p, shackle, 3);
    p.setBrush(style1 ? Qt::black : Qt::white);
    roundedBox(p, body, 0);
    return;
  }
  p.setPen(QPen(style1 ? Qt::white : Qt::black, 1));
  p.setBrush(style1 ? Qt::black : Qt::white);
  for (const Box &b : handleBoxes(it))
    roundedBox(p, b, 2);
}

void SFrame::Draw() {
  if (drawChanges())
    return;
  clearDrawing();
  for (const FrameItem &it : items_) {
    if (it.FrameStyle == -1)
      continue;
    if (!it.LineStyle)
      invertFocusRect(Box{it.Left - 1, it.Top - 1, it.Left + it.Width + 3, it.Top + it.Height + 3});
    QPainter p(&drawing_);
    drawItem(p, it);
  }
  drawn_ = items_;
  drawnValid_ = true;
  applyMask();
}

bool SFrame::drawChanges() {
  // Only where an item differs from the one drawn in its place last does
  // the drawing change: there the surface is laid again and every item
  // drawn again in order, cut to those places, which gives the very pixels
  // a whole new drawing has. A selection of a thousand elements on a long
  // page then costs by its marks, not by the page's pixels.
  if (!drawnValid_ || drawing_.isNull() || drawing_.size() != size())
    return false;
  Dirty dirty(drawing_.size());
  std::vector<bool> changed(size_t(items_.size()), false);
  const qsizetype n = std::max(drawn_.size(), items_.size());
  for (qsizetype i = 0; i < n; ++i) {
    const FrameItem *was = i < drawn_.size() ? &drawn_.at(i) : nullptr;
    const FrameItem *is = i < items_.size() ? &items_.at(i) : nullptr;
    if (was && is && *was == *is)
      continue;
    if (is)
      changed[size_t(i)] = true;
    for (const FrameItem *f : {was, is})
      if (f)
        for (const Box &b : markBoxes(*f))
          dirty.add(b);
  }
  drawn_ = items_;
  if (dirty.empty())
    return true;
  for (const Box &b : dirty.boxes())
    for (int y = b.t; y < b.b; ++y)
      std::fill_n(reinterpret_cast<QRgb *>(drawing_.scanLine(y)) + b.l, b.r - b.l, kSurface);
  for (qsizetype i = 0; i < items_.size(); ++i) {
    const FrameItem &it = items_.at(i);
    if (it.FrameStyle == -1)
      continue;
    const Box focus{it.Left - 1, it.Top - 1, it.Left + it.Width + 3, it.Top + it.Height + 3};
    if (changed[size_t(i)]) {
      // Its marks are all being drawn again: nothing of it needs cutting.
      if (!it.LineStyle)
        invertFocusRect(focus);
      QPainter p(&drawing_);
      drawItem(p, it);
      continue;
    }
    const QRegion clip = dirty.within(boundsOf(markBoxes(it)));
    if (clip.isEmpty())
      continue;
    if (!it.LineStyle)
      invertFocusRect(focus, &dirty);
    QPainter p(&drawing_);
    p.setClipRegion(clip);
    drawItem(p, it);
  }
  if (!overlayStale_ && overlay_.size() == drawing_.size())
    for (const Box &b : dirty.boxes())
      for (int y = b.t; y < b.b; ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(drawing_.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(overlay_.scanLine(y));
        for (int x = b.l; x < b.r; ++x)
          to[x] = (from[x] & 0x00FFFFFF) == (kSurface & 0x00FFFFFF) ? 0 : (from[x] | 0xFF000000);
      }
  else
    overlayStale_ = true;
  const QRegion before = mask();
  setMaskFromMarks();
  showUncovered(before);
  update(dirty.bounds());
  return true;
}

void SFrame::setMaskFromMarks() {
  // The painted pixels lie in the items' mark boxes: their rows, merged,
  // are read for runs of paint, one rectangle a run, in the order a region
  // keeps them.
  // A span of a row packed in one number (row, left, right), so that
  // sorting the numbers sorts the spans by row, then by left.
  struct Span {
    quint64 key;
    int y() const { return int(key >> 42); }
    int l() const { return int((key >> 21) & 0x1FFFFF); }
    int r() const { return int(key & 0x1FFFFF); }
  };
  std::vector<Span> spans;
  const int w = std::min(drawing_.width(), 0x1FFFFF), h = drawing_.height();
  for (const FrameItem &it : items_)
    for (const Box &b : markBoxes(it)) {
      const int l = std::max(b.l, 0), r = std::min(b.r, w);
      for (int y = std::max(b.t, 0); y < std::min(b.b, h) && l < r; ++y)
        spans.push_back({(quint64(y) << 42) | (quint64(l) << 21) | quint64(r)});
    }
  std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.key < b.key; });
  std::vector<QRect> runs;
  size_t band = 0; // where the band above this row starts in runs
  for (size_t i = 0; i < spans.size();) {
    const int y = spans[i].y();
    const size_t row = runs.size();
    const QRgb *line = reinterpret_cast<const QRgb *>(drawing_.constScanLine(y));
    while (i < spans.size() && spans[i].y() == y) {
      const int l = spans[i].l();
      int r = spans[i].r();
      for (++i; i < spans.size() && spans[i].y() == y && spans[i].l() <= r; ++i)
        r = std::max(r, spans[i].r());
      for (int x = l; x < r;) {
        if ((line[x] & 0x00FFFFFF) == (kSurface & 0x00FFFFFF)) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < r && (line[x] & 0x00FFFFFF) != (kSurface & 0x00FFFFFF))
          ++x;
        if (runs.size() > row && runs.back().right() + 1 == start)
          runs.back().setRight(x - 1);
        else
          runs.emplace_back(start, y, x - start, 1);
      }
    }
    // A row painted as the band above it lengthens that band, as a region
    // keeps it.
    const size_t n = runs.size() - row;
    bool same = n > 0 && row - band == n && runs[band].bottom() + 1 == y;
    for (size_t k = 0; same && k < n; ++k)
      same = runs[band + k].left() == runs[row + k].left() && runs[band + k].right() == runs[row + k].right();
    if (same) {
      runs.resize(row);
      for (size_t k = band; k < row; ++k)
        runs[k].setBottom(y);
    } else if (n > 0) {
      band = row;
    }
  }
  QRegion region;
  if (!runs.empty())
    region.setRects(runs.data(), int(runs.size()));
  setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region); // nothing painted: fully see-through
}

bool SFrame::isPainted(int x, int y) const {
  // The mask holds exactly the painted pixels of the drawing last shown.
  return x >= 0 && y >= 0 && x < width() && y < height() && mask().contains(QPoint(x, y));
}

void SFrame::applyMask() {
  overlayStale_ = true;
  const QRegion before = mask();
  QImage alpha = drawing_.createMaskFromColor(kSurface, Qt::MaskInColor);
  QBitmap bm = QBitmap::fromImage(alpha);
  if (bm.isNull() || alpha.isNull() || !QRegion(bm).isEmpty())
    setMask(bm);
  else
    setMask(QRegion(-1, -1, 1, 1)); // nothing painted: fully see-through
  showUncovered(before);
  update();
}

void SFrame::showUncovered(const QRegion &before) {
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
