/*
 * Draws bill records through PreviewEngine and BillPageRenderer and checks where they land. Two
 * tests print to a PDF, have pdftotext read the words back and compare their positions in
 * millimetres with the records or with a fresh layoutText. The others compare layouts to the bit,
 * check a preview's size, or compare two pages drawn by one painter pixel by pixel. A PDF can be
 * read only after its painter has ended, so printing sits in an inner scope. Setting TQ_GRAB_DIR
 * keeps copies of the sample pages.
 */
#include "bill_page_fixture.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::textRecord;

// A bill page with every kind of record; texts sit where the 1/96-inch grid
// falls within 0.05 mm of their millimetres (50 mm is 189 units).
void fillSamplePage(PreviewEngine &engine, const QImage &stamp) {
  // The order of the texts matters: tests fetch "Bottom" as texts()[3] and "XYZ" as texts()[4],
  // and pick "Left" or "Right" through SelTextIndex 0 or 1. Add new texts at the end.
  engine.PageCount = 1;
  TextRecord r = textRecord(QStringLiteral("Left"), 50, 50, 100, 10);
  r.CtlName = QStringLiteral("付款人");
  engine.DrawText(r);
  r = textRecord(QStringLiteral("Right"), 50, 100, 100, 10);
  r.AlignHorizontal = 1;
  r.CtlName = QStringLiteral("金额");
  engine.DrawText(r);
  r = textRecord(QStringLiteral("Centre"), 0, 150, 100, 10);
  r.AlignHorizontal = 2;
  engine.DrawText(r);
  r = textRecord(QStringLiteral("Bottom"), 5, 180, 100, 20);
  r.AlignVertical = 1;
  r.FontName = QStringLiteral("Times New Roman");
  r.FontSize = 14;
  engine.DrawText(r);
  r = textRecord(QStringLiteral("XYZ"), 5, 250, 100, 10);
  r.ColSpace = 3;
  engine.DrawText(r);
  r = textRecord(QStringLiteral("转账支票"), 100, 20, 60, 10);
  r.FontName = QStringLiteral("宋体");
  r.FontSize = 16;
  r.FontBold = true;
  engine.DrawText(r);
  // With the box flag set, the third and fourth values are width and height, so this rectangle
  // runs from 45,45 to 155,60 mm. In the two calls below, without the flag, they are the end
  // point.
  engine.DrawLine(45, 45, 110, 15, 0, 0, 1, true, 0, 0, QString(), 0);
  engine.DrawLine(45, 70, 155, 70, 0xFF0000, 1, 1, false, 0, 0, QString(), 0);
  engine.DrawLine(45, 75, 155, 75, 0, 0, 3, false, 0, 0, QString(), 0);
  engine.DrawCircle(160, 95, 170, 105, 12, false, 0x0000FF, 0, 0, QString(), 0);
  engine.DrawPicture(stamp, 160, 40, 30, 20, 0, 0, QStringLiteral("印章"), 0);
}

QImage stampPicture() {
  QImage stamp(120, 80, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before anything is drawn.
  stamp.fill(Qt::white);
  QPainter p(&stamp);
  p.setPen(QPen(Qt::red, 6));
  p.drawEllipse(QRect(10, 5, 100, 70));
  p.drawLine(30, 40, 90, 40);
  return stamp;
}

struct PdfWord {
  QString text;
  double left, top, right; // mm
};

// Asks pdftotext for word boxes on standard output and picks them out with a pattern. If the
// program cannot start or finds no text, the list is empty, which the callers report as missing
// words or a wrong count. Text comes back as escaped in the markup, so keep characters such as &
// out of the sample texts.
QList<PdfWord> pdfWords(const QString &pdf) {
  QProcess run;
  run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  run.waitForFinished(30000);
  const QString html = QString::fromUtf8(run.readAllStandardOutput());
  static const QRegularExpression word(QString::fromLatin1(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
  QList<PdfWord> out;
  // pdftotext gives points, 72 to the inch: an xMin of 141.73 becomes 50.0 mm.
  const double mmPerPoint = 25.4 / 72;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out.append({m.captured(4), m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint,
                m.captured(3).toDouble() * mmPerPoint});
  }
  return out;
}

// Layout boxes on paper are in 1/96 inch: 189 units give 50.006 mm.
double unitsToMm(double units) {
  return units * 25.4 / 96;
}

TEST(BillPaper, TextOnPaperSitsWithinAFiftiethOfAMillimetreOfItsRecordsAtAnyPrinterResolution) {
  const QImage stamp = stampPicture();
  for (const int dpi : {300, 1200}) {
    SCOPED_TRACE(dpi);
    test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("bill.pdf"));
    PreviewEngine engine;
    fillSamplePage(engine, stamp);
    engine.ModifyNote = true; // frames print black; they must not disturb the text
    engine.SelTextIndex = 0;
    {
      // Leaving this scope destroys the painter before the writer, which finishes the file that
      // pdfWords reads below.
      QPdfWriter pdf(file);
      pdf.setResolution(dpi);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      // The painter's origin is the corner inside the margins, while pdftotext counts from the
      // corner of the sheet. With any margin here the two would differ by it.
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter(&pdf);
      BillPageRenderer::useLogicalUnits(painter);
      MeasuringSurface surface(&pdf);
      BillPageRenderer::RenderBillPage(engine, painter, surface, true);
    }
    // The copy is made before the checks, so a failing page can still be looked at. QFile::copy
    // does not overwrite, so a page already in the folder stays.
    if (const QString dir = qEnvironmentVariable("TQ_GRAB_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
      QFile::copy(file, QDir(dir).filePath(QStringLiteral("bill_sample_page_%1dpi.pdf").arg(dpi)));
    const QList<PdfWord> words = pdfWords(file);
    // Returns the first word with exactly this text. A missing word is reported and comes back
    // with zero positions, so the test goes on. ASSERT macros cannot be used here, because they
    // return nothing and the lambda returns a word.
    const auto find = [&](const QString &text) {
      for (const PdfWord &w : words)
        if (w.text == text)
          return w;
      ADD_FAILURE() << "no word " << text.toStdString();
      return PdfWord{};
    };
    // At 300 dpi one dot is 0.085 mm, so text a whole dot off its place already fails.
    constexpr double kTolerance = 0.05;

    // Against the records themselves.
    EXPECT_NEAR(find(QStringLiteral("Left")).left, 50, kTolerance);
    EXPECT_NEAR(find(QStringLiteral("Left")).top, 50, kTolerance);
    // A right-aligned text ends at X plus Width: 50 + 100 = 150 mm.
    EXPECT_NEAR(find(QStringLiteral("Right")).right, 150, kTolerance);
    EXPECT_NEAR(find(QStringLiteral("Right")).top, 100, kTolerance);
    const PdfWord centre = find(QStringLiteral("Centre"));
    EXPECT_NEAR((centre.left + centre.right) / 2, 50, kTolerance);
    EXPECT_NEAR(centre.top, 150, kTolerance);
    EXPECT_NEAR(find(QStringLiteral("转账支票")).left, 100, kTolerance);

    // Against the layout of the records on the same paper: bottom-aligned
    // lines and spaced characters.
    QPdfWriter measure(folder.file(QStringLiteral("measure.pdf")));
    // Nothing is drawn with this writer; it only lends its resolution to the measuring, which must
    // match the printed file's.
    measure.setResolution(dpi);
    MeasuringSurface surface(&measure);
    const TextRecordLayout bottom = BillPageRenderer::layoutText(engine.texts()[3], surface, 1, 0, 0, true);
    EXPECT_NEAR(find(QStringLiteral("Bottom")).top, unitsToMm(bottom.pieces[0].box.top), kTolerance);
    EXPECT_NEAR(find(QStringLiteral("Bottom")).left, unitsToMm(bottom.pieces[0].box.left), kTolerance);
    const TextRecordLayout spaced = BillPageRenderer::layoutText(engine.texts()[4], surface, 1, 0, 0, true);
    // ColSpace gives each character its own piece, and the 3 mm gaps make pdftotext see X, Y and Z
    // as separate words.
    ASSERT_EQ(spaced.pieces.size(), 3);
    for (const TextPiece &piece : spaced.pieces)
      EXPECT_NEAR(find(piece.text).left, unitsToMm(piece.box.left), kTolerance) << piece.text.toStdString();
  }
}

// A text shrunk to one line keeps its breaks: one block whose lines stand
// one font line apart, each from the box's left.
TEST(BillPaper, AShrunkTextWithABreakPrintsAsOneBlockOfLines) {
  test::TempFolder folder;
  const QString file = folder.file(QStringLiteral("block.pdf"));
  PreviewEngine engine;
  engine.PageCount = 1;
  TextRecord r = textRecord(QStringLiteral("AB\r\nCD\nEF"), 20.2, 30.3, 60, 10);
  r.TextStyle = 1;
  engine.DrawText(r);
  double lineMm = 0;
  {
    QPdfWriter pdf(file);
    pdf.setResolution(1200);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&pdf);
    BillPageRenderer::useLogicalUnits(painter);
    MeasuringSurface surface(&pdf);
    BillPageRenderer::RenderBillPage(engine, painter, surface, true);
    // The surface still has the font the text was laid out in, so this is the height of one of its
    // lines. Heights come in twips, 56.6929 to the millimetre: 270 twips would be 4.76 mm.
    lineMm = surface.textHeight(QStringLiteral("H")) / 56.6929;
  }
  const QList<PdfWord> words = pdfWords(file);
  ASSERT_EQ(words.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(words[i].text, QStringList({"AB", "CD", "EF"})[i]);
    EXPECT_NEAR(words[i].left, 20.2, 0.05) << i;
    EXPECT_NEAR(words[i].top, 30.3 + i * lineMm, 0.05) << i;
  }
}

// A run prints the same texts at many places: a layout found again for a
// text elsewhere is, to the bit, the layout of the text at its own place,
// and leaves the surface's font as that layout does.
TEST(BillPaper, TextLaidOutAgainElsewhereOnPaperIsItsOwnLayoutThere) {
  // Never drawn on; it only supplies a resolution for the measuring.
  QImage fine(1, 1, QImage::Format_RGB32);
  fine.setDotsPerMeterX(47244); // 1200 dpi
  fine.setDotsPerMeterY(47244);
  TextRecord wrapped = textRecord(QStringLiteral("收款人 Payee of a long name"), 10, 10, 30, 12);
  TextRecord shrunk = textRecord(QStringLiteral("上列款项请从我账户内支付"), 10, 10, 25, 6);
  shrunk.TextStyle = 1;
  TextRecord spaced = textRecord(QStringLiteral("123456.78"), 10, 10, 60, 8);
  spaced.ColSpace = 2.5;
  spaced.AlignHorizontal = 1;
  TextRecord centred = textRecord(QStringLiteral("二〇二四年\r\n五月"), 10, 10, 40, 20);
  centred.TextStyle = 2;
  centred.AlignVertical = 2;
  centred.AlignHorizontal = 2;
  centred.RowSpace = 1.5;
  // The second place adds up to 123.4 + 0.3 + 7.25 = 130.95 mm across. Such fractions show a
  // difference in the last bits if the shifts are added in another order.
  const struct {
    float x, y;
    double moveX, moveY;
    float left, top;
  } places[] = {{10, 10, 0, 0, 0, 0}, {123.4f, 56.7f, 0.3, -0.2, 7.25f, -3.5f}, {0.1f, 199.9f, 0, 0, 10, 10}};
  for (const QPaintDevice *device :
       {static_cast<const QPaintDevice *>(nullptr), static_cast<const QPaintDevice *>(&fine)}) {
    for (TextRecord r : {wrapped, shrunk, spaced, centred}) {
      for (const auto &p : places) {
        r.X = p.x;
        r.y = p.y;
        r.MoveX = p.moveX;
        r.MoveY = p.moveY;
        // Both surfaces are new for each place, so a font left by an earlier layout cannot hide
        // one that was not set.
        MeasuringSurface own(device), again(device);
        const TextRecordLayout expected = BillPageRenderer::layoutText(r, own, 1.5, p.left, p.top, true);
        const TextRecordLayout found = BillPageRenderer::layoutTextOnPaper(r, again, 1.5, p.left, p.top);
        ASSERT_EQ(found.pieces.size(), expected.pieces.size()) << r.Text.toStdString();
        for (qsizetype i = 0; i < found.pieces.size(); ++i) {
          EXPECT_EQ(found.pieces[i].text, expected.pieces[i].text);
          EXPECT_EQ(found.pieces[i].box, expected.pieces[i].box) << r.Text.toStdString() << " piece " << i;
          EXPECT_EQ(found.pieces[i].align, expected.pieces[i].align);
        }
        EXPECT_EQ(found.lineCount, expected.lineCount);
        EXPECT_EQ(found.fontSize, expected.fontSize);
        // deviceFont takes the font from the surface after a layout, so equal boxes alone would
        // not ensure equal glyphs.
        EXPECT_EQ(again.font(), own.font()) << r.Text.toStdString();
        EXPECT_EQ(again.fontSize(), own.fontSize());
      }
    }
  }
}

TEST(BillPaper, SamplePageAsThePreviewShowsIt) {
  PreviewEngine engine;
  fillSamplePage(engine, stampPicture());
  engine.ModifyNote = true;
  engine.SelTextIndex = 1;
  engine.ZoomScale = 0.75;
  const QImage page = test::renderPage(engine, false, 210, 297);
  // At 96 pixels to the inch, A4 is 793.7 by 1122.5 pixels, which at 0.75 gives 595 by 842.
  EXPECT_EQ(page.size(),
            QSize(qRound(BillPageRenderer::px(210) * 0.75), qRound(BillPageRenderer::px(297) * 0.75)));
  EXPECT_FALSE(test::inkBounds(page, test::isRed).isNull());
  const QString dir = qEnvironmentVariable("TQ_GRAB_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    page.save(QDir(dir).filePath(QStringLiteral("bill_sample_page.png")));
    // The zoom changes only after the checks. This second picture takes in the top 120 mm, so the
    // texts from 150 mm down are left out.
    engine.ZoomScale = 2;
    test::renderPage(engine, false, 210, 120)
        .save(QDir(dir).filePath(QStringLiteral("bill_sample_page_200.png")));
  }
}

// A run draws page after page with one painter: what a page leaves the
// painter in (pens, font, transform) must not move or change the next one.
TEST(BillPaper, APageDrawnAfterAnotherOnTheSamePainterIsDrawnAsOnItsOwn) {
  PreviewEngine engine;
  fillSamplePage(engine, stampPicture());
  engine.ModifyNote = true; // frames too
  engine.SelTextIndex = 0;
  const QImage one = BillPageRenderer::newPreviewPicture(210, 297, 1);
  QImage two(one.width(), 2 * one.height(), one.format());
  // Fonts are measured at the device's resolution, so the double picture must carry that of a
  // single page.
  two.setDotsPerMeterX(one.dotsPerMeterX());
  two.setDotsPerMeterY(one.dotsPerMeterY());
  two.fill(Qt::white);
  {
    QPainter painter(&two);
    MeasuringSurface surface(&two);
    BillPageRenderer::RenderBillPage(engine, painter, surface, true);
    // This shift adds to whatever transform the first page left behind, so a leftover one would
    // move the second page and fail the comparison.
    painter.translate(0, one.height()); // the next page, below
    BillPageRenderer::RenderBillPage(engine, painter, surface, true);
  }
  const QImage first = two.copy(0, 0, one.width(), one.height());
  const QImage second = two.copy(0, one.height(), one.width(), one.height());
  // Two blank halves would also be equal, so the first must have ink.
  EXPECT_NE(test::inkBounds(first), QRect());
  EXPECT_EQ(first, second);
}

} // namespace
} // namespace tq
