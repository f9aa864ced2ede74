#include "data/session.h"

#include "data/account_set_check.h"
#include "data/group_rights.h"
#include "data/names.h"
#include "platform/db/sql_name.h"
#include "platform/ui/settings.h"

namespace tq::data {

Session &Session::current() {
  static Session session;
  return session;
}

bool Session::openAccountSet(const QString &path, QString *reason) {
  db::FileUseLock use;
  if (const QString why = lockForOpen(use, path); !why.isEmpty()) {
    if (reason)
      *reason = why;
    return false;
  }
  db::Database next;
  if (!next.open(path, Settings::current().accountSetPassword)) {
    if (reason)
      *reason = next.lastError();
    return false;
  }
  // The file SQLite opened is the one locked, not one put at its name since.
  if (!use.guards(path) || next.hasMoved()) {
    if (reason)
      *reason = db::FileUseLock::replacingMessage();
    return false;
  }
  // Before anything is written to it (a trigger it carries would run).
  if (const AccountSetTrouble trouble = checkAccountSet(next, AccountSetCheck::AtOpen)) {
    if (reason)
      *reason = refusedAtOpenText(trouble);
    return false;
  }
  // Rights are checked against the stored group columns, which older
  // versions left granted to users the rights tree shows without any.
  if (QString why; !alignGroupRights(next, &why)) {
    if (reason)
      *reason = QStringLiteral("无法更新用户权限：") + why;
    return false;
  }
  db_ = std::move(next);
  use_ = std::move(use);
  clearUser();
  reloadSettingsRow();
  return true;
}

void Session::closeAccountSet() {
  db_.close();
  use_.unlock();
  clearUser();
  company_.clear();
  currentPeriod_.clear();
}

bool Session::reloadSettingsRow() {
  const auto rows = db_.select(
      QStringLiteral("SELECT %1, %2 FROM %3")
          .arg(db::quoteName(col::Company), db::quoteName(col::CurrentPeriod), db::quoteName(tbl::Settings)));
  if (!rows || rows->isEmpty())
    return false;
  company_ = rows->value(0, 0).toString();
  currentPeriod_ = rows->value(0, 1).toString();
  return true;
}

namespace {
std::function<void(const QString &)> &periodSink() {
  static std::function<void(const QString &)> sink;
  return sink;
}
} // namespace

void Session::setCurrentPeriod(const QString &period) {
  currentPeriod_ = period;
  if (periodSink())
    periodSink()(period);
}

void Session::setPeriodSink(std::function<void(const QString &)> sink) {
  periodSink() = std::move(sink);
}

void Session::setUser(qint64 id, const QString &name) {
  userId_ = id;
  userName_ = name;
}

} // namespace tq::data
