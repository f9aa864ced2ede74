#pragma once

#include "print/preview/bill_page_renderer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace tq::test {

// A text record in Liberation Sans 12 pt, top-left aligned, wrapping.
inline TextRecord textRecord(const QString &text, float x, float y, float width, float height) {
  TextRecord r;
  r.Text = text;
  r.X = x;
  r.y = y;
  r.Width = width;
  r.Height = height;
  r.FontName = QStringLiteral("Arial");
  r.FontSize = 12;
  return r;
}

// Renders the engine's current page at its zoom onto a white preview picture
// of the given page size.
inline QImage renderPage(const PreviewEngine &engine, bool printing = false, float widthMm = 120,
                         float heightMm = 80) {
  QImage picture = BillPageRenderer::newPreviewPicture(widthMm, heightMm, engine.ZoomScale);
  QPainter painter(&picture);
  MeasuringSurface surface(&picture);
  BillPageRenderer::RenderBillPage(engine, painter, surface, printing);
  return picture;
}

// The smallest rectangle holding every pixel that matches.
template <typename Match> QRect inkBounds(const QImage &image, Match match) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelColor(x, y)))
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

inline QRect inkBounds(const QImage &image) {
  return inkBounds(image, [](const QColor &c) { return c != QColor(Qt::white); });
}

inline bool isRed(const QColor &c) {
  return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
inline bool isBlack(const QColor &c) {
  return c.red() < 80 && c.green() < 80 && c.blue() < 80;
}

} // namespace tq::test
