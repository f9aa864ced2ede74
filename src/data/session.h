#pragma once

#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"

#include <QString>

#include <functional>

namespace tq::data {

// What the program shares while it runs: the open account set and its
// connection, the logged-in user, the company and the current period.
// Rights checks read the user from here. No window lives in it.
class Session {
public:
  // The session of this run.
  static Session &current();

  // Opens an account set with the database password from the settings.
  // On failure the previous account set stays open and *reason says why
  // in words the user can read.
  bool openAccountSet(const QString &path, QString *reason = nullptr);
  void closeAccountSet();
  bool isOpen() const { return db_.isOpen(); }
  db::Database &db() { return db_; }
  // This copy's claim on the open account set.
  db::FileUseLock &use() { return use_; }
  QString accountSetPath() const { return db_.path(); }

  // Reads company and current period from the settings row again.
  bool reloadSettingsRow();

  QString userName() const { return userName_; }
  qint64 userId() const { return userId_; }
  void setUser(qint64 id, const QString &name);
  void clearUser() { setUser(0, QString()); }

  QString company() const { return company_; }
  void setCompany(const QString &company) { company_ = company; }
  QString currentPeriod() const { return currentPeriod_; }
  // Also hands the period to the period sink, so that whatever shows it is
  // up to date before the caller tells the user.
  void setCurrentPeriod(const QString &period);
  // Where the current period is shown (the main window's status bar sets it
  // up; none by default).
  static void setPeriodSink(std::function<void(const QString &)> sink);

private:
  db::Database db_;
  // Tells other running copies that this one has the account set open.
  db::FileUseLock use_;
  QString userName_;
  qint64 userId_ = 0;
  QString company_;
  QString currentPeriod_;
};

} // namespace tq::data
