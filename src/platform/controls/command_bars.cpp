#include "platform/controls/command_bars.h"

#include "platform/ui/plain_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace tq {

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
