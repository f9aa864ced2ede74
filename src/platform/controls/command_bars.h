#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace tq {

// One command of a menu or toolbar table. An item with children is a popup;
// on a toolbar it is a button with a drop-down: a split button (its own part
// runs the item's command, the arrow opens the list) or a pop-up button (any
// press opens the list).
struct CommandItem {
  CommandItem() = default;
  CommandItem(int id, const QString &caption, const QIcon &icon = QIcon(),
              const QList<CommandItem> &children = {})
      : id(id), caption(caption), icon(icon), children(children) {}
  // Chained settings for tables: CommandItem(103, "退出").group().
  CommandItem &group() {
    beginGroup = true;
    return *this;
  }
  CommandItem &check() {
    checkable = true;
    return *this;
  }
  CommandItem &split() {
    splitButton = true;
    return *this;
  }
  CommandItem &withData(const QVariant &value) {
    data = value;
    return *this;
  }

  int id = 0;
  QString caption;
  QIcon icon;
  bool beginGroup = false; // a separator goes before it
  bool checkable = false;
  bool splitButton = false; // toolbar item with children: split rather than pop-up
  QVariant data;            // handed back with the command, e.g. the template an item stands for
  QList<CommandItem> children;
};

// Commands are dispatched by their caption, as the system's windows do:
// a window registers one handler per caption and hands every command it
// receives, from a menu, a toolbar or a task panel, to dispatch().
// Items whose captions are data (a list of associated templates, say) are
// registered by id instead, so that a caption equal to a command's caption
// cannot run that command.
class CommandDispatcher {
public:
  void on(const QString &caption, std::function<void()> handler);
  void onId(int id, std::function<void(const QString &caption, const QVariant &data)> handler);
  // Runs the caption's handler; false when there is none.
  bool dispatch(const QString &caption) const;
  // Runs the id's handler when there is one, else the caption's.
  bool dispatch(int id, const QString &caption, const QVariant &data = QVariant()) const;
  bool has(const QString &caption) const { return handlers_.contains(caption); }
  QStringList captions() const { return handlers_.keys(); }

private:
  QHash<QString, std::function<void()>> handlers_;
  QHash<int, std::function<void(const QString &, const QVariant &)>> idHandlers_;
};

// Menus and toolbars built from id/caption/icon tables. The same id may
// appear in a menu and in a toolbar; both actions follow setVisible,
// setEnabled and setChecked of that id. Every triggered command is reported
// by Execute with its id and caption.
class CommandBars : public QObject {
  Q_OBJECT

public:
  explicit CommandBars(QWidget *owner);

  // The menu bar (made on first use, owned by the owner widget). A host
  // that is a QMainWindow installs it with setMenuBar.
  QMenuBar *menuBar();
  // The font of the bars made from now on (the menu bar too, when it is made
  // after): given before their buttons, the buttons take it as they are made
  // and no change of font goes through them afterwards.
  void setBarFont(const QFont &font) { barFont_ = font; }
  // Adds a top-level popup with its children to the menu bar.
  QMenu *addMenu(const CommandItem &popup);
  // A toolbar from a table; the host places it (QMainWindow::addToolBar or a
  // layout). textUnderIcon shows captions below the icons. When the host
  // gives it less than its full width, its buttons, icons and captions get
  // smaller until every command is in sight again.
  QToolBar *addToolBar(const QString &title, const QList<CommandItem> &items, bool textUnderIcon = false);
  // A context menu from a table (shown by the caller).
  QMenu *makePopup(const QList<CommandItem> &items, QWidget *parent = nullptr);

  // The width a toolbar made here takes at its own sizes, however small it
  // is drawn now (hosts that place it by hand give it this much when they can).
  static int preferredWidth(QToolBar *bar);

  QAction *action(int id) const;
  QList<QAction *> actions(int id) const;
  QList<int> ids() const { return actions_.uniqueKeys(); }

  void setVisible(int id, bool visible);
  bool isVisible(int id) const;
  void setEnabled(int id, bool enabled);
  void setChecked(int id, bool checked);
  bool isChecked(int id) const;

  // Replaces the drop-down items of every split or pop-up button and submenu
  // with this id (an empty list leaves them empty).
  void setPopupItems(int id, const QList<CommandItem> &items);
  // The drop-down items' actions of the first button or submenu with this id.
  QList<QAction *> popupActions(int id) const;

  // The item at a position of a toolbar or menu, counted from 1 as the
  // system counts its controls (separators are not items); nullptr past the end.
  static QAction *itemAt(QWidget *barOrMenu, int position);

  // Runs a command as a click on it would.
  void execute(int id);

signals:
  void Execute(int id, const QString &caption);
  // The same command with the item's data.
  void ExecuteItem(int id, const QString &caption, const QVariant &data);

private:
  QAction *makeAction(const CommandItem &item, QObject *parent);
  void fillMenu(QMenu *menu, const QList<CommandItem> &items);
  void forget(QMenu *menu);

  QWidget *owner_;
  QMenuBar *menuBar_ = nullptr;
  std::optional<QFont> barFont_;
  QMultiHash<int, QAction *> actions_;
};

} // namespace tq
