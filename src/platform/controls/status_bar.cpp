/*
 * Builds a status bar from panes kept in a list, where a pane's index is its position, and shows
 * passing messages in the first pane. tell() saves the text it covers, writes the message and puts
 * the bar on a shared list. An event filter on the application counts input and, at the next key,
 * button or wheel turn, queues giveWay() for the listed bars, which puts the saved text back. A
 * second filter, on each pane, turns left clicks into paneClicked.
 */
#include "platform/controls/status_bar.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>

namespace tq {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar"));
  setSizeGripEnabled(true);
}

namespace {

// Counts the clerk's keys, buttons and wheel turns from the first message
// told on: a told message holds until the count moves on, and then gives
// way.
class InputCount : public QObject {
public:
  static quint64 now() { return count_; }
  static void watch() {
    if (!watcher_) {
      watcher_ = new InputCount(qApp);
      qApp->installEventFilter(watcher_);
    }
  }
  // The bars whose first pane shows a told message.
  static void hold(StatusBar *bar) {
    if (!held_.contains(bar))
      held_ << bar;
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::Wheel) {
      // One press can pass here more than once, for the window and then for its widgets, so the
      // count is fit only for comparing as equal or not, as showsTold() does.
      ++count_;
      // Once the input has been handled: what it told itself (a print the
      // key or button started) stays; what was told before gives way.
      for (const QPointer<StatusBar> &bar : std::as_const(held_))
        if (bar)
          QTimer::singleShot(0, bar, [bar = bar.data(), told = bar->toldCount()] { bar->giveWay(told); });
      // Emptied before the input is handled, so a message told during the handling is listed
      // afresh and waits for the next input.
      held_.clear();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  using QObject::QObject;
  static inline InputCount *watcher_ = nullptr;
  static inline QList<QPointer<StatusBar>> held_;
  static inline quint64 count_ = 0;
};

// A text pane: a text longer than the pane shows cut after its last whole
// character with "…", never cut through a character at the pane's edge.
class PaneLabel : public QLabel {
public:
  using QLabel::QLabel;
  QString shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width()); }

protected:
  void paintEvent(QPaintEvent *event) override {
    const QString shown = shownText();
    // elidedText() returns the text unchanged when it fits, and QLabel then paints it. Otherwise
    // only the drawing is cut; text() stays whole.
    if (shown == text()) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
  }

private:
  QRect textRect() const {
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
  }
};

} // namespace

// False as soon as input is counted, even before giveWay() has run, and also when setPaneText()
// has since written something else.
bool StatusBar::showsTold() const {
  return !told_.isEmpty() && toldAt_ == InputCount::now() && paneText(0) == told_;
}

void StatusBar::tell(const QString &text) {
  bool mainTold = false;
  for (QWidget *top : QApplication::topLevelWidgets()) {
    StatusBar *bar = nullptr;
    if (auto *main = qobject_cast<QMainWindow *>(top)) {
      if (mainTold)
        continue;
      bar = qobject_cast<StatusBar *>(main->statusBar());
      // Stays false for a main window without panes, so the search goes on to the next one.
      mainTold = bar && bar->paneCount() > 0;
    } else if (top->isVisible()) {
      bar = top->findChild<StatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (bar && bar->paneCount() > 0) {
      // Saves only a text that is not itself a told message. With "Ready" showing, telling "Saved"
      // and then "Printed" keeps "Ready" as the text to return to.
      if (bar->told_.isEmpty() || bar->paneText(0) != bar->told_)
        bar->beforeTold_ = bar->paneText(0);
      bar->setPaneText(0, text);
      bar->told_ = text;
      bar->toldAt_ = InputCount::now();
      ++bar->tolds_;
      InputCount::hold(bar);
    }
  }
  InputCount::watch();
}

// told is the message count when the input arrived. If it was 3 and handling the input told
// another, tolds_ is 4 and the new message stays. A text written over the message by setPaneText()
// is also left alone.
void StatusBar::giveWay(quint64 told) {
  if (told != tolds_ || told_.isEmpty())
    return;
  if (paneText(0) == told_)
    setPaneText(0, beforeTold_);
  told_.clear();
}

int StatusBar::addPane(int id, const QString &text, int width, bool stretch) {
  Pane pane;
  pane.id = id;
  pane.label = new PaneLabel(text, this);
  // Keeps QLabel from taking a text with tags for rich text.
  pane.label->setTextFormat(Qt::PlainText);
  pane.label->setObjectName(QStringLiteral("StatusPane%1").arg(panes_.size()));
  pane.label->setProperty("statusPane", true);
  pane.widget = pane.label;
  return append(pane, width, stretch);
}

int StatusBar::addProgressPane(int id, int width) {
  Pane pane;
  pane.id = id;
  pane.progress = new QProgressBar(this);
  pane.progress->setTextVisible(false);
  pane.progress->setMaximumHeight(14);
  pane.widget = pane.progress;
  const int position = append(pane, width, false);
  setPaneVisible(position, false);
  return position;
}

// The filter installed here is what lets eventFilter() see clicks on the pane.
int StatusBar::append(Pane pane, int width, bool stretch) {
  if (width > 0)
    pane.widget->setFixedWidth(width);
  pane.widget->installEventFilter(this);
  addWidget(pane.widget, stretch ? 1 : 0);
  panes_.append(pane);
  return int(panes_.size()) - 1;
}

int StatusBar::paneId(int position) const {
  return position >= 0 && position < panes_.size() ? panes_[position].id : -1;
}

int StatusBar::positionOf(int id) const {
  for (int i = 0; i < panes_.size(); ++i)
    if (panes_[i].id == id)
      return i;
  return -1;
}

QString StatusBar::paneText(int position) const {
  if (position < 0 || position >= panes_.size() || !panes_[position].label)
    return {};
  return panes_[position].label->text();
}

QString StatusBar::paneShownText(int position) const {
  if (position < 0 || position >= panes_.size() || !panes_[position].label)
    return {};
  // The cast holds because addPane() makes each label a PaneLabel.
  return static_cast<const PaneLabel *>(panes_[position].label)->shownText();
}

void StatusBar::setPaneText(int position, const QString &text) {
  if (position >= 0 && position < panes_.size() && panes_[position].label)
    panes_[position].label->setText(text);
}

bool StatusBar::isPaneVisible(int position) const {
  return position >= 0 && position < panes_.size() && panes_[position].visible;
}

void StatusBar::setPaneVisible(int position, bool visible) {
  if (position < 0 || position >= panes_.size())
    return;
  // Kept apart from the widget, whose isVisible() is false while its window is hidden.
  panes_[position].visible = visible;
  panes_[position].widget->setVisible(visible);
}

void StatusBar::setPaneWidth(int position, int width) {
  if (position >= 0 && position < panes_.size() && width > 0)
    panes_[position].widget->setFixedWidth(width);
}

void StatusBar::setPaneBackground(int position, const QColor &color) {
  if (position < 0 || position >= panes_.size())
    return;
  QWidget *w = panes_[position].widget;
  // Without auto-fill a child widget does not paint its Window colour.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
}

QWidget *StatusBar::paneWidget(int position) const {
  return position >= 0 && position < panes_.size() ? panes_[position].widget : nullptr;
}

QProgressBar *StatusBar::progressBar(int position) const {
  return position >= 0 && position < panes_.size() ? panes_[position].progress : nullptr;
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto *me = static_cast<QMouseEvent *>(event);
    auto *w = qobject_cast<QWidget *>(watched);
    // The release must fall inside the pane, so a press dragged off it is no click.
    if (w && me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint())) {
      for (int i = 0; i < panes_.size(); ++i)
        if (panes_[i].widget == w) {
          emit paneClicked(panes_[i].id, i);
          break;
        }
    }
  }
  return QStatusBar::eventFilter(watched, event);
}

} // namespace tq
