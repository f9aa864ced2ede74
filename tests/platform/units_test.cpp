#include "platform/ui/units.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(Units, TwipsPixelsAndMillimetres) {
  EXPECT_DOUBLE_EQ(pixelsToTwips(1), 15);
  EXPECT_DOUBLE_EQ(twipsToPixels(8130), 542);
  EXPECT_DOUBLE_EQ(mmToTwips(25.4), 1440);
  EXPECT_DOUBLE_EQ(twipsToMm(1440), 25.4);
  EXPECT_NEAR(mmToTwips(10), 566.929, 0.001);
  // The text layout's figure differs from the exact one, and must.
  EXPECT_DOUBLE_EQ(mmToTextLayoutTwips(10), 567);
  EXPECT_DOUBLE_EQ(textLayoutTwipsToMm(567), 10);
  // 10 mm, 20 mm, 60 mm in the text layout's twips, to pixels (as the
  // preview places a text record at 10, 20 mm, 50 mm wide).
  EXPECT_DOUBLE_EQ(mmToTextLayoutTwips(10) / kTwipsPerPixel, 37.8);
  EXPECT_NEAR(mmToTextLayoutTwips(60) / kTwipsPerPixel, 226.8, 1e-9);
}

TEST(Units, PixelsAndLogicalUnitsAtAResolution) {
  EXPECT_DOUBLE_EQ(mmToPixels(25.4, 96), 96);
  EXPECT_DOUBLE_EQ(mmToPixels(25.4, 600), 600);
  EXPECT_DOUBLE_EQ(pixelsToMm(300, 300), 25.4);
  EXPECT_NEAR(mmToLogical(10), 37.795, 0.001);
  EXPECT_DOUBLE_EQ(logicalToMm(96), 25.4);
  EXPECT_NEAR(logicalToMm(mmToLogical(123.45)), 123.45, 1e-12);
  // The screen scale of a template page: 4 pixels per millimetre is not 96 dpi.
  EXPECT_NEAR(mmToPixels(1, 101.6), 4, 1e-12);
}

TEST(Units, RoundingHalves) {
  EXPECT_EQ(roundHalfEven(6.5), 6);
  EXPECT_EQ(roundHalfEven(7.5), 8);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_EQ(roundHalfEven(2.51), 3);
  EXPECT_EQ(roundHalfAway(6.5), 7);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
}

} // namespace
} // namespace tq
