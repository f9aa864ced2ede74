// A field the focus passes through is no edit: whatever form the stored
// value has (CR LF lines, trailing blanks, full-width digits, more decimals
// than shown, a date written another way), the bill asks nothing, and a
// cover writes back exactly what was loaded. What the clerk types is
// stored as typed.
#include "stored_bill_fixture.h"
#include "support/grab.h"

using namespace tq;
using tq::test::FakeQuery;
using tq::test::StoredBillTest;
using tq::test::T;
using tq::test::Table;

namespace {

struct Field {
  const char *name, *kind;
  db::JetType column;
  const char *stored; // an SQL literal
};

TEST_F(StoredBillTest, AFieldTheFocusPassesThroughKeepsItsStoredForm) {
  const Field fields[] = {
      {"多行", "编辑框", db::JetType::Memo, "'甲' || char(13,10) || '乙'"},
      {"单行", "编辑框", db::JetType::Text, "'丙' || char(13,10) || '丁'"},
      {"空白", "编辑框", db::JetType::Text, "'戊  '"},
      {"全角", "编辑框", db::JetType::Text, "'１２３'"},
      {"单价", "编辑框", db::JetType::Double, "12.3456"},
      {"列表", "下拉框", db::JetType::Text, "'己 '"},
      {"列表二", "下拉框", db::JetType::Text, "'庚' || char(13,10) || '辛'"},
      {"金额", "金额明细", db::JetType::Double, "12.3456"},
      {"间隔", "间隔框", db::JetType::Text, "'１２ '"},
      {"勾选", "检查框", db::JetType::Text, "'1'"},
      {"日期", "日期", db::JetType::DateTime, "'2024/5/17'"},
      {"明细", "表格", db::JetType::Memo, "NULL"},
      {"明细二", "表格", db::JetType::Memo, "'2;1:8.50|1;3: 乙'"},
  };
  QList<db::ColumnDef> columns;
  QStringList names, literals;
  for (const Field &f : fields) {
    columns << db::ColumnDef{QString::fromUtf8(f.name),
                             f.column == db::JetType::Text ? db::textType(255) : db::columnType(f.column)};
    names << QString::fromUtf8(f.name);
    literals << QString::fromUtf8(f.stored);
  }
  addBill(QString(), columns);
  for (const Field &f : fields)
    add(QString::fromUtf8(f.name), QString::fromUtf8(f.kind), [&](data::TemplateElement &e) {
      if (QByteArray(f.name) == "单价")
        e.mt[0] = QStringLiteral("11");
      if (QByteArray(f.name) == "单行")
        e.mt[6] = QStringLiteral("0");
      if (QByteArray(f.kind) == "表格")
        e.memo = QStringLiteral("1;1:60|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:|"
                                "2;1:60|2;2:编辑框|2;11:预|2;12:0|2;13:2|2;14:0|2;15:0|2;16:|"
                                "3;1:60|3;2:编辑框|3;11:|3;12:0|3;13:2|3;14:0|3;15:1|3;16:#,##0.00");
    });
  const qint64 id = addRecord(QStringLiteral("(%1) VALUES (%2)").arg(names.join(u','), literals.join(u',')));
  const QString before = stored(id);

  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  ASSERT_TRUE(openBill());
  QHash<QString, QString> loaded;
  for (const QString &n : names)
    loaded.insert(n, value(n));
  // Clicked into (a grid in its first cell) and left, one after another.
  for (const Field &f : fields) {
    const QString n = QString::fromUtf8(f.name);
    if (QByteArray(f.kind) == "表格") {
      QTest::mouseClick(form->element(n), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      QApplication::processEvents();
    } else {
      focus(n);
    }
  }
  focus(names.first());
  for (const QString &n : names)
    EXPECT_EQ(value(n), loaded.value(n)) << n.toStdString();
  test::grabWidget(form, QStringLiteral("bill_form_untouched_fields"));
  EXPECT_FALSE(form->isModified());
  save("Cover");
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(stored(id), before);

  // Typed into, a field stores what the clerk typed.
  type(QStringLiteral("单行"), QStringLiteral("庚 "), QStringLiteral("空白"));
  EXPECT_TRUE(form->isModified());
  save("Cover");
  EXPECT_EQ(column(id, QStringLiteral("单行")).toString(), QStringLiteral("庚 "));
  EXPECT_EQ(column(id, QStringLiteral("多行")).toString(), QStringLiteral("甲\r\n乙"));
}

} // namespace

namespace {

// A pick in a drop-down runs the formula: what it computed is stored, and
// a grid it did not change keeps its Null, presets and all.
TEST_F(StoredBillTest, AFormulaRunByAPickWritesBackOnlyWhatItChanged) {
  addBill(QStringLiteral("[备注]=[列表]"), {{QStringLiteral("列表"), db::textType(255)},
                                            {QStringLiteral("备注"), db::textType(255)},
                                            {QStringLiteral("明细"), db::columnType(db::JetType::Memo)}});
  add(QStringLiteral("列表"), QStringLiteral("下拉框"));
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  add(QStringLiteral("明细"), QStringLiteral("表格"), [](data::TemplateElement &e) {
    e.memo = QStringLiteral("1;1:60|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:|"
                            "2;1:60|2;2:编辑框|2;11:预|2;12:0|2;13:2|2;14:0|2;15:0|2;16:|"
                            "3;1:60|3;2:编辑框|3;11:|3;12:0|3;13:2|3;14:0|3;15:1|3;16:#,##0.00");
  });
  const qint64 id = addRecord(QStringLiteral("(列表, 备注) VALUES ('甲', '甲')"));
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  ASSERT_TRUE(openBill());
  focus(QStringLiteral("列表"));
  form->element(QStringLiteral("列表"))->setProperty("Value", QStringLiteral("乙"));
  form->formulaAfterInput();
  // On to the grid, whose cell the clerk leaves as it is.
  QTest::mouseClick(form->element(QStringLiteral("明细")), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(value(QStringLiteral("备注")), QStringLiteral("乙"));
  save("Cover");
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(column(id, QStringLiteral("备注")).toString(), QStringLiteral("乙"));
  EXPECT_TRUE(column(id, QStringLiteral("明细")).isNull())
      << column(id, QStringLiteral("明细")).toString().toStdString();
}

} // namespace

namespace {

// A new bill: the formula reads a date element with the system time preset
// as the date it shows, and the text it gives is stored as that date.
TEST_F(StoredBillTest, AFormulaReadsADateElementAsTheDateItShows) {
  addBill(QStringLiteral("[日文]=[日2S]"), {{QStringLiteral("日2S"), db::columnType(db::JetType::DateTime)},
                                            {QStringLiteral("日文"), db::textType(255)},
                                            {QStringLiteral("备注"), db::textType(255)}});
  add(QStringLiteral("日2S"), QStringLiteral("日期"),
      [](data::TemplateElement &e) { e.mt[7] = QStringLiteral("1"); });
  add(QStringLiteral("日文"), QStringLiteral("编辑框"));
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  ASSERT_TRUE(openBill());
  focus(QStringLiteral("日文"));
  focus(QStringLiteral("备注"));
  EXPECT_EQ(value(QStringLiteral("日文")), today);
  EXPECT_FALSE(form->isModified());
  type(QStringLiteral("备注"), QStringLiteral("甲"), QStringLiteral("日文"));
  ui.answer(MsgAnswer::Ok);
  form->saveCommand();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  const qint64 id = db().scalar(QStringLiteral("SELECT MAX(ID) FROM \"票据查询_T\"")).toLongLong();
  EXPECT_EQ(column(id, QStringLiteral("日文")).toString(), today);
}

} // namespace

namespace {

// Dates older rows and imports hold show as dates; a text that is no date
// shows as it is stored. Covered untouched, each keeps its text.
TEST_F(StoredBillTest, AStoredDateInAnotherFormShowsAndAnUnreadableOneShowsAsStored) {
  addBill(QString(), {{QStringLiteral("日期"), db::columnType(db::JetType::DateTime)},
                      {QStringLiteral("备注"), db::textType(255)}});
  add(QStringLiteral("日期"), QStringLiteral("日期"));
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  const std::pair<const char *, const char *> cases[] = {
      {"17/05/2024", "2024年05月17日"}, {"20240517", "2024年05月17日"}, {"五月中", "五月中"}};
  QList<qint64> ids;
  for (const auto &[storedText, shown] : cases)
    ids << addRecord(QStringLiteral("(日期) VALUES ('%1')").arg(QString::fromUtf8(storedText)));
  FakeQuery query(db(), QStringLiteral("票据查询"), T, Table);
  query.setMyRow(1);
  ASSERT_TRUE(openBill());
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].first);
    if (i > 0)
      form->navigate(QStringLiteral("下一"));
    ASSERT_EQ(form->recordId(), ids.at(i));
    test::grabWidget(form, QStringLiteral("bill_form_stored_date_%1").arg(i));
    EXPECT_EQ(form->element(QStringLiteral("日期"))->property("Text").toString(),
              QString::fromUtf8(cases[i].second));
    focus(QStringLiteral("日期"));
    focus(QStringLiteral("备注"));
    save("Cover");
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(column(ids.at(i), QStringLiteral("日期")).toString(), QString::fromUtf8(cases[i].first));
  }
}

} // namespace
