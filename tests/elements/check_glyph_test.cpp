/*
 * Tests plain string functions, without a widget: which glyph a value shows, which value a click
 * gives next, and how a glyph string splits into whole characters.
 */
#include "elements/amount_date/check_glyph.h"

#include <QStringList>

#include "print_qstring.h"

#include <gtest/gtest.h>

using namespace tq;

TEST(CheckGlyph, GlyphForValue) {
  // An empty value shows a blank even when the first glyph is ×, "1.0" counts as 1, and a number
  // below zero or past the last glyph shows nothing.
  const struct {
    const char *glyphs, *value, *text;
  } cases[] = {
      {"×√", "", " "},  {"×√", "0", "×"},   {"×√", "1", "√"},  {"空√", "0", " "},   {"空√■", "2", "■"},
      {"空√", "2", ""}, {"空√", "abc", ""}, {"空√", "-1", ""}, {"空√", "1.0", "√"}, {"○×", "0", "○"},
      // Whole characters: one outside the basic plane, one with a combining mark.
      {"😀√", "0", "😀"}, {"😀√", "1", "√"}, {"😀√", "2", ""}, {"e\u0301√", "0", "e\u0301"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(checkGlyphText(QString::fromUtf8(c.glyphs), QString::fromUtf8(c.value)),
              QString::fromUtf8(c.text))
        << c.glyphs << " " << c.value;
}

TEST(CheckGlyph, ClicksCycleThroughTheGlyphs) {
  const QString three = QStringLiteral("空√■");
  QString v;
  QStringList seen;
  for (int i = 0; i < 4; ++i) {
    v = checkNextValue(three, v);
    seen << v + ":" + checkGlyphText(three, v);
  }
  EXPECT_EQ(seen.join(u','), QStringLiteral("1:√,2:■,0: ,1:√"));
  EXPECT_EQ(checkNextValue(QStringLiteral("空√"), "1"), "0");
  // No glyph stands at 3, so the value stays as it is instead of wrapping to 0.
  EXPECT_EQ(checkNextValue(QStringLiteral("空√"), "3"), "3");
  EXPECT_EQ(checkNextValue(QStringLiteral("😀√"), "1"), "0"); // two glyphs, not three units
  EXPECT_EQ(checkGlyphs(QStringLiteral("😀√■")), (QStringList{"😀", "√", "■"}));
}
