#pragma once

#include <QString>

namespace tq::admin {

// The main page's maintenance commands on the open account set of the
// session. The caller has checked the right, except for the backup.

// Checks the right 账套备份 (a refusal is told), asks for the backup file,
// writes it, records the day and tells the outcome. True when a backup was
// written that a restore takes; a damaged set's backup is written, told as
// such, and the day is not recorded.
bool BackUpAcc();
// What the clerk reads when the backup just written holds a damaged set
// (`damage` as writeBackup gives it).
QString damagedBackupText(const QString &damage);
// Asks for a backup and a target, restores and, for a current account set,
// says "恢复成功！". Returns the target path then, otherwise an empty text.
QString RestoreAcc();
// Rewrites the open account set without its free space and tells the outcome.
bool CompactAcc();
// The same, untold: refused, with *error saying why, while another running
// copy uses the set (it is rewritten whole) or replaces it.
bool compactOpenSet(QString *error);

} // namespace tq::admin
