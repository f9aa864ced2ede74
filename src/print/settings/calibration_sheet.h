#pragma once

#include <QString>

class QPainter;

namespace tq {

// The sheet a user measures a printer's calibration from: two lines 10 mm
// inside the printable area, each with a text that says what to measure.
class CalibrationSheet {
public:
  static const QString kTopText; // "↑测量顶边距校准线与纸张顶边的物理距离，填入【顶边距】中。"
  static const QString kLeftText; // "←测量左边距校准线与纸张左边的物理距离，填入【左边距】中。"

  // Draws the sheet; the painter's origin is the printable area's corner and
  // its unit 1/96 inch.
  static void draw(QPainter &painter);
  // Prints it on A4 on the named printer; false (told to the user) when
  // the print failed.
  static bool print(const QString &printer);
};

} // namespace tq
