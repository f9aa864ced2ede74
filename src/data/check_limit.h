#pragma once

#include <QString>

namespace tq::data {

// The rights check of every window that guards a command: reads the
// logged-in user's right afresh from 系统登录表 and, when it is refused, warns
// 用户"<user>"没有"<shown>"权限！. `column` is the right's column of
// 系统登录表; `shown` is the name the warning gives it (the column itself when
// empty), since some windows name the short right, e.g. "删除" for
// "票据设计_删除".
//
// Returns true when the right is REFUSED (the warning has been shown), so
// that callers write `if (CheckLimit(...)) return;`.
//
// Only 0 refuses among stored values; true, any other value and an empty
// (Null) value grant. The column must be one of the account set's right
// columns: any other name, an unknown user and a closed account set are
// refused, since the check cannot vouch for them. A right column the file
// lacks (an account set older than the right) is refused as well: nobody
// was ever given that right in it. A right that cannot be read (the file
// busy or damaged) is refused with a warning saying it could not be read,
// and why.
bool CheckLimit(const QString &column, const QString &shown = {});

} // namespace tq::data
