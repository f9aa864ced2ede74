#pragma once

#include <QString>

namespace tq::db {
class Recordset;
}

namespace tq::designer {

class FrmBill_Designer;

// A copy of row `source` appended to the batch: every column but the key
// 模板明细ID, taken by name, so that a reordered or widened table still
// copies each value into its own column. 控件名称 and the screen geometry
// are left for the caller. The new row's index, -1 when a value does not
// fit (the row is removed again).
int copyElementRow(db::Recordset &rs, int source);

// Delete and paste of the selected elements. Both change only the batch
// RsCtl, the element controls, the records and the element list; the rows
// reach the account set at the next save. Rights are checked by callers.
class EditCommands {
public:
  explicit EditCommands(FrmBill_Designer &window) : w_(window) {}

  // Asks first; then removes every selected element, locked ones too.
  void DeleteCtls();
  // Duplicates every selected element 8 pixels right and down under a new
  // name (while the copy command found a selection); the copies become the
  // selection. Nothing happens while copyReady is false.
  void PasteCtls(bool copyReady);

private:
  FrmBill_Designer &w_;
};

} // namespace tq::designer
