#pragma once

#include "print/preview/draw_records.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

class QImage;
class QPainter;
class QPaintDevice;

namespace tq {

class MeasuringSurface;
class PreviewEngine;

// A rectangle in logical units (1/96 inch of the zoomed page), given by its
// edges as the drawing calls take them: right and bottom are edges, not the
// last pixel inside. On the screen the edges are whole pixels; on paper they
// keep their fractions, so that ink lands where the template says.
struct PageBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const PageBox &) const = default;
};

// One text output: a line, or one character of a spaced line, placed from
// its rectangle's left edge, right edge or centre.
struct TextPiece {
  QString text;
  PageBox box;
  int align = 0; // 0 left, 1 right, 2 centre
};

// How a text record lies on the page at a zoom.
struct TextRecordLayout {
  QList<TextPiece> pieces;
  int lineCount = 0;
  // The surface's size, in points, the lines were laid out at.
  double fontSize = 0;
};

// Draws one page of a bill document: the only place where bill records
// become pixels, so preview and paper come from the same computation. Texts
// are laid out (line breaks, shrinking, spacing) at 56.7 twips per
// millimetre; frames, lines, circles, pictures and where each text box
// stands use the exact 1440/25.4 twips per millimetre. The painter must draw
// in 1/96-inch units (useLogicalUnits), on the screen and on paper alike, so
// that paper output never depends on the monitor.
//
// exact: positions and sizes keep their fractions of a unit and fonts are
// drawn at the size they were laid out at (paper); otherwise they snap to
// whole pixels and whole-point font sizes (the screen).
class BillPageRenderer {
public:
  // Millimetres to 1/96-inch units at zoom 1, by the geometric conversion.
  static double px(double mm);

  // Draws page engine.PageNO at engine.ZoomScale: all text records, then
  // lines, circles and pictures, each kind in the order appended. The surface
  // keeps the font the last text or circle record gave it; the painter keeps
  // the transform it came with, and the pen, brush and font the page's last
  // records gave it. Paper (printing)
  // is drawn exact. False, with nothing of the page's records drawn, when
  // the page's records could not be read back: such a page is not printed.
  static bool RenderBillPage(const PreviewEngine &engine, QPainter &dc, MeasuringSurface &surface,
                             bool printing);

  // Sets the surface's font from the record and lays its lines out.
  static TextRecordLayout layoutText(const TextRecord &record, MeasuringSurface &surface, double zoom,
                                     float leftMargin, float topMargin, bool exact = false);
  // The same on paper (exact), for a record laid out before that differs
  // only in where it stands (its X, y, MoveX, MoveY or the margins): the
  // lines and sizes found then, moved to the record's place, and the
  // surface's font left as the layout leaves it. A run prints the same
  // digits, dates and captions page after page; each is laid out once.
  static TextRecordLayout layoutTextOnPaper(const TextRecord &record, MeasuringSurface &surface, double zoom,
                                            float leftMargin, float topMargin);
  // True when the record lays out on paper (zoom 1) as its whole text on
  // one line at its own size, inside its own box: its ink then lies within
  // the box, found without laying it out (one width measured, which the
  // layout measures too). False says nothing either way.
  static bool inkStaysInBox(const TextRecord &record, MeasuringSurface &surface);
  // Where a laid-out piece's ink starts: its line of the given width
  // placed in the piece's box by the piece's alignment (same units).
  static double inkLeft(const TextPiece &piece, double width);
  // The font the record's lines are drawn in, from the record and the size
  // the surface was left at. Its pixel size is in 1/96-inch units, or in
  // parts of a unit when exact; unitsPerPixel, if given, is set to the
  // units one of its pixels stands for (drawPieces scales it down by that).
  static QFont deviceFont(const TextRecord &record, const MeasuringSurface &surface, double zoom,
                          bool exact = false, double *unitsPerPixel = nullptr);
  // Draws a record's pieces in its device font, each line's baseline the
  // font's ascent below its box's top; a font pixel is unitsPerPixel units.
  // The pieces stand moved by place. page is the page's transform; the
  // painter is left in the last piece's (the caller puts the page's back
  // when the texts are drawn). onDevice measures the painter's font on its
  // device; it takes them when it has others, and keeps what it measured
  // for the next record in the same font.
  static void drawPieces(QPainter &dc, const TextRecordLayout &layout, const QFont &font, double angle,
                         double unitsPerPixel, const QTransform &page, MeasuringSurface &onDevice,
                         const QPointF &place = QPointF());
  // Draws one line of text in the painter's font from its baseline's start,
  // as QPainter::drawText does; on a PDF printer a line drawn before in the
  // same font is drawn from the glyphs it was shaped into once. True when
  // drawn from glyphs.
  static bool drawTextLine(QPainter &dc, const QPointF &baseline, const QString &line);

  // Adjust-mode frames.
  static PageBox textFrame(const TextRecord &record, double zoom, float leftMargin, float topMargin,
                           bool exact = false);
  static PageBox pictureFrame(const PictureRecord &record, double zoom, float leftMargin, float topMargin,
                              bool exact = false);
  // Where a picture is drawn.
  static PageBox pictureBox(const PictureRecord &record, double zoom, float leftMargin, float topMargin,
                            bool exact = false);
  // A rectangle record's outline, or a line record's start (left, top) and
  // end (right, bottom).
  static PageBox lineBox(const LineRecord &record, double zoom, float leftMargin, float topMargin,
                         bool exact = false);
  // The box of a circle record's outline; the radius is the width of "H",
  // measured on the surface at the record's size times the zoom.
  static PageBox circleBox(const CircleRecord &record, MeasuringSurface &surface, double zoom,
                           float leftMargin, float topMargin, bool exact = false);
  // Width of the device pen of a line record: 0 is one device dot, 1 is 1/96
  // inch; dashed and dotted styles are always the thinnest.
  static int devicePenWidth(int penWidth, int penStyle, double zoom);

  // Makes one unit of the painter 1/96 inch on its device.
  static void useLogicalUnits(QPainter &painter);
  // A white preview picture of the page at the zoom, at 96 dots per inch.
  static QImage newPreviewPicture(float pageWidthMm, float pageHeightMm, double zoom);
};

} // namespace tq
