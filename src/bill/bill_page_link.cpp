/*
 * Answers the bill page's questions by passing them on to the bill window, and checks required
 * fields on its live elements. It holds the window by reference and keeps nothing itself, so the
 * window must outlive it.
 */
#include "bill/bill_page_link.h"

#include "bill/frm_bill_bill_form.h"
#include "platform/ui/ui_service.h"

#include <QWidget>

namespace tq::bill {

QString BillPageLink::templateName() const {
  return form_.templateName();
}

const data::TemplateHeader &BillPageLink::header() const {
  return form_.header();
}

const QList<ElementRow> &BillPageLink::elementRows() const {
  return form_.elementRows();
}

QObject *BillPageLink::liveElement(const QString &elementName) const {
  return form_.element(elementName);
}

bool BillPageLink::SysFont() const {
  return form_.SysFont();
}

bool BillPageLink::CheckDate() {
  for (const ElementRow &row : form_.elementRows()) {
    const QString kind = row.kind();
    if (kind != QStringLiteral("编辑框") && kind != QStringLiteral("下拉框"))
      continue;
    const QWidget *e = form_.element(row.name());
    // A row without a live element is passed over, and an element lacking the Required property
    // reads as not required.
    if (e && e->property("Required").toBool() && e->property("Text").toString().isEmpty()) {
      ui::warn(QStringLiteral("[%1]已设置了必填,请输入数据！").arg(row.name()));
      return true;
    }
  }
  return false;
}

} // namespace tq::bill
