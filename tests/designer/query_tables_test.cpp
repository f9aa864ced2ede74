// The record tables' columns follow the elements when a template is saved.
#include "designer/store/query_tables.h"
#include "designer_fixture.h"
#include "platform/db/schema.h"

#include <sqlite3.h>

namespace tq::test {
namespace {

using designer::queryColumnType;

// Each row feeds one element kind and its MT settings to queryColumnType() and names the expected
// column type. A 标签 row gets a column just where MT9 is "1", and MT1 then picks the type: "13"
// gives MEMO, "2" gives DOUBLE. A 图片 row needs MT6 "1", after which MT5 chooses OLEObject for "1"
// or TEXT(255) for "0".
TEST(QueryColumnRule, TypeByKindAndSettings) {
  struct Case {
    const char16_t *kind;
    const char *mt1, *mt5, *mt6, *mt9;
    // This is the rule's own spelling, which can differ from what a finished table reports: a date
    // is "Time" here but DATETIME through columnsOf().
    const char *type; // "" no column
  };
  const Case cases[] = {
      {u"直线", "", "", "", "", ""},
      {u"按钮", "", "", "", "", ""},
      {u"标签", "0", "", "", "0", ""},
      {u"标签", "0", "", "", "", ""},
      {u"标签", "0", "", "", "1", "TEXT(255)"},
      {u"标签", "13", "", "", "1", "MEMO"},
      {u"标签", "2", "", "", "1", "DOUBLE"},
      {u"日期", "3", "", "", "", "Time"},
      {u"日期", "4", "", "", "", "TEXT(255)"},
      {u"编辑框", "10", "", "", "", "TEXT(255)"},
      {u"编辑框", "13", "", "", "", "MEMO"},
      {u"编辑框", "1", "", "", "", "DOUBLE"},
      {u"图片", "", "1", "0", "", ""},
      {u"图片", "", "1", "1", "", "OLEObject"},
      {u"图片", "", "0", "1", "", "TEXT(255)"},
      {u"表格", "", "", "", "", "MEMO"},
      {u"金额明细", "", "", "", "", "DOUBLE"},
      {u"间隔框", "0", "", "", "", "DOUBLE"},
      {u"间隔框", "2", "", "", "", "TEXT(255)"},
      {u"二维码", "", "", "", "", "TEXT(255)"},
      {u"检查框", "", "", "", "", "TEXT(255)"},
  };
  for (const Case &c : cases) {
    // All rows share one expectation, so the trace is what tells a reader which row failed.
    SCOPED_TRACE(QString::fromUtf16(c.kind).toStdString() + " MT1=" + c.mt1);
    EXPECT_EQ(queryColumnType(QString::fromUtf16(c.kind), QString::fromUtf8(c.mt1), QString::fromUtf8(c.mt5),
                              QString::fromUtf8(c.mt6), QString::fromUtf8(c.mt9)),
              QString::fromUtf8(c.type));
  }
}

// Tests edit a record set of the element rows, pass it to save(), then compare both record tables
// through query() and batch().
class QueryTablesTest : public DesignerFixture {
protected:
  // The base class must set up first, because the template is added to the account set it
  // prepares.
  void SetUp() override {
    DesignerFixture::SetUp();
    addBlankTemplate(kT);
  }
  // Reads the element rows afresh, so edits that a refused save left in an older record set are
  // not carried over. No order is asked of the database, which is why tests find rows by name
  // through row().
  db::Recordset rows() {
    db::Recordset rs;
    EXPECT_TRUE(rs.open(db(), QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"), {kT}));
    return rs;
  }
  // One save: the tables follow, then the rows are written, in one transaction.
  bool save(db::Recordset &rs, QString *error = nullptr) {
    QString e;
    db::Transaction t(db());
    // The record set goes in with its edits still pending, so the sync can match a renamed element
    // to its old column. The short circuit matters: after a refused sync, updateBatch() is not
    // reached and no element row is written.
    if (!designer::SyncQueryTables(db(), kT, rs, &e) || !rs.updateBatch()) {
      if (error)
        *error = e;
      // SQLite runs table changes inside transactions too, so this undoes columns already altered
      // as well as rows.
      t.rollback();
      return false;
    }
    return t.commit();
  }
  // Gives -1 when no row has the name. After a rename has been saved and reread, the element is
  // found under its new name only.
  static int row(const db::Recordset &rs, const QString &name) {
    for (int r = 0; r < rs.recordCount(); ++r)
      if (rs.value(r, rs.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        return r;
    return -1;
  }
  // A failed ASSERT here leaves just this helper; the calling test carries on with the edit
  // missing.
  static void set(db::Recordset &rs, const QString &name, const QString &column, const QVariant &v) {
    ASSERT_TRUE(rs.setValue(row(rs, name), rs.fieldIndex(column), v));
  }
  // Joins the columns in table order as "name:TYPE", so one string comparison checks names, types
  // and order together.
  std::string columnsOf(const QString &table) {
    QStringList out;
    for (const auto &c : db::columns(db(), table))
      out << c.name + QLatin1Char(':') + c.type.jetName();
    return out.join(QLatin1Char(' ')).toStdString();
  }
  std::string query() { return columnsOf(QStringLiteral("票据查询_") + kT); }
  std::string batch() { return columnsOf(QStringLiteral("批量套打_") + kT); }

  const QString kT = QStringLiteral("转账支票");
};

TEST_F(QueryTablesTest, ColumnsFollowNewRenamedRetypedAndDeletedElements) {
  add(element(kT, QStringLiteral("收款人"), QStringLiteral("编辑框"), 0, 0, 100, 20));
  add(element(kT, QStringLiteral("日期0"), QStringLiteral("日期"), 0, 0, 200, 20));
  add(element(kT, QStringLiteral("按钮0"), QStringLiteral("按钮"), 0, 0, 60, 20));
  auto label = element(kT, QStringLiteral("标签0"), QStringLiteral("标签"), 0, 0, 60, 20);
  // The array counts from zero, so mt[8] is the column MT9. With "0" the label stays out of the
  // tables until the test later sets it to "1".
  label.mt[8] = QStringLiteral("0");
  add(label);
  db::Recordset rs = rows();
  ASSERT_TRUE(save(rs));
  // Four elements give two columns beside ID: the button has none by kind, the label none by its
  // MT9.
  EXPECT_EQ(batch(), std::string("ID:COUNTER 收款人:TEXT(255) 日期0:DATETIME"));
  EXPECT_EQ(query(), batch());

  // A value in the text field, then its name changes: the values move along.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据查询_转账支票 (收款人) VALUES ('张三')")));
  // No element owns this column and just the query table has it. The syncs that follow must leave
  // it alone, and from here on the two tables are no longer equal.
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE 票据查询_转账支票 ADD COLUMN 作废 INTEGER")));
  rs = rows();
  set(rs, QStringLiteral("收款人"), QStringLiteral("控件名称"), QStringLiteral("收款单位"));
  set(rs, QStringLiteral("日期0"), QStringLiteral("MT1"), QStringLiteral("5"));          // now text
  set(rs, QStringLiteral("标签0"), QStringLiteral("MT9"), QStringLiteral("1"));          // starts taking part
  set(rs, QStringLiteral("按钮0"), QStringLiteral("控件名称"), QStringLiteral("按钮9")); // no column
  // One save carries a rename, a type change, a column that appears and a button rename that must
  // touch nothing.
  ASSERT_TRUE(save(rs));
  EXPECT_EQ(batch(), std::string("ID:COUNTER 收款单位:TEXT(255) 日期0:TEXT(255) 标签0:TEXT(255)"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 收款单位 FROM 票据查询_转账支票")).toString(),
            QStringLiteral("张三"));

  // A case-only rename works, and a label that leaves the query loses its column.
  rs = rows();
  set(rs, QStringLiteral("标签0"), QStringLiteral("控件名称"), QStringLiteral("标签A"));
  set(rs, QStringLiteral("收款单位"), QStringLiteral("控件名称"), QStringLiteral("收款单位x"));
  // This puts a lower-case x in place so that the next save differs by case alone. SQLite treats
  // column names differing only in ASCII case as the same name, so such a rename cannot be handled
  // as adding a second column.
  ASSERT_TRUE(save(rs));
  rs = rows();
  set(rs, QStringLiteral("收款单位x"), QStringLiteral("控件名称"), QStringLiteral("收款单位X"));
  set(rs, QStringLiteral("标签A"), QStringLiteral("MT9"), QStringLiteral("0"));
  ASSERT_TRUE(save(rs));
  EXPECT_NE(batch().find("收款单位X:TEXT(255)"), std::string::npos);
  EXPECT_EQ(batch().find("标签A"), std::string::npos);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 收款单位X FROM 票据查询_转账支票")).toString(),
            QStringLiteral("张三"));

  // Every element deleted: ID stays, and the bill-management column of the query table.
  rs = rows();
  // Deleting shortens the record set, so the first row is taken until none is left.
  while (rs.recordCount() > 0)
    rs.deleteRow(0);
  ASSERT_TRUE(save(rs));
  EXPECT_EQ(batch(), std::string("ID:COUNTER"));
  // The column was added as INTEGER and is reported as LONG.
  EXPECT_EQ(query(), std::string("ID:COUNTER 作废:LONG"));
}

// Deleting an element and adding another of the same name in one save is not a type change. The
// old column must go with its values: carrying the text '旧值' over into a DOUBLE column would mix
// two elements' data.
TEST_F(QueryTablesTest, ANewElementUnderAGoneElementsNameStartsEmpty) {
  add(element(kT, QStringLiteral("金额"), QStringLiteral("编辑框"), 0, 0, 100, 20));
  db::Recordset rs = rows();
  ASSERT_TRUE(save(rs));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 批量套打_转账支票 (金额) VALUES ('旧值')")));
  rs = rows();
  rs.deleteRow(0);
  // The setValue() calls below give no row number; they fill the row started here.
  rs.addNew();
  for (const auto &[c, v] : {std::pair{u"票据模板名称", QVariant(kT)},
                             {u"控件名称", QVariant(QStringLiteral("金额"))},
                             {u"M控件类型", QVariant(QStringLiteral("金额明细"))}})
    ASSERT_TRUE(rs.setValue(QString::fromUtf16(c), v));
  ASSERT_TRUE(save(rs));
  EXPECT_NE(batch().find("金额:DOUBLE"), std::string::npos);
  EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 金额 FROM 批量套打_转账支票")).isNull());
}

TEST_F(QueryTablesTest, RefusalsRollTheWholeSaveBack) {
  add(element(kT, QStringLiteral("备注"), QStringLiteral("编辑框"), 0, 0, 100, 20));
  db::Recordset rs = rows();
  ASSERT_TRUE(save(rs));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据查询_转账支票 (备注) VALUES ('不是数字')")));

  // Text that is no number cannot become a number column.
  rs = rows();
  set(rs, QStringLiteral("备注"), QStringLiteral("MT1"), QStringLiteral("1"));
  QString error;
  EXPECT_FALSE(save(rs, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("备注"))) << error.toStdString();
  EXPECT_EQ(batch(), std::string("ID:COUNTER 备注:TEXT(255)"));
  // The pending MT1 of "1" was not stored either, so the element and its text column still agree.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT MT1 FROM 模板明细表")).toString(), QStringLiteral("0"));

  // Names that would break out of their brackets or quotes are refused.
  for (const QString &bad : {QStringLiteral("a\"b"), QStringLiteral("a]b")}) {
    // The refused edit stays in the old record set, so each bad name starts from freshly read
    // rows.
    rs = rows();
    set(rs, QStringLiteral("备注"), QStringLiteral("控件名称"), bad);
    EXPECT_FALSE(save(rs, &error));
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
    EXPECT_EQ(batch(), std::string("ID:COUNTER 备注:TEXT(255)"));
  }
  // A template name becomes part of the table names, so it is checked as well, even with no
  // element rows to follow.
  db::Recordset none;
  EXPECT_FALSE(designer::SyncQueryTables(db(), QStringLiteral("x]y"), none, &error));
}

// The file holds so many columns a table; the query table also carries its
// key and the bill-management columns. A template with more data elements
// than fit is told how many fit, in Chinese, and no table changes.
TEST_F(QueryTablesTest, MoreDataElementsThanATableHoldsAreRefusedSayingHowManyFit) {
  // A limit just wide enough for the account set's own tables.
  const int limit = db().scalar(QStringLiteral("SELECT max(n) FROM (SELECT count(*) AS n FROM sqlite_master AS m, "
                                               "pragma_table_info(m.name) WHERE m.type = 'table' GROUP BY m.name)"))
                        .toInt();
  // The limit belongs to this connection and the call returns the previous one, which the last
  // line of the test puts back.
  const int before = sqlite3_limit(db().handle(), SQLITE_LIMIT_COLUMN, limit);
  // With a limit of 40, for example, 38 data elements fit: ID, 38 columns and one bill-management
  // column make 40. That last place is held free even while the column does not exist.
  const int fit = limit - 2; // beside the key and one bill-management column
  add(element(kT, QStringLiteral("按钮0"), QStringLiteral("按钮"), 0, 0, 60, 20)); // no column
  for (int i = 0; i < fit; ++i)
    add(element(kT, QStringLiteral("栏%1").arg(i), QStringLiteral("编辑框"), 0, 0, 100, 20));
  db::Recordset rs = rows();
  QString error;
  ASSERT_TRUE(save(rs, &error)) << error.toStdString();
  // The query table is now exactly full, so the rename below has no room for a spare column.
  ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE 票据查询_转账支票 ADD COLUMN 作废 TEXT(2)")));
  // At the limit a rename still works (it passes through other names).
  rs = rows();
  set(rs, QStringLiteral("栏0"), QStringLiteral("控件名称"), QStringLiteral("栏甲"));
  set(rs, QStringLiteral("栏1"), QStringLiteral("控件名称"), QStringLiteral("栏乙"));
  EXPECT_TRUE(save(rs, &error)) << error.toStdString();

  // This makes fit + 1 data elements. The button is not counted, as the expected message shows.
  add(element(kT, QStringLiteral("栏多"), QStringLiteral("编辑框"), 0, 0, 100, 20));
  rs = rows();
  const std::string tables = query() + " / " + batch();
  // Called directly, without the transaction in save(), so no rollback can hide a partial change:
  // the count has to be refused before any table is touched.
  EXPECT_FALSE(designer::SyncQueryTables(db(), kT, rs, &error));
  EXPECT_EQ(error, QStringLiteral("一个模板最多能容纳%1个数据控件，本模板有%2个。").arg(fit).arg(fit + 1));
  EXPECT_EQ(query() + " / " + batch(), tables);
  sqlite3_limit(db().handle(), SQLITE_LIMIT_COLUMN, before);
}

} // namespace
} // namespace tq::test
