#include "bill/bill_windows.h"

#include "bill/frm_bill_bill_form.h"
#include "bill/links/frm_bill_association_schemes.h"
#include "data/opener.h"
#include "data/session.h"

namespace tq::bill {

void registerBillWindows() {
  data::Opener::instance().registerWindow(
      FrmBill_BillForm::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // The template comes with the request, never from a caption.
        const bool creatNew = r.arguments.value(QStringLiteral("CreatNew")).toBool();
        const QVariantList rsnewdata = r.arguments.value(QStringLiteral("rsnewdata")).toList();
        if (!FrmBill_BillForm::open(r.name, creatNew, r.parent, rsnewdata))
          return std::nullopt;
        return QVariant(true);
      });
  data::Opener::instance().registerWindow(FrmBill_AssociationSchemes::windowName(),
                                          [](const data::OpenRequest &r) -> data::OpenAnswer {
                                            data::Session &session = data::Session::current();
                                            if (!session.isOpen())
                                              return std::nullopt;
                                            FrmBill_AssociationSchemes dialog(session.db(), r.name, r.parent);
                                            dialog.exec();
                                            return QVariant(dialog.DialogResult);
                                          });
}

} // namespace tq::bill
