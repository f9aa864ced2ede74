#include "bill/bill_mode.h"

#include "bill/query_window_link.h"

namespace tq::bill {

const QString BillMode::kQueryMode = QStringLiteral("票据查询");
const QString BillMode::kManageMode = QStringLiteral("票据管理");

bool BillMode::queryShowsTemplate(const QString &queryCaption, const QString &templateName) {
  if (queryCaption.isEmpty() || templateName.isEmpty())
    return false;
  const QString mode = QueryWindowLink::modeOf(queryCaption);
  return (mode == kQueryMode || mode == kManageMode) &&
         QueryWindowLink::templateOf(queryCaption) == templateName;
}

BillMode BillMode::decide(const QString &queryCaption, const QString &templateName, bool creatNew) {
  BillMode m;
  if (!queryShowsTemplate(queryCaption, templateName))
    return m;
  if (QueryWindowLink::modeOf(queryCaption) == kManageMode) {
    m.sqlForm = !creatNew;
    m.withStampBox = true;
  }
  if (creatNew) {
    m.navigationDisabled = true;
  } else {
    m.batchPrt = true;
    m.loadRecord = true;
  }
  m.newBillDisabled = true;
  return m;
}

} // namespace tq::bill
