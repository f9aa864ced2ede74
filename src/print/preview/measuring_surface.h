#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class QPaintDevice;

namespace tq {

// The surface the renderers set fonts on and measure text with: the preview
// picture while previewing, the printer while printing. It measures with its
// font on its own device, so a page measured for paper never depends on the
// screen. Measures are twips.
class MeasuringSurface {
public:
  // Without a device it measures as on a 96-dpi page.
  explicit MeasuringSurface(const QPaintDevice *device = nullptr);

  void setDevice(const QPaintDevice *device) {
    device_ = device;
    fontChanged();
  }
  const QPaintDevice *device() const { return device_; }

  void setForeColor(std::int32_t colour) { foreColor_ = colour; }
  std::int32_t foreColor() const { return foreColor_; }
  void setFontName(const QString &name);
  QString fontName() const { return font_.family(); }
  // Sizes at or below 0 are kept as asked; the font then measures at the
  // smallest size it can.
  void setFontSize(double points);
  double fontSize() const { return size_; }
  void setFontBold(bool on) {
    if (!holds(QFont::WeightResolved, font_.weight() == (on ? QFont::Bold : QFont::Normal)))
      changeFont([on](QFont &f) { f.setBold(on); });
  }
  bool fontBold() const { return font_.bold(); }
  void setFontItalic(bool on) {
    if (!holds(QFont::StyleResolved, font_.style() == (on ? QFont::StyleItalic : QFont::StyleNormal)))
      changeFont([on](QFont &f) { f.setItalic(on); });
  }
  bool fontItalic() const { return font_.italic(); }
  void setFontStrikethru(bool on) {
    if (!holds(QFont::StrikeOutResolved, font_.strikeOut() == on))
      changeFont([on](QFont &f) { f.setStrikeOut(on); });
  }
  bool fontStrikethru() const { return font_.strikeOut(); }
  void setFontUnderline(bool on) {
    if (!holds(QFont::UnderlineResolved, font_.underline() == on))
      changeFont([on](QFont &f) { f.setUnderline(on); });
  }
  bool fontUnderline() const { return font_.underline(); }

  // Width of the widest line (lines split at CR LF), in twips. A text is
  // measured once for each font and device while it is asked for again
  // (layout, the paper check and a redraw at the same zoom take the width
  // kept from the first time); a text not asked for again over some
  // thousands of others is let go of, so a long run holds no more widths
  // than a short one.
  double textWidth(const QString &text) const;
  // Height of the text's lines, in twips: one font line for each.
  double textHeight(const QString &text) const;
  // Width of the widest line, in the device's own dots, kept as textWidth
  // keeps its widths: what QFontMetricsF::horizontalAdvance gives for a line
  // on the device.
  double advance(const QString &text) const;
  // A character's own width in twips, as the font gives it without its
  // neighbours: no kerning, nothing shaped, so it is quick but only near a
  // measured text's width. Good for guessing where a measurement will land.
  double characterWidth(const QString &character) const;
  double characterWidth(QChar character) const;

  // The font's ascent, and ascent plus descent, in the device's dots: what
  // its metrics on the device give, asked once while font and device stay.
  double deviceAscent() const { return deviceLine().first; }
  double deviceLineStep() const { return deviceLine().second; }

  // Takes a font as it is, a drawing font in pixels too; fontSize() is then
  // the font's own point size.
  void setFont(const QFont &font) {
    font_ = font;
    size_ = font.pointSizeF();
    fontChanged();
  }

  // The font as set, in points.
  const QFont &font() const { return font_; }

  // The size in pixels the font measures at on the device. Text measures
  // with a font built for a whole number of pixels, so neighbouring point
  // sizes often measure alike; sizes that give the same figure here give the
  // same widths and heights, and share what is kept.
  double measuredPixelSize() const;

  // Forgets every kept measurement (they are kept for the whole program).
  static void forgetMeasurements();
  // Changes whenever the kept measurements are forgotten, so that what was
  // worked out from them can be forgotten too.
  static quint64 measurementsGeneration();
  struct Measures; // the kept measurements of one font on one kind of device

private:
  Measures &measures() const;
  const std::pair<double, double> &deviceLine() const {
    if (!deviceLine_) {
      const QFontMetricsF &fm = metrics();
      deviceLine_.emplace(fm.ascent(), fm.ascent() + fm.descent());
    }
    return *deviceLine_;
  }
  void fontChanged() {
    metrics_.reset();
    deviceLine_.reset();
    measures_ = nullptr;
    pixelSize_.reset();
  }
  // A record sets every part of the font, most of them as the last record
  // left them: what was measured stays while the font is the same.
  // Whether the font already has the part set, as setting it would leave it.
  bool holds(QFont::ResolveProperties part, bool asSet) const {
    return asSet && (font_.resolveMask() & part);
  }
  template <class Change> void changeFont(const Change &change) {
    const QFont before = font_;
    change(font_);
    if (!(font_ == before) || font_.resolveMask() != before.resolveMask())
      fontChanged();
  }
  const QPaintDevice &measuredOn() const;
  double dpiX() const;
  double dpiY() const;
  const QFontMetricsF &metrics() const;

  const QPaintDevice *device_;
  QFont font_;
  double size_ = 9;
  std::int32_t foreColor_ = 0;
  // Layout measures the same font many times over.
  mutable std::optional<QFontMetricsF> metrics_;
  mutable std::optional<std::pair<double, double>> deviceLine_;
  // The kept measurements of the current font on the current device.
  mutable Measures *measures_ = nullptr;
  mutable std::optional<double> pixelSize_;
  mutable quint64 generation_ = 0;
};

} // namespace tq
