#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::bill {

class BillHost;

// The steps that set up the next bill in the same form: serial numbers
// after a save, and the reset of 新开票.
class NewBill {
public:
  // A Yes/No setting of 账套设置 (false when it cannot be read).
  static bool setting(db::Database &db, const QString &column);
  static QString autoNumberSetting() { return QStringLiteral("保存后自动编号累加1"); }

  // After a save: with the setting on, every continuous number steps to the
  // next (the user is told when one ran out); the formula is recomputed in
  // any case.
  static void AutoNumber(BillHost &host, db::Database &db);

  // 新开票: each element flagged 新开票重置 gets its kind's starting value; a
  // continuous number steps only when the number shown is already stored
  // (a save has stepped it already otherwise). Then the formula.
  static void NewNote(BillHost &host, db::Database &db);
};

} // namespace tq::bill
