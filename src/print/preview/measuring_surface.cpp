#include "print/preview/measuring_surface.h"

#include "platform/ui/units.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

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
// A font on a kind of device at a resolution measures the same every time.
struct MeasureKey {
  QFont font;
  double pixelSize; // -1 while the font's own size stands in the key
  int deviceType;
  int dpiX;
  int dpiY;
  bool operator==(const MeasureKey &o) const {
    return pixelSize == o.pixelSize && deviceType == o.deviceType && dpiX == o.dpiX && dpiY == o.dpiY &&
           font == o.font;
  }
};
size_t qHash(const MeasureKey &k, size_t seed = 0) {
  return qHashMulti(seed, k.font, k.pixelSize, k.deviceType, k.dpiX, k.dpiY);
}
// Widths kept before the oldest are let go of: a run measures a one-off
// text or two on every page, each at most twice in turn (the paper check,
// then printing on the printer), while its captions, dates and digits come
// again page after page. The widths measured since the last turn stay, and
// those of the turn before while they are asked for again, so at most twice
// this many are held however long the run.
constexpr qsizetype kWidthsPerTurn = 4096;

// A text as its width is kept: two sums of its characters of different
// seeds and its length, not the text itself. A long run measures a one-off
// text or two on every page, and a kept copy of each would hold the run's
// texts in memory until the bound.
struct TextKey {
  size_t a, b;
  qsizetype length;
  explicit TextKey(const QString &text)
      : a(qHash(text, size_t(0x9e3779b97f4a7c15ull))), b(qHash(text, size_t(0x7f4a7c159e3779b9ull))),
        length(text.size()) {}
  bool operator==(const TextKey &) const = default;
};
size_t qHash(const TextKey &k, size_t seed = 0) {
  return qHashMulti(seed, k.a, k.length);
}
} // namespace

struct MeasuringSurface::Measures {
  std::optional<double> lineHeight;   // ascent plus descent, device dots
  QHash<TextKey, double> widths;      // widest line, device dots: this turn's
  QHash<TextKey, double> older;       // the turn before's, taken into this turn when asked again
  QHash<char16_t, double> characters; // a character's own advance, device dots
};

namespace {
struct Kept {
  // What each pixel size measured, shared by every point size that
  // measures at it; keyed by the font at one size for all.
  QHash<MeasureKey, std::shared_ptr<MeasuringSurface::Measures>> byPixels;
  // The same, found again from the font as it was set.
  QHash<MeasureKey, MeasuringSurface::Measures *> byFont;
};
Kept &keptMeasures() {
  static Kept kept;
  return kept;
}
qsizetype keptWidths = 0; // this turn's, over every font and device
// Bumped whenever the kept measurements go, so no surface holds on to them.
quint64 keptGeneration = 0;
} // namespace

void MeasuringSurface::forgetMeasurements() {
  keptMeasures().byFont.clear();
  keptMeasures().byPixels.clear();
  keptWidths = 0;
  ++keptGeneration;
}

quint64 MeasuringSurface::measurementsGeneration() {
  return keptGeneration;
}

MeasuringSurface::Measures &MeasuringSurface::measures() const {
  if (!measures_ || generation_ != keptGeneration) {
    const QPaintDevice &device = measuredOn();
    Kept &kept = keptMeasures();
    const MeasureKey key{font_, -1, device.devType(), device.logicalDpiX(), device.logicalDpiY()};
    auto found = kept.byFont.constFind(key);
    if (found == kept.byFont.cend()) {
      MeasureKey sized = key;
      sized.font.setPointSizeF(1);
      sized.pixelSize = measuredPixelSize();
      std::shared_ptr<Measures> &shared = kept.byPixels[sized];
      if (!shared)
        shared = std::make_shared<Measures>();
      found = kept.byFont.insert(key, shared.get());
    }
    measures_ = *found;
    generation_ = keptGeneration;
  }
  return *measures_;
}

MeasuringSurface::MeasuringSurface(const QPaintDevice *device) : device_(device) {
  font_.setPointSizeF(size_);
}

void MeasuringSurface::setFontName(const QString &name) {
  const QStringList &families = font_.families();
  if (!holds(QFont::FamiliesResolved, families.size() == 1 && families.front() == name))
    changeFont([&](QFont &f) { f.setFamilies({name}); });
}

void MeasuringSurface::setFontSize(double points) {
  size_ = points;
  const double size = std::max(points, kSmallestPointSize);
  if (!holds(QFont::SizeResolved, font_.pixelSize() <= 0 && font_.pointSizeF() == size))
    changeFont([&](QFont &f) { f.setPointSizeF(size); });
}

const QFontMetricsF &MeasuringSurface::metrics() const {
  // Metrics made for the device itself: the same font measures as it prints.
  if (!metrics_)
    metrics_.emplace(font_, &measuredOn());
  return *metrics_;
}

double MeasuringSurface::measuredPixelSize() const {
  // Qt picks the font it measures with by the point size at the device's
  // vertical resolution, rounded to hundredths and then to whole pixels.
  if (!pixelSize_)
    pixelSize_ = font_.pixelSize() > 0
                     ? font_.pixelSize()
                     : qRound(std::floor(font_.pointSizeF() * dpiY() / 72 * 100 + 0.5) / 100);
  return *pixelSize_;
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
  return advance(text) * kTwipsPerInch / dpiX();
}

double MeasuringSurface::advance(const QString &text) const {
  Measures &kept = measures();
  const TextKey key(text);
  const auto it = kept.widths.constFind(key);
  if (it != kept.widths.cend())
    return *it;
  double widest = 0;
  const auto before = kept.older.constFind(key);
  if (before != kept.older.cend()) {
    widest = *before;
  } else {
    const QFontMetricsF &fm = metrics();
    if (!text.contains(QLatin1String("\r\n")))
      widest = std::max(widest, fm.horizontalAdvance(text));
    else
      for (const QString &line : text.split(QStringLiteral("\r\n")))
        widest = std::max(widest, fm.horizontalAdvance(line));
  }
  if (keptWidths >= kWidthsPerTurn) {
    // A new turn: what was not asked for again since the last one goes.
    for (const auto &measures : std::as_const(keptMeasures().byPixels)) {
      measures->older = std::move(measures->widths);
      measures->widths = {};
    }
    keptWidths = 0;
  }
  kept.widths.insert(key, widest);
  ++keptWidths;
  return widest;
}

double MeasuringSurface::characterWidth(const QString &character) const {
  return character.size() == 1 ? characterWidth(character.front()) : textWidth(character);
}

double MeasuringSurface::characterWidth(QChar character) const {
  Measures &kept = measures();
  auto it = kept.characters.constFind(character.unicode());
  if (it == kept.characters.cend())
    it = kept.characters.insert(character.unicode(), metrics().horizontalAdvance(character));
  return *it * kTwipsPerInch / dpiX();
}

double MeasuringSurface::textHeight(const QString &text) const {
  Measures &kept = measures();
  if (!kept.lineHeight) {
    const QFontMetricsF &fm = metrics();
    kept.lineHeight = fm.ascent() + fm.descent();
  }
  const auto lines = text.count(QStringLiteral("\r\n")) + 1;
  return lines * *kept.lineHeight * kTwipsPerInch / dpiY();
}

} // namespace tq
