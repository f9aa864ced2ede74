#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/links/association_scheme.h"
#include "bill/links/frm_bill_association_schemes.h"
#include "elements/element.h"
#include "elements/text/combo_box.h"
#include "platform/controls/command_bars.h"
#include "platform/db/schema.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/template_rows_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTableWidget>

using namespace tq;
using namespace tq::bill;

namespace {

const QString Src = QStringLiteral("付款单");
const QString Dst = QStringLiteral("收款单");
const QString Unit = QStringLiteral("单位");

QByteArray png(QColor colour) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QPen(colour, 4));
  p.drawEllipse(4, 4, 52, 32);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A source bill whose template events are recorded; those in `cancel` cancel.
class RecordingForm : public FrmBill_BillForm {
public:
  using FrmBill_BillForm::FrmBill_BillForm;
  bool MyCode(const QString &procedure, const QString &) override {
    if (procedure != QStringLiteral("Change")) // each element's own code as values are set
      events << procedure;
    return cancel.contains(procedure);
  }
  QStringList events, cancel;
};

class AssociatedBillsTest : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    registerBillWindows();
    addTemplate(Src, 210, 99);
    addTemplate(Dst, 210, 99);
    addTemplate(QStringLiteral("甲单"), 210, 99);
    QList<db::ColumnDef> defs{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                              {QStringLiteral("名称"), db::textType(255)},
                              {QStringLiteral("账号"), db::textType(255)}};
    ASSERT_TRUE(db::createTable(db(), db::TableDef(QStringLiteral("资料表_单位"), defs)));
    for (const char *c : {"名称", "账号"})
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\") VALUES (?, ?)"),
                            {Unit, QString::fromUtf8(c)}));
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO \"资料表_单位\" (\"名称\", \"账号\") VALUES ('甲公司', '6222')")));
    rowId = db().lastInsertId();

    const auto linked = [&](const QString &t, const QString &name, const QString &kind, const QString &column,
                            int y) {
      return addElement(t, name, kind, QRect(20, y, 180, 24), [&](data::TemplateElement &e) {
        e.linkTable = Unit;
        e.linkColumn = column;
        e.group = QStringLiteral("1");
        e.mt[0] = QStringLiteral("0");
      });
    };
    linked(Src, QStringLiteral("收款人"), QStringLiteral("下拉框"), QStringLiteral("名称"), 20);
    addElement(Src, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 50, 180, 24));
    addElement(Src, QStringLiteral("印章"), QStringLiteral("图片"), QRect(220, 20, 60, 40),
               [&](data::TemplateElement &e) {
                 e.mt[0] = QStringLiteral("嵌入图片");
                 e.mt[4] = QStringLiteral("1");
                 e.image = stamp;
               });
    addElement(Src, QStringLiteral("分隔"), QStringLiteral("直线"), QRect(20, 90, 180, 2));
    linked(Dst, QStringLiteral("付款方"), QStringLiteral("下拉框"), QStringLiteral("名称"), 20);
    linked(Dst, QStringLiteral("付款账号"), QStringLiteral("编辑框"), QStringLiteral("账号"), 50);
    addElement(Dst, QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 80, 180, 24));
    addElement(Dst, QStringLiteral("章"), QStringLiteral("图片"), QRect(220, 20, 60, 40));
    addElement(Dst, QStringLiteral("按钮1"), QStringLiteral("按钮"), QRect(220, 80, 60, 24));
  }
  void TearDown() override {
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  RecordingForm *openSource() {
    auto *form = new RecordingForm(Src);
    EXPECT_TRUE(form->Load());
    form->resize(700, 400);
    form->MyShow();
    return form;
  }
  static QObject *el(FrmBill_BillForm *f, const QString &name) { return f->element(name); }
  static QString value(FrmBill_BillForm *f, const QString &name) {
    return f->element(name)->property("Value").toString();
  }
  QList<FrmBill_BillForm *> associatedBills() const {
    QList<FrmBill_BillForm *> out;
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      if (w->CreatNew())
        out << w;
    return out;
  }
  void scheme(const QList<AssociationScheme::Pair> &pairs, const QString &target = Dst) {
    AssociationScheme s(db(), Src);
    ASSERT_TRUE(s.replace(target, pairs)) << s.lastError().toStdString();
  }
  int schemeRows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"关联方案\"")).toInt(); }

  QByteArray stamp = png(Qt::red);
  qint64 rowId = 0;
};

} // namespace

// 生成票据: a second bill on the associated template holds the paired values,
// the picture's bytes and the whole group of the chosen data-table row.
TEST_F(AssociatedBillsTest, GeneratingOpensASecondBillFilledFromThisOne) {
  RecordingForm *source = openSource();
  EXPECT_TRUE(source->relationMenu().isEmpty());
  scheme({{QStringLiteral("收款人"), QStringLiteral("付款方")},
          {QStringLiteral("金额"), QStringLiteral("金额")},
          {QStringLiteral("印章"), QStringLiteral("章")}});
  {
    // The editor closed with OK refreshes the lists.
    test::FakeOpener opener;
    opener.queueAnswer(QVariant(true));
    source->SetAssociations();
    ASSERT_EQ(opener.requests().size(), 1);
    EXPECT_EQ(opener.requests()[0].window, QStringLiteral("Frm票据打印_关联方案"));
    EXPECT_EQ(opener.requests()[0].caption, QStringLiteral("关联方案 - 付款单"));
  }
  ASSERT_EQ(source->relationMenu().size(), 1);
  const CommandItem entry = source->relationMenu().first();
  EXPECT_EQ(entry.id, 2201);
  EXPECT_EQ(entry.caption, Dst);

  el(source, QStringLiteral("收款人"))->setProperty("Value", QStringLiteral("甲公司"));
  el(source, QStringLiteral("收款人"))->setProperty("ID_Click", QString::number(rowId));
  el(source, QStringLiteral("金额"))->setProperty("Value", QStringLiteral("1234.5"));
  source->relationEntryChosen(entry.data);
  EXPECT_EQ(source->events,
            (QStringList{QStringLiteral("Form_Activate"), QStringLiteral("BeforeCreatNewNote")}));

  ASSERT_EQ(associatedBills().size(), 1);
  FrmBill_BillForm *bill = associatedBills().first();
  EXPECT_EQ(bill->templateName(), Dst);
  EXPECT_EQ(bill->windowTitle(), QStringLiteral("票据打印 - 收款单"));
  EXPECT_EQ(value(bill, QStringLiteral("付款方")), QStringLiteral("甲公司"));
  EXPECT_EQ(value(bill, QStringLiteral("付款账号")), QStringLiteral("6222")); // unpaired, from the row
  EXPECT_EQ(value(bill, QStringLiteral("金额")), value(source, QStringLiteral("金额")));
  EXPECT_EQ(el(bill, QStringLiteral("章"))->property("ImageStream").toByteArray(), stamp);
  test::grabWidget(bill, QStringLiteral("associated_bill"));

  // The hand-over is used once: the editor's OK later fills nothing again.
  el(bill, QStringLiteral("金额"))->setProperty("Value", QStringLiteral("9"));
  bill->FillNewData();
  EXPECT_EQ(value(bill, QStringLiteral("金额")), QStringLiteral("9"));
  // The source bill stays as it was.
  EXPECT_EQ(value(source, QStringLiteral("金额")), QStringLiteral("1234.5"));
}

// A drop-down that was not chosen from the row, or no longer shows its
// value, hands over its plain value; of two pairs into one target the
// later wins.
TEST_F(AssociatedBillsTest, PlainValuesWhenTheRowDoesNotCarry) {
  addElement(Src, QStringLiteral("备注"), QStringLiteral("编辑框"), QRect(20, 120, 180, 24));
  scheme({{QStringLiteral("收款人"), QStringLiteral("付款方")},
          {QStringLiteral("金额"), QStringLiteral("付款账号")},
          {QStringLiteral("备注"), QStringLiteral("付款账号")}});
  RecordingForm *source = openSource();
  el(source, QStringLiteral("备注"))->setProperty("Value", QStringLiteral("后者"));
  struct Case {
    const char *what;
    QString idClick, shown;
  };
  for (const Case &c :
       {Case{"no row chosen", QStringLiteral("-1"), QStringLiteral("甲公司")},
        Case{"value changed after the choice", QString::number(rowId), QStringLiteral("乙公司")}}) {
    el(source, QStringLiteral("收款人"))->setProperty("Value", c.shown);
    el(source, QStringLiteral("收款人"))->setProperty("ID_Click", c.idClick);
    source->CreateRelationNote(Dst);
    FrmBill_BillForm *bill = associatedBills().last();
    EXPECT_EQ(value(bill, QStringLiteral("付款方")), c.shown) << c.what;
    EXPECT_EQ(value(bill, QStringLiteral("付款账号")), QStringLiteral("后者")) << c.what;
  }
  EXPECT_EQ(associatedBills().size(), 2);
}

// Nothing opens when the template code cancels, when the entry's template
// is gone (told), or when a paired picture file is missing (told); an
// entry named like a command opens its bill and never runs the command.
TEST_F(AssociatedBillsTest, EntriesThatOpenNothingAndEntriesNamedLikeCommands) {
  addElement(Src, QStringLiteral("外图"), QStringLiteral("图片"), QRect(300, 20, 60, 40));
  const QString file = folder.path() + QStringLiteral("/外图.png");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png(Qt::blue));
  }
  const qint64 outer =
      db().scalar(QStringLiteral("SELECT \"模板明细ID\" FROM \"模板明细表\" WHERE \"控件名称\" = '外图'"))
          .toLongLong();
  setColumn(outer, QStringLiteral("MT1"), file);
  addTemplate(QStringLiteral("保存"), 210, 99);
  addElement(QStringLiteral("保存"), QStringLiteral("金额"), QStringLiteral("编辑框"),
             QRect(20, 20, 180, 24));
  scheme({{QStringLiteral("金额"), QStringLiteral("金额")}}, QStringLiteral("保存"));
  scheme({{QStringLiteral("外图"), QStringLiteral("章")}});
  RecordingForm *source = openSource();
  ASSERT_EQ(source->relationMenu().size(), 2);

  source->cancel << QStringLiteral("BeforeCreatNewNote");
  source->relationEntryChosen(QVariant(Dst));
  EXPECT_TRUE(associatedBills().isEmpty());
  source->cancel.clear();

  ASSERT_TRUE(QFile::remove(file));
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  source->CreateRelationNote(Dst);
  source->CreateRelationNote(QStringLiteral("已删除"));
  EXPECT_EQ(ui.messageTexts(), (QStringList{QStringLiteral("\"外图\"图片路径出错，请检查！"),
                                            QStringLiteral("票据模板\"已删除\"不存在！")}));
  EXPECT_TRUE(associatedBills().isEmpty());

  // A target kept under 票据管理 is refused as the gallery refuses it: its
  // bills are made there, each with a registered number.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称) VALUES ('保存')")));
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  source->CreateRelationNote(QStringLiteral("保存"));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("模板\"保存\"已设置了票据管理！")});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
  EXPECT_TRUE(associatedBills().isEmpty());
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 票据账户")));

  // An associated bill is a bill: without 票据打印 none opens, and the
  // refusal names the right as the bill form's does.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = 0")));
  ui.clearRecords();
  ui.answer(MsgAnswer::Ok);
  source->CreateRelationNote(QStringLiteral("保存"));
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("用户\"系统管理员\"没有\"票据打印\"权限！")});
  EXPECT_TRUE(associatedBills().isEmpty());
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据打印 = -1")));

  // Dispatched as the bars do: entries by their id, commands by caption.
  CommandDispatcher commands;
  int saves = 0;
  commands.on(QStringLiteral("保存"), [&] { ++saves; });
  commands.onId(2201, [&](const QString &, const QVariant &data) { source->relationEntryChosen(data); });
  const CommandItem entry = source->relationMenu().at(0);
  ASSERT_EQ(entry.caption, QStringLiteral("保存"));
  commands.dispatch(entry.id, entry.caption, entry.data);
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(associatedBills().size(), 1);
  EXPECT_EQ(associatedBills().first()->templateName(), QStringLiteral("保存"));
}

// The editor: creates a scheme without asking, refuses a picture paired
// with a non-picture and stays open with the pairs, asks before it
// replaces, and deletes a scheme.
TEST_F(AssociatedBillsTest, EditorCreatesRefusesReplacesAndDeletes) {
  FrmBill_AssociationSchemes dialog(db(), Src);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关联方案 - 付款单"));
  EXPECT_EQ(dialog.LblOld->text(), Src);
  EXPECT_EQ(dialog.ListBox1->count(), 0);
  dialog.CmbNew->OpenCombo();
  QStringList offered;
  for (int i = 0; i < dialog.CmbNew->ListCount(); ++i)
    offered << dialog.CmbNew->List(i);
  EXPECT_EQ(offered, (QStringList{QStringLiteral("收款单"), QStringLiteral("甲单")}));
  dialog.CmbNew->setValue(Dst);

  dialog.BtnAddRow_Click();
  dialog.BtnAddRow_Click();
  // The cell editor offers the elements of the column's template, no lines
  // or buttons; the header row has no editor.
  dialog.cellClicked(0, 0);
  EXPECT_TRUE(dialog.SComboBox1->isHidden());
  const auto namesIn = [&](int column) {
    dialog.cellClicked(1, column);
    dialog.SComboBox1->OpenCombo();
    QStringList names;
    for (int i = 0; i < dialog.SComboBox1->ListCount(); ++i)
      names << dialog.SComboBox1->List(i);
    return names;
  };
  EXPECT_EQ(namesIn(0),
            (QStringList{QStringLiteral("印章"), QStringLiteral("收款人"), QStringLiteral("金额")}));
  EXPECT_EQ(namesIn(1), (QStringList{QStringLiteral("付款方"), QStringLiteral("付款账号"),
                                     QStringLiteral("章"), QStringLiteral("金额")}));
  EXPECT_FALSE(dialog.SComboBox1->isHidden());
  dialog.setCell(1, 0, QStringLiteral("金额"));
  dialog.setCell(1, 1, QStringLiteral("金额"));
  dialog.setCell(2, 0, QStringLiteral("收款人")); // one cell only: not saved
  EXPECT_EQ(dialog.CreateAssociation(), FrmBill_AssociationSchemes::Saved::Written);
  EXPECT_TRUE(ui.messageTexts().isEmpty());
  EXPECT_EQ(dialog.ListBox1->count(), 1);
  EXPECT_EQ(AssociationScheme(db(), Src).pairs(Dst),
            (QList<AssociationScheme::Pair>{{QStringLiteral("金额"), QStringLiteral("金额")}}));

  // A picture with a text field: refused; OK keeps the dialog and the pairs.
  dialog.setCell(2, 0, QStringLiteral("印章"));
  dialog.setCell(2, 1, QStringLiteral("金额"));
  ui.answer(MsgAnswer::Ok);
  dialog.show();
  dialog.BtnOK_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("关联控件类型不匹配！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.DialogResult);
  EXPECT_EQ(dialog.pairRows(), 2);
  EXPECT_EQ(dialog.cell(2, 0), QStringLiteral("印章"));
  EXPECT_EQ(schemeRows(), 1);
  test::grabWidget(&dialog, QStringLiteral("association_schemes"));

  // Put right: the overwrite question; No keeps the old scheme, Yes replaces it.
  dialog.setCell(2, 1, QStringLiteral("章"));
  ui.answer(MsgAnswer::No).answer(MsgAnswer::Yes);
  EXPECT_EQ(dialog.CreateAssociation(), FrmBill_AssociationSchemes::Saved::Declined);
  EXPECT_EQ(schemeRows(), 1);
  EXPECT_EQ(dialog.CreateAssociation(), FrmBill_AssociationSchemes::Saved::Written);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("票据\"收款单\"已设置关联控件，是否覆盖？"));
  EXPECT_EQ(schemeRows(), 2);

  // Choosing the list entry loads the stored pairs.
  dialog.setCell(1, 0, QString());
  dialog.chooseListed(0);
  EXPECT_EQ(dialog.pairRows(), 2);
  EXPECT_EQ(dialog.cell(1, 0), QStringLiteral("金额"));
  EXPECT_EQ(dialog.cell(2, 1), QStringLiteral("章"));

  ui.answer(MsgAnswer::Cancel).answer(MsgAnswer::Ok);
  dialog.BtnDel_Click();
  EXPECT_EQ(schemeRows(), 2);
  dialog.BtnDel_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("确定删除关联方案\"收款单\"吗？"));
  EXPECT_EQ(schemeRows(), 0);
  EXPECT_EQ(dialog.ListBox1->count(), 0);
  EXPECT_EQ(dialog.pairRows(), 0);
  EXPECT_TRUE(dialog.DialogResult);
}

// Replacing a scheme deletes and inserts in one transaction: when an
// insert fails the old pairs are still there.
TEST_F(AssociatedBillsTest, AFailedReplaceKeepsTheOldScheme) {
  scheme({{QStringLiteral("金额"), QStringLiteral("金额")}});
  const qint64 stampId =
      db().scalar(QStringLiteral("SELECT \"模板明细ID\" FROM \"模板明细表\" WHERE \"控件名称\" = '印章'"))
          .toLongLong();
  ASSERT_TRUE(
      db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON \"关联方案\" "
                               "WHEN NEW.\"原票据控件ID\" = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(stampId)));
  AssociationScheme s(db(), Src);
  EXPECT_FALSE(s.replace(Dst, {{QStringLiteral("收款人"), QStringLiteral("付款方")},
                               {QStringLiteral("印章"), QStringLiteral("章")}}));
  EXPECT_EQ(s.pairs(Dst), (QList<AssociationScheme::Pair>{{QStringLiteral("金额"), QStringLiteral("金额")}}));
}
