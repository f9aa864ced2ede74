#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/query_window_link.h"
#include "bill/records/record_load.h"
#include "data/query_window_state.h"
#include "elements/grid/sgrid.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "elements/text/stextbox.h"
#include "fake_query.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/template_rows_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace tq;
using namespace tq::bill;
using tq::test::FakeQuery;

namespace {

const QString T = QStringLiteral("T");
const QString Table = QStringLiteral("票据查询_T");

// The bill form with its template events recorded; the ones in `cancel`
// cancel.
class RecordingForm : public FrmBill_BillForm {
public:
  using FrmBill_BillForm::FrmBill_BillForm;
  bool MyCode(const QString &procedure, const QString &) override {
    events << procedure;
    return cancel.contains(procedure);
  }
  void RunFormula() override { ++formulas; }
  QStringList events;
  QStringList cancel;
  int formulas = 0;
};

class BillRecordsTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(T, 210, 99);
  }
  void TearDown() override {
    delete form;
    TemplateRowsFixture::TearDown();
  }

  // The record table with the columns given (ID first).
  void makeTable(const QList<db::ColumnDef> &columns, bool management = false) {
    QList<db::ColumnDef> all{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)}};
    all << columns;
    if (management)
      for (const char *c : {"票据号码", "出票", "报销", "核销", "作废"})
        all << db::ColumnDef(QString::fromUtf8(c), db::textType(255));
    ASSERT_TRUE(db::createTable(db(), db::TableDef(Table, all))) << db().lastError().toStdString();
  }
  qint64 addRecord(const QVariantMap &values) {
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
      names << db::quoteName(it.key());
      marks << QStringLiteral("?");
      params << it.value();
    }
    EXPECT_TRUE(db().exec(
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(Table, names.join(','), marks.join(',')),
        params))
        << db().lastError().toStdString();
    return db().lastInsertId();
  }
  RecordingForm *openForm() {
    form = new RecordingForm(T);
    EXPECT_TRUE(form->Load());
    form->resize(900, 500);
    form->MyShow();
    return form;
  }
  QString value(const QString &element) const { return form->element(element)->property("Value").toString(); }
  void setValue(const QString &element, const QString &v) { form->element(element)->setProperty("Value", v); }
  QVariant stored(qint64 id, const QString &column) {
    return db().scalar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = ?").arg(db::quoteName(column), Table),
                       {id});
  }
  int recordCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(Table)).toInt(); }
  void setSetting(const QString &column, bool on) {
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"账套设置\" SET %1 = ?").arg(db::quoteName(column)),
                          {on ? -1 : 0}));
  }
  qint64 addSerial(const QString &name, const QString &preset) {
    return addElement(T, name, QStringLiteral("编辑框"), QRect(20, 20, 150, 24),
                      [&](data::TemplateElement &e) {
                        e.presetData = preset;
                        e.mt[0] = QStringLiteral("10");
                      });
  }

  RecordingForm *form = nullptr;
};

} // namespace

// A bill saved as new, then opened from the query window and saved over:
// the record reads back with each value in its column's type.
TEST_F(BillRecordsTest, SavedNewThenCoverReadsBack) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  addElement(T, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 50, 150, 24));
  addElement(T, QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 80, 150, 24));
  addElement(T, QStringLiteral("小写"), QStringLiteral("金额明细"), QRect(20, 110, 200, 24));
  addElement(T, QStringLiteral("线"), QStringLiteral("直线"), QRect(0, 0, 100, 0));
  makeTable({{QStringLiteral("收款人"), db::textType(255)},
             {QStringLiteral("金额"), db::columnType(db::JetType::Double)},
             {QStringLiteral("日期"), db::columnType(db::JetType::DateTime)},
             {QStringLiteral("小写"), db::columnType(db::JetType::Double)}});

  openForm();
  setValue(QStringLiteral("收款人"), QStringLiteral("张三's \"公司\""));
  setValue(QStringLiteral("金额"), QStringLiteral("1,234.50"));
  setValue(QStringLiteral("日期"), QStringLiteral("2024-05-06"));
  setValue(QStringLiteral("小写"), QString());
  ASSERT_TRUE(form->Save());
  QStringList templateEvents = form->events;
  templateEvents.removeAll(QStringLiteral("Change")); // the elements' own code as values were typed
  EXPECT_EQ(templateEvents, QStringList({"Form_Activate", "BeforeSave", "AfterSave"}));
  ASSERT_EQ(recordCount(), 1);
  const qint64 id = db().scalar(QStringLiteral("SELECT MAX(ID) FROM \"票据查询_T\"")).toLongLong();
  EXPECT_EQ(stored(id, QStringLiteral("收款人")), QStringLiteral("张三's \"公司\""));
  EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("金额")).toDouble(), 1234.5);
  EXPECT_EQ(stored(id, QStringLiteral("日期")), QStringLiteral("2024-05-06"));
  EXPECT_TRUE(stored(id, QStringLiteral("小写")).isNull()); // an empty amount is Null, not 0
  delete form;
  form = nullptr;

  // Opened on that record from the query window: loaded, then saved over.
  test::FakeOpener opener;
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  openForm();
  EXPECT_TRUE(form->BatchPrt());
  EXPECT_EQ(form->recordId(), id);
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("张三's \"公司\""));
  EXPECT_EQ(value(QStringLiteral("金额")), QStringLiteral("1234.5"));
  // A value its number column cannot hold refuses the save, naming the
  // element: nothing is written, the amount is never turned into Null.
  setValue(QStringLiteral("金额"), QStringLiteral("not a number"));
  setValue(QStringLiteral("收款人"), QStringLiteral("李四"));
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("[金额]中的“not a number”不是数字，票据没有保存！"));
  EXPECT_EQ(stored(id, QStringLiteral("收款人")), QStringLiteral("张三's \"公司\""));
  EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("金额")).toDouble(), 1234.5);
  setValue(QStringLiteral("金额"), QString());
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ASSERT_TRUE(form->Save());
  ASSERT_EQ(opener.requests().size(), 2);
  const data::OpenRequest &box = opener.requests().first();
  EXPECT_EQ(box.window, QStringLiteral("Frm公共_消息框"));
  EXPECT_EQ(box.arguments.value("Value"), QStringLiteral("选择票据数据保存类型？"));
  EXPECT_EQ(box.arguments.value("BtnNew"), QStringLiteral("新增"));
  EXPECT_EQ(box.arguments.value("BtnCover"), QStringLiteral("覆盖"));
  EXPECT_EQ(recordCount(), 1);
  EXPECT_EQ(stored(id, QStringLiteral("收款人")), QStringLiteral("李四"));
  EXPECT_TRUE(stored(id, QStringLiteral("金额")).isNull());
  EXPECT_EQ(form->events.mid(form->events.size() - 2), QStringList({"BeforeCover", "AfterCover"}));

  // New: a second row; the query window stands on it and navigation follows.
  opener.queueAnswer(QVariant(QStringLiteral("New")));
  ASSERT_TRUE(form->Save());
  EXPECT_EQ(recordCount(), 2);
  EXPECT_EQ(query.myRow(), 2);
  EXPECT_NE(form->recordId(), id);
  EXPECT_TRUE(form->commandEnabled(QStringLiteral("最前")));
  EXPECT_FALSE(form->commandEnabled(QStringLiteral("最后")));
  EXPECT_EQ(form->events.mid(form->events.size() - 2), QStringList({"BeforeNew", "AfterNew"}));

  // A box closed without an answer, or answered Close, writes nothing.
  opener.queueAnswer(QVariant(QStringLiteral("Close")));
  EXPECT_FALSE(form->Save());
  EXPECT_FALSE(form->Save()); // no answer queued: closed with the window's button
  EXPECT_EQ(recordCount(), 2);
}

// Refusals write nothing: an empty required element (named in row order, a
// drop-down judged by its Text), a cancelled Before event, a record deleted
// meanwhile.
TEST_F(BillRecordsTest, RefusalsWriteNothing) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  const qint64 bank = addElement(T, QStringLiteral("银行"), QStringLiteral("下拉框"), QRect(20, 50, 150, 24));
  setColumn(bank, QStringLiteral("M必填"), 1);
  makeTable({{QStringLiteral("收款人"), db::textType(255)}, {QStringLiteral("银行"), db::textType(255)}});
  openForm();
  setValue(QStringLiteral("收款人"), QStringLiteral("张三"));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("[银行]已设置了必填,请输入数据！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(recordCount(), 0);
  EXPECT_FALSE(form->events.contains(QStringLiteral("AfterSave")));

  form->element(QStringLiteral("银行"))->setProperty("Text", QStringLiteral("工行"));
  form->cancel << QStringLiteral("BeforeSave");
  ui.clearRecords();
  EXPECT_FALSE(form->Save());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(recordCount(), 0);
  delete form;
  form = nullptr;

  const qint64 id = addRecord({{QStringLiteral("收款人"), QStringLiteral("甲")}});
  test::FakeOpener opener;
  FakeQuery query(db(), QStringLiteral("票据管理"), T, Table);
  openForm();
  ASSERT_TRUE(form->SqlForm());
  form->element(QStringLiteral("银行"))->setProperty("Text", QStringLiteral("工行"));
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"票据查询_T\" WHERE ID = ?"), {id}));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("当前票据已被删除，无法覆盖！"));
  EXPECT_EQ(recordCount(), 0);
  EXPECT_TRUE(opener.requests().isEmpty()); // management overwrites without asking
}

// Two clerks on one record: B changes 金额 while A has the record open; A's
// save over A's own change of 金额 is refused and A's bill stays on screen.
// Once A reloads, the save goes through; a change of B's to any column,
// written by A's save or not, refuses A's cover.
TEST_F(BillRecordsTest, CoverOverAnotherClerksChangeIsRefused) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  addElement(T, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 50, 150, 24));
  makeTable({{QStringLiteral("收款人"), db::textType(255)},
             {QStringLiteral("金额"), db::columnType(db::JetType::Double)},
             {QStringLiteral("附注"), db::textType(255)}});
  const qint64 id =
      addRecord({{QStringLiteral("收款人"), QStringLiteral("甲")}, {QStringLiteral("金额"), 4.0}});
  db::Database other;
  ASSERT_TRUE(other.open(db().path(), test::accountSetPassword()));

  test::FakeOpener opener;
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  openForm();
  ASSERT_EQ(form->recordId(), id);
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE \"票据查询_T\" SET 金额 = 500 WHERE ID = ?"), {id}));
  setValue(QStringLiteral("收款人"), QStringLiteral("乙"));
  setValue(QStringLiteral("金额"), QStringLiteral("5"));
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("当前票据已被其他用户修改，无法覆盖！"));
  EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("金额")).toDouble(), 500);
  EXPECT_EQ(stored(id, QStringLiteral("收款人")), QStringLiteral("甲"));
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("乙")); // the typed bill stays

  // Saving over what this form itself stored last goes through, twice.
  query.addTable();
  RecordLoad::LoadNote(*form, db(), &query);
  setValue(QStringLiteral("收款人"), QStringLiteral("丙"));
  for (const char *payee : {"丙", "丁"}) {
    setValue(QStringLiteral("收款人"), QString::fromUtf8(payee));
    opener.queueAnswer(QVariant(QStringLiteral("Cover")));
    ASSERT_TRUE(form->Save()) << payee;
    EXPECT_EQ(stored(id, QStringLiteral("收款人")), QString::fromUtf8(payee));
  }
  // B's change of a column this save does not write refuses it too: the
  // row keeps B's bill whole.
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE \"票据查询_T\" SET 金额 = 600 WHERE ID = ?"), {id}));
  setValue(QStringLiteral("收款人"), QStringLiteral("戊"));
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("当前票据已被其他用户修改，无法覆盖！"));
  EXPECT_EQ(stored(id, QStringLiteral("收款人")), QStringLiteral("丁"));
  EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("金额")).toDouble(), 600);
  // So does B's change of a column no element shows.
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE \"票据查询_T\" SET 金额 = 4 WHERE ID = ?"), {id}));
  query.addTable();
  RecordLoad::LoadNote(*form, db(), &query);
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE \"票据查询_T\" SET 附注 = '乙改' WHERE ID = ?"), {id}));
  setValue(QStringLiteral("收款人"), QStringLiteral("戊"));
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("当前票据已被其他用户修改，无法覆盖！"));
  EXPECT_EQ(stored(id, QStringLiteral("收款人")), QStringLiteral("丁"));
}

// The designer turns 备注 into a picture, its column into one of pictures,
// while the form is open: the save is refused for the template's change,
// not as a column another program retyped.
TEST_F(BillRecordsTest, ASaveAfterTheDesignerRetypedAColumnIsToldAsTheTemplatesChange) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  addElement(T, QStringLiteral("备注"), QStringLiteral("编辑框"), QRect(20, 80, 150, 24));
  makeTable({{QStringLiteral("收款人"), db::textType(255)}, {QStringLiteral("备注"), db::textType(255)}});
  openForm();
  setValue(QStringLiteral("收款人"), QStringLiteral("张三"));
  db::Database other;
  ASSERT_TRUE(other.open(db().path(), test::accountSetPassword()));
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE 模板明细表 SET M控件类型 = '图片' WHERE 票据模板名称 = 'T' "
                                        "AND 控件名称 = '备注'")));
  ASSERT_TRUE(other.exec(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN 备注").arg(Table)));
  ASSERT_TRUE(other.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN 备注 BLOB").arg(Table)));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("票据窗口打开后，模板已在设计器中修改，票据没有保存。"
                                                  "请关闭票据窗口后重新打开再保存！"));
  EXPECT_EQ(recordCount(), 0);
}

// The designer renames 收款人 and removes 用途 while a bill form of the
// template is open: the form's save is refused (the payee would be stored
// nowhere), the message names both, and the bill stays; closing the window
// then asks before the typed bill goes.
TEST_F(BillRecordsTest, ASaveAfterTheTemplateChangedIsRefusedNamingWhatWent) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  addElement(T, QStringLiteral("用途"), QStringLiteral("编辑框"), QRect(20, 50, 150, 24));
  addElement(T, QStringLiteral("备注"), QStringLiteral("编辑框"), QRect(20, 80, 150, 24));
  makeTable({{QStringLiteral("收款人"), db::textType(255)},
             {QStringLiteral("用途"), db::textType(255)},
             {QStringLiteral("备注"), db::textType(255)}});
  openForm();
  setValue(QStringLiteral("收款人"), QStringLiteral("张三"));
  db::Database other;
  ASSERT_TRUE(other.open(db().path(), test::accountSetPassword()));
  ASSERT_TRUE(other.exec(QStringLiteral("UPDATE 模板明细表 SET 控件名称 = '付款人' WHERE 票据模板名称 = 'T' "
                                        "AND 控件名称 = '收款人'")));
  ASSERT_TRUE(
      other.exec(QStringLiteral("DELETE FROM 模板明细表 WHERE 票据模板名称 = 'T' AND 控件名称 = '用途'")));
  ASSERT_TRUE(db::renameColumn(other, Table, QStringLiteral("收款人"), QStringLiteral("付款人")));
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(ui.lastMessage().text,
            QStringLiteral("票据窗口打开后，模板已在设计器中修改（元素\"收款人\"、\"用途\"已删除或改名），"
                           "票据没有保存。请关闭票据窗口后重新打开再保存！"));
  EXPECT_EQ(recordCount(), 0);
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("张三"));

  // 是 saves again, refused again, and the window stays; 否 lets it go.
  ui.clearRecords();
  ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(ui.messageTexts().value(0), QStringLiteral("数据已修改,是否保存？"));
  EXPECT_TRUE(ui.messageTexts().value(1).startsWith(QStringLiteral("票据窗口打开后，模板已在设计器中修改")));
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("张三"));
  ui.answer(MsgAnswer::No);
  const QPointer<FrmBill_BillForm> closing = form;
  EXPECT_TRUE(form->close());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
  form = nullptr;
  EXPECT_EQ(recordCount(), 0);
}

// Bill management overwrites the bill's own record even after the query
// window went back to its first record, and never offers Cover when the
// window lists another table.
TEST_F(BillRecordsTest, CoverReachesTheBillsOwnRecordOnly) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  makeTable({{QStringLiteral("收款人"), db::textType(255)}}, true);
  const qint64 first = addRecord({{QStringLiteral("收款人"), QStringLiteral("甲")}});
  const qint64 second = addRecord({{QStringLiteral("收款人"), QStringLiteral("乙")}});
  {
    test::FakeOpener opener;
    FakeQuery query(db(), QStringLiteral("票据管理"), T, Table);
    openForm();
    setValue(QStringLiteral("收款人"), QStringLiteral("乙一"));
    ASSERT_TRUE(form->Save());
    query.setMyRow(1); // the refresh reopened the list on its first record
    setValue(QStringLiteral("收款人"), QStringLiteral("乙二"));
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(stored(first, QStringLiteral("收款人")), QStringLiteral("甲"));
    EXPECT_EQ(stored(second, QStringLiteral("收款人")), QStringLiteral("乙二"));
    EXPECT_EQ(form->events.count(QStringLiteral("BeforeCover")), 0);
    EXPECT_EQ(form->events.count(QStringLiteral("AfterCover")), 2);
    EXPECT_TRUE(opener.requests().isEmpty());
  }
  delete form;
  form = nullptr;

  // The window on this template turned to its batch-print table: a plain new bill.
  ASSERT_TRUE(db::copyTable(db(), Table, QStringLiteral("批量套打_T")));
  test::FakeOpener opener;
  FakeQuery query(db(), QStringLiteral("票据查询"), T, QStringLiteral("批量套打_T"));
  openForm();
  ASSERT_TRUE(form->Save());
  EXPECT_TRUE(opener.requests().isEmpty());
  EXPECT_EQ(recordCount(), 3);
  EXPECT_EQ(stored(second, QStringLiteral("收款人")), QStringLiteral("乙二"));
}

// Loading: the record's values, its stamp in management, and navigation by
// the record's place.
TEST_F(BillRecordsTest, LoadFillsTheBillAndStampsIt) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 130, 200, 24));
  addElement(T, QStringLiteral("用途"), QStringLiteral("编辑框"), QRect(20, 160, 200, 24));
  addElement(T, QStringLiteral("金额"), QStringLiteral("金额明细"), QRect(240, 130, 260, 40));
  addElement(T, QStringLiteral("银行"), QStringLiteral("下拉框"), QRect(20, 190, 200, 24));
  makeTable({{QStringLiteral("收款人"), db::textType(255)},
             {QStringLiteral("用途"), db::textType(255)},
             {QStringLiteral("金额"), db::columnType(db::JetType::Double)},
             {QStringLiteral("银行"), db::textType(255)}},
            true);
  addRecord({{QStringLiteral("收款人"), QStringLiteral("甲")},
             {QStringLiteral("票据号码"), QStringLiteral("A001")}});
  addRecord({{QStringLiteral("收款人"), QStringLiteral("乙")},
             {QStringLiteral("银行"), QStringLiteral("工行")},
             {QStringLiteral("金额"), 1234.5},
             {QStringLiteral("票据号码"), QStringLiteral("A002")},
             {QStringLiteral("出票"), QStringLiteral("√")},
             {QStringLiteral("作废"), QStringLiteral("√")}});
  FakeQuery query(db(), QStringLiteral("票据管理"), T, Table);
  openForm();
  setValue(QStringLiteral("用途"), QStringLiteral("left from before"));
  form->element(QStringLiteral("银行"))->setProperty("TipText", QStringLiteral("请选择"));
  form->LoadNote();
  EXPECT_EQ(value(QStringLiteral("银行")), QStringLiteral("工行"));
  EXPECT_EQ(form->element(QStringLiteral("银行"))->property("TipText").toString(), QString());
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("乙"));
  EXPECT_EQ(value(QStringLiteral("用途")), QString()); // Null empties the element
  EXPECT_EQ(value(QStringLiteral("金额")), QStringLiteral("1234.50"));
  ASSERT_TRUE(form->Mbox1());
  EXPECT_TRUE(form->Mbox1()->isVisible() || !form->isVisible());
  EXPECT_EQ(form->Mbox1()->geometry(), QRect(0, 71, 120, 120));
  // On the last of two records.
  EXPECT_TRUE(form->commandEnabled(QStringLiteral("最前")));
  EXPECT_TRUE(form->commandEnabled(QStringLiteral("上一")));
  EXPECT_FALSE(form->commandEnabled(QStringLiteral("下一")));
  EXPECT_FALSE(form->commandEnabled(QStringLiteral("最后")));
  form->show();
  test::grabWidget(form, QStringLiteral("bill_form_loaded_record_with_stamp"));

  form->navigate(QStringLiteral("最前"));
  EXPECT_EQ(query.myRow(), 1);
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("甲"));
  EXPECT_EQ(value(QStringLiteral("金额")), QString());
  EXPECT_FALSE(form->commandEnabled(QStringLiteral("上一")));
  EXPECT_TRUE(form->commandEnabled(QStringLiteral("下一")));
  EXPECT_EQ(form->events.last(), QStringLiteral("FirstButtonClick"));
}

TEST(BillRecordsLogicTest, StampStatusAndNavigation) {
  const QVariant tick(QStringLiteral("√")), empty(QStringLiteral("")), null;
  EXPECT_EQ(RecordLoad::stampStatus(tick, null, null, tick), QStringLiteral("已出票"));
  EXPECT_EQ(RecordLoad::stampStatus(empty, null, tick, null), QStringLiteral("已核销"));
  EXPECT_EQ(RecordLoad::stampStatus(null, empty, null, null), QStringLiteral("空白票"));

  using N = RecordLoad::Navigation;
  EXPECT_EQ(RecordLoad::navigation(1, 1), N{});
  EXPECT_EQ(RecordLoad::navigation(0, 0), N{});
  EXPECT_EQ(RecordLoad::navigation(3, 1), (N{false, false, true, true}));
  EXPECT_EQ(RecordLoad::navigation(3, 2), (N{true, true, true, true}));
  EXPECT_EQ(RecordLoad::navigation(3, 3), (N{true, true, false, false}));
}

TEST_F(BillRecordsTest, OneRecordDisablesAllNavigation) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24));
  makeTable({{QStringLiteral("收款人"), db::textType(255)}});
  addRecord({{QStringLiteral("收款人"), QStringLiteral("甲")}});
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  openForm();
  for (const char *c : {"最前", "上一", "下一", "最后"})
    EXPECT_FALSE(form->commandEnabled(QString::fromUtf8(c))) << c;
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("甲"));
  EXPECT_FALSE(form->Mbox1()); // no stamp outside bill management
}

// Serial numbers seed from the largest stored number of their shape, step
// after a save, step past a number taken meanwhile and never run out silently.
TEST_F(BillRecordsTest, SerialNumbersSeedStepAndNeverRepeat) {
  addSerial(QStringLiteral("编号"), QStringLiteral("NO0001"));
  makeTable({{QStringLiteral("编号"), db::textType(255)}});
  addRecord({{QStringLiteral("编号"), QStringLiteral("NO0009")}});
  addRecord({{QStringLiteral("编号"), QStringLiteral("NO0010")}});
  openForm();
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0011"));

  // Another user stores NO0011 meanwhile: the save takes NO0012 and says so.
  addRecord({{QStringLiteral("编号"), QStringLiteral("NO0011")}});
  ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(form->Save());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("编号NO0011已被使用，本票据改用编号NO0012。"));
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"票据查询_T\" WHERE \"编号\" = 'NO0012'")).toInt(),
      1);
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0012"));

  // After the save: stepped once; 新开票 leaves an unstored number alone.
  form->AutoNumber();
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0013"));
  form->NewNote();
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0013"));
  // A stored number shown again is stepped by 新开票.
  setValue(QStringLiteral("编号"), QStringLiteral("NO0012"));
  form->NewNote();
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0013"));

  // Setting off: no step after a save, but the formula still runs.
  setSetting(QStringLiteral("保存后自动编号累加1"), false);
  const int formulas = form->formulas;
  form->AutoNumber();
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0013"));
  EXPECT_EQ(form->formulas, formulas + 1);
}

TEST_F(BillRecordsTest, ARunOutSerialIsToldAndNeverStored) {
  addSerial(QStringLiteral("编号"), QStringLiteral("NO0001"));
  makeTable({{QStringLiteral("编号"), db::textType(255)}});
  addRecord({{QStringLiteral("编号"), QStringLiteral("NO9999")}});
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  openForm();
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO****"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("[编号]编号累加超过上限,请修改编号！"));
  EXPECT_FALSE(form->Save());
  EXPECT_EQ(recordCount(), 1);

  // 新开票 on a full width: the system's message, value unchanged.
  setValue(QStringLiteral("编号"), QStringLiteral("NO9999"));
  form->NewNote();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("编号累加超过上限"));
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO9999"));
}

// 新开票 resets flagged elements by kind and leaves the others.
TEST_F(BillRecordsTest, NewNoteResetsFlaggedElementsByKind) {
  addElement(T, QStringLiteral("收款人"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24),
             [](data::TemplateElement &e) { e.presetData = QStringLiteral("预置"); });
  addElement(T, QStringLiteral("备注"), QStringLiteral("编辑框"), QRect(20, 50, 150, 24),
             [](data::TemplateElement &e) { e.resetOnNewBill = 0; });
  addElement(T, QStringLiteral("时间"), QStringLiteral("日期"), QRect(20, 80, 150, 24),
             [](data::TemplateElement &e) { e.mt[7] = QStringLiteral("1"); });
  addElement(T, QStringLiteral("选中"), QStringLiteral("检查框"), QRect(20, 110, 20, 20),
             [](data::TemplateElement &e) { e.mt[2] = QStringLiteral("1"); });
  makeTable({{QStringLiteral("收款人"), db::textType(255)}});
  openForm();
  setValue(QStringLiteral("收款人"), QStringLiteral("张三"));
  setValue(QStringLiteral("备注"), QStringLiteral("留着"));
  setValue(QStringLiteral("选中"), QStringLiteral("0"));
  ui.setNow(QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9)));
  form->NewNote();
  EXPECT_EQ(value(QStringLiteral("收款人")), QStringLiteral("预置"));
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("留着"));
  EXPECT_TRUE(value(QStringLiteral("时间")).startsWith(QStringLiteral("2024-05-06")));
  EXPECT_EQ(value(QStringLiteral("选中")), QStringLiteral("1"));
  EXPECT_EQ(form->formulas, 1);
}

// After printing: an automatic save when asked for, and each linked group
// appended to its data table once.
TEST_F(BillRecordsTest, AfterPrintSavesAndAppendsEachGroupOnce) {
  auto linked = [&](const QString &name, const QString &table, const QString &column, const QString &group,
                    const QString &saveMode, int y) {
    addElement(T, name, QStringLiteral("编辑框"), QRect(20, y, 150, 24), [&](data::TemplateElement &e) {
      e.linkTable = table;
      e.linkColumn = column;
      e.group = group;
      e.mt[9] = saveMode;
    });
  };
  linked(QStringLiteral("收款人"), QStringLiteral("单位"), QStringLiteral("名称"), QStringLiteral("1"), "2",
         20);
  linked(QStringLiteral("账号"), QStringLiteral("单位"), QStringLiteral("账号"), QStringLiteral("1"), "2",
         50);
  linked(QStringLiteral("付款人"), QStringLiteral("单位"), QStringLiteral("名称"), QStringLiteral("2"), "2",
         80);
  linked(QStringLiteral("手动"), QStringLiteral("单位"), QStringLiteral("名称"), QStringLiteral("3"), "1",
         110);
  linked(QStringLiteral("外表"), QStringLiteral("未登记"), QStringLiteral("名称"), QStringLiteral("1"), "2",
         140);
  makeTable({{QStringLiteral("收款人"), db::textType(255)}});
  ASSERT_TRUE(
      db::createTable(db(), db::TableDef(QStringLiteral("资料表_单位"),
                                         {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                          {QStringLiteral("名称"), db::textType(255)},
                                          {QStringLiteral("账号"), db::textType(255)}})));
  ASSERT_TRUE(
      db::createTable(db(), db::TableDef(QStringLiteral("资料表_未登记"),
                                         {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                          {QStringLiteral("名称"), db::textType(255)}})));
  for (const char *c : {"名称", "账号"})
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\") VALUES (?, ?)"),
                          {QStringLiteral("单位"), QString::fromUtf8(c)}));
  setSetting(QStringLiteral("打印后自动保存票据"), true);
  openForm();
  setValue(QStringLiteral("收款人"), QStringLiteral("O'Brien \"甲\""));
  setValue(QStringLiteral("账号"), QStringLiteral("622"));
  setValue(QStringLiteral("付款人"), QStringLiteral("乙"));
  setValue(QStringLiteral("手动"), QStringLiteral("丙"));
  setValue(QStringLiteral("外表"), QStringLiteral("丁"));
  form->setModified(true);
  form->AfterPrintSave();
  EXPECT_EQ(recordCount(), 1);
  EXPECT_FALSE(form->isModified());
  const auto rows = db().select(QStringLiteral("SELECT \"名称\", \"账号\" FROM \"资料表_单位\" ORDER BY ID"));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2); // group 3 saves by hand only
  EXPECT_EQ(rows->value(0, 0), QStringLiteral("O'Brien \"甲\""));
  EXPECT_EQ(rows->value(0, 1), QStringLiteral("622"));
  EXPECT_EQ(rows->value(1, 0), QStringLiteral("乙"));
  EXPECT_TRUE(rows->value(1, 1).isNull());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_未登记\"")).toInt(), 0);

  // Printed again: equal rows are not added; a changed value is.
  setSetting(QStringLiteral("打印后自动保存票据"), false);
  form->AfterPrintSave();
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_单位\"")).toInt(), 2);
  EXPECT_EQ(recordCount(), 1);
  setValue(QStringLiteral("账号"), QStringLiteral("623"));
  form->AfterPrintSave();
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"资料表_单位\"")).toInt(), 3);
}

// Each kind writes what its column can hold, pictures by their rule, and
// loading gives pictures back by path or by the record's bytes.
TEST_F(BillRecordsTest, ValuesFollowTheirKindAndPicturesTheirRule) {
  // Stored bytes are embedded pictures (MT5 1).
  auto picture = [&](const QString &name, const char *mt6, int y) {
    addElement(T, name, QStringLiteral("图片"), QRect(300, y, 40, 40), [&](data::TemplateElement &e) {
      e.mt[4] = QStringLiteral("1");
      e.mt[5] = QString::fromUtf8(mt6);
    });
  };
  addElement(T, QStringLiteral("说明"), QStringLiteral("标签"), QRect(20, 20, 100, 20),
             [](data::TemplateElement &e) { e.mt[8] = QStringLiteral("1"); });
  addElement(T, QStringLiteral("标题"), QStringLiteral("标签"), QRect(20, 50, 100, 20));
  addElement(T, QStringLiteral("时间"), QStringLiteral("日期"), QRect(20, 80, 150, 24));
  addElement(T, QStringLiteral("明细"), QStringLiteral("表格"), QRect(20, 110, 200, 80));
  picture(QStringLiteral("链接图"), "1", 20);
  picture(QStringLiteral("嵌入图"), "1", 70);
  picture(QStringLiteral("模板图"), "1", 120);
  picture(QStringLiteral("不存图"), "0", 170);
  const db::ColumnType blob = db::columnType(db::JetType::Binary);
  makeTable({{QStringLiteral("说明"), db::columnType(db::JetType::Double)},
             {QStringLiteral("标题"), db::textType(255)},
             {QStringLiteral("时间"), db::textType(255)},
             {QStringLiteral("明细"), db::columnType(db::JetType::Memo)},
             {QStringLiteral("链接图"), blob},
             {QStringLiteral("嵌入图"), blob},
             {QStringLiteral("模板图"), blob},
             {QStringLiteral("不存图"), blob}},
            true);
  const qint64 id = addRecord({{QStringLiteral("标题"), QStringLiteral("旧标题")},
                               {QStringLiteral("模板图"), QByteArray("OLD")},
                               {QStringLiteral("不存图"), QByteArray("KEEP")}});
  QImage dot(4, 4, QImage::Format_RGB32);
  dot.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
  }
  const QString file = folder.write(QStringLiteral("dot.png"), png);

  FakeQuery query(db(), QStringLiteral("票据管理"), T, Table);
  openForm();
  setValue(QStringLiteral("说明"), QStringLiteral("abc"));
  setValue(QStringLiteral("标题"), QStringLiteral("新标题"));
  QObject *time = form->element(QStringLiteral("时间"));
  time->setProperty("DateStyle", 4);
  setValue(QStringLiteral("时间"), QStringLiteral("2024-05-06 14:03:09"));
  QObject *grid = form->element(QStringLiteral("明细"));
  grid->setProperty("GridValue", QStringLiteral("1;1:甲|2;1:乙"));
  QObject *linked = form->element(QStringLiteral("链接图"));
  linked->setProperty("Embed", 0);
  linked->setProperty("FilePath", file);
  QObject *embedded = form->element(QStringLiteral("嵌入图"));
  embedded->setProperty("Embed", 1);
  embedded->setProperty("FilePath", file);
  form->element(QStringLiteral("模板图"))->setProperty("FilePath", QStringLiteral("嵌入图片"));
  form->element(QStringLiteral("不存图"))->setProperty("FilePath", file);
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(form->Save()); // not a number: refused, never stored as Null
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("[说明]中的“abc”不是数字，票据没有保存！"));
  EXPECT_TRUE(stored(id, QStringLiteral("链接图")).isNull()); // nothing was written
  setValue(QStringLiteral("说明"), QStringLiteral("１２.5"));
  ASSERT_TRUE(form->Save());

  EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("说明")).toDouble(), 12.5);
  EXPECT_EQ(stored(id, QStringLiteral("标题")), QStringLiteral("旧标题")); // MT9 not 1
  EXPECT_EQ(stored(id, QStringLiteral("时间")),
            QStringLiteral("2024-05-06")); // a month-day date keeps its year
  EXPECT_EQ(stored(id, QStringLiteral("明细")), grid->property("GridValue").toString());
  EXPECT_EQ(stored(id, QStringLiteral("链接图")).toString(), file);
  EXPECT_EQ(stored(id, QStringLiteral("嵌入图")).toByteArray(), png);
  EXPECT_EQ(stored(id, QStringLiteral("模板图")).toByteArray(), QByteArray("OLD")); // no template bytes
  EXPECT_EQ(stored(id, QStringLiteral("不存图")).toByteArray(), QByteArray("KEEP"));

  // Loaded again: the path to the linked picture, the bytes to the embedded one.
  linked->setProperty("FilePath", QString());
  embedded->setProperty("ImageStream", QByteArray());
  query.addTable();
  form->LoadNote();
  EXPECT_EQ(linked->property("FilePath").toString(), file);
  EXPECT_EQ(embedded->property("ImageStream").toByteArray(), png);
}

namespace {

QString rowAsStored(db::Database &db, qint64 id) {
  return test::rowAsStored(db, Table, id);
}

} // namespace

// A stored bill opened and saved over untouched keeps its dates (the
// designer's 预置系统时间 and a running clock included) and its number; a new
// bill still takes today and the next number.
TEST_F(BillRecordsTest, AStoredBillKeepsItsDatesAndNumberANewOneTakesTodayAndTheNext) {
  ui.setNow(QDateTime(QDate(2026, 12, 18), QTime(9, 30, 0)));
  setSetting(QStringLiteral("保存后自动编号累加1"), true);
  auto date = [&](const QString &name, const char *style, const char *format, const char *clock, int y) {
    addElement(T, name, QStringLiteral("日期"), QRect(20, y, 260, 24), [&](data::TemplateElement &e) {
      e.mt[0] = QString::fromUtf8(style);
      e.mt[2] = QString::fromUtf8(format);
      e.mt[4] = QStringLiteral("60,60,60,60,60,60");
      e.mt[7] = QStringLiteral("1");
      e.mt[8] = QString::fromUtf8(clock);
    });
  };
  date(QStringLiteral("开票日期"), "2", "yyyy年MM月dd日", "0", 50);
  date(QStringLiteral("时钟"), "5", "yyyy年MM月dd日", "1", 80);
  date(QStringLiteral("自定"), "20", "yyyy-MM-dd hh:mm:ss", "1", 110);
  addSerial(QStringLiteral("编号"), QStringLiteral("NO0001"));
  const db::ColumnType when = db::columnType(db::JetType::DateTime);
  makeTable({{QStringLiteral("开票日期"), when},
             {QStringLiteral("时钟"), when},
             {QStringLiteral("自定"), when},
             {QStringLiteral("编号"), db::textType(255)}});
  const qint64 id = addRecord({{QStringLiteral("开票日期"), QStringLiteral("2025-03-04")},
                               {QStringLiteral("时钟"), QStringLiteral("2025-03-04 08:07:06")},
                               {QStringLiteral("自定"), QStringLiteral("2020-02-29 23:59:59")},
                               {QStringLiteral("编号"), QStringLiteral("NO0001")}});
  const QString before = rowAsStored(db(), id);
  {
    test::FakeOpener opener;
    FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
    openForm();
    form->show();
    QTest::qWait(1200); // a clock left running would have stepped by now
    EXPECT_EQ(value(QStringLiteral("开票日期")), QStringLiteral("2025-03-04"));
    EXPECT_EQ(value(QStringLiteral("时钟")), QStringLiteral("2025-03-04 08:07:06"));
    EXPECT_EQ(value(QStringLiteral("自定")), QStringLiteral("2020-02-29 23:59:59"));
    EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0001"));
    opener.queueAnswer(QVariant(QStringLiteral("Cover")));
    ui.answer(MsgAnswer::Ok);
    form->saveCommand();
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(rowAsStored(db(), id), before);
    EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0001")); // a cover steps no number

    // Saved as a new record, the bill shows that record from then on: it
    // keeps the number it was stored with, and a later cover changes nothing.
    opener.queueAnswer(QVariant(QStringLiteral("New")));
    ui.answer(MsgAnswer::Ok); // the number in use is told and replaced
    ui.answer(MsgAnswer::Ok);
    form->saveCommand();
    EXPECT_EQ(recordCount(), 2);
    const qint64 added = db().scalar(QStringLiteral("SELECT MAX(ID) FROM \"票据查询_T\"")).toLongLong();
    EXPECT_EQ(
        value(QStringLiteral("编号")),
        db().scalar(QStringLiteral("SELECT 编号 FROM \"票据查询_T\" WHERE ID = ?"), {added}).toString());
    const QString addedRow = rowAsStored(db(), added);
    opener.queueAnswer(QVariant(QStringLiteral("Cover")));
    ui.answer(MsgAnswer::Ok);
    form->saveCommand();
    EXPECT_EQ(rowAsStored(db(), added), addedRow);
    EXPECT_FALSE(form->isModified());
  }
  delete form;
  form = nullptr;

  openForm();
  form->show();
  EXPECT_EQ(value(QStringLiteral("开票日期")), QStringLiteral("2026-12-18 09:30:00"));
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0003"));
  ui.answer(MsgAnswer::Ok);
  form->saveCommand();
  EXPECT_EQ(recordCount(), 3);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 开票日期 || ' ' || 编号 FROM \"票据查询_T\" WHERE ID = "
                                       "(SELECT MAX(ID) FROM \"票据查询_T\")")),
            QStringLiteral("2026-12-18 NO0003"));
  EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0004"));
}

// Every date style stores the date it shows, so that the bill reopens
// showing the same: the styles without a time of day the whole date (a
// month-day date keeps its year), the year-to-second style and a custom
// pattern with a time of day the date and time.
TEST_F(BillRecordsTest, EveryDateStyleReopensAsItWasSaved) {
  struct Case {
    const char *style, *format, *typed, *stored;
  };
  const Case cases[] = {
      {"0", "", "2024-01-10 10:11:12", "2024-01-10"},
      {"1", "", "2024-03-15", "2024-03-15"},
      {"2", "", "2024-03-15 10:11:12", "2024-03-15"},
      {"3", "", "2024-03-15", "2024-03-15"},
      {"4", "", "2020-02-29 10:11:12", "2020-02-29"},
      {"5", "", "2024-03-05 08:07:06", "2024-03-05 08:07:06"},
      {"6", "", "2024-03-21", "2024-03-21"},
      {"7", "", "2024-10-30", "2024-10-30"},
      {"8", "", "2024-12-20", "2024-12-20"},
      {"20", "yyyy年MM月dd日", "2024-03-15 10:11:12", "2024-03-15"},
      {"20", "yyyy-MM-dd hh:mm:ss", "2024-03-15 10:11:12", "2024-03-15 10:11:12"},
  };
  QList<db::ColumnDef> columns;
  int n = 0;
  for (const Case &c : cases) {
    const QString name = QStringLiteral("D%1").arg(++n);
    addElement(T, name, QStringLiteral("日期"), QRect(20, 20 + 26 * n, 300, 24),
               [&](data::TemplateElement &e) {
                 e.mt[0] = QString::fromUtf8(c.style);
                 e.mt[2] = QString::fromUtf8(c.format);
                 e.mt[4] = QStringLiteral("40,40,40,40,40,40");
               });
    columns << db::ColumnDef(name, db::columnType(db::JetType::DateTime));
  }
  makeTable(columns);
  openForm();
  QStringList shown;
  n = 0;
  for (const Case &c : cases) {
    const QString name = QStringLiteral("D%1").arg(++n);
    setValue(name, QString::fromUtf8(c.typed));
    shown << form->element(name)->property("Text").toString();
  }
  ASSERT_TRUE(form->Save());
  delete form;
  form = nullptr;
  const qint64 id = db().scalar(QStringLiteral("SELECT MAX(ID) FROM \"票据查询_T\"")).toLongLong();

  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  openForm();
  n = 0;
  for (const Case &c : cases) {
    const QString name = QStringLiteral("D%1").arg(++n);
    SCOPED_TRACE(c.style + std::string(" ") + c.format);
    EXPECT_EQ(stored(id, name).toString(), QString::fromUtf8(c.stored));
    EXPECT_EQ(form->element(name)->property("Text").toString(), shown.at(n - 1));
  }
}

// Older rows a clerk cannot type: Null numbers, amount, mark, list and
// text, a grid string naming few cells and picture bytes of the record's
// own. Each is shown as stored (an empty list or text field shows its
// prompt, cells not named are empty whatever the last record held) and an
// untouched cover writes every column back byte for byte.
TEST_F(BillRecordsTest, UntouchedCoversWriteRecordsBackAsStored) {
  addElement(T, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 20, 150, 24),
             [](data::TemplateElement &e) {
               e.mt[0] = QStringLiteral("11"); // a number
               e.mt[7] = QStringLiteral("0");  // 0 shown as 0
             });
  addElement(T, QStringLiteral("小写"), QStringLiteral("金额明细"), QRect(20, 50, 260, 40));
  addElement(T, QStringLiteral("选中"), QStringLiteral("检查框"), QRect(20, 100, 20, 20),
             [](data::TemplateElement &e) { e.mt[2] = QStringLiteral("1"); });
  addElement(T, QStringLiteral("银行"), QStringLiteral("下拉框"), QRect(20, 130, 150, 24),
             [](data::TemplateElement &e) { e.mt[11] = QStringLiteral("请选择"); });
  addElement(T, QStringLiteral("明细"), QStringLiteral("表格"), QRect(20, 160, 240, 80));
  addElement(T, QStringLiteral("联系"), QStringLiteral("编辑框"), QRect(20, 250, 150, 24),
             [](data::TemplateElement &e) { e.mt[11] = QStringLiteral("请填写"); });
  addElement(T, QStringLiteral("图"), QStringLiteral("图片"), QRect(300, 20, 40, 40),
             [](data::TemplateElement &e) {
               e.mt[0] = QStringLiteral("嵌入图片");
               e.mt[4] = QStringLiteral("1");
               e.mt[5] = QStringLiteral("1");
               e.image = QByteArray("TEMPLATE");
             });
  makeTable({{QStringLiteral("金额"), db::columnType(db::JetType::Double)},
             {QStringLiteral("小写"), db::columnType(db::JetType::Double)},
             {QStringLiteral("选中"), db::textType(255)},
             {QStringLiteral("银行"), db::textType(255)},
             {QStringLiteral("明细"), db::columnType(db::JetType::Memo)},
             {QStringLiteral("联系"), db::textType(255)},
             {QStringLiteral("图"), db::columnType(db::JetType::Binary)}});
  const qint64 older = addRecord(
      {{QStringLiteral("明细"), QStringLiteral("1;1:88.50")}, {QStringLiteral("图"), QByteArray("RECORD")}});
  const qint64 typed = addRecord({{QStringLiteral("金额"), 0},
                                  {QStringLiteral("小写"), 12.5},
                                  {QStringLiteral("选中"), QStringLiteral("0")},
                                  {QStringLiteral("银行"), QStringLiteral("工行")},
                                  {QStringLiteral("明细"), QStringLiteral("1;1:甲|2;2:乙|3;3:丙")},
                                  {QStringLiteral("联系"), QStringLiteral("李四")}});
  const QString olderRow = rowAsStored(db(), older), typedRow = rowAsStored(db(), typed);

  test::FakeOpener opener;
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  QObject *bank = nullptr, *grid = nullptr, *picture = nullptr;
  const auto coverUntouched = [&](qint64 id, const QString &row) {
    opener.queueAnswer(QVariant(QStringLiteral("Cover")));
    ui.answer(MsgAnswer::Ok);
    form->saveCommand();
    EXPECT_EQ(rowAsStored(db(), id), row);
  };
  openForm();
  form->show();
  bank = form->element(QStringLiteral("银行"));
  grid = form->element(QStringLiteral("明细"));
  picture = form->element(QStringLiteral("图"));
  EXPECT_EQ(value(QStringLiteral("银行")), QStringLiteral("工行"));
  auto *contact = qobject_cast<STextBox *>(form->element(QStringLiteral("联系")));
  ASSERT_TRUE(contact);
  EXPECT_EQ(contact->editBox()->toPlainText(), QStringLiteral("李四")); // not the prompt
  coverUntouched(typed, typedRow);

  form->navigate(QStringLiteral("上一"));
  ASSERT_EQ(query.myRow(), 1);
  EXPECT_EQ(picture->property("ImageStream").toByteArray(), QByteArray("RECORD"));
  EXPECT_EQ(bank->property("TipText").toString(), QStringLiteral("请选择"));
  ComboTextBox *bankBox = qobject_cast<SComboBox *>(bank)->textBox();
  ASSERT_TRUE(bankBox);
  EXPECT_EQ(bankBox->text(), QStringLiteral("请选择"));                   // the grey prompt
  EXPECT_EQ(contact->editBox()->toPlainText(), QStringLiteral("请填写")); // not the last record's 李四
  auto *cells = qobject_cast<SGrid *>(grid);
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->CellValue(1, 1), QStringLiteral("88.50"));
  EXPECT_EQ(cells->CellValue(2, 2) + cells->CellValue(3, 3), QString()); // not the last record's 乙, 丙
  coverUntouched(older, olderRow);

  // An edit writes what was edited, and only that.
  setValue(QStringLiteral("金额"), QStringLiteral("7"));
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ui.answer(MsgAnswer::Ok);
  form->saveCommand();
  EXPECT_DOUBLE_EQ(stored(older, QStringLiteral("金额")).toDouble(), 7);
  EXPECT_EQ(stored(older, QStringLiteral("图")).toByteArray(), QByteArray("RECORD"));
  EXPECT_TRUE(stored(older, QStringLiteral("选中")).isNull());
  EXPECT_TRUE(stored(older, QStringLiteral("小写")).isNull());

  // Saved as a new bill, the picture shown is the record's.
  opener.queueAnswer(QVariant(QStringLiteral("New")));
  ui.answer(MsgAnswer::Ok);
  form->saveCommand();
  ASSERT_EQ(recordCount(), 3);
  EXPECT_EQ(stored(form->recordId(), QStringLiteral("图")).toByteArray(), QByteArray("RECORD"));
}
