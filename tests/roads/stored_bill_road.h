#pragma once

#include "roads/road_fixture.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <ostream>

namespace tq::bill {
class FrmBill_BillForm;
}
namespace tq::db {
class Database;
}
namespace tq::query {
class FrmBill_Query;
}

namespace tq::test {

// The three roads on which a stored bill reaches the bill form: double-clicked
// in 票据查询, reached from its neighbour by 上一/下一, double-clicked in 票据管理.
enum class StoredRoad { Query, Turning, Management };

// One record of a set of stored bills, on one road.
struct StoredCase {
  const char *name;
  int record;
  StoredRoad road;
};
inline void PrintTo(const StoredCase &c, std::ostream *os) {
  *os << c.name;
}

// One element as the designer places it, then set up in its property grid.
struct Placed {
  const char *name;
  const char *kind;
  QRect at;
  QList<QPair<const char *, QVariant>> settings; // column -> value
};

// A template's stored bills opened on a road, compared with their rows and
// saved over untouched: no byte of any row changes, nothing asks.
class RoadStoredBill : public RoadTest {
protected:
  // Every column of every record as SQLite holds it.
  QString allRows() const;
  // The template's header as the designer saves it: in 常用票据, on a blank
  // page of this size (mm), with this template formula.
  void saveBlankTemplate(db::Database &db, double width, double height, const QString &formula = QString());
  // The elements placed in the template as the designer places them (the
  // designer's defaults for each kind, then the settings changed) and its
  // record tables made from the rows; columns_ the elements with a column.
  void placeElements(db::Database &db, const QList<Placed> &elements);
  static bill::FrmBill_BillForm *openBill();

  // Clicks a button of the window and waits until done holds.
  void click(QWidget *window, const QString &caption, const std::function<bool()> &done);
  // 保存: its dialogs answered and one message more (保存成功！).
  void save(bill::FrmBill_BillForm *bill);
  // 退出 of the bill: no bill form is left open.
  void quit(bill::FrmBill_BillForm *bill);
  // 上一 or 下一: the bill shows the record with this ID.
  void turn(bill::FrmBill_BillForm *bill, const QString &caption, qint64 id);
  // 保存 → 覆盖 (bill management saves over without asking) → 保存成功！
  void coverUntouched(bill::FrmBill_BillForm *bill, bool management);
  // The record's row in the list as shown, double-clicked.
  void openRow(query::FrmBill_Query *query, int row);
  qint64 idOfRow(int row) const;

  // Each element with a column shows what the record holds: the text, the
  // number, the date, the picture's bytes, the grid's cells (those the
  // record does not name empty); a field's prompt where its text is empty,
  // unless the focus has passed through it.
  void expectShowsRecord(bill::FrmBill_BillForm *bill, qint64 id, bool promptsShown = true);

  // A click into the first element with a column, then Tab until the focus
  // has passed through every element: returns those it reached.
  QStringList tabThrough(bill::FrmBill_BillForm *bill);

  // The template's records as a bill account, with the management columns.
  void keepAsBillAccount();
  // 票据查询 from the task panel, or 票据管理 from the bill-management
  // page's overview (the template kept as a bill account first).
  query::FrmBill_Query *openQuery();
  query::FrmBill_Query *openManagement();

  // Walks the road to record r of the template's `records` records (on the
  // turning road from its neighbour, and back), compares the bill with its
  // row, saves it over untouched and closes it: every row as before, only
  // 保存成功！ told.
  void walk(StoredRoad road, int r, int records);

  QString templateName_;
  QString table_;
  QStringList columns_; // the elements that have a column of their own
};

} // namespace tq::test
