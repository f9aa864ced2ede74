/*
 * Reads the settings row of an account set into a plain struct, checks edited values and writes
 * them back. A caller loads, lets the user edit, asks refusal and saves only when that text is
 * empty, since save does no checking of its own. The check and the write turn the days text into a
 * number through the same helper, so they agree on what counts as valid.
 */
#include "admin/account_set_settings.h"

#include "data/names.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/numeric_text.h"

#include <QFileInfo>

#include <cmath>

namespace tq::admin {

namespace {

// load picks the values out by position, 0 to 8, so a column added or moved here needs the
// matching index changed there.
const char16_t *const kColumns[] = {u"单位名称",     u"打印后自动保存票据", u"允许最小化到任务栏",
                                    u"结账前备份",   u"启用期间",           u"当前期间",
                                    u"退出提醒备份", u"备份周期",           u"备份路径"};

// The days as a whole number 1 to 365, or 0 when the text is none.
int days(const QString &text) {
  const std::optional<double> n = numberOf(text);
  // A parsed 30 gives 30, while 366 fails the range and 30.5 the whole-number test; both give 0,
  // which refusal takes as its sign to reject.
  return n && *n >= 1 && *n <= 365 && *n == std::floor(*n) ? int(*n) : 0;
}

} // namespace

bool AccountSetSettings::load(db::Database &db, QString *error) {
  QStringList cols;
  for (const char16_t *c : kColumns)
    cols << db::quoteName(QString::fromUtf16(c));
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2")
                                  .arg(cols.join(QLatin1Char(',')), db::quoteName(data::tbl::Settings)));
  // A failed query and an empty table are told apart, because only the first leaves a database
  // error to pass on. Either way the fields keep their earlier values.
  if (!rows || rows->isEmpty()) {
    *error = rows ? QStringLiteral("账套设置表中没有设置行。") : db.lastError();
    return false;
  }
  company = rows->value(0, 0).toString();
  printSaves = db::isYes(rows->value(0, 1));
  allowMinimise = db::isYes(rows->value(0, 2));
  backupBeforeClosing = db::isYes(rows->value(0, 3));
  startPeriod = rows->value(0, 4).toString();
  currentPeriod = rows->value(0, 5).toString();
  remindOnExit = db::isYes(rows->value(0, 6));
  backupDays = rows->value(0, 7).toString();
  backupFolder = rows->value(0, 8).toString();
  return true;
}

QString AccountSetSettings::refusal() const {
  if (company.isEmpty())
    return QStringLiteral("单位名称不能为空！");
  // The main page reads the period as a number when it closes.
  if (days(backupDays) == 0)
    return QStringLiteral("备份计划间隔必须是1到365之间的整数！");
  if (backupFolder.isEmpty() || !QFileInfo(backupFolder).isDir())
    return QStringLiteral("备份路径错误，请检查！");
  return {};
}

bool AccountSetSettings::save(db::Database &db, QString *error) const {
  const QString sql =
      QStringLiteral("UPDATE %1 SET %2=?,%3=?,%4=?,%5=?,%6=?,%7=?,%8=?")
          .arg(db::quoteName(data::tbl::Settings), db::quoteName(data::col::Company),
               db::quoteName(QStringLiteral("打印后自动保存票据")),
               db::quoteName(QStringLiteral("结账前备份")), db::quoteName(QStringLiteral("备份周期")),
               db::quoteName(QStringLiteral("退出提醒备份")), db::quoteName(QStringLiteral("备份路径")),
               db::quoteName(QStringLiteral("允许最小化到任务栏")));
  // The values follow the order of %2 to %8 above, not that of the struct's fields.
  if (!db.exec(sql, {company, db::yesNo(printSaves), db::yesNo(backupBeforeClosing),
                     QString::number(days(backupDays)), db::yesNo(remindOnExit), backupFolder,
                     db::yesNo(allowMinimise)})) {
    *error = db.lastError();
    return false;
  }
  return true;
}

} // namespace tq::admin
