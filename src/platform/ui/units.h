#pragma once

#include <cmath>

namespace tq {

// Positions inside controls are twips, 15 to the pixel (the system's 96 dpi).
inline constexpr double kTwipsPerPixel = 15.0;
inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kMmPerInch = 25.4;
// The exact twips in a millimetre, used wherever geometry is converted.
inline constexpr double kTwipsPerMm = kTwipsPerInch / kMmPerInch; // 56.6929...
// The rounded figure the text layout of printed records works with. It is
// kept apart on purpose: text positions on paper depend on it.
inline constexpr double kTextLayoutTwipsPerMm = 56.7;
// The preview and print engine draws in 1/96 inch logical units.
inline constexpr double kLogicalUnitsPerInch = 96.0;

constexpr double twipsToPixels(double twips) {
  return twips / kTwipsPerPixel;
}
constexpr double pixelsToTwips(double pixels) {
  return pixels * kTwipsPerPixel;
}

constexpr double mmToTwips(double mm) {
  return mm * kTwipsPerMm;
}
constexpr double twipsToMm(double twips) {
  return twips / kTwipsPerMm;
}

constexpr double mmToTextLayoutTwips(double mm) {
  return mm * kTextLayoutTwipsPerMm;
}
constexpr double textLayoutTwipsToMm(double twips) {
  return twips / kTextLayoutTwipsPerMm;
}

constexpr double mmToPixels(double mm, double dpi) {
  return mm * dpi / kMmPerInch;
}
constexpr double pixelsToMm(double pixels, double dpi) {
  return pixels * kMmPerInch / dpi;
}

constexpr double mmToLogical(double mm) {
  return mm * kLogicalUnitsPerInch / kMmPerInch;
}
constexpr double logicalToMm(double units) {
  return units * kMmPerInch / kLogicalUnitsPerInch;
}

// Rounds to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4),
// as the system's layout arithmetic rounds.
inline double roundHalfEven(double v) {
  return std::nearbyint(v);
}
// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
inline double roundHalfAway(double v) {
  return std::round(v);
}

} // namespace tq
