/*
 * Turns a template's header into the page's background, starting from a cleared white page each
 * time.
 */
#include "bill/bill_canvas.h"

#include "data/template_rows.h"
#include "platform/ui/win_color.h"

#include <QFileInfo>
#include <QImage>

namespace tq::bill {

BillCanvas::BillCanvas(QWidget *parent) : PageCanvas(parent) {
  setObjectName(QStringLiteral("BackPic"));
}

void BillCanvas::Cls() {
  clearPicture();
  setBackColor(Qt::white);
}

void BillCanvas::showBackground(const data::TemplateHeader &header, QSize size) {
  // The blank-page branch never sets a picture, so the previous template's is cleared here.
  Cls();
  resize(size);
  if (header.blankBackground) {
    setBackColor(fromWinColor(header.backgroundColor));
    return;
  }
  // Stays null if the bytes do not decode or the linked file is missing; setPicture still receives
  // it.
  QImage picture;
  if (header.embedded)
    picture = QImage::fromData(header.backgroundPicture);
  else if (!header.filePath.isEmpty() && QFileInfo(header.filePath).isFile())
    picture = QImage(header.filePath);
  setPicture(picture);
}

} // namespace tq::bill
