#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace tq::data {
struct TemplateHeader;
}

namespace tq::bill {

// The geometry of the bill window: the canvas sized from the template, the
// scroll container under the bars and the canvas placed inside it.
namespace layout {

// The canvas of a template in pixels: a picture background is 像素宽 × 像素高
// at 缩放背景 percent; a blank one is 4 pixels to the millimetre of 页宽 × 页高
// at 缩放背景 percent.
QSize canvasPixels(const data::TemplateHeader &header);

// Where the scroll container goes in a window of this inner size (twips):
// left 60, top 1290, the rest less 120 wide and 1365 high; nullopt when the
// window is too low to hold it, and everything stays where it was.
std::optional<QRect> containerTwips(const QSize &innerTwips);

// Where the canvas (PW × PH) lies in the container (W × H), all in twips:
// at the top left when it is larger both ways (with 210 twips for the scroll
// bars), centred the way it fits otherwise.
QPoint canvasTwips(const QSize &containerTwips, const QSize &canvasTwips);

} // namespace layout

} // namespace tq::bill
