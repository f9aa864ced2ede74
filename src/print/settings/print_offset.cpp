/*
 * Keeps the two margins as texts while they are edited and as numbers once accepted. Activate()
 * turns the numbers into texts, ticks change the texts, and ok() turns them back.
 */
#include "print/settings/print_offset.h"

#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"

namespace tq {

namespace {

QString number(double v) {
  // Drops trailing zeros: 2.0 is shown as "2".
  return QString::number(v, 'g', 10);
}

void nudge(QString &text, double by) {
  // Sets no lower limit: "0" nudged by -0.5 becomes "-0.5".
  if (const std::optional<double> v = numberOf(text))
    text = number(*v + by);
}

} // namespace

void PrintOffset::Activate() {
  ResultDlg = false;
  topText = number(TopValue);
  leftText = number(LeftValue);
}

void PrintOffset::press(int direction) {
  if (!running() && direction >= Up && direction <= Left)
    direction_ = direction;
}

void PrintOffset::release() {
  direction_ = None;
}

void PrintOffset::tick() {
  switch (direction_) {
  case Up:
    nudge(topText, -0.5);
    break;
  case Right:
    nudge(leftText, 0.5);
    break;
  case Down:
    nudge(topText, 0.5);
    break;
  case Left:
    nudge(leftText, -0.5);
    break;
  default:
    break;
  }
}

bool PrintOffset::ok() {
  // Both are parsed before either is stored, so a refusal leaves TopValue and LeftValue unchanged.
  const std::optional<double> top = numberOf(topText);
  const std::optional<double> left = numberOf(leftText);
  if (!top || !left) {
    ui::warn(QStringLiteral("打印顶边距和打印左边距必须是数字！"));
    return false;
  }
  TopValue = *top;
  LeftValue = *left;
  ResultDlg = true;
  return true;
}

} // namespace tq
