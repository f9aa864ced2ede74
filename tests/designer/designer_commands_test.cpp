// The designer's command bars and the commands they run: tools and new
// elements, save and cancel, the rights of guarded commands.
#include "designer/frame/designer_commands.h"
#include "designer/store/new_element.h"
#include "designer_fixture.h"
#include "elements/text/combo_box.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/task_panel.h"
#include "support/fake_opener.h"
#include "support/grab.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QMenu>
#include <QToolBar>

namespace tq::test {
namespace {

const QString kT = QStringLiteral("转账支票");

class DesignerCommandsTest : public OpenDesignerFixture {
protected:
  designer::DesignerCommands &cmd() { return *designer->commands(); }
  void run(const QString &caption) { cmd().CommandBars_Execute(caption); }
  // Draws a rectangle on the canvas with the tool chosen.
  void draw(int x1, int y1, int x2, int y2) {
    designer->BackPic_MouseMove(0, 0, float(x1), float(y1));
    designer->BackPic_MouseDown(1, 0, float(x1), float(y1));
    designer->BackPic_MouseMove(1, 0, float(x2), float(y2));
    designer->BackPic_MouseUp(1, 0, float(x2), float(y2));
  }
  QVariant row(const QString &name, const QString &column) const {
    const db::Recordset &rs = designer->RsCtl;
    for (int r = 0; r < rs.recordCount(); ++r)
      if (rs.value(r, rs.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        return rs.value(r, rs.fieldIndex(column));
    return {};
  }
  // Which items of the toolbar 系统 show a check mark (positions from 1).
  QList<int> ticked(QWidget *bar, int count) const {
    QList<int> out;
    for (int i = 1; i <= count; ++i)
      if (CommandBars::itemAt(bar, i)->isChecked())
        out << i;
    return out;
  }
  void refuse(const QString &column) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("UPDATE 系统登录表 SET %1 = 0 WHERE 用户名称 = '系统管理员'").arg(column)));
  }
  QStringList messages() const {
    QStringList out;
    for (const auto &m : ui->messages())
      out << m.text;
    return out;
  }
};

// Each opening shows the same pictures, not new ones: a new picture at each
// opening is a new entry of every cache Qt keeps for pictures, and the
// program grew at each opening of the designer.
TEST_F(DesignerCommandsTest, EachOpeningShowsTheSamePictures) {
  addBlankTemplate(kT);
  const auto pictures = [&] {
    QList<qint64> keys;
    for (QWidget *bar : QList<QWidget *>{cmd().sysBar(), cmd().toolMenu()})
      for (QAction *a : bar->actions())
        if (!a->icon().isNull())
          keys << a->icon().cacheKey();
    return keys;
  };
  open(kT);
  const QList<qint64> first = pictures();
  ASSERT_GE(first.size(), 20);
  delete designer.data();
  open(kT);
  EXPECT_EQ(pictures(), first);
}

TEST_F(DesignerCommandsTest, BarsAreBuiltWithThePointerTicked) {
  addBlankTemplate(kT);
  open(kT);
  QToolBar *sys = cmd().sysBar();
  QStringList captions;
  for (int i = 1; i <= 22; ++i)
    captions << CommandBars::itemAt(sys, i)->text();
  EXPECT_EQ(captions.mid(0, 8).join(QLatin1Char(' ')),
            QStringLiteral("模板属性 保存 取消 删除 模板公式 定位 网格 指针"));
  EXPECT_EQ(captions.at(20), QStringLiteral("表格"));
  EXPECT_EQ(captions.at(21), QStringLiteral("退出"));
  EXPECT_EQ(ticked(sys, 22), QList<int>{8});
  EXPECT_EQ(ticked(cmd().toolMenu(), 14), QList<int>{1});
  EXPECT_EQ(designer->taskPanel1()->groupIds(), (QList<int>{11, 12, 13, 14, 15}));

  // Choosing 表格 moves the marks; 指针 brings them back. 网格 twice keeps its mark.
  CommandBars::itemAt(sys, 21)->trigger();
  EXPECT_EQ(ticked(sys, 22), QList<int>{21});
  EXPECT_EQ(ticked(cmd().toolMenu(), 14), QList<int>{14});
  EXPECT_EQ(designer->MouseMode, QStringLiteral("Cross"));
  CommandBars::itemAt(cmd().toolMenu(), 1)->trigger();
  EXPECT_EQ(ticked(sys, 22), QList<int>{8});
  EXPECT_TRUE(designer->ToolType.isEmpty());
  CommandBars::itemAt(sys, 7)->trigger();
  EXPECT_TRUE(cmd().gridChecked());
  CommandBars::itemAt(sys, 7)->trigger();
  EXPECT_FALSE(cmd().gridChecked());

  // Copy from the context menu and from the task panel alike.
  designer->taskPanel1()->clickItem(1503);
  EXPECT_FALSE(cmd().copyReady());
  designer->taskPanel1()->show();
  grabWidget(designer, QStringLiteral("designer_commands_task_panel"));
  cmd().contextMenu()->adjustSize();
  grabWidget(cmd().contextMenu(), QStringLiteral("designer_commands_context_menu"));
}

TEST_F(DesignerCommandsTest, DrawingWithAToolPlacesOneElementAndReturnsToThePointer) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("标签0"), QStringLiteral("标签"), 10, 10, 60, 20));
  add(element(kT, QStringLiteral("标签2"), QStringLiteral("标签"), 10, 40, 60, 20));
  open(kT);

  run(QStringLiteral("标签"));
  draw(300, 200, 150, 160); // bottom-right to top-left
  EXPECT_EQ(row(QStringLiteral("标签1"), QStringLiteral("M左边距")).toInt(), 150);
  EXPECT_EQ(row(QStringLiteral("标签1"), QStringLiteral("M宽度")).toInt(), 150);
  EXPECT_EQ(row(QStringLiteral("标签1"), QStringLiteral("M高度")).toInt(), 40);
  EXPECT_EQ(row(QStringLiteral("标签1"), QStringLiteral("MT9")).toString(), QStringLiteral("1"));
  EXPECT_EQ(row(QStringLiteral("标签1"), QStringLiteral("TAB")).toInt(), -1);
  EXPECT_EQ(row(QStringLiteral("标签1"), QStringLiteral("p宽度")).toDouble(), 37.5);
  ASSERT_NE(designer->control(QStringLiteral("标签1_Name")), nullptr);
  EXPECT_EQ(designer->comboBox1()->Text(), QStringLiteral("标签1"));
  EXPECT_EQ(ticked(cmd().sysBar(), 22), QList<int>{8});
  EXPECT_EQ(designer->MouseMode, QStringLiteral("Arrow"));
  EXPECT_EQ(designer->Modified, -1);

  run(QStringLiteral("日期"));
  draw(100, 300, 305, 330);
  EXPECT_EQ(row(QStringLiteral("日期0"), QStringLiteral("MT5")).toString(), QStringLiteral("40,40,40"));
  // One past the largest TAB of the saved rows (both labels hold 0).
  EXPECT_EQ(row(QStringLiteral("日期0"), QStringLiteral("TAB")).toInt(), 1);
  run(QStringLiteral("表格"));
  draw(100, 400, 400, 500);
  EXPECT_TRUE(
      row(QStringLiteral("表格0"), QStringLiteral("Mmemo")).toString().contains(QStringLiteral("3;1:99|")));
  run(QStringLiteral("二维码"));
  draw(500, 100, 580, 180);
  EXPECT_EQ(row(QStringLiteral("二维码0"), QStringLiteral("M预置数据")).toString(),
            QStringLiteral("Quorvex2016"));
  designer->resize(1500, 800);
  grabWidget(designer, QStringLiteral("designer_commands_new_elements"));
}

TEST_F(DesignerCommandsTest, SaveWritesTheRowsAndCancelRestoresThem) {
  addBlankTemplate(kT);
  open(kT);
  run(QStringLiteral("编辑框"));
  draw(100, 100, 250, 122);
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("保存"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Information);
  EXPECT_EQ(designer->Modified, 0);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 控件名称 FROM 模板明细表")).toString(),
            QStringLiteral("编辑框0"));
  EXPECT_TRUE(db().exec(QStringLiteral("SELECT 编辑框0 FROM 票据查询_转账支票")));

  run(QStringLiteral("按钮"));
  draw(100, 200, 160, 230);
  ASSERT_NE(designer->control(QStringLiteral("按钮0_Name")), nullptr);
  run(QStringLiteral("取消"));
  EXPECT_EQ(designer->RsCtl.recordCount(), 1);
  EXPECT_EQ(designer->control(QStringLiteral("按钮0_Name")), nullptr);
  EXPECT_NE(designer->control(QStringLiteral("编辑框0_Name")), nullptr);
  EXPECT_EQ(designer->Modified, 0);
}

// 取消 builds the elements again out of sight: shown one at a time on the
// canvas in view, each would have Qt search all the others for the one
// under the pointer, and a large template would take seconds.
TEST_F(DesignerCommandsTest, CancelBuildsTheElementsAgainOutOfSight) {
  addBlankTemplate(kT);
  for (int i = 0; i < 30; ++i)
    add(element(kT, QStringLiteral("E%1").arg(i), QStringLiteral("编辑框"), 10 + (i % 6) * 110,
                10 + (i / 6) * 30, 100, 22));
  open(kT);
  designer->backPic()->setFocus();
  // Which element shows while the page is in view.
  struct Watch : QObject {
    QWidget *page = nullptr, *canvas = nullptr;
    bool pageHidden = false;
    int shown = 0, shownInView = 0;
    bool eventFilter(QObject *o, QEvent *e) override {
      if (o == canvas && e->type() == QEvent::ChildAdded)
        static_cast<QChildEvent *>(e)->child()->installEventFilter(this);
      else if (o == page && (e->type() == QEvent::Hide || e->type() == QEvent::Show))
        pageHidden = e->type() == QEvent::Hide;
      else if (o->parent() == canvas && e->type() == QEvent::Show) {
        ++shown;
        shownInView += !pageHidden;
      }
      return false;
    }
  } watch;
  watch.canvas = designer->backPic();
  watch.page = designer->mainPic();
  designer->backPic()->installEventFilter(&watch);
  designer->mainPic()->installEventFilter(&watch);
  run(QStringLiteral("取消"));
  EXPECT_EQ(watch.shown, 30);
  EXPECT_EQ(watch.shownInView, 0);
  EXPECT_TRUE(designer->mainPic()->isVisible());
  EXPECT_TRUE(designer->control(QStringLiteral("E29_Name"))->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), designer->backPic());
}

TEST_F(DesignerCommandsTest, AFailedSaveUndoesTheNewColumnsAndKeepsTheChanges) {
  addBlankTemplate(kT);
  const qint64 id = add(element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 10, 10, 100, 20));
  for (const char *t : {"票据查询_转账支票", "批量套打_转账支票"})
    ASSERT_TRUE(db().exec(
        QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT)").arg(QString::fromUtf8(t))));
  open(kT);
  run(QStringLiteral("编辑框"));
  draw(100, 100, 250, 122);
  designer->RsCtl.setValue(0, designer->RsCtl.fieldIndex(QStringLiteral("M左边距")), 30);
  // Someone else changed the row meanwhile: the batch write is refused.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET M左边距 = 5 WHERE 模板明细ID = ?"), {id}));
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("保存"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_TRUE(designer->RsCtl.hasPendingChanges());
  EXPECT_TRUE(db().exec(QStringLiteral("SELECT ID FROM 批量套打_转账支票")));
  EXPECT_FALSE(db().exec(QStringLiteral("SELECT E FROM 批量套打_转账支票")));
  EXPECT_FALSE(db().exec(QStringLiteral("SELECT 编辑框0 FROM 票据查询_转账支票")));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")).toInt(), 1);
}

TEST_F(DesignerCommandsTest, MoreThan254QueryElementsAskFirst) {
  addBlankTemplate(kT);
  open(kT);
  const auto addRows = [&](int from, int to, const QString &kind) {
    for (int i = from; i < to; ++i) {
      designer::NewElement e;
      e.templateName = kT;
      e.kind = kind;
      e.name = kind + QString::number(i);
      ASSERT_TRUE(designer::addNewElementRow(designer->RsCtl, e));
    }
  };
  addRows(0, 254, QStringLiteral("编辑框"));
  addRows(0, 3, QStringLiteral("按钮")); // buttons never count
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("保存"));
  EXPECT_EQ(messages(), QStringList{QStringLiteral("保存成功！")});

  addRows(254, 255, QStringLiteral("编辑框"));
  designer->Modified = -1;
  ui->answer(MsgAnswer::No);
  run(QStringLiteral("保存"));
  EXPECT_TRUE(
      ui->lastMessage().text.startsWith(QStringLiteral("参与票据查询的控件数目已超过系统最大支持的254个，")));
  EXPECT_TRUE(ui->lastMessage().text.endsWith(QStringLiteral("是否继续保存?")));
  // Nothing was saved, so the changes still count as unsaved.
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_TRUE(designer->RsCtl.hasPendingChanges());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")).toInt(), 257);
}

// Closing with Yes saves as 保存 does, the question about too many columns
// included: No keeps the window open with its changes.
TEST_F(DesignerCommandsTest, ClosingWithYesAsksAboutMoreThan254QueryElementsToo) {
  addBlankTemplate(kT);
  open(kT);
  for (int i = 0; i < 255; ++i) {
    designer::NewElement e;
    e.templateName = kT;
    e.kind = QStringLiteral("编辑框");
    e.name = e.kind + QString::number(i);
    ASSERT_TRUE(designer::addNewElementRow(designer->RsCtl, e));
  }
  designer->Modified = -1;
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::No);
  EXPECT_FALSE(designer->close());
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].startsWith(QStringLiteral("参与票据查询的控件数目已超过系统最大支持的254个，")));
  EXPECT_TRUE(designer->isVisible());
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")).toInt(), 0);

  ui->clearRecords();
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
  EXPECT_TRUE(designer->close());
  EXPECT_EQ(messages().size(), 2);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")).toInt(), 255);
}

TEST_F(DesignerCommandsTest, GuardedCommandsCheckTheUsersRights) {
  addBlankTemplate(kT);
  open(kT);
  bool deleted = false;
  designer->deleteCtls = [&] { deleted = true; };
  refuse(QStringLiteral("票据设计_删除"));
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("删除"));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"删除\"权限！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);

  // The code tool reads 条形码 but names 二维码; both checks speak.
  refuse(QStringLiteral("票据设计_条形码"));
  refuse(QStringLiteral("票据设计_新增"));
  ui->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  run(QStringLiteral("二维码"));
  EXPECT_EQ(messages().mid(1), (QStringList{QStringLiteral("用户\"系统管理员\"没有\"二维码\"权限！"),
                                            QStringLiteral("用户\"系统管理员\"没有\"新增\"权限！")}));
  EXPECT_EQ(designer->MouseMode, QStringLiteral("Arrow"));
  EXPECT_EQ(ticked(cmd().sysBar(), 22), QList<int>{8});
}

TEST_F(DesignerCommandsTest, SmartPositioningNamesTheElementsItSkips) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 80, 40, 160, 20));
  auto date = element(kT, QStringLiteral("M"), QStringLiteral("日期"), 0, 0, 240, 30);
  date.mt[4] = QStringLiteral("50,,50"); // a part without a width
  add(date);
  open(kT);

  // Nothing selected: it still asks and reports.
  ui->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  run(QStringLiteral("智能定位"));
  EXPECT_EQ(messages(), (QStringList{QStringLiteral("确定对选择的控件进行智能定位吗?"),
                                     QStringLiteral("智能定位成功！")}));

  ui->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  run(QStringLiteral("定位"));
  EXPECT_EQ(row(QStringLiteral("E"), QStringLiteral("p左边距")).toDouble(), 20);
  EXPECT_TRUE(ui->lastMessage().text.contains(QStringLiteral("M")));
  EXPECT_NE(ui->lastMessage().text, QStringLiteral("全部智能定位成功！"));

  // Cancel stops before any change.
  designer->Modified = 0;
  ui->answer(MsgAnswer::Cancel);
  run(QStringLiteral("全部智能定位"));
  EXPECT_EQ(designer->Modified, 0);
}

// A print column that refuses its value (a colour stored as text by another
// program): the element keeps its print columns and the user is told.
TEST_F(DesignerCommandsTest, SmartPositioningReportsAValueItsRowRefuses) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 80, 40, 160, 20));
  add(element(kT, QStringLiteral("F"), QStringLiteral("编辑框"), 80, 80, 160, 20));
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 模板明细表 SET M字体颜色 = 'red', p宽度 = 7 WHERE 控件名称 = 'F'")));
  ui->answer(MsgAnswer::Ok); // the load names the bad colour
  open(kT);
  ui->clearRecords();
  designer->Modified = 0;
  ui->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  run(QStringLiteral("全部智能定位"));
  ASSERT_EQ(messages().size(), 2) << messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(messages()[1], QStringLiteral("智能定位失败：F（数据类型不匹配：P字体颜色）"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Critical);
  EXPECT_EQ(row(QStringLiteral("F"), QStringLiteral("p宽度")).toDouble(), 7);
  EXPECT_EQ(row(QStringLiteral("E"), QStringLiteral("p宽度")).toDouble(), 40); // the others are done
  EXPECT_EQ(designer->Modified, -1);
}

TEST_F(DesignerCommandsTest, AStraightLineSnapsAOnePixelStray) {
  addBlankTemplate(kT);
  open(kT);
  run(QStringLiteral("直线"));
  draw(300, 100, 301, 100); // drawn exactly horizontal, one pixel long
  EXPECT_EQ(row(QStringLiteral("直线0"), QStringLiteral("M宽度")).toInt(), 300);
  run(QStringLiteral("直线"));
  draw(300, 200, 100, 260); // slanted, right to left: kept as drawn
  EXPECT_EQ(row(QStringLiteral("直线1"), QStringLiteral("M左边距")).toInt(), 300);
  EXPECT_EQ(row(QStringLiteral("直线1"), QStringLiteral("M宽度")).toInt(), 100);
  EXPECT_EQ(row(QStringLiteral("直线1"), QStringLiteral("TAB")).toInt(), -1);
}

// A click with a tool that draws nothing places the element at its kind's
// own size, so that it shows and can be picked; a line runs across.
TEST_F(DesignerCommandsTest, AClickPlacesTheElementAtItsKindsSize) {
  addBlankTemplate(kT);
  open(kT);
  const auto click = [&](const QString &tool, int x, int y) {
    run(tool);
    draw(x, y, x, y);
  };
  click(QStringLiteral("编辑框"), 40, 50);
  EXPECT_EQ(row(QStringLiteral("编辑框0"), QStringLiteral("M左边距")).toInt(), 40);
  EXPECT_EQ(row(QStringLiteral("编辑框0"), QStringLiteral("M宽度")).toInt(), 150);
  EXPECT_EQ(row(QStringLiteral("编辑框0"), QStringLiteral("M高度")).toInt(), 25);
  EXPECT_GT(row(QStringLiteral("编辑框0"), QStringLiteral("p宽度")).toDouble(), 0);
  QWidget *shown = designer->control(QStringLiteral("编辑框0_Name"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), QSize(150, 25));
  click(QStringLiteral("表格"), 40, 100);
  EXPECT_TRUE(
      row(QStringLiteral("表格0"), QStringLiteral("Mmemo")).toString().contains(QStringLiteral("1;1:100|")));
  click(QStringLiteral("直线"), 40, 200);
  EXPECT_EQ(row(QStringLiteral("直线0"), QStringLiteral("M宽度")).toInt(), 140); // X2
  EXPECT_EQ(row(QStringLiteral("直线0"), QStringLiteral("M高度")).toInt(), 200); // Y2
  designer->resize(900, 500);
  grabWidget(designer, QStringLiteral("designer_click_placed"));
}

// The template's own dialogs open through the opener on this template.
TEST_F(DesignerCommandsTest, TemplateDialogsOpenOnTheTemplateThroughTheOpener) {
  addBlankTemplate(kT);
  open(kT);
  FakeOpener opener;
  opener.queueAnswer(QVariant(false));
  run(QStringLiteral("模板属性"));
  opener.queueAnswer(QVariant(QVariantMap{}));
  run(QStringLiteral("模板公式"));
  ASSERT_EQ(opener.requests().size(), 2);
  EXPECT_EQ(opener.requests()[0].window, QStringLiteral("Frm票据打印_模板属性"));
  EXPECT_EQ(opener.requests()[0].name, kT);
  EXPECT_EQ(opener.requests()[1].window, QStringLiteral("Frm票据打印_模板公式"));
  EXPECT_EQ(opener.requests()[1].mode, QStringLiteral("模板公式"));
  EXPECT_EQ(opener.requests()[1].name, kT);
}

} // namespace
} // namespace tq::test
