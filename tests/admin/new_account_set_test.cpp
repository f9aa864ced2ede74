// New account sets: the tree of what is copied, the full clearing and the
// clearing by node, and the refusals that leave no file behind.
#include "admin/frm_admin_new_account_set.h"
#include "admin/new_account_set.h"
#include "admin/tick_tree_view.h"
#include "admin_fixture.h"
#include "data/names.h"
#include "data/user_password.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/text/stextbox.h"
#include "support/grab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace tq;
using namespace tq::admin;
using P = TickTree::Picture;

namespace {

// Seeds an open account set, builds a NewAccountSet from it, ticks nodes in its tree and calls
// create, then opens the resulting file as a separate database and compares it with the source.
// The tree decides what survives: data under an unticked node is cleared from the new file, while
// tables no node covers are carried over. Ticks must therefore be set before create runs. The
// tables listed here are the ones that must hold no rows when nothing is ticked. The last test
// takes the same path through the dialog, with scripted answers to its message and save-file
// boxes.
const char16_t *const kEmptied[] = {u"查询排序", u"出纳凭证",   u"打印方案表", u"多票联查", u"关联方案",
                                    u"过滤方案", u"结算方式",   u"模板明细表", u"票据管理", u"票据模板表",
                                    u"票据账户", u"票据种类表", u"凭证字",     u"页面设置", u"账户管理",
                                    u"资料总表", u"资料排序"};

// The base SetUp runs first because folder and db() are used straight after it. target is only a
// path at this point, so a file found there later was put there by the test itself.
struct NewAccountSetTest : test::AdminFixture {
  QString target;
  void SetUp() override {
    AdminFixture::SetUp();
    target = folder.file(QStringLiteral("新.P17"));
    // These rows and tables give the clearing something to remove; without them, checks for zero
    // rows could pass on tables that were empty from the start. DEFAULT VALUES is enough where
    // only the row count matters. The counts matter later: three templates in two kinds, and three
    // 资料总表 rows, two for 客户 and one for 银行.
    const char *statements[] = {
        "INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('支票', 2)",
        "INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '收据'), ('支票', '转账支票'), "
        "('支票', '现金支票')",
        "INSERT INTO 模板明细表 (票据模板名称, 控件名称) VALUES ('收据', 'a'), ('转账支票', 'b')",
        "CREATE TABLE [票据查询_收据] (ID INTEGER)",
        "CREATE TABLE [批量套打_收据] (ID INTEGER)",
        "CREATE TABLE [票据查询_转账支票] (ID INTEGER)",
        "INSERT INTO 资料总表 (表名, 列名) VALUES ('客户', 'ID'), ('客户', '名称'), ('银行', 'ID')",
        "CREATE TABLE [资料表_客户] (ID INTEGER)",
        "CREATE TABLE [资料表_银行] (ID INTEGER)",
        "INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES ('出纳', '')",
        "INSERT INTO 打印方案表 (打印机名称) VALUES ('P')",
        "INSERT INTO 账户管理 DEFAULT VALUES",
        "INSERT INTO 出纳凭证 DEFAULT VALUES",
        "INSERT INTO 多票联查 DEFAULT VALUES",
        "INSERT INTO 关联方案 DEFAULT VALUES",
        "INSERT INTO 过滤方案 DEFAULT VALUES",
        "INSERT INTO 资料排序 DEFAULT VALUES",
        "INSERT INTO 查询排序 DEFAULT VALUES",
        "INSERT INTO 票据管理 DEFAULT VALUES",
        "INSERT INTO 页面设置 (所属窗体) VALUES ('现金日记账')",
    };
    // A fatal failure in SetUp keeps the test body from running, so no test works on half-seeded
    // data.
    for (const char *sql : statements)
      ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << sql << db().lastError().toStdString();
  }

  // Fixes the target, company name and password so that tests vary only the tree and the period.
  // The message is kept in lastError whatever the result.
  bool create(NewAccountSet &n, const QString &period = QStringLiteral("2024年05月")) {
    QString error;
    const bool ok = n.create(target, QStringLiteral("新公司"), period, test::accountSetPassword(), &error);
    lastError = error;
    return ok;
  }
  // Holds the message of the latest call through the helper; a direct call to n.create leaves it
  // unchanged.
  QString lastError;
};

TEST_F(NewAccountSetTest, TreeListsFoldersTemplatesAndDataTablesAllUnticked) {
  NewAccountSet n(db());
  const TickTree &t = n.tree();
  QStringList keys;
  for (int i = 0; i < t.size(); ++i) {
    keys << t.node(i).key;
    EXPECT_EQ(t.picture(i), P::Unticked);
  }
  // The order is part of the check: both S_ kinds come before the first T_ template, so a
  // template's position does not tell its kind. The parent index does, as the next check shows.
  EXPECT_EQ(keys, (QStringList{"全部", "票据模板", "S_常用票据", "S_支票", "T_收据", "T_转账支票",
                               "T_现金支票", "资料表", "D_客户", "D_银行", "出纳管理", "系统管理", "打印方案",
                               "用户", "其他", "多票联查", "关联方案", "过滤方案", "数据排序"}));
  EXPECT_EQ(t.node(t.find(QStringLiteral("T_现金支票"))).parent, t.find(QStringLiteral("S_支票")));
}

TEST_F(NewAccountSetTest, UntouchedTreeMakesAnEmptyAccountSet) {
  // Taken before the NewAccountSet is built, so a write to the source by the constructor would
  // show up as well as one by create.
  const auto before = test::dump(db());
  NewAccountSet n(db());
  ASSERT_TRUE(create(n)) << lastError.toStdString();
  EXPECT_EQ(test::dump(db()), before); // the open account set is only read
  db::Database made;
  ASSERT_TRUE(made.open(target, test::accountSetPassword()));
  for (const char16_t *t : kEmptied)
    EXPECT_EQ(count(made, QString::fromUtf16(t)), 0) << QString::fromUtf16(t).toStdString();
  for (const QString &t : db::tables(made))
    EXPECT_FALSE(t.startsWith(QStringLiteral("资料表_")) || t.startsWith(QStringLiteral("票据查询_")) ||
                 t.startsWith(QStringLiteral("批量套打_")))
        << t.toStdString();
  const auto users = made.select(QStringLiteral("SELECT 用户名称, 用户密码 FROM 系统登录表"));
  ASSERT_EQ(users->size(), 1);
  EXPECT_EQ(users->value(0, 0).toString(), data::kAdministrator);
  // The one remaining user keeps the password value stored in the source's row with ID 1, so the
  // seeded user 出纳 is gone and the administrator's password is not reset.
  EXPECT_EQ(users->value(0, 1), db().scalar(QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE ID = 1")));
  const auto settings = made.select(QStringLiteral("SELECT 单位名称, 启用期间, 当前期间 FROM 账套设置"));
  EXPECT_EQ(settings->values.front(), (QVariantList{"新公司", "2024年05月", "2024年05月"}));
  // What no node covers comes over as it was.
  for (const QString &t : {data::tbl::Version, data::tbl::ColumnProps, data::tbl::ReconcileSettings,
                           data::tbl::SummarySchemes, data::tbl::StatusColours, data::tbl::BillMgmtColumns})
    EXPECT_EQ(test::dump(made).value(t), before.value(t)) << t.toStdString();
}

TEST_F(NewAccountSetTest, EverythingTickedCopiesAllButCompanyAndPeriods) {
  NewAccountSet n(db());
  // Node 0 is the root 全部; clicking it ticks the whole tree, so no node asks for clearing.
  n.tree().click(0);
  ASSERT_TRUE(create(n)) << lastError.toStdString();
  db::Database made;
  ASSERT_TRUE(made.open(target, test::accountSetPassword()));
  auto expected = test::dump(db());
  auto got = test::dump(made);
  // The settings table is left out of both dumps because create writes the new company and periods
  // there, so it has to differ.
  expected.remove(data::tbl::Settings);
  got.remove(data::tbl::Settings);
  EXPECT_EQ(got, expected);
  // A set of its own: a journal the source left is never taken for the new set's.
  const int mark = made.scalar(QStringLiteral("PRAGMA user_version")).toInt();
  EXPECT_NE(mark, 0);
  EXPECT_NE(mark, db().scalar(QStringLiteral("PRAGMA user_version")).toInt());
}

TEST_F(NewAccountSetTest, UntickedNodesRemoveTheirData) {
  NewAccountSet n(db());
  TickTree &t = n.tree();
  t.click(0);
  // With everything ticked, a click unticks. 常用票据 loses its single template and becomes unticked,
  // while 支票 still has 现金支票 after the next click and becomes partly ticked, as do its ancestors up
  // to the root.
  t.click(t.find(QStringLiteral("T_收据")));
  EXPECT_EQ(t.picture(t.find(QStringLiteral("S_常用票据"))), P::Unticked); // its only template
  t.click(t.find(QStringLiteral("T_转账支票")));
  EXPECT_EQ(t.picture(t.find(QStringLiteral("S_支票"))), P::Partly);
  EXPECT_EQ(t.picture(t.find(QStringLiteral("票据模板"))), P::Partly);
  EXPECT_EQ(t.picture(0), P::Partly);
  for (const char *key : {"D_银行", "出纳管理", "用户", "数据排序"})
    t.click(t.find(QString::fromUtf8(key)));
  ASSERT_TRUE(create(n)) << lastError.toStdString();
  db::Database made;
  ASSERT_TRUE(made.open(target, test::accountSetPassword()));
  EXPECT_EQ(made.select(QStringLiteral("SELECT 票据模板名称 FROM 票据模板表"))->values,
            (QList<QVariantList>{{QStringLiteral("现金支票")}}));
  EXPECT_EQ(made.select(QStringLiteral("SELECT 票据种类 FROM 票据种类表"))->values,
            (QList<QVariantList>{{QStringLiteral("支票")}}));
  const QStringList tables = db::tables(made);
  for (const char *gone : {"票据查询_收据", "批量套打_收据", "票据查询_转账支票", "资料表_银行"})
    EXPECT_FALSE(tables.contains(QString::fromUtf8(gone))) << gone;
  EXPECT_TRUE(tables.contains(QStringLiteral("资料表_客户")));
  // Three rows less the one for 银行 leaves the two columns of 客户.
  EXPECT_EQ(count(made, QStringLiteral("资料总表")), 2);
  for (const char *empty : {"账户管理", "出纳凭证", "资料排序", "查询排序"})
    EXPECT_EQ(count(made, QString::fromUtf8(empty)), 0) << empty;
  // 凭证字 and 结算方式 stay although 出纳管理 is unticked, so unticking that node must not clear them.
  // Counts are compared with the source, not with fixed numbers, since the base fixture may bring
  // rows of its own.
  for (const char *kept :
       {"凭证字", "结算方式", "打印方案表", "多票联查", "关联方案", "过滤方案", "页面设置", "票据管理"})
    EXPECT_EQ(count(made, QString::fromUtf8(kept)), count(db(), QString::fromUtf8(kept))) << kept;
  // Two users less the seeded 出纳; unticking 用户 must not remove the administrator.
  EXPECT_EQ(count(made, data::tbl::Users), 1);
  EXPECT_EQ(made.scalar(QStringLiteral("SELECT 系统管理 FROM 系统登录表")).isValid(),
            false); // no such column: a group
}

TEST_F(NewAccountSetTest, RefusalsLeaveNoFile) {
  NewAccountSet n(db());
  QString error;
  // An empty or malformed period, and the open file as target.
  for (const char *period : {"", "2024年5月", "2024-05"}) {
    // The month needs two digits, so 2024年5月 is refused where 2024年05月 is accepted.
    EXPECT_FALSE(create(n, QString::fromUtf8(period))) << period;
    EXPECT_FALSE(QFileInfo::exists(target));
  }
  EXPECT_FALSE(
      n.create(path, QStringLiteral("x"), QStringLiteral("2024年05月"), test::accountSetPassword(), &error));
  // The source still has its own company name and not the x passed above, so the refused call did
  // not write over it.
  EXPECT_EQ(value(QStringLiteral("SELECT 单位名称 FROM 账套设置")).toString(), QStringLiteral("本单位"));
  // A clearing that fails deletes the new file and says so.
  ASSERT_TRUE(db().exec(QStringLiteral(
      "CREATE TRIGGER 不许删 BEFORE DELETE ON 凭证字 BEGIN SELECT RAISE(ABORT, '不许删'); END")));
  // The trigger is made in the source and travels into the new file with the copy. The tree is
  // untouched, so 凭证字 is due for clearing, and the first row deleted there raises the abort.
  EXPECT_FALSE(create(n));
  EXPECT_TRUE(lastError.contains(QStringLiteral("不许删"))) << lastError.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target));
  // SQLite may keep a -wal file beside a database; one left behind would outlive the deleted set
  // at this name.
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
}

// A file another program keeps in a write of its own is not replaced: the
// clerk is told, in Chinese, that it is in use, and the file stays as it was.
TEST_F(NewAccountSetTest, AFileAnotherProgramHoldsIsRefusedAsInUse) {
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(target).constData(), &other), SQLITE_OK);
  // The table is committed before BEGIN EXCLUSIVE, and the insert stays uncommitted, so the lock
  // is held throughout the create call below.
  ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  NewAccountSet n(db());
  EXPECT_FALSE(create(n));
  EXPECT_EQ(lastError, QStringLiteral("无法创建账套文件：“%1”正被其他程序使用，请关闭该程序或稍后再试。")
                           .arg(QDir::toNativeSeparators(target)));
  // The other program's write goes on into its own file.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  // Starts at zero so that a query that fails or returns no row also fails the final check.
  int rows = 0;
  sqlite3_exec(
      other, "SELECT count(*) FROM t",
      [](void *n, int, char **v, char **) {
        *static_cast<int *>(n) = atoi(v[0]);
        // A non-zero return would make sqlite3_exec abort the query.
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(rows, 1);
}

TEST_F(NewAccountSetTest, DialogAsksForTheFileAndHandsItBack) {
  FrmAdmin_NewAccountSet dialog;
  EXPECT_EQ(dialog.startPeriodText(), QStringLiteral("2017年03月"));
  dialog.show();
  // The tree starts unticked, so these clicks select one template and the whole 其他 group, which
  // the row counts at the end rely on.
  dialog.TreeView1()->clickNode(dialog.logic().tree().find(QStringLiteral("T_收据")));
  dialog.TreeView1()->clickNode(dialog.logic().tree().find(QStringLiteral("其他")));
  test::grabWidget(&dialog, QStringLiteral("admin_new_account_set"));
  // The answer is queued before the click because the message box opens inside BtnOK_Click.
  ui.answer(MsgAnswer::Ok);
  dialog.BtnOK_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("单位名称不能为空！"));
  // A single space passes as a company name and is stored untrimmed. With the name accepted, the
  // next click gets as far as the period check.
  dialog.CompanyName()->setValue(QStringLiteral(" "));
  dialog.SDateBox1()->setValue(QString()); // the field cleared
  ui.answer(MsgAnswer::Ok);
  dialog.BtnOK_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("启用期间不能为空！"));
  dialog.SDateBox1()->setValue(QStringLiteral("2024-05-20 10:11:12")); // as the calendar stores a day
  EXPECT_EQ(dialog.startPeriodText(), QStringLiteral("2024年05月"));
  ui.answerSaveFile(QString()); // cancelled: nothing made, the dialog stays
  dialog.BtnOK_Click();
  EXPECT_FALSE(dialog.ResultDlg());
  EXPECT_EQ(ui.shown().back().title, QStringLiteral("新建账套"));
  EXPECT_EQ(ui.shown().back().filter, QStringLiteral("Quorvex2017账套文件(*.P17)|*.P17"));
  // The name is given without an extension; newPath equals 新.P17, so the dialog adds the suffix.
  ui.answerSaveFile(folder.file(QStringLiteral("新")));
  dialog.BtnOK_Click();
  ASSERT_TRUE(dialog.ResultDlg());
  EXPECT_EQ(dialog.newPath(), target);
  db::Database made;
  ASSERT_TRUE(made.open(target, test::accountSetPassword()));
  EXPECT_EQ(made.select(QStringLiteral("SELECT 单位名称, 启用期间, 当前期间 FROM 账套设置"))->values.front(),
            (QVariantList{" ", "2024年05月", "2024年05月"}));
  // One of the three seeded templates was ticked, so one row remains.
  EXPECT_EQ(count(made, QStringLiteral("票据模板表")), 1);
  EXPECT_EQ(count(made, QStringLiteral("多票联查")), 1);
}

} // namespace
