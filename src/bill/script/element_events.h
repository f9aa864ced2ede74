#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace tq {
class ControlItem;
class StatusBar;
} // namespace tq

namespace tq::bill {

class FrmBill_BillForm;

// What a bill window does on the events of its elements: pictures are
// loaded or cleared on a double-click, check marks of one group exclude one
// another, the elements' own code runs at Change, GotFocus, LostFocus and
// Enter, the template formula is evaluated when an element is left or a
// grid's selected cell changes, the element under the mouse is named in the
// main window's status bar, and Enter moves on in TAB order for elements
// set to do so.
class ElementEvents : public QObject {
  Q_OBJECT

public:
  explicit ElementEvents(FrmBill_BillForm *window);

  // Starts watching the Enter key in the window's elements (after the
  // window has built them).
  void watchKeys();
  // Runs the code of the button element of that name, read afresh from its
  // row; empty code does nothing.
  void runButtonNamed(const QString &name);

  // The element name of the element that last received the focus.
  QString FocusedElement() const { return focused_; }

  // The Enter key in the focused element: runs its "KeyReturnDown" and, when
  // its row says 回车转下一控件, moves the focus on. True when the key is
  // withheld from the element.
  bool enterPressed();

  // The handlers of the window's element collection.
  void DblClick(tq::ControlItem *item);
  void SelChange(tq::ControlItem *item);
  void Change(tq::ControlItem *item, short &U);
  void MouseMove(tq::ControlItem *item, short &Button, short &Shift, float &X, float &y, short &U);
  void CtlClick(tq::ControlItem *item, short &U);
  void CtlGotFocus(tq::ControlItem *item);
  void CtlLostFocus(tq::ControlItem *item);

  // The element name of a control: its name without the trailing "_Name".
  static QString elementName(const QObject *control);

  // The bill closes: the status text the mouse left there goes, and what
  // the main window showed before comes back.
  void giveStatusBack();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Whether an object is one of the window's elements or lies inside one.
  bool inElement(const QObject *watched) const;
  void runOwnCode(tq::ControlItem *item, const QString &procedure);
  void clearGroup(tq::ControlItem *item);
  void runButton(tq::ControlItem *item);

  FrmBill_BillForm *window_;
  QString focused_;
  bool watching_ = false;
  QPointer<StatusBar> statusBar_; // where the element under the mouse was named
  QString statusShown_;
  QString statusBefore_;
};

} // namespace tq::bill
