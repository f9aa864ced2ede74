/*
 * Shows a caption and an optional picture on a tool button; the arrangement number is kept as
 * given and applied again whenever the picture changes.
 */
#include "platform/controls/push_button.h"

#include <QPixmap>

namespace tq {

PushButton::PushButton(QWidget *parent) : QToolButton(parent) {
  setTextImageRelation(relation_);
}

void PushButton::setTextImageRelation(int v) {
  relation_ = v;
  // The tool button knows fewer arrangements; the nearest one stands in.
  switch (v) {
  case 0:
    setToolButtonStyle(picture_.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    break;
  case 1:
  case 2:
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    break;
  default:
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    break;
  }
}

void PushButton::setPicture(const QImage &v) {
  picture_ = v;
  setIcon(v.isNull() ? QIcon() : QIcon(QPixmap::fromImage(v)));
  // Each side is capped separately: a 16x16 picture keeps its size, a 64x20 one gets 32x20.
  if (!v.isNull())
    setIconSize(v.size().boundedTo(QSize(32, 32)));
  setTextImageRelation(relation_);
}

} // namespace tq
