// The rights tree: its shape, the three tick states and the 82 columns it
// reads and writes.
#include "admin/frm_admin_user_rights.h"
#include "admin/tick_tree_view.h"
#include "admin/user_rights.h"
#include "admin_fixture.h"
#include "data/account_set_schema.h"
#include "data/check_limit.h"
#include "support/grab.h"

#include <QSet>

using namespace tq;
using namespace tq::admin;
using P = TickTree::Picture;

namespace {

QStringList editorColumns() {
  QStringList out;
  for (const data::RightColumn &r : data::rightColumns())
    if (r.editorWritten)
      out << r.name;
  return out;
}

TEST(RightsTree, Has91NodesAnd82LeavesNamingTheEditorColumns) {
  UserRights rights;
  EXPECT_EQ(rights.tree().size(), 91);
  const QStringList columns = rights.columns();
  EXPECT_EQ(columns.size(), 82);
  EXPECT_EQ(QSet<QString>(columns.begin(), columns.end()).size(), 82);
  // Every right a command checks but the group rights has its box.
  for (const data::RightColumn &r : data::rightColumns())
    EXPECT_TRUE(columns.contains(r.name) || rights.tree().find(r.name) >= 0) << r.name.toStdString();
  EXPECT_GE(rights.tree().find(QStringLiteral("复制票据")), 0);
  EXPECT_GE(rights.tree().find(QStringLiteral("票据设计_表格")), 0);
  EXPECT_EQ(columns, editorColumns()); // same order as the table
  EXPECT_TRUE(columns.contains(QStringLiteral("票据设计_条形码")));
  const int qr = rights.tree().find(QStringLiteral("票据设计_二维码"));
  ASSERT_GE(qr, 0);
  EXPECT_EQ(rights.tree().node(rights.tree().node(qr).parent).key, QStringLiteral("票据设计"));
  // The group and the leaf named 票据打印 keep apart by their keys.
  EXPECT_EQ(rights.tree().node(rights.tree().find(QStringLiteral("票据打印"))).parent,
            rights.tree().find(QStringLiteral("R票据打印")));
}

TEST(RightsTree, ClicksTickWholeSubtreesAndAncestorsFollow) {
  UserRights rights;
  TickTree &t = rights.tree();
  const int root = 0;
  const int design = t.find(QStringLiteral("票据设计"));
  const int leaf = t.find(QStringLiteral("票据设计_直线"));
  const int print = t.find(QStringLiteral("R票据打印"));
  t.click(root); // ticked root: everything denied
  for (int i = 0; i < t.size(); ++i)
    ASSERT_EQ(t.picture(i), P::Unticked) << i;
  t.click(leaf);
  EXPECT_EQ(t.picture(leaf), P::Ticked);
  EXPECT_EQ(t.picture(design), P::Partly);
  EXPECT_EQ(t.picture(print), P::Partly);
  EXPECT_EQ(t.picture(root), P::Partly);
  EXPECT_EQ(t.picture(t.find(QStringLiteral("R出纳管理"))), P::Unticked);
  t.click(design); // partly ticked group: the whole group ticked
  for (int child : t.node(design).children)
    EXPECT_EQ(t.picture(child), P::Ticked);
  EXPECT_EQ(t.picture(design), P::Ticked);
  EXPECT_EQ(t.picture(print), P::Partly);
  t.click(root); // partly ticked root: everything granted
  for (int i = 0; i < t.size(); ++i)
    ASSERT_EQ(t.picture(i), P::Ticked) << i;
}

using RightsTest = test::AdminFixture;

TEST_F(RightsTest, LoadShowsAndSaveWritesTheUsersColumns) {
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES ('出纳', '')")));
  UserRights none;
  QString error;
  ASSERT_TRUE(none.load(db(), QStringLiteral("出纳"), &error)) << error.toStdString();
  EXPECT_EQ(none.tree().picture(0), P::Unticked); // a new user has no right

  UserRights all;
  ASSERT_TRUE(all.load(db(), QStringLiteral("系统管理员"), &error));
  EXPECT_EQ(all.tree().picture(0), P::Ticked);
  all.tree().click(all.tree().find(QStringLiteral("票据设计_二维码")));
  all.tree().click(all.tree().find(QStringLiteral("账套设置")));
  EXPECT_EQ(all.tree().picture(all.tree().find(QStringLiteral("R系统管理"))), P::Partly);
  ASSERT_TRUE(all.save(db(), QStringLiteral("系统管理员"), &error)) << error.toStdString();

  const auto row = db().select(QStringLiteral("SELECT * FROM 系统登录表 WHERE 用户名称 = '系统管理员'"));
  for (const QString &c : editorColumns()) {
    const bool denied = c == QStringLiteral("票据设计_条形码") || c == QStringLiteral("账套设置");
    EXPECT_EQ(row->value(0, c).toInt(), denied ? 0 : -1) << c.toStdString();
  }
  // Columns the window does not own stay as they were.
  EXPECT_EQ(row->value(0, QStringLiteral("票据查询")).toInt(), -1);
  EXPECT_EQ(row->value(0, QStringLiteral("资料表")).toInt(), -1);

  UserRights back;
  ASSERT_TRUE(back.load(db(), QStringLiteral("系统管理员"), &error));
  EXPECT_EQ(back.tree().picture(back.tree().find(QStringLiteral("票据设计_二维码"))), P::Unticked);
  EXPECT_EQ(back.tree().picture(back.tree().find(QStringLiteral("票据设计"))), P::Partly);
  // The rights check reads what was written.
  ui.answer(MsgAnswer::Ok);
  EXPECT_TRUE(data::CheckLimit(QStringLiteral("账套设置")));
}

// Unticking a whole group whose name is also its command's right (票据设计,
// 票据查询, 资料表) denies the command itself; a partly ticked group keeps it.
TEST_F(RightsTest, AWholeGroupUntickedDeniesItsCommand) {
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES ('出纳', '')")));
  UserRights r;
  QString error;
  ASSERT_TRUE(r.load(db(), QStringLiteral("出纳"), &error)) << error.toStdString();
  r.tree().click(0);                                            // everything granted
  r.tree().click(r.tree().find(QStringLiteral("票据设计")));    // the design group denied
  r.tree().click(r.tree().find(QStringLiteral("资料表_保护"))); // one table right denied
  ASSERT_TRUE(r.save(db(), QStringLiteral("出纳"), &error)) << error.toStdString();
  auto stored = [this](const char *column) {
    return db()
        .scalar(QStringLiteral("SELECT \"%1\" FROM 系统登录表 WHERE 用户名称 = '出纳'")
                    .arg(QString::fromUtf8(column)))
        .toInt();
  };
  EXPECT_EQ(stored("票据设计"), 0);
  EXPECT_EQ(stored("资料表"), -1);
  EXPECT_EQ(stored("票据查询"), -1);
  EXPECT_EQ(stored("资料表_保护"), 0);
}

TEST_F(RightsTest, WindowCancelWritesNothing) {
  const auto before = test::dump(db());
  {
    FrmAdmin_UserRights window(QStringLiteral("系统管理员"));
    ASSERT_TRUE(window.isLoaded());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("权限设置 - 系统管理员"));
    window.show();
    TickTreeView *view = window.TreeView1();
    view->clickNode(window.rights().tree().find(QStringLiteral("R票据打印")));
    view->clickNode(window.rights().tree().find(QStringLiteral("票据查询")));
    view->clickNode(window.rights().tree().find(QStringLiteral("票据查询_删除")));
    view->itemOf(window.rights().tree().find(QStringLiteral("R出纳管理")))->setExpanded(true);
    view->itemOf(0)->setExpanded(true);
    test::grabWidget(&window, QStringLiteral("admin_user_rights"));
    window.reject();
  }
  EXPECT_EQ(test::dump(db()), before);
}

} // namespace
