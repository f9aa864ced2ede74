// A cover is refused only for what is true: another clerk's change to the
// bill's own columns (Null and 0 are two bills), or the clerk's own grid
// edits still waiting in the query window. Bill management's ticks made by
// another copy leave the bill free to be covered, and stay.
#include "bill/records/bill_stamp.h"
#include "bill/records/record_save.h"
#include "platform/db/schema.h"
#include "stored_bill_fixture.h"
#include "support/account_set_fixture.h"

#include <QLabel>

using namespace tq;
using namespace tq::bill;
using tq::test::FakeQuery;
using tq::test::StoredBillTest;
using tq::test::T;
using tq::test::Table;

namespace {

class CoverGuardTest : public StoredBillTest {
protected:
  void SetUp() override {
    StoredBillTest::SetUp();
    QList<db::ColumnDef> columns{{QStringLiteral("收款人"), db::textType(255)},
                                 {QStringLiteral("金额"), db::columnType(db::JetType::Double)}};
    for (const char *c : {"票据号码", "出票", "报销", "核销", "作废"})
      columns << db::ColumnDef(QString::fromUtf8(c), db::textType(255));
    addBill(QString(), columns);
    add(QStringLiteral("收款人"), QStringLiteral("编辑框"));
    addNumber(QStringLiteral("金额"));
    ASSERT_TRUE(other.open(db().path(), test::accountSetPassword()));
  }
  void byOtherCopy(const QString &set, qint64 id) {
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE \"%1\" SET %2 WHERE ID = ?").arg(Table, set), {id}))
        << other.lastError().toStdString();
  }
  QImage stamp() const {
    auto *face = form->Mbox1() ? form->Mbox1()->findChild<QLabel *>() : nullptr;
    return face ? face->pixmap().toImage() : QImage();
  }
  db::Database other;
};

TEST_F(CoverGuardTest, AnotherCopysManagementTickLeavesTheBillFreeToCoverAndStays) {
  const qint64 id = addRecord(QStringLiteral("(收款人, 金额, 票据号码) VALUES ('甲', 4, 'A001')"));
  FakeQuery query(db(), QStringLiteral("票据管理"), T, Table);
  ASSERT_TRUE(openBill());
  EXPECT_EQ(
      stamp(),
      BillStamp::draw(QStringLiteral("A001"), QStringLiteral("空白票")).convertToFormat(stamp().format()));

  byOtherCopy(QStringLiteral("出票 = '√', 报销 = ''"), id);
  type(QStringLiteral("收款人"), QStringLiteral("乙"), QStringLiteral("金额"));
  ui.answer(MsgAnswer::Ok);
  form->saveCommand();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(column(id, QStringLiteral("收款人")).toString(), QStringLiteral("乙"));
  EXPECT_EQ(column(id, QStringLiteral("出票")).toString(), QStringLiteral("√"));
  EXPECT_EQ(column(id, QStringLiteral("报销")).toString(), QString());
  EXPECT_FALSE(column(id, QStringLiteral("报销")).isNull());
  // The stamp tells the row as it stands, the other copy's tick too.
  EXPECT_EQ(
      stamp(),
      BillStamp::draw(QStringLiteral("A001"), QStringLiteral("已出票")).convertToFormat(stamp().format()));

  // Another clerk's change of the bill itself still refuses the cover whole.
  byOtherCopy(QStringLiteral("金额 = 500"), id);
  type(QStringLiteral("收款人"), QStringLiteral("丙"), QStringLiteral("金额"));
  ui.answer(MsgAnswer::Ok);
  form->saveCommand();
  EXPECT_EQ(ui.lastMessage().text, RecordSave::changedText());
  EXPECT_EQ(column(id, QStringLiteral("收款人")).toString(), QStringLiteral("乙"));
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("丙"));
}

// The other copy writes 金额 after the form loaded the record: only the
// same value lets the cover through.
TEST_F(CoverGuardTest, AnotherCopysChangeOfNullToZeroOrBackRefusesTheCover) {
  struct Case {
    const char *loaded, *written;
    bool refused;
  } cases[] = {{"NULL", "0", true}, {"0", "NULL", true}, {"4", "4.0", false}, {"NULL", "NULL", false}};
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  ASSERT_TRUE(openBill());
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.loaded) + " -> " + c.written);
    const qint64 id =
        addRecord(QStringLiteral("(收款人, 金额) VALUES ('甲', %1)").arg(QString::fromLatin1(c.loaded)));
    query.addTable();
    query.setMyRow(query.recordCount());
    form->LoadNote();
    ASSERT_EQ(form->recordId(), id);
    byOtherCopy(QStringLiteral("金额 = ") + QString::fromLatin1(c.written), id);
    const QVariant written = column(id, QStringLiteral("金额"));
    type(QStringLiteral("收款人"), QStringLiteral("乙"), QStringLiteral("金额"));
    save("Cover");
    EXPECT_EQ(ui.lastMessage().text, c.refused ? RecordSave::changedText() : QStringLiteral("保存成功！"));
    EXPECT_EQ(column(id, QStringLiteral("收款人")).toString(),
              c.refused ? QStringLiteral("甲") : QStringLiteral("乙"));
    EXPECT_EQ(column(id, QStringLiteral("金额")), written);
  }
}

// The clerk's own edit in the query window's grid, not saved yet: the cover
// says so and the bill stays; once the grid is saved the cover goes through.
TEST_F(CoverGuardTest, TheClerksOwnUnsavedGridEditIsToldAsSuchAndTheBillStays) {
  const qint64 id = addRecord(QStringLiteral("(收款人, 金额) VALUES ('甲', 4)"));
  const QString before = stored(id);
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  query.unsaved.insert(QStringLiteral("金额"), 5.0);
  ASSERT_TRUE(openBill());
  type(QStringLiteral("收款人"), QStringLiteral("乙"), QStringLiteral("金额"));
  save("Cover");
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("票据查询中有未保存的修改，请先保存或取消后再覆盖。"));
  EXPECT_EQ(stored(id), before);
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("乙"));
  EXPECT_EQ(form->recordId(), id);

  // 保存 in the query window stores the grid's edit.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"票据查询_T\" SET 金额 = 5 WHERE ID = ?"), {id}));
  query.unsaved.clear();
  query.addTable();
  save("Cover");
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(column(id, QStringLiteral("收款人")).toString(), QStringLiteral("乙"));
  EXPECT_DOUBLE_EQ(column(id, QStringLiteral("金额")).toDouble(), 5);
}

} // namespace
