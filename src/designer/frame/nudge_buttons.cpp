/*
 * Moves the element current in the element list pixel by pixel and turns wheel events into
 * scrolling of the canvas. The click handlers differ only in axis and sign and meet in one
 * routine, which steps the grid item, then copies its value to the batch row and, where found, the
 * control and the element record. Wheel events reach an event filter, become twips and set the
 * vertical bar.
 */
#include "designer/frame/nudge_buttons.h"

#include "designer/frame/element_geometry.h"
#include "designer/frame/frm_bill_designer.h"
#include "elements/element.h"
#include "elements/text/combo_box.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/db/recordset.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace tq::designer {

int scrolledTwips(int positionTwips, int delta) {
  return positionTwips - delta;
}

NudgeButtons::NudgeButtons(FrmBill_Designer &window) : QObject(&window), w_(window) {
  QWidget *pad = w_.movePic();
  auto *grid = new QGridLayout(pad);
  grid->setSpacing(2);
  const auto make = [&](const char *name, Qt::ArrowType arrow, int row, int column) {
    auto *b = new QToolButton(pad);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    b->setFixedSize(32, 30);
    b->setFocusPolicy(Qt::NoFocus); // the canvas keeps the focus for its keys
    grid->addWidget(b, row, column);
    return b;
  };
  up_ = make("BtnUp", Qt::UpArrow, 1, 2);
  left_ = make("BtnLeft", Qt::LeftArrow, 2, 1);
  right_ = make("BtnRight", Qt::RightArrow, 2, 3);
  down_ = make("BtnDown", Qt::DownArrow, 3, 2);
  // The buttons form a cross in rows and columns 1 to 3; the empty outer ones take the spare room
  // and keep it centred.
  grid->setRowStretch(0, 1);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(4, 1);
  connect(up_, &QToolButton::clicked, this, &NudgeButtons::BtnUp_Click);
  connect(down_, &QToolButton::clicked, this, &NudgeButtons::BtnDown_Click);
  connect(left_, &QToolButton::clicked, this, &NudgeButtons::BtnLeft_Click);
  connect(right_, &QToolButton::clicked, this, &NudgeButtons::BtnRight_Click);
  // A filter installed later runs earlier, so the wheel is seen here before the scroll area acts
  // on it.
  w_.resizer1()->viewport()->installEventFilter(this);
}

void NudgeButtons::BtnUp_Click() {
  nudge(true, -1);
}
void NudgeButtons::BtnDown_Click() {
  nudge(true, 1);
}
void NudgeButtons::BtnLeft_Click() {
  nudge(false, -1);
}
void NudgeButtons::BtnRight_Click() {
  nudge(false, 1);
}

void NudgeButtons::nudge(bool vertical, int step) {
  PropertyGridModel &grid = w_.propertyGrid1()->model();
  PropCategory *place = grid.findCategory(QStringLiteral("位置"));
  if (!place || place->itemCount() < 4)
    return; // no element is current
  const QString name = w_.comboBox1()->Text();
  db::Recordset &rs = w_.RsCtl;
  // Entry 0 of the list stands for no element, so the lookup starts at index 1; -1 ends the nudge
  // before anything changes.
  const int row = w_.comboBox1()->ListIndex() >= 1 ? rowOfElement(rs, name) : -1;
  if (row < 0)
    return;
  rs.setPosition(row);
  const bool line = isLineKind(rs.value(row, rs.fieldIndex(QStringLiteral("M控件类型"))).toString());
  QWidget *ctl = w_.control(name + QStringLiteral("_Name"));
  const int index = [&] {
    for (int i = 0; i < w_.CtlCount; ++i)
      if (elementNameOf(w_.CtlList.at(i).Name) == name)
        return i;
    return -1;
  }();
  // The item changes first; control, row and record take its value back.
  const auto stepItem = [step](PropItem *item) {
    item->value = int(item->value.toLongLong() + step);
    return item->value.toInt();
  };
  // Items 1 and 2 hold the left and top position, 3 and 4 the width and height, or for a line the
  // X2 and Y2 of its second end.
  PropItem *first = place->item(vertical ? 2 : 1);
  PropItem *second = place->item(vertical ? 4 : 3);
  const QString posColumn = vertical ? QStringLiteral("M顶边距") : QStringLiteral("M左边距");
  const QString extColumn = vertical ? QStringLiteral("M高度") : QStringLiteral("M宽度");
  if (!line) {
    const int v = stepItem(first);
    if (ctl)
      ctl->move(vertical ? ctl->x() : v, vertical ? v : ctl->y());
    rs.setValue(row, rs.fieldIndex(posColumn), v);
    const int canvas = vertical ? w_.backPic()->height() : w_.backPic()->width();
    // The size item's upper limit follows the position while its lower limit is kept: on a canvas
    // 800 wide, a move from 99 to 100 lowers the largest width from 701 to 700.
    const auto lowest = second->spin ? second->spin->lowest : std::nullopt;
    second->setSpin(lowest, double(canvas - v));
    if (index >= 0)
      (vertical ? w_.CtlList[index].Top : w_.CtlList[index].Left) = recordPixel(v);
  } else {
    // A line's size columns and record fields hold its second end, so both ends take the same step
    // and its length stays unchanged.
    const int v1 = stepItem(first);
    const int v2 = stepItem(second);
    if (ctl) {
      ctl->setProperty(vertical ? "Y1" : "X1", v1);
      ctl->setProperty(vertical ? "Y2" : "X2", v2);
    }
    rs.setValue(row, rs.fieldIndex(posColumn), v1);
    rs.setValue(row, rs.fieldIndex(extColumn), v2);
    if (index >= 0) {
      CtlInfo &c = w_.CtlList[index];
      (vertical ? c.Top : c.Left) = recordPixel(v1);
      (vertical ? c.Height : c.Width) = recordPixel(v2);
    }
  }
  // Must follow the record update, because the frames are drawn from the records.
  w_.DrawSelFrames();
  if (auto *e = qobject_cast<Element *>(ctl))
    e->Refresh();
  else if (ctl)
    ctl->update();
  w_.propertyGrid1()->view()->viewport()->update();
  w_.Modified = -1;
}

void NudgeButtons::Resizer1_Scroll(short delta) {
  QScrollBar *bar = w_.resizer1()->verticalScrollBar();
  const int twips = int(pixelsToTwips(bar->value()));
  bar->setValue(int(roundHalfEven(twipsToPixels(scrolledTwips(twips, delta)))));
}

bool NudgeButtons::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::Wheel || watched != w_.resizer1()->viewport())
    return QObject::eventFilter(watched, event);
  const auto *wheel = static_cast<QWheelEvent *>(event);
  if (wheel->modifiers() != Qt::NoModifier || wheel->angleDelta().y() == 0)
    return QObject::eventFilter(watched, event);
  // The container reports the wheel as the distance Qt would scroll, in twips.
  const double notches = wheel->angleDelta().y() / 120.0;
  // One notch is 120 units: with 3 lines a notch and a single step of 20 it gives 60 pixels, or
  // 900 twips at 15 twips a pixel.
  const double pixels =
      notches * QApplication::wheelScrollLines() * w_.resizer1()->verticalScrollBar()->singleStep();
  // The limits keep the rounded value within short for the cast below.
  const double twips = std::clamp(pixelsToTwips(pixels), double(std::numeric_limits<short>::min()),
                                  double(std::numeric_limits<short>::max()));
  Resizer1_Scroll(short(roundHalfEven(twips)));
  // Consumes the event; otherwise the scroll area would scroll a second time.
  return true;
}

} // namespace tq::designer
