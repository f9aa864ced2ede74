/*
 * Ties a bill form's controls to the linking code and drives the making of associated bills.
 * Control signals become DataTableLinks or GroupSave calls, and several handlers then run the
 * element's own RunCode procedure. Database work goes through the current session and is skipped
 * while none is open. An associated bill starts from an entry built by AddRelationMenu, passes
 * through relationEntryChosen and CreateRelationNote, and ends in FillNewData, which the new
 * form's own instance runs on the records it was given.
 */
#include "bill/links/bill_form_links.h"
#include "bill/kept_reads.h"

#include "bill/frm_bill_bill_form.h"
#include "bill/links/associated_bills.h"
#include "bill/links/data_table_links.h"
#include "bill/links/frm_bill_association_schemes.h"
#include "bill/links/group_save.h"
#include "data/bill_accounts.h"
#include "data/opener.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "elements/control_items.h"
#include "elements/text/combo_box.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

namespace tq::bill {

BillFormLinks::BillFormLinks(FrmBill_BillForm *form) : QObject(form), form_(form) {
  ControlItems *items = form->CtrlItems();
  connect(items, &ControlItems::DropDownOpen, this, &BillFormLinks::CtrlItems_DropDownOpen,
          Qt::DirectConnection);
  // The signal passes its ID by reference, which direct connection keeps valid during the call;
  // the handler gets a copy and so cannot change the sender's value.
  connect(
      items, &ControlItems::DropDownClose, this,
      [this](ControlItem *item, int &id) { CtrlItems_DropDownClose(item, id); }, Qt::DirectConnection);
  connect(items, &ControlItems::DropDownPicClick, this, &BillFormLinks::CtrlItems_DropDownPicClick,
          Qt::DirectConnection);
  connect(items, &ControlItems::SaveClick, this, &BillFormLinks::CtrlItems_SaveClick, Qt::DirectConnection);
  // Remembers the last focused element for SaveData, which must know it before its key strokes
  // move the focus.
  connect(
      items, &ControlItems::CtlGotFocus, this, [this](ControlItem *item) { focused_ = nameOf(item); },
      Qt::DirectConnection);
}

// Controls may carry the suffix "_Name" on their object name: "Amount_Name" gives "Amount", and a
// name without it is returned whole. A missing item or control gives an empty string.
QString BillFormLinks::nameOf(ControlItem *item) const {
  const QString name = item && item->Ctrl() ? item->Ctrl()->objectName() : QString();
  return name.endsWith(QStringLiteral("_Name")) ? name.chopped(5) : name;
}

void BillFormLinks::runCode(ControlItem *item, const QString &procedure) {
  if (item && item->Ctrl())
    form_->MyCode(procedure, item->Ctrl()->property("RunCode").toString());
}

void BillFormLinks::CtrlItems_DropDownOpen(ControlItem *item) {
  // The cast gives nullptr for a control that is not a combo box, so such items are ignored here
  // and in the two handlers below.
  auto *combo = item ? qobject_cast<SComboBox *>(item->Ctrl()) : nullptr;
  data::Session &session = data::Session::current();
  if (combo && session.isOpen())
    DataTableLinks::DropDownOpen(session.db(), *combo);
}

void BillFormLinks::CtrlItems_DropDownClose(ControlItem *item, int id) {
  auto *combo = item ? qobject_cast<SComboBox *>(item->Ctrl()) : nullptr;
  data::Session &session = data::Session::current();
  // The tests run left to right, so the combo is dereferenced only once it is known to exist, and
  // the element's procedure runs only if DropDownClose returned true.
  if (combo && session.isOpen() &&
      DataTableLinks::DropDownClose(*form_, session.db(), nameOf(item), *combo, id))
    runCode(item, QStringLiteral("DropDownClose"));
}

void BillFormLinks::CtrlItems_DropDownPicClick(ControlItem *item) {
  auto *combo = item ? qobject_cast<SComboBox *>(item->Ctrl()) : nullptr;
  data::Session &session = data::Session::current();
  if (combo && session.isOpen() && DataTableLinks::DropDownPicClick(*form_, session.db(), *combo, form_))
    runCode(item, QStringLiteral("DropDownPicClick"));
}

void BillFormLinks::CtrlItems_SaveClick(ControlItem *item) {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  switch (GroupSave::save(*form_, session.db(), nameOf(item))) {
  // These three outcomes are handled alike; after any other, neither the reload nor the procedure
  // runs. The rows are reloaded first so that the procedure works with the current ones.
  case GroupSave::Outcome::NotLinked:
  case GroupSave::Outcome::NotListed:
  case GroupSave::Outcome::Saved:
    form_->reloadRows();
    runCode(item, QStringLiteral("SaveClick"));
    break;
  default:
    break;
  }
}

void BillFormLinks::SaveData() {
  // The element whose input is to be saved is the one that has the focus
  // now: the strokes that make it commit its input move the focus on to the
  // next element, which would otherwise be saved in its place.
  const QString element = focused_;
  SendKeyStroke(9, false);
  SendKeyStroke(9, false);
  data::Session &session = data::Session::current();
  // Unlike CtrlItems_SaveClick, this path ignores the outcome: it reloads no rows and runs no
  // SaveClick procedure.
  if (session.isOpen())
    GroupSave::save(*form_, session.db(), element);
}

void BillFormLinks::AddRelationMenu() {
  data::Session &session = data::Session::current();
  // The list is replaced as a whole; a closed session or a failed read leaves it empty rather than
  // keeping stale entries.
  entries_ = session.isOpen()
                 ? AssociatedBills::menuEntries(
                       kept::associatedTemplates(session.db(), form_->templateName()).value_or(QStringList()))
                 : QList<CommandItem>();
}

void BillFormLinks::relationEntryChosen(const QVariant &data) {
  // Makes the focused element commit its input, so that the BeforeCreatNewNote procedure sees it.
  // A true result from that procedure cancels the new bill.
  SendKeyStroke(9, false);
  if (form_->MyCode(QStringLiteral("BeforeCreatNewNote"), form_->header().code))
    return;
  CreateRelationNote(data.toString());
}

void BillFormLinks::CreateRelationNote(const QString &name) {
  // Sent again because the procedure run in between may have moved the focus, and handOver reads
  // the live elements.
  SendKeyStroke(9, false);
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  // A scheme may outlive its template in a list built before it was deleted.
  if (!data::TemplateHeader::load(session.db(), name)) {
    ui::warn(AssociatedBills::missingTemplateText(name));
    return;
  }
  // Bills under 票据管理 are made there, each with its registered number.
  if (data::hasBillAccount(session.db(), name)) {
    ui::info(data::billAccountRefusal(name));
    return;
  }
  const auto records = AssociatedBills::handOver(*form_, session.db(), name);
  // handOver has already shown its warning, so there is nothing more to tell the user.
  if (!records)
    return;
  data::OpenRequest request =
      data::OpenRequest::forTemplate(FrmBill_BillForm::windowName(), QStringLiteral("票据打印"), name);
  // The records travel as values inside the request, so the new bill does not read this form's
  // elements. CreatNew matters as much as the records: FillNewData does nothing on a form where it
  // is false.
  request.arguments.insert(QStringLiteral("CreatNew"), true);
  request.arguments.insert(QStringLiteral("rsnewdata"), *records);
  request.parent = form_->window();
  data::Opener::instance().open(request);
}

void BillFormLinks::FillNewData() {
  if (!form_->CreatNew() || used_)
    return;
  // Set before filling, so that a call arriving during the fill returns at once, and a later one,
  // as from SetAssociations, cannot overwrite what the user has typed since. It is set even
  // without an open session, and the records are dropped then too.
  used_ = true;
  data::Session &session = data::Session::current();
  if (session.isOpen())
    AssociatedBills::fill(*form_, session.db(), rsnewdata_);
  rsnewdata_.clear();
}

void BillFormLinks::SetAssociations() {
  data::OpenRequest request;
  request.kind = data::OpenRequest::Kind::Dialog;
  request.window = FrmBill_AssociationSchemes::windowName();
  request.name = form_->templateName();
  request.caption = FrmBill_AssociationSchemes::captionPrefix() + form_->templateName();
  request.parent = form_;
  const data::OpenAnswer answer = data::Opener::instance().open(request);
  // No answer and a false one both mean there is nothing to refresh.
  if (!answer || !answer->toBool())
    return;
  form_->reloadRows();
  // Rebuilds the entries from the schemes as they now stand. The call after it has an effect only
  // if the hand-over has not been used yet.
  AddRelationMenu();
  FillNewData();
}

} // namespace tq::bill
