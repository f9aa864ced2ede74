#pragma once

#include "print/preview/draw_records.h"

#include <QFont>
#include <QList>
#include <QString>

class QImage;
class QPainter;
class QPaintDevice;

namespace tq {

class MeasuringSurface;
class PreviewEngine;

// A rectangle in whole logical units (1/96 inch of the zoomed page), given by
// its edges as the drawing calls take them: right and bottom are edges, not
// the last pixel inside.
struct PageBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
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
// are laid out at 56.7 twips per millimetre and divided by 15; frames, lines,
// circles and pictures use the exact 1440/25.4 twips per millimetre. The
// painter must draw in 1/96-inch units (useLogicalUnits), on the screen and
// on paper alike, so that paper output never depends on the monitor.
class BillPageRenderer {
public:
  // Millimetres to 1/96-inch units at zoom 1, by the geometric conversion.
  static double px(double mm);

  // Draws page engine.PageNO at engine.ZoomScale: all text records, then
  // lines, circles and pictures, each kind in the order appended. The surface
  // keeps the font the last text or circle record gave it.
  static void RenderBillPage(const PreviewEngine &engine, QPainter &dc, MeasuringSurface &surface,
                             bool printing);

  // Sets the surface's font from the record and lays its lines out.
  static TextRecordLayout layoutText(const TextRecord &record, MeasuringSurface &surface, double zoom,
                                     float leftMargin, float topMargin);
  // The font the record's lines are drawn in, sized in 1/96-inch units, from
  // the record and the size the surface was left at.
  static QFont deviceFont(const TextRecord &record, const MeasuringSurface &surface, double zoom);

  // Adjust-mode frames.
  static PageBox textFrame(const TextRecord &record, double zoom, float leftMargin, float topMargin);
  static PageBox pictureFrame(const PictureRecord &record, double zoom, float leftMargin, float topMargin);
  // Where a picture is drawn.
  static PageBox pictureBox(const PictureRecord &record, double zoom, float leftMargin, float topMargin);
  // A rectangle record's outline, or a line record's start (left, top) and
  // end (right, bottom).
  static PageBox lineBox(const LineRecord &record, double zoom, float leftMargin, float topMargin);
  // The box of a circle record's outline; the radius is the width of "H",
  // measured on the surface at the record's size times the zoom.
  static PageBox circleBox(const CircleRecord &record, MeasuringSurface &surface, double zoom,
                           float leftMargin, float topMargin);
  // Width of the device pen of a line record: 0 is one device dot, 1 is 1/96
  // inch; dashed and dotted styles are always the thinnest.
  static int devicePenWidth(int penWidth, int penStyle, double zoom);

  // Makes one unit of the painter 1/96 inch on its device.
  static void useLogicalUnits(QPainter &painter);
  // A white preview picture of the page at the zoom, at 96 dots per inch.
  static QImage newPreviewPicture(float pageWidthMm, float pageHeightMm, double zoom);
};

} // namespace tq
