#pragma once

#include "platform/controls/command_bars.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QMenuBar;
class QToolBar;

namespace tq::bill {

class FrmBill_BillForm;

// The bill window's menus, its toolbar 系统, the custom toolbar made of the
// template's button elements, and the one handler every command of them
// reaches. The steps that leave the window (dialogs, printing, the preview,
// starting a program) go through seams, so that tests drive the handler
// without a printer or a screen.
class BillCommands {
public:
  static constexpr int kMenuId = 501;
  static constexpr int kRelationId = 2201;
  static constexpr int kFirstCustomId = 999;
  static QString systemTitle() { return QStringLiteral("系统"); }
  static QString customTitle() { return QStringLiteral("自定义工具栏"); }

  struct PreviewAnswer {
    bool printed = false;  // the user printed during this showing
    bool modified = false; // element positions were nudged and stored
  };
  struct Seams {
    std::function<bool(const QString &caption)> printSettings; // true when confirmed
    std::function<void()> ensureDefaultScheme;
    std::function<bool()> drawPrt; // composed the bill
    std::function<bool()> printDoc;
    std::function<PreviewAnswer()> showPreview;
    std::function<bool(const QString &program, const QStringList &args)> startProgram;
  };

  explicit BillCommands(FrmBill_BillForm &form);

  // Makes the bars once (later calls do nothing).
  void BuildCommandBars();
  CommandBars *bars() const { return bars_; }
  QMenuBar *menuBar() const { return menuBar_; }
  QToolBar *systemBar() const { return system_; }
  // The toolbar of the template's marked buttons; nullptr when it marks none.
  QToolBar *customBar() const { return custom_; }
  // Places the bars along the top of the window.
  void placeBars(int width);

  // The bars' execute event: a custom button (by its id), an associated
  // template (id 2201, by the template in its data) or a command by caption.
  void CommandBars_Execute(int id, const QString &caption, const QVariant &data = QVariant());
  // The element names of the custom buttons, in id order.
  const QStringList &customButtons() const { return customButtons_; }

  // Mirrors the window's enabling onto the bars.
  void syncEnabled();
  void refreshRelationLists();

  Seams &seams() { return seams_; }

  static QString printSettingsCaption(const QString &templateName) {
    return QStringLiteral("页面设置 - ") + templateName;
  }

private:
  void print();
  void preview();
  void afterPrint();
  void newBill();
  void openQuery();
  void openDataTables();
  void saveData();
  void exitWindow();
  void calculator();
  void runCustom(int index);

  FrmBill_BillForm &form_;
  CommandDispatcher commands_;
  Seams seams_;
  CommandBars *bars_ = nullptr;
  QMenuBar *menuBar_ = nullptr;
  QToolBar *system_ = nullptr;
  QToolBar *custom_ = nullptr;
  QStringList customButtons_;
};

} // namespace tq::bill
