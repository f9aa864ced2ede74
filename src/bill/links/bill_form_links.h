#pragma once

#include "platform/controls/command_bars.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace tq {
class ControlItem;
}

namespace tq::bill {

class FrmBill_BillForm;

// The bill form's data-table links and associated bills: it answers the
// element collection's drop-down and save-button events, keeps the name of
// the element that last had the focus, the entries of the 生成票据 lists and
// the hand-over an associated bill was opened with.
class BillFormLinks : public QObject {
  Q_OBJECT

public:
  explicit BillFormLinks(FrmBill_BillForm *form);

  // The handlers of the element collection.
  void CtrlItems_DropDownOpen(ControlItem *item);
  void CtrlItems_DropDownClose(ControlItem *item, int id);
  void CtrlItems_DropDownPicClick(ControlItem *item);
  void CtrlItems_SaveClick(ControlItem *item);

  // 保存资料: saves the group of the element that had the focus when the
  // command came.
  void SaveData();
  QString focusedElement() const { return focused_; }

  // Refills the entries of the 生成票据 lists.
  void AddRelationMenu();
  const QList<CommandItem> &relationMenu() const { return entries_; }
  // An entry of the lists was chosen: its data names the template.
  void relationEntryChosen(const QVariant &data);
  // Opens an associated bill on the template, pre-filled from this bill.
  void CreateRelationNote(const QString &name);

  void setHandOver(const QVariantList &records) {
    rsnewdata_ = records;
    used_ = false;
  }
  // Fills an associated bill from its hand-over, once.
  void FillNewData();

  // 设置关联: the scheme editor, then the lists (and a pending hand-over)
  // follow what it saved.
  void SetAssociations();

private:
  QString nameOf(ControlItem *item) const;
  void runCode(ControlItem *item, const QString &procedure);

  FrmBill_BillForm *form_;
  QString focused_;
  QList<CommandItem> entries_;
  QVariantList rsnewdata_;
  bool used_ = false;
};

} // namespace tq::bill
