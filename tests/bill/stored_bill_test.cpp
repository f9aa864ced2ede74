// A stored bill is changed only by its clerk: the template formula runs on
// the clerk's edit of what it reads (never on opening, turning to, focusing
// or saving a stored bill), presets fill new bills only, a broken formula
// is told once and stops nothing, a failed save on 上一/下一 keeps the bill,
// numbers step only for new bills, and a record without a picture shows and
// stores none on every road.
#include "elements/grid/sgrid.h"
#include "elements/picture_code/s_image.h"
#include "stored_bill_fixture.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace tq;
using namespace tq::bill;
using tq::test::FakeQuery;
using tq::test::StoredBillTest;
using tq::test::T;
using tq::test::Table;

namespace {

// Records written the older way (Null numbers, a total the formula would not
// give, a grid string naming some cells, one in a column with a preset, a
// number cell "8.50"), opened, walked through, turned to and saved over
// untouched: every column as stored, nothing asked. The clerk's edit of the
// price computes the total; the Null quantity stays Null.
TEST_F(StoredBillTest, AFormulaRunsOnTheClerksEditAndAnUntouchedCoverKeepsEveryByte) {
  addBill(QStringLiteral("[总额]=[单价]*[数量]"),
          {{QStringLiteral("单价"), db::columnType(db::JetType::Double)},
           {QStringLiteral("数量"), db::columnType(db::JetType::Double)},
           {QStringLiteral("总额"), db::columnType(db::JetType::Double)},
           {QStringLiteral("备注"), db::textType(255)},
           {QStringLiteral("勾A"), db::textType(255)},
           {QStringLiteral("勾B"), db::textType(255)},
           {QStringLiteral("明细"), db::columnType(db::JetType::Memo)}});
  for (const char *n : {"单价", "数量", "总额"})
    addNumber(QString::fromUtf8(n));
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  for (const char *mark : {"勾A", "勾B"})
    add(QString::fromUtf8(mark), QStringLiteral("检查框"),
        [](data::TemplateElement &e) { e.mt[1] = QStringLiteral("勾"); });
  // Text, text with the preset 预, a number column shown as #,##0.00.
  add(QStringLiteral("明细"), QStringLiteral("表格"), [](data::TemplateElement &e) {
    e.memo = QStringLiteral("1;1:60|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:|"
                            "2;1:60|2;2:编辑框|2;11:预|2;12:0|2;13:2|2;14:0|2;15:0|2;16:|"
                            "3;1:60|3;2:编辑框|3;11:|3;12:0|3;13:2|3;14:0|3;15:1|3;16:#,##0.00");
  });
  const qint64 older =
      addRecord(QStringLiteral("(单价, 总额, 明细) VALUES (3, 10, '1;1:X|2;2:8.50|1;3:88.50')"));
  const qint64 ticked = addRecord(QStringLiteral("(单价, 数量, 总额, 勾A, 勾B) VALUES (2, 4, 99, '1', '1')"));
  const QString olderRow = stored(older), tickedRow = stored(ticked);

  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  ASSERT_TRUE(openBill());
  EXPECT_EQ(value(QStringLiteral("总额")), QStringLiteral("99"));
  for (const char *e : {"单价", "数量", "备注", "总额", "单价"})
    focus(QString::fromUtf8(e));
  EXPECT_EQ(value(QStringLiteral("总额")), QStringLiteral("99")); // the formula did not run
  EXPECT_EQ(value(QStringLiteral("勾B")), QStringLiteral("1"));
  save("Cover");
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(stored(ticked), tickedRow);

  form->navigate(QStringLiteral("上一")); // nothing asked: nothing was edited
  ASSERT_EQ(form->recordId(), older);
  auto *grid = qobject_cast<SGrid *>(form->element(QStringLiteral("明细")));
  ASSERT_NE(grid, nullptr);
  form->resize(form->width() + 10, form->height()); // laid out again
  grid->Refresh();
  QApplication::processEvents();
  EXPECT_EQ(grid->CellValue(1, 2), QString()); // the record's empty cell, not the preset
  EXPECT_EQ(grid->CellValue(2, 2), QStringLiteral("8.50"));
  EXPECT_EQ(grid->CellValue(1, 3), QStringLiteral("88.50"));
  for (const char *e : {"数量", "备注", "单价"})
    focus(QString::fromUtf8(e));
  EXPECT_EQ(value(QStringLiteral("数量")), QString());
  EXPECT_EQ(value(QStringLiteral("总额")), QStringLiteral("10"));
  save("Cover");
  EXPECT_EQ(stored(older), olderRow);
  form->navigate(QStringLiteral("下一"));
  form->navigate(QStringLiteral("上一"));
  EXPECT_EQ(stored(older), olderRow);
  EXPECT_EQ(stored(ticked), tickedRow);

  // The clerk's edit of a value the formula reads: the total follows, the
  // Null quantity and the grid's cells stay as stored.
  type(QStringLiteral("单价"), QStringLiteral("5"), QStringLiteral("备注"));
  EXPECT_EQ(value(QStringLiteral("总额")), QStringLiteral("0"));
  EXPECT_EQ(value(QStringLiteral("数量")), QString());
  save("Cover");
  EXPECT_DOUBLE_EQ(column(older, QStringLiteral("单价")).toDouble(), 5);
  EXPECT_DOUBLE_EQ(column(older, QStringLiteral("总额")).toDouble(), 0);
  EXPECT_TRUE(column(older, QStringLiteral("数量")).isNull());
  EXPECT_EQ(column(older, QStringLiteral("明细")).toString(), QStringLiteral("1;1:X|2;2:8.50|1;3:88.50"));
  // An edit of what the formula does not read leaves the total alone.
  type(QStringLiteral("总额"), QStringLiteral("7"), QStringLiteral("备注"));
  EXPECT_EQ(value(QStringLiteral("总额")), QStringLiteral("7"));
  std::vector<test::ScriptedUi::Shown> told = ui.messages();
  told.erase(std::remove_if(told.begin(), told.end(),
                            [](const auto &m) { return m.text == QStringLiteral("保存成功！"); }),
             told.end());
  EXPECT_TRUE(told.empty()) << told.front().text.toStdString();
  delete form;
  form = nullptr;

  // A new bill of the template: the preset fills its column, and the
  // formula runs as each element is left.
  query.setMyRow(0);
  data::QueryWindowState::clear(&query);
  bill::QueryWindowLink::clear(&query);
  ASSERT_TRUE(openBill());
  grid = qobject_cast<SGrid *>(form->element(QStringLiteral("明细")));
  EXPECT_EQ(grid->CellValue(1, 2), QStringLiteral("预"));
  type(QStringLiteral("单价"), QStringLiteral("2"), QStringLiteral("数量"));
  type(QStringLiteral("数量"), QStringLiteral("3"), QStringLiteral("备注"));
  EXPECT_EQ(value(QStringLiteral("总额")), QStringLiteral("6"));
}

// 上一 with an edited bill, answered 是: a save that is refused (the record
// was deleted meanwhile) or cancelled keeps the form on the record with the
// clerk's values; answered 否, the form moves on.
TEST_F(StoredBillTest, AFailedSaveOnTurningKeepsTheBillAndItsValues) {
  addBill(QString(), {{QStringLiteral("备注"), db::textType(255)}});
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  const qint64 first = addRecord(QStringLiteral("(备注) VALUES ('甲')"));
  const qint64 second = addRecord(QStringLiteral("(备注) VALUES ('乙')"));
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  ASSERT_TRUE(openBill());
  ASSERT_EQ(form->recordId(), second);
  type(QStringLiteral("备注"), QStringLiteral("乙改"), QStringLiteral("备注"));
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE ID = ?").arg(Table), {second}));

  ui.answer(MsgAnswer::Yes); // 数据已修改,是否保存？
  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  ui.answer(MsgAnswer::Ok); // 当前票据已被删除，无法覆盖！
  form->navigate(QStringLiteral("上一"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("当前票据已被删除，无法覆盖！"));
  EXPECT_EQ(form->recordId(), second);
  EXPECT_EQ(query.myRow(), 2);
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("乙改"));

  ui.answer(MsgAnswer::Yes);
  opener.queueAnswer(QVariant(QStringLiteral("Close"))); // the choice of 新增 or 覆盖 closed
  form->navigate(QStringLiteral("上一"));
  EXPECT_EQ(form->recordId(), second);
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("乙改"));

  // 新增 still keeps the clerk's bill.
  save("New");
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  const qint64 added = form->recordId();
  EXPECT_EQ(column(added, QStringLiteral("备注")).toString(), QStringLiteral("乙改"));
  EXPECT_EQ(column(first, QStringLiteral("备注")).toString(), QStringLiteral("甲"));
}

// A formula that cannot run is told once per bill form, however often the
// focus moves, and once more by the save, which stores what the formula
// could not compute as shown; the bill still saves and closes. Another bill
// form tells it once again.
TEST_F(StoredBillTest, ABrokenFormulaIsToldOncePerBillAndStopsNothing) {
  addBill(QStringLiteral("[总额]=(2"), {{QStringLiteral("单价"), db::columnType(db::JetType::Double)},
                                        {QStringLiteral("总额"), db::columnType(db::JetType::Double)}});
  addNumber(QStringLiteral("单价"));
  addNumber(QStringLiteral("总额"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ui.clearRecords();
    ui.answer(MsgAnswer::Ok);
    ASSERT_TRUE(openBill());
    for (int i = 0; i < 3; ++i) {
      type(QStringLiteral("单价"), QString::number(i + 1), QStringLiteral("总额"));
      focus(QStringLiteral("单价"));
    }
    ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
    form->saveCommand();
    QStringList told = ui.messageTexts();
    ASSERT_EQ(told.size(), 3) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("模板公式第1行语法错误，错误类型为：")))
        << told.first().toStdString();
    EXPECT_EQ(told.at(1), told.first());
    EXPECT_EQ(told.last(), QStringLiteral("保存成功！"));
    const QPointer<FrmBill_BillForm> closing = form;
    EXPECT_TRUE(form->close());
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    form = nullptr;
  }
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE 单价 = 3").arg(Table)).toInt(), 2);
}

// Numbers step after a new bill is saved, never after a cover, on both roads
// a stored bill takes: opened on its record, and a bill that 上一 brought onto
// a stored record, saved there with 新增 and then covered.
TEST_F(StoredBillTest, ACoverNeverStepsTheNumberOnEitherRoad) {
  setSetting(QStringLiteral("保存后自动编号累加1"), true);
  addBill(QString(),
          {{QStringLiteral("编号"), db::textType(255)}, {QStringLiteral("备注"), db::textType(255)}});
  add(QStringLiteral("编号"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("10");
    e.presetData = QStringLiteral("NO0001");
  });
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  const qint64 first = addRecord(QStringLiteral("(编号, 备注) VALUES ('NO0005', '甲')"));
  const qint64 second = addRecord(QStringLiteral("(编号, 备注) VALUES ('NO0006', '乙')"));
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);

  // Opened on its record: covered twice, the number stays.
  ASSERT_TRUE(openBill());
  ASSERT_EQ(form->recordId(), second);
  for (const char *remark : {"乙一", "乙二"}) {
    type(QStringLiteral("备注"), QString::fromUtf8(remark), QStringLiteral("编号"));
    save("Cover");
    EXPECT_EQ(value(QStringLiteral("编号")), QStringLiteral("NO0006"));
  }
  EXPECT_EQ(column(second, QStringLiteral("编号")).toString(), QStringLiteral("NO0006"));

  // 上一 onto the first record, 新增 there (its number is taken: the next
  // free one), then covered: the new record keeps the number it was given.
  form->navigate(QStringLiteral("上一"));
  ASSERT_EQ(form->recordId(), first);
  type(QStringLiteral("备注"), QStringLiteral("丙"), QStringLiteral("编号"));
  ui.answer(MsgAnswer::Ok); // the number taken is told
  save("New");
  const qint64 added = form->recordId();
  ASSERT_NE(added, first);
  const QString given = column(added, QStringLiteral("编号")).toString();
  EXPECT_EQ(given, QStringLiteral("NO0007"));
  EXPECT_EQ(value(QStringLiteral("编号")), given);
  type(QStringLiteral("备注"), QStringLiteral("丙一"), QStringLiteral("编号"));
  save("Cover");
  EXPECT_EQ(column(added, QStringLiteral("编号")).toString(), given);
  EXPECT_EQ(value(QStringLiteral("编号")), given);
  EXPECT_EQ(column(first, QStringLiteral("编号")).toString(), QStringLiteral("NO0005"));
}

// A linked picture whose column is Null shows nothing, whether the bill was
// opened on the record or reached it by 上一/下一, and a 新增 from it stores
// no path.
TEST_F(StoredBillTest, ARecordWithoutAPictureShowsAndStoresNoneOnEveryRoad) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString templatePicture = folder.file(QStringLiteral("模板图.png"));
  ASSERT_TRUE(red.save(templatePicture));
  const QString recordPicture = folder.file(QStringLiteral("记录图.png"));
  ASSERT_TRUE(red.save(recordPicture));
  addBill(QString(),
          {{QStringLiteral("图"), db::textType(255)}, {QStringLiteral("备注"), db::textType(255)}});
  add(QStringLiteral("图"), QStringLiteral("图片"), [&](data::TemplateElement &e) {
    e.mt[0] = templatePicture;
    e.mt[4] = QStringLiteral("0"); // linked, not embedded
    e.mt[5] = QStringLiteral("1"); // kept in the record
  });
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  addRecord(QStringLiteral("(图, 备注) VALUES ('%1', '有图')").arg(recordPicture));
  const qint64 none = addRecord(QStringLiteral("(备注) VALUES ('无图')"));
  const auto showsNoPicture = [&] {
    auto *picture = qobject_cast<SImage *>(form->element(QStringLiteral("图")));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->FilePath(), QString());
    form->resize(form->width() + 10, form->height()); // laid out again
    QApplication::processEvents();
    const QImage shown = picture->PicSource()->image();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        ASSERT_NE(shown.pixel(x, y), QColor(Qt::red).rgb()) << x << "," << y;
  };
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  ASSERT_TRUE(openBill());
  ASSERT_EQ(form->recordId(), none);
  showsNoPicture();
  form->navigate(QStringLiteral("上一"));
  EXPECT_EQ(form->element(QStringLiteral("图"))->property("FilePath").toString(), recordPicture);
  form->navigate(QStringLiteral("下一"));
  showsNoPicture();
  type(QStringLiteral("备注"), QStringLiteral("新"), QStringLiteral("备注"));
  save("New");
  EXPECT_TRUE(column(form->recordId(), QStringLiteral("图")).isNull());
}

} // namespace
