// A save into a record table another program changed since the set was
// opened: a column that no longer keeps what the bill gives it refuses the
// save, which is never told done.
#include "bill/frm_bill_bill_form.h"
#include "platform/db/schema.h"
#include "support/template_rows_fixture.h"

using namespace tq;

namespace {

struct RecordColumnTypeTest : test::TemplateRowsFixture {
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(QStringLiteral("T"), 210, 99);
  }
};

// Whole number, or a real number or bytes where the element saves a text:
// each keeps the payee as NULL or as something else.
TEST_F(RecordColumnTypeTest, AColumnRedeclaredWholeNumberRefusesTheSave) {
  addElement(QStringLiteral("T"), QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  for (const db::JetType type : {db::JetType::Long, db::JetType::Double, db::JetType::Binary}) {
    SCOPED_TRACE(db::columnType(type).declaredType().toStdString());
    // As the sqlite3 shell's rebuild of the table leaves it.
    db().exec(QStringLiteral("DROP TABLE IF EXISTS [票据查询_T]"));
    ASSERT_TRUE(db::createTable(db(), db::TableDef(QStringLiteral("票据查询_T"),
                                                   {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                                    {QStringLiteral("收款人"), db::columnType(type)}})));
    bill::FrmBill_BillForm form(QStringLiteral("T"));
    ASSERT_TRUE(form.Load());
    form.MyShow();
    form.element(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("张三"));
    ui.answer(MsgAnswer::Ok);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(ui.lastMessage().text,
              QStringLiteral("票据记录表[票据查询_T]的列“收款人”不是本系统建立的类型，可能已被其他程序改动，"
                             "票据没有保存。请关闭账套，用备份恢复。"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM [票据查询_T]")).toInt(), 0);
  }
}

} // namespace
