#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace tq {

class MeasuringSurface;
class PreviewEngine;

// What a report page shows besides its records: the company, the operator
// and the time it is drawn.
struct ReportPageContext {
  QString company;
  QString user;
  QDateTime printTime;
  // The session's company and user, and the clock's time now.
  static ReportPageContext current();
};

// A header cell a report page draws, in twips of the zoomed page.
struct ReportHeaderCell {
  QRectF box;
  QString text; // empty: the cell shows no text
  bool operator==(const ReportHeaderCell &) const = default;
};

// The lines of a data cell and the size they fit at.
struct ReportCellLines {
  QStringList lines;
  double fontSize = 0; // points, zoom included
};

// Draws one page of a list report, paginated beforehand: title, company
// line with the account text and the page number, the grid of the page's
// columns and rows, a frame round it and a footer with print time, operator
// and brand. Preview and paper come from the same routine. The painter must
// draw in 1/96-inch units (BillPageRenderer::useLogicalUnits); positions are
// worked out in twips at the engine's zoom.
class ReportPageRenderer {
public:
  static const QString kBrand; // "【TalvorQuorvex】"

  // Draws page engine.PageNO at engine.ZoomScale. Nothing in the engine
  // changes; the surface keeps the last font set.
  static void RenderReportPage(const PreviewEngine &engine, QPainter &dc, MeasuringSurface &surface,
                               const ReportPageContext &context);
  static void RenderReportPage(const PreviewEngine &engine, QPainter &dc, MeasuringSurface &surface);

  // The header cells of page engine.PageNO, in the order drawn. Equal texts
  // of adjacent columns of one page share one cell, however many there are.
  static QList<ReportHeaderCell> headerCells(const PreviewEngine &engine);

  // Breaks a cell's text into the lines that fit its column at the zoom,
  // shrinking the font in quarter points until the lines fit the row
  // height. Leaves the surface at the size found.
  // The narrowest column, twips at zoom 1, whose cell shows the text on one
  // line at the normal size, on paper as on the screen: the text's width,
  // with room for a printer measuring it a little wider, and the padding.
  static double oneLineWidth(const QString &text);

  static ReportCellLines cellLines(const QString &text, double colWidth, double rowHeight, double zoom,
                                   MeasuringSurface &surface);

  // Where the footer's operator text goes, twips: centred between the time
  // (ending at timeRight) and the brand (starting at brandLeft) at least gap
  // from each, moved aside where centring would touch one, and centred on
  // the line below where the two leave too little room.
  static QPointF operatorPlace(double timeRight, double centredLeft, double width, double brandLeft,
                               double top, double gap, double lineHeight);
};

} // namespace tq
