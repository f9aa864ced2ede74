#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace tq {

// Colours are stored as Windows colour values: 0x00BBGGRR for a plain colour,
// 0x80000000 + index for a system colour (the index of GetSysColor). Stored
// values may come back signed (a system colour then reads negative), so the
// readers take a 64-bit value and look at its low 32 bits.
using WinColor = std::uint32_t;

inline constexpr WinColor kSystemColorFlag = 0x80000000u;

// System colour indexes.
enum SystemColorIndex : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_INACTIVEBORDER = 10,
  COLOR_ACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
};

constexpr WinColor winRgb(int r, int g, int b) {
  return WinColor(r & 0xFF) | (WinColor(g & 0xFF) << 8) | (WinColor(b & 0xFF) << 16);
}
constexpr WinColor systemColor(int index) {
  return kSystemColorFlag + WinColor(index);
}
constexpr bool isSystemColor(std::int64_t value) {
  return (WinColor(value) & kSystemColorFlag) != 0;
}

// The palette colour that stands in for a system colour index.
struct PaletteSlot {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};
PaletteSlot paletteSlotForSystemColor(int index);

// A stored colour value as a QColor. System colours come from the palette
// (the application's palette unless one is given); an unknown system index
// gives black, as the platform does.
QColor fromWinColor(std::int64_t value);
QColor fromWinColor(std::int64_t value, const QPalette &palette);

// A QColor as a plain colour value 0x00BBGGRR (alpha is dropped).
WinColor toWinColor(const QColor &color);

} // namespace tq
