#pragma once

#include <QObject>

class QToolButton;

namespace tq::designer {

class FrmBill_Designer;

// The vertical scroll position in twips after the canvas's container
// reports a delta: a positive delta moves the view up the page.
int scrolledTwips(int positionTwips, int delta);

// The nudge pad MovePic: four buttons that move the element current in the
// element list by one canvas pixel, through the items of the property
// grid's category 位置 (a line moves both ends). The items' ranges are no
// bound: an element may leave the canvas and come back. Also the handler
// of the canvas container's scroll delta, which the mouse wheel reports.
class NudgeButtons : public QObject {
  Q_OBJECT

public:
  explicit NudgeButtons(FrmBill_Designer &window);

  void BtnUp_Click();
  void BtnDown_Click();
  void BtnLeft_Click();
  void BtnRight_Click();

  // Sets the container's vertical position (twips) to itself minus delta.
  void Resizer1_Scroll(short delta);

  QToolButton *btnUp() const { return up_; }
  QToolButton *btnDown() const { return down_; }
  QToolButton *btnLeft() const { return left_; }
  QToolButton *btnRight() const { return right_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void nudge(bool vertical, int step);

  FrmBill_Designer &w_;
  QToolButton *up_ = nullptr;
  QToolButton *down_ = nullptr;
  QToolButton *left_ = nullptr;
  QToolButton *right_ = nullptr;
};

} // namespace tq::designer
