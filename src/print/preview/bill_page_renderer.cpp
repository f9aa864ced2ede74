#include "print/preview/bill_page_renderer.h"

#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "print/preview/bill_text_layout.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tq {

namespace {

constexpr std::int32_t kAdjustFrameRed = 255;
// Fonts on paper are sized in twelfths of a unit where that is exact (every
// size in sixteenths of a point), otherwise in sixty-fourths.
constexpr double kExactSubunits = 12;
constexpr double kFineSubunits = 64;

int R(double v) {
  return static_cast<int>(roundHalfEven(v));
}

// Width 0 is the thinnest pen, one device dot; any other width is in
// 1/96-inch units. dashScale is the device's dots per 1/96 inch: the dashes
// of a thinnest pen are stretched by it so that they look on paper as they
// do in the preview instead of melting into a solid line.
QPen devicePen(int width, int style, std::int32_t colour, double dashScale) {
  QPen pen(fromWinColor(colour));
  pen.setWidth(width);
  // Wide pens end round, as the platform's wide pens do; a thin line leaves
  // its end point out.
  pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
  pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
  switch (style) {
  case 0:
  case 6:
    pen.setStyle(Qt::SolidLine);
    break;
  case 1:
    pen.setStyle(Qt::DashLine);
    break;
  case 2:
    pen.setStyle(Qt::DotLine);
    break;
  case 3:
    pen.setStyle(Qt::DashDotLine);
    break;
  case 4:
    pen.setStyle(Qt::DashDotDotLine);
    break;
  default: // 5 draws nothing, and so does a style no pen has
    pen.setStyle(Qt::NoPen);
    break;
  }
  if (width == 0 && dashScale > 1 && style >= 1 && style <= 4) {
    QList<qreal> pattern = pen.dashPattern();
    for (qreal &dash : pattern)
      dash *= dashScale;
    pen.setDashPattern(pattern);
  }
  return pen;
}

// Outlines a box. On the screen its right and bottom edges lie outside it,
// as the page's pixel cells do: a one-unit pen runs through the cells just
// inside each edge. On paper the pen runs along the edges themselves. An
// inside-frame pen keeps its whole width inside the box.
void strokeBox(QPainter &dc, const PageBox &b, const QPen &pen, bool insideFrame, bool exact) {
  const double w = std::max(pen.widthF(), 1.0);
  const double inset = insideFrame ? w / 2 : exact ? 0 : 0.5;
  dc.drawRect(
      QRectF(b.left + inset, b.top + inset, b.right - b.left - 2 * inset, b.bottom - b.top - 2 * inset));
}

// A line from the start pixel up to the end pixel, which is left out: the
// path runs through pixel centres, and a thin line starts half a pixel
// early so that it covers exactly the cells from start to end. On paper the
// line runs between the points themselves.
void drawLine(QPainter &dc, const PageBox &points, const QPen &pen, bool exact) {
  if (exact) {
    dc.drawLine(QPointF(points.left, points.top), QPointF(points.right, points.bottom));
    return;
  }
  QPointF from(points.left + 0.5, points.top + 0.5);
  QPointF to(points.right + 0.5, points.bottom + 0.5);
  if (pen.widthF() <= 1) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    if (length > 0) {
      const QPointF half = d / length / 2;
      from -= half;
      to -= half;
    }
  }
  dc.drawLine(from, to);
}

bool designates(std::int32_t index, qsizetype count) {
  return index >= 0 && index < count;
}

// A code on paper: its box in white, then its modules of each colour as
// rectangles whose edges are the modules' own, whatever the device's
// resolution. The rectangles are counted in modules and drawn under a
// transform from modules to the page: a PDF printer writes them as the
// small whole numbers they are, where page coordinates take a dozen digits
// each, and the page it compresses is that much shorter. Each rectangle is
// as wide as its cells of the colour run and then as tall as the rows below
// repeat that run, so that a symbol takes few of them; the rectangles of a
// colour go out in one call.
void drawModules(QPainter &dc, const PageBox &box, const QImage &symbol) {
  const QImage modules = symbol.convertToFormat(QImage::Format_RGB32);
  const int w = modules.width();
  const int h = modules.height();
  const QRgb light = qRgb(255, 255, 255);
  struct Runs {
    QRgb colour;
    std::vector<QRectF> rects;
  };
  thread_local std::vector<Runs> runs;  // kept for the next page's code
  thread_local std::vector<bool> taken; // cells already in a rectangle
  for (Runs &r : runs)
    r.rects.clear();
  taken.assign(std::size_t(w) * std::size_t(h), false);
  const auto at = [&](int x, int y) { return reinterpret_cast<const QRgb *>(modules.constScanLine(y))[x]; };
  const auto unclaimed = [&](int x, int y, QRgb colour) {
    return !taken[std::size_t(y) * std::size_t(w) + std::size_t(x)] && at(x, y) == colour;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb colour = at(x, y);
      if (colour == light || !unclaimed(x, y, colour))
        continue;
      int after = x + 1;
      while (after < w && unclaimed(after, y, colour))
        ++after;
      int below = y + 1;
      while (below < h) {
        int c = x;
        while (c < after && unclaimed(c, below, colour))
          ++c;
        if (c < after)
          break;
        ++below;
      }
      for (int r = y; r < below; ++r)
        std::fill_n(taken.begin() + std::ptrdiff_t(r) * w + x, after - x, true);
      auto of = std::find_if(runs.begin(), runs.end(), [&](const Runs &r) { return r.colour == colour; });
      if (of == runs.end())
        of = runs.insert(runs.end(), Runs{colour, {}});
      of->rects.emplace_back(x, y, after - x, below - y);
      x = after - 1;
    }
  }
  dc.save();
  dc.setPen(Qt::NoPen);
  dc.translate(box.left, box.top);
  dc.scale((box.right - box.left) / w, (box.bottom - box.top) / h);
  dc.fillRect(QRectF(0, 0, w, h), QColor(light));
  for (const Runs &r : runs) {
    if (r.rects.empty())
      continue;
    dc.setBrush(QColor(r.colour));
    dc.drawRects(r.rects.data(), int(r.rects.size()));
  }
  dc.restore();
}

} // namespace

double BillPageRenderer::px(double mm) {
  return mmToTwips(mm) / kTwipsPerPixel;
}

namespace {

QFont makeDeviceFont(const TextRecord &r, const MeasuringSurface &surface, double z, bool exact,
                     double *unitsPerPixel) {
  QFont font = surface.font();
  font.setFamilies({surface.fontName().left(31)});
  // Heights come from the 1/96-inch unit itself, never from the screen's
  // resolution, so the printed size does not depend on the monitor. On
  // paper the size is kept in parts of a unit, since a font's pixel size is
  // whole: 10 points are 13.33 units, not 13, and 160 twelfths. Twelfths
  // hold every size in sixteenths of a point exactly; any other size goes
  // to sixty-fourths, the nearest they come. (A font of hundreds of pixels
  // costs more to draw than one of a hundred or two.)
  const auto whole = [&](double units) { return exact ? units : roundHalfEven(units); };
  double em = 0;
  if (r.FontHeight != 0) {
    const double height = whole(r.FontHeight * z);
    if (height > 0) {
      // A positive height is the character cell: ascent plus descent.
      QFont probe = font;
      probe.setPixelSize(1000);
      const QFontMetricsF fm(probe);
      em = height * 1000.0 / std::max(fm.ascent() + fm.descent(), 1.0);
    } else {
      em = -height;
    }
  } else {
    em = (exact ? surface.fontSize() : roundHalfEven(surface.fontSize())) * kLogicalUnitsPerInch / 72.0;
  }
  double scale = 1;
  if (exact) {
    const double twelfths = em * kExactSubunits;
    scale = std::abs(twelfths - std::round(twelfths)) < 1e-6 ? kExactSubunits : kFineSubunits;
  }
  if (unitsPerPixel)
    *unitsPerPixel = 1 / scale;
  font.setPixelSize(std::max(R(em * scale), 1));
  const double width = whole(r.FontWidth * z) * scale;
  if (width > 0) {
    const double natural = QFontMetricsF(font).averageCharWidth();
    if (natural > 0)
      font.setStretch(std::clamp(R(100.0 * width / natural), 1, 4000));
  }
  return font;
}

} // namespace

QFont BillPageRenderer::deviceFont(const TextRecord &r, const MeasuringSurface &surface, double z, bool exact,
                                   double *unitsPerPixel) {
  // Record after record comes in the same font: the last one made is made
  // again from the same surface font, size and record sizes.
  struct Made {
    QFont from;
    uint fromResolved;
    double size, z;
    float height, width;
    bool exact;
    quint64 generation;
    QFont font;
    double unitsPerPixel;
  };
  thread_local std::optional<Made> last;
  const QFont &from = surface.font();
  const quint64 generation = MeasuringSurface::measurementsGeneration();
  if (!last || last->size != surface.fontSize() || last->z != z || last->height != r.FontHeight ||
      last->width != r.FontWidth || last->exact != exact || last->generation != generation ||
      last->fromResolved != from.resolveMask() || !(last->from == from)) {
    double made = 1;
    QFont font = makeDeviceFont(r, surface, z, exact, &made);
    last = Made{from,  from.resolveMask(), surface.fontSize(), z,   r.FontHeight, r.FontWidth,
                exact, generation,         std::move(font),    made};
  }
  if (unitsPerPixel)
    *unitsPerPixel = last->unitsPerPixel;
  return last->font;
}

PageBox BillPageRenderer::textFrame(const TextRecord &r, double z, float leftMargin, float topMargin,
                                    bool exact) {
  const auto at = [&](double v) { return exact ? v : double(R(v)); };
  const double xp = double(r.X) + r.MoveX + leftMargin;
  const double yp = double(r.y) + r.MoveY + topMargin;
  return {at(px(xp) * z), at(px(yp) * z), at(px(xp + r.Width) * z), at(px(yp + r.Height) * z)};
}

PageBox BillPageRenderer::pictureFrame(const PictureRecord &r, double z, float leftMargin, float topMargin,
                                       bool exact) {
  const auto at = [&](double v) { return exact ? v : double(R(v)); };
  const double xp = r.X + r.MoveX + leftMargin;
  const double yp = r.y + r.MoveY + topMargin;
  return {at(px(xp - 1) * z), at(px(yp - 1) * z), at((px(r.X + r.MoveX) + 2 + px(leftMargin + r.Width)) * z),
          at((px(r.y + r.MoveY) + 2 + px(topMargin + r.Height)) * z)};
}

PageBox BillPageRenderer::pictureBox(const PictureRecord &r, double z, float leftMargin, float topMargin,
                                     bool exact) {
  const double x = px(r.X + r.MoveX + leftMargin);
  const double y = px(r.y + r.MoveY + topMargin);
  if (exact)
    return {x * z, y * z, (x + px(r.Width)) * z, (y + px(r.Height)) * z};
  const int left = R(x * z);
  const int top = R(y * z);
  return {double(left), double(top), double(left + R(px(r.Width) * z)), double(top + R(px(r.Height) * z))};
}

PageBox BillPageRenderer::lineBox(const LineRecord &r, double z, float leftMargin, float topMargin,
                                  bool exact) {
  const auto at = [&](double v) { return exact ? v : double(R(v)); };
  const double x1 = px(double(r.X1) + leftMargin);
  const double y1 = px(double(r.Y1) + topMargin);
  if (r.Rectangle)
    return {at(x1 * z), at(y1 * z), at((x1 + px(r.X2)) * z), at((y1 + px(r.Y2)) * z)};
  return {at(x1 * z), at(y1 * z), at(px(double(r.X2) + leftMargin) * z),
          at(px(double(r.Y2) + topMargin) * z)};
}

PageBox BillPageRenderer::circleBox(const CircleRecord &r, MeasuringSurface &surface, double z,
                                    float leftMargin, float topMargin, bool exact) {
  const auto at = [&](double v) { return exact ? v : double(R(v)); };
  // Face, italic and the rest stay as the last text record left them.
  surface.setFontSize(r.FontSize * z);
  surface.setFontBold(r.FontBold);
  const double radius = surface.textWidth(QStringLiteral("H")) / kTwipsPerPixel;
  const double cx = px((double(r.X2) - r.X1) / 2 + r.X1 + leftMargin);
  const double cy = px((double(r.Y2) - r.Y1) / 2 + r.Y1 + topMargin);
  return {at(cx * z - radius), at(cy * z - radius), at(cx * z + radius), at(cy * z + radius)};
}

int BillPageRenderer::devicePenWidth(int penWidth, int penStyle, double z) {
  const double w = penWidth * z;
  int nominal = w >= 1 ? R(w) : 1;
  if (penStyle > 0)
    nominal = 1;
  return nominal - 1;
}

void BillPageRenderer::useLogicalUnits(QPainter &painter) {
  const QPaintDevice *device = painter.device();
  if (!device)
    return;
  painter.scale(device->logicalDpiX() / kLogicalUnitsPerInch, device->logicalDpiY() / kLogicalUnitsPerInch);
}

QImage BillPageRenderer::newPreviewPicture(float pageWidthMm, float pageHeightMm, double z) {
  QImage picture(std::max(R(px(pageWidthMm) * z), 1), std::max(R(px(pageHeightMm) * z), 1),
                 QImage::Format_RGB32);
  const int dotsPerMetre = R(kLogicalUnitsPerInch / kMmPerInch * 1000);
  picture.setDotsPerMeterX(dotsPerMetre);
  picture.setDotsPerMeterY(dotsPerMetre);
  picture.fill(Qt::white);
  return picture;
}

bool BillPageRenderer::RenderBillPage(const PreviewEngine &engine, QPainter &dc, MeasuringSurface &surface,
                                      bool printing) {
  const double z = engine.ZoomScale;
  const float lm = engine.LeftMargin;
  const float tm = engine.TopMargin;
  const BillPageRecords records = engine.billPage(engine.PageNO);
  if (!records.readable)
    return false;

  const double dashScale = dc.device() ? dc.device()->logicalDpiX() / kLogicalUnitsPerInch : 1.0;
  // Not saved and restored: on a PDF printer each would write the painter's
  // whole state anew for every page of a run, for nothing drawn.
  dc.setBrush(Qt::NoBrush);

  const bool exact = printing;
  const auto frame = [&](const PageBox &box, bool picked) {
    dc.setPen(devicePen(0, 2, picked && !printing ? kAdjustFrameRed : 0, dashScale));
    strokeBox(dc, box, dc.pen(), false, exact);
  };

  if (!engine.Background.isNull()) {
    // The pre-printed form itself, under everything else.
    PictureRecord form;
    form.Width = engine.PageWidth;
    form.Height = engine.PageHeight;
    const PageBox box = pictureBox(form, z, lm, tm, exact);
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawImage(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top), engine.Background);
    dc.restore();
  }

  const bool textPicked = engine.ModifyNote && designates(engine.SelTextIndex, engine.textCount());
  const QString pickedText = textPicked ? engine.textAt(engine.SelTextIndex).CtlName : QString();
  const QTransform pageTransform = dc.worldTransform();
  // The painter's font on its device, for the drawing's metrics and widths.
  MeasuringSurface onDevice(dc.device());
  // Most texts of a page share a colour: one pen, set only where it changes.
  QPen textPen;
  // A PDF printer writes the scale the texts are drawn in once for all of
  // them only while it holds a plain pen, which it learns when a pen is set:
  // the pen a painter begins with never was, and the scale would go out
  // again with every text.
  dc.setPen(Qt::NoPen);
  dc.setPen(textPen);
  for (const auto &[i, r] : records.texts) {
    if (engine.ModifyNote && !r.CtlName.isEmpty()) {
      dc.setWorldTransform(pageTransform); // the frame is drawn on the page
      frame(textFrame(r, z, lm, tm, exact), textPicked && pickedText == r.CtlName);
    }
    // On paper a text is laid out once for all the texts that differ from
    // it only in where they stand, and drawn moved to its own place.
    std::optional<TextRecordLayout> onScreen;
    if (!exact)
      onScreen = layoutText(r, surface, z, lm, tm, exact);
    const TextRecordLayout &layout = exact ? bill_text::paperLayoutAtOrigin(r, surface, z) : *onScreen;
    const QPointF place = exact ? bill_text::paperPlace(r, z, lm, tm) : QPointF();
    QColor colour = fromWinColor(surface.foreColor());
    if (!colour.isValid())
      colour = Qt::black; // as a painter takes an invalid colour
    if (textPen.color() != colour || textPen.style() != Qt::SolidLine)
      textPen = QPen(colour);
    dc.setPen(textPen);
    const double angle = roundHalfEven(double(r.TextAngle) * 10) / 10;
    double unitsPerPixel = 1;
    const QFont font = deviceFont(r, surface, z, exact, &unitsPerPixel);
    drawPieces(dc, layout, font, angle, unitsPerPixel, pageTransform, onDevice, place);
  }
  dc.setWorldTransform(pageTransform);

  for (const auto &[i, r] : records.lines) {
    const QPen pen = devicePen(devicePenWidth(r.PenWidth, r.PenStyle, z), r.PenStyle, r.PenColor, dashScale);
    dc.setPen(pen);
    const PageBox box = lineBox(r, z, lm, tm, exact);
    if (r.Rectangle)
      strokeBox(dc, box, pen, r.PenStyle == 6, exact);
    else
      drawLine(dc, box, pen, exact);
  }

  for (const auto &[i, r] : records.circles) {
    const PageBox box = circleBox(r, surface, z, lm, tm, exact);
    dc.setPen(devicePen(0, 0, r.PenColor, dashScale));
    const double inset = exact ? 0 : 0.5; // pixel centres on the screen
    dc.drawEllipse(QRectF(box.left + inset, box.top + inset, box.right - box.left - 2 * inset,
                          box.bottom - box.top - 2 * inset));
  }

  const bool picturePicked = engine.ModifyNote && designates(engine.SelPictureIndex, engine.pictureCount());
  const QString pickedPicture = picturePicked ? engine.pictureAt(engine.SelPictureIndex).CtlName : QString();
  for (const auto &[i, r] : records.pictures) {
    if (engine.ModifyNote && !r.CtlName.isEmpty())
      frame(pictureFrame(r, z, lm, tm, exact), picturePicked && pickedPicture == r.CtlName);
    if (printing && !r.Modules.isNull()) {
      drawModules(dc, pictureBox(r, z, lm, tm, exact), r.Modules);
      continue;
    }
    const QImage image = pictureOf(r);
    if (image.isNull())
      continue;
    // Drawn straight from the picture, scaled into its rectangle on the same
    // 1/96-inch grid on screen and paper.
    const PageBox box = pictureBox(r, z, lm, tm, exact);
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawImage(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top), image);
    dc.restore();
  }
  return true;
}

} // namespace tq
