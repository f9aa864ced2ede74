#pragma once

#include <QString>

namespace tq::bill {

// What the first activation of a bill window makes of it, from the query
// window it finds open (its caption, empty when none is loaded) and whether
// the window is an associated bill.
struct BillMode {
  bool batchPrt = false;           // shows the query window's current record
  bool sqlForm = false;            // ... in bill management, overwritten without asking
  bool withStampBox = false;       // the box for the bill number and status stamp is added
  bool loadRecord = false;         // the query window's current record is loaded
  bool navigationDisabled = false; // 最前, 上一, 下一, 最后 are disabled outright
  bool newBillDisabled = false;    // 新开票 is disabled

  static const QString kQueryMode;  // "票据查询"
  static const QString kManageMode; // "票据管理"

  // Only a query window in 票据查询 or 票据管理 mode on this very template
  // ties the bill to its records; another template, or the same one in
  // another mode, leaves a new bill.
  static BillMode decide(const QString &queryMode, const QString &queryTemplate, const QString &templateName,
                         bool creatNew);
  // Whether the query window shows this template's records in a mode that
  // ties a bill to them.
  static bool queryShowsTemplate(const QString &queryMode, const QString &queryTemplate,
                                 const QString &templateName);
  // The same from the query window's caption form (mode, " - ", template).
  static BillMode decide(const QString &queryCaption, const QString &templateName, bool creatNew);
  static bool queryShowsTemplate(const QString &queryCaption, const QString &templateName);
};

} // namespace tq::bill
