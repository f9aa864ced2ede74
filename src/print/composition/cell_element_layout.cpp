#include "print/composition/cell_element_layout.h"

#include "platform/ui/units.h"
#include "print/composition/layout_step.h"
#include "print/preview/preview_engine.h"

#include <utility>

namespace tq {

namespace {

const QChar kYen(0xFFE5);
const QChar kSeal(0x00D7);

TextRecord cellRecord(const LayoutStep &step, QChar c, double x, double y, double width, double height) {
  TextRecord r = step.textRecord(LayoutStep::character(c), x, y, width, height);
  r.AlignVertical = 2;
  r.AlignHorizontal = 2;
  r.TextStyle = 1;
  return r;
}

} // namespace

void CellElementLayout::amountDetail(const LayoutStep &step) {
  const QString text = step.shownText();
  const double left = step.prtLeft();
  const double top = step.prtTop();
  const double height = step.prtHeight();
  const double pitch = step.member(step.members.prtChrSpace).toDouble();
  // The band of unit captions, scaled to the print box; without a screen
  // height there is no band to scale, and the digits fill the box.
  const double screenHeight = step.settings.screenHeight.value_or(0);
  const double band = screenHeight > 0 ? height * step.mt(2).value_or(0) / screenHeight : 0;
  for (qsizetype k = 0; k < text.size(); ++k) {
    TextRecord r = cellRecord(step, text.at(k), left + double(k) * pitch, top + band, pitch, height - band);
    // The yen sign reads best in MingLiU where it is installed.
    if (text.at(k) == kYen && step.sysFont)
      r.FontName = QStringLiteral("MingLiU");
    step.engine.DrawText(std::move(r));
  }
}

void CellElementLayout::spacingBox(const LayoutStep &step) {
  const double screenWidth = step.settings.screenWidth.value_or(0);
  if (screenWidth <= 0)
    return;
  const QString text = step.shownText();
  const double left = step.prtLeft();
  const double top = step.prtTop();
  const double width = step.prtWidth();
  const double height = step.prtHeight();
  const double cell = step.member(step.members.prtChrSpace).toDouble();
  // The print cell plus the screen gap of the unit labels, scaled.
  const double pitch = cell + step.mt(7).value_or(0) * width / screenWidth;
  const bool amountStyle = step.integer(1, -1) == 0;
  const std::int32_t colour = step.settings.foreColor;
  for (qsizetype k = 0; k < text.size(); ++k) {
    const double x = left + double(k) * pitch;
    TextRecord r = cellRecord(step, text.at(k), x, top, cell, height);
    if (amountStyle && text.at(k) == kSeal) {
      // The seal's cross is a size larger and sits in a circle.
      r.FontSize = float(roundHalfEven(step.font.size * 1.2));
      step.engine.DrawText(std::move(r));
      step.engine.DrawCircle(float(x), float(top), float(x + cell), float(top + height),
                             float(step.font.size * 1.1), step.font.FontBold, colour, 0, 0, step.name(),
                             step.pageNum);
      continue;
    }
    step.engine.DrawText(std::move(r));
  }
}

} // namespace tq
