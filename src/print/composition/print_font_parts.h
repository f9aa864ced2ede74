#pragma once

#include <QString>

namespace tq {

// An element's print font as the draw records take it, read from its
// PrtFont text (the six screen keys, and in the print form Width, Height,
// ColSpace and RowSpace).
struct PrtFontParts {
  bool FontBold = false;
  bool FontUnderline = false;
  bool FontStrikethru = false;
  bool FontItalic = false;
  QString FontName;
  int FontSize = 0;     // whole points, halves to the even neighbour
  double size = 0;      // the size as written, to four decimals; scaled sizes start from it
  float FontWidth = 0;  // 0 = the font's own
  float FontHeight = 0; // 0 = the font's own
  float ColSpace = 0;   // mm after every character
  float RowSpace = 0;   // mm below every line

  static PrtFontParts parse(const QString &PrtFont);

private:
  static PrtFontParts parseText(const QString &PrtFont);
};

} // namespace tq
