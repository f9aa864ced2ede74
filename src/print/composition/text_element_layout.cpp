#include "print/composition/text_element_layout.h"

#include "platform/ui/font_text.h"
#include "print/composition/layout_step.h"
#include "print/composition/lines_in_box.h"
#include "print/preview/preview_engine.h"

#include <QStringList>

#include <utility>

namespace tq {

namespace {

TextRecord boxRecord(const LayoutStep &step, const QString &text) {
  return step.textRecord(text, step.prtLeft(), step.prtTop(), step.prtWidth(), step.prtHeight());
}
TextRecord boxRecord(const LayoutStep &step) {
  return boxRecord(step, step.text());
}

// Settings-driven text: alignment and style from the row, spacing from the
// print font.
TextRecord settingsRecord(const LayoutStep &step, const QString &text, int vertical, int horizontal,
                          int angle) {
  TextRecord r = boxRecord(step, text);
  r.TextAngle = float(angle);
  r.AlignVertical = step.integer(vertical);
  r.AlignHorizontal = step.integer(horizontal);
  r.TextStyle = step.integer(7);
  r.RowSpace = step.font.RowSpace;
  r.ColSpace = step.font.ColSpace;
  return r;
}

// Centred, shrunk to one line, no spacing.
TextRecord centredRecord(const LayoutStep &step, const QString &text, double x, double width) {
  TextRecord r = step.textRecord(text, x, step.prtTop(), width, step.prtHeight());
  r.AlignVertical = 2;
  r.AlignHorizontal = 2;
  r.TextStyle = 1;
  return r;
}

} // namespace

void TextElementLayout::label(const LayoutStep &step) {
  // A label's MT12 is its text direction in degrees.
  TextRecord r = settingsRecord(step, step.text(), 4, 5, step.integer(12));
  keepLinesInBox(r);
  step.engine.DrawText(std::move(r));
}

void TextElementLayout::editBox(const LayoutStep &step) {
  TextRecord r = settingsRecord(step, step.shownText(), 4, 5, 0);
  keepLinesInBox(r);
  step.engine.DrawText(std::move(r));
}

void TextElementLayout::dropDown(const LayoutStep &step) {
  TextRecord r = boxRecord(step);
  // A drop-down's MT12 is its prompt text, never an angle: it prints level.
  r.TextAngle = 0;
  r.AlignVertical = step.integer(5);
  r.AlignHorizontal = step.integer(6);
  r.TextStyle = step.integer(7);
  const bool ownSpacing = !step.blank(15) && !step.blank(16) && !step.blank(12);
  if (ownSpacing) {
    r.RowSpace = float(step.mt(15).value_or(0));
    r.ColSpace = float(step.mt(16).value_or(0));
  } else {
    r.RowSpace = step.font.RowSpace;
    r.ColSpace = step.font.ColSpace;
  }
  step.engine.DrawText(std::move(r));
}

void TextElementLayout::date(const LayoutStep &step) {
  const double left = step.prtLeft();
  if (step.integer(1) == 20 || step.member(step.members.showLabel).toBool()) {
    step.engine.DrawText(centredRecord(step, step.text(), left, step.prtWidth()));
    return;
  }
  // An empty text holds no parts at all (not one empty part).
  const auto split = [](const QString &t) { return t.isEmpty() ? QStringList() : t.split(QLatin1Char(',')); };
  const QStringList widths = split(step.member(step.members.prtChrSpace).toString());
  const QStringList parts = split(step.text());
  // The part captions' screen width, scaled to the print box; a date without
  // a screen width leaves no room for captions rather than dividing by 0.
  const double screenWidth = step.settings.screenWidth.value_or(0);
  const double gap = screenWidth > 0 ? step.mt(7).value_or(0) * step.prtWidth() / screenWidth : 0;
  double x = 0;
  for (qsizetype i = 0; i < widths.size(); ++i) {
    const double w = parseStoredNumber(widths.at(i));
    if (i < parts.size())
      step.engine.DrawText(centredRecord(step, parts.at(i), left + x, w));
    x += w + gap;
  }
}

void TextElementLayout::checkMark(const LayoutStep &step) {
  step.engine.DrawText(centredRecord(step, step.text(), step.prtLeft(), step.prtWidth()));
}

} // namespace tq
