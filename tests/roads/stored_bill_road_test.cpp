// The stored-bill road: a template with an element of every kind, every
// date style and the settings that preset or transform a value; bills typed
// in the bill form and older rows the office's earlier version left; each
// bill opened from 票据查询, reached by 上一/下一 and opened from 票据管理,
// compared with its row, saved over untouched and closed. No byte of any
// row changes, no number steps, nothing asks.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "designer/store/new_element.h"
#include "designer/store/query_tables.h"
#include "elements/amount_date/date_value.h"
#include "elements/grid/sgrid.h"
#include "elements/text/combo_box.h"
#include "elements/text/dropdown_window.h"
#include "elements/text/stextbox.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "roads/road_fixture.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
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

// One element as the designer places it, then set up in its property grid.
struct Placed {
  const char *name;
  const char *kind;
  QRect at;
  QList<QPair<const char *, QVariant>> settings; // column -> value
};

class RoadStoredBill : public RoadTest {
protected:
  // The template as the designer saves it: the designer's defaults for each
  // kind (every date takes the system time), the settings changed, and its
  // record tables made from the rows.
  void addTemplate() {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = kTemplate;
    h.blankBackground = true;
    h.pageWidth = 297;
    h.pageHeight = 210;
    ASSERT_TRUE(h.save(db)) << db.lastError().toStdString();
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
    db::Recordset rows;
    ASSERT_TRUE(
        rows.open(db, QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"), {kTemplate}));
    int order = 0;
    for (const Placed &p : elements) {
      designer::NewElement e;
      e.templateName = kTemplate;
      e.name = QString::fromUtf8(p.name);
      e.kind = QString::fromUtf8(p.kind);
      e.left = p.at.x();
      e.top = p.at.y();
      e.width = p.at.width();
      e.height = p.at.height();
      e.tab = order;
      e.order = order++;
      ASSERT_TRUE(designer::addNewElementRow(rows, e)) << p.name;
      for (const auto &[column, value] : p.settings)
        ASSERT_TRUE(rows.setValue(QString::fromUtf8(column), value)) << p.name << " " << column;
      columns_ << e.name;
    }
    ASSERT_TRUE(rows.updateBatch()) << rows.lastError().toStdString();
    QString error;
    ASSERT_TRUE(designer::SyncQueryTables(db, kTemplate, rows, &error)) << error.toStdString();
    // The elements without a column of their own take no part.
    QStringList stored;
    for (const db::ColumnInfo &c : db::columns(db, kTable))
      stored << c.name;
    columns_.erase(std::remove_if(columns_.begin(), columns_.end(),
                                  [&](const QString &c) { return !stored.contains(c); }),
                   columns_.end());
  }

  // Every column of every record as SQLite holds it.
  QString allRows() const {
    QStringList quoted;
    const QString names =
        scalar(QStringLiteral("SELECT group_concat(name, char(10)) FROM pragma_table_info(?)"), {kTable})
            .toString();
    for (const QString &c : names.split(u'\n'))
      quoted << QStringLiteral("quote(%1)").arg(db::quoteName(c));
    return scalar(QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM %2 ORDER BY ID)")
                      .arg(quoted.join(u"||'|'||"), db::quoteName(kTable)))
        .toString();
  }
  static bill::FrmBill_BillForm *openBill() {
    const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
    return open.size() == 1 ? open.first() : nullptr;
  }

  // Clicks a button of the window and waits until done holds.
  void click(QWidget *window, const QString &caption, const std::function<bool()> &done) {
    QAbstractButton *b = buttonIn(window, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    ASSERT_TRUE(b->isEnabled()) << caption.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(settle(done)) << "what " << caption.toStdString() << " was clicked for did not happen";
  }
  // 保存: its dialogs answered and one message more (保存成功！).
  void save(bill::FrmBill_BillForm *bill) {
    const size_t said = ui_->messages().size();
    click(bill, QStringLiteral("保存"), [&] { return dialogsAnswered() && told(said + 1); });
  }
  // 退出 of the bill: no bill form is left open.
  void quit(bill::FrmBill_BillForm *bill) {
    click(bill, QStringLiteral("退出"), [] { return bill::FrmBill_BillForm::openWindows().isEmpty(); });
  }
  // 上一 or 下一: the bill shows the record with this ID.
  void turn(bill::FrmBill_BillForm *bill, const QString &caption, qint64 id) {
    click(bill, caption, [&] { return dialogsAnswered() && bill->recordId() == id; });
  }

  // The drop button pressed, then a row of the list.
  void pickRow(bill::FrmBill_BillForm *bill, const QString &name, int row) {
    auto *combo = qobject_cast<SComboBox *>(bill->element(name));
    ASSERT_NE(combo, nullptr);
    QTest::mousePress(combo->buttonStrip(), Qt::LeftButton, {}, QPoint(10, 10));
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
    QTest::mousePress(combo->buttonStrip(), Qt::LeftButton, {}, QPoint(10, 10));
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

  // Each element with a column shows what the record holds: the text, the
  // number, the date, the picture's bytes, the grid's cells (those the
  // record does not name empty).
  void expectShowsRecord(bill::FrmBill_BillForm *bill, qint64 id) {
    for (const QString &c : columns_) {
      SCOPED_TRACE(c.toStdString());
      const QVariant v = scalar(
          QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(db::quoteName(c), db::quoteName(kTable)),
          {id});
      QWidget *e = bill->element(c);
      ASSERT_NE(e, nullptr);
      const QString kind = QString::fromUtf8(e->metaObject()->className());
      if (kind.contains(QLatin1String("SImage"))) {
        EXPECT_EQ(e->property("ImageStream").toByteArray(), v.toByteArray());
      } else if (kind.contains(QLatin1String("SGrid"))) {
        // "row;col:value" cells joined by "|".
        const auto cells = [](const QString &text) {
          QMap<QString, QString> out;
          for (const QString &cell : text.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            out.insert(cell.left(cell.indexOf(QLatin1Char(':'))),
                       cell.mid(cell.indexOf(QLatin1Char(':')) + 1));
          return out;
        };
        const QMap<QString, QString> named = cells(v.toString());
        auto *grid = qobject_cast<SGrid *>(e);
        ASSERT_NE(grid, nullptr);
        for (int r = 1; r <= grid->Rows(); ++r)
          for (int c = 1; c <= grid->Cols(); ++c)
            EXPECT_EQ(grid->CellValue(r, c).toStdString(),
                      named.value(QStringLiteral("%1;%2").arg(r).arg(c)).toStdString())
                << r << ";" << c;
      } else if (kind.contains(QLatin1String("SDateBox"))) {
        EXPECT_EQ(datevalue::parse(e->property("Value").toString()), datevalue::parse(v.toString()))
            << e->property("Value").toString().toStdString() << " / " << v.toString().toStdString();
      } else if (auto *field = qobject_cast<STextBox *>(e); field && !field->TipText().isEmpty()) {
        // The stored text in view, the grey prompt only for an empty one.
        EXPECT_EQ(field->Value().toStdString(), v.toString().toStdString());
        EXPECT_EQ(field->editBox()->toPlainText().toStdString(),
                  (v.toString().isEmpty() ? field->TipText() : v.toString()).toStdString());
      } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
        EXPECT_EQ(e->property("Value").toString().toDouble(), v.toDouble());
      } else {
        EXPECT_EQ(e->property("Value").toString().toStdString(), v.toString().toStdString());
      }
    }
  }

  // 保存 → 覆盖 (bill management saves over without asking) → 保存成功！
  void coverUntouched(bill::FrmBill_BillForm *bill, bool management) {
    ui_->answer(MsgAnswer::Ok);
    if (!management)
      atNextModal([](QWidget *choice) {
        QAbstractButton *cover = buttonIn(choice, QStringLiteral("覆盖"));
        ASSERT_NE(cover, nullptr) << choice->metaObject()->className();
        QTest::mouseClick(cover, Qt::LeftButton);
      });
    save(bill);
    EXPECT_EQ(pendingModalActs(), 0);
  }

  // The record's row in the list as shown, double-clicked.
  void openRow(query::FrmBill_Query *query, int row) {
    SheetView *grid = query->grid();
    const QPoint cell =
        grid->visualRect(grid->model()->index(grid->shownRow(row),
                                              query->gridModel()->columnOf(QStringLiteral("收款人"))))
            .center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
  }

  qint64 idOfRow(int row) const {
    return scalar(QStringLiteral("SELECT ID FROM %1 ORDER BY ID LIMIT 1 OFFSET ?").arg(db::quoteName(kTable)),
                  {row})
        .toLongLong();
  }

  QStringList columns_;
};

TEST_F(RoadStoredBill, EveryStoredBillOpensAsStoredAndAnUntouchedCoverChangesNoByte) {
  addTemplate();
  if (HasFatalFailure())
    return;
  ui_->setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 30, 15)));
  step(
      QStringLiteral("log in, 全要素票 double-clicked in the gallery: a new bill of today, numbered NO0001"));
  ASSERT_TRUE(logIn());
  library::GalleryCanvas *gallery = mainPage().drawPic();
  ASSERT_NE(gallery, nullptr);
  const QPoint at = gallery->cellRect(0).center();
  QTest::mouseClick(gallery, Qt::LeftButton, {}, at);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
  EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
  bill::FrmBill_BillForm *bill = openBill();
  ASSERT_NE(bill, nullptr);
  const auto valueOf = [&](const char *element) {
    return bill->element(QString::fromUtf8(element))->property("Value").toString().toStdString();
  };
  EXPECT_EQ(valueOf("日期2"), "2025-03-04 09:30:15");
  EXPECT_EQ(valueOf("编号"), "NO0001");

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
  EXPECT_NE(scalar(QStringLiteral("SELECT 明细 FROM %1 WHERE ID = 1").arg(db::quoteName(kTable))).toString(),
            QString()); // the cell typed

  step(QStringLiteral("older rows written directly: Null numbers, marks and dates, a bank not in the list, "
                      "a grid naming one cell, picture bytes of their own, a leap day"));
  ASSERT_TRUE(exec(
      QStringLiteral("INSERT INTO %1 (收款人, 编号, 银行, 客户, 明细, 图, 日期4, 日期5, 自定时间, 日期2) "
                     "VALUES ('旧票', 'A-7', '农业银行', '丁号', '1;1:88.50', ?, '2020-02-29', "
                     "'2019-07-01 23:59:59', '2019-07-01 08:00:00', '2019-07-01')")
          .arg(db::quoteName(kTable)),
      {png(Qt::red)}));
  ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 (收款人, 金额, 小写, 选中, 明细) VALUES "
                                  "('零', 0, 0, '', '2;3:末格|1;2:中')")
                       .arg(db::quoteName(kTable))));
  const QString before = allRows();
  const int records = 4;

  // Days later, so that a date reset to today would show.
  ui_->setNow(QDateTime(QDate(2026, 12, 18), QTime(14, 0, 0)));
  ui_->clearRecords();

  step(QStringLiteral("票据查询: each bill double-clicked, compared, 保存 → 覆盖, 退出"));
  clickTask(QStringLiteral("票据查询"), [&] { return inFront<query::FrmBill_Query>(); });
  auto *query = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(query->gridModel()->rowCount(), records);
  for (int r = 0; r < records; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    openRow(query, r);
    bill = openBill();
    ASSERT_NE(bill, nullptr);
    expectShowsRecord(bill, idOfRow(r));
    coverUntouched(bill, false);
    expectShowsRecord(bill, idOfRow(r)); // the number and the dates as they were
    quit(bill);
    EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
    EXPECT_EQ(allRows().toStdString(), before.toStdString());
    clickTask(QStringLiteral("票据查询"), [&] { return frontWindow() == query; });
  }

  step(QStringLiteral("票据查询: the first bill opened, then 下一 through the others, each saved over"));
  openRow(query, 0);
  bill = openBill();
  ASSERT_NE(bill, nullptr);
  for (int r = 0; r < records; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    if (r > 0)
      turn(bill, QStringLiteral("下一"), idOfRow(r));
    expectShowsRecord(bill, idOfRow(r));
    coverUntouched(bill, false);
    expectShowsRecord(bill, idOfRow(r));
    EXPECT_EQ(allRows().toStdString(), before.toStdString());
  }
  step(QStringLiteral("上一 back to the first, 退出"));
  for (int r = records - 2; r >= 0; --r) {
    turn(bill, QStringLiteral("上一"), idOfRow(r));
    expectShowsRecord(bill, idOfRow(r));
  }
  quit(bill);
  EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
  EXPECT_EQ(allRows().toStdString(), before.toStdString());

  step(QStringLiteral("票据查询 closed, 全要素票 double-clicked in the gallery: a new bill still takes today "
                      "and the next number"));
  const QPointer<query::FrmBill_Query> closing = query;
  click(query, QStringLiteral("退出"), [&] { return !closing || !closing->isVisible(); });
  QTest::mouseClick(gallery, Qt::LeftButton, {}, at);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, at);
  EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
  bill = openBill();
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(valueOf("日期2"), "2026-12-18 14:00:00");
  EXPECT_EQ(valueOf("编号"), "NO0003");
  quit(bill);
  EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
  EXPECT_EQ(allRows().toStdString(), before.toStdString());

  step(QStringLiteral("the bills kept as a bill account from now on: the management columns beside the "
                      "elements'"));
  ASSERT_TRUE(
      exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期) VALUES (?, 10)"), {kTemplate}));
  for (const char *c : {"票据号码 TEXT(50)", "出票 TEXT(2)", "报销 TEXT(2)", "核销 TEXT(2)", "作废 TEXT(2)"})
    ASSERT_TRUE(exec(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(db::quoteName(kTable), QString::fromUtf8(c))));
  ASSERT_TRUE(exec(QStringLiteral("UPDATE %1 SET 票据号码 = 'No.' || ID, 出票 = '√' WHERE ID = 1")
                       .arg(db::quoteName(kTable))));
  const QString managed = allRows();

  step(QStringLiteral("票据管理: each bill double-clicked, compared, 保存, 退出"));
  showPage(1);
  auto *overview = mainPage().findChild<SheetView *>(QStringLiteral("fpSpread1"));
  ASSERT_NE(overview, nullptr);
  int account = -1;
  for (int r = 0; r < overview->model()->rowCount(); ++r)
    if (overview->model()->index(r, 0).data().toString() == kTemplate)
      account = r;
  ASSERT_GE(account, 0);
  const QPoint overviewCell = overview->visualRect(overview->model()->index(account, 0)).center();
  QTest::mouseClick(overview->viewport(), Qt::LeftButton, {}, overviewCell);
  QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, overviewCell);
  EXPECT_TRUE(settle([&] { return inFront<query::FrmBill_Query>(); }));
  auto *management = qobject_cast<query::FrmBill_Query *>(frontWindow());
  ASSERT_NE(management, nullptr);
  ASSERT_EQ(management->windowTitle().toStdString(), "票据管理 - 全要素票");
  for (int r = 0; r < records; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    openRow(management, r);
    bill = openBill();
    ASSERT_NE(bill, nullptr);
    expectShowsRecord(bill, idOfRow(r));
    coverUntouched(bill, true);
    expectShowsRecord(bill, idOfRow(r));
    quit(bill);
    EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
    EXPECT_EQ(allRows().toStdString(), managed.toStdString());
    if (frontWindow() != management)
      QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, overviewCell);
    EXPECT_TRUE(settle([&] { return frontWindow() == management; }));
  }

  step(QStringLiteral("nothing asked on the way: only 保存成功！ each time"));
  QStringList told = ui_->messageTexts();
  told.removeAll(QStringLiteral("保存成功！"));
  EXPECT_EQ(told.join(u'|').toStdString(), "");
  EXPECT_EQ(ui_->messageTexts().size(), 3 * records);
}

} // namespace
} // namespace tq::test
