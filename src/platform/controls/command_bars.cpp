#include "platform/controls/command_bars.h"

#include "platform/ui/plain_text.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace tq {

namespace {

// Keeps every command of a toolbar in sight when the window is narrower
// than the toolbar's full size: first the buttons shrink to what their
// captions need and the icons under the captions get smaller, then the icons
// stand alone (the captions stay as tool tips). The toolbar's own style,
// icon size and button sizes come back as soon as they fit again, so nothing
// is ever left behind the overflow button.
class ToolBarFitter : public QObject {
public:
  explicit ToolBarFitter(QToolBar *bar) : QObject(bar), bar_(bar) {
    setObjectName(QStringLiteral("ToolBarFitter"));
    bar->installEventFilter(this);
    connect(bar, &QToolBar::iconSizeChanged, this, [this](const QSize &size) {
      if (!fitting_) {
        ++changes_;
        preferredIcon_ = size;
        current_.icon = size.height(); // the bar stands at it now
        preferredWidth_.reset();
        schedule();
      }
    });
    connect(bar, &QToolBar::toolButtonStyleChanged, this, [this](Qt::ToolButtonStyle style) {
      if (!fitting_) {
        ++changes_;
        preferredStyle_ = style;
        current_.style = style;
        preferredWidth_.reset();
        schedule();
      }
    });
    preferredIcon_ = bar->iconSize();
    preferredStyle_ = bar->toolButtonStyle();
    current_ = {preferredStyle_, preferredIcon_.height(), false};
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == bar_) {
      switch (event->type()) {
      case QEvent::ActionAdded:
      case QEvent::ActionRemoved:
      case QEvent::ActionChanged:
        ++changes_;
        preferredWidth_.reset();
        [[fallthrough]];
      case QEvent::Resize:
      case QEvent::Show:
        schedule();
        break;
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::LayoutDirectionChange:
        ++changes_;
        [[fallthrough]];
      case QEvent::LayoutRequest: // a button's size or hint changed
        preferredWidth_.reset();
        break;
      default:
        break;
      }
    }
    return false;
  }

  // The width the bar takes at its own style, icon size and button sizes;
  // worked out again only after its commands, style or font changed (a
  // window places its bars at every resize).
  int preferredWidth() {
    if (fitting_)
      return bar_->width();
    if (preferredWidth_)
      return *preferredWidth_;
    fitting_ = true;
    const Step before = current_;
    apply({preferredStyle_, preferredIcon_.height(), false});
    const int width = bar_->layout() ? bar_->layout()->sizeHint().width() : bar_->sizeHint().width();
    apply(before);
    fitting_ = false;
    preferredWidth_ = width;
    return width;
  }

  void fit() {
    if (!bar_->isVisible() || bar_->orientation() != Qt::Horizontal || !bar_->layout())
      return;
    // Shown again at the width it was fitted to (its window restored or
    // maximised beneath another, at the same width), with no command, font
    // or style changed and its buttons asking for what they asked for then,
    // the bar stands as it was fitted: fitted again, every button was set
    // back to its own size and narrowed anew, and the window laid out twice.
    if (fitted_ && fitted_->changes == changes_ && fitted_->width == bar_->width() &&
        fitted_->step == current_ && fitted_->hint == bar_->layout()->sizeHint().width())
      return;
    const int base = preferredIcon_.height();
    QList<Step> steps{{preferredStyle_, base, false}, {preferredStyle_, base, true}};
    if (preferredStyle_ != Qt::ToolButtonIconOnly && preferredStyle_ != Qt::ToolButtonTextOnly)
      for (int side : {24, 20, 16})
        if (side < base)
          steps << Step{preferredStyle_, side, true};
    if (preferredStyle_ != Qt::ToolButtonTextOnly)
      for (int side : {base, 24, 16})
        if (side <= base)
          if (steps.last().style != Qt::ToolButtonIconOnly || steps.last().icon != side)
            steps << Step{Qt::ToolButtonIconOnly, side, true};
    fitting_ = true;
    for (const Step &step : steps) {
      apply(step);
      if (bar_->layout()->sizeHint().width() <= bar_->width())
        break;
    }
    fitting_ = false;
    fitted_ = Fitted{bar_->width(), bar_->layout()->sizeHint().width(), current_, changes_};
    litUnderPointer();
  }

private:
  struct Step {
    Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
    int icon = 0;
    bool narrow = false; // buttons of a fixed size shrink to what they need
    bool operator==(const Step &) const = default;
  };

  void apply(const Step &step) {
    // The bar at its own sizes already: setting them again would only
    // throw away every button's measured size (narrowed buttons are
    // measured anew, their captions may have changed).
    if (step == current_ && !step.narrow)
      return;
    current_ = step;
    bar_->setToolButtonStyle(step.style);
    bar_->setIconSize(QSize(step.icon, step.icon));
    for (QAction *a : bar_->actions()) {
      auto *button = qobject_cast<QToolButton *>(bar_->widgetForAction(a));
      if (!button)
        continue;
      QVariant fixed = button->property("tqFixedSize");
      if (!fixed.isValid()) {
        // A button sized by its window keeps that size whenever it fits.
        if (button->minimumSize() != button->maximumSize())
          continue;
        fixed = button->minimumSize();
        button->setProperty("tqFixedSize", fixed);
      }
      const QSize own = fixed.toSize();
      if (!step.narrow) {
        button->setFixedSize(own);
        continue;
      }
      button->setMinimumSize(0, 0);
      button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      const QSize needed = button->sizeHint();
      button->setFixedSize(std::min(own.width(), needed.width()), own.height());
    }
    bar_->layout()->invalidate();
  }

  // The buttons moved under a pointer that did not: the one lit is the one
  // the pointer is on now (else the button that was there stays lit). The
  // window is told the pointer moved where it is, so that Qt itself sends
  // the leave and enter and later sends the leave to the button it lit.
  void litUnderPointer() {
    bar_->layout()->activate();
    QWidget *window = bar_->window();
    QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
      return;
    const QPoint pointer = QCursor::pos();
    // Only over the bar: a move sent elsewhere would reach the widget under
    // a pointer that did not move (a bill's element, its scripts).
    if (QGuiApplication::topLevelAt(pointer) != handle ||
        !bar_->rect().contains(bar_->mapFromGlobal(pointer)))
      return;
    const QPointF at = handle->mapFromGlobal(QPointF(pointer));
    QMouseEvent move(QEvent::MouseMove, at, at, QPointF(pointer), Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
  }

  void schedule() {
    if (fitting_ || pending_)
      return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      fit();
    });
  }

  QToolBar *bar_;
  QSize preferredIcon_;
  Qt::ToolButtonStyle preferredStyle_ = Qt::ToolButtonIconOnly;
  Step current_;
  // What the last fit left: the bar's width, the width its buttons asked for
  // at the step it took, and the count of changes to commands, icon size,
  // button style, font and style it had seen.
  struct Fitted {
    int width = 0, hint = 0;
    Step step;
    quint64 changes = 0;
  };
  std::optional<Fitted> fitted_;
  quint64 changes_ = 0;
  std::optional<int> preferredWidth_;
  bool fitting_ = false;
  bool pending_ = false;
};

} // namespace

void CommandDispatcher::on(const QString &caption, std::function<void()> handler) {
  handlers_.insert(caption, std::move(handler));
}

bool CommandDispatcher::dispatch(const QString &caption) const {
  const auto it = handlers_.constFind(caption);
  if (it == handlers_.constEnd() || !*it)
    return false;
  (*it)();
  return true;
}

void CommandDispatcher::onId(int id, std::function<void(const QString &, const QVariant &)> handler) {
  idHandlers_.insert(id, std::move(handler));
}

bool CommandDispatcher::dispatch(int id, const QString &caption, const QVariant &data) const {
  const auto it = idHandlers_.constFind(id);
  if (it != idHandlers_.constEnd() && *it) {
    (*it)(caption, data);
    return true;
  }
  return dispatch(caption);
}

CommandBars::CommandBars(QWidget *owner) : QObject(owner), owner_(owner) {}

QMenuBar *CommandBars::menuBar() {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(owner_);
    menuBar_->setObjectName(QStringLiteral("CommandBarsMenu"));
    if (barFont_)
      menuBar_->setFont(*barFont_);
  }
  return menuBar_;
}

QAction *CommandBars::makeAction(const CommandItem &item, QObject *parent) {
  // A caption that comes from data (an item with data) shows as written: an
  // "&" in it is no mnemonic.
  QString shown = item.caption;
  if (item.data.isValid())
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  auto *action = new QAction(item.icon, shown, parent);
  action->setProperty("caption", item.caption);
  if (item.data.isValid())
    action->setToolTip(plainToolTip(item.caption));
  action->setData(item.id);
  action->setCheckable(item.checkable);
  action->setIconVisibleInMenu(!item.icon.isNull());
  action->setProperty("itemData", item.data);
  const int id = item.id;
  connect(action, &QAction::triggered, this, [this, id, action] {
    const QString caption = action->property("caption").toString();
    const QVariant data = action->property("itemData");
    emit Execute(id, caption);
    emit ExecuteItem(id, caption, data);
  });
  actions_.insert(item.id, action);
  return action;
}

void CommandBars::fillMenu(QMenu *menu, const QList<CommandItem> &items) {
  for (const CommandItem &item : items) {
    if (item.beginGroup && !menu->isEmpty())
      menu->addSeparator();
    if (!item.children.isEmpty()) {
      QMenu *sub = menu->addMenu(item.icon, item.caption);
      sub->menuAction()->setData(item.id);
      actions_.insert(item.id, sub->menuAction());
      fillMenu(sub, item.children);
    } else {
      menu->addAction(makeAction(item, menu));
    }
  }
}

QMenu *CommandBars::addMenu(const CommandItem &popup) {
  QMenu *menu = menuBar()->addMenu(popup.icon, popup.caption);
  menu->menuAction()->setData(popup.id);
  actions_.insert(popup.id, menu->menuAction());
  fillMenu(menu, popup.children);
  return menu;
}

QMenu *CommandBars::makePopup(const QList<CommandItem> &items, QWidget *parent) {
  auto *menu = new QMenu(parent ? parent : owner_);
  fillMenu(menu, items);
  return menu;
}

QToolBar *CommandBars::addToolBar(const QString &title, const QList<CommandItem> &items, bool textUnderIcon) {
  auto *bar = new QToolBar(title, owner_);
  bar->setObjectName(title);
  if (barFont_)
    bar->setFont(*barFont_);
  bar->setToolButtonStyle(textUnderIcon ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  bar->setMovable(false);
  for (const CommandItem &item : items) {
    if (item.beginGroup && !bar->actions().isEmpty())
      bar->addSeparator();
    QAction *action = makeAction(item, bar);
    if (!item.children.isEmpty() || item.splitButton) {
      auto *menu = new QMenu(bar);
      fillMenu(menu, item.children);
      action->setMenu(menu);
    }
    bar->addAction(action);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)); button && action->menu())
      button->setPopupMode(item.splitButton ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
  }
  new ToolBarFitter(bar);
  return bar;
}

void CommandBars::forget(QMenu *menu) {
  for (QAction *a : menu->actions()) {
    if (QMenu *sub = a->menu())
      forget(sub);
    for (auto it = actions_.begin(); it != actions_.end();)
      it = it.value() == a ? actions_.erase(it) : std::next(it);
  }
}

void CommandBars::setPopupItems(int id, const QList<CommandItem> &items) {
  for (QAction *a : actions_.values(id)) {
    QMenu *menu = a->menu();
    if (!menu)
      continue;
    forget(menu);
    menu->clear();
    fillMenu(menu, items);
  }
}

QList<QAction *> CommandBars::popupActions(int id) const {
  for (QAction *a : actions(id))
    if (QMenu *menu = a->menu())
      return menu->actions();
  return {};
}

int CommandBars::preferredWidth(QToolBar *bar) {
  if (!bar)
    return 0;
  if (auto *fitter =
          bar->findChild<ToolBarFitter *>(QStringLiteral("ToolBarFitter"), Qt::FindDirectChildrenOnly))
    return fitter->preferredWidth();
  return bar->sizeHint().width();
}

QAction *CommandBars::action(int id) const {
  const QList<QAction *> list = actions(id);
  return list.isEmpty() ? nullptr : list.first();
}

QList<QAction *> CommandBars::actions(int id) const {
  QList<QAction *> list = actions_.values(id);
  std::reverse(list.begin(), list.end()); // in the order they were added
  return list;
}

void CommandBars::setVisible(int id, bool visible) {
  for (QAction *a : actions_.values(id))
    a->setVisible(visible);
}

bool CommandBars::isVisible(int id) const {
  const QAction *a = action(id);
  return a && a->isVisible();
}

void CommandBars::setEnabled(int id, bool enabled) {
  for (QAction *a : actions_.values(id))
    a->setEnabled(enabled);
}

void CommandBars::setChecked(int id, bool checked) {
  for (QAction *a : actions_.values(id))
    a->setChecked(checked);
}

bool CommandBars::isChecked(int id) const {
  const QAction *a = action(id);
  return a && a->isChecked();
}

QAction *CommandBars::itemAt(QWidget *barOrMenu, int position) {
  if (!barOrMenu || position < 1)
    return nullptr;
  int n = 0;
  for (QAction *a : barOrMenu->actions())
    if (!a->isSeparator() && ++n == position)
      return a;
  return nullptr;
}

void CommandBars::execute(int id) {
  if (QAction *a = action(id))
    a->trigger();
}

} // namespace tq
