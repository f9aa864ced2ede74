#include "pdf_words.h"
#include "support/temp_folder.h"

#include "print/preview/bill_page_renderer.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace tq {
namespace {

// On a PDF printer a line that comes again is drawn from the glyphs it was
// shaped into once: the file must hold exactly what drawing it as text writes,
// glyphs, places and font subsets, for any script and face, upright or
// turned, the first time and from the kept glyphs after, with the fonts
// taking turns. Lines whose drawing as text does more stay text.
TEST(PrintedLines, DrawnFromKeptGlyphsWriteWhatTheyWriteAsText) {
  struct Face {
    const char *family;
    int pixelSize, stretch;
    bool bold, underline;
  } faces[] = {
      {"Liberation Sans", 160, 100, false, false}, {"DejaVu Sans", 145, 80, true, false},
      {"AR PL UMing CN", 168, 100, false, false},  {"Liberation Serif", 879, 130, false, false},
      {"Liberation Sans", 160, 100, false, true}, // underlined: text
  };
  struct Line {
    QString text;
    bool glyphs; // drawn from glyphs in a face without decorations
  };
  const QList<Line> lines{
      {QStringLiteral("0"), true},
      {QStringLiteral("¥1,234.56"), true},
      {QStringLiteral("AVATAR To Wa"), true}, // kerned pairs
      {QStringLiteral("  spaced  "), true},
      {QStringLiteral("收款人：张三"), true},
      {QStringLiteral("金额 Amount 壹万元整"), true}, // a face and its fallback
      {QStringLiteral("שלום abc"), false},
      {QStringLiteral("a\tb"), false},
      {QString::fromUtf8("\xF0\xA0\x80\x80x"), false}, // beyond the basic plane
  };
  test::TempFolder folder;
  const auto print = [&](const QString &pdf, bool kept) {
    QPdfWriter writer(pdf);
    QPainter p(&writer);
    for (int page = 0; page < 3; ++page) {
      if (page > 0)
        writer.newPage();
      QTransform t;
      if (page == 2)
        t.translate(2000, 3000).rotate(-30);
      t.scale(1.0 / 12, 1.0 / 12);
      p.setWorldTransform(t);
      for (const Face &f : faces)
        for (qsizetype i = 0; i < lines.size(); ++i) {
          QFont font(QString::fromLatin1(f.family));
          font.setPixelSize(f.pixelSize);
          font.setStretch(f.stretch);
          font.setBold(f.bold);
          font.setUnderline(f.underline);
          p.setFont(font);
          const QPointF at(1200.37 + 90 * double(i), 2400.81 + 2100 * double(i));
          if (!kept) {
            p.drawText(at, lines[i].text);
            continue;
          }
          // The first time as text, after that from its glyphs.
          EXPECT_EQ(BillPageRenderer::drawTextLine(p, at, lines[i].text),
                    page > 0 && lines[i].glyphs && !f.underline)
              << lines[i].text.toStdString() << " in " << f.family;
        }
    }
  };
  const QString asText = folder.file(QStringLiteral("text.pdf"));
  const QString fromGlyphs = folder.file(QStringLiteral("glyphs.pdf"));
  print(asText, false);
  print(fromGlyphs, true);
  const QList<QByteArray> expected = test::pdfStreams(asText);
  const QList<QByteArray> got = test::pdfStreams(fromGlyphs);
  ASSERT_EQ(got.size(), expected.size());
  ASSERT_GE(expected.size(), 3);
  for (qsizetype i = 0; i < expected.size(); ++i) {
    // Told by the first line that differs.
    const QList<QByteArray> want = expected[i].split('\n'), have = got[i].split('\n');
    qsizetype at = 0;
    while (at < want.size() && at < have.size() && want[at] == have[at])
      ++at;
    EXPECT_EQ(have.size(), want.size()) << "stream " << i;
    if (at < want.size() && at < have.size())
      ADD_FAILURE() << "stream " << i << " line " << at << ": " << have[at].toStdString()
                    << " where text writes " << want[at].toStdString();
  }
}

} // namespace
} // namespace tq
