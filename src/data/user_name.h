#pragma once

#include <QString>

namespace tq::data {

// A user name must look like exactly one user: it may not begin or end with
// a blank, and it may not hold characters that show nothing or change how
// others show (control and format characters such as the zero-width space
// or direction marks, line separators, unassigned or private characters,
// invisible fillers). Otherwise "系统管理员" and a look-alike with an
// invisible character would be two users that no one can tell apart.
bool isValidUserName(const QString &name);

// The form in which two user names are compared: Unicode compatibility
// forms folded (full-width "ａｂｃ" is "abc"), letter case ignored and blanks
// at either end trimmed, since names that differ only so look like one user.
QString userNameKey(const QString &name);

// The message shown when a name is refused.
QString invalidUserNameMessage();

} // namespace tq::data
