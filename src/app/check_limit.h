#pragma once

#include <QString>

namespace tq {

// The rights check of the main page and of every window that guards a
// command: reads the logged-in user's right afresh from 系统登录表 and, when
// it is refused, warns 用户"<user>"没有"<right>"权限！.
//
// Returns true when the right is REFUSED (the warning has been shown), so
// that callers write `if (CheckLimit(...)) return;`.
//
// Only 0 refuses; true, any other value and an empty value grant. The right
// must be one of the account set's right columns: any other name, an unknown
// user and a closed account set are refused, since the check cannot vouch
// for them. A right the file has no column for (an older account set) grants,
// as an empty value does.
bool CheckLimit(const QString &L);

} // namespace tq
