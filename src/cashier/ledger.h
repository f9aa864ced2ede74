#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// Value conventions every cashier window shares.

// A cashier row's accounting period: the month of its date as the number
// yyyy.MM (October 2017 is 2017.1).
double accountingPeriod(const QDate &date);
// A period number as the books show it ("##0.00": 2017.1 -> "2017.10").
QString periodText(const QVariant &period);

// The first day of the month a period text "yyyy年MM月" names; invalid when
// the text is not one.
QDate periodStart(const QString &periodText);

// An amount as shown: "#,##0.00".
QString amountText(double value);
// A number typed by the user: optional sign, digits with group separators,
// optional fraction; nullopt for anything else (the empty text included).
std::optional<double> parseNumber(const QString &text);

// The 所属窗体 a data-entry caption writes into its new rows: the caption
// without its last two characters ("录入"), with the two opening-items
// books mapped to the rows they hold.
QString windowKeyOfCaption(const QString &entryCaption);

// The item-list tables a caption may name (the dialog takes the table name
// from it, so nothing else reaches a statement).
bool isItemListTable(const QString &name);

// What a window offering enabled accounts of a kind (账户类别; every kind
// when empty) tells the clerk when it has none: that accounts are to be
// added, or, when there are some of the kind, that they are not enabled.
QString noEnabledAccountMessage(db::Database &db, const QString &kind);

} // namespace tq::cashier
