#include "print/preview/bill_page_renderer.h"

#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace tq {

namespace {

constexpr std::int32_t kAdjustFrameRed = 255;
// Fonts on paper are sized in twelfths of a unit where that is exact (every
// size in sixteenths of a point), otherwise in sixty-fourths.
constexpr double kExactSubunits = 12;
constexpr double kFineSubunits = 64;
const QString kCrLf = QStringLiteral("\r\n");

int R(double v) {
  return static_cast<int>(roundHalfEven(v));
}

// A text's characters, a surrogate pair counting as one.
QStringList characters(const QString &text) {
  QStringList out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    out << text.mid(i, n);
    i += n - 1;
  }
  return out;
}

// The first index in [lo, hi) at which holds() is true, where holds() turns
// true once and stays true; hi where it never does. The search starts at a
// guess and widens from it, so a good guess costs two tries.
template <class Holds>
qsizetype firstHolding(qsizetype lo, qsizetype hi, qsizetype guess, const Holds &holds) {
  if (lo >= hi)
    return hi;
  guess = std::clamp(guess, lo, hi - 1);
  if (holds(guess)) {
    hi = guess;
    for (qsizetype step = 1; hi - step >= lo; step *= 2) {
      if (!holds(hi - step)) {
        lo = hi - step + 1;
        break;
      }
      hi -= step;
    }
  } else {
    lo = guess + 1;
    for (qsizetype step = 1; lo + step - 1 < hi; step *= 2) {
      const qsizetype at = lo + step - 1;
      if (holds(at)) {
        hi = at;
        break;
      }
      lo = at + 1;
    }
  }
  while (lo < hi) {
    const qsizetype mid = lo + (hi - lo) / 2;
    if (holds(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return hi;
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

// A code on paper: its box in white, then every run of one colour along a
// row of modules (rows alike taken together) as one filled rectangle whose
// edges are the modules' own, whatever the device's resolution.
void drawModules(QPainter &dc, const PageBox &box, const QImage &symbol) {
  const QImage modules = symbol.convertToFormat(QImage::Format_RGB32);
  const int w = modules.width();
  const int h = modules.height();
  const double sx = (box.right - box.left) / w;
  const double sy = (box.bottom - box.top) / h;
  const QRgb light = qRgb(255, 255, 255);
  dc.save();
  dc.setPen(Qt::NoPen);
  dc.fillRect(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top), QColor(light));
  for (int y = 0; y < h;) {
    const auto *row = reinterpret_cast<const QRgb *>(modules.constScanLine(y));
    int below = y + 1;
    while (below < h &&
           std::equal(row, row + w, reinterpret_cast<const QRgb *>(modules.constScanLine(below))))
      ++below;
    for (int x = 0; x < w;) {
      int after = x + 1;
      while (after < w && row[after] == row[x])
        ++after;
      if (row[x] != light)
        dc.fillRect(QRectF(box.left + x * sx, box.top + y * sy, (after - x) * sx, (below - y) * sy),
                    QColor(row[x]));
      x = after;
    }
    y = below;
  }
  dc.restore();
}

// The surface's colour and font as a text record sets them at a zoom.
void takeRecordFont(MeasuringSurface &surface, const TextRecord &r, double z) {
  surface.setForeColor(r.ForeColor);
  surface.setFontName(r.FontName);
  surface.setFontSize(r.FontSize * z);
  surface.setFontBold(r.FontBold);
  surface.setFontItalic(r.FontItalic);
  surface.setFontStrikethru(r.FontStrikethru);
  surface.setFontUnderline(r.FontUnderline);
}

} // namespace

double BillPageRenderer::px(double mm) {
  return mmToTwips(mm) / kTwipsPerPixel;
}

namespace {

// Widths and heights of one text record's lines at one zoom, in twips; each
// character's width is measured once per font size.
class RecordMeasure {
public:
  RecordMeasure(const TextRecord &record, MeasuringSurface &on, double z)
      : r(record), surface(on), k(kTextLayoutTwipsPerMm * z), spaced(record.ColSpace > 0),
        spacing(k * record.ColSpace), boxWidth(k * record.Width), boxHeight(k * record.Height) {}

  const TextRecord &r;
  MeasuringSurface &surface;
  const double k;
  const bool spaced;
  const double spacing;
  const double boxWidth;
  const double boxHeight;

  double charWidth(const QString &c) {
    if (charWidthsSize_ != surface.fontSize()) {
      charWidths_.clear();
      charWidthsSize_ = surface.fontSize();
    }
    auto it = charWidths_.find(c);
    if (it == charWidths_.end())
      it = charWidths_.insert(c, surface.textWidth(c));
    return *it;
  }
  // Spaced lines measure character by character.
  double width(const QString &text) {
    if (!spaced)
      return surface.textWidth(text);
    double sum = 0;
    for (const QString &c : characters(text))
      sum += charWidth(c) + spacing;
    return sum;
  }
  double lineHeight() const { return k * r.RowSpace + surface.textHeight(QStringLiteral("H")); }

private:
  QHash<QString, double> charWidths_;
  double charWidthsSize_ = -1;
};

// The lines of a record at a zoom, the surface left at the size they were
// laid out at.
QStringList breakLines(const TextRecord &r, MeasuringSurface &surface, double z) {
  RecordMeasure m(r, surface, z);
  const bool spaced = m.spaced;
  const double spacing = m.spacing;
  const double boxWidth = m.boxWidth;
  const double boxHeight = m.boxHeight;
  const auto charWidth = [&](const QString &c) { return m.charWidth(c); };
  const auto width = [&](const QString &text) { return m.width(text); };
  const auto lineHeight = [&] { return m.lineHeight(); };
  // The longest head of the text, in whole characters, that fits the box.
  // Widths grow with the text, so the search finds the head that taking off
  // one character at a time from the end would find. It starts where the
  // characters' own widths, added up, leave the box, and a good guess costs
  // two measurements.
  const auto fittingHead = [&](const QString &rest) {
    QList<qsizetype> ends; // ends[i]: length of the head of i + 1 characters
    for (qsizetype i = 0; i < rest.size(); ++i) {
      if (rest.at(i).isHighSurrogate() && i + 1 < rest.size())
        ++i;
      ends << i + 1;
    }
    const qsizetype all = ends.size();
    if (all == 0)
      return rest;
    qsizetype guess = all;
    double sum = 0;
    for (qsizetype i = 0; i < all; ++i) {
      const qsizetype from = i == 0 ? 0 : ends[i - 1];
      if (!spaced && ends[i] - from == 1)
        sum += surface.characterWidth(rest.at(from));
      else
        sum += spaced ? charWidth(rest.mid(from, ends[i] - from)) + spacing
                      : surface.characterWidth(rest.mid(from, ends[i] - from));
      if (sum > boxWidth) {
        guess = i + 1;
        break;
      }
    }
    // The first count of characters that no longer fits; past all, the
    // whole text fits.
    const auto tooWide = [&](qsizetype count) { return width(rest.left(ends[count - 1])) > boxWidth; };
    const qsizetype good = firstHolding(1, all + 1, guess, tooWide) - 1;
    return good == 0 ? QString() : rest.left(ends[good - 1]);
  };
  // Cut at any character: the longest head that fits, ending early at a hard
  // break; a text whose first character does not fit stops there. With a
  // line height, it stops as soon as the lines are too tall for the box.
  const auto tooTall = [&](qsizetype count, double lineH) { return count * lineH > boxHeight; };
  const auto wrap = [&](double lineH = 0) {
    QStringList lines;
    QString rest = r.Text;
    while (!rest.isEmpty() && !(lineH > 0 && tooTall(lines.size(), lineH))) {
      const QString cand = fittingHead(rest);
      if (cand.isEmpty())
        break;
      const qsizetype brk = cand.indexOf(kCrLf);
      if (brk >= 0) {
        lines << cand.left(brk);
        rest = rest.mid(brk + 2);
      } else {
        lines << cand;
        rest = rest.mid(cand.size());
      }
    }
    return lines;
  };

  QStringList lines;
  switch (r.TextStyle) {
  case 0:
    lines = wrap();
    break;
  case 1: {
    // The sizes tried run a quarter point apart from the text's own down to
    // 1 point, each measured at a whole pixel size. A text that fits at its
    // own size is measured once. Otherwise, since a text never gets narrower
    // as the pixel size grows, the first size that fits is searched for over
    // the pixel sizes, from where the first measurement says it lies,
    // instead of measuring every one in turn. None fitting leaves the last.
    const double own = surface.fontSize();
    if (own < 1)
      ; // no size is tried
    else if (const double ownWidth = width(r.Text); ownWidth > boxWidth) {
      QList<double> sizes;
      QList<qsizetype> firstAt; // index in sizes of each new pixel size
      QList<double> pixels;
      for (double size = own; size >= 1; size -= 0.25) {
        surface.setFontSize(size);
        if (pixels.isEmpty() || surface.measuredPixelSize() != pixels.last()) {
          firstAt << sizes.size();
          pixels << surface.measuredPixelSize();
        }
        sizes << size;
      }
      const auto fitsAt = [&](qsizetype j) {
        surface.setFontSize(sizes[firstAt[j]]);
        return width(r.Text) <= boxWidth;
      };
      // Widths are near enough to the pixel size that the first guess is
      // the size scaled down by the box over the text.
      const double target = pixels[0] * boxWidth / ownWidth;
      const auto guess =
          qsizetype(std::find_if(pixels.cbegin(), pixels.cend(), [&](double p) { return p <= target; }) -
                    pixels.cbegin());
      const qsizetype found = firstHolding(1, pixels.size(), guess, fitsAt);
      surface.setFontSize(found < pixels.size() ? sizes[firstAt[found]] : sizes.last());
    }
    lines << r.Text;
    break;
  }
  case 2: {
    double measuredAt = -1;
    bool cut = false; // the lines stopped once there were too many
    for (double size = surface.fontSize(); size >= 1; size -= 0.25) {
      surface.setFontSize(size);
      const bool last = size - 0.25 < 1; // its lines are drawn even if they do not fit
      const double lineH = lineHeight();
      if (surface.measuredPixelSize() != measuredAt || (last && cut)) {
        measuredAt = surface.measuredPixelSize();
        // Lines that already overflow the box rule this size out, and more
        // lines only overflow it further; the rest of them matter only where
        // they are drawn. (With a line height of 0 or less no count overflows.)
        lines = wrap(last ? 0 : lineH);
        cut = !last && lineH > 0 && tooTall(lines.size(), lineH);
      }
      if (!tooTall(lines.size(), lineH))
        break;
    }
    break;
  }
  default:
    break;
  }
  return lines;
}

} // namespace

TextRecordLayout BillPageRenderer::layoutText(const TextRecord &r, MeasuringSurface &surface, double z,
                                              float leftMargin, float topMargin, bool exact) {
  takeRecordFont(surface, r, z);

  QStringList lines;
  if (z != 1 && (r.TextStyle == 0 || r.TextStyle == 2)) {
    // Fonts come in whole pixels, so widths do not grow with the zoom: a
    // wrapped text breaks where it breaks on paper, at the size it has
    // there, and only then is scaled.
    surface.setFontSize(r.FontSize);
    lines = breakLines(r, surface, 1);
    surface.setFontSize(surface.fontSize() * z);
  } else {
    lines = breakLines(r, surface, z);
  }

  RecordMeasure m(r, surface, z);
  const double k = m.k;
  const double xp = double(r.X) + r.MoveX + leftMargin;
  const double yp = double(r.y) + r.MoveY + topMargin;
  const bool spaced = m.spaced;
  const double boxWidth = m.boxWidth;
  const double boxHeight = m.boxHeight;
  const auto charWidth = [&](const QString &c) { return m.charWidth(c); };
  const auto width = [&](const QString &text) { return m.width(text); };
  const auto lineHeight = [&] { return m.lineHeight(); };
  const double spacing = m.spacing;

  TextRecordLayout layout;
  layout.lineCount = int(lines.size());
  layout.fontSize = surface.fontSize();
  if (r.AlignHorizontal < 0 || r.AlignHorizontal > 2)
    return layout;

  const double lineH = lineHeight();
  const double hHeight = surface.textHeight(QStringLiteral("H"));
  const double n = double(lines.size());
  // The box itself stands where the template puts it: on paper its edges are
  // the exact millimetres, on the screen the text grid's whole pixels.
  const double placedWidth = exact ? kTwipsPerMm * z * r.Width : boxWidth;
  const double placedHeight = exact ? kTwipsPerMm * z * r.Height : boxHeight;
  const auto across = [&](double twips) {
    return exact ? px(xp) * z + twips / kTwipsPerPixel : R((twips + k * xp) / kTwipsPerPixel);
  };
  const auto down = [&](double twips) {
    return exact ? px(yp) * z + twips / kTwipsPerPixel : R((twips + k * yp) / kTwipsPerPixel);
  };
  double offset = 0; // top; any other value than bottom or centre is placed as top
  if (r.AlignVertical == 1)
    offset = placedHeight - n * lineH;
  else if (r.AlignVertical == 2)
    offset = (placedHeight - n * lineH) / 2;

  for (qsizetype i = 0; i < lines.size(); ++i) {
    const double top = offset + double(i) * lineH;
    const double boxTop = down(top);
    const double boxBottom = down(top + hHeight);
    if (!spaced) {
      layout.pieces.append(
          {lines[i], {across(0), boxTop, across(placedWidth), boxBottom}, r.AlignHorizontal});
      continue;
    }
    const QStringList chars = characters(lines[i]);
    const double lineW = width(lines[i]);
    double x = 0;
    for (const QString &c : chars) {
      // The break characters of a one-line shrunk text show nothing but
      // still take their room.
      if (c != QLatin1String("\r") && c != QLatin1String("\n"))
        layout.pieces.append(
            {c, {across(x), boxTop, across(x + placedWidth - lineW), boxBottom}, r.AlignHorizontal});
      x += charWidth(c) + spacing;
    }
  }
  return layout;
}

namespace {

// What a text's layout on paper depends on besides where it stands: its
// text, box, font and arrangement, the zoom and the device it is measured on.
struct PaperLayoutKey {
  QString text, fontName;
  float width, height, fontSize, rowSpace, colSpace;
  bool bold, italic, underline, strikethru;
  std::int32_t alignVertical, alignHorizontal, textStyle;
  double zoom;
  int deviceType, dpiX, dpiY;
};
// A record looked up as it stands, nothing copied.
struct PaperLayoutProbe {
  const TextRecord &r;
  double zoom;
  int deviceType, dpiX, dpiY;
};
auto keyParts(const PaperLayoutKey &k) {
  return std::tie(k.text, k.fontName, k.width, k.height, k.fontSize, k.rowSpace, k.colSpace, k.bold, k.italic,
                  k.underline, k.strikethru, k.alignVertical, k.alignHorizontal, k.textStyle, k.zoom,
                  k.deviceType, k.dpiX, k.dpiY);
}
auto keyParts(const PaperLayoutProbe &p) {
  const TextRecord &r = p.r;
  return std::tie(r.Text, r.FontName, r.Width, r.Height, r.FontSize, r.RowSpace, r.ColSpace, r.FontBold,
                  r.FontItalic, r.FontUnderline, r.FontStrikethru, r.AlignVertical, r.AlignHorizontal,
                  r.TextStyle, p.zoom, p.deviceType, p.dpiX, p.dpiY);
}
// Hashed by the text, its width and its size, which tell a run's texts
// apart; equal keys agree in every part.
struct PaperLayoutHash {
  using is_transparent = void;
  template <class Key> size_t operator()(const Key &k) const {
    const auto parts = keyParts(k);
    return qHashMulti(0, std::get<0>(parts), std::get<2>(parts), std::get<4>(parts));
  }
};
struct PaperLayoutEqual {
  using is_transparent = void;
  template <class A, class B> bool operator()(const A &a, const B &b) const { return keyParts(a) == keyParts(b); }
};
// Enough for the repeated texts of any page; a run's one-off texts clear
// it now and then, so that it never grows with the run.
constexpr qsizetype kMostKeptLayouts = 4096;

// A text's layout on paper where its place adds nothing, kept for the texts
// that differ from it only in where they stand; the surface's font is left
// as the layout leaves it. The reference holds until the next call.
const TextRecordLayout &paperLayoutAtOrigin(const TextRecord &r, MeasuringSurface &surface, double z) {
  static std::unordered_map<PaperLayoutKey, TextRecordLayout, PaperLayoutHash, PaperLayoutEqual> kept;
  static quint64 keptFor = MeasuringSurface::measurementsGeneration();
  if (keptFor != MeasuringSurface::measurementsGeneration() || qsizetype(kept.size()) >= kMostKeptLayouts) {
    kept.clear();
    keptFor = MeasuringSurface::measurementsGeneration();
  }
  const QPaintDevice *device = surface.device();
  const PaperLayoutProbe probe{r, z, device ? device->devType() : -1, device ? device->logicalDpiX() : -1,
                               device ? device->logicalDpiY() : -1};
  auto found = kept.find(probe);
  if (found == kept.end()) {
    // Laid out where the place adds nothing: a piece's edge is then the
    // offset that layoutText adds to the place's own edge.
    TextRecord atOrigin = r;
    atOrigin.X = 0;
    atOrigin.y = 0;
    atOrigin.MoveX = 0;
    atOrigin.MoveY = 0;
    PaperLayoutKey key{r.Text,          r.FontName,         r.Width,          r.Height,       r.FontSize,
                       r.RowSpace,      r.ColSpace,         r.FontBold,       r.FontItalic,   r.FontUnderline,
                       r.FontStrikethru, r.AlignVertical,   r.AlignHorizontal, r.TextStyle,   z,
                       probe.deviceType, probe.dpiX,        probe.dpiY};
    found = kept.emplace(std::move(key), BillPageRenderer::layoutText(atOrigin, surface, z, 0, 0, true)).first;
  } else {
    takeRecordFont(surface, r, z);
    surface.setFontSize(found->second.fontSize);
  }
  return found->second;
}

// Where a record's place puts its pieces on paper, from where they stand
// laid out at the origin: the same sums as layoutText's, place first, so
// that each edge, the place added to it, is layoutText's to the bit.
QPointF paperPlace(const TextRecord &r, double z, float leftMargin, float topMargin) {
  return {BillPageRenderer::px(double(r.X) + r.MoveX + leftMargin) * z,
          BillPageRenderer::px(double(r.y) + r.MoveY + topMargin) * z};
}

} // namespace

TextRecordLayout BillPageRenderer::layoutTextOnPaper(const TextRecord &r, MeasuringSurface &surface, double z,
                                                     float leftMargin, float topMargin) {
  TextRecordLayout layout = paperLayoutAtOrigin(r, surface, z);
  const QPointF place = paperPlace(r, z, leftMargin, topMargin);
  for (TextPiece &piece : layout.pieces) {
    piece.box.left = place.x() + piece.box.left;
    piece.box.right = place.x() + piece.box.right;
    piece.box.top = place.y() + piece.box.top;
    piece.box.bottom = place.y() + piece.box.bottom;
  }
  return layout;
}

double BillPageRenderer::inkLeft(const TextPiece &piece, double width) {
  if (piece.align == 1)
    return piece.box.right - width;
  if (piece.align == 2)
    return (piece.box.left + piece.box.right - width) / 2;
  return piece.box.left;
}

bool BillPageRenderer::inkStaysInBox(const TextRecord &r, MeasuringSurface &surface) {
  // Spaced texts, texts with breaks, unknown arrangements and sizes the
  // shrinking loops never try take the whole layout.
  if (r.ColSpace > 0 || r.RowSpace < 0 || r.FontSize < 1 || r.AlignHorizontal < 0 || r.AlignHorizontal > 2 ||
      r.TextStyle < 0 || r.TextStyle > 2 || r.Text.contains(QLatin1Char('\r')) ||
      r.Text.contains(QLatin1Char('\n')))
    return false;
  takeRecordFont(surface, r, 1);
  RecordMeasure m(r, surface, 1);
  // On paper the box stands at its exact millimetres, a little narrower and
  // lower than the layout's own measure of it.
  const double placedWidth = std::min(kTwipsPerMm * r.Width, m.boxWidth);
  const double placedHeight = std::min(kTwipsPerMm * r.Height, m.boxHeight);
  const double hHeight = surface.textHeight(QStringLiteral("H"));
  // The whole text fits with a line's height to spare, far more than any
  // head of it can be wider than all of it (kerning): wrapping keeps it
  // whole, and shrinking keeps its own size. Its one line, at any vertical
  // alignment, then lies inside the box.
  return surface.textWidth(r.Text) + hHeight <= placedWidth && m.lineHeight() <= placedHeight;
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
    last = Made{from, from.resolveMask(), surface.fontSize(), z, r.FontHeight, r.FontWidth, exact,
                generation, std::move(font), made};
  }
  if (unitsPerPixel)
    *unitsPerPixel = last->unitsPerPixel;
  return last->font;
}

namespace {

// A run prints the same few strings page after page: the digits of the
// cells, a date's parts, the captions. The painter shapes a string anew
// for every line it draws; on a PDF printer a line is shaped once in a font
// and drawn from its glyphs after that, which writes the same glyphs at the
// same places. Kept per font, device and direction, and let go of all
// together when there are many (a run's one-off texts) or the fonts change.
class ShapedLines {
public:
  // The line's glyphs in the painter's font, with their places from the
  // baseline's start; empty where the line is drawn as text. A line is
  // shaped the second time it comes: one seen once is drawn as text, which
  // costs less than shaping a line for nothing.
  const QList<QGlyphRun> &of(QPainter &dc, const QString &line) {
    static const QList<QGlyphRun> kAsText;
    Lines *lines = &forPainter(dc);
    auto found = lines->find(line);
    if (found == lines->end()) {
      if (kept_ >= kMostLines) {
        clear();
        lines = &forPainter(dc);
      }
      ++kept_;
      lines->insert(line, {});
      return kAsText;
    }
    if (!found->shaped) {
      found->runs = shape(dc, line);
      found->shaped = true;
    }
    return found->runs;
  }

private:
  struct Kept {
    QList<QGlyphRun> runs;
    bool shaped = false;
  };
  using Lines = QHash<QString, Kept>;
  struct PerFont {
    QFont font;
    int deviceType, dpiX, dpiY;
    Qt::LayoutDirection direction;
    Lines lines;
  };
  static constexpr qsizetype kMostLines = 4096;
  static constexpr std::size_t kMostFonts = 64;

  void clear() {
    fonts_.clear();
    current_ = 0;
    kept_ = 0;
  }

  Lines &forPainter(QPainter &dc) {
    if (generation_ != MeasuringSurface::measurementsGeneration()) {
      clear();
      generation_ = MeasuringSurface::measurementsGeneration();
    }
    const QPaintDevice *device = dc.device();
    const int type = device->devType(), dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    const QFont &font = dc.font();
    const Qt::LayoutDirection direction = dc.layoutDirection();
    const auto same = [&](const PerFont &f) {
      return f.deviceType == type && f.dpiX == dpiX && f.dpiY == dpiY && f.direction == direction &&
             f.font == font && f.font.resolveMask() == font.resolveMask();
    };
    if (current_ < fonts_.size() && same(fonts_[current_]))
      return fonts_[current_].lines;
    for (current_ = 0; current_ < fonts_.size(); ++current_)
      if (same(fonts_[current_]))
        return fonts_[current_].lines;
    if (fonts_.size() >= kMostFonts)
      clear();
    fonts_.push_back({font, type, dpiX, dpiY, direction, {}});
    current_ = fonts_.size() - 1;
    return fonts_.back().lines;
  }

  // Shaped as the painter shapes a line it draws as text: one line, its
  // direction the painter's, nothing wrapped. Lines whose drawing as text
  // does more than place glyphs (decorations, tabs, breaks and other
  // controls, right-to-left script, characters beyond the basic plane)
  // stay text.
  static QList<QGlyphRun> shape(QPainter &dc, const QString &line) {
    const QFont &font = dc.font();
    if (line.isEmpty() || font.underline() || font.overline() || font.strikeOut())
      return {};
    for (const QChar c : line) {
      const char16_t u = c.unicode();
      if (u < 0x20 || (u >= 0x7f && u < 0xa0) || c.isSurrogate() || u == 0x2028 || u == 0x2029)
        return {};
      if (u >= 0x590) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
          return {};
        default:
          break;
        }
      }
    }
    QTextLayout layout(line, font, dc.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(dc.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine shaped = layout.createLine();
    layout.endLayout();
    if (!shaped.isValid() || shaped.textLength() != line.size())
      return {};
    QList<QGlyphRun> runs = shaped.glyphRuns();
    const double baseline = shaped.y() + shaped.ascent();
    for (QGlyphRun &run : runs) {
      QList<QPointF> at = run.positions();
      for (QPointF &p : at)
        p.ry() -= baseline;
      run.setPositions(at);
    }
    return runs;
  }

  std::vector<PerFont> fonts_;
  std::size_t current_ = 0;
  qsizetype kept_ = 0;
  quint64 generation_ = MeasuringSurface::measurementsGeneration();
};

} // namespace

bool BillPageRenderer::drawTextLine(QPainter &dc, const QPointF &baseline, const QString &line) {
  const QPaintEngine *engine = dc.paintEngine();
  if (engine && engine->type() == QPaintEngine::Pdf) {
    thread_local ShapedLines shaped;
    const QList<QGlyphRun> &runs = shaped.of(dc, line);
    if (!runs.isEmpty()) {
      for (const QGlyphRun &run : runs)
        dc.drawGlyphRun(baseline, run);
      return true;
    }
  }
  dc.drawText(baseline, line);
  return false;
}

void BillPageRenderer::drawPieces(QPainter &dc, const TextRecordLayout &layout, const QFont &font,
                                  double angle, double unitsPerPixel, const QTransform &page,
                                  MeasuringSurface &onDevice, const QPointF &place) {
  // A run draws page after page in the same few fonts: a painter already
  // in the font keeps it, and with it the face Qt found for it, instead of
  // looking the face up again for every record.
  if (!(dc.font() == font))
    dc.setFont(font);
  // The metrics, and the widths of right or centred lines, come from the
  // painter's font on its device, measured once while the font stays.
  if (onDevice.device() != dc.device())
    onDevice.setDevice(dc.device());
  if (!(onDevice.font() == dc.font()) || onDevice.font().resolveMask() != dc.font().resolveMask())
    onDevice.setFont(dc.font());
  const double ascent = onDevice.deviceAscent();
  const double lineStep = onDevice.deviceLineStep();
  const double unit = unitsPerPixel;
  // An upright record is drawn in one transform, the page's scaled to the
  // font's pixels, its pieces placed by their points; a turned one needs a
  // transform for each piece. The transform is only set where it changes:
  // each change writes the printer's state anew (and doubles what a page of
  // digit cells sends to it).
  const auto use = [&](const QTransform &t) {
    if (dc.worldTransform() != t)
      dc.setWorldTransform(t);
  };
  QTransform upright = page;
  upright.scale(unit, unit);
  for (const TextPiece &piece : layout.pieces) {
    const double left = place.x() + piece.box.left;
    const double right = place.x() + piece.box.right;
    const double top = place.y() + piece.box.top;
    double anchor = left;
    if (piece.align == 1)
      anchor = right;
    else if (piece.align == 2)
      anchor = (left + right) / 2;
    // Placed from an anchor on the top edge, so that nothing clips and a
    // rectangle narrower than its text (or turned inside out) still places
    // it; each line of a block one font line below the last.
    QPointF origin(anchor / unit, top / unit);
    if (angle != 0) {
      QTransform at = page;
      at.translate(anchor, top);
      at.rotate(-angle);
      at.scale(unit, unit);
      use(at);
      origin = QPointF(0, 0);
    } else {
      use(upright);
    }
    const auto drawLine = [&](const QString &line, qsizetype i) {
      // Only a right or centred line needs its own width.
      const double w = piece.align == 0 ? 0 : onDevice.advance(line);
      const double x = piece.align == 1 ? -w : piece.align == 2 ? -w / 2 : 0;
      drawTextLine(dc, origin + QPointF(x, ascent + double(i) * lineStep), line);
    };
    if (!piece.text.contains(QLatin1Char('\n'))) {
      drawLine(piece.text, 0);
      continue;
    }
    // A line break inside a piece (a shrunk one-line text keeps its breaks)
    // starts a new line, CR LF or LF alike.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n"));
    const QStringList lines = piece.text.split(kBreak);
    for (qsizetype i = 0; i < lines.size(); ++i)
      drawLine(lines[i], i);
  }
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
  dc.save();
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
    const TextRecordLayout &layout = exact ? paperLayoutAtOrigin(r, surface, z) : *onScreen;
    const QPointF place = exact ? paperPlace(r, z, lm, tm) : QPointF();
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
    if (r.Image.isNull())
      continue;
    // Drawn straight from the picture, scaled into its rectangle on the same
    // 1/96-inch grid on screen and paper.
    const PageBox box = pictureBox(r, z, lm, tm, exact);
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawImage(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top), r.Image);
    dc.restore();
  }
  dc.restore();
  return true;
}

} // namespace tq
