/*
 * Checks a font description kept as comma-separated Key=Value text: parsed into a FontText,
 * written back, and converted to and from a QFont. The text has a short screen form, ending at
 * Size, and a print form with four more fields, and hasPrintFields decides which one toString()
 * writes. Most checks go through parse() first, then look at single fields or at the text written
 * again. The rest cover input with missing or bad fields, names that look like fields, and a
 * default locale with a decimal comma.
 */
#include "platform/ui/font_text.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tq {
namespace {

// The comparison is of the exact text, so it also fixes the order of the fields and the way
// numbers are written: 9 stays "9", not "9.0". Two texts are in the screen form and two in the
// print form.
TEST(FontText, ScreenAndPrintFormsRoundTrip) {
  const QString texts[] = {
      QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9"),
      QStringLiteral("Bold=True,Underline=True,Strikethrough=False,Italic=True,Name=黑体,Size=10.5"),
      QStringLiteral(
          "Bold=False,Underline=False,Strikethrough=True,Italic=False,Name=Times New Roman,Size=12,"
          "Width=0,Height=0,ColSpace=2,RowSpace=0"),
      QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=楷体,Size=10.5,"
                     "Width=1.5,Height=3.25,ColSpace=0.5,RowSpace=1"),
  };
  for (const QString &t : texts)
    EXPECT_EQ(FontText::parse(t).toString(), t) << t.toStdString();
}

TEST(FontText, ReadsEachField) {
  const FontText f = FontText::parse(QStringLiteral("Bold=True,Underline=False,Strikethrough=True,Italic="
                                                    "False,Name=宋体,Size=10.5,Width=1,Height=2,ColSpace=3,"
                                                    "RowSpace=4.5"));
  EXPECT_TRUE(f.bold);
  EXPECT_FALSE(f.underline);
  EXPECT_TRUE(f.strikethrough);
  EXPECT_FALSE(f.italic);
  EXPECT_EQ(f.name, QStringLiteral("宋体"));
  EXPECT_DOUBLE_EQ(f.size, 10.5); // the size ends before ",Width"
  EXPECT_TRUE(f.hasPrintFields);
  EXPECT_DOUBLE_EQ(f.width, 1);
  EXPECT_DOUBLE_EQ(f.height, 2);
  EXPECT_DOUBLE_EQ(f.colSpace, 3);
  EXPECT_DOUBLE_EQ(f.rowSpace, 4.5);
}

TEST(FontText, MissingFieldsKeepDefaults) {
  const FontText empty = FontText::parse(QString());
  EXPECT_EQ(empty.toString(),
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9"));

  // Fields are found by key, not by position: Bold counts although it stands after Name. Size is
  // absent and stays 9.
  const FontText some = FontText::parse(QStringLiteral("Name=Arial,Bold=True"));
  EXPECT_TRUE(some.bold);
  EXPECT_EQ(some.name, QStringLiteral("Arial"));
  EXPECT_DOUBLE_EQ(some.size, 9);
  EXPECT_FALSE(some.hasPrintFields);

  // A bad size keeps the default rather than giving a zero-point font.
  EXPECT_DOUBLE_EQ(FontText::parse(QStringLiteral("Name=宋体,Size=abc")).size, 9);

  // The print form always writes all four print fields.
  FontText p = FontText::parse(QStringLiteral("Name=宋体,Size=9,ColSpace=2"));
  // ColSpace alone is enough to make this the print form; the three fields not given are written
  // as 0.
  EXPECT_EQ(p.toString(),
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,"
                           "Size=9,Width=0,Height=0,ColSpace=2,RowSpace=0"));
}

TEST(FontText, NameMayHoldCommasAndKeysNeedTheirComma) {
  // The name cannot simply end at the next comma: in "Name=A, B,Size=11" it runs on to ",Size=".
  const FontText f = FontText::parse(
      QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=A, B,Size=11"));
  EXPECT_EQ(f.name, QStringLiteral("A, B"));
  EXPECT_DOUBLE_EQ(f.size, 11);
  // "Size=" inside another word is not the size field.
  EXPECT_DOUBLE_EQ(FontText::parse(QStringLiteral("Name=XSize=5,Size=7")).size, 7);
}

TEST(FontText, NumbersUseAPointWhateverTheLocale) {
  // The default locale belongs to the whole process, so it is kept here and put back before the
  // first check. German writes 10.5 as "10,5", and that comma would read as the end of the field.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German));
  FontText f;
  f.size = 10.5;
  f.hasPrintFields = true;
  f.colSpace = 0.25;
  // This has to run while the German locale is still the default, or the test would prove nothing.
  const QString text = f.toString();
  QLocale::setDefault(saved);
  EXPECT_TRUE(text.contains(QStringLiteral(",Size=10.5,"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(",ColSpace=0.25,"))) << text.toStdString();
  EXPECT_DOUBLE_EQ(FontText::parse(text).size, 10.5);
}

TEST(FontText, ToAndFromQFont) {
  // All four flags are set, so one lost on the way to QFont or back shows up. The text has no
  // print fields, so the final comparison covers the screen form only.
  const FontText f = FontText::parse(
      QStringLiteral("Bold=True,Underline=True,Strikethrough=True,Italic=True,Name=宋体,Size=10.5"));
  const QFont font = f.toFont();
  EXPECT_EQ(font.family(), QStringLiteral("宋体"));
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.5);
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_TRUE(font.strikeOut());
  EXPECT_EQ(FontText::fromFont(font), f);
}

} // namespace
} // namespace tq
