#pragma once

namespace tq::admin {

// Registers the administration windows and routines with the opener:
// "Frm系统管理_账套设置", "Frm系统管理_用户管理", "Frm系统管理_用户管理_子项",
// "Frm系统管理_新建账套" (answers the new file's path), "BackUpAcc",
// "RestoreAcc" (answers the restored file's path) and "CompactAcc".
void registerAdminWindows();

} // namespace tq::admin
