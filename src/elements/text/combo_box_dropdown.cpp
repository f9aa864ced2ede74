/*
 * Opens, places, drives and closes the floating list of a combo box. OpenCombo lets the host fill
 * the items, sizes the window, picks the lit row and chooses whether it opens down or up. Signals
 * of the window then lead to rowHovered, rowPressed or leafClicked, and a pick ends in closeWindow
 * followed by the events for the host. hoverRow_ counts rows within the window, so the scroll
 * position must be added to get an item index. elementRect_, openFormHeight_ and forWard_ are set
 * on opening, and outsidePress relies on them.
 */
#include "elements/text/combo_box.h"

#include "elements/text/combo_box_internal.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace tq {

using combo_colors::kHotRing;
using combo_colors::kRestRing;
using combo_colors::kWhite;

namespace {

// The left and top edges count as outside: with left 0 and width 100, x passes from 1 to 99.
bool strictlyInside(const QRect &r, const QPoint &p) {
  return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

// Where a widget's top-left lies on the screen, reckoned from its window's
// geometry, which follows every move the window is told of. A window
// manager that frames the window once it is shown can leave the native
// window's own position at its place in the frame (0, 0) while the window
// lies elsewhere: a list placed from that opened detached at the screen's
// top-left.
QPoint screenPlace(const QWidget *w) {
  const QWidget *top = w->window();
  return top->geometry().topLeft() + w->mapTo(top, QPoint(0, 0));
}

} // namespace

// ---- the drop-down window -------------------------------------------------------------

DropDownWindow *SComboBox::dropDownWindow() const {
  // Built on first use, so a form of many lists pays only for those opened. OpenCombo passes the
  // source again, since the row height and the row limit may have changed by then.
  if (!window_) {
    auto *self = const_cast<SComboBox *>(this);
    window_ = new DropDownWindow(self);
    window_->setSource(&items_, itemHeight_, maxDropDownItems_);
    connect(window_, &DropDownWindow::rowHovered, self, &SComboBox::rowHovered);
    connect(window_, &DropDownWindow::rowPressed, self, &SComboBox::rowPressed);
    connect(window_, &DropDownWindow::leafClicked, self, &SComboBox::leafClicked);
    // Scrolling moves the items under a fixed lit row, so the list is redrawn with the same row.
    connect(window_, &DropDownWindow::scrolled, self, [self] { self->window_->drawList(self->hoverRow_); });
    connect(window_, &DropDownWindow::thumbPressed, self, [self] { self->listKeyTarget()->setFocus(); });
    placeScrollBar();
  }
  return window_;
}

// With rows of 18 and a limit of 8 the bar is 146 high, which leaves one pixel above and below in
// a window of 148.
void SComboBox::placeScrollBar() const {
  if (window_)
    window_->scrollBar()->setGeometry(width() - 19, 1, 18, itemHeight_ * maxDropDownItems_ + 2);
}

// Asks without building the window, so it can be called at any time.
bool SComboBox::dropDownOpen() const {
  return window_ && window_->isVisible();
}

QWidget *SComboBox::saveButton() const {
  if (!savePic_) {
    auto *self = const_cast<SComboBox *>(this);
    savePic_ = new ComboPaintedPart(self);
    savePic_->setObjectName(QStringLiteral("SavePic"));
    savePic_->setToolTip(QStringLiteral("手动保存"));
    savePic_->resize(16, 16);
    savePic_->onPaint = [](QPainter &p) { p.drawImage(0, 0, combo_pictures::saveDisk()); };
    // The filter routes the button's mouse events to eventFilter, which raises SaveClick on a left
    // release inside it.
    savePic_->installEventFilter(self);
    savePic_->hide();
  }
  return savePic_;
}
QWidget *SComboBox::saveMark() const {
  if (!saveMark_) {
    saveMark_ = new ComboPaintedPart(const_cast<SComboBox *>(this));
    saveMark_->setObjectName(QStringLiteral("SaveImage2"));
    saveMark_->setToolTip(QStringLiteral("自动保存"));
    saveMark_->onPaint = [](QPainter &p) { p.drawImage(0, 0, combo_pictures::autoSaveMark()); };
    saveMark_->installEventFilter(const_cast<SComboBox *>(this));
    saveMark_->hide();
  }
  return saveMark_;
}

// A snapshot in screen coordinates: it does not follow the element when the form moves, so it is
// taken anew on opening and on each hot look.
void SComboBox::takeElementRect() {
  elementRect_ = QRect(screenPlace(this), size());
}

void SComboBox::OpenCombo() {
  // Raised before the count is read, because hosts fill or replace the items in this event.
  raiseEvent(&SComboBox::DropDownOpen, "DropDownOpen");
  clearTipText();
  DropDownWindow *w = dropDownWindow();
  const QPoint origin = screenPlace(this);
  const int count = items_.count();
  w->setSource(&items_, itemHeight_, maxDropDownItems_);
  w->setFont(font());
  int height;
  if (viewStyle_ != 0) {
    w->setTreeMode(true);
    height = itemHeight_ * maxDropDownItems_ + 4;
    w->setGeometry(origin.x(), origin.y() + this->height(), width(), height);
    w->buildTree(items_.items());
    openFormHeight_ = count == 0 ? 0 : height;
    takeElementRect();
  } else {
    w->setTreeMode(false);
    // The list opens at the field's value where an item holds it: the item
    // last picked may belong to another value (a record loaded since, or in
    // a grid another row's cell).
    const QString shown = Text();
    const int found = shown.isEmpty() ? -1 : items_.find(0, shown, true);
    const int at = found >= 0 ? found : listIndex_;
    QScrollBar *bar = w->scrollBar();
    int row;
    if (count > maxDropDownItems_) {
      // With 20 items and a limit of 8, end is 12. Item 5 is scrolled to the top as row 0; item 15
      // cannot be, so the list stops at 12 and lights row 3.
      const int end = count - maxDropDownItems_;
      bar->setRange(0, end);
      bar->setPageStep(maxDropDownItems_);
      bar->show();
      height = itemHeight_ * maxDropDownItems_ + 4;
      if (at == -1) {
        row = 0;
      } else if (at < end) {
        w->setScrollPosition(at);
        row = 0;
      } else {
        w->setScrollPosition(end);
        row = at - end;
      }
    } else {
      bar->hide();
      w->setScrollPosition(0);
      height = itemHeight_ * count + 4;
      row = at < count ? at : 0;
    }
    w->setGeometry(origin.x(), origin.y() + this->height(), width(), height);
    hoverRow_ = row;
    w->drawList(row);
    // An empty list is not shown, so it must add no height to the area outsidePress treats as
    // inside.
    openFormHeight_ = count == 0 ? 0 : height;
  }

  // Near the bottom of the screen the window opens upward, its bottom edge
  // on the element's top edge.
  const QScreen *s = screen();
  // The fallback is divided by 32 so that the multiplication by 15 below cannot overflow an int.
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, INT_MAX / 32, INT_MAX / 32);
  const int screenBottom = avail.y() + avail.height();
  // In whole pixels, the list goes up once its bottom is within one pixel of the screen's: with a
  // screen bottom of 1040, 1038 still opens down and 1039 opens up.
  if ((w->y() + w->height()) * 15 > screenBottom * 15 - 24) {
    w->move(origin.x(), origin.y() - height);
    forWard_ = 1;
  } else {
    forWard_ = 0;
  }

  if (count == 0) {
    w->hide();
  } else {
    w->show();
  }
  // The outside-press watch measures from here; a pressed button would
  // keep the hot look from taking the rectangle.
  takeElementRect();
  if (viewStyle_ == 0)
    PicMove();
  if (!timerFrame_.isActive())
    timerFrame_.start();
  startLeaveWatch();
}

// The frame timer is left to the callers. After a pick it keeps running, so that hoverTick can
// reset the button's look once the pointer is away.
void SComboBox::closeWindow() {
  if (window_)
    window_->hide();
  stopLeaveWatch();
}

// Does nothing while the button is held down, so a move cannot replace the pressed look; PicMoveUp
// lifts that block.
void SComboBox::PicMove() {
  if (Status() != 1 || buttonPressed_)
    return;
  look_ = ButtonLook::Hot;
  takeElementRect();
  update(strip_);
}

void SComboBox::PicDown() {
  if (Status() != 1)
    return;
  look_ = ButtonLook::Pressed;
  if (BorderStyle() == 1 && focusColor_ == kWhite) {
    outerRing_ = winColor(kHotRing);
    update();
  }
  buttonPressed_ = true;
  update(strip_);
}

void SComboBox::PicMoveUp() {
  if (Status() != 1)
    return;
  look_ = ButtonLook::Normal;
  if (BorderStyle() == 1 && focusColor_ == kWhite) {
    outerRing_ = winColor(kRestRing);
    update();
  }
  buttonPressed_ = false;
  update(strip_);
}

void SComboBox::rowHovered(int row) {
  hoverRow_ = row;
  dropDownWindow()->drawList(row);
  // The key target takes the focus so that arrows, Home, End and Enter reach the list.
  if (QWidget *keys = listKeyTarget(); !keys->hasFocus())
    keys->setFocus(Qt::OtherFocusReason);
}

// Up and Down scroll by one item while the lit row stays in place: at position 3 with row 2 lit,
// Down goes from item 5 to item 6. A list without a scroll bar ignores the keys here.
void SComboBox::listKeyDown(QKeyEvent *e) {
  if (!dropDownOpen())
    return;
  QScrollBar *bar = window_->scrollBar();
  if (bar->isHidden())
    return;
  const int pos = bar->value();
  if (e->key() == Qt::Key_Up && pos > 0)
    window_->setScrollPosition(pos - 1);
  else if (e->key() == Qt::Key_Down && pos < bar->maximum())
    window_->setScrollPosition(pos + 1);
  window_->drawList(hoverRow_);
  raiseKeyDown(e);
}

bool SComboBox::listOnlyKey(QKeyEvent *e) {
  if (comboStyle_ != 1 || !dropDownOpen() || window_->treeMode() || e->modifiers() != Qt::NoModifier)
    return false;
  const int count = items_.count();
  const int shown = std::min(count, maxDropDownItems_);
  switch (e->key()) {
  case Qt::Key_Home:
  case Qt::Key_End: {
    const bool home = e->key() == Qt::Key_Home;
    // For 20 items and a limit of 8, End scrolls to 12 and lights row 7, which is item 19. A
    // shorter list stays at 0.
    window_->setScrollPosition(home ? 0 : std::max(0, count - maxDropDownItems_));
    hoverRow_ = home ? 0 : shown - 1;
    window_->drawList(hoverRow_);
    raiseKeyDown(e);
    return true;
  }
  case Qt::Key_Return:
  case Qt::Key_Enter:
    raiseKeyDown(e);
    if (hoverRow_ >= 0 && hoverRow_ < shown)
      rowPressed(hoverRow_);
    // The key is used up even when no row is lit, so it does not reach the window's default
    // button.
    return true;
  default:
    return false;
  }
}

void SComboBox::rowPressed(int row) {
  const int index = row + dropDownWindow()->scrollPosition();
  // A press below the last item picks nothing.
  if (!items_.contains(index))
    return;
  // Read before any event is raised, since a handler may change the items.
  int id = items_.id(index);
  if (listIndex_ != index)
    raiseEvent(&SComboBox::Change, "Change");
  // The guard marks the text change as a pick rather than typing, which would open the list again.
  pickGuard_ = true;
  setListIndex(index);
  closeWindow();
  pickGuard_ = false;
  setID_Click(QString::number(id));
  raiseEvent(&SComboBox::SelectedIndexChanged, "SelectedIndexChanged");
  raiseEvent(&SComboBox::DropDownClose, "DropDownClose", id);
}

// A tree pick goes by text, not index, and raises Change without the comparison rowPressed makes.
void SComboBox::leafClicked(const QString &text, int id) {
  raiseEvent(&SComboBox::Change, "Change");
  pickGuard_ = true;
  setValue(text);
  closeWindow();
  pickGuard_ = false;
  setID_Click(QString::number(id));
  raiseEvent(&SComboBox::SelectedIndexChanged, "SelectedIndexChanged");
  raiseEvent(&SComboBox::DropDownClose, "DropDownClose", id);
}

void SComboBox::hoverTick() {
  const QPoint pos = QCursor::pos();
  if (!fillIn())
    return;
  int x = pos.x(), y = pos.y();
  // The focus counts like the pointer, so a focused element keeps its hot ring. MouseEnter is
  // raised on each such tick, not just on entry.
  if (strictlyInside(elementRect_, pos) || hasFocus_) {
    if (BorderStyle() == 1 && focusColor_ == kWhite && outerRing_ != winColor(kHotRing)) {
      outerRing_ = winColor(kHotRing);
      update();
    }
    raiseEvent(&SComboBox::MouseEnter, "MouseEnter", x, y);
    return;
  }
  // An open list keeps the frame.
  if (dropDownOpen())
    return;
  PicMoveUp();
  raiseEvent(&SComboBox::MouseLeave, "MouseLeave", x, y);
  timerFrame_.stop();
}

// Filters the whole application, as a press outside may land on any widget; the flag pairs each
// install with one removal.
void SComboBox::startLeaveWatch() {
  if (leaveWatch_)
    return;
  leaveWatch_ = true;
  qApp->installEventFilter(this);
}

void SComboBox::stopLeaveWatch() {
  if (!leaveWatch_)
    return;
  leaveWatch_ = false;
  qApp->removeEventFilter(this);
}

void SComboBox::outsidePress(const QPoint &global) {
  // The element together with its open window, above or below it.
  const QRect &r = elementRect_;
  // For an element at 500, 24 high, with a list of 148, the range is 500 to 672 when open downward
  // and 352 to 524 when upward.
  const int top = r.top() - openFormHeight_ * forWard_;
  const int bottom = r.top() + r.height() + openFormHeight_ * (1 - forWard_);
  const bool inside =
      global.x() > r.left() && global.x() < r.left() + r.width() && global.y() > top && global.y() < bottom;
  if (inside || !dropDownOpen())
    return;
  PicMoveUp();
  int x = global.x(), y = global.y();
  // eventFilter passes a far negative point when the program loses activation, so it always counts
  // as outside; the event then reports the real pointer position.
  if (x < -1000000)
    x = QCursor::pos().x(), y = QCursor::pos().y();
  raiseEvent(&SComboBox::MouseLeave, "MouseLeave", x, y);
  timerFrame_.stop();
  closeWindow();
}

} // namespace tq
