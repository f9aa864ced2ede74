// The stored-bill road: a template with an element of every kind, every
// date style and the settings that preset or transform a value; bills typed
// in the bill form and older rows the office's earlier version left; each
// bill opened from 票据查询, reached by 上一/下一 or opened from 票据管理,
// compared with its row, saved over untouched and closed. No byte of any
// row changes, no number steps, nothing asks. One case per record and road,
// so that the cases run side by side.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/records/bill_stamp.h"
#include "data/template_rows.h"
#include "elements/text/combo_box.h"
#include "elements/text/dropdown_window.h"
#include "library/gallery_canvas.h"
#include "platform/db/sql_name.h"
#include "query/frm_bill_query.h"
#include "roads/stored_bill_road.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

namespace tq::test {
namespace {

const QString kTemplate = QStringLiteral("全要素票");
const QString kTable = QStringLiteral("票据查询_全要素票");

QByteArray png(Qt::GlobalColor colour) {
  QImage dot(6, 6, QImage::Format_RGB32);
  dot.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  dot.save(&buffer, "PNG");
  return bytes;
}

class RoadEveryKindBill : public RoadStoredBill {
protected:
  RoadEveryKindBill() {
    templateName_ = kTemplate;
    table_ = kTable;
  }
  // The template as the designer saves it: the designer's defaults for each
  // kind (every date takes the system time), the settings changed, and its
  // record tables made from the rows.
  void addTemplate() {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    saveBlankTemplate(db, 297, 210);
    // The customers a list and a tree pick from.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE \"资料表_客户\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "\"名称\" TEXT COLLATE NOCASE, \"类别\" TEXT COLLATE NOCASE, "
                                       "\"地址\" TEXT COLLATE NOCASE)")))
        << db.lastError().toStdString();
    int catalogue = 0;
    for (const char *column : {"ID", "名称", "类别", "地址"})
      ASSERT_TRUE(
          db.exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\", \"排序\") VALUES (?, ?, ?)"),
                  {QStringLiteral("客户"), QString::fromUtf8(column), ++catalogue}))
          << db.lastError().toStdString();
    for (const char *customer : {"甲厂|工业|东街1号", "乙店|商业|西街2号", "丙行|商业|南街3号"}) {
      const QStringList v = QString::fromUtf8(customer).split(u'|');
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO \"资料表_客户\" (\"名称\", \"类别\", \"地址\") "
                                         "VALUES (?, ?, ?)"),
                          {v[0], v[1], v[2]}))
          << db.lastError().toStdString();
    }

    const auto date = [](const char *name, int style, int y, QList<QPair<const char *, QVariant>> more = {}) {
      const int parts = style == 5 ? 6 : (style == 3 || style == 4 || style == 7 || style == 8) ? 2 : 3;
      QStringList split;
      for (int i = 0; i < parts; ++i)
        split << QStringLiteral("36");
      more << qMakePair("MT1", QVariant(style)) << qMakePair("MT5", QVariant(split.join(u',')));
      return Placed{name, "日期", QRect(560, y, 400, 24), more};
    };
    const QList<Placed> elements{
        {"收款人", "编辑框", QRect(20, 20, 220, 26), {}},
        {"金额", "编辑框", QRect(20, 50, 220, 26), {{"MT1", 11}, {"MT2", "#,##0.00"}}},
        {"大写", "编辑框", QRect(20, 80, 220, 26), {{"MT1", 1}}},
        {"编号", "编辑框", QRect(20, 110, 220, 26), {{"MT1", 10}, {"M预置数据", "NO0001"}}},
        {"备注", "编辑框", QRect(20, 140, 220, 60), {{"MT1", 13}}},
        {"说明", "标签", QRect(20, 210, 220, 24), {{"M预置数据", "本票据一式两联"}, {"MT9", 1}}},
        {"联系人", "编辑框", QRect(20, 420, 220, 26), {{"MT12", "请填写联系人"}}},
        {"经办人", "编辑框", QRect(20, 450, 220, 26), {{"MT13", 1}, {"MT14", "张三"}}},
        {"客户",
         "下拉框",
         QRect(20, 480, 220, 26),
         {{"MT1", 0}, {"关联表名", "客户"}, {"关联列名", "名称"}, {"分组", "1"}}},
        {"地址",
         "编辑框",
         QRect(20, 510, 220, 26),
         {{"关联表名", "客户"}, {"关联列名", "地址"}, {"分组", "1"}}},
        {"类别",
         "下拉框",
         QRect(20, 540, 220, 26),
         {{"MT1", 0}, {"MT9", 1}, {"MT10", "类别"}, {"关联表名", "客户"}, {"关联列名", "名称"}}},
        {"银行", "下拉框", QRect(20, 240, 220, 26), {{"MT8", "工商银行,建设银行"}, {"MT12", "请选择银行"}}},
        {"小写", "金额明细", QRect(20, 280, 300, 50), {}},
        {"间隔", "间隔框", QRect(20, 340, 300, 40), {}},
        {"代码", "间隔框", QRect(20, 570, 300, 40), {{"MT1", 3}, {"MT2", 6}}},
        {"选中", "检查框", QRect(20, 390, 24, 24), {{"MT3", 1}}},
        {"码", "二维码", QRect(260, 20, 80, 80), {}},
        {"图",
         "图片",
         QRect(360, 20, 80, 80),
         {{"MT1", "嵌入图片"}, {"MT5", 1}, {"MT6", 1}, {"MImage", png(Qt::blue)}}},
        {"明细", "表格", QRect(260, 110, 270, 80), {}},
        {"线", "直线", QRect(260, 200, 500, 200), {}},
        {"框", "矩形", QRect(260, 210, 100, 40), {}},
        {"钮", "按钮", QRect(380, 210, 80, 26), {}},
        date("日期0", 0, 20),
        date("日期1", 1, 50),
        date("日期2", 2, 80),
        date("日期3", 3, 110),
        date("日期4", 4, 140),
        date("日期5", 5, 170),
        date("日期6", 6, 200),
        date("日期7", 7, 230),
        date("日期8", 8, 260),
        date("自定日期", 20, 290),
        date("自定时间", 20, 320, {{"MT3", "yyyy-MM-dd hh:mm:ss"}}),
        date("走时日期", 2, 350, {{"MT9", 1}}),
    };
    placeElements(db, elements);
  }

  // The drop button pressed, then a row of the list.
  void pickRow(bill::FrmBill_BillForm *bill, const QString &name, int row) {
    auto *combo = qobject_cast<SComboBox *>(bill->element(name));
    ASSERT_NE(combo, nullptr);
    QTest::mousePress(combo, Qt::LeftButton, {}, combo->stripRect().topLeft() + QPoint(10, 10));
    EXPECT_TRUE(settle([&] { return combo->dropDownOpen(); }));
    ASSERT_TRUE(combo->dropDownOpen());
    const int y = 2 + combo->ItemHeight() * row + combo->ItemHeight() / 2;
    QTest::mousePress(combo->dropDownWindow(), Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_TRUE(settle([&] { return !combo->dropDownOpen(); })) << "the list stayed open";
  }
  // The drop button pressed, a group of the tree opened, one of its leaves clicked.
  void pickLeaf(bill::FrmBill_BillForm *bill, const QString &name, const QString &group,
                const QString &leaf) {
    auto *combo = qobject_cast<SComboBox *>(bill->element(name));
    ASSERT_NE(combo, nullptr);
    QTest::mousePress(combo, Qt::LeftButton, {}, combo->stripRect().topLeft() + QPoint(10, 10));
    EXPECT_TRUE(settle([&] { return combo->dropDownOpen(); }));
    ASSERT_TRUE(combo->dropDownOpen());
    QTreeWidget *tree = combo->dropDownWindow()->tree();
    ASSERT_NE(tree, nullptr);
    const QList<QTreeWidgetItem *> groups = tree->findItems(group, Qt::MatchExactly);
    ASSERT_EQ(groups.size(), 1) << group.toStdString();
    QTreeWidgetItem *g = groups.first();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(g).center());
    EXPECT_TRUE(settle([&] { return g->isExpanded(); })) << "the group did not open";
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < g->childCount(); ++i)
      if (g->child(i)->text(0) == leaf)
        item = g->child(i);
    ASSERT_NE(item, nullptr) << leaf.toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    EXPECT_TRUE(settle([&] { return !combo->dropDownOpen(); })) << "the tree stayed open";
  }

  // 全要素票 double-clicked in the gallery; the bill form in front.
  bill::FrmBill_BillForm *openFromGallery() {
    library::GalleryCanvas *gallery = mainPage().drawPic();
    EXPECT_NE(gallery, nullptr);
    if (!gallery)
      return nullptr;
    const QPoint at = gallery->cellRect(0).center();
    QTest::mouseClick(gallery, Qt::LeftButton, {}, at);
    QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
    EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
    return openBill();
  }

  // Two bills typed in the bill form from the gallery: the first with long
  // text, a tick and picks, the second with 0 and empty numbers; each saved,
  // the number stepping after each.
  void typeTheBills() {
    step(QStringLiteral("全要素票 double-clicked in the gallery: a new bill of today, numbered NO0001"));
    bill::FrmBill_BillForm *bill = openFromGallery();
    ASSERT_NE(bill, nullptr);
    const auto valueOf = [&](const char *element) {
      return bill->element(QString::fromUtf8(element))->property("Value").toString().toStdString();
    };
    EXPECT_EQ(valueOf("日期2"), "2025-03-04 09:30:15");
    EXPECT_EQ(valueOf("编号"), "NO0001");
    // Its frame carries its title, given once the frame was up.
    EXPECT_EQ(bill->parentWidget()->windowTitle(), bill->windowTitle());
    EXPECT_FALSE(bill->windowTitle().isEmpty());
    grabWidget(bill->window(), QStringLiteral("bill_form_from_the_gallery"));

    step(QStringLiteral("the first bill typed (long text, a tick, a pick), 保存: stored, the number steps"));
    typeInto(bill->element(QStringLiteral("收款人")), QStringLiteral("北方贸易有限公司驻上海办事处第三分部"));
    typeInto(bill->element(QStringLiteral("金额")), QStringLiteral("1234.5"));
    typeInto(bill->element(QStringLiteral("大写")), QStringLiteral("88"));
    typeInto(bill->element(QStringLiteral("备注")), QStringLiteral("第一行备注"));
    typeInto(bill->element(QStringLiteral("银行")), QStringLiteral("建设银行"));
    typeInto(bill->element(QStringLiteral("小写")), QStringLiteral("56.78"));
    typeInto(bill->element(QStringLiteral("间隔")), QStringLiteral("12"));
    QTest::mouseClick(bill->element(QStringLiteral("选中")), Qt::LeftButton);
    typeInto(bill->element(QStringLiteral("联系人")), QStringLiteral("李四"));
    typeInto(bill->element(QStringLiteral("明细")), QStringLiteral("货款"));
    pickRow(bill, QStringLiteral("客户"), 1);
    EXPECT_EQ(valueOf("客户"), "乙店");
    EXPECT_EQ(valueOf("地址"), "西街2号"); // the pick fills its group
    pickLeaf(bill, QStringLiteral("类别"), QStringLiteral("商业"), QStringLiteral("丙行"));
    EXPECT_EQ(valueOf("类别"), "丙行");
    ui_->answer(MsgAnswer::Ok);
    save(bill);
    EXPECT_EQ(ui_->lastMessage().text.toStdString(), "保存成功！");
    EXPECT_EQ(valueOf("编号"), "NO0002");

    step(QStringLiteral("新开票, the second bill typed with 0 and empty numbers, 保存"));
    click(bill, QStringLiteral("新开票"), [&] { return bill->recordId() == 0; });
    typeInto(bill->element(QStringLiteral("收款人")), QStringLiteral("南方"));
    typeInto(bill->element(QStringLiteral("金额")), QStringLiteral("0"));
    ui_->answer(MsgAnswer::Ok);
    save(bill);
    EXPECT_EQ(valueOf("编号"), "NO0003");
    quit(bill);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteName(kTable))).toInt(), 2);
    EXPECT_NE(
        scalar(QStringLiteral("SELECT 明细 FROM %1 WHERE ID = 1").arg(db::quoteName(kTable))).toString(),
        QString()); // the cell typed
  }

  // Older rows written directly: Null numbers, marks and dates, a bank not in
  // the list, a grid naming one cell, picture bytes of their own, a leap day,
  // texts whose lines end in CR LF as imports wrote them, a code longer than
  // its spacing box, amounts finer than their cells or beyond them.
  void addOlderRows() {
    step(QStringLiteral("older rows written directly"));
    ASSERT_TRUE(exec(
        QStringLiteral(
            "INSERT INTO %1 (收款人, 编号, 银行, 客户, 明细, 图, 日期4, 日期5, 自定时间, 日期2, 备注, 代码, "
            "小写, 间隔) "
            "VALUES ('旧票', 'A-7', '农业银行', '丁号', '1;1:88.50', ?, '2020-02-29', "
            "'2019-07-01 23:59:59', '2019-07-01 08:00:00', '2019-07-01', '旧' || char(13,10) || '注', "
            "'ABCDEFGH', '12.345', 123456789.125)")
            .arg(db::quoteName(kTable)),
        {png(Qt::red)}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 (收款人, 金额, 小写, 选中, 明细, 备注) VALUES "
                                    "('零' || char(13,10) || '号', 0, 0, '', '2;3:末格|1;2:中', "
                                    "'零' || char(13,10) || '注')")
                         .arg(db::quoteName(kTable))));
  }
};

class RoadEveryKindRecord : public RoadEveryKindBill, public ::testing::WithParamInterface<StoredCase> {};

// Records 0 and 1 are typed in the bill form, 2 and 3 older rows.
TEST_P(RoadEveryKindRecord, OpensAsStoredAndAnUntouchedCoverChangesNoByte) {
  const StoredCase &c = GetParam();
  addTemplate();
  if (HasFatalFailure())
    return;
  ui_->setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 30, 15)));
  step(QStringLiteral("log in"));
  ASSERT_TRUE(logIn());
  const bool typed = c.record < 2;
  if (typed)
    typeTheBills();
  else
    addOlderRows();
  if (HasFatalFailure())
    return;
  // Days later, so that a date reset to today would show.
  ui_->setNow(QDateTime(QDate(2026, 12, 18), QTime(14, 0, 0)));
  walk(c.road, c.record % 2, 2);
  if (HasFatalFailure() || !typed || c.road != StoredRoad::Query)
    return;

  step(QStringLiteral("票据查询 closed, 全要素票 double-clicked in the gallery: a new bill still takes today "
                      "and the next number"));
  const QString before = allRows();
  const QPointer<QWidget> closing = frontWindow();
  ASSERT_TRUE(qobject_cast<query::FrmBill_Query *>(closing));
  click(closing, QStringLiteral("退出"), [&] { return !closing || !closing->isVisible(); });
  bill::FrmBill_BillForm *bill = openFromGallery();
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(bill->element(QStringLiteral("日期2"))->property("Value").toString().toStdString(),
            "2026-12-18 14:00:00");
  EXPECT_EQ(bill->element(QStringLiteral("编号"))->property("Value").toString().toStdString(), "NO0003");
  quit(bill);
  EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
  EXPECT_EQ(allRows().toStdString(), before.toStdString());
}

// Another copy ticks 出票 on the older bill clerk A has open in 票据管理; A's
// edit of the amount, saved over it, is stored and the tick stays; the bill's
// CR LF texts, untouched, keep every byte; the stamp shows the tick.
TEST_F(RoadEveryKindBill, AnEditCoveredOverAnotherCopysTickIsSavedAndKeepsIt) {
  addTemplate();
  if (HasFatalFailure())
    return;
  ui_->setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 30, 15)));
  step(QStringLiteral("log in"));
  ASSERT_TRUE(logIn());
  addOlderRows();
  keepAsBillAccount();
  if (HasFatalFailure())
    return;
  const qint64 id = idOfRow(1);
  const auto column = [&](const char *name) {
    return scalar(QStringLiteral("SELECT quote(%1) FROM %2 WHERE ID = ?")
                      .arg(db::quoteName(QString::fromUtf8(name)), db::quoteName(kTable)),
                  {id})
        .toString()
        .toStdString();
  };
  const std::string note = column("备注"), payee = column("收款人");
  ui_->clearRecords();
  query::FrmBill_Query *management = openManagement();
  ASSERT_NE(management, nullptr);
  openRow(management, 1);
  bill::FrmBill_BillForm *bill = openBill();
  ASSERT_NE(bill, nullptr);
  ASSERT_EQ(bill->recordId(), id);

  step(QStringLiteral("the other copy ticks 出票; the amount edited, 保存: saved, the tick kept"));
  db::Database other;
  ASSERT_TRUE(other.open(accountSet(), accountSetPassword()));
  ASSERT_TRUE(
      other.exec(QStringLiteral("UPDATE %1 SET 出票 = '√' WHERE ID = ?").arg(db::quoteName(kTable)), {id}));
  typeInto(bill->element(QStringLiteral("金额")), QStringLiteral("5"));
  ui_->answer(MsgAnswer::Ok);
  save(bill);
  EXPECT_EQ(ui_->messageTexts().join(u'|').toStdString(), "保存成功！");
  EXPECT_EQ(column("金额"), "5.0");
  EXPECT_EQ(column("收款人"), payee);
  EXPECT_EQ(column("出票"), "'√'");
  EXPECT_EQ(column("备注"), note);
  auto *stamp = bill->Mbox1() ? bill->Mbox1()->findChild<QLabel *>() : nullptr;
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->pixmap().toImage(), bill::BillStamp::draw(QString(), QStringLiteral("已出票"))
                                           .convertToFormat(stamp->pixmap().toImage().format()));
  quit(bill);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RoadEveryKindRecord,
    ::testing::Values(StoredCase{"TypedFirstFromQuery", 0, StoredRoad::Query},
                      StoredCase{"TypedFirstByTurning", 0, StoredRoad::Turning},
                      StoredCase{"TypedFirstFromManagement", 0, StoredRoad::Management},
                      StoredCase{"TypedSecondFromQuery", 1, StoredRoad::Query},
                      StoredCase{"TypedSecondByTurning", 1, StoredRoad::Turning},
                      StoredCase{"TypedSecondFromManagement", 1, StoredRoad::Management},
                      StoredCase{"OlderFirstFromQuery", 2, StoredRoad::Query},
                      StoredCase{"OlderFirstByTurning", 2, StoredRoad::Turning},
                      StoredCase{"OlderFirstFromManagement", 2, StoredRoad::Management},
                      StoredCase{"OlderSecondFromQuery", 3, StoredRoad::Query},
                      StoredCase{"OlderSecondByTurning", 3, StoredRoad::Turning},
                      StoredCase{"OlderSecondFromManagement", 3, StoredRoad::Management}),
    [](const ::testing::TestParamInfo<StoredCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tq::test
