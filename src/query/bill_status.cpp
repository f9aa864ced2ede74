/*
 * Decides which status commands a managed bill may run and applies them to its four status texts,
 * holding no bill state of its own. The first status set selects the enabled commands; allows()
 * checks a command against that menu list, and apply() asks it before setting or clearing a
 * status.
 */
#include "query/bill_status.h"

namespace tq::query {

namespace {
const QString kSet = QStringLiteral("√");
}

const QStringList &BillStatus::fields() {
  static const QStringList f{QStringLiteral("出票"), QStringLiteral("报销"), QStringLiteral("核销"),
                             QStringLiteral("作废")};
  return f;
}

QString BillStatus::rightOf(const QString &command) {
  static const QStringList rights{QStringLiteral("领用票据"), QStringLiteral("报销票据"),
                                  QStringLiteral("核销票据"), QStringLiteral("作废票据")};
  // Both lists run in the same order, so the index carries over: "反报销" loses its first character,
  // is found at 1 and gives "报销票据".
  QString status = command;
  if (status.startsWith(QStringLiteral("反")))
    status.remove(0, 1);
  const int i = int(fields().indexOf(status));
  return i >= 0 ? rights.at(i) : QString();
}

int BillStatus::firstStatus(const QStringList &texts) {
  for (int i = 0; i < 4 && i < texts.size(); ++i)
    if (texts.at(i) == kSet)
      return i + 1;
  return 0;
}

// Unlike firstStatus(), the loop does not stop at a hit: the texts "√", "", "√", "" give entry 4
// here but first status 1.
int BillStatus::colourEntry(const QStringList &texts) {
  int entry = 1;
  for (int i = 0; i < 4 && i < texts.size(); ++i)
    if (texts.at(i) == kSet)
      entry = i + 2;
  return entry;
}

QStringList BillStatus::toolbarEnabled(int first) {
  switch (first) {
  case 0:
    return {QStringLiteral("出票"), QStringLiteral("作废")};
  case 1:
    return {QStringLiteral("报销"), QStringLiteral("作废")};
  case 2:
    return {QStringLiteral("核销"), QStringLiteral("作废")};
  case 3:
    return {QStringLiteral("作废")};
  default:
    return {};
  }
}

QStringList BillStatus::menuEnabled(int first) {
  QStringList out = toolbarEnabled(first);
  // For first status 2 this adds "反报销" to 核销 and 作废.
  if (first >= 1 && first <= 4)
    out << QStringLiteral("反") + fields().at(first - 1);
  return out;
}

bool BillStatus::allows(const QString &command, const QStringList &texts) {
  return menuEnabled(firstStatus(texts)).contains(command);
}

bool BillStatus::apply(const QString &command, QStringList &texts) {
  // The indexing below needs four entries, so a shorter list is padded first.
  while (texts.size() < 4)
    texts << QString();
  if (!allows(command, texts))
    return false;
  if (fields().contains(command)) {
    // Setting one status clears the other three, so undoing it brings no earlier one back: 出票, 报销,
    // 反报销 ends with four empty texts.
    for (int i = 0; i < 4; ++i)
      texts[i] = fields().at(i) == command ? kSet : QString();
    return true;
  }
  const int i = int(fields().indexOf(command.mid(1)));
  if (!command.startsWith(QStringLiteral("反")) || i < 0)
    return false;
  texts[i] = QString();
  return true;
}

} // namespace tq::query
