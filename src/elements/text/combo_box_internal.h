#pragma once

// What the drop-down list element's source files share: the colours of its
// frame and button strip.

namespace tq::combo_colors {

inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kHotRing = 0xFFE485;
inline constexpr int kRestRing = 0xFFF8D9;
inline constexpr int kStripLine = 0xD1A04E;

} // namespace tq::combo_colors
