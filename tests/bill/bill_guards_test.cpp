/*
 * Opens real bill forms on one template and checks what they refuse, which rights they grant and
 * what closing them writes back to the template. Each test first adds the elements it needs, then
 * opens the form and reads or sets them by name. Message boxes are scripted: an answer is queued
 * before a call that shows one, and its text is read afterwards.
 */
#include "bill/frm_bill_bill_form.h"
#include "support/template_rows_fixture.h"

#include <QCoreApplication>
#include <QEvent>

using namespace tq;
using namespace tq::bill;

namespace {

class BillGuardsTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(name);
  }
  void TearDown() override {
    // Forms a test left open go before the user is cleared and the base fixture is torn down, so
    // none outlives what it was opened on.
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    data::Session::current().clearUser();
    TemplateRowsFixture::TearDown();
  }
  qint64 add(const QString &element, const QString &kind,
             const std::function<void(data::TemplateElement &)> &adjust = {}) {
    // The running count gives each element its own row: tops at 10, 50, 90 and so on, with a
    // height of 30, so they never overlap.
    return addElement(name, element, kind, QRect(10, 10 + 40 * count++, 150, 30), adjust);
  }
  static void required(data::TemplateElement &e) { e.required = 1; }
  QVariant column(qint64 id, const QString &c) {
    // The column name is pasted into the statement because a placeholder cannot stand for an
    // identifier; the ID is bound. A failed query and a missing row both come back as an invalid
    // QVariant.
    const auto rows =
        db().select(QStringLiteral("SELECT %1 FROM 模板明细表 WHERE 模板明细ID = ?").arg(c), {id});
    return rows && !rows->isEmpty() ? rows->value(0, 0) : QVariant();
  }

  const QString name = QStringLiteral("报销单");
  int count = 0;
};

// CheckDate returns true when it refuses. Both drop-downs start empty, yet the message names just
// 金额, which was added before 部门.
TEST_F(BillGuardsTest, CheckDateNamesTheFirstEmptyRequiredFieldOnly) {
  add(QStringLiteral("日期"), QStringLiteral("日期"), required);
  add(QStringLiteral("说明"), QStringLiteral("编辑框"), required);
  add(QStringLiteral("金额"), QStringLiteral("下拉框"), required);
  add(QStringLiteral("部门"), QStringLiteral("下拉框"), required);
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  FrmBill_BillForm *w = FrmBill_BillForm::open(name);
  ASSERT_TRUE(w);
  w->element(QStringLiteral("说明"))->setProperty("Value", QStringLiteral("  ")); // blanks count as filled

  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(w->CheckDate());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("[金额]已设置了必填,请输入数据！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);

  w->element(QStringLiteral("金额"))->setProperty("Text", QStringLiteral("甲"));
  w->element(QStringLiteral("部门"))->setProperty("Text", QStringLiteral("财务"));
  ui.clearRecords();
  EXPECT_FALSE(w->CheckDate()); // the empty required date does not refuse
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(BillGuardsTest, RightsAreCheckedForTheSessionsUser) {
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 资料表) VALUES ('张三', 0)")))
      << db().lastError().toStdString();
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据查询 = -1, 票据打印 = -1 WHERE 用户名称 = '张三'")))
      << db().lastError().toStdString();
  // The user is set before the form opens. Of the three rights tested by real column name, this
  // one holds 票据查询 and 票据打印 (-1) but not 资料表 (0).
  data::Session::current().setUser(2, QStringLiteral("张三"));
  FrmBill_BillForm *w = FrmBill_BillForm::open(name);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->CheckLimit(QStringLiteral("票据查询"))); // any value but 0 grants
  EXPECT_TRUE(ui.shown().empty());
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(w->CheckLimit(QStringLiteral("资料表")));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("用户\"张三\"没有\"资料表\"权限！"));
  // A name that is no right column never reaches the query.
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(w->CheckLimit(QStringLiteral("资料表 FROM 系统登录表 --")));
}

// The mt array counts from 0 and the columns from 1, so mt[12] is MT13, the flag to remember, and
// mt[13] is MT14, where the remembered value goes.
TEST_F(BillGuardsTest, ClosingStoresRememberedValuesOfTheirRowsOnly) {
  const qint64 kept = add(QStringLiteral("收款人"), QStringLiteral("编辑框"),
                          [](data::TemplateElement &e) { e.mt[12] = QStringLiteral("1"); });
  const qint64 notKept = add(QStringLiteral("摘要"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.mt[12] = QStringLiteral("0");
    e.mt[13] = QStringLiteral("旧");
  });
  const qint64 mark = add(QStringLiteral("现金"), QStringLiteral("检查框"),
                          [](data::TemplateElement &e) { e.mt[12] = QStringLiteral("1"); });
  // MT13 is 1 here too, but a 二维码 keeps a setting of its own in MT14, so closing must leave that
  // column as it was read before opening.
  const qint64 code = add(QStringLiteral("码"), QStringLiteral("二维码"));
  setColumn(code, QStringLiteral("MT13"), QStringLiteral("1"));
  const QVariant codeSetting = column(code, QStringLiteral("MT14"));

  FrmBill_BillForm *w = FrmBill_BillForm::open(name);
  ASSERT_TRUE(w);
  // Both kinds of quote must survive the write on close and the read by the next form.
  const QString text = QStringLiteral("O'Brien \"公司\"");
  w->element(QStringLiteral("收款人"))->setProperty("Value", text);
  w->element(QStringLiteral("摘要"))->setProperty("Value", QStringLiteral("新"));
  w->element(QStringLiteral("现金"))->setProperty("Value", QStringLiteral("1"));
  w->close(); // the window goes with its close
  // No event loop runs in the test, so the deletion that close() posts is delivered by hand; until
  // then the form would still be listed as open.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(FrmBill_BillForm::openWindows().isEmpty());

  EXPECT_EQ(column(kept, QStringLiteral("MT14")).toString(), text);
  EXPECT_EQ(column(notKept, QStringLiteral("MT14")).toString(), QStringLiteral("旧"));
  EXPECT_EQ(column(mark, QStringLiteral("MT14")).toString(), QStringLiteral("1"));
  EXPECT_EQ(column(code, QStringLiteral("MT14")), codeSetting);

  // The next bill of the template starts with it.
  FrmBill_BillForm *next = FrmBill_BillForm::open(name);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->element(QStringLiteral("收款人"))->property("Value").toString(), text);
}

} // namespace
