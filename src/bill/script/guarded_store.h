#pragma once

#include <QString>

#include <functional>

namespace tq::bill {

class FrmBill_BillForm;

// The seam between saving a bill and its template code: runs the template's
// procedure `before` (for example "BeforeSave"), stores the bill only when
// that did not cancel (My.CancelCode set, or the script failed), then runs
// `after` ("AfterSave"), whose answer is ignored. True when the bill was
// stored; false when the procedure cancelled (store is not called and nothing
// further is shown) or store answered false.
bool guardedStore(FrmBill_BillForm &window, const QString &before, const QString &after,
                  const std::function<bool()> &store);

} // namespace tq::bill
