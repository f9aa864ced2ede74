#include "bill/bill_windows.h"

#include "bill/frm_bill_bill_form.h"
#include "data/opener.h"

namespace tq::bill {

void registerBillWindows() {
  data::Opener::instance().registerWindow(
      FrmBill_BillForm::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // The template comes with the request, never from a caption.
        const bool creatNew = r.arguments.value(QStringLiteral("CreatNew")).toBool();
        if (!FrmBill_BillForm::open(r.name, creatNew, r.parent))
          return std::nullopt;
        return QVariant(true);
      });
}

} // namespace tq::bill
