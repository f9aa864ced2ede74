#include "query/number_registration.h"

#include "bill/records/serial_numbers.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "query/query_mode.h"

#include <cmath>

namespace tq::query {

NumberRegistration::NumberRegistration(db::Database &db, Template target)
    : db_(db), template_(std::move(target.name)) {}

NumberRegistration::NumberRegistration(db::Database &db, const QString &caption)
    : NumberRegistration(db, Template{templateOfCaption(caption)}) {}

QString NumberRegistration::RunNo(const QString &myString) {
  return bill::SerialNumbers::RunNo(myString);
}

QStringList NumberRegistration::numbers(const QString &first, int count) {
  QStringList out;
  QString current = first;
  for (int k = 0; k < count; ++k) {
    out << current;
    current = RunNo(current);
  }
  return out;
}

bool NumberRegistration::ok() {
  const std::optional<double> typed = numberOf(NoteNO);
  if (!typed) {
    ui::warn(QStringLiteral("票据张数必须为数字！"));
    return false;
  }
  const double count = *typed;
  // The count's spin button ends at 999; a typed count beyond it is refused
  // rather than filling the table with a run nobody can print.
  if (count > kMaxCount) {
    ui::warn(QStringLiteral("票据张数不能超过%1！").arg(kMaxCount));
    return false;
  }
  const QString table = data::tbl::QueryPrefix + template_;
  bool hasNumber = false;
  for (const db::ColumnInfo &c : db::columns(db_, table))
    hasNumber |= c.name == QStringLiteral("票据号码");
  if (!hasNumber) {
    ui::warn(QStringLiteral("模板\"") + template_ + QStringLiteral("\"没有建立票据账户，不能登记号码！"));
    return false;
  }
  const int whole = count < 1 ? 0 : int(std::floor(count));
  // All numbers or none: a failure half-way leaves no partial run behind.
  db::Transaction t(db_);
  // A number is never registered twice: a run that meets a number already
  // in the table (another clerk's, or an earlier run) is refused whole.
  const QStringList run = numbers(FText, whole);
  QStringList taken;
  for (const QString &n : run) {
    const QVariant found = db_.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE \"票据号码\" = ? LIMIT 1").arg(db::quoteName(table)), {n});
    if (found.isValid())
      taken << n;
  }
  if (!taken.isEmpty()) {
    t.rollback();
    ui::warn(QStringLiteral("票据号码\"%1\"已经登记，不能重复登记！").arg(taken.first()) +
             (taken.size() > 1 ? QStringLiteral("（共%1个号码已登记）").arg(taken.size()) : QString()));
    return false;
  }
  db::Statement insert(db_, QStringLiteral("INSERT INTO ") + db::quoteName(table) +
                                QStringLiteral(" (\"票据号码\") VALUES (?)"));
  bool done = insert.isValid();
  for (int k = 0; done && k < run.size(); ++k)
    done = insert.exec({run.at(k)});
  if (!done || !t.commit()) {
    ui::warn(db_.lastError());
    return false;
  }
  DialogResult = true;
  return true;
}

} // namespace tq::query
