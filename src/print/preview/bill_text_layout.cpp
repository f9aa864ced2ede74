#include "print/preview/bill_text_layout.h"

#include "platform/ui/units.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/measuring_surface.h"

#include <QHash>
#include <QPaintDevice>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace tq {

namespace {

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

namespace {

// The sum of the characters' own widths, twips, for texts whose shaping only
// kerns: none for marks, surrogates and the scripts whose letters join or
// stack, which shaping may widen.
std::optional<double> unshapedWidth(const QString &text, MeasuringSurface &surface) {
  double sum = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain =
        (u < 0x0590 || (u >= 0x2000 && u < 0xD800) || (u >= 0xF900 && u < 0xFFF0)) && !c.isMark();
    if (!plain)
      return std::nullopt;
    sum += surface.characterWidth(c);
  }
  return sum;
}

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
  // Whether the text, on one line, is surely no wider than the box: its
  // characters' own widths, a twentieth more for kerning and a line's height
  // to spare, say so without shaping it. Most texts of a run are far
  // shorter than their boxes, and a one-off text measured here would be
  // shaped again when it prints. False says nothing either way.
  bool surelyFits(const QString &text) {
    if (spaced)
      return false;
    const std::optional<double> sum = unshapedWidth(text, surface);
    return sum && *sum * 1.05 + surface.textHeight(QStringLiteral("H")) <= boxWidth;
  }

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
    if (guess == all && m.surelyFits(rest))
      return rest;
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
    else if (m.surelyFits(r.Text))
      ; // it keeps its own size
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
  template <class A, class B> bool operator()(const A &a, const B &b) const {
    return keyParts(a) == keyParts(b);
  }
};
// Enough for the repeated texts of any page; a run's one-off texts clear
// it now and then, so that it never grows with the run.
constexpr qsizetype kMostKeptLayouts = 4096;

// What is kept for a text on a device: let go of when the measurements are
// forgotten, and all together when there are many.
template <class V> class KeptByText {
public:
  V *find(const PaperLayoutProbe &probe) {
    if (keptFor_ != MeasuringSurface::measurementsGeneration() ||
        qsizetype(kept_.size()) >= kMostKeptLayouts) {
      kept_.clear();
      keptFor_ = MeasuringSurface::measurementsGeneration();
    }
    const auto found = kept_.find(probe);
    return found == kept_.end() ? nullptr : &found->second;
  }
  V &insert(const PaperLayoutProbe &p, V value) {
    const TextRecord &r = p.r;
    PaperLayoutKey key{r.Text,
                       r.FontName,
                       r.Width,
                       r.Height,
                       r.FontSize,
                       r.RowSpace,
                       r.ColSpace,
                       r.FontBold,
                       r.FontItalic,
                       r.FontUnderline,
                       r.FontStrikethru,
                       r.AlignVertical,
                       r.AlignHorizontal,
                       r.TextStyle,
                       p.zoom,
                       p.deviceType,
                       p.dpiX,
                       p.dpiY};
    return kept_.emplace(std::move(key), std::move(value)).first->second;
  }

private:
  std::unordered_map<PaperLayoutKey, V, PaperLayoutHash, PaperLayoutEqual> kept_;
  quint64 keptFor_ = MeasuringSurface::measurementsGeneration();
};

PaperLayoutProbe probeOf(const TextRecord &r, const MeasuringSurface &surface, double z) {
  const QPaintDevice *device = surface.device();
  return {r, z, device ? device->devType() : -1, device ? device->logicalDpiX() : -1,
          device ? device->logicalDpiY() : -1};
}

} // namespace

namespace bill_text {

const TextRecordLayout &paperLayoutAtOrigin(const TextRecord &r, MeasuringSurface &surface, double z) {
  static KeptByText<TextRecordLayout> kept;
  const PaperLayoutProbe probe = probeOf(r, surface, z);
  if (const TextRecordLayout *found = kept.find(probe)) {
    takeRecordFont(surface, r, z);
    surface.setFontSize(found->fontSize);
    return *found;
  }
  // Laid out where the place adds nothing: a piece's edge is then the
  // offset that layoutText adds to the place's own edge.
  TextRecord atOrigin = r;
  atOrigin.X = 0;
  atOrigin.y = 0;
  atOrigin.MoveX = 0;
  atOrigin.MoveY = 0;
  return kept.insert(probe, BillPageRenderer::layoutText(atOrigin, surface, z, 0, 0, true));
}

QPointF paperPlace(const TextRecord &r, double z, float leftMargin, float topMargin) {
  return {BillPageRenderer::px(double(r.X) + r.MoveX + leftMargin) * z,
          BillPageRenderer::px(double(r.y) + r.MoveY + topMargin) * z};
}

} // namespace bill_text

TextRecordLayout BillPageRenderer::layoutTextOnPaper(const TextRecord &r, MeasuringSurface &surface, double z,
                                                     float leftMargin, float topMargin) {
  TextRecordLayout layout = bill_text::paperLayoutAtOrigin(r, surface, z);
  const QPointF place = bill_text::paperPlace(r, z, leftMargin, topMargin);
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

namespace {

bool measuredInkStaysInBox(const TextRecord &r, MeasuringSurface &surface) {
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
  if (m.lineHeight() > placedHeight)
    return false;
  // Most texts of a run are far shorter than their boxes: their characters'
  // own widths, with a twentieth more for kerning, say so without shaping
  // the text (a one-off text would be shaped here and again when it prints).
  if (const std::optional<double> sum = unshapedWidth(r.Text, surface);
      sum && *sum * 1.05 + hHeight <= placedWidth)
    return true;
  return surface.textWidth(r.Text) + hHeight <= placedWidth;
}

} // namespace

bool BillPageRenderer::inkStaysInBox(const TextRecord &r, MeasuringSurface &surface) {
  // A run's captions, dates and digit cells come page after page: each is
  // measured once.
  static KeptByText<bool> kept;
  const PaperLayoutProbe probe = probeOf(r, surface, 1);
  if (const bool *found = kept.find(probe))
    return *found;
  return kept.insert(probe, measuredInkStaysInBox(r, surface));
}

} // namespace tq
