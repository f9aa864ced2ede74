#include "print/composition/shape_element_layout.h"

#include "print/composition/layout_step.h"
#include "print/composition/lines_in_box.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq {

namespace {

constexpr double kTwipsPerPixel = 15;

// Members of the grid that take a column, or a row and a column (b); the
// empty value when the element has no such member.
int gridInt(QObject &o, const char *member, int a, int b = -1) {
  int v = 0;
  if (b < 0)
    QMetaObject::invokeMethod(&o, member, Qt::DirectConnection, Q_RETURN_ARG(int, v), Q_ARG(int, a));
  else
    QMetaObject::invokeMethod(&o, member, Qt::DirectConnection, Q_RETURN_ARG(int, v), Q_ARG(int, a),
                              Q_ARG(int, b));
  return v;
}
QString gridText(QObject &o, const char *member, int a, int b = -1) {
  QString v;
  if (b < 0)
    QMetaObject::invokeMethod(&o, member, Qt::DirectConnection, Q_RETURN_ARG(QString, v), Q_ARG(int, a));
  else
    QMetaObject::invokeMethod(&o, member, Qt::DirectConnection, Q_RETURN_ARG(QString, v), Q_ARG(int, a),
                              Q_ARG(int, b));
  return v;
}
double gridReal(QObject &o, const char *member, int col) {
  double v = 0;
  QMetaObject::invokeMethod(&o, member, Qt::DirectConnection, Q_RETURN_ARG(double, v), Q_ARG(int, col));
  return v;
}

} // namespace

void ShapeElementLayout::line(const LayoutStep &step, bool rectangle) {
  // For a line the four columns hold its end points; for a rectangle its
  // left, top, width and height.
  const RowSettings &row = step.settings;
  step.engine.DrawLine(float(row.printLeft.value_or(0)), float(row.printTop.value_or(0)),
                       float(row.printWidth.value_or(0)), float(row.printHeight.value_or(0)), step.integer(3),
                       step.integer(1, 1) - 1, step.integer(2), rectangle, 0, 0, step.name(), step.pageNum);
}

void ShapeElementLayout::picture(const LayoutStep &step) {
  QImage symbol;
  QSize size;
  if (step.owedStretch(&symbol, &size)) {
    // A code whose picture is its modules stretched: the page carries the
    // modules and the size, and makes the picture only to show it.
    step.engine.DrawStretchedPicture(symbol, size, float(step.prtLeft()), float(step.prtTop()),
                                     float(step.prtWidth()), float(step.prtHeight()), 0, 0, step.name(),
                                     step.pageNum);
    return;
  }
  const QImage image = step.image();
  // A code element also hands over its symbol, module by module.
  const QImage modules = step.symbol();
  step.engine.DrawPicture(image, float(step.prtLeft()), float(step.prtTop()), float(step.prtWidth()),
                          float(step.prtHeight()), 0, 0, step.name(), step.pageNum, modules);
}

void ShapeElementLayout::grid(const LayoutStep &step) {
  const RowSettings &row = step.settings;
  const double screenWidth = row.screenWidth.value_or(0);
  const double screenHeight = row.screenHeight.value_or(0);
  // Without a screen size there is no scale to carry the cells to paper.
  if (screenWidth <= 0 || screenHeight <= 0)
    return;
  const double left = row.printLeft.value_or(0);
  const double top = row.printTop.value_or(0);
  const double sx = row.printWidth.value_or(0) / screenWidth;
  const double sy = row.printHeight.value_or(0) / screenHeight;
  const int rows = step.member(step.members.rows).toInt();
  const int cols = step.member(step.members.cols).toInt();
  QObject &g = step.element;
  for (int r = 1; r <= rows; ++r)
    for (int j = 1; j <= cols; ++j) {
      const QString kind = gridText(g, "CellClass", j);
      const double x = left + gridInt(g, "CellLeft", r, j) / kTwipsPerPixel * sx;
      const double y = top + gridInt(g, "CellTop", r, j) / kTwipsPerPixel * sy;
      const double h = gridInt(g, "CellHeight", r, j) / kTwipsPerPixel * sy;
      const QString text = gridText(g, "CellText", r, j);
      if (kind == QStringLiteral("编辑框") || kind == QStringLiteral("下拉框")) {
        TextRecord rec = step.textRecord(text, x, y, gridInt(g, "CellWidth", r, j) / kTwipsPerPixel * sx, h);
        rec.AlignVertical = gridInt(g, "AlignV", j);
        rec.AlignHorizontal = gridInt(g, "AlignH", j);
        rec.TextStyle = gridInt(g, "TextStyle", j);
        keepLinesInBox(rec);
        step.engine.DrawText(std::move(rec));
      } else if (kind == QStringLiteral("金额明细")) {
        // Digit cells keep their shape on a bill: their width follows the
        // vertical scale, while where they start follows the horizontal one.
        const double w = gridReal(g, "SpaceWidth", j) / kTwipsPerPixel * (step.gridDigitsByWidth ? sx : sy);
        for (qsizetype k = 0; k < text.size(); ++k) {
          TextRecord rec = step.textRecord(LayoutStep::character(text.at(k)), x + double(k) * w, y, w, h);
          rec.AlignVertical = 2;
          rec.AlignHorizontal = 2;
          rec.TextStyle = 1;
          step.engine.DrawText(std::move(rec));
        }
      }
    }
}

} // namespace tq
