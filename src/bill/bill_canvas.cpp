#include "bill/bill_canvas.h"

namespace tq::bill {

BillCanvas::BillCanvas(QWidget *parent) : PageCanvas(parent) {
  setObjectName(QStringLiteral("BackPic"));
}

void BillCanvas::Cls() {
  clearPicture();
  setBackColor(Qt::white);
}

} // namespace tq::bill
