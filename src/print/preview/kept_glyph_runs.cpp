#include "print/preview/bill_page_renderer.h"

#include "print/preview/measuring_surface.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTransform>

namespace tq {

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

} // namespace tq
