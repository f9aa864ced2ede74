#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tq::db {
class Database;
}

namespace tq::query {

// The bill-account dialog without its screen: creating an account switches
// bill management on for a template (its record table gains 票据号码 and
// the four status columns); changing one sets its reminder days and
// due-date element.
class BillAccountLogic {
public:
  // The mode "新建票据账户" creates; any other changes the account of cell1.
  BillAccountLogic(db::Database &db, const QString &mode, const QString &cell1 = QString());

  bool creates() const { return create_; }
  static const QStringList &managementColumns();

  // Change mode: reads the account of Cell1 into the fields.
  void activate();
  // Templates that have no account yet, by name.
  QStringList templateChoices();
  // The 日期 elements of a template, in stored order.
  QStringList dueElementChoices(const QString &templateName);

  // The message a reminder-days text gets, or empty when it is a whole
  // number of 0 to 100.
  static QString reminderProblem(const QString &text);

  // OK: creates or changes the account of `templateName`. Refusals show
  // their message; nothing is written then.
  bool ok();

  QString Cell1;
  QString templateName;
  QString reminderDays = QStringLiteral("10");
  QString dueElement;
  bool ResultDlg = false;

private:
  QVariant dueElementId() const;
  bool create();
  bool change();

  db::Database &db_;
  bool create_;
};

} // namespace tq::query
