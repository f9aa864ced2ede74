// A number is read one way from typing, pasting and storing: what a number
// field shows is what its column holds, and a value its column cannot hold
// is refused with a word, never stored as Null.
#include "bill/records/record_save.h"
#include "elements/text/stextbox.h"
#include "stored_bill_fixture.h"

#include <QClipboard>
#include <QMimeData>

using namespace tq;
using tq::test::StoredBillTest;
using tq::test::Table;

namespace {

void setClipboardText(const QString &text) {
  auto *data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

class TypedNumbersTest : public StoredBillTest {
protected:
  void SetUp() override {
    StoredBillTest::SetUp();
    addBill(QString(), {{QStringLiteral("数字"), db::columnType(db::JetType::Double)},
                        {QStringLiteral("大写"), db::columnType(db::JetType::Double)},
                        {QStringLiteral("文本"), db::columnType(db::JetType::Double)},
                        {QStringLiteral("备注"), db::textType(255)}});
    add(QStringLiteral("数字"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
      e.mt[0] = "11";
      e.mt[17] = "2"; // two decimals
    });
    add(QStringLiteral("大写"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.mt[0] = "1"; });
    add(QStringLiteral("文本"), QStringLiteral("编辑框"));
    add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  }
  QString lastRow(const QString &column) {
    return db()
        .scalar(QStringLiteral("SELECT quote(%1) FROM \"%2\" ORDER BY ID DESC LIMIT 1")
                    .arg(db::quoteName(column), Table))
        .toString();
  }
  QString quoted(qint64 id, const QString &column) {
    return db()
        .scalar(QStringLiteral("SELECT quote(%1) FROM \"%2\" WHERE ID = ?").arg(db::quoteName(column), Table),
                {id})
        .toString();
  }
  qint64 rows() { return db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(Table)).toLongLong(); }
};

// Every way a clerk enters a value, into every number-bearing field kind,
// saved and read back as SQLite holds it. "refused" is a save refused with
// the field's name, nothing written; a paste the field's typing would not
// take is refused at once, and the field stays empty.
TEST_F(TypedNumbersTest, WhatTheFieldShowsIsStoredOrTheClerkIsTold) {
  enum How { Paste, Type };
  struct Case {
    const char *field;
    How how;
    const char *input;
    const char *stored; // quote() of the column, or "refused"
    bool pasteRefused = false;
  };
  const Case cases[] = {
      // The number fields: the paste meets the typing's pattern.
      {"数字", Paste, "－12.5", "-12.5"},
      {"数字", Paste, "１２", "12.0"},
      {"数字", Paste, " 1,234.50 ", "1234.5"},
      {"数字", Paste, "-1,000", "-1000.0"},
      {"数字", Paste, "一二三", "NULL", true},
      {"数字", Paste, "a\nb", "NULL", true},
      {"数字", Paste, "NaN", "NULL", true},
      {"数字", Paste, "Inf", "NULL", true},
      {"数字", Paste, "1,2", "NULL", true},
      {"数字", Paste, "12.345", "NULL", true},
      {"数字", Type, "－１２．５", "12.5"}, // a minus is typed only before digits
      {"数字", Type, "12.5", "12.5"},
      {"大写", Paste, "－12.5", "-12.5"},
      {"大写", Paste, "１２", "12.0"},
      {"大写", Paste, "一二三", "NULL", true},
      {"大写", Paste, "a\nb", "NULL", true},
      {"大写", Type, "１２．５", "12.5"},
      // A text field over a number column takes any text; the save reads it.
      {"文本", Paste, "－12.5", "-12.5"},
      {"文本", Paste, "１,２３４", "1234.0"},
      {"文本", Paste, "一二三", "refused"},
      {"文本", Paste, "a\nb", "refused"},
      {"文本", Paste, "NaN", "refused"},
      {"文本", Paste, "Inf", "refused"},
      {"文本", Paste, "1e999", "refused"},
      {"文本", Type, "12元", "refused"},
      {"文本", Type, "  ", "NULL"},
  };
  for (const Case &c : cases) {
    const QString field = QString::fromUtf8(c.field), input = QString::fromUtf8(c.input);
    SCOPED_TRACE(c.field + std::string(" ") + c.input);
    ASSERT_TRUE(openBill());
    ui.clearRecords();
    focus(field);
    if (c.how == Paste) {
      setClipboardText(input);
      if (c.pasteRefused)
        ui.answer(MsgAnswer::Ok);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    } else {
      test::typeText(input);
    }
    focus(QStringLiteral("备注"));
    const qint64 before = rows();
    ui.answer(MsgAnswer::Ok); // 保存成功！ or the refusal
    form->saveCommand();
    const QStringList told = ui.messageTexts();
    if (c.pasteRefused)
      EXPECT_EQ(told.value(0), STextBox::pasteRefusedText(QString(input).replace(u'－', u'-')));
    if (QByteArray(c.stored) == "refused") {
      EXPECT_EQ(rows(), before);
      EXPECT_TRUE(told.last().startsWith(QStringLiteral("[") + field + QStringLiteral("]中的“")))
          << told.join(u'/').toStdString();
    } else {
      ASSERT_EQ(rows(), before + 1) << told.join(u'/').toStdString();
      EXPECT_EQ(lastRow(field), QString::fromUtf8(c.stored));
      EXPECT_EQ(told.last(), QStringLiteral("保存成功！"));
    }
    delete form;
    form = nullptr;
  }
}

// Stored numbers in forms of their own (grouped, a NaN or Inf, a text in a
// capital-amount field) show on opening as they are stored, or as the number
// they are; passing through asks nothing, and a cover over an edit elsewhere
// keeps them byte for byte.
TEST_F(TypedNumbersTest, OddStoredNumbersShowAndACoverKeepsThem) {
  struct Case {
    const char *field;
    const char *literal; // an SQL literal
    const char *shown;
  } cases[] = {
      {"数字", "'1,234.50'", "1234.50"}, {"数字", "'-1,000'", "-1000.00"},
      {"数字", "1e999", "inf"},          {"数字", "'NaN'", "NaN"},
      {"大写", "'12.5元'", "12.5元"},    {"大写", "'1,005.30'", "壹仟零伍元叁角整"},
  };
  for (const Case &c : cases) {
    const QString field = QString::fromUtf8(c.field);
    SCOPED_TRACE(c.field + std::string(" ") + c.literal);
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"%1\"").arg(Table)));
    const qint64 id = addRecord(QStringLiteral("(%1) VALUES (%2)").arg(field, QString::fromUtf8(c.literal)));
    const QString before = quoted(id, field);
    test::FakeQuery query(db(), QStringLiteral("票据查询"), test::T, Table);
    ASSERT_TRUE(openBill());
    ui.clearRecords();
    focus(QStringLiteral("备注")); // the form starts in its first field
    EXPECT_EQ(form->element(field)->property("Text").toString(), QString::fromUtf8(c.shown));
    for (int pass = 0; pass < 3; ++pass) {
      focus(field);
      focus(QStringLiteral("备注"));
    }
    EXPECT_EQ(ui.messageTexts(), QStringList());
    type(QStringLiteral("备注"), QStringLiteral("乙"), field);
    focus(QStringLiteral("备注"));
    save("Cover");
    EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(quoted(id, field), before);
    EXPECT_EQ(quoted(id, QStringLiteral("备注")), QStringLiteral("'乙'"));
    delete form;
    form = nullptr;
  }
}

} // namespace

namespace {

// One fault, one wording: a division by an empty field is told alike on a
// new bill and on a stored one.
TEST_F(StoredBillTest, ADivisionByAnEmptyFieldIsToldAlikeOnEveryBill) {
  addBill(QStringLiteral("[总额]=[单价]/[数量]"),
          {{QStringLiteral("单价"), db::columnType(db::JetType::Double)},
           {QStringLiteral("数量"), db::columnType(db::JetType::Double)},
           {QStringLiteral("总额"), db::columnType(db::JetType::Double)}});
  for (const char *n : {"数量", "单价", "总额"})
    addNumber(QString::fromUtf8(n));
  ui.allowUnusedAnswers();
  for (int i = 0; i < 4; ++i)
    ui.answer(MsgAnswer::Ok);
  ASSERT_TRUE(openBill()); // in 数量, which the clerk passes by
  type(QStringLiteral("单价"), QStringLiteral("7"), QStringLiteral("总额"));
  const QStringList onNew = ui.messageTexts();
  delete form;
  form = nullptr;
  ui.clearRecords();
  addRecord(QStringLiteral("(单价) VALUES (3)"));
  test::FakeQuery query(db(), QStringLiteral("票据查询"), test::T, Table);
  ASSERT_TRUE(openBill());
  type(QStringLiteral("单价"), QStringLiteral("7"), QStringLiteral("总额"));
  const QStringList onStored = ui.messageTexts();
  ASSERT_EQ(onNew.size(), 1);
  EXPECT_TRUE(onNew.first().contains(QStringLiteral("被零除")));
  EXPECT_EQ(onNew, onStored);
}

} // namespace
