#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// The opening unreconciled sums of one bank account: rows dated before the
// cashier start date, ticked or not.
struct OpeningSums {
  double bankReceived = 0; // 银收企未收: statement credits
  double bankPaid = 0;     // 银付企未付: statement debits
  double bookReceived = 0; // 企收银未收: journal debits
  double bookPaid = 0;     // 企付银未付: journal credits
};
OpeningSums openingSums(db::Database &db, const QString &accountCode);

// What the account editor holds and does, without a screen: the fields as
// texts, the recalculations run when a balance field is left, and the
// checked save of one 账户管理 row. The dialog copies its fields in and out.
class AccountEditor {
public:
  static const QStringList &currencies(); // 人民币, 美元, 港币, 欧元, 日元

  explicit AccountEditor(db::Database &db) : db_(db) {}

  // Set by the opener.
  QString ID;      // the account's ID as text; empty for a new account
  QString caption; // "新增账户" or "修改账户"

  // The fields.
  QString AccName, AccNo, AccItem, StartDate, Currency = QStringLiteral("人民币"), K1, K2;
  QString R1, R2, R3, R4, D1, D2, D3, D4;

  bool isCash() const { return AccItem == QStringLiteral("现金"); }
  bool isBank() const { return AccItem == QStringLiteral("银行存款"); }

  // Activation: fills the fields of the account named by ID, or starts a new
  // one on the first day of the current period ("yyyy年MM月").
  void activate(const QString &currentPeriod);
  // Leaving R1 or D1: reformats the balance, takes the opening sums of the
  // code in AccNo (bank accounts) and computes the adjusted balance. A text
  // that is not a number changes nothing.
  void journalLeft();
  void statementLeft();

  // OK: the checks in order, each refusal shown; then the row is written.
  // True when saved.
  bool save();

private:
  // Updates the columns of the fields changed since activation, and the
  // adjusted balances when `adjusted`.
  bool updateChanged(const QVariantList &values, bool adjusted);
  void recalc(QString &opening, QString &plus, QString &minus, QString &adjusted, bool journal);
  // Why the balances, code, category or start date entered may not be saved
  // while the months they count in are closed; empty when they may.
  // `figuresClosed` tells that the stored account carries closed figures:
  // then only the fields that move no figure are written.
  QString closedRefusal(double journalOpening, double statementOpening, bool &figuresClosed);

  // The fields as activation filled them from the stored account: a change
  // writes only the columns whose fields differ, so that what another copy
  // wrote meanwhile into the others stays.
  struct Read {
    QString AccName, AccNo, AccItem, StartDate, Currency, K1, K2, R1, D1;
  };
  std::optional<Read> read_;

  db::Database &db_;
};

} // namespace tq::cashier
