#pragma once

#include "platform/controls/page_canvas.h"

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
};

} // namespace tq::bill
