// The shipped empty account set: its shape against the schema source, its
// rows and its relations.
#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/db/password_hash.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "support/account_set_fixture.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tq;
using namespace tq::data;

namespace {

// Compares a file's tables with the schema source, column by column.
void expectMatchesSchema(db::Database &d) {
  // Names are collected in the schema source's order and compared as a list, so a table that is
  // missing, extra or out of place fails. An ASSERT here leaves this helper alone; the calling
  // test goes on with its own checks.
  QStringList expected;
  for (const db::TableDef &t : accountSetTables())
    expected << t.name;
  ASSERT_EQ(db::tables(d), expected);
  for (const db::TableDef &t : accountSetTables()) {
    const auto cols = db::columns(d, t.name);
    // Has to stop on a mismatch, because the loop below uses the file's column count to index the
    // schema's columns.
    ASSERT_EQ(cols.size(), t.columns.size()) << t.name.toStdString();
    for (int i = 0; i < cols.size(); ++i) {
      const QString where = t.name + QLatin1Char('.') + t.columns[i].name;
      EXPECT_EQ(cols[i].name, t.columns[i].name) << where.toStdString();
      EXPECT_EQ(cols[i].type, t.columns[i].type) << where.toStdString();
      // The parsed type and the declared text are compared separately, since two different
      // declarations could be read as the same type.
      EXPECT_EQ(cols[i].declaredType, t.columns[i].type.declaredType()) << where.toStdString();
    }
    // Reads the table's constraints back from the file. The primary key is compared as a whole,
    // but uniques, foreign keys and indexes by number, so one swapped for another would not show
    // here.
    const db::TableDef back = db::tableDef(d, t.name);
    EXPECT_EQ(back.primaryKey, t.primaryKey) << t.name.toStdString();
    EXPECT_EQ(back.uniques.size(), t.uniques.size()) << t.name.toStdString();
    EXPECT_EQ(back.foreignKeys.size(), t.foreignKeys.size()) << t.name.toStdString();
    EXPECT_EQ(back.indexes.size(), t.indexes.size()) << t.name.toStdString();
  }
  EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  // SQLite returns one row for each row that breaks a foreign key, so an empty result means that
  // no reference dangles.
  EXPECT_EQ(d.select(QStringLiteral("PRAGMA foreign_key_check"))->size(), 0);
}

struct ShippedTest : ::testing::Test {
  test::AccountSetFixture fx;
  // Refers into fx and so must stay declared after it: members are initialised in the order of
  // their declaration.
  db::Database &d = fx.db();
  int count(const QString &table) {
    return d.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteName(table)).toInt();
  }
};

TEST_F(ShippedTest, HasExactlyTheTablesAndColumnsOfTheSchema) {
  // The fixed numbers guard the schema source itself. expectMatchesSchema compares the file with
  // that same source, so a table dropped from the source would go unnoticed without them.
  EXPECT_EQ(accountSetTables().size(), 25);
  expectMatchesSchema(d);
  EXPECT_EQ(rightColumns().size(), 85);
  // The users table has five columns of its own followed by one for each right, 90 in all.
  EXPECT_EQ(db::columns(d, tbl::Users).size(), 5 + 85);
  // The element columns in the order template files carry them.
  const QStringList elementColumns = [&] {
    QStringList n;
    for (const auto &c : db::columns(d, tbl::TemplateElements))
      n << c.name;
    return n;
  }();
  EXPECT_EQ(elementColumns.size(), 66);
  EXPECT_EQ(elementColumns.first(), col::ElementID);
  EXPECT_EQ(elementColumns.last(), col::Classification);
}

TEST_F(ShippedTest, CarriesTheRowsASetNeeds) {
  EXPECT_EQ(d.select(QStringLiteral("SELECT Ver FROM VER"))->values,
            (QList<QVariantList>{{QStringLiteral("2017")}}));
  // Row 0 is read below, so the test stops here unless there is exactly one settings row.
  ASSERT_EQ(count(tbl::Settings), 1);
  // The period is the current month with a two-digit number: 1 March 2024 gives 2024年03月. The
  // start and the current period of a new set are both this month.
  const QString period = QDate::currentDate().toString(QStringLiteral("yyyy年MM月"));
  const auto s = d.select(QStringLiteral("SELECT * FROM 账套设置"));
  EXPECT_EQ(s->value(0, col::Company).toString(), QStringLiteral("本单位"));
  EXPECT_EQ(s->value(0, col::StartPeriod).toString(), period);
  EXPECT_EQ(s->value(0, col::CurrentPeriod).toString(), period);
  EXPECT_EQ(s->value(0, col::LastBackupDate).toString(), QDate::currentDate().toString(Qt::ISODate));
  EXPECT_EQ(s->value(0, QStringLiteral("备份周期")).toString(), QStringLiteral("7"));
  EXPECT_EQ(s->value(0, QStringLiteral("退出提醒备份")).toInt(), -1);
  // This is the ID of the administrator's row, which is checked below to be 1.
  EXPECT_EQ(s->value(0, col::LastUserID).toInt(), 1);
  EXPECT_DOUBLE_EQ(s->value(0, QStringLiteral("资料表行高")).toDouble(), 20);

  const auto admin = d.select(QStringLiteral("SELECT * FROM 系统登录表"));
  ASSERT_EQ(admin->size(), 1);
  EXPECT_EQ(admin->value(0, col::ID).toInt(), 1);
  EXPECT_EQ(admin->value(0, col::UserName).toString(), kAdministrator);
  const QString hash = admin->value(0, col::UserPassword).toString();
  // Two separate questions: whether the stored text has the form of a hash, and whether the given
  // password fits it.
  EXPECT_TRUE(db::isPasswordHash(hash));
  EXPECT_TRUE(db::verifyPassword(hash, QString()));
  for (const RightColumn &r : rightColumns())
    EXPECT_EQ(admin->value(0, r.name).toInt(), -1) << r.name.toStdString();

  EXPECT_EQ(count(tbl::ColumnProps), 196);
  // The inner query sorts before group_concat joins the names, so the expected string fixes the
  // order of the columns as well as their names.
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT group_concat(列名, ',') FROM (SELECT 列名 FROM 列属性 "
                                    "WHERE 所属窗体 = '现金日记账' ORDER BY 排序)"))
                .toString(),
            QStringLiteral("审核,过账,日期,凭证字号,摘要,借方金额,贷方金额,借贷方向,余额,制单人,备注"));
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 列属性 WHERE 显示 <> -1")).toInt(), 0);
  // Comparing the whole result also proves that there is a single row. The LL suffix matches the
  // 64-bit integers SQLite hands back.
  EXPECT_EQ(d.select(QStringLiteral("SELECT * FROM 对账设置"))->values,
            (QList<QVariantList>{{0LL, 0LL, 0LL, 0LL, -1LL, 0LL}}));
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT group_concat(状态名称 || '=' || 状态颜色, ',') FROM "
                                    "(SELECT * FROM 状态属性 ORDER BY ID)"))
                .toString(),
            QStringLiteral(
                "空白票=16777215,出票=16445930,报销=14352383,核销=13103070,作废=13752282,到期=12307451"));
  EXPECT_EQ(count(tbl::BillMgmtColumns), 5);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT 票据种类 FROM 票据种类表")).toString(),
            QStringLiteral("常用票据"));
  EXPECT_EQ(count(tbl::VoucherWords), 4);
  EXPECT_EQ(count(tbl::SettlementMethods), 12);
  for (const QString &empty :
       {tbl::TemplateHeaders, tbl::TemplateElements, tbl::PrinterSchemes, tbl::CashierRows,
        tbl::CashierAccounts, tbl::DataTableCatalogue, tbl::BillMgmt})
    EXPECT_EQ(count(empty), 0) << empty.toStdString();
}

TEST_F(ShippedTest, NewRowsTakeTheDefaultsTheWindowsRelyOn) {
  // A new user is inserted with name and password only: no right but the
  // five that no editor maintains.
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES ('张三', ?)"),
                     {db::hashPassword(QStringLiteral("x"))}));
  const auto user = d.select(QStringLiteral("SELECT * FROM 系统登录表 WHERE 用户名称 = '张三'"));
  // A right the editor writes must default to 0, so that a new user lacks it until it is granted;
  // one it does not write has to start at -1, as nothing there would set it later.
  for (const RightColumn &r : rightColumns())
    EXPECT_EQ(user->value(0, r.name).toInt(), r.editorWritten ? 0 : -1) << r.name.toStdString();
  // User names are unique without regard to case.
  EXPECT_FALSE(d.exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称) VALUES ('系统管理员')")));
  // A page set-up row inserted with its key alone reads back numbers.
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO 页面设置 (所属窗体) VALUES ('资料表 - 客户')")));
  // No WHERE is needed: the single expected row also shows that the table was empty before the
  // insert. 10.0 is a real number among integers.
  EXPECT_EQ(d.select(QStringLiteral("SELECT 横向, 上, 纸张, 页宽 FROM 页面设置"))->values,
            (QList<QVariantList>{{0LL, 10.0, 9LL, 0LL}}));
}

// SQLite does not enforce foreign keys by default, so this test also rests on the connection
// having them switched on. Rows go in from parent to child: template, element, then the rows that
// point at the element.
TEST_F(ShippedTest, TemplateRelationsCascade) {
  ASSERT_TRUE(
      d.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '发票')")));
  ASSERT_TRUE(d.exec(
      QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, 排序) VALUES ('发票', '金额', 1)")));
  // Taken right after the element's insert, since the next successful insert would replace it. The
  // three tables filled below refer to the element by this ID.
  const qint64 element = d.lastInsertId();
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 关联控件ID) VALUES ('发票', ?)"),
                     {element}));
  ASSERT_TRUE(d.exec(
      QStringLiteral("INSERT INTO 查询排序 (票据模板名称, 控件名称ID, 排序) VALUES ('发票', ?, 'ASC')"),
      {element}));
  // The template is linked to itself, so one row names it twice and the rename below has to reach
  // both columns.
  ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO 关联方案 (原票据, 关联票据, 原票据控件ID, 关联目的控件ID) "
                                    "VALUES ('发票', '发票', ?, ?)"),
                     {element, element}));
  // No element of a template that does not exist; names clash without case.
  EXPECT_FALSE(
      d.exec(QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称) VALUES ('无此票', 'x')")));
  // Neither refused row may be stored: the count of 1 expected for the elements after the rename
  // depends on it.
  EXPECT_FALSE(
      d.exec(QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称) VALUES ('发票', '金额')")));

  // Renaming the template renames it everywhere it is named.
  ASSERT_TRUE(d.exec(QStringLiteral("UPDATE 票据模板表 SET 票据模板名称 = '收据'")));
  for (const QString &sql :
       {QStringLiteral("SELECT count(*) FROM 模板明细表 WHERE 票据模板名称 = '收据'"),
        QStringLiteral("SELECT count(*) FROM 票据账户 WHERE 票据模板名称 = '收据'"),
        QStringLiteral("SELECT count(*) FROM 查询排序 WHERE 票据模板名称 = '收据'"),
        QStringLiteral("SELECT count(*) FROM 关联方案 WHERE 原票据 = '收据' AND 关联票据 = '收据'")})
    EXPECT_EQ(d.scalar(sql).toInt(), 1) << sql.toStdString();
  // Renaming the folder follows into the templates; deleting it leaves no orphans.
  ASSERT_TRUE(d.exec(QStringLiteral("UPDATE 票据种类表 SET 票据种类 = '票夹'")));
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT 票据种类 FROM 票据模板表")).toString(), QStringLiteral("票夹"));
  // Only the folder is deleted by hand. Its template goes with it, and the elements, accounts,
  // sort rows and association schemes follow, which the five zero counts confirm.
  ASSERT_TRUE(d.exec(QStringLiteral("DELETE FROM 票据种类表")));
  for (const QString &t : {tbl::TemplateHeaders, tbl::TemplateElements, tbl::BillAccounts, tbl::QuerySort,
                           tbl::AssociationSchemes})
    EXPECT_EQ(count(t), 0) << t.toStdString();
}

TEST(ShippedFile, TheProgramFolderCarriesTheSchemaAndALoginIni) {
  // What the build writes into the program folder, written by the same tool
  // into a folder of the test's own (the live one holds the user's data).
  test::TempFolder folder;
  QString error;
  ASSERT_TRUE(test::makeShippedProgramFolder(folder, &error)) << error.toStdString();
  QFile ini(folder.file(QStringLiteral("Login.ini")));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  // readLine keeps the line end, so it is trimmed before the comparison with the account set's
  // name.
  EXPECT_EQ(QString::fromUtf8(ini.readLine()).trimmed(), kShippedAccountSet);
  // Shipped without a mark: every installation's first writable open gives its own.
  const QString shipped = folder.file(kShippedAccountSet);
  // The bytes are read before any open, because opening the set for writing gives it its mark. An
  // SQLite header is 100 bytes long and holds user_version in the four bytes from offset 60.
  const QByteArray head = test::fileBytes(shipped).left(100);
  ASSERT_EQ(head.size(), 100);
  EXPECT_EQ(head.mid(60, 4), QByteArray(4, '\0'));
  const QString other = folder.file(QStringLiteral("另一台.P17"));
  // Copied while still unmarked, so the two files start out identical and stand for two
  // installations.
  ASSERT_TRUE(QFile::copy(shipped, other));
  db::Database d, e;
  ASSERT_TRUE(d.open(shipped, test::accountSetPassword())) << d.lastError().toStdString();
  ASSERT_TRUE(e.open(other, test::accountSetPassword())) << e.lastError().toStdString();
  expectMatchesSchema(d);
  const int mark = d.scalar(QStringLiteral("PRAGMA user_version")).toInt();
  EXPECT_NE(mark, 0);
  // Differing marks show that each open made its own, not one derived from the identical contents.
  EXPECT_NE(mark, e.scalar(QStringLiteral("PRAGMA user_version")).toInt());
}

TEST(ShippedFile, CreatingNeverReplacesAFile) {
  test::TempFolder folder;
  const QString path = folder.write(QStringLiteral("账套.P17"), "mine");
  QString error;
  EXPECT_FALSE(createEmptyAccountSet(path, test::accountSetPassword(), QDate(2024, 3, 1), &error));
  EXPECT_FALSE(error.isEmpty());
  // A refusal alone is not enough: reading the four bytes back shows that the file was not emptied
  // or overwritten before the call failed.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("mine"));
}

} // namespace
