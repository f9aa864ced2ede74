/*
 * Runs the bill form against real tables to check how elements linked to data-table columns fill
 * their lists, fill their group from a chosen row and save the group as a new row. The fixture's
 * steps have a fixed order: create the table and its catalogue rows, add the linked elements to
 * the template, then open the form. Events are then emitted on an element as if a user had acted,
 * and the test compares element values, stored rows, message texts and the element code that was
 * asked for. Answers to message boxes and to the picker are queued before the event that needs
 * them.
 */
#include "bill/bill_commands.h"
#include "bill/frm_bill_bill_form.h"
#include "elements/element.h"
#include "elements/text/combo_box.h"
#include "elements/text/dropdown_window.h"
#include "platform/db/schema.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

using namespace tq;
using namespace tq::bill;

namespace {

// Unit is the bare table name, as the links and the catalogue hold it; the table in the database
// is named with the prefix 资料表_ in front, so 资料表_单位.
const QString T = QStringLiteral("付款单");
const QString Unit = QStringLiteral("单位");

// The bill form with the element code it runs recorded.
class RecordingForm : public FrmBill_BillForm {
public:
  using FrmBill_BillForm::FrmBill_BillForm;
  // Only the name of the procedure is kept and nothing is executed, so a test can tell from the
  // list which element code was asked for, how often and in what order.
  bool MyCode(const QString &procedure, const QString &) override {
    if (procedure != QStringLiteral("Change")) // each element's own code as values are set
      events << procedure;
    return false;
  }
  QStringList events;
};

// Holds one form per test. The helpers build names, rows and links in the way the form expects
// them, so that each test states only what differs.
class DataTableLinksTest : public test::TemplateRowsFixture {
protected:
  // The base fixture comes first because the template is written to its database. The user set
  // here starts with the right to the data tables; the test of the missing right takes it away in
  // the database later.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(T, 210, 99);
    data::Session::current().setUser(1, data::kAdministrator);
  }
  void TearDown() override {
    // The form goes while the base fixture is still set up. It is null when a test never opened
    // one, which delete accepts.
    delete form;
    TemplateRowsFixture::TearDown();
  }

  // A data table; the catalogue lists the columns in `listed`.
  void makeDataTable(const QString &name, const QStringList &columns, const QStringList &listed) {
    // The counter column ID comes first and every other column is text of up to 255 characters, so
    // a test can store a word such as abc in a column meant for amounts.
    QList<db::ColumnDef> defs{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)}};
    for (const QString &c : columns)
      defs << db::ColumnDef(c, db::textType(255));
    // A failing ASSERT leaves only this helper, not the calling test, which then goes on without
    // the table.
    ASSERT_TRUE(db::createTable(db(), db::TableDef(QStringLiteral("资料表_") + name, defs)))
        << db().lastError().toStdString();
    // One catalogue row per listed column, under the name without prefix. A column left out of
    // `listed` exists in the table but is unknown to the catalogue, a difference the group tests
    // depend on.
    for (const QString &c : listed)
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\") VALUES (?, ?)"),
                            {name, c}));
  }
  // Inserts one row and returns its ID. Columns missing from `values` are not named in the
  // statement, which is how the tests get their Null values.
  qint64 addRow(const QString &table, const QVariantMap &values) {
    QStringList names, marks;
    QVariantList params;
    // Names, marks and parameters grow in the same pass, so the nth mark belongs to the nth name
    // whatever order the map gives. Two values lead to VALUES (?,?) with two bound parameters.
    for (auto it = values.begin(); it != values.end(); ++it) {
      names << db::quoteName(it.key());
      marks << QStringLiteral("?");
      params << it.value();
    }
    EXPECT_TRUE(db().exec(QStringLiteral("INSERT INTO \"资料表_%1\" (%2) VALUES (%3)")
                              .arg(table, names.join(','), marks.join(',')),
                          params))
        << db().lastError().toStdString();
    return db().lastInsertId();
  }
  // An element linked to a column of a data table in a group.
  void linked(const QString &name, const QString &kind, const QString &table, const QString &column,
              const QString &group, int y, const std::function<void(data::TemplateElement &)> &more = {}) {
    // The vertical position is the only part of the geometry a caller chooses; callers step it by
    // 30 so that the 24 pixel high elements do not overlap.
    addElement(T, name, kind, QRect(20, y, 180, 24), [&](data::TemplateElement &e) {
      e.linkTable = table;
      e.linkColumn = column;
      e.group = group;
      if (kind == QStringLiteral("下拉框"))
        e.mt[0] = QStringLiteral("0"); // items from the data table
      // Runs last, so a test can override anything set above, including the item source of a
      // drop-down.
      if (more)
        more(e);
    });
  }
  // Call this once per test and after all elements are added: the form reads the template in Load,
  // and the fixture keeps and deletes just the one pointer.
  RecordingForm *openForm() {
    form = new RecordingForm(T);
    EXPECT_TRUE(form->Load());
    form->resize(900, 500);
    form->MyShow();
    // Drops whatever was recorded while opening, so the tests count only the events they raise
    // themselves.
    form->events.clear();
    return form;
  }
  // Gives null for a name the form does not have or an object of another type. value() and raise()
  // use the result unchecked, so they need the name of an element that was added before opening.
  Element *el(const QString &name) const { return qobject_cast<Element *>(form->element(name)); }
  SComboBox *combo(const QString &name) const { return qobject_cast<SComboBox *>(form->element(name)); }
  QString value(const QString &name) const { return el(name)->property("Value").toString(); }
  // Emits the element's own signal from outside, so the form's handling runs without a real click
  // or key. The event name is converted as Latin-1 and must be plain ASCII; the arguments are
  // those the element would send, such as the ID of the chosen row.
  void raise(const QString &name, const char *event, QVariantList args = {}) {
    emit el(name)->ObjectEvent(QString::fromLatin1(event), args);
  }
  // The list as the element holds it after opening: text, ID and parent.
  QStringList items(SComboBox *c) const {
    // An item reads text/ID/parent, so a root 类别 of A gives 50%折扣/1/A for ID 1 and a flat list
    // leaves the last part empty. The % in that text is followed by no digit, so the chained arg
    // calls do not take it for a place marker.
    QStringList out;
    for (const ComboItem &i : c->items().items())
      out << QStringLiteral("%1/%2/%3").arg(i.ComboStr).arg(i.ID).arg(i.ParentStr);
    return out;
  }

  RecordingForm *form = nullptr;
};

} // namespace

// The list is filled anew on every opening: flat or as a tree, narrowed to
// the typed text taken literally, sorted; or from the fixed item lines.
TEST_F(DataTableLinksTest, ListsFillFromTheirTableOrTheirLines) {
  makeDataTable(Unit, {QStringLiteral("名称"), QStringLiteral("类别")},
                {QStringLiteral("名称"), QStringLiteral("类别")});
  // The names come in pairs that a wildcard would confuse: 50% as a pattern would also find 500元,
  // and 甲_ would also find 甲乙丙. The last two rows lack a category and a name, to bring Null into
  // both columns.
  const qint64 a = addRow(Unit, {{"名称", "50%折扣"}, {"类别", "A"}});
  const qint64 b = addRow(Unit, {{"名称", "500元"}, {"类别", "B"}});
  const qint64 c = addRow(Unit, {{"名称", "甲_乙"}, {"类别", "A"}});
  const qint64 d = addRow(Unit, {{"名称", "甲乙丙"}});
  const qint64 n = addRow(Unit, {{"类别", "B"}});
  linked(QStringLiteral("列表"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"), QStringLiteral("1"),
         20);
  openForm();
  SComboBox *cb = combo(QStringLiteral("列表"));
  const auto id = [](qint64 v) { return QString::number(v); };

  // The cases build on each other: each `set` changes only some settings and keeps the rest from
  // the cases before. Moving or removing one changes what the later ones start from.
  struct Case {
    const char *what;
    std::function<void()> set;
    QStringList expected;
  };
  const QList<Case> cases{
      {"flat, as read, Null as an empty item",
       [&] { cb->setAutoFilter(false); },
       {"50%折扣/" + id(a) + "/", "500元/" + id(b) + "/", "甲_乙/" + id(c) + "/", "甲乙丙/" + id(d) + "/",
        "/" + id(n) + "/"}},
      {"typed % is literal",
       [&] {
         cb->setAutoFilter(true);
         cb->setText(QStringLiteral("50%"));
       },
       {"50%折扣/" + id(a) + "/"}},
      {"typed _ is literal", [&] { cb->setText(QStringLiteral("甲_")); }, {"甲_乙/" + id(c) + "/"}},
      {"empty text leaves out Null only",
       [&] { cb->setText(QString()); },
       {"50%折扣/" + id(a) + "/", "500元/" + id(b) + "/", "甲_乙/" + id(c) + "/", "甲乙丙/" + id(d) + "/"}},
      {"list-only is not narrowed, descending",
       [&] {
         // The filter is still on from the second case, yet typing 甲 hides nothing in this style:
         // all five rows are expected, in reverse order with the Null name last.
         cb->setText(QStringLiteral("甲"));
         cb->setComboStyle(1);
         cb->setSortMode(2);
       },
       {"甲乙丙/" + id(d) + "/", "甲_乙/" + id(c) + "/", "500元/" + id(b) + "/", "50%折扣/" + id(a) + "/",
        "/" + id(n) + "/"}},
      {"tree narrowed whatever the style, Null roots left out",
       [&] {
         // The combo style of the case before is still set, but here the typed 5 does narrow the
         // list. Both remaining items carry their category, A or B, as parent.
         cb->setSortMode(0);
         cb->setViewStyle(1);
         cb->setRootName(QStringLiteral("类别"));
         cb->setText(QStringLiteral("5"));
       },
       {"50%折扣/" + id(a) + "/A", "500元/" + id(b) + "/B"}},
      {"fixed lines keep the empty last line",
       [&] {
         // The view goes back to flat and the items now come from the text lines instead of the
         // table. Two line ends make three items, the last one empty, and all have ID 0 because no
         // row stands behind them.
         cb->setViewStyle(0);
         cb->setDataStyle(1);
         cb->setAutoFilter(false);
         cb->setItemData(QStringLiteral("现金\r\n转账\r\n"));
       },
       {"现金/0/", "转账/0/", "/0/"}},
      {"fixed lines narrowed by case",
       [&] {
         // The typed c is lower case and matches cash but not Cash, so the comparison respects
         // case.
         cb->setAutoFilter(true);
         cb->setItemData(QStringLiteral("Cash\r\ncash"));
         cb->setText(QStringLiteral("c"));
       },
       {"cash/0/"}},
  };
  // The list is filled when it opens, so the settings have to be made before the event. Joining
  // the items into one string makes a failure show the whole list.
  for (const Case &k : cases) {
    k.set();
    raise(QStringLiteral("列表"), "DropDownOpen");
    EXPECT_EQ(items(cb).join(u'|').toStdString(), k.expected.join(u'|').toStdString()) << k.what;
  }
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_TRUE(form->events.isEmpty()); // opening runs no element code
}

// Three faulty links are opened in turn: no column chosen, a table the catalogue lacks, and a tree
// without a root column. Each must end with an empty list.
TEST_F(DataTableLinksTest, BrokenLinksAreToldAndListNothing) {
  makeDataTable(Unit, {QStringLiteral("名称")}, {QStringLiteral("名称")});
  addRow(Unit, {{"名称", "甲"}});
  linked(QStringLiteral("无列"), QStringLiteral("下拉框"), Unit, QStringLiteral("<无>"), QStringLiteral("1"),
         20);
  linked(QStringLiteral("未知"), QStringLiteral("下拉框"), QStringLiteral("别表"), QStringLiteral("名称"),
         QStringLiteral("1"), 50);
  linked(QStringLiteral("树"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"), QStringLiteral("1"),
         80, [](data::TemplateElement &e) { e.mt[8] = QStringLiteral("1"); });
  openForm();
  // One answer is queued for each of the three openings, though fewer messages may appear.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  for (const char *name : {"无列", "未知", "树"}) {
    raise(QString::fromUtf8(name), "DropDownOpen");
    EXPECT_EQ(combo(QString::fromUtf8(name))->ListCount(), 0) << name;
  }
  // The tree's message is expected second although its list is opened third, so at most one of the
  // two links before it raises a message. The ASSERT protects the indexing below.
  ASSERT_GE(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("关联数据表名或列名不存在,请检查！"));
  EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui.messages()[1].text, QStringLiteral("下拉框为树型结构,请设置根目录关联列名！"));
  EXPECT_EQ(ui.messages()[1].icon, MsgIcon::Information);
  // The picker is not opened on a link the catalogue does not know.
  test::FakeOpener opener;
  raise(QStringLiteral("未知"), "DropDownPicClick");
  EXPECT_TRUE(opener.requests().isEmpty());
  // With an unknown link the click's own code does not run either. This differs from a missing
  // right, where the next tests expect the code to run although no picker opens.
  EXPECT_TRUE(form->events.isEmpty());
}

// A choice fills the group from the chosen row: members of other groups,
// members whose column the catalogue does not list and the chosen element
// itself are left alone; a Null empties a member.
TEST_F(DataTableLinksTest, AChoiceFillsItsGroupFromTheRow) {
  makeDataTable(
      Unit,
      {QStringLiteral("名称"), QStringLiteral("账号"), QStringLiteral("开户行"), QStringLiteral("备注")},
      {QStringLiteral("名称"), QStringLiteral("账号"), QStringLiteral("开户行")});
  // 开户行 is not given and stays Null, while 备注 has a value that must not reach the form because its
  // column is not in the catalogue.
  const qint64 row = addRow(Unit, {{"名称", "甲公司"}, {"账号", "6222"}, {"备注", "不列出"}});
  linked(QStringLiteral("收款人"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20);
  linked(QStringLiteral("账号"), QStringLiteral("编辑框"), Unit, QStringLiteral("账号"), QStringLiteral("1"),
         50);
  linked(QStringLiteral("开户行"), QStringLiteral("下拉框"), Unit, QStringLiteral("开户行"),
         QStringLiteral("1"), 80);
  linked(QStringLiteral("备注"), QStringLiteral("编辑框"), Unit, QStringLiteral("备注"), QStringLiteral("1"),
         110);
  linked(QStringLiteral("付款人"), QStringLiteral("编辑框"), Unit, QStringLiteral("名称"),
         QStringLiteral("2"), 140);
  openForm();
  // Old contents are put in first, since only then can a member that was emptied be told from one
  // that was never touched.
  el(QStringLiteral("开户行"))->setProperty("Value", QStringLiteral("旧行"));
  el(QStringLiteral("开户行"))->setProperty("ID_Click", QStringLiteral("7"));
  el(QStringLiteral("备注"))->setProperty("Value", QStringLiteral("留着"));

  // A fixed line (ID 0) fills nothing and runs no code.
  raise(QStringLiteral("收款人"), "DropDownClose", {0});
  EXPECT_EQ(value(QStringLiteral("账号")), QString());
  EXPECT_TRUE(form->events.isEmpty());

  // The user opens the list and chooses the row's item.
  SComboBox *payee = combo(QStringLiteral("收款人"));
  // Without the filter the list shows its row whatever text the element holds.
  payee->setAutoFilter(false);
  payee->OpenCombo();
  ASSERT_EQ(payee->ListCount(), 1);
  auto *list = payee->findChild<DropDownWindow *>();
  ASSERT_TRUE(list);
  // Emitting the window's signal stands for pressing the first line of the list, so the element
  // takes the choice itself and raises DropDownClose with the row's ID.
  emit list->rowPressed(0);
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("甲公司"));
  EXPECT_EQ(payee->ID_Click(), QString::number(row));
  EXPECT_EQ(value(QStringLiteral("账号")), QStringLiteral("6222"));
  // The row's Null empties the old 旧行, but ID_Click of this member keeps its 7: filling a group
  // sets the value of the other members and not their chosen ID.
  EXPECT_EQ(value(QStringLiteral("开户行")), QString());
  EXPECT_EQ(el(QStringLiteral("开户行"))->property("ID_Click").toString(), QStringLiteral("7"));
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("留着"));
  EXPECT_EQ(value(QStringLiteral("付款人")), QString());
  // Opening the list left no entry and neither did the earlier close with ID 0, so the one real
  // choice accounts for the single event.
  EXPECT_EQ(form->events, QStringList{QStringLiteral("DropDownClose")});
  test::grabWidget(form, QStringLiteral("bill_group_filled"));
}

// The picture button picks a row in the data-table window and fills the
// whole group, the element itself included; no pick leaves everything.
TEST_F(DataTableLinksTest, APickedRowFillsTheWholeGroup) {
  makeDataTable(Unit, {QStringLiteral("名称"), QStringLiteral("账号")},
                {QStringLiteral("名称"), QStringLiteral("账号")});
  // A row ID past what 16 bits hold.
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO \"资料表_单位\" (ID, \"名称\", \"账号\") VALUES (70000, '乙', '99')")));
  linked(QStringLiteral("收款人"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20);
  linked(QStringLiteral("账号"), QStringLiteral("编辑框"), Unit, QStringLiteral("账号"), QStringLiteral("1"),
         50);
  openForm();
  test::FakeOpener opener;
  el(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("原"));

  // The picker answers 0 when no row was picked.
  opener.queueAnswer(QVariant(qint64(0)));
  raise(QStringLiteral("收款人"), "DropDownPicClick");
  ASSERT_EQ(opener.requests().size(), 1);
  const data::OpenRequest r = opener.requests().at(0);
  // The request carries the table's bare name as the preselected table, and asks for rows that
  // cannot be edited.
  EXPECT_EQ(r.window, QStringLiteral("Frm票据打印_资料表"));
  EXPECT_EQ(r.arguments.value(QStringLiteral("SelTab")).toString(), Unit);
  EXPECT_TRUE(r.arguments.value(QStringLiteral("RowNoEdit")).toBool());
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("原"));
  EXPECT_EQ(el(QStringLiteral("收款人"))->property("ID_Click").toString(), QString());

  opener.queueAnswer(QVariant(qint64(70000)));
  raise(QStringLiteral("收款人"), "DropDownPicClick");
  // Unlike a choice from the list, where the element sets its own text, here the fill must include
  // the element that was clicked, and its ID_Click takes the full 70000.
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("乙"));
  EXPECT_EQ(value(QStringLiteral("账号")), QStringLiteral("99"));
  EXPECT_EQ(el(QStringLiteral("收款人"))->property("ID_Click").toString(), QStringLiteral("70000"));
  // The element's code ran after both clicks, also after the one without a pick.
  EXPECT_EQ(form->events,
            (QStringList{QStringLiteral("DropDownPicClick"), QStringLiteral("DropDownPicClick")}));

  // Without the right: its warning, no picker, the code still runs.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"系统登录表\" SET \"资料表\" = 0")));
  ui.answer(MsgAnswer::Ok);
  raise(QStringLiteral("收款人"), "DropDownPicClick");
  // Still the two requests from before: the third click was stopped ahead of the picker.
  EXPECT_EQ(opener.requests().size(), 2);
  EXPECT_TRUE(ui.lastMessage().text.contains(QStringLiteral("权限")));
  EXPECT_EQ(form->events.size(), 3);
}

// A picked value enters a number field as typing does: a number shows
// formatted; a text is refused in the field's own words and stays in view
// to be corrected, not hidden behind the previous row's number.
TEST_F(DataTableLinksTest, APickedValueIsCheckedAndShownAsATypedOneIs) {
  makeDataTable(Unit, {QStringLiteral("名称"), QStringLiteral("金额")},
                {QStringLiteral("名称"), QStringLiteral("金额")});
  // Both amounts are stored as text; only the second cannot be read as a number.
  const qint64 good = addRow(Unit, {{"名称", "甲"}, {"金额", "12"}});
  const qint64 bad = addRow(Unit, {{"名称", "乙"}, {"金额", "abc"}});
  linked(QStringLiteral("收款人"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20);
  linked(QStringLiteral("金额"), QStringLiteral("编辑框"), Unit, QStringLiteral("金额"), QStringLiteral("1"), 50,
         [](data::TemplateElement &e) {
           e.mt[0] = QStringLiteral("11"); // a number
           e.mt[17] = QStringLiteral("2"); // with two decimals
         });
  openForm();
  test::FakeOpener opener;
  opener.queueAnswer(QVariant(good));
  raise(QStringLiteral("收款人"), "DropDownPicClick");
  EXPECT_TRUE(ui.messages().empty());
  // Value keeps 12 as the row holds it, while the displayed Text is formatted to 12.00.
  EXPECT_EQ(value(QStringLiteral("金额")), QStringLiteral("12"));
  EXPECT_EQ(el(QStringLiteral("金额"))->property("Text").toString(), QStringLiteral("12.00"));

  opener.queueAnswer(QVariant(bad));
  ui.answer(MsgAnswer::Ok);
  raise(QStringLiteral("收款人"), "DropDownPicClick");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("必须输入数字类型！"));
  // After the refusal both Value and Text hold abc, so neither 12 nor 12.00 from the first pick is
  // left behind.
  EXPECT_EQ(value(QStringLiteral("金额")), QStringLiteral("abc"));
  EXPECT_EQ(el(QStringLiteral("金额"))->property("Text").toString(), QStringLiteral("abc"));
}

// A group saved as a new data-table row: once, refused as a duplicate,
// appended again once a compared value differs; a Null never equals an
// empty value.
TEST_F(DataTableLinksTest, AGroupIsSavedAsANewRowOnce) {
  // 地址 is in the table but neither catalogued nor linked. The element 电话 below is the opposite
  // case: linked to a column the table does not have.
  makeDataTable(Unit, {QStringLiteral("名称"), QStringLiteral("账号"), QStringLiteral("地址")},
                {QStringLiteral("名称"), QStringLiteral("账号")});
  linked(QStringLiteral("收款人"), QStringLiteral("编辑框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20);
  linked(QStringLiteral("账号"), QStringLiteral("编辑框"), Unit, QStringLiteral("账号"), QStringLiteral("1"),
         50);
  linked(QStringLiteral("电话"), QStringLiteral("编辑框"), Unit, QStringLiteral("电话"), QStringLiteral("1"),
         80);
  addElement(T, QStringLiteral("无链"), QStringLiteral("编辑框"), QRect(20, 110, 180, 24));
  openForm();
  // Writes the whole table as one string, rows in ID order, and spells out Null so that it differs
  // from an empty text: O'Brien,,Null has an empty account and a Null address.
  const auto rows = [&] {
    QStringList out;
    const auto stored =
        db().select(QStringLiteral("SELECT \"名称\", \"账号\", \"地址\" FROM \"资料表_单位\" ORDER BY ID"));
    for (const QVariantList &r : stored->values)
      out << QStringLiteral("%1,%2,%3")
                 .arg(r.at(0).isNull() ? "Null" : r.at(0).toString(),
                      r.at(1).isNull() ? "Null" : r.at(1).toString(),
                      r.at(2).isNull() ? "Null" : r.at(2).toString());
    return out.join(u'|').toStdString();
  };
  const QString empty = QStringLiteral("所有关联资料表的控件数值为空，不能保存空数据！");
  const QString duplicate = QStringLiteral("【资料表_单位】已存在该记录,不能重复保存！");
  const QString saved = QStringLiteral("保存资料成功！");

  // Nothing linked holds a value: refused even for the unlinked button.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  // The check for an empty bill comes before the look at the pressed element's own link, so 无链
  // gets the same message here, although it is silent at the end of the test.
  raise(QStringLiteral("收款人"), "SaveClick");
  raise(QStringLiteral("无链"), "SaveClick");
  EXPECT_EQ(ui.messageTexts(), (QStringList{empty, empty}));
  EXPECT_TRUE(form->events.isEmpty());

  // The apostrophe would end a quoted SQL text early if the value were pasted into the statement.
  el(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("O'Brien"));
  el(QStringLiteral("电话"))->setProperty("Value", QStringLiteral("不在表中"));
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  raise(QStringLiteral("收款人"), "SaveClick");
  raise(QStringLiteral("收款人"), "SaveClick");
  EXPECT_EQ(ui.messageTexts(), (QStringList{saved, duplicate}));
  EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Information);
  EXPECT_EQ(ui.messages()[1].icon, MsgIcon::Exclamation);
  // The empty account is stored as an empty text because a member is linked to that column; 地址
  // stays Null as no member supplies it. The value of 电话 is left out without stopping the save.
  EXPECT_EQ(rows(), "O'Brien,,Null");
  // Two clicks but one event: the code runs after the save that succeeded and not after the
  // refused duplicate.
  EXPECT_EQ(form->events, QStringList{QStringLiteral("SaveClick")});

  // A stored Null is not the bill's empty text; a differing value is new.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"资料表_单位\" SET \"账号\" = NULL")));
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  // The bill still holds O'Brien with an empty account. Against the stored Null this counts as
  // different, so a second row is added; changing the account to 6222 then adds a third.
  raise(QStringLiteral("账号"), "SaveClick");
  el(QStringLiteral("账号"))->setProperty("Value", QStringLiteral("6222"));
  raise(QStringLiteral("账号"), "SaveClick");
  EXPECT_EQ(rows(), "O'Brien,Null,Null|O'Brien,,Null|O'Brien,6222,Null");

  // An element without a link: nothing written, nothing told, its code runs.
  ui.clearRecords();
  form->events.clear();
  raise(QStringLiteral("无链"), "SaveClick");
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_EQ(form->events, QStringList{QStringLiteral("SaveClick")});
}

// 保存资料 saves the group of the element that last had the focus; before
// any element had it, nothing.
TEST_F(DataTableLinksTest, SaveDataSavesTheFocusedElementsGroup) {
  makeDataTable(Unit, {QStringLiteral("名称"), QStringLiteral("账号")},
                {QStringLiteral("名称"), QStringLiteral("账号")});
  linked(QStringLiteral("收款人"), QStringLiteral("编辑框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20);
  linked(QStringLiteral("付款人"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"),
         QStringLiteral("2"), 50);
  // A member of the same group with no column chosen; it must not prevent the group from being
  // saved.
  linked(QStringLiteral("无名"), QStringLiteral("编辑框"), Unit, QStringLiteral("<无>"), QStringLiteral("2"),
         80);
  openForm();
  el(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("甲"));
  el(QStringLiteral("付款人"))->setProperty("Value", QStringLiteral("乙"));
  // Both groups hold values, so the silence can only come from no element having had the focus
  // yet.
  form->SaveData();
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  raise(QStringLiteral("付款人"), "CtlGotFocus");
  ui.answer(MsgAnswer::Ok);
  form->SaveData();
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("保存资料成功！")});
  const auto stored = db().select(QStringLiteral("SELECT \"名称\", \"账号\" FROM \"资料表_单位\""));
  ASSERT_EQ(stored->size(), 1);
  EXPECT_EQ(stored->value(0, 0).toString(), QStringLiteral("乙"));
  // 账号 has no linked member in this group and is not written, so it stays Null.
  EXPECT_TRUE(stored->value(0, 1).isNull());
}

// 保存资料 over a link whose data table was deleted since (its catalogue rows
// too, or the table alone): the clerk is told the table is gone.
TEST_F(DataTableLinksTest, SaveDataOverADeletedDataTableSaysTheTableIsGone) {
  makeDataTable(Unit, {QStringLiteral("名称")}, {QStringLiteral("名称")});
  linked(QStringLiteral("收款人"), QStringLiteral("编辑框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20);
  openForm();
  el(QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("甲"));
  raise(QStringLiteral("收款人"), "CtlGotFocus");
  ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE \"资料表_单位\"")));
  // The table is already gone in both rounds; the second also removes its catalogue rows. The
  // order matters because the deletion is not undone, and both states must give the same message.
  for (bool catalogueToo : {false, true}) {
    if (catalogueToo) {
      ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"资料总表\" WHERE \"表名\" = ?"), {Unit}));
    }
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    form->SaveData();
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("关联的资料表【资料表_单位】已不存在，无法保存资料！")})
        << catalogueToo;
  }
}

// 保存资料 on the toolbar, as a clerk uses it: a new name typed into a linked
// drop-down is saved, not the group of the element the focus moves on to
// while the typed name is committed.
TEST_F(DataTableLinksTest, TheToolbarSavesTheGroupOfTheElementTypedInto) {
  makeDataTable(Unit, {QStringLiteral("名称")}, {QStringLiteral("名称")});
  linked(QStringLiteral("付款人"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"),
         QStringLiteral("1"), 20, [](data::TemplateElement &e) { e.tab = 1; });
  // Next in tab order and already filled, so it is a possible target for the focus. If its group
  // were saved by mistake, the row would read 老客户 instead of the typed name.
  linked(QStringLiteral("收款人"), QStringLiteral("编辑框"), Unit, QStringLiteral("名称"),
         QStringLiteral("2"), 50, [](data::TemplateElement &e) {
           e.tab = 2;
           e.presetData = QStringLiteral("老客户");
         });
  openForm();
  form->show();
  form->activateWindow();
  // Real focus changes are the point of this test, and they need an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));

  auto *typed = combo(QStringLiteral("付款人"))->findChild<QTextEdit *>();
  ASSERT_TRUE(typed);
  // QTextEdit receives its mouse events through the viewport, so the click is sent there.
  QTest::mouseClick(typed->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(QApplication::focusWidget(), typed);
  QTest::keyClicks(typed, QStringLiteral("Acme Ltd"));
  QWidget *button = nullptr;
  // Several actions may share the number 111; the one wanted is the one the system bar shows, as
  // widgetForAction gives null for an action that bar does not hold.
  for (QAction *a : form->commands().bars()->actions(111))
    if (QWidget *w = form->commands().systemBar()->widgetForAction(a))
      button = w;
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->isEnabled());
  ui.answer(MsgAnswer::Ok);
  // Nothing before this click ends the typing, so the name has to be committed and saved by the
  // click itself.
  QTest::mouseClick(button, Qt::LeftButton);

  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("保存资料成功！")});
  const auto stored = db().select(QStringLiteral("SELECT \"名称\" FROM \"资料表_单位\""));
  ASSERT_EQ(stored->size(), 1);
  EXPECT_EQ(stored->value(0, 0).toString(), QStringLiteral("Acme Ltd"));
}

// Two members on one column: whichever holds the name, the empty one does
// not overwrite it, and saving the same name again is refused.
TEST_F(DataTableLinksTest, AnEmptyMemberDoesNotOverwriteItsColumn) {
  makeDataTable(Unit, {QStringLiteral("名称")}, {QStringLiteral("名称")});
  linked(QStringLiteral("付款人"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"), QStringLiteral(""),
         20);
  linked(QStringLiteral("别名"), QStringLiteral("下拉框"), Unit, QStringLiteral("名称"), QStringLiteral(""),
         50);
  openForm();
  const QString saved = QStringLiteral("保存资料成功！");
  const QString duplicate = QStringLiteral("【资料表_单位】已存在该记录,不能重复保存！");
  // The empty value stands once after and once before the filled one, and the button is pressed on
  // either member, so the result cannot depend on which member is read last.
  const struct {
    const char *first, *second, *pressed;
  } cases[] = {{"甲", "", "付款人"}, {"甲", "", "别名"}, {"", "乙", "付款人"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pressed);
    // Each round starts with an empty table, otherwise 甲 from the first round would make the first
    // save of the second a duplicate.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"资料表_单位\"")));
    el(QStringLiteral("付款人"))->setProperty("Value", QString::fromUtf8(c.first));
    el(QStringLiteral("别名"))->setProperty("Value", QString::fromUtf8(c.second));
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
    raise(QString::fromUtf8(c.pressed), "SaveClick");
    raise(QString::fromUtf8(c.pressed), "SaveClick");
    EXPECT_EQ(ui.messageTexts(), (QStringList{saved, duplicate}));
    const auto stored = db().select(QStringLiteral("SELECT \"名称\" FROM \"资料表_单位\""));
    ASSERT_EQ(stored->size(), 1);
    // Expects whichever of the two texts is not empty: 甲 in the first two rounds, 乙 in the third.
    EXPECT_EQ(stored->value(0, 0).toString(), QString::fromUtf8(*c.first ? c.first : c.second));
  }
}
