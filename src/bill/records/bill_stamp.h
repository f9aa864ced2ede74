#pragma once

#include <QImage>
#include <QString>

namespace tq::bill {

// The red stamp of bill management: a 120 by 120 pixel square with a frame,
// a dividing line, the bill number above it and the status in an ellipse
// below, on a transparent ground.
class BillStamp {
public:
  static constexpr int kSize = 120; // pixels (1800 twips)
  static QImage draw(const QString &number, const QString &status);
};

} // namespace tq::bill
