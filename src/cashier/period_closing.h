#pragma once

#include <QString>

#include <functional>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// 出纳结账: moves the cashier's current period of the settings row one month
// forward (closing) or back (reverse closing). The periods are read from the
// database each time, never from what a window shows.
class PeriodClosing {
public:
  enum class Operation { Close, Reverse };
  struct Result {
    bool done = false;
    // Stopped by a rule of the ledger (unposted rows, the start period)
    // rather than by a fault: the clerk is informed, not warned.
    bool refused = false;
    QString message;   // what the user is told
    QString newPeriod; // "yyyy年MM月" when done
  };

  explicit PeriodClosing(db::Database &db) : db_(db) {}

  // Runs before the operation when the settings ask for a backup; the
  // operation goes on whatever it did.
  std::function<void()> backUp;

  // expectedPeriod is the period the user sees ("yyyy年MM月"); when given
  // and another user has moved the stored period meanwhile, nothing is done,
  // no backup either, and the result names the stored period (newPeriod)
  // for the window to show. A closing's message names the closed period
  // and the new one.
  Result run(Operation operation, const QString &expectedPeriod = {});

private:
  db::Database &db_;
};

} // namespace tq::cashier
