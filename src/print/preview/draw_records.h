#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

namespace tq {

// The preview and print engine's document: six kinds of draw records. Bill
// records are millimetres on the template's page (origin top-left, y down);
// font sizes are points; FontHeight, FontWidth and PenWidth are pixels of
// 1/96 inch at zoom 1; colours are Windows colour values 0x00BBGGRR. Fields
// keep the widths the system stores them in (Single as float, Double as
// double, Long as int) so that rounding lands where it always did.

struct TextRecord {
  QString Text{}; // a CR LF pair is a hard line break
  float X = 0;
  float y = 0;
  float Width = 0;  // wrapping and shrinking width
  float Height = 0; // vertical alignment and shrink-to-height
  QString FontName{};
  float FontSize = 0; // whole points
  bool FontBold = false;
  bool FontItalic = false;
  bool FontUnderline = false;
  bool FontStrikethru = false;
  float FontHeight = 0; // character cell height; 0 = from FontSize
  float FontWidth = 0;  // average character width; 0 = the font's own
  std::int32_t ForeColor = 0;
  float TextAngle = 0;              // degrees, counter-clockwise
  std::int32_t AlignVertical = 0;   // 0 top, 1 bottom, 2 centre
  std::int32_t AlignHorizontal = 0; // 0 left, 1 right, 2 centre
  std::int32_t TextStyle = 0;       // 0 wrap, 1 shrink to one line, 2 wrap and shrink to height
  float RowSpace = 0;               // mm below every line
  float ColSpace = 0;               // mm after every character; > 0 draws character by character
  double MoveX = 0;
  double MoveY = 0;
  QString CtlName{}; // element name; named records can be picked in adjust mode
  std::int32_t PageNum = 0;
};

struct PictureRecord {
  // Implicitly shared: the record keeps the caller's picture as it was given.
  QImage Image{};
  float X = 0; // millimetres, as the template stores them
  float y = 0;
  float Width = 0;
  float Height = 0;
  double MoveX = 0;
  double MoveY = 0;
  QString CtlName{};
  std::int32_t PageNum = 0;
  // A code's symbol, one pixel per module, stretched over the same box as
  // Image. Paper gets it as filled rectangles on the modules' own edges
  // rather than the screen-sized Image, whose resampled bars do not read.
  QImage Modules{};
  // Image is Modules stretched over Image's size pixel for pixel, as the
  // code element draws it: the page file keeps the modules alone and makes
  // Image again from them.
  bool Stretched = false;
  // A stretched picture not made yet (Image null): Modules stretched over
  // this size give it, as pictureOf makes it.
  QSize StretchedSize{};
};

// A picture record's picture, made from its modules when the record carries
// them alone.
QImage pictureOf(const PictureRecord &r);
// Whether the record has a picture, made or not.
bool holdsPicture(const PictureRecord &r);

struct LineRecord {
  float X1 = 0; // start, or the rectangle's left edge
  float Y1 = 0;
  float X2 = 0; // end, or the rectangle's width
  float Y2 = 0;
  std::int32_t PenColor = 0;
  std::int32_t PenStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside frame
  std::int32_t PenWidth = 0;
  bool Rectangle = false;
  double MoveX = 0; // kept, never applied
  double MoveY = 0;
  QString CtlName{};
  std::int32_t PageNum = 0;
};

struct CircleRecord {
  float X1 = 0; // one corner of the box the circle is centred in
  float Y1 = 0;
  float X2 = 0;
  float Y2 = 0;
  float FontSize = 0; // the radius is the width of "H" at this size
  bool FontBold = false;
  std::int32_t PenColor = 0;
  double MoveX = 0; // kept, never applied
  double MoveY = 0;
  QString CtlName{};
  std::int32_t PageNum = 0;
};

struct CellRecord {
  QString Text{};
  std::int32_t CellRow = 0; // 0-based report row
  std::int32_t CellCol = 0; // 0-based among the printed columns
  std::int32_t AlignHorizontal = 0;
  std::int32_t PageNum = 0;
};

struct ColHeaderRecord {
  QString Text{};
  float ColWidth = 0; // twips
  std::int32_t PageNum = 0;
};

} // namespace tq
