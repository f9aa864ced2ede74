// Shrinking tries many sizes, and the surface keeps what it measured at each.
// These tests hold the kept figures and the sizes a text shrinks to against
// fresh measurements at every single size, the plain way.
#include "platform/ui/units.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/measuring_surface.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

namespace tq {
namespace {

QImage deviceAt(int dpi) {
  QImage image(1, 1, QImage::Format_RGB32);
  const int dotsPerMetre = qRound(dpi / kMmPerInch * 1000);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

// Kerning pairs, ligatures, digits, Chinese, a mix that falls back to other
// fonts, hard breaks and single characters.
const QStringList kTexts = {
    QStringLiteral("AVAWToYo Ta Te LT"),
    QStringLiteral("Branch office number 14 of the bank"),
    QStringLiteral("fi fl ffi office"),
    QStringLiteral("1,234,567.89"),
    QStringLiteral("人民币壹万贰仟叁佰肆拾伍元整"),
    QStringLiteral("货款 ¥1,250.00 元 (May)"),
    QStringLiteral("AB\r\nCD\r\n\r\nlonger third"),
    QStringLiteral("W"),
    QStringLiteral("i"),
};

// The width of a text measured the plain way: a fresh font at exactly this
// size on the device, the widest line, in twips.
double freshWidth(const QFont &font, const QImage &device, const QString &text) {
  const QFontMetricsF fm(font, &device);
  double widest = 0;
  for (const QString &line : text.split(QStringLiteral("\r\n")))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return widest * kTwipsPerInch / device.logicalDpiX();
}

// Faces of every kind, at every quarter point from 16 down to 1, on the
// screen's and an odd printer resolution: what the surface gives, kept or
// not, is what a fresh measurement at that very size gives.
TEST(ShrinkSizes, KeptFiguresEqualFreshOnesAtEverySizeOfEveryFace) {
  // The faces bills name, as this system finds them, and installed faces of
  // other makes: outline Latin, Chinese, hinted and bitmap-backed.
  const QStringList families = {QStringLiteral("Arial"),
                                QStringLiteral("宋体"),
                                QStringLiteral("黑体"),
                                QStringLiteral("楷体"),
                                QStringLiteral("Times New Roman"),
                                QStringLiteral("Courier New"),
                                QStringLiteral("DejaVu Serif"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("WenQuanYi Zen Hei Sharp"),
                                QStringLiteral("Nimbus Sans"),
                                QStringLiteral("URW Bookman")};
  const QImage devices[] = {deviceAt(96), deviceAt(300)};
  int shared = 0; // sizes that took another size's figures
  MeasuringSurface::forgetMeasurements();
  for (const QString &family : families) {
    for (const bool bold : {false, true}) {
      if (bold && family != QStringLiteral("Arial") && family != QStringLiteral("宋体"))
        continue;
      for (const QImage &device : devices) {
        MeasuringSurface surface(&device);
        surface.setFontName(family);
        surface.setFontBold(bold);
        double before = -1;
        for (double size = 16; size >= 1; size -= 0.25) {
          surface.setFontSize(size);
          shared += surface.measuredPixelSize() == before;
          before = surface.measuredPixelSize();
          const QFont &font = surface.font();
          const QFontMetricsF fm(font, &device);
          for (const QString &text : kTexts)
            ASSERT_EQ(surface.textWidth(text), freshWidth(font, device, text))
                << family.toStdString() << (bold ? " bold " : " ") << size << " pt at "
                << device.logicalDpiX() << " dpi: " << text.toStdString();
          ASSERT_EQ(surface.textHeight(QStringLiteral("H")),
                    (fm.ascent() + fm.descent()) * kTwipsPerInch / device.logicalDpiY())
              << family.toStdString() << " " << size;
        }
      }
    }
  }
  EXPECT_GT(shared, 300); // the check did cover sizes that share
}

struct ShrinkCase {
  QString family;
  QString text;
  float width, height, fontSize, colSpace, rowSpace;
  double zoom;
  int style;
};

std::string describe(const ShrinkCase &c) {
  return QStringLiteral("%1 \"%2\" %3x%4 mm %5 pt spacing %6/%7 zoom %8 style %9")
      .arg(c.family, c.text)
      .arg(c.width)
      .arg(c.height)
      .arg(c.fontSize)
      .arg(c.colSpace)
      .arg(c.rowSpace)
      .arg(c.zoom)
      .arg(c.style)
      .toStdString();
}

TextRecord recordFor(const ShrinkCase &c) {
  TextRecord r;
  r.Text = c.text;
  r.X = 12;
  r.y = 30;
  r.Width = c.width;
  r.Height = c.height;
  r.FontName = c.family;
  r.FontSize = c.fontSize;
  r.ColSpace = c.colSpace;
  r.RowSpace = c.rowSpace;
  r.TextStyle = c.style;
  return r;
}

// A text's characters, a surrogate pair counting as one.
QStringList charactersOf(const QString &text) {
  QStringList out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    out << text.mid(i, n);
    i += n - 1;
  }
  return out;
}

// The plain shrinking loop: every quarter point from the start, each size
// measured afresh, stopping at the first that fits. Wrapped lines at a size
// come from a layout at exactly that size with nothing kept from before.
TextRecordLayout plainShrink(const ShrinkCase &c, const QImage &device) {
  const double k = kTextLayoutTwipsPerMm * c.zoom;
  TextRecord wrapped = recordFor(c);
  wrapped.TextStyle = 0;
  const auto layoutAt = [&](double size) {
    MeasuringSurface::forgetMeasurements();
    MeasuringSurface surface(&device);
    wrapped.FontSize = float(size / c.zoom); // exact for the zooms used here
    return BillPageRenderer::layoutText(wrapped, surface, c.zoom, 0, 0);
  };
  if (c.style == 2 && c.zoom != 1) {
    // A wrapped text takes the size and the lines it has on paper at every
    // zoom, scaled.
    ShrinkCase paper = c;
    paper.zoom = 1;
    const TextRecordLayout onPaper = plainShrink(paper, device);
    if (c.fontSize < 1)
      return {};
    return layoutAt(onPaper.fontSize * c.zoom);
  }
  double size = c.fontSize * c.zoom;
  double last = size;
  for (; size >= 1; size -= 0.25) {
    last = size;
    QFont font;
    font.setFamilies({c.family});
    font.setPointSizeF(size);
    if (c.style == 1) {
      double width = 0;
      if (c.colSpace > 0) {
        for (const QString &ch : charactersOf(c.text))
          width += freshWidth(font, device, ch) + k * c.colSpace;
      } else {
        width = freshWidth(font, device, c.text);
      }
      if (width <= k * c.width)
        break;
    } else {
      const QFontMetricsF fm(font, &device);
      const double lineH =
          k * c.rowSpace + (fm.ascent() + fm.descent()) * kTwipsPerInch / device.logicalDpiY();
      if (layoutAt(size).lineCount * lineH <= k * c.height)
        break;
    }
  }
  if (c.style == 1) { // where the one line goes follows from the size alone
    TextRecordLayout out;
    out.lineCount = 1;
    out.fontSize = last;
    return out;
  }
  if (c.fontSize * c.zoom < 1)
    return {};
  return layoutAt(last);
}

// Texts shrunk to one line and wrapped texts shrunk to their box's height,
// over faces, boxes, sizes, spacing and zooms, with the surface keeping its
// figures from case to case as the preview does: each ends at the size the
// plain loop ends at, with the same lines in the same places.
TEST(ShrinkSizes, TextsShrinkToTheSizesAndLinesOfThePlainLoop) {
  const QStringList families = {QStringLiteral("Arial"), QStringLiteral("宋体"),
                                QStringLiteral("Times New Roman")};
  const QStringList texts = {
      QStringLiteral("Payment for goods delivered, invoice 1007 of May AVAWToYo"),
      QStringLiteral("中国工商银行股份有限公司北京分行营业部"),
      QStringLiteral("货款 ¥1,250.00 元 Ta Yo"),
      QStringLiteral("AB\r\nCD\r\n\r\nEF long line"),
      QStringLiteral("12345678.90"),
  };
  const QImage screen = deviceAt(96);
  const QImage coarse = deviceAt(72); // the two smallest sizes measure alike here
  int cases = 0;
  MeasuringSurface::forgetMeasurements();
  const auto check = [&](const ShrinkCase &c, const QImage &device) {
    MeasuringSurface surface(&device);
    const TextRecordLayout kept = BillPageRenderer::layoutText(recordFor(c), surface, c.zoom, 0, 0);
    const TextRecordLayout plain = plainShrink(c, device);
    ++cases;
    ASSERT_EQ(kept.fontSize, plain.fontSize) << describe(c);
    ASSERT_EQ(kept.lineCount, plain.lineCount) << describe(c);
    if (c.style == 1)
      return;
    ASSERT_EQ(kept.pieces.size(), plain.pieces.size()) << describe(c);
    for (qsizetype i = 0; i < kept.pieces.size(); ++i) {
      ASSERT_EQ(kept.pieces[i].text, plain.pieces[i].text) << describe(c) << " piece " << i;
      ASSERT_EQ(kept.pieces[i].box, plain.pieces[i].box) << describe(c) << " piece " << i;
    }
  };
  for (const QString &family : families)
    for (const QString &text : texts)
      for (const double zoom : {0.5, 1.0, 2.0})
        for (const float colSpace : {0.f, 0.8f}) {
          for (const float width : {12.f, 45.f})
            for (const float fontSize : {9.f, 14.f, 24.f})
              ASSERT_NO_FATAL_FAILURE(
                  check({family, text, width, 8, fontSize, colSpace, 0, zoom, 1}, screen));
          // Wrapped texts cost the plain loop a whole layout at every size.
          if (zoom < 1)
            continue;
          for (const float width : {12.f, 45.f})
            for (const float height : {3.f, 12.f})
              ASSERT_NO_FATAL_FAILURE(check(
                  {family, text, width, height, 10, colSpace, colSpace > 0 ? 1.5f : 0, zoom, 2}, screen));
        }
  // Not even one line fits at the smallest size: its lines are drawn whole.
  for (const QString &family : families)
    for (const QString &text : texts)
      ASSERT_NO_FATAL_FAILURE(check({family, text, 12, 0.3f, 10, 0, 0, 1, 2}, coarse));
  EXPECT_EQ(cases, 795);
}

} // namespace
} // namespace tq
