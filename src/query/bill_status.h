#pragma once

#include <QString>
#include <QStringList>

namespace tq::query {

// The statuses of a managed bill and the commands that move it on: a bill
// goes from no status to 出票, 报销 and 核销 in that order, can be voided
// (作废) from any of them, and each status is undone only by its own "反"
// command.
class BillStatus {
public:
  // The four status fields, in column order.
  static const QStringList &fields();

  // 0 for none, 1 出票, 2 报销, 3 核销, 4 作废: the first of the four texts
  // (出票, 报销, 核销, 作废) that is exactly "√".
  static int firstStatus(const QStringList &texts);
  // The status-colour entry of a row: 1 with no status, else 2 to 5 for the
  // last status set (a later one overrides an earlier one).
  static int colourEntry(const QStringList &texts);

  // The status commands enabled for a bill whose first status is given:
  // on the toolbar (出票, 报销, 核销, 作废) and in the menu (also the "反" ones).
  static QStringList toolbarEnabled(int firstStatus);
  static QStringList menuEnabled(int firstStatus);

  // Whether a status command may run on a bill with these status texts.
  static bool allows(const QString &command, const QStringList &texts);
  // The right a status command needs, its "反" undo the same one: 出票 is
  // 领用票据, then 报销票据, 核销票据 and 作废票据; empty for any other caption.
  static QString rightOf(const QString &command);
  // Applies a status command to the four texts; false (texts untouched)
  // when the command is not a status command or the transition is not allowed.
  static bool apply(const QString &command, QStringList &texts);
};

} // namespace tq::query
