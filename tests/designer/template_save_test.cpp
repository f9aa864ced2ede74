// Saving a template from the designer, opened through its registered window:
// names that clash with the record table's bill-management columns, and
// elements that swap names.
#include "data/opener.h"
#include "designer/designer_windows.h"
#include "designer/frame/designer_commands.h"
#include "designer/store/query_tables.h"
#include "designer_fixture.h"
#include "elements/text/combo_box.h"
#include "platform/controls/property_grid.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"

namespace tq::test {
namespace {

class TemplateSaveTest : public DesignerFixture {
protected:
  void TearDown() override {
    delete designer.data();
    DesignerFixture::TearDown();
  }
  // A template with its elements and record tables, as an earlier save left it.
  void makeTemplate(const QString &name, const QList<QPair<QString, QString>> &elements) {
    addBlankTemplate(name, 120, 60, 100);
    int top = 10;
    for (const auto &[element, kind] : elements) {
      add(this->element(name, element, kind, 10, top, 200, 30));
      top += 40;
    }
    db::Recordset rows;
    ASSERT_TRUE(rows.open(db(), QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"), {name}));
    QString error;
    ASSERT_TRUE(designer::SyncQueryTables(db(), name, rows, &error)) << error.toStdString();
  }
  void openDesigner(const QString &name) {
    designer::registerDesignerWindows();
    ASSERT_EQ(data::Opener::instance().open(data::OpenRequest::forTemplate(
                  QStringLiteral("Frm票据打印_票据设计"), QStringLiteral("票据设计"), name)),
              QVariant(true));
    designer = designer::FrmBill_Designer::existing();
    ASSERT_NE(designer, nullptr);
  }
  // Renames an element through the property grid, as the clerk types it.
  void rename(const QString &from, const QString &to) {
    designer->comboBox1()->setListIndex(designer->comboBox1()->FindItem(0, from, true));
    PropertyGridModel &grid = designer->propertyGrid1()->model();
    ASSERT_EQ(grid.item(1, 1)->value.toString(), from);
    grid.commitValue(grid.item(1, 1), to);
  }
  void save() { designer->commands()->CommandBars_Execute(QStringLiteral("保存")); }
  QStringList storedNames(const QString &templateName) {
    QStringList out;
    const auto rows = db().select(
        QStringLiteral("SELECT 控件名称 FROM 模板明细表 WHERE 票据模板名称 = ? ORDER BY 模板明细ID"),
        {templateName});
    for (int i = 0; rows && i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
    return out;
  }
  QString columns(const QString &table) {
    QStringList out;
    for (const auto &c : db::columns(db(), table))
      out << c.name + QLatin1Char(':') + c.type.jetName();
    return out.join(QLatin1Char(' '));
  }

  QPointer<designer::FrmBill_Designer> designer;
};

// Bill management owns its columns of the query table: an element that
// takes such a name is refused before anything is written, and the bill's
// number keeps its leading zeros.
TEST_F(TemplateSaveTest, AnElementNamedLikeABillManagementColumnIsRefused) {
  const QString t = QStringLiteral("支票");
  makeTemplate(t, {{QStringLiteral("金额"), QStringLiteral("金额明细")},
                   {QStringLiteral("收款人"), QStringLiteral("编辑框")}});
  const QString query = QStringLiteral("票据查询_支票");
  for (const auto &[column, width] :
       {std::pair{QStringLiteral("票据号码"), 255}, {QStringLiteral("作废"), 1}})
    ASSERT_TRUE(db::addColumn(db(), query, db::ColumnDef(column, db::textType(width))));
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 票据查询_支票 (票据号码, 作废) VALUES ('0001234', '1')")));
  const QString before = columns(query);
  openDesigner(t);
  const struct {
    const char16_t *element, *newName;
  } cases[] = {{u"金额", u"票据号码"}, {u"收款人", u"作废"}};
  for (const auto &c : cases) {
    const QString newName = QString::fromUtf16(c.newName);
    SCOPED_TRACE(newName.toStdString());
    rename(QString::fromUtf16(c.element), newName);
    ui->clearRecords();
    ui->answer(MsgAnswer::Ok);
    save();
    EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("模板未能保存：模板中不能含有\"") + newName +
                                              QStringLiteral("\"控件！")});
    EXPECT_EQ(columns(query), before);
    EXPECT_EQ(columns(QStringLiteral("批量套打_支票")),
              QStringLiteral("ID:COUNTER 金额:DOUBLE 收款人:TEXT(255)"));
    EXPECT_EQ(storedNames(t), (QStringList{QStringLiteral("金额"), QStringLiteral("收款人")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 票据号码 FROM 票据查询_支票")).toString(),
              QStringLiteral("0001234"));
    EXPECT_EQ(designer->Modified, -1); // the change is still there to be mended
    rename(newName, QString::fromUtf16(c.element));
  }
}

// Two elements swap their names through a third: each row and each record
// column ends under its new name, whichever row the table holds first.
TEST_F(TemplateSaveTest, ElementsThatSwapNamesAreSaved) {
  for (const bool tmpFirst : {true, false}) {
    const QString t = tmpFirst ? QStringLiteral("甲") : QStringLiteral("乙");
    SCOPED_TRACE(t.toStdString());
    QList<QPair<QString, QString>> elements{{QStringLiteral("收款人"), QStringLiteral("编辑框")},
                                            {QStringLiteral("tmp1"), QStringLiteral("编辑框")}};
    if (tmpFirst)
      std::swap(elements[0], elements[1]);
    makeTemplate(t, elements);
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO \"票据查询_%1\" (收款人, tmp1) VALUES ('张三', '李四')").arg(t)));
    const QStringList before = storedNames(t);
    openDesigner(t);
    rename(QStringLiteral("收款人"), QStringLiteral("tmp2"));
    rename(QStringLiteral("tmp1"), QStringLiteral("收款人"));
    ui->clearRecords();
    ui->answer(MsgAnswer::Ok);
    save();
    EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("保存成功！")});
    QStringList expected = before;
    expected.replace(before.indexOf(QStringLiteral("收款人")), QStringLiteral("tmp2"));
    expected.replace(before.indexOf(QStringLiteral("tmp1")), QStringLiteral("收款人"));
    EXPECT_EQ(storedNames(t), expected);
    const auto record = db().select(QStringLiteral("SELECT tmp2, 收款人 FROM \"票据查询_%1\"").arg(t));
    ASSERT_TRUE(record && record->size() == 1);
    EXPECT_EQ(record->value(0, 0).toString(), QStringLiteral("张三"));
    EXPECT_EQ(record->value(0, 1).toString(), QStringLiteral("李四"));
    // Saved means saved: the designer closes without a question.
    EXPECT_TRUE(designer->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Two clerks design one template. A (another running copy: a connection of
// its own) adds 备注 and a bill stores a value in it; B, whose designer read
// the template before, adds its own change and saves: refused, nothing is
// dropped, A's column keeps its value.
TEST_F(TemplateSaveTest, ASaveOverAnotherClerksNewerSaveIsRefused) {
  const QString t = QStringLiteral("支票");
  makeTemplate(t, {{QStringLiteral("收款人"), QStringLiteral("编辑框")}});
  openDesigner(t);

  db::Database other;
  ASSERT_TRUE(other.open(data::Session::current().accountSetPath(), accountSetPassword()));
  {
    data::TemplateElement e = element(t, QStringLiteral("备注"), QStringLiteral("编辑框"), 10, 60, 200, 30);
    ASSERT_TRUE(e.save(other)) << other.lastError().toStdString();
    for (const char *table : {"票据查询_支票", "批量套打_支票"})
      ASSERT_TRUE(db::addColumn(other, QString::fromUtf8(table),
                                db::ColumnDef(QStringLiteral("备注"), db::textType(255))));
    ASSERT_TRUE(
        other.exec(QStringLiteral("INSERT INTO 票据查询_支票 (收款人, 备注) VALUES ('张三', '重要备注')")));
  }

  rename(QStringLiteral("收款人"), QStringLiteral("付款人"));
  ui->clearRecords();
  ui->answer(MsgAnswer::Ok);
  save();
  EXPECT_EQ(ui->messageTexts(),
            QStringList{QStringLiteral("模板未能保存：模板已被其他用户修改，请关闭后重新打开模板再修改。")});
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 备注 FROM 票据查询_支票")).toString(),
            QStringLiteral("重要备注"));
  EXPECT_EQ(storedNames(t), (QStringList{QStringLiteral("收款人"), QStringLiteral("备注")}));
  EXPECT_EQ(designer->Modified, -1); // B's change waits, to be made again on the new template
}

// Removing an element whose column holds stored bills' values asks first;
// No keeps everything, Yes drops the column.
TEST_F(TemplateSaveTest, DroppingAColumnThatHoldsValuesAsksFirst) {
  const QString t = QStringLiteral("支票");
  makeTemplate(t, {{QStringLiteral("收款人"), QStringLiteral("编辑框")},
                   {QStringLiteral("备注"), QStringLiteral("编辑框")}});
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 票据查询_支票 (收款人, 备注) VALUES ('张三', '重要备注')")));
  openDesigner(t);
  const int row = [&] {
    for (int r = 0; r < designer->RsCtl.recordCount(); ++r)
      if (designer->RsCtl.value(r, designer->RsCtl.fieldIndex(QStringLiteral("控件名称"))) ==
          QStringLiteral("备注"))
        return r;
    return -1;
  }();
  ASSERT_GE(row, 0);
  designer->RsCtl.deleteRow(row);
  designer->Modified = -1;
  const QString question =
      QStringLiteral("已保存的票据中有控件\"备注\"的数据，保存后这些数据将被删除且无法恢复。是否继续保存?");
  ui->clearRecords();
  ui->answer(MsgAnswer::No);
  save();
  EXPECT_EQ(ui->messageTexts(), QStringList{question});
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 备注 FROM 票据查询_支票")).toString(),
            QStringLiteral("重要备注"));
  ui->clearRecords();
  ui->answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  save();
  EXPECT_EQ(ui->messageTexts(), (QStringList{question, QStringLiteral("保存成功！")}));
  EXPECT_EQ(columns(QStringLiteral("批量套打_支票")), QStringLiteral("ID:COUNTER 收款人:TEXT(255)"));
}

} // namespace
} // namespace tq::test
