// A text typed into a number or date cell of the query grid that the column
// cannot hold is refused with a word; the cell keeps its value and 保存
// stores nothing the clerk did not type.
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "query_fixture.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace tq::query {
namespace {

class GridEditing : public test::QueryFixture {
protected:
  // The query window over the template's records, its table added.
  std::unique_ptr<FrmBill_Query> openQuery() {
    auto window = std::make_unique<FrmBill_Query>(QStringLiteral("票据查询 - 支票"), db());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->addTable();
    QApplication::processEvents();
    return window;
  }
};

TEST_F(GridEditing, ATextANumberOrDateColumnCannotHoldIsRefusedAndToldAndNothingIsStored) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE [票据查询_支票] SET 金额 = NULL WHERE ID = 2")));
  const auto row = [&](int id) {
    return db()
        .scalar(QStringLiteral("SELECT quote(金额) || '|' || quote(日期) FROM [票据查询_支票] WHERE ID = ?"),
                {id})
        .toString();
  };
  const QString first = row(1), second = row(2);
  const std::unique_ptr<FrmBill_Query> window = openQuery();
  QueryGridModel *m = window->gridModel();
  struct Case {
    int row;
    const char *field, *typed;
    bool date;
  } cases[] = {{0, "金额", "12abc", false},
               {1, "金额", "12abc", false},
               {0, "日期", "2026-02-30", true},
               {0, "日期", "2026-13-01", true},
               {1, "日期", "明天", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    const QModelIndex cell = m->index(c.row, m->columnOf(QString::fromUtf8(c.field)));
    const QVariant before = m->data(cell, Qt::EditRole);
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(m->setData(cell, QString::fromUtf8(c.typed)));
    EXPECT_EQ(ui.lastMessage().text,
              QueryGridModel::refusalText(QString::fromUtf8(c.field), QString::fromUtf8(c.typed), c.date));
    EXPECT_EQ(m->data(cell, Qt::EditRole), before);
  }
  EXPECT_FALSE(window->DataChanged());
  // A value the column holds goes in; 保存 stores it and nothing else.
  const int told = int(ui.messages().size());
  ASSERT_TRUE(m->setData(m->index(1, m->columnOf(QStringLiteral("金额"))), QStringLiteral("12.5")));
  EXPECT_EQ(int(ui.messages().size()), told);
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  EXPECT_EQ(row(1), first);
  EXPECT_EQ(row(2), QStringLiteral("12.5|") + second.section(u'|', 1));
}

// A number column shows thousands separators; a number typed with them is
// that number. Separators out of their groups are no number and are told.
TEST_F(GridEditing, ThousandsSeparatorsArePartOfANumber) {
  const std::unique_ptr<FrmBill_Query> window = openQuery();
  QueryGridModel *m = window->gridModel();
  const QModelIndex cell = m->index(0, m->columnOf(QStringLiteral("金额")));
  struct Case {
    const char *typed;
    double stored; // 0: refused
  } cases[] = {{"1,234.5", 1234.5}, {"-1,234,000.56", -1234000.56}, {"1,23", 0}, {"1,2345.6", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t told = ui.messages().size();
    if (c.stored == 0)
      ui.answer(MsgAnswer::Ok);
    EXPECT_EQ(m->setData(cell, QString::fromUtf8(c.typed)), c.stored != 0);
    EXPECT_EQ(ui.messages().size(), told + (c.stored == 0 ? 1 : 0));
    if (c.stored != 0)
      EXPECT_EQ(m->data(cell, Qt::EditRole).toDouble(), c.stored);
  }
  ui.answer(MsgAnswer::Ok);
  window->execute(QStringLiteral("保存"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 金额 FROM [票据查询_支票] WHERE ID = 1")).toDouble(),
            -1234000.56);
}

} // namespace
} // namespace tq::query
