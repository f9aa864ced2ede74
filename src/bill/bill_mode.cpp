/*
 * Decides from the query window's mode and template whether a bill window starts as a plain new
 * bill or tied to existing records. The caption forms split the caption through QueryWindowLink
 * and pass the parts to the overloads that hold the rule.
 */
#include "bill/bill_mode.h"

#include "bill/query_window_link.h"

namespace tq::bill {

const QString BillMode::kQueryMode = QStringLiteral("票据查询");
const QString BillMode::kManageMode = QStringLiteral("票据管理");

bool BillMode::queryShowsTemplate(const QString &queryCaption, const QString &templateName) {
  return queryShowsTemplate(QueryWindowLink::modeOf(queryCaption), QueryWindowLink::templateOf(queryCaption),
                            templateName);
}

BillMode BillMode::decide(const QString &queryCaption, const QString &templateName, bool creatNew) {
  return decide(QueryWindowLink::modeOf(queryCaption), QueryWindowLink::templateOf(queryCaption),
                templateName, creatNew);
}

bool BillMode::queryShowsTemplate(const QString &queryMode, const QString &queryTemplate,
                                  const QString &templateName) {
  // Without this an unnamed template would equal the empty template of a query window.
  if (templateName.isEmpty())
    return false;
  return (queryMode == kQueryMode || queryMode == kManageMode) && queryTemplate == templateName;
}

BillMode BillMode::decide(const QString &queryMode, const QString &queryTemplate, const QString &templateName,
                          bool creatNew) {
  BillMode m;
  if (!queryShowsTemplate(queryMode, queryTemplate, templateName))
    return m;
  if (queryMode == kManageMode) {
    m.sqlForm = !creatNew;
    m.withStampBox = true;
  }
  // With 票据管理 and creatNew false, sqlForm, withStampBox, batchPrt, loadRecord and newBillDisabled
  // are set; with creatNew true, only withStampBox, navigationDisabled and newBillDisabled.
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
