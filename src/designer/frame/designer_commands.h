#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QToolBar;

namespace tq {
class CommandBars;
}

namespace tq::designer {

class ArrangeCommands;
class EditCommands;
class FrmBill_Designer;
class NudgeButtons;

// The designer's menus (编辑, 控件, 格式), context menu, toolbar 系统 and task
// panel, and the commands they deliver by caption. Every item's caption is
// its command; the same caption on any surface runs the same command.
class DesignerCommands : public QObject {
  Q_OBJECT

public:
  explicit DesignerCommands(FrmBill_Designer &window);
  ~DesignerCommands() override;

  // The element kinds of the toolbox in tool-number order (直线 is 1).
  static const QStringList &toolKinds();

  void BuildCommandBars();
  void BuildTaskPanels();

  // Runs the command of a menu, context-menu or toolbar caption.
  void CommandBars_Execute(const QString &caption);
  // Runs the command of a task-panel caption.
  void TaskPanel1_ItemClick(const QString &caption);

  // The designer right of a short name; true when refused (the user has
  // been told). 二维码 is stored as the right 条形码.
  static bool CheckLimit(const QString &shortName);

  // Places a new element of ToolType in the rectangle (or line) drawn from
  // DownX, DownY to CurX, CurY, then returns to the pointer.
  void AddNewCtl();
  // Save and cancel of the element changes. Save is true when written.
  bool Save();
  void Cancel();
  // The elements that take part in the bill query (one column each).
  int queryElementCount() const;
  // Before any save: past 254 such elements the user is asked whether to go
  // on. False when the user would not.
  bool confirmQueryColumns() const;

  CommandBars *commandBars() const { return bars_; }
  QToolBar *sysBar() const { return sysBar_; }
  QMenu *toolMenu() const { return toolMenu_; }
  QMenu *contextMenu() const { return contextMenu_; }
  bool copyReady() const { return copyReady_; }
  bool gridChecked() const { return gridOn_; }
  ArrangeCommands &arrange() const { return *arrange_; }
  EditCommands &edit() const { return *edit_; }
  NudgeButtons *nudgeButtons() const { return nudge_; }

  // Commands whose windows and actions live elsewhere in the designer.
  std::function<void()> templateProperties;                   // 模板属性
  std::function<void(const QString &caption)> templateScript; // 模板公式, 模板代码
  std::function<void(const QString &caption)> arrangeCtls; // alignment, size, spacing, centring, 锁定控件
  std::function<void()> pasteCtls;                         // 粘贴

private:
  void pointer();
  void chooseTool(const QString &kind);
  void smartPosition(bool all);
  void zOrder(bool front);
  void grid();
  void copy();
  void showMarks();

  FrmBill_Designer &w_;
  CommandBars *bars_ = nullptr;
  QToolBar *sysBar_ = nullptr;
  QMenu *toolMenu_ = nullptr;
  QMenu *contextMenu_ = nullptr;
  bool copyReady_ = false;
  bool gridOn_ = false;
  int tool_ = 0; // the tool ticked: 0 the pointer, else the tool number
  std::unique_ptr<ArrangeCommands> arrange_;
  std::unique_ptr<EditCommands> edit_;
  NudgeButtons *nudge_ = nullptr;
};

} // namespace tq::designer
