#include "bill_page_fixture.h"
#include "pdf_words.h"

#include "platform/ui/units.h"

#include <QFontMetricsF>
#include <functional>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::textRecord;

QStringList pieceTexts(const TextRecordLayout &layout) {
  QStringList out;
  for (const TextPiece &p : layout.pieces)
    out << p.text;
  return out;
}

class BillText : public ::testing::Test {
protected:
  QImage device = BillPageRenderer::newPreviewPicture(100, 100, 1);
  MeasuringSurface surface{&device};
};

TEST_F(BillText, OneLineLandsOnTheTextGridAndItsFrameOnTheGeometricGrid) {
  const TextRecord r = textRecord(QStringLiteral("Hello"), 10, 20, 50, 10);
  const TextRecordLayout layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  ASSERT_EQ(layout.pieces.size(), 1);
  const PageBox box = layout.pieces[0].box;
  // 567, 1134 and 3402 twips divided by 15.
  EXPECT_EQ(box.left, 38);
  EXPECT_EQ(box.top, 76);
  EXPECT_EQ(box.right, 227);
  EXPECT_EQ(box.bottom, qRound((1134 + surface.textHeight(QStringLiteral("H"))) / 15));
  // 37.795 and 226.772 pixels, rounded.
  EXPECT_EQ(BillPageRenderer::textFrame(r, 1, 0, 0), (PageBox{38, 76, 227, 113}));

  // Drawn in adjust mode with the record picked: a red dotted frame along
  // the inside of 38..227, the text's ink starting at the box's left.
  PreviewEngine engine;
  TextRecord named = r;
  named.CtlName = QStringLiteral("收款人");
  engine.DrawText(named);
  engine.ModifyNote = true;
  engine.SelTextIndex = 0;
  const QImage page = test::renderPage(engine);
  EXPECT_EQ(test::inkBounds(page, test::isRed), QRect(QPoint(38, 76), QPoint(226, 112)));
  const QRect text = test::inkBounds(page, test::isBlack);
  EXPECT_GE(text.left(), 38);
  EXPECT_LE(text.left(), 40);
  EXPECT_GE(text.top(), 76);
}

TEST_F(BillText, WrapsAtAnyCharacterAndAtHardBreaks) {
  struct Case {
    const char *text;
    float width;
    QStringList lines;
  } cases[] = {
      {"AB\r\nCD", 80, {"AB", "CD"}},
      {"AB\r\n\r\nCD", 80, {"AB", "", "CD"}},
      // Courier New 12 pt is 2.54 mm a character: three fit into 8 mm.
      {"ABCDEFGH", 8, {"ABC", "DEF", "GH"}},
      {"AB CD EF", 8, {"AB ", "CD ", "EF"}},
      // Not even the first character fits: nothing is drawn.
      {"ABC", 1, {}},
  };
  for (const Case &c : cases) {
    TextRecord r = textRecord(QString::fromLatin1(c.text), 10, 10, c.width, 30);
    r.FontName = QStringLiteral("Courier New");
    const TextRecordLayout layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
    EXPECT_EQ(pieceTexts(layout), c.lines) << c.text;
    EXPECT_EQ(layout.lineCount, c.lines.size()) << c.text;
  }
}

// The wrapping rule as stated: take characters off the end until the rest
// fits, then cut at the first hard break.
QStringList wrapOneCharacterAtATime(const QString &text, double boxWidth,
                                    const std::function<double(const QString &)> &width) {
  QStringList lines;
  QString rest = text;
  while (!rest.isEmpty()) {
    QString cand = rest;
    while (!cand.isEmpty() && width(cand) > boxWidth)
      cand.chop(cand.size() >= 2 && cand.back().isLowSurrogate() ? 2 : 1);
    if (cand.isEmpty())
      break;
    const qsizetype brk = cand.indexOf(QStringLiteral("\r\n"));
    lines << (brk >= 0 ? cand.left(brk) : cand);
    rest = rest.mid(brk >= 0 ? brk + 2 : cand.size());
  }
  return lines;
}

TEST_F(BillText, WrappingFindsTheSameLinesAsTakingOffOneCharacterAtATime) {
  const QString texts[] = {
      QStringLiteral("付款人全称：北京某某贸易有限公司 Account 0123456789"),
      QStringLiteral("Wide WWWW and narrow iiii\r\nmixed 金额 😀😀 lines\r\n\r\nend"),
      QStringLiteral("AV AVA To Ta ffi fl -- kerning pairs and ligatures"),
      // Where the line ends is far from where the whole text's width puts it.
      QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiWWWWWWWWWWWWWWWW..........WWWWWWWWWW"),
  };
  for (const QString &text : texts) {
    for (const float width : {3.0f, 9.5f, 25.0f, 61.0f, 200.0f}) {
      for (const float colSpace : {0.0f, 0.7f}) {
        TextRecord r = textRecord(text, 0, 0, width, 10);
        r.FontName = QStringLiteral("宋体");
        r.ColSpace = colSpace;
        const TextRecordLayout layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
        const double k = kTextLayoutTwipsPerMm;
        const auto measure = [&](const QString &s) {
          if (colSpace <= 0)
            return surface.textWidth(s);
          double sum = 0;
          for (qsizetype i = 0; i < s.size(); ++i) {
            const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            sum += surface.textWidth(s.mid(i, n)) + k * colSpace;
            i += n - 1;
          }
          return sum;
        };
        const QStringList expected = wrapOneCharacterAtATime(text, k * width, measure);
        EXPECT_EQ(layout.lineCount, expected.size()) << text.toStdString() << " in " << width;
        if (colSpace <= 0) {
          EXPECT_EQ(pieceTexts(layout), expected) << text.toStdString() << " in " << width;
        }
      }
    }
  }
}

// Font sizes come in whole pixels and widths do not scale with the zoom: a
// wrapped text still breaks at every zoom where it breaks on paper, and a
// shrunk one keeps the size it has there.
TEST_F(BillText, WrappedLinesBreakAtEveryZoomAsOnPaper) {
  const QString texts[] = {
      QStringLiteral("付款人全称：北京某某贸易有限公司 Account 0123456789 摘要 Cheque payment for rent"),
      QStringLiteral("AV AVA To Ta ffi fl -- kerning pairs and ligatures, Wide WWWW and narrow iiii"),
  };
  for (const QString &text : texts) {
    for (const float width : {9.5f, 23.0f, 41.0f, 61.0f}) {
      for (const int style : {0, 2}) {
        for (const float colSpace : {0.0f, 0.3f}) {
          TextRecord r = textRecord(text, 0, 0, width, style == 2 ? 12 : 60);
          r.FontName = QStringLiteral("宋体");
          r.FontSize = 10.5f;
          r.TextStyle = style;
          r.ColSpace = colSpace;
          const TextRecordLayout paper = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
          for (const double zoom : {0.5, 0.75, 1.25, 1.5, 2.0}) {
            const TextRecordLayout shown = BillPageRenderer::layoutText(r, surface, zoom, 0, 0);
            const auto trace = testing::Message()
                               << text.left(8).toStdString() << " in " << width << " style " << style
                               << " spacing " << colSpace << " at " << zoom;
            EXPECT_EQ(pieceTexts(shown), pieceTexts(paper)) << trace;
            EXPECT_DOUBLE_EQ(shown.fontSize, paper.fontSize * zoom) << trace;
          }
        }
      }
    }
  }
}

TEST_F(BillText, TurnedTextRunsUpFromItsTopLeftCorner) {
  PreviewEngine engine;
  TextRecord r = textRecord(QStringLiteral("ABCDEFGH"), 20, 60, 50, 10);
  r.TextAngle = 90;
  engine.DrawText(r);
  const QRect ink = test::inkBounds(test::renderPage(engine));
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.height(), 3 * ink.width());
  EXPECT_LE(ink.bottom(), qRound(kTextLayoutTwipsPerMm * 60 / 15) + 1);
  EXPECT_GE(ink.left(), qRound(kTextLayoutTwipsPerMm * 20 / 15) - 1);
}

TEST_F(BillText, BlockIsPlacedInTheBoxByItsVerticalAlignment) {
  const double k = kTextLayoutTwipsPerMm;
  TextRecord r = textRecord(QStringLiteral("A\r\nB\r\nC"), 10, 10, 50, 20);
  r.RowSpace = 1;
  r.AlignVertical = 1;
  TextRecordLayout layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  const double lineH = k * 1 + surface.textHeight(QStringLiteral("H"));
  ASSERT_EQ(layout.pieces.size(), 3);
  // The last line's bottom (with its row space) touches the box's bottom.
  EXPECT_EQ(layout.pieces[2].box.top, qRound((k * 30 - lineH) / 15));
  EXPECT_EQ(layout.pieces[0].box.top, qRound((k * 30 - 3 * lineH) / 15));

  r.AlignVertical = 2;
  layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_EQ(layout.pieces[0].box.top, qRound((k * 10 + (k * 20 - 3 * lineH) / 2) / 15));

  // Lines that need more height than the box start above its top.
  r.AlignVertical = 1;
  r.Height = 2;
  layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_LT(layout.pieces[0].box.top, qRound(k * 10 / 15));
}

TEST_F(BillText, ShrinkingStylesAndValuesThatDrawNothing) {
  const QString text = QStringLiteral("A rather long line of text");
  // 1: shrinks in quarter points until the whole text fits the width.
  TextRecord r = textRecord(text, 10, 10, 40, 10);
  r.TextStyle = 1;
  TextRecordLayout layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_EQ(pieceTexts(layout), QStringList{text});
  EXPECT_LT(layout.fontSize, 12);
  EXPECT_EQ(std::fmod(layout.fontSize, 0.25), 0);
  EXPECT_LE(surface.textWidth(text), kTextLayoutTwipsPerMm * 40);
  surface.setFontSize(layout.fontSize + 0.25);
  EXPECT_GT(surface.textWidth(text), kTextLayoutTwipsPerMm * 40);

  // Too narrow even at 1 point: one line at the smallest size tried.
  r.Width = 1;
  layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_EQ(pieceTexts(layout), QStringList{text});
  EXPECT_EQ(layout.fontSize, 1);

  // 2: wraps and shrinks until every line fits the height.
  r = textRecord(text, 10, 10, 20, 6);
  r.TextStyle = 2;
  layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_GT(layout.lineCount, 1);
  EXPECT_LT(layout.fontSize, 12);
  EXPECT_LE(layout.lineCount * surface.textHeight(QStringLiteral("H")), kTextLayoutTwipsPerMm * 6);

  // A size already below 1 point tries no size and draws nothing; the
  // preview shows the lines the paper has, at any zoom.
  r.FontSize = 0.75f;
  layout = BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_TRUE(layout.pieces.isEmpty());
  EXPECT_EQ(layout.fontSize, 0.75);
  r.FontSize = 3;
  layout = BillPageRenderer::layoutText(r, surface, 0.25, 0, 0);
  EXPECT_EQ(layout.lineCount, BillPageRenderer::layoutText(r, surface, 1, 0, 0).lineCount);

  r = textRecord(text, 10, 10, 80, 10);
  r.TextStyle = 3;
  EXPECT_TRUE(BillPageRenderer::layoutText(r, surface, 1, 0, 0).pieces.isEmpty());
  r.TextStyle = 0;
  r.AlignHorizontal = 3;
  EXPECT_TRUE(BillPageRenderer::layoutText(r, surface, 1, 0, 0).pieces.isEmpty());
}

TEST_F(BillText, SpacedCharactersRunOnTheirMeasuredWidthsPlusTheSpacing) {
  const double k = kTextLayoutTwipsPerMm;
  TextRecord r = textRecord(QStringLiteral("1W.5"), 10, 10, 50, 10);
  r.ColSpace = 1;
  r.MoveX = 2;
  const TextRecordLayout left = BillPageRenderer::layoutText(r, surface, 1, 3, 0);
  ASSERT_EQ(left.pieces.size(), 4);
  double x = 0;
  double lineW = 0;
  for (const QChar c : r.Text)
    lineW += surface.textWidth(QString(c)) + k;
  for (int j = 0; j < 4; ++j) {
    const TextPiece &p = left.pieces[j];
    EXPECT_EQ(p.text, r.Text.mid(j, 1));
    EXPECT_EQ(p.box.left, qRound((x + k * 15) / 15)) << j; // X + MoveX + LeftMargin
    EXPECT_EQ(p.box.right, qRound((x + k * 50 - lineW + k * 15) / 15)) << j;
    x += surface.textWidth(r.Text.mid(j, 1)) + k;
  }
  // Right alignment ends every character at its rectangle's right edge,
  // which runs with the characters: the line ends at the box's right.
  r.AlignHorizontal = 1;
  const TextRecordLayout right = BillPageRenderer::layoutText(r, surface, 1, 3, 0);
  EXPECT_EQ(right.pieces.back().box.right,
            qRound((x - surface.textWidth(QStringLiteral("5")) - k + k * 50 - lineW + k * 15) / 15));
}

TEST_F(BillText, DeviceFontHeightsAreInNinetySixthsOfAnInchAtTheZoom) {
  struct Case {
    float fontSize;
    double zoom;
    float fontHeight;
    int pixelSize;
  } cases[] = {
      {9, 1, 0, 12},   // 9 pt at 96 per inch
      {9, 1.5, 0, 19}, // 13.5 pt rounds to 14 (halves to even), 18.67 units
      {10, 0.5, 0, 7}, // 5 pt
      {12, 0.75, 0, 12},
  };
  for (const Case &c : cases) {
    TextRecord r = textRecord(QStringLiteral("x"), 0, 0, 10, 10);
    r.FontSize = c.fontSize;
    r.FontHeight = c.fontHeight;
    BillPageRenderer::layoutText(r, surface, c.zoom, 0, 0);
    EXPECT_EQ(BillPageRenderer::deviceFont(r, surface, c.zoom).pixelSize(), c.pixelSize)
        << c.fontSize << " at " << c.zoom;
  }

  // A FontHeight is the character cell: lines are laid out for 9 points,
  // the glyphs drawn 30 units tall.
  TextRecord r = textRecord(QStringLiteral("x"), 0, 0, 10, 10);
  r.FontSize = 9;
  r.FontHeight = 30;
  r.FontWidth = 20;
  BillPageRenderer::layoutText(r, surface, 1, 0, 0);
  EXPECT_EQ(surface.fontSize(), 9);
  const QFont font = BillPageRenderer::deviceFont(r, surface, 1);
  const QFontMetricsF fm(font);
  EXPECT_NEAR(fm.ascent() + fm.descent(), 30, 1);
  EXPECT_NEAR(fm.averageCharWidth(), 20, 1.5);
}

// On paper a font is drawn at its exact size: sizes in sixteenths of a point
// (the shrinking steps among them) come out whole in twelfths of a unit; any
// other size in sixty-fourths, as near as they come.
TEST_F(BillText, PaperFontsAreDrawnAtTheirExactSize) {
  struct Case {
    float fontSize;
    double unitsPerPixel;
    int pixelSize;
  } cases[] = {
      {10, 1.0 / 12, 160},     // 13.33 units
      {10.5, 1.0 / 12, 168},   // 14 units
      {7.25, 1.0 / 12, 116},   // a shrinking step
      {9.0625, 1.0 / 12, 145}, // a sixteenth
      {10.3f, 1.0 / 64, 879},  // 13.73 units: 878.93 sixty-fourths
  };
  for (const Case &c : cases) {
    TextRecord r = textRecord(QStringLiteral("x"), 0, 0, 10, 10);
    r.FontSize = c.fontSize;
    BillPageRenderer::layoutText(r, surface, 1, 0, 0, true);
    double unitsPerPixel = 0;
    const QFont font = BillPageRenderer::deviceFont(r, surface, 1, true, &unitsPerPixel);
    EXPECT_EQ(unitsPerPixel, c.unitsPerPixel) << c.fontSize;
    EXPECT_EQ(font.pixelSize(), c.pixelSize) << c.fontSize;
    EXPECT_NEAR(font.pixelSize() * unitsPerPixel, double(c.fontSize) * 96 / 72, unitsPerPixel / 2)
        << c.fontSize;
  }
}

} // namespace
} // namespace tq
