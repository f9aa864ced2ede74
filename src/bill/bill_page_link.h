#pragma once

#include "print/composition/bill_page_source.h"

namespace tq::bill {

class FrmBill_BillForm;

// Hands a bill window to the bill page: its template, its element rows and
// its live elements, for laying the bill out and for the paper-form helpers.
class BillPageLink : public BillPageSource {
public:
  explicit BillPageLink(FrmBill_BillForm &form) : form_(form) {}

  QString templateName() const override;
  const data::TemplateHeader &header() const override;
  const QList<ElementRow> &elementRows() const override;
  QObject *liveElement(const QString &elementName) const override;
  bool SysFont() const override;
  // The first edit box or drop-down that must be filled and shows nothing
  // is named to the user: "[name]已设置了必填,请输入数据！"; True then.
  bool CheckDate() override;

private:
  FrmBill_BillForm &form_;
};

} // namespace tq::bill
