#pragma once

#include "platform/controls/page_canvas.h"

#include <QSize>

namespace tq::data {
struct TemplateHeader;
}

namespace tq::bill {

// The bill's canvas (BackPic): the template page with its background picture
// stretched over it, or a blank page in the background colour. Every live
// element lies on it.
class BillCanvas : public PageCanvas {
  Q_OBJECT

public:
  explicit BillCanvas(QWidget *parent = nullptr);

  // Clears the picture and the colour.
  void Cls();

  // Clears the canvas, sizes it and shows the template's background: the
  // blank page's colour, or the picture (embedded bytes from memory, a
  // linked file only when it exists).
  void showBackground(const data::TemplateHeader &header, QSize size);
};

} // namespace tq::bill
