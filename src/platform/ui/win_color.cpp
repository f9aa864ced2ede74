/*
 * Translates between stored Windows colour values and QColor. Reading a value first tests the
 * system flag: a flagged value goes through the index table to a palette slot, a plain one is
 * split into its bytes. Writing yields plain values only, so a system colour read and written back
 * becomes fixed and no longer follows the palette.
 */
#include "platform/ui/win_color.h"

#include <QGuiApplication>

namespace tq {

PaletteSlot paletteSlotForSystemColor(int index) {
  using P = QPalette;
  switch (index) {
  case COLOR_SCROLLBAR:
  case COLOR_INACTIVEBORDER:
  case COLOR_ACTIVEBORDER:
  case COLOR_BTNFACE:
    return {P::Active, P::Button};
  case COLOR_BACKGROUND:
  case COLOR_APPWORKSPACE:
  case COLOR_BTNSHADOW:
    return {P::Active, P::Dark};
  case COLOR_ACTIVECAPTION:
  case COLOR_GRADIENTACTIVECAPTION:
  case COLOR_HIGHLIGHT:
  case COLOR_MENUHILIGHT:
    return {P::Active, P::Highlight};
  case COLOR_INACTIVECAPTION:
  case COLOR_GRADIENTINACTIVECAPTION:
    return {P::Active, P::Mid};
  case COLOR_MENU:
  case COLOR_MENUBAR:
    return {P::Active, P::Window};
  case COLOR_WINDOW:
    return {P::Active, P::Base};
  case COLOR_WINDOWFRAME:
    return {P::Active, P::Shadow};
  case COLOR_MENUTEXT:
    return {P::Active, P::WindowText};
  case COLOR_WINDOWTEXT:
    return {P::Active, P::Text};
  case COLOR_CAPTIONTEXT:
  case COLOR_HIGHLIGHTTEXT:
    return {P::Active, P::HighlightedText};
  // Palettes have no role for greyed text, so the ordinary text role is taken from the Disabled
  // group.
  case COLOR_GRAYTEXT:
  case COLOR_INACTIVECAPTIONTEXT:
    return {P::Disabled, P::Text};
  case COLOR_BTNTEXT:
    return {P::Active, P::ButtonText};
  case COLOR_BTNHIGHLIGHT:
    return {P::Active, P::Light};
  case COLOR_3DDKSHADOW:
    return {P::Active, P::Shadow};
  case COLOR_3DLIGHT:
    return {P::Active, P::Midlight};
  case COLOR_INFOTEXT:
    return {P::Active, P::ToolTipText};
  case COLOR_INFOBK:
    return {P::Active, P::ToolTipBase};
  case COLOR_HOTLIGHT:
    return {P::Active, P::Link};
  // NoRole is the mark fromWinColor() turns into black; index 25, which has no constant, ends
  // here.
  default:
    return {P::Active, P::NoRole};
  }
}

QColor fromWinColor(std::int64_t value) {
  // Without an application object a default palette serves.
  const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
  return fromWinColor(value, palette);
}

QColor fromWinColor(std::int64_t value, const QPalette &palette) {
  // Keeps the low 32 bits, so -2147483643 becomes 0x80000005, the window colour.
  const WinColor v = WinColor(value);
  if (v & kSystemColorFlag) {
    const PaletteSlot slot = paletteSlotForSystemColor(int(v & 0xFF));
    // Stray bits above the index also give black: 0x80000105 is not taken for index 5.
    if (slot.role == QPalette::NoRole || (v & 0x7FFFFF00u) != 0)
      return QColor(0, 0, 0);
    return palette.color(slot.group, slot.role);
  }
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

WinColor toWinColor(const QColor &color) {
  const QColor c = color.toRgb();
  return winRgb(c.red(), c.green(), c.blue());
}

} // namespace tq
