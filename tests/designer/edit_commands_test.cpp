// Delete and paste of the selected elements.
#include "designer/frame/designer_commands.h"
#include "designer/frame/edit_commands.h"
#include "designer/frame/element_geometry.h"
#include "designer_fixture.h"
#include "elements/text/combo_box.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/task_panel.h"
#include "platform/db/recordset.h"
#include "support/grab.h"

namespace tq::designer {
namespace {

// Runs the designer's delete, copy, paste and save commands by caption and checks that the record
// set RsCtl, the CtlList array, the live controls and the element list still agree afterwards. A
// test adds its rows, opens the template, marks elements with select, queues the dialog answers on
// ui and only then runs a command. The two command tests end by saving and counting rows in the
// account set. The last test needs no open template: it calls copyElementRow directly on a record
// set with its own column order.
const QString kT = QStringLiteral("复制粘贴");

class EditCommandsTest : public test::OpenDesignerFixture {
protected:
  // Selects elements by name, the first one current.
  void select(const QStringList &names) {
    // CtlList holds control names such as "A_Name", while the tests pass element names, so
    // elementNameOf turns each one back before the lookup.
    for (int i = 0; i < designer->CtlCount; ++i) {
      const qsizetype k = names.indexOf(elementNameOf(designer->CtlList[i].Name));
      // SelState is -1 for unselected, 0 for the current element and 1 for the others selected.
      // With {A, B} out of A, B and C the states become 0, 1 and -1.
      designer->CtlList[i].SelState = k < 0 ? -1 : k == 0 ? 0 : 1;
    }
    // The states were written straight into the array, so the designer must be told; after this
    // the list shows the current element's name.
    designer->RefreshSelection();
    // Cleared last, so that a later check of Modified sees only what the command under test did.
    designer->Modified = 0;
  }
  // The result follows the order of the names, not that of CtlList. A name without a control adds
  // nothing, so the list comes out short and the comparison fails.
  QList<int> selStates(const QStringList &names) const {
    QList<int> out;
    for (const QString &n : names)
      for (int i = 0; i < designer->CtlCount; ++i)
        if (designer->CtlList[i].Name == n + QStringLiteral("_Name"))
          out << designer->CtlList[i].SelState;
    return out;
  }
  void run(const QString &caption) { designer->commands()->CommandBars_Execute(caption); }
  int rowOf(const QString &name) const { return rowOfElement(designer->RsCtl, name); }
  // A missing element gives a null QVariant, the same as a Null column, so a check for null means
  // something only once the row is known to exist.
  QVariant value(const QString &name, const QString &column) const {
    const db::Recordset &rs = designer->RsCtl;
    const int r = rowOf(name);
    return r < 0 ? QVariant() : rs.value(r, rs.fieldIndex(column));
  }
  // Reads the record, not the control. For a line the last two numbers are its end point rather
  // than a size, and a missing element gives four zeros.
  QList<int> geometry(const QString &name) const {
    QList<int> out;
    for (const char *c : {"M左边距", "M顶边距", "M宽度", "M高度"})
      out << value(name, QString::fromUtf8(c)).toInt();
    return out;
  }
  QStringList listed() const {
    QStringList out;
    for (int i = 0; i < designer->comboBox1()->ListCount(); ++i)
      out << designer->comboBox1()->List(i);
    return out;
  }
};

TEST_F(EditCommandsTest, DeleteAsksThenRemovesEverySelectedElementLockedOnesToo) {
  addBlankTemplate(kT);
  add(element(kT, QStringLiteral("A"), QStringLiteral("标签"), 10, 10, 60, 20));
  auto b = element(kT, QStringLiteral("B"), QStringLiteral("编辑框"), 10, 40, 60, 20);
  // One of the two selected elements is locked, to show that the lock does not keep it from being
  // deleted.
  b.locked = 1;
  add(b);
  add(element(kT, QStringLiteral("C"), QStringLiteral("矩形"), 10, 70, 60, 20));
  open(kT);
  select({QStringLiteral("A"), QStringLiteral("B")});

  // The command asks while it runs, so the answer has to be queued beforehand. Cancel must leave
  // both the rows and Modified as they were.
  ui->answer(MsgAnswer::Cancel);
  run(QStringLiteral("删除"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("确定删除选中的控件吗？"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Question);
  EXPECT_EQ(ui->lastMessage().buttons, MsgButtons::OkCancel);
  EXPECT_EQ(designer->RsCtl.recordCount(), 3);
  EXPECT_EQ(designer->Modified, 0);

  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("删除"));
  EXPECT_EQ(designer->RsCtl.recordCount(), 1);
  // The rows close up behind the deleted ones: C moves from row 2 to row 0.
  EXPECT_EQ(rowOf(QStringLiteral("C")), 0);
  EXPECT_EQ(designer->control(QStringLiteral("A_Name")), nullptr);
  EXPECT_EQ(designer->control(QStringLiteral("B_Name")), nullptr);
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("<无>"), QStringLiteral("C")}));
  EXPECT_EQ(designer->CtlCount, 1);
  EXPECT_EQ(designer->CtlList[0].SelState, -1);
  EXPECT_EQ(designer->comboBox1()->ListIndex(), 0);
  EXPECT_TRUE(designer->taskPanel1()->isHidden());
  // Modified is -1 when something has changed and 0 when not.
  EXPECT_EQ(designer->Modified, -1);

  // Nothing selected: it still asks; OK removes nothing but counts as a change.
  designer->Modified = 0;
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("删除"));
  EXPECT_EQ(designer->RsCtl.recordCount(), 1);
  EXPECT_EQ(designer->Modified, -1);

  // The one element shown in the list and the property grid goes too.
  select({QStringLiteral("C")});
  ASSERT_EQ(designer->comboBox1()->Text(), QStringLiteral("C"));
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("删除"));
  EXPECT_EQ(designer->RsCtl.recordCount(), 0);
  EXPECT_EQ(listed(), QStringList{QStringLiteral("<无>")});
  EXPECT_EQ(designer->propertyGrid1()->model().categoryCount(), 0);

  // The count below is read from the account set, so it shows that the deletion reached the stored
  // rows and not just RsCtl.
  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("保存"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")).toInt(), 0);
}

TEST_F(EditCommandsTest, PasteCopiesTheSelectionBesideItselfUnderNewNames) {
  addBlankTemplate(kT);
  auto src = element(kT, QStringLiteral("编辑框0"), QStringLiteral("编辑框"), 40, 50, 120, 22);
  // Locked, with ZOrder 0 below, so that the copy's own values of 0 and -1 can be told apart from
  // the source's.
  src.locked = 1;
  src.printLeft = 12.5;
  src.printTop = 7.25;
  src.code = QStringLiteral("My.Value = 1");
  src.tab = 4;
  src.queryOrder = 2;
  src.zOrder = 0;
  add(src);
  // Never selected, but it holds the highest TAB and 排序 and occupies the name 编辑框2, which decides
  // the numbers and names the copies get.
  auto other = element(kT, QStringLiteral("编辑框2"), QStringLiteral("编辑框"), 300, 50, 80, 22);
  other.tab = 7;
  other.queryOrder = 5;
  add(other);
  add(element(kT, QStringLiteral("直线0"), QStringLiteral("直线"), 10, 20, 110, 20));
  add(element(kT, QStringLiteral("矩形0"), QStringLiteral("矩形"), 200, 200, 40, 30));
  open(kT);

  // Without a copy that found a selection, paste does nothing.
  run(QStringLiteral("复制"));
  run(QStringLiteral("粘贴"));
  EXPECT_EQ(designer->RsCtl.recordCount(), 4);

  // The first name becomes the current element, and its copy is expected to be current after the
  // paste.
  select({QStringLiteral("编辑框0"), QStringLiteral("直线0"), QStringLiteral("矩形0")});
  run(QStringLiteral("复制"));
  run(QStringLiteral("粘贴"));
  // Four elements and three copies. In the list the copies start at index 5, behind <无> and the
  // four originals.
  ASSERT_EQ(designer->RsCtl.recordCount(), 7);
  // Named in the order of the records, which follow the rows.
  EXPECT_EQ(listed().mid(5),
            (QStringList{QStringLiteral("直线1"), QStringLiteral("矩形1"), QStringLiteral("编辑框1")}));
  // A copy moves 8 pixels right and down and keeps its size: 40, 50 becomes 48, 58.
  EXPECT_EQ(geometry(QStringLiteral("编辑框1")), (QList<int>{48, 58, 120, 22}));
  // A line stores its end point where others store a size, so all four numbers move by 8: 110, 20
  // becomes 118, 28. Leaving the last two alone would change its slope and length.
  EXPECT_EQ(geometry(QStringLiteral("直线1")), (QList<int>{18, 28, 118, 28}));
  EXPECT_EQ(geometry(QStringLiteral("矩形1")), (QList<int>{208, 208, 40, 30}));

  // Every other column of the source, by name; the key is left to the account set.
  const db::Recordset &rs = designer->RsCtl;
  const int from = rowOf(QStringLiteral("编辑框0")), to = rowOf(QStringLiteral("编辑框1"));
  // Columns in which a copy may differ from its source. They are left out of the comparison below
  // and covered by separate checks.
  const QStringList own = {QStringLiteral("模板明细ID"), QStringLiteral("控件名称"),
                           QStringLiteral("M左边距"),    QStringLiteral("M顶边距"),
                           QStringLiteral("M宽度"),      QStringLiteral("M高度"),
                           QStringLiteral("TAB"),        QStringLiteral("排序"),
                           QStringLiteral("ZOrder"),     QStringLiteral("M加锁")};
  // Goes over whatever columns the record set has, so a column added to the table is compared
  // without a change here.
  for (int f = 0; f < rs.fieldCount(); ++f) {
    if (!own.contains(rs.fieldName(f))) {
      EXPECT_EQ(rs.value(to, f), rs.value(from, f)) << rs.fieldName(f).toStdString();
    }
  }
  EXPECT_TRUE(value(QStringLiteral("编辑框1"), QStringLiteral("模板明细ID")).isNull());
  EXPECT_EQ(value(QStringLiteral("编辑框1"), QStringLiteral("运行代码")).toString(),
            QStringLiteral("My.Value = 1"));
  EXPECT_EQ(value(QStringLiteral("编辑框1"), QStringLiteral("M加锁")).toInt(), 0);
  EXPECT_EQ(value(QStringLiteral("编辑框1"), QStringLiteral("ZOrder")).toInt(), -1);
  // Numbers follow the saved rows: every copy, the line too, takes the same.
  for (const char *n : {"编辑框1", "直线1", "矩形1"}) {
    // The highest saved TAB is 7 and the highest 排序 is 5, both on 编辑框2, which gives 8 and 6.
    // Counting the fresh copies as well would give 8, 9 and 10.
    EXPECT_EQ(value(QString::fromUtf8(n), QStringLiteral("TAB")).toInt(), 8) << n;
    EXPECT_EQ(value(QString::fromUtf8(n), QStringLiteral("排序")).toInt(), 6) << n;
  }

  // The selection moved to the copies; the copy of the current one is current.
  const QStringList sources{QStringLiteral("编辑框0"), QStringLiteral("编辑框2"), QStringLiteral("直线0"),
                            QStringLiteral("矩形0")};
  EXPECT_EQ(selStates(sources), (QList<int>{-1, -1, -1, -1}));
  EXPECT_EQ(selStates({QStringLiteral("编辑框1"), QStringLiteral("直线1"), QStringLiteral("矩形1")}),
            (QList<int>{0, 1, 1}));
  EXPECT_EQ(designer->CtlCount, 7);
  for (int i = 0; i < designer->CtlCount; ++i) {
    const CtlInfo &c = designer->CtlList[i];
    if (c.Name == QStringLiteral("直线1_Name")) {
      // CtlInfo follows the same rule as the record: for a line, Width and Height hold the end
      // point.
      EXPECT_EQ((QList<int>{c.Left, c.Top, c.Width, c.Height}), (QList<int>{18, 28, 118, 28}));
    }
  }
  ASSERT_NE(designer->control(QStringLiteral("编辑框1_Name")), nullptr);
  EXPECT_EQ(designer->control(QStringLiteral("编辑框1_Name"))->geometry(), QRect(48, 58, 120, 22));
  EXPECT_EQ(designer->control(QStringLiteral("直线1_Name"))->property("X2").toInt(), 118);
  EXPECT_EQ(designer->Modified, -1);
  EXPECT_EQ(designer->MouseMode, QStringLiteral("Arrow"));

  // Pasting again copies the copies, 8 pixels further on.
  run(QStringLiteral("粘贴"));
  // 48, 58 moves on to 56, 66. The names 编辑框1 and 编辑框2 are taken by now, so the next free number
  // is 3.
  EXPECT_EQ(geometry(QStringLiteral("编辑框3")), (QList<int>{56, 66, 120, 22}));
  test::grabWidget(designer, QStringLiteral("designer_pasted"));

  ui->answer(MsgAnswer::Ok);
  run(QStringLiteral("保存"));
  // 编辑框0, its copy and the copy of that copy all carry the print position 12.5.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE p左边距 = 12.5")).toInt(), 3);
}

// A copy takes each value into the column of the same name, whatever the
// order of the columns: the key need not come first.
TEST_F(EditCommandsTest, ARowIsCopiedByColumnName) {
  addBlankTemplate(kT);
  auto e = element(kT, QStringLiteral("E"), QStringLiteral("编辑框"), 40, 50, 120, 22);
  e.printLeft = 3.5;
  add(e);
  // The key stands second here and the template name first, so a copy that simply skipped column 0
  // would lose the name and duplicate the key.
  db::Recordset rs;
  ASSERT_TRUE(
      rs.open(db(), QStringLiteral("SELECT 票据模板名称, 模板明细ID, 控件名称, M控件类型, M左边距, p左边距 "
                                   "FROM 模板明细表")));
  // The new row goes to the end and its index is returned: 1, after the single row 0.
  const int row = copyElementRow(rs, 0);
  ASSERT_EQ(row, 1);
  EXPECT_EQ(rs.value(row, 0).toString(), kT);
  // Key, name and position stay Null in the copied row, while the kind and the print position come
  // across.
  EXPECT_TRUE(rs.value(row, 1).isNull());
  EXPECT_TRUE(rs.value(row, 2).isNull());
  EXPECT_EQ(rs.value(row, 3).toString(), QStringLiteral("编辑框"));
  EXPECT_TRUE(rs.value(row, 4).isNull());
  EXPECT_EQ(rs.value(row, 5).toDouble(), 3.5);
}

} // namespace
} // namespace tq::designer
