#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::data {

enum class AccountSetCheck {
  // At open: the schema objects, the program's own tables and columns, what
  // the login reads against its indexes, and the whole file when it is small
  // enough to be read through within an open's time.
  AtOpen,
  // Before a file takes an account set's place: all of it, whatever its size.
  Whole,
  // The schema objects and the program's own tables and columns only, as
  // after an upgrade of a file already checked whole.
  Tables,
};

// Up to this size the whole file is checked at open (a quick check reads
// about a gigabyte a second once the file is in memory).
constexpr qint64 kWholeCheckAtOpenBytes = qint64(64) << 20;

// What keeps the open file from being used as an account set, as the start
// of a sentence the clerk reads ("账套文件已损坏", "账套文件中有本系统不会建立
// 的触发器“x”，可能已被其他程序改动", "账套文件缺少表“x”"), `whose` naming the
// file; empty when nothing does. Only a set of the current version is held
// to the current tables and columns: another version is told by the login.
QString accountSetTrouble(db::Database &db, AccountSetCheck depth,
                          const QString &whose = QStringLiteral("账套文件"));

} // namespace tq::data
