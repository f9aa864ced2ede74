#include "print/composition/print_font_parts.h"

#include "platform/ui/font_text.h"
#include "platform/ui/units.h"

#include <QHash>

#include <cmath>

namespace tq {

PrtFontParts PrtFontParts::parse(const QString &PrtFont) {
  // A run reads the same few font texts for every record.
  static QHash<QString, PrtFontParts> read;
  if (const auto it = read.constFind(PrtFont); it != read.cend())
    return *it;
  if (read.size() >= 4096)
    read.clear();
  const PrtFontParts p = parseText(PrtFont);
  read.insert(PrtFont, p);
  return p;
}

PrtFontParts PrtFontParts::parseText(const QString &PrtFont) {
  const FontText f = FontText::parse(PrtFont);
  PrtFontParts p;
  p.FontBold = f.bold;
  p.FontUnderline = f.underline;
  p.FontStrikethru = f.strikethrough;
  p.FontItalic = f.italic;
  p.FontName = f.name;
  // The size is a currency value first (four decimals), then whole points;
  // both steps round halves to even, so 10.5 prints at 10 and 11.5 at 12.
  p.size = roundHalfEven(f.size * 10000) / 10000;
  p.FontSize = int(roundHalfEven(p.size));
  if (f.hasPrintFields) {
    p.FontWidth = float(f.width);
    p.FontHeight = float(f.height);
    p.ColSpace = float(f.colSpace);
    p.RowSpace = float(f.rowSpace);
  }
  return p;
}

} // namespace tq
