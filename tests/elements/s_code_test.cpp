/*
 * Creates SCode elements through the registry, sets them up by property name, and checks the QR
 * codes and barcodes they draw. Pictures are judged in three ways: read back with zbar, compared
 * pixel for pixel with QPainter's unsmoothed drawing, or tested for being one flat colour. A
 * change of CodeType or Value shows in the next picture without more ado, while settings such as
 * ShowData wait for a redraw, so the order of the property calls matters throughout. ScriptedUi
 * collects the messages an element raises, which lets the tests count refusals as well as read
 * their text.
 */
#include "elements/element_registry.h"
#include "elements/picture_code/code_page.h"
#include "elements/picture_code/module_stretch.h"
#include "elements/picture_code/s_code.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/wait.h"
#include "zbar_reader.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace tq {
namespace {

// Compared whole with the message shown, so it must match the element's text character for
// character.
const QString kQrError = QStringLiteral("生成二维码错误，请检查版本等参数是否正确！");

// The cast is unchecked, so the name must stay registered to SCode. The returned pointer owns the
// element although it is created on a container: callers declare the container first, so the
// element is destroyed before it, and the container, which as a QWidget deletes the children it
// still has, finds nothing left to delete twice.
std::unique_ptr<SCode> makeCode(QWidget *container, int w, int h) {
  std::unique_ptr<SCode> code(static_cast<SCode *>(ElementRegistry::instance().create(
      QStringLiteral("TalvorQuorvex.SCode"), container, QStringLiteral("码_Name"))));
  code->Move(10, 10, w, h);
  return code;
}

// Compares every pixel with the top left one, so an area of any single colour counts as blank,
// whatever the back colour. The image must have at least one pixel, because (0, 0) is read before
// the loops.
bool blank(const QImage &image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first)
        return false;
  return true;
}

TEST(SCode, CreatedByNameWithItsInitialValues) {
  QWidget container;
  auto code = makeCode(&container, 320, 120);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->objectName(), QStringLiteral("码_Name"));
  EXPECT_EQ(code->property("CodeType").toInt(), 0);
  EXPECT_EQ(code->property("style").toInt(), 0);
  EXPECT_EQ(code->property("ShowData").toBool(), true);
  EXPECT_EQ(code->property("ECLevel").toInt(), 1);
  EXPECT_EQ(code->property("Code").toInt(), 1);
  EXPECT_EQ(code->property("QuietZone").toInt(), 2);
  EXPECT_EQ(code->property("BackColor").toInt(), 0);
  EXPECT_EQ(code->property("ForeColor").toInt(), 0);
  EXPECT_EQ(code->property("Value").toString(), QString());

  // A change of type puts in a value of that type's own, even over the value the previous type put
  // in, and the new picture is there without a Refresh.
  code->setProperty("CodeType", 1);
  EXPECT_EQ(code->Value(), QStringLiteral("4901234567894"));
  EXPECT_EQ(test::zbarReadOne(code->Image(), 1), QStringLiteral("4901234567894"));
  code->setProperty("CodeType", 0);
  EXPECT_EQ(code->Value(), QStringLiteral("TalvorQuorvex"));
  EXPECT_EQ(test::zbarReadOne(code->Image(), 1), QStringLiteral("TalvorQuorvex"));
}

// Every symbology drawn by the element, stretched over its area, still reads.
TEST(SCode, EachSymbologyStretchedReadsBack) {
  test::ScriptedUi ui;
  QWidget container;
  container.resize(700, 200);
  // The value given and the text read differ where a check character is added. Style 1 adds the
  // values of A, B and C, 10 + 11 + 12 = 33, which is X, giving ABCX. For 490123456789 the
  // weighted sum is 24 + 3 * 34 = 126, so 4 brings it to 130; for 1234567 the sum is already 60,
  // so the digit is 0.
  const struct {
    int codeType, style;
    const char *value;
    const char *read;
    QSize size;
  } cases[] = {
      {1, 0, "4901234567894", "4901234567894", {330, 120}},
      {1, 0, "ABC", "ABC", {250, 90}},
      {1, 1, "ABC", "ABCX", {300, 100}},
      {1, 2, "490123456789", "4901234567894", {300, 130}},
      {1, 3, "1234567", "12345670", {260, 110}},
      {0, 0, "HELLO WORLD", "HELLO WORLD", {160, 160}},
      {0, 0, "01234567", "01234567", {123, 123}},
      // Stretched unevenly, and under two pixels a module.
      {0, 0, "HELLO WORLD", "HELLO WORLD", {97, 131}},
      {0, 0, "01234567", "01234567", {47, 47}},
      {1, 0, "ABC", "ABC", {413, 57}},
  };
  int n = 0;
  for (const auto &c : cases) {
    auto code = makeCode(&container, c.size.width(), c.size.height());
    // The type goes before the value, because a change of type replaces the value with its own.
    code->setProperty("CodeType", c.codeType);
    code->setProperty("style", c.style);
    code->setProperty("Value", QString::fromLatin1(c.value));
    const QImage image = code->Image();
    // The border takes two pixels on each side, so an element of 330 x 120 leaves a picture of 326
    // x 116.
    EXPECT_EQ(image.size(), c.size - QSize(4, 4));
    EXPECT_EQ(test::zbarReadOne(image, 1), QString::fromLatin1(c.read)) << c.value;
    // Pixel for pixel the symbol stretched whole module by whole module,
    // covering every pixel of the area (red would show through).
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::red);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), expected.size()), code->Symbol());
    painter.end();
    // QImage equality also compares the format, so the expected picture is brought to RGB32 first.
    // The painter has to be ended before that, so that its drawing is complete.
    EXPECT_EQ(image, expected.convertToFormat(QImage::Format_RGB32)) << c.value;
    container.show();
    test::grabWidget(code.get(), QStringLiteral("scode_%1").arg(n++));
  }
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

// The stretch the element draws is the symbol as QPainter draws it
// unsmoothed, for symbols and areas of every shape: modules many pixels
// wide, under a pixel, a line one pixel wide, a barcode's one row, and one
// symbol width at area widths in turn (what the stretch keeps between calls
// must not carry over).
TEST(SCode, ModulesStretchAsPainterDrawsThem) {
  const struct {
    QSize symbol, size;
  } cases[] = {{{25, 25}, {90, 90}}, {{25, 25}, {91, 90}}, {{25, 25}, {300, 301}}, {{29, 29}, {20, 23}},
               {{29, 29}, {1, 29}},  {{29, 29}, {29, 1}},  {{61, 1}, {300, 40}},   {{3, 2}, {17, 5}},
               {{25, 25}, {100, 7}}, {{25, 25}, {98, 7}},  {{1, 1}, {9, 9}},       {{5, 5}, {2, 3}}};
  // A fixed seed gives the same colours on each run, so a failure can be repeated. It lives
  // outside the loop, so the symbols carry on one sequence instead of starting alike.
  unsigned seed = 7;
  for (const auto &c : cases) {
    QImage symbol(c.symbol, QImage::Format_RGB32);
    for (int y = 0; y < symbol.height(); ++y)
      for (int x = 0; x < symbol.width(); ++x) {
        // Unsigned arithmetic wraps at 32 bits by definition. From 7 the first step gives
        // 3429651764, whose top three bytes make the colour (204, 108, 85). The lowest byte is
        // left out because the low bits of such a generator repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        symbol.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 0xff, int(seed >> 8) & 0xff));
      }
    QImage expected(c.size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::red);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), c.size), symbol);
    painter.end();
    const QImage image = stretchModules(symbol, c.size);
    EXPECT_EQ(image, expected.convertToFormat(QImage::Format_RGB32))
        << c.symbol.width() << " to " << c.size.width();
    EXPECT_TRUE(stretchesModules(image, symbol));
    // A line made alone is that line of the whole.
    for (const int y : {0, c.size.height() / 2, c.size.height() - 1}) {
      std::vector<QRgb> line(std::size_t(c.size.width()));
      ASSERT_TRUE(stretchModulesLine(symbol, c.size, y, line.data()));
      // The bytes are compared whole, so the line must also carry the same unused top byte as the
      // RGB32 picture, not just the same colours.
      EXPECT_EQ(std::memcmp(line.data(), image.constScanLine(y), line.size() * sizeof(QRgb)), 0) << y;
    }
    // Two symbols stretch alike exactly when their stretches are equal,
    // a changed module under no pixel's centre changing nothing.
    for (const QPoint at : {QPoint(0, 0), QPoint(c.symbol.width() / 2, c.symbol.height() / 2),
                            QPoint(c.symbol.width() - 1, c.symbol.height() - 1)}) {
      QImage other = symbol.copy();
      // Inverting changes all three colour channels, so the module differs from the original
      // whatever its random colour was.
      other.setPixel(at, ~other.pixel(at));
      // Both answers are right at times. With 29 x 29 drawn at 1 x 29, the one column has its
      // centre at 14.5 and takes module column 14: changing (14, 14) alters the stretch, while
      // changing (0, 0) or (28, 28) does not.
      EXPECT_EQ(sameStretch(symbol, other, c.size), stretchModules(other, c.size) == image)
          << c.symbol.width() << " to " << c.size.width();
    }
    // The copy has pixels of its own, so the answer must come from the contents and not from the
    // two images sharing data.
    EXPECT_TRUE(sameStretch(symbol, symbol.copy(), c.size));
  }
}

// A code's stretched picture is made only when something reads or paints
// the surface, and then is exactly the symbol stretched; a value that
// clears the surface drops a stretch not made.
TEST(SCode, ItsStretchIsMadeWhenReadOrPaintedAsEverReadersSeeIt) {
  test::ScriptedUi ui;
  QWidget container;
  container.resize(400, 300);
  const QSize size(160, 131); // the surface inside the border: 156 x 127
  const std::function<QImage(SCode &)> readers[] = {
      [](SCode &c) { return c.Image(); },
      [](SCode &c) { return c.PicSource()->image(); },
      [](SCode &c) { return c.property("Image").value<QImage>(); },
      [&container](SCode &c) {
        container.show();
        return c.PicSource()->grab().toImage();
      },
  };
  int n = 0;
  for (const auto &read : readers) {
    // Each reader gets a new element, because the first read uses up the owed stretch and would
    // leave the next reader nothing to trigger.
    auto code = makeCode(&container, size.width(), size.height());
    code->setProperty("Value", QStringLiteral("NO%1").arg(n++));
    QImage symbol;
    QSize owed;
    ASSERT_TRUE(code->owedStretch(&symbol, &owed)) << n;
    EXPECT_EQ(owed, size - QSize(4, 4));
    // Equal cache keys mean that the owed symbol shares its pixels with Symbol() and is not a
    // second encoding.
    EXPECT_EQ(symbol.cacheKey(), code->Symbol().cacheKey());
    // Worked out by the free function, so the element's own surface is still unread when the
    // reader under test runs.
    const QImage want = stretchModules(code->Symbol(), owed);
    EXPECT_EQ(read(*code).convertToFormat(QImage::Format_RGB32), want) << n;
    EXPECT_FALSE(code->owedStretch(&symbol, &owed)) << n; // made once
    EXPECT_EQ(code->Image(), want) << n;
    // A new value owes a new stretch; no value leaves the surface blank.
    code->setProperty("Value", QStringLiteral("AGAIN"));
    EXPECT_TRUE(code->owedStretch(&symbol, &owed));
    code->setProperty("Value", QString());
    code->Refresh();
    EXPECT_FALSE(code->owedStretch(&symbol, &owed));
    EXPECT_TRUE(blank(read(*code))) << n;
  }
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST(SCode, QrTextEncodings) {
  QWidget container;
  auto code = makeCode(&container, 200, 200);
  const QString chinese = QStringLiteral("票据打印二维码");
  code->setProperty("Value", chinese);
  EXPECT_EQ(test::zbarReadOne(code->Image(), 1), chinese);
  // The other encoding is the setting's (GB18030 by default): 2 bytes a character.
  EXPECT_EQ(toCodePage(QStringLiteral("中文"), QStringLiteral("GB18030")), QByteArray("\xD6\xD0\xCE\xC4"));
  // A character with no place in the code page becomes one question mark, and the text around it
  // stays.
  EXPECT_EQ(toCodePage(QStringLiteral("A中"), QStringLiteral("ISO-8859-1")), QByteArray("A?"));
  // Only the presence of a drawing is checked here; the text is not read back in this encoding.
  code->setProperty("Code", 0);
  code->Refresh();
  EXPECT_FALSE(blank(code->Image()));
}

TEST(SCode, RefusalsShowTheirMessageOnceAndLeaveTheAreaBlank) {
  test::ScriptedUi ui;
  // One answer for each of the four messages the test expects by its end.
  for (int i = 0; i < 4; ++i)
    ui.answer(MsgAnswer::Ok);
  QWidget container;
  auto code = makeCode(&container, 200, 100);
  code->setProperty("CodeType", 1);
  code->setProperty("style", 2);
  code->setProperty("Value", QStringLiteral("4901234567894")); // 13 digits for EAN-13
  code->Refresh();
  // The value, a Refresh and this change of size follow one another with the same refused text,
  // yet the list below holds one message: redrawing does not repeat a refusal.
  code->Move(10, 10, 220, 100);
  EXPECT_TRUE(blank(code->Image()));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("需输入12位数字")});

  code->setProperty("style", 1);
  code->setProperty("Value", QStringLiteral("AB#"));
  code->Refresh();
  EXPECT_TRUE(blank(code->Image()));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("An Invalid Character Found in Bar Text"));

  code->setProperty("style", 0);
  code->setProperty("Value", QStringLiteral("票据"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("An Invalid Character Found in Bar Text"));
  // The wording is the same as the last time, but the style and value are new, so the message is
  // raised again and counts as the third.
  EXPECT_EQ(ui.messageTexts().size(), 3);

  code->setProperty("Value", QString()); // an empty Code 128 draws nothing, quietly
  EXPECT_TRUE(blank(code->Image()));
  EXPECT_EQ(ui.messageTexts().size(), 3);

  code->setProperty("CodeType", 0);
  code->setProperty("ver", 1);
  // Version 1 holds at most 17 bytes even at the lowest correction level, and lower-case letters
  // need a byte each, so 40 of them cannot fit.
  code->setProperty("Value", QString(40, QLatin1Char('x')));
  code->Refresh();
  EXPECT_TRUE(blank(code->Image()));
  EXPECT_EQ(ui.lastMessage().text, kQrError);
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui.messageTexts().size(), 4);
  // A version that holds the text draws it.
  code->setProperty("ver", 3);
  code->Refresh();
  EXPECT_FALSE(blank(code->Image()));
}

// A QR code of a bill whose value is Null or empty draws nothing, on screen
// and on paper, as a barcode of no text draws nothing.
TEST(SCode, AQrCodeWithoutAValueDrawsNothing) {
  test::ScriptedUi ui;
  QWidget container;
  auto code = makeCode(&container, 160, 160);
  // A real code is drawn first, so the blank checks further down show that it was wiped and not
  // that nothing had ever been drawn.
  code->setProperty("Value", QStringLiteral("NO0001"));
  EXPECT_FALSE(blank(code->Image()));
  EXPECT_FALSE(code->Symbol().isNull());
  code->setProperty("Value", QString());
  code->Refresh();
  EXPECT_TRUE(blank(code->PicSource()->image()));
  EXPECT_TRUE(blank(code->Image()));
  EXPECT_TRUE(code->Symbol().isNull()); // no modules go to paper
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST(SCode, SettersWaitForARedraw) {
  QWidget container;
  auto code = makeCode(&container, 200, 100);
  code->setProperty("CodeType", 1);
  const QImage code128 = code->Image();
  code->setProperty("style", 1);
  code->setProperty("Value", QStringLiteral("ABC"));
  const QImage withCheck = code->Image();
  code->setProperty("ShowData", false);
  EXPECT_EQ(code->Image(), withCheck);
  code->Refresh();
  EXPECT_NE(code->Image(), withCheck);
  // With ShowData off the check character is gone as well: the bars read ABC, where the same style
  // with it on reads ABCX.
  EXPECT_EQ(test::zbarReadOne(code->Image(), 1), QStringLiteral("ABC"));
  // Styles 0 to 3 draw a barcode in these tests; 4 leaves the area blank.
  code->setProperty("style", 4);
  code->Refresh();
  EXPECT_TRUE(blank(code->Image()));
}

TEST(SCode, FramesAndSmallElements) {
  test::ScriptedUi ui;
  QWidget container;
  container.resize(300, 300);
  auto code = makeCode(&container, 100, 80);
  container.show();
  QImage shot = code->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(217, 248, 255));
  EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(84, 165, 213));
  // Two rings of one pixel each, outer and inner, surround the surface: 100 - 2 * 2 = 96 and 80 -
  // 2 * 2 = 76.
  EXPECT_EQ(code->PicSource()->geometry(), QRect(2, 2, 96, 76));

  code->setProperty("Enabled", false);
  code->Refresh();
  shot = code->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(201, 199, 186));
  EXPECT_NE(QColor(shot.pixel(0, 0)), QColor(217, 248, 255));

  // The border style decides the inset of the surface: 0 gives it the whole element, and 2 insets
  // it by four pixels a side, leaving 92 x 72.
  code->setProperty("BorderStyle", 0);
  code->Refresh();
  EXPECT_EQ(code->PicSource()->geometry(), QRect(0, 0, 100, 80));
  code->setProperty("BorderStyle", 2);
  code->Refresh();
  EXPECT_EQ(code->PicSource()->geometry(), QRect(4, 4, 92, 72));

  // Under 4 pixels: no drawing and no encoder, so no message either.
  auto tiny = makeCode(&container, 100, 3);
  // Sixty letters are too many for version 1, so running the encoder would raise the error
  // message; an empty message list therefore shows that it was not run.
  tiny->setProperty("ver", 1);
  tiny->setProperty("Value", QString(60, QLatin1Char('x')));
  EXPECT_TRUE(ui.messageTexts().isEmpty());
}

TEST(SCode, StoredSettingsLeaveOutTypeAndValue) {
  QWidget container;
  auto code = makeCode(&container, 100, 100);
  code->setProperty("CodeType", 1);
  code->setProperty("Value", QStringLiteral("ABC"));
  code->setProperty("style", 1);
  code->setProperty("ver", 5);
  code->setProperty("QuietZone", 4);
  code->setProperty("BackColor", 0x00FF00);
  PropertyBag bag;
  code->WriteProperties(bag);
  EXPECT_FALSE(bag.contains(QStringLiteral("CodeType")));
  EXPECT_FALSE(bag.contains(QStringLiteral("Value")));
  // The stored names begin with a capital, unlike the properties style and ver. The default of 0
  // differs from the value expected, so a missing entry fails the check.
  EXPECT_EQ(bag.ReadProperty(QStringLiteral("Style"), 0).toInt(), 1);
  EXPECT_EQ(bag.ReadProperty(QStringLiteral("Ver"), 0).toInt(), 5);

  auto again = makeCode(&container, 100, 100);
  again->ReadProperties(bag);
  EXPECT_EQ(again->style(), 1);
  EXPECT_EQ(again->ver(), 5);
  EXPECT_EQ(again->QuietZone(), 4);
  // The bag holds neither type nor value, so the new element keeps its initial ones and not the
  // barcode and ABC of the first.
  EXPECT_EQ(again->CodeType(), 0);
  EXPECT_EQ(again->Value(), QString());
  // A stored back colour becomes the surface's background.
  again->Refresh();
  again->Cls();
  EXPECT_EQ(QColor(again->Image().pixel(5, 5)), QColor(0, 255, 0));
}

TEST(SCode, HoverFrameInFillInModeOnly) {
  QWidget window;
  window.resize(300, 200);
  auto code = makeCode(&window, 120, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int enters = 0, leaves = 0;
  QObject::connect(code.get(), &PictureElement::MouseEnter, [&](int &, int &) { ++enters; });
  QObject::connect(code.get(), &PictureElement::MouseLeave, [&](int &, int &) { ++leaves; });

  QTest::mouseMove(code->PicSource(), QPoint(20, 20));
  EXPECT_FALSE(code->hoverWatchRunning()); // design mode

  code->setProperty("Status", 1);
  code->setProperty("Enabled", false);
  // Moves the real pointer to the same spot the event below names: (30, 30) in the element is (28,
  // 28) on the surface, which starts two pixels in.
  QCursor::setPos(code->mapToGlobal(QPoint(30, 30)));
  QTest::mouseMove(code->PicSource(), QPoint(28, 28));
  ASSERT_TRUE(code->hoverWatchRunning());
  EXPECT_TRUE(test::waitUntil([&] { return enters >= 1; })); // raised while disabled, without the lit ring
  EXPECT_NE(QColor(code->grab().toImage().pixel(0, 0)), QColor(133, 228, 255));
  code->setProperty("Enabled", true);
  EXPECT_TRUE(
      test::waitUntil([&] { return QColor(code->grab().toImage().pixel(0, 0)) == QColor(133, 228, 255); }));
  // The element covers x from 10 to 129 in the window and this point lies at 260, so the pointer
  // leaves the element but stays inside the window.
  QCursor::setPos(code->mapToGlobal(QPoint(250, 30)));
  EXPECT_TRUE(test::waitUntil([&] { return leaves >= 1; }));
  // The wait accepts one or more, so this line is what rules out a second leave; the watch must
  // also have stopped by then.
  EXPECT_EQ(leaves, 1);
  EXPECT_FALSE(code->hoverWatchRunning());
}

} // namespace
} // namespace tq
