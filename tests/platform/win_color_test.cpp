/*
 * Checks the conversion between Windows colour numbers and QColor. Plain numbers hold red in the
 * low byte and blue in the third, and are tested in both directions. Numbers with the top bit of
 * 32 set carry a system colour index instead, which is resolved through the palette handed in with
 * the call.
 */
#include "platform/ui/win_color.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(WinColor, PlainValuesBothWays) {
  struct Case {
    std::int64_t value;
    QColor color;
  } cases[] = {
      {0x000000, QColor(0, 0, 0)},          {0xFFFFFF, QColor(255, 255, 255)},
      {0x0000FF, QColor(255, 0, 0)},        {0xFF0000, QColor(0, 0, 255)},
      {33023, QColor(255, 128, 0)},         {14001492, QColor(0x54, 0xA5, 0xD5)},
      {0xFFF8D9, QColor(0xD9, 0xF8, 0xFF)},
  };
  // 33023 is 0x0080FF, so red is 0xFF, green 0x80 and blue 0, giving (255, 128, 0).
  for (const Case &c : cases) {
    EXPECT_EQ(fromWinColor(c.value), c.color) << c.value;
    EXPECT_EQ(toWinColor(c.color), WinColor(c.value)) << c.value;
  }
  EXPECT_EQ(winRgb(255, 128, 0), 33023u);
  EXPECT_EQ(toWinColor(QColor(10, 20, 30, 40)), winRgb(10, 20, 30)); // alpha dropped
}

TEST(WinColor, SystemColoursComeFromThePalette) {
  QPalette pal;
  pal.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
  pal.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
  pal.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
  // Grey text is the one colour here taken from the Disabled group; the others come from Active,
  // so the group matters as much as the role.
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
  pal.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(13, 14, 15));

  EXPECT_EQ(fromWinColor(0x80000005, pal), QColor(1, 2, 3)); // window
  EXPECT_EQ(fromWinColor(0x8000000F, pal), QColor(4, 5, 6)); // button face
  EXPECT_EQ(fromWinColor(systemColor(COLOR_HIGHLIGHT), pal), QColor(7, 8, 9));
  EXPECT_EQ(fromWinColor(systemColor(COLOR_GRAYTEXT), pal), QColor(10, 11, 12));
  EXPECT_EQ(fromWinColor(systemColor(COLOR_INFOBK), pal), QColor(13, 14, 15));
  // Stored values may come back as signed 32-bit numbers.
  EXPECT_EQ(fromWinColor(std::int64_t(std::int32_t(0x80000005u)), pal), QColor(1, 2, 3));
  // -2147483643 is 0x80000005 read as a signed 32-bit number.
  EXPECT_TRUE(isSystemColor(-2147483643));
  EXPECT_FALSE(isSystemColor(0xFFFFFF));
  // An index the platform does not know reads black.
  EXPECT_EQ(fromWinColor(0x80000063, pal), QColor(0, 0, 0));
}

} // namespace
} // namespace tq
