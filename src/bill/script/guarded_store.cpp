/*
 * Wraps a store between two template procedures; an empty store function counts as a failed store,
 * and the second procedure is then skipped.
 */
#include "bill/script/guarded_store.h"

#include "bill/frm_bill_bill_form.h"

namespace tq::bill {

bool guardedStore(FrmBill_BillForm &window, const QString &before, const QString &after,
                  const std::function<bool()> &store) {
  if (window.MyCode(before, window.header().code))
    return false;
  if (!store || !store())
    return false;
  window.MyCode(after, window.header().code);
  return true;
}

} // namespace tq::bill
