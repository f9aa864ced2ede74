/*
 * Runs backup, restore and compaction as complete user actions: each asks for the files it needs,
 * does the work and tells the outcome. The work on backup files is done by writeBackup and
 * restoreBackup; the routines here decide what is asked, what is recorded and what the caller gets
 * back. An empty path from a file dialog ends the action quietly. Backup and compaction need an
 * open session, while a restore also works without one.
 */
#include "admin/admin_commands.h"

#include "admin/account_set_backup.h"
#include "data/check_limit.h"
#include "data/names.h"
#include "data/session.h"
#include "platform/db/sql_name.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"

#include <QDir>
#include <QFileInfo>

namespace tq::admin {

namespace {

QString backupFolder(db::Database &db) {
  return db
      .scalar(QStringLiteral("SELECT %1 FROM %2")
                  .arg(db::quoteName(QStringLiteral("备份路径")), db::quoteName(data::tbl::Settings)))
      .toString();
}

} // namespace

QString damagedBackupText(const QString &damage) {
  return QStringLiteral("备份文件已写入，但账套文件%1，这份备份恢复时会被拒绝。\n"
                        "请保留以前的备份，不要用这份备份覆盖它们；请尽快用以前完好的备份恢复账套，"
                        "或把这份备份交给技术人员修复。")
      .arg(damage);
}

bool BackUpAcc() {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return false;
  // A backup holds every table and every password hash: it takes its right
  // wherever it starts (the command, a closing, the reminder at exit).
  if (data::CheckLimit(QStringLiteral("账套备份")))
    return false;
  db::Database &db = session.db();
  const QString folder = backupFolder(db);
  const QString name = defaultBackupName(session.accountSetPath(), ui::today());
  // Without a stored folder the bare file name is proposed; with one, the name is joined to it.
  const QString proposal = folder.isEmpty() ? name : QDir(folder).filePath(name);
  const QString path = UiService::instance().saveFilePath(
      QStringLiteral("账套备份"), QStringLiteral("账套备份文件(*.B17)|*.B17"), proposal);
  if (path.isEmpty())
    return false;
  QString error;
  QString damage;
  // Two outcomes come back separately: a false return means the backup failed, with the reason in
  // error, while text in damage after a true return means the file was written from a damaged set.
  if (!writeBackup(db, path, &error, &damage)) {
    ui::error(QStringLiteral("账套备份失败！\n") + error);
    return false;
  }
  // No backup a restore would take was made: the day stays, so that the
  // reminder goes on asking.
  if (!damage.isEmpty()) {
    ui::error(damagedBackupText(damage));
    return false;
  }
  // The day is recorded only after a sound backup, as yyyy-MM-dd text.
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                   .arg(db::quoteName(data::tbl::Settings), db::quoteName(data::col::LastBackupDate)),
               {ui::today().toString(QStringLiteral("yyyy-MM-dd"))})) {
    ui::error(QStringLiteral("备份文件已写入，但无法记录备份日期：\n") + db.lastError());
    // Still true: the backup file exists, and only the record of its day is lacking.
    return true;
  }
  ui::info(QStringLiteral("备份成功！"));
  return true;
}

QString RestoreAcc() {
  data::Session &session = data::Session::current();
  // With no session open there is no settings table to ask, so the dialog gets an empty starting
  // folder.
  const QString folder = session.isOpen() ? backupFolder(session.db()) : QString();
  const QString source = UiService::instance().openFileName(
      QStringLiteral("选择备份账套"),
      QStringLiteral("2017账套备份文件(*.B17)|*.B17|2016账套备份文件(*.PIB)|*.PIB"), folder);
  if (source.isEmpty())
    return {};
  const QString target = UiService::instance().saveFilePath(
      QStringLiteral("恢复到..."), QStringLiteral("账套文件(*.P17)|*.P17"), proposedRestoreTarget(source));
  if (target.isEmpty())
    return {};
  QString error;
  switch (restoreBackup(source, target, Settings::current().accountSetPassword, &error)) {
  case RestoreResult::Refused:
    ui::error(QStringLiteral("账套恢复失败！\n") + error);
    return {};
  // The empty result makes callers treat this like a restore that did not happen; no message is
  // added here.
  case RestoreResult::OtherVersion:
    return {};
  case RestoreResult::Restored:
    break;
  }
  ui::info(QStringLiteral("恢复成功！"));
  return target;
}

bool compactOpenSet(QString *error) {
  data::Session &session = data::Session::current();
  // The set is rewritten whole: no other running copy may use it meanwhile.
  if (!session.use().claimWhole(session.accountSetPath())) {
    *error = session.use().error();
    return false;
  }
  const bool compacted = session.db().compact();
  // Released before the outcome is looked at, so that a failed compaction does not keep other
  // copies locked out.
  session.use().releaseWhole();
  if (!compacted)
    *error = session.db().lastError();
  return compacted;
}

bool CompactAcc() {
  if (!data::Session::current().isOpen())
    return false;
  // The reason is filled in only on failure, so it is read nowhere else.
  if (QString why; !compactOpenSet(&why)) {
    ui::error(QStringLiteral("账套整理失败！\n") + why);
    return false;
  }
  ui::info(QStringLiteral("账套整理成功！"));
  return true;
}

} // namespace tq::admin
