// The stored-bill road over a template with a formula ([总额]=[单价]*[数量]),
// a group of exclusive check marks and a grid with a preset column; its
// records written the older way (Null numbers and marks, a total the formula
// would not give, two ticks in the one group, a grid string naming some cells
// and "8.50" in a number column). Each opened from 票据查询, reached by
// 上一/下一 or opened from 票据管理, compared with its row and saved over
// untouched: every column byte for byte as stored, nothing asked.
#include "bill/frm_bill_bill_form.h"
#include "data/template_rows.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "query/frm_bill_query.h"
#include "roads/stored_bill_road.h"
#include "support/account_set_fixture.h"
#include "support/typing.h"

#include <QApplication>
#include <QTest>

namespace tq::test {
namespace {

const QString kTemplate = QStringLiteral("公式票");
const QString kTable = QStringLiteral("票据查询_公式票");

class RoadFormulaBill : public RoadStoredBill, public ::testing::WithParamInterface<StoredCase> {
protected:
  RoadFormulaBill() {
    templateName_ = kTemplate;
    table_ = kTable;
  }
  // The template as the designer saves it, with its record tables.
  void addTemplate() {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    saveBlankTemplate(db, 210, 99, QStringLiteral("[总额]=[单价]*[数量]"));
    const QVariant number = 11; // 编辑框 of the category 数值
    placeElements(db, {
                          {"单价", "编辑框", QRect(20, 20, 200, 26), {{"MT1", number}}},
                          {"数量", "编辑框", QRect(20, 60, 200, 26), {{"MT1", number}}},
                          {"总额", "编辑框", QRect(20, 100, 200, 26), {{"MT1", number}}},
                          {"备注", "编辑框", QRect(20, 140, 200, 26), {}},
                          {"勾A", "检查框", QRect(20, 180, 24, 24), {{"MT2", "付款方式"}}},
                          {"勾B", "检查框", QRect(60, 180, 24, 24), {{"MT2", "付款方式"}}},
                          // Text, text with the preset 预, a number column shown as #,##0.00.
                          {"明细",
                           "表格",
                           QRect(20, 220, 260, 80),
                           {{"Mmemo", "1;1:80|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:|"
                                      "2;1:80|2;2:编辑框|2;11:预|2;12:0|2;13:2|2;14:0|2;15:0|2;16:|"
                                      "3;1:80|3;2:编辑框|3;11:|3;12:0|3;13:2|3;14:0|3;15:1|3;16:#,##0.00"}}},
                      });
  }

  void addOlderRows() {
    const QString table = db::quoteName(kTable);
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO %1 (单价, 总额, 明细) VALUES (3, 10, '1;1:X|2;2:8.50|1;3:88.50')")
                 .arg(table)));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 (单价, 数量, 总额, 备注, 勾A, 勾B) VALUES "
                                    "(2.5, 4, 0, '旧', '1', '1')")
                         .arg(table)));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 (备注) VALUES ('空票')").arg(table)));
  }
};

TEST_P(RoadFormulaBill, OpensAsStoredAndAnUntouchedCoverChangesNoByte) {
  const StoredCase &c = GetParam();
  addTemplate();
  if (HasFatalFailure())
    return;
  addOlderRows();
  if (HasFatalFailure())
    return;
  step(QStringLiteral("log in"));
  ASSERT_TRUE(logIn());
  walk(c.road, c.record, 3);
}

INSTANTIATE_TEST_SUITE_P(Records, RoadFormulaBill,
                         ::testing::Values(StoredCase{"NullsFromQuery", 0, StoredRoad::Query},
                                           StoredCase{"NullsByTurning", 0, StoredRoad::Turning},
                                           StoredCase{"NullsFromManagement", 0, StoredRoad::Management},
                                           StoredCase{"TwoTicksFromQuery", 1, StoredRoad::Query},
                                           StoredCase{"TwoTicksByTurning", 1, StoredRoad::Turning},
                                           StoredCase{"TwoTicksFromManagement", 1, StoredRoad::Management},
                                           StoredCase{"EmptyFromQuery", 2, StoredRoad::Query},
                                           StoredCase{"EmptyByTurning", 2, StoredRoad::Turning},
                                           StoredCase{"EmptyFromManagement", 2, StoredRoad::Management}),
                         [](const ::testing::TestParamInfo<StoredCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

// A stored bill of a template whose formula cannot run, opened from 票据查询
// or 票据管理 by a double-click: the clerk's edit of a quantity is told the
// formula's error, and the cover of the total the formula could not compute
// tells it again before it stores the bill as shown.
struct BrokenFormulaCase {
  const char *name;
  StoredRoad road;
  const char *formula;
};
inline void PrintTo(const BrokenFormulaCase &c, std::ostream *os) {
  *os << c.name;
}

class RoadBrokenFormulaBill : public RoadStoredBill, public ::testing::WithParamInterface<BrokenFormulaCase> {
protected:
  RoadBrokenFormulaBill() {
    templateName_ = kTemplate;
    table_ = kTable;
  }
};

TEST_P(RoadBrokenFormulaBill, AnEditIsToldAndACoverTellsTheTotalWasNotComputed) {
  const BrokenFormulaCase &c = GetParam();
  const bool management = c.road == StoredRoad::Management;
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    saveBlankTemplate(db, 210, 99, QString::fromUtf8(c.formula));
    const QVariant number = 11;
    placeElements(db, {{"单价", "编辑框", QRect(20, 20, 200, 26), {{"MT1", number}}},
                       {"数量", "编辑框", QRect(20, 60, 200, 26), {{"MT1", number}}},
                       {"总额", "编辑框", QRect(20, 100, 200, 26), {{"MT1", number}}}});
    if (HasFatalFailure())
      return;
  }
  ASSERT_TRUE(exec(
      QStringLiteral("INSERT INTO %1 (单价, 数量, 总额) VALUES (12.5, 4, 50)").arg(db::quoteName(kTable))));
  if (management)
    keepAsBillAccount();
  ASSERT_TRUE(logIn());
  query::FrmBill_Query *list = management ? openManagement() : openQuery();
  ASSERT_NE(list, nullptr);
  ui_->clearRecords();
  openRow(list, 0);
  bill::FrmBill_BillForm *bill = openBill();
  ASSERT_NE(bill, nullptr);
  EXPECT_TRUE(ui_->messageTexts().isEmpty()) << ui_->messageTexts().join(u'|').toStdString();

  step(QStringLiteral("数量 changed and left: the formula's error is told"));
  const QString error = QStringLiteral("模板公式第1行语法错误，错误类型为：");
  ui_->answer(MsgAnswer::Ok);
  QWidget *quantity = bill->element(QStringLiteral("数量"));
  typeInto(quantity, QString());
  eraseText();
  typeKeys(QStringLiteral("7"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(settle([&] { return told(1); }));
  ASSERT_EQ(ui_->messageTexts().size(), 1) << ui_->messageTexts().join(u'|').toStdString();
  EXPECT_TRUE(ui_->messageTexts().first().startsWith(error)) << ui_->messageTexts().first().toStdString();
  EXPECT_EQ(bill->element(QStringLiteral("总额"))->property("Value").toString().toDouble(), 50);

  step(QStringLiteral("保存 → 覆盖: told again that the total is not computed"));
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok);
  coverUntouched(bill, management);
  const QStringList said = ui_->messageTexts();
  ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
  EXPECT_TRUE(said.first().startsWith(error)) << said.first().toStdString();
  EXPECT_EQ(said.last(), QStringLiteral("保存成功！"));
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 数量 || '/' || 总额 FROM %1").arg(db::quoteName(kTable))).toString(),
      QStringLiteral("7.0/50.0"));
  quit(bill);
}

// An unclosed name hides the quantity from the inputs the formula is run
// for; a trailing operator does not.
INSTANTIATE_TEST_SUITE_P(
    Roads, RoadBrokenFormulaBill,
    ::testing::Values(
        BrokenFormulaCase{"UnclosedNameFromQuery", StoredRoad::Query, "[总额]=[单价]*[数量"},
        BrokenFormulaCase{"UnclosedNameFromManagement", StoredRoad::Management, "[总额]=[单价]*[数量"},
        BrokenFormulaCase{"TrailingOperatorFromQuery", StoredRoad::Query, "[总额]=[单价]*[数量]+"}),
    [](const ::testing::TestParamInfo<BrokenFormulaCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tq::test
