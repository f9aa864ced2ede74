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

// A whole number, a real number of a type the program never declares, or
// bytes where the element saves a text: each keeps the payee as NULL or as
// something else.
TEST_F(RecordColumnTypeTest, AColumnRedeclaredWholeNumberRefusesTheSave) {
  addElement(QStringLiteral("T"), QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  for (const char *type : {"INTEGER", "REAL", "BLOB"}) {
    SCOPED_TRACE(type);
    // As the sqlite3 shell's rebuild of the table leaves it.
    db().exec(QStringLiteral("DROP TABLE IF EXISTS [票据查询_T]"));
    ASSERT_TRUE(db().exec(
        QStringLiteral("CREATE TABLE [票据查询_T] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 收款人 %1)").arg(QLatin1String(type))));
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
