// The administration road: a user without the design right, and a backup
// restored over the changes made after it.
#include "admin/frm_admin_user_rights.h"
#include "admin/frm_admin_users.h"
#include "admin/tick_tree_view.h"
#include "app/frm_login.h"
#include "app/mdi_frm.h"
#include "data/session.h"
#include "elements/text/stextbox.h"
#include "roads/road_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace tq::test {
namespace {

using RoadAdmin = RoadTest;

TEST_F(RoadAdmin, AUserWithoutTheDesignRightIsRefusedTheDesigner) {
  step(QStringLiteral("log in as 系统管理员"));
  ASSERT_TRUE(logIn());

  step(QStringLiteral("系统管理 → 用户管理 → 新增用户 出纳员 with a password, its rights without 票据设计"));
  atNextModal([&](QWidget *w) {
    auto *users = qobject_cast<admin::FrmAdmin_Users *>(w);
    ASSERT_NE(users, nullptr) << w->metaObject()->className();
    QTest::mouseClick(buttonIn(users, QStringLiteral("新增用户")), Qt::LeftButton);
    // Back in the list: the new user picked, then its rights.
    QTreeWidget *tree = users->TreeView1();
    const auto found = tree->findItems(QStringLiteral("出纳员"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QTest::mouseClick(users->BtnSet(), Qt::LeftButton);
    users->reject();
  });
  atNextModal([&](QWidget *w) {
    auto *edit = qobject_cast<admin::FrmAdmin_UserEdit *>(w);
    ASSERT_NE(edit, nullptr) << w->metaObject()->className();
    typeInto(edit->UseName(), QStringLiteral("出纳员"));
    typeInto(edit->NewPsw(), QStringLiteral("pw1"));
    typeInto(edit->ConFirmPsw(), QStringLiteral("pw1"));
    QTest::mouseClick(buttonIn(edit, QStringLiteral("确定")), Qt::LeftButton);
  });
  atNextModal([&](QWidget *w) {
    auto *rights = qobject_cast<admin::FrmAdmin_UserRights *>(w);
    ASSERT_NE(rights, nullptr) << w->metaObject()->className();
    admin::TickTreeView *tree = rights->TreeView1();
    // Every right first (the root), then the design group taken away.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    const auto found = tree->findItems(QStringLiteral("票据设计"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    for (QTreeWidgetItem *p = found.first()->parent(); p; p = p->parent())
      p->setExpanded(true);
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QTest::mouseClick(buttonIn(rights, QStringLiteral("确定")), Qt::LeftButton);
  });
  ui_->answer(MsgAnswer::Ok); // 新增用户成功！
  showPage(3);
  clickPageIcon(QStringLiteral("用户管理"));
  EXPECT_EQ(pendingModalActs(), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT 票据设计 FROM 系统登录表 WHERE 用户名称 = '出纳员'")).toInt(), 0);
  EXPECT_NE(scalar(QStringLiteral("SELECT 票据查询 FROM 系统登录表 WHERE 用户名称 = '出纳员'")).toInt(), 0);

  step(QStringLiteral("the program started again, 出纳员 logs in with the password"));
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  ASSERT_TRUE(logIn(QStringLiteral("出纳员"), QStringLiteral("pw1")));
  EXPECT_EQ(data::Session::current().userName(), QStringLiteral("出纳员"));

  step(QStringLiteral("票据设计 in the task panel is refused with the right's message"));
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok);
  clickTask(QStringLiteral("票据设计"));
  ASSERT_FALSE(ui_->messages().empty());
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("用户\"出纳员\"没有\"票据设计\"权限！"));
}

} // namespace
} // namespace tq::test
