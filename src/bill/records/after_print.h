#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::bill {

class BillHost;

// What the bill form does on its own after a bill was printed: saves it
// when 打印后自动保存票据 asks for it (never a bill shown from the query
// window), then stores each group of linked elements as a new row of its
// data table unless the table already holds an equal row.
class AfterPrint {
public:
  static QString autoSaveSetting() { return QStringLiteral("打印后自动保存票据"); }
  static void AfterPrintSave(BillHost &host, db::Database &db);
  // The data-table rows alone.
  static void appendDataRows(BillHost &host, db::Database &db);
};

} // namespace tq::bill
