#pragma once

#include "query/query_mode.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace tq {
class CommandBars;
}

namespace tq::query {

// The query window's four menus and its toolbar "系统", built once and then
// trimmed to what the window's mode uses. Items are reached by position
// (counting from 1), as the status display and the commands do; commands
// are told apart by caption alone.
class QueryCommandBars {
public:
  explicit QueryCommandBars(CommandBars *bars);

  void build(QueryMode mode);

  QToolBar *toolbar() const { return toolbar_; }
  QMenu *menu(int position) const; // 1 文件, 2 编辑, 3 操作, 4 管理
  QAction *menuTitle(int position) const;
  QAction *menuItem(int menu, int position) const;
  QAction *button(int position) const;

  // Captions of what is visible now (a test's and the status display's view).
  QStringList visibleButtons() const;
  QStringList enabledButtons() const;
  QStringList visibleMenus() const;
  QStringList visibleItems(int menu) const;
  QStringList enabledItems(int menu) const;
  // Whether a separator shows before the toolbar button at a position.
  bool separatorBeforeButton(int position) const;

  // The toolbar's captions in order, with their icon ids.
  static const QList<QPair<QString, int>> &toolbarTable();

private:
  // The toolbar positions a mode never shows.
  static QList<int> hiddenButtons(QueryMode mode);
  void separateButton(int position);
  void separateItem(int menu, int position);

  CommandBars *bars_;
  QToolBar *toolbar_ = nullptr;
  QList<QAction *> buttons_; // by position, the ones never shown too
  QList<QMenu *> menus_;
  QList<QAction *> titles_;
};

} // namespace tq::query
