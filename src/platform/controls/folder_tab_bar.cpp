/*
 * Lays out, draws and scrolls a row of tabs kept as one list of captions. measure() turns the
 * captions into running left edges, and painting, hit testing and scrolling all read those edges
 * instead of measuring text again. first_ is the leftmost tab in view, so a tab's place in the
 * widget is its edge less the edge of first_. A change of tabs, font or style must call measure()
 * before updateButtons(), which needs the new edges and height. The selection moves on its own:
 * scrolling with the wheel or the buttons leaves current_ alone.
 */
#include "platform/controls/folder_tab_bar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace tq {

FolderTabBar::FolderTabBar(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (QToolButton **b : {&leftButton_, &rightButton_}) {
    *b = new QToolButton(this);
    (*b)->setAutoRepeat(true);
    (*b)->setFocusPolicy(Qt::NoFocus);
    (*b)->hide();
  }
  leftButton_->setArrowType(Qt::LeftArrow);
  rightButton_->setArrowType(Qt::RightArrow);
  connect(leftButton_, &QToolButton::clicked, this, [this] { scrollTo(first_ - 1); });
  connect(rightButton_, &QToolButton::clicked, this, [this] { scrollTo(first_ + 1); });
  // Even without tabs this gives left_ its closing entry, so left_[count()] can be read, and sets
  // the height the size hints return.
  measure();
}

void FolderTabBar::setTabs(const QStringList &captions) {
  captions_ = captions;
  first_ = 0;
  measure();
  const int old = current_;
  current_ = captions_.isEmpty() ? -1 : 0;
  updateButtons();
  updateGeometry();
  update();
  // Sent last, so a handler sees the new tabs. Only the index is compared: replacing a list while
  // tab 0 is current sends nothing.
  if (current_ != old)
    emit currentChanged(current_);
}

void FolderTabBar::measure() {
  // The style's frame around a caption, asked once: every tab has the same.
  QStyleOptionTab opt;
  opt.initFrom(this);
  opt.shape = QTabBar::RoundedSouth;
  const QFontMetrics fm = fontMetrics();
  const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
  const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
  const QSize content(hspace, fm.height() + vspace);
  const QSize framed = style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, content, this);
  const int extra = framed.width() - content.width();
  tabHeight_ = framed.height();
  // Entry i is the left edge of tab i and the extra last entry the right edge of the last tab, so
  // a width is always left_[i + 1] - left_[i].
  left_.resize(captions_.size() + 1);
  int x = 0;
  for (qsizetype i = 0; i < captions_.size(); ++i) {
    left_[i] = x;
    // Short captions get a least width: with hspace 24 and extra 0, a caption 10 wide would give
    // 34, so the tab takes 48.
    x += std::max(fm.horizontalAdvance(captions_.at(i)) + hspace + extra, 2 * hspace);
  }
  left_[captions_.size()] = x;
}

void FolderTabBar::setCurrentIndex(int index) {
  if (index < 0 || index >= count() || index == current_)
    return;
  current_ = index;
  ensureVisible(index);
  update();
  emit currentChanged(current_);
}

int FolderTabBar::tabsRight() const {
  return leftButton_->isVisible() ? leftButton_->x() : width();
}

QRect FolderTabBar::tabRect(int index) const {
  if (index < first_ || index >= count())
    return {};
  // Tabs before first_ have already been turned away, so x is never negative. A tab that starts in
  // view but ends beyond tabsRight() still returns its full width.
  const int x = left_[index] - left_[first_];
  if (x >= tabsRight())
    return {};
  return QRect(x, 0, left_[index + 1] - left_[index], tabHeight_);
}

int FolderTabBar::tabAt(const QPoint &pos) const {
  if (count() == 0 || pos.y() < 0 || pos.y() >= tabHeight_ || pos.x() < 0 || pos.x() >= tabsRight())
    return -1;
  const int x = pos.x() + left_[first_];
  // upper_bound finds the first edge beyond x, so the tab is the one before it. With edges 0, 50,
  // 120 and first_ 1, a press at 10 gives x 60, edge 2 and so tab 1; an x of 120 or more gives 2,
  // which is count(), and returns -1.
  const auto it = std::upper_bound(left_.begin(), left_.end(), x);
  const int index = int(it - left_.begin()) - 1;
  return index >= 0 && index < count() ? index : -1;
}

void FolderTabBar::scrollTo(int first) {
  first = std::clamp(first, 0, std::max(0, count() - 1));
  if (first == first_)
    return;
  first_ = first;
  updateButtons();
  update();
}

void FolderTabBar::ensureVisible(int index) {
  if (index < first_) {
    scrollTo(index);
    return;
  }
  // Scroll right until the tab ends inside the room left of the buttons.
  const int room = tabsRight();
  // With edges 0, 50, 120, 200, a room of 150 and index 2, first 0 needs 200 and first 1 needs
  // 150, so it stops at 1. A tab wider than the room stops at first == index and shows from its
  // left edge.
  int first = first_;
  while (first < index && left_[index + 1] - left_[first] > room)
    ++first;
  scrollTo(first);
}

void FolderTabBar::updateButtons() {
  // Measured against the full width, so the buttons' own room does not call for them. A first_
  // above 0 keeps them in a bar that has grown, or there would be no button to scroll back with.
  const bool needed = count() > 0 && (first_ > 0 || left_[count()] > width());
  const int side = std::max(12, tabHeight_ - 4);
  leftButton_->setGeometry(width() - 2 * side, 0, side, tabHeight_);
  rightButton_->setGeometry(width() - side, 0, side, tabHeight_);
  leftButton_->setVisible(needed);
  rightButton_->setVisible(needed);
  leftButton_->setEnabled(first_ > 0);
  // tabsRight() depends on the left button's place and visibility, so both must be set before this
  // line.
  rightButton_->setEnabled(first_ < count() - 1 && left_[count()] - left_[first_] > tabsRight());
}

QSize FolderTabBar::sizeHint() const {
  return QSize(std::min(left_.isEmpty() ? 0 : left_.last(), 600), tabHeight_);
}

QSize FolderTabBar::minimumSizeHint() const {
  return QSize(0, tabHeight_);
}

void FolderTabBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int right = tabsRight();
  // The last tab in view may run past the room; the clip cuts it where the buttons begin.
  p.setClipRect(0, 0, right, height());
  for (int i = first_; i < count(); ++i) {
    const QRect r = tabRect(i);
    if (r.isEmpty())
      break;
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedSouth;
    opt.rect = r;
    opt.text = captions_.at(i);
    opt.row = 0;
    if (count() == 1)
      opt.position = QStyleOptionTab::OnlyOneTab;
    else if (i == 0)
      opt.position = QStyleOptionTab::Beginning;
    else if (i == count() - 1)
      opt.position = QStyleOptionTab::End;
    else
      opt.position = QStyleOptionTab::Middle;
    if (i == current_ - 1)
      opt.selectedPosition = QStyleOptionTab::NextIsSelected;
    else if (i == current_ + 1)
      opt.selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else
      opt.selectedPosition = QStyleOptionTab::NotAdjacent;
    // initFrom copies the whole widget's state, which would show focus and hover on every tab;
    // focus is given back to the current one alone.
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (i == current_) {
      opt.state |= QStyle::State_Selected;
      if (hasFocus())
        opt.state |= QStyle::State_HasFocus;
    }
    style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, this);
  }
}

void FolderTabBar::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(event);
  const int index = tabAt(event->position().toPoint());
  if (index >= 0)
    setCurrentIndex(index);
}

void FolderTabBar::wheelEvent(QWheelEvent *event) {
  // One wheel notch is 120 units, positive away from the user: 240 moves two tabs to the left.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0)
    scrollTo(first_ - steps);
  event->accept();
}

void FolderTabBar::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Left && current_ > 0)
    setCurrentIndex(current_ - 1);
  else if (event->key() == Qt::Key_Right && current_ + 1 < count())
    setCurrentIndex(current_ + 1);
  else
    QWidget::keyPressEvent(event);
}

void FolderTabBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  updateButtons();
  // A current tab that is still partly in view stays where it is; only one wholly out of view is
  // fetched back.
  if (current_ >= 0 && tabRect(current_).isEmpty())
    ensureVisible(current_);
}

void FolderTabBar::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    measure();
    updateButtons();
    updateGeometry();
  }
}

} // namespace tq
