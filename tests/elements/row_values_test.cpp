#include "elements/row_values.h"

#include "elements/grid/sgrid.h"
#include "elements/text/slabel.h"

#include "elements/text/stextbox.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace tq;

namespace {

// A kind below a text field that takes Value its own way.
class OwnValueBox : public STextBox {
  Q_OBJECT
  Q_PROPERTY(QString Value READ ownValue WRITE setOwnValue)
public:
  using STextBox::STextBox;
  QString ownValue() const { return own_; }
  void setOwnValue(const QString &v) { own_ = QStringLiteral("own:") + v; }

private:
  QString own_;
};

TEST(RowValues, StoredValuesConvertToThePropertyTypeOrNotAtAll) {
  struct Case {
    QVariant raw;
    int type;
    QVariant expected; // invalid: does not convert
  };
  const Case cases[] = {
      {QStringLiteral(" 12 "), QMetaType::Short, QVariant::fromValue(short(12))},
      {QStringLiteral("2.5"), QMetaType::Short, QVariant::fromValue(short(2))}, // half to even
      {QStringLiteral("3.5"), QMetaType::Int, 4},
      {QStringLiteral("40000"), QMetaType::Short, QVariant()},
      // A system colour stored unsigned keeps its bits.
      {QStringLiteral("2147483653"), QMetaType::Int, int(0x80000005u)},
      {QStringLiteral("4294967296"), QMetaType::Int, QVariant()},
      {QStringLiteral("True"), QMetaType::Int, -1},
      {QStringLiteral("false"), QMetaType::Bool, false},
      {QStringLiteral("2"), QMetaType::Bool, true},
      {QStringLiteral("abc"), QMetaType::Double, QVariant()},
      {QStringLiteral(""), QMetaType::Int, QVariant()},
      {QVariant(), QMetaType::QString, QVariant()},
      {QVariant(1.5), QMetaType::QString, QStringLiteral("1.5")},
      // Plain digits, signs and what only looks like a number.
      {QStringLiteral("-7"), QMetaType::Int, -7},
      {QStringLiteral("+7"), QMetaType::Int, 7},
      {QStringLiteral("007"), QMetaType::Short, QVariant::fromValue(short(7))},
      {QStringLiteral("-"), QMetaType::Int, QVariant()},
      {QStringLiteral("7-"), QMetaType::Int, QVariant()},
      {QStringLiteral("1 2"), QMetaType::Int, QVariant()},
      {QStringLiteral("999999999999999"), QMetaType::LongLong, qlonglong(999999999999999)},
      {QStringLiteral("12345678901234567"), QMetaType::LongLong, qlonglong(12345678901234568)},
      {QStringLiteral("0"), QMetaType::Bool, false},
      {QVariant(qlonglong(-3)), QMetaType::Bool, true},
      {QVariant(true), QMetaType::Int, -1},
      {QVariant(2.5), QMetaType::Int, 2},
  };
  for (const Case &c : cases) {
    const auto got = rowvalue::convert(c.raw, c.type);
    SCOPED_TRACE(c.raw.toString().toStdString());
    ASSERT_EQ(got.has_value(), c.expected.isValid());
    if (got) {
      EXPECT_EQ(got->typeId(), c.type);
      EXPECT_EQ(*got, c.expected);
    }
  }
}

TEST(RowValues, DateButtonWordsAndPicturesFromBytes) {
  EXPECT_EQ(rowvalue::dateButtonStyle(QStringLiteral("下拉")), 1);
  EXPECT_EQ(rowvalue::dateButtonStyle(QStringLiteral(" 2 ")), 2);
  EXPECT_EQ(rowvalue::dateButtonStyle(QStringLiteral("下拉框")), std::nullopt);
  EXPECT_EQ(rowvalue::picture(QVariant()), std::nullopt);
  EXPECT_TRUE(rowvalue::picture(QByteArray("not a picture"))->isNull());
}

// A setting reaches the setter of the element's own kind: where a kind
// declares a name again, its own setter takes the value, not the one every
// element has.
TEST(RowValues, WritesReachTheKindsOwnSetter) {
  SLabel label;
  SGrid grid;
  struct Case {
    QObject *target;
    const char *property;
    QVariant raw;
    rowvalue::Write result;
    QVariant readBack; // invalid: not read
  };
  const Case cases[] = {
      {&label, "PrtTop", QStringLiteral("12.5"), rowvalue::Write::Done, 12.5},
      {&label, "BackColor", QStringLiteral("255"), rowvalue::Write::Done, 255},
      {&label, "RunCode", QStringLiteral("x = 1"), rowvalue::Write::Done, QStringLiteral("x = 1")},
      {&label, "PrtFontColor", QStringLiteral("abc"), rowvalue::Write::Bad, QVariant()},
      {&label, "NoSuchSetting", QStringLiteral("1"), rowvalue::Write::NoSuchSetting, QVariant()},
      // The grid keeps its back colour as the text it was given.
      {&grid, "BackColor", QStringLiteral("&H8000000F&"), rowvalue::Write::Done,
       QStringLiteral("&H8000000F&")},
      {&grid, "PrtLeft", QStringLiteral("3"), rowvalue::Write::Done, 3.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(rowvalue::write(c.target, c.property, c.raw), c.result);
    if (c.readBack.isValid()) {
      EXPECT_EQ(c.target->property(c.property), c.readBack);
    }
  }
  EXPECT_EQ(label.PrtFontColor(), Element(nullptr).PrtFontColor());
  EXPECT_EQ(grid.Element::BackColor(), Element(nullptr).BackColor());
}

TEST(RowValues, ASettingOneKindLacksStillReachesEveryObjectAsked) {
  // The same name buffer asked of a kind without the setting and then of
  // one with it, and an undeclared name asked again: each answer is the
  // class's own, and the undeclared one lands as a dynamic property each time.
  SGrid grid;
  SLabel label, other;
  char name[] = "ProFix";
  EXPECT_EQ(rowvalue::write(&grid, name, QStringLiteral("￥")), rowvalue::Write::NoSuchSetting);
  EXPECT_EQ(rowvalue::write(&label, name, QStringLiteral("￥")), rowvalue::Write::Done);
  EXPECT_EQ(label.property("ProFix").toString(), QStringLiteral("￥"));
  for (SLabel *l : {&label, &other}) {
    EXPECT_FALSE(rowvalue::set(l, "NotAnElementSetting", 7)); // dynamic: setProperty says false
    EXPECT_EQ(l->property("NotAnElementSetting").toInt(), 7);
  }
  std::strcpy(name, "Text");
  EXPECT_EQ(rowvalue::write(&label, name, QStringLiteral("甲")), rowvalue::Write::Done);
  EXPECT_EQ(label.property("Text").toString(), QStringLiteral("甲"));
}

// A run sets each record's values through the kinds' own setters: each
// kind ends as a write through its property leaves it, shown text too, and
// a kind that declares Value anew is left to its property.
TEST(RowValues, ValueSettersEndAsThePropertyWriteDoes) {
  QWidget canvas;
  const QString value = QStringLiteral("1234.5");
  for (const char *kind : {"标签", "编辑框", "下拉框", "日期", "金额明细", "间隔框", "检查框", "二维码"}) {
    SCOPED_TRACE(kind);
    const QString k = QString::fromUtf8(kind);
    std::unique_ptr<QWidget> direct(rowvalue::createControl(k, &canvas, QStringLiteral("a_Name")));
    std::unique_ptr<QWidget> written(rowvalue::createControl(k, &canvas, QStringLiteral("b_Name")));
    ASSERT_TRUE(direct && written);
    const rowvalue::ValueSetter setter = rowvalue::valueSetter(direct->metaObject());
    ASSERT_NE(setter, nullptr);
    setter(direct.get(), value);
    written->setProperty("Value", value);
    EXPECT_EQ(direct->property("Value"), written->property("Value"));
    EXPECT_EQ(direct->property("Text"), written->property("Text"));
  }
  EXPECT_EQ(rowvalue::valueSetter(&OwnValueBox::staticMetaObject), nullptr);
  EXPECT_EQ(rowvalue::valueSetter(&SGrid::staticMetaObject), nullptr);
}

} // namespace

#include "row_values_test.moc"
