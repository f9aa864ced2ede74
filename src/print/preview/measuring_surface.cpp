#include "print/preview/measuring_surface.h"

#include "platform/ui/units.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QStringList>

#include <algorithm>

namespace tq {

namespace {
// A point size the font can hold; below it sizes only shrink the glyphs to nothing.
constexpr double kSmallestPointSize = 0.01;

// Without a device of its own the surface measures as on a 96-dpi page,
// never as on the screen.
const QPaintDevice &pageReference() {
  static const QImage reference = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(kLogicalUnitsPerInch / kMmPerInch * 1000);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
  }();
  return reference;
}
} // namespace

MeasuringSurface::MeasuringSurface(const QPaintDevice *device) : device_(device) {
  font_.setPointSizeF(size_);
}

void MeasuringSurface::setFontName(const QString &name) {
  font_.setFamilies({name});
  metrics_.reset();
}

void MeasuringSurface::setFontSize(double points) {
  size_ = points;
  font_.setPointSizeF(std::max(points, kSmallestPointSize));
  metrics_.reset();
}

const QFontMetricsF &MeasuringSurface::metrics() const {
  // Metrics made for the device itself: the same font measures as it prints.
  if (!metrics_)
    metrics_.emplace(font_, &measuredOn());
  return *metrics_;
}

const QPaintDevice &MeasuringSurface::measuredOn() const {
  return device_ ? *device_ : pageReference();
}

double MeasuringSurface::dpiX() const {
  return measuredOn().logicalDpiX();
}

double MeasuringSurface::dpiY() const {
  return measuredOn().logicalDpiY();
}

double MeasuringSurface::textWidth(const QString &text) const {
  const QFontMetricsF &fm = metrics();
  double widest = 0;
  for (const QString &line : text.split(QStringLiteral("\r\n")))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return widest * kTwipsPerInch / dpiX();
}

double MeasuringSurface::textHeight(const QString &text) const {
  const QFontMetricsF &fm = metrics();
  const auto lines = text.count(QStringLiteral("\r\n")) + 1;
  return lines * (fm.ascent() + fm.descent()) * kTwipsPerInch / dpiY();
}

} // namespace tq
