// Element controls built from their rows.
#include "designer/store/element_from_row.h"
#include "designer_fixture.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/control_items.h"
#include "platform/controls/line_shape.h"
#include "platform/db/recordset.h"

#include <QBuffer>
#include <QFileInfo>
#include <QToolButton>
#include <QWidget>

namespace tq::designer {
namespace {

// Builds element controls from stored rows with LoadCtl and checks their class, name, place,
// settings and pictures. A test adds its rows first and then calls build by name, which opens the
// shared record set on first use, moves it to the row and hands it to LoadCtl. The control lands
// on canvas, most kinds are also registered in items, and settings that could not be read come
// back by column name in badSettings. A test without the fixture covers the two text parsers.
class ElementFromRowTest : public test::DesignerFixture {
protected:
  // The base class prepares the account set, so it has to run before the template is added.
  void SetUp() override {
    DesignerFixture::SetUp();
    addBlankTemplate(kTemplate);
    canvas.resize(900, 900);
  }
  // Builds the row of the given name; the recordset stays on it.
  LoadedControl build(const QString &name) {
    // Opened once per test and then kept: rows added after the first build would not be found.
    if (!rs.isOpen()) {
      EXPECT_TRUE(
          rs.open(db(), QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"), {kTemplate}));
    }
    for (int r = 0; r < rs.recordCount(); ++r) {
      rs.setPosition(r);
      if (rs.value(QStringLiteral("控件名称")).toString() == name) {
        // LoadCtl reads the row the record set stands on, so the position is set beforehand, and
        // it must come back unmoved.
        LoadedControl built = LoadCtl(rs, &canvas, items);
        EXPECT_EQ(rs.position(), r);
        return built;
      }
    }
    // A missing row fails the test here and returns an empty result. An unknown kind also gives a
    // null control, but without this failure.
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
  }
  int itemCount() const { return int(items.findChildren<ControlItem *>().size()); }
  // A 16 by 16 picture encoded in memory; the combo box test recognises it again by that size.
  static QByteArray iconBytes() {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
  }

  const QString kTemplate = QStringLiteral("转账支票");
  // Members are destroyed in reverse order, so items goes while the controls on the canvas still
  // exist.
  QWidget canvas;
  ControlItems items;
  db::Recordset rs;
};

TEST_F(ElementFromRowTest, EveryKindBuildsItsControlNamedPlacedAndRegistered) {
  struct Case {
    const char16_t *kind;
    const char *className;
    // Whether building the control adds an entry to items; the two plain shapes add none.
    bool registered;
  };
  const Case cases[] = {
      {u"直线", "tq::LineShape", false},  {u"矩形", "tq::RectangleShape", false},
      {u"按钮", "tq::PushButton", true},  {u"标签", "tq::SLabel", true},
      {u"编辑框", "tq::STextBox", true},  {u"日期", "tq::SDateBox", true},
      {u"下拉框", "tq::SComboBox", true}, {u"金额明细", "tq::SMoney", true},
      {u"间隔框", "tq::SSpace", true},    {u"检查框", "tq::SCheckBox", true},
      {u"二维码", "tq::SCode", true},     {u"图片", "tq::SImage", true},
      {u"表格", "tq::SGrid", true},
  };
  int n = 0;
  for (const Case &c : cases) {
    // The left edge differs for each element, 10 for E0 and 13 for E3, so a control built from the
    // wrong row shows in its geometry.
    auto e =
        element(kTemplate, QStringLiteral("E%1").arg(n), QString::fromUtf16(c.kind), 10 + n, 20, 120, 30);
    ++n;
    e.visible = 0; // shown in the designer all the same
    add(e);
  }
  // A kind that has no control, for the check after the loop.
  add(element(kTemplate, QStringLiteral("Odd"), QStringLiteral("椭圆"), 0, 0, 10, 10));
  n = 0;
  for (const Case &c : cases) {
    const QString name = QStringLiteral("E%1").arg(n);
    SCOPED_TRACE(QString::fromUtf16(c.kind).toStdString());
    // The registrations pile up over the loop, so only the difference made by this one build is
    // compared.
    const int before = itemCount();
    const LoadedControl built = build(name);
    ASSERT_NE(built.control, nullptr);
    EXPECT_STREQ(built.control->metaObject()->className(), c.className);
    EXPECT_EQ(built.control->objectName(), name + QStringLiteral("_Name"));
    EXPECT_EQ(built.control->parentWidget(), &canvas);
    // The canvas itself is not shown, so isVisible would be false for every child; isVisibleTo
    // asks whether the control would appear with it.
    EXPECT_TRUE(built.control->isVisibleTo(&canvas));
    EXPECT_TRUE(built.badSettings.isEmpty()) << built.badSettings.join(',').toStdString();
    EXPECT_EQ(itemCount() - before, c.registered ? 1 : 0);
    // The four numbers of a line are its two end points, not a rectangle, so its geometry is not
    // compared here.
    if (QString::fromUtf16(c.kind) != QStringLiteral("直线")) {
      EXPECT_EQ(built.control->geometry(), QRect(10 + n, 20, 120, 30));
    }
    ++n;
    if (c.registered && QString::fromUtf16(c.kind) != QStringLiteral("按钮")) {
      EXPECT_EQ(built.control->property("Status").toInt(), 0); // stays in design mode
    }
  }
  // An unknown kind must not leave a half-built child on the canvas either.
  const int before = int(canvas.children().size());
  EXPECT_EQ(build(QStringLiteral("Odd")).control, nullptr);
  EXPECT_EQ(int(canvas.children().size()), before);
  // The button is registered as a push button.
  const auto list = items.findChildren<ControlItem *>();
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](ControlItem *i) { return i->U() == 1; }), 1);
}

TEST_F(ElementFromRowTest, ALineKeepsItsEndsInTheOrderDrawn) {
  // The end lies left of the start, 100 against 300. Sorting the ends, or reading 100 and 90 as a
  // size, would give another line.
  auto e = element(kTemplate, QStringLiteral("L"), QStringLiteral("直线"), 300, 40, 100, 90);
  // mt counts from 0, so index 1 is the setting MT2, the line's width, and index 2 is MT3, its
  // colour.
  e.mt[1] = QStringLiteral("3");
  e.mt[2] = QStringLiteral("255");
  add(e);
  auto *line = qobject_cast<LineShape *>(build(QStringLiteral("L")).control);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ((QList<int>{line->X1(), line->Y1(), line->X2(), line->Y2()}), (QList<int>{300, 40, 100, 90}));
  EXPECT_EQ(line->BorderWidth(), 3);
  EXPECT_EQ(line->BorderColor(), 255);
  // With this attribute Qt lets mouse events pass through the line to the widget below it.
  EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ElementFromRowTest, DateButtonFollowsTheElementsNumbering) {
  struct Case {
    QString mt10;
    int style;
    bool drop, spin;
  };
  // Both the words and a plain number are accepted: 上下 and 2 lead to the same style. An empty text
  // counts as no button, unlike a Null one, which is reported as a bad setting.
  const Case cases[] = {{QStringLiteral("下拉"), 1, true, false},
                        {QStringLiteral("上下"), 2, false, true},
                        {QStringLiteral("<无>"), 0, false, false},
                        {QStringLiteral(""), 0, false, false},
                        {QStringLiteral("2"), 2, false, true}};
  int n = 0;
  for (const Case &c : cases) {
    auto e = element(kTemplate, QStringLiteral("D%1").arg(n++), QStringLiteral("日期"), 10, 10, 300, 30);
    e.mt[9] = c.mt10;
    add(e);
  }
  // Counting starts over so that each case meets the row written for it, D0 to D4.
  n = 0;
  for (const Case &c : cases) {
    auto *date = qobject_cast<SDateBox *>(build(QStringLiteral("D%1").arg(n++)).control);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->DropButtonStyle(), c.style) << c.mt10.toStdString();
    EXPECT_EQ(date->dropButtonShown(), c.drop) << c.mt10.toStdString();
    EXPECT_EQ(date->spin()->isVisibleTo(date), c.spin) << c.mt10.toStdString();
  }
}

TEST_F(ElementFromRowTest, SettingsTakeTheRowsValuesInTheirOrder) {
  auto label = element(kTemplate, QStringLiteral("Lbl"), QStringLiteral("标签"), 0, 0, 100, 20);
  label.font = QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=10");
  label.presetData = QStringLiteral("收款人");
  label.foreColor = 0x0000FF;
  label.locked = 1;
  // Setting numbers count from 1 and the array from 0, so MT15 sits in mt[14].
  for (int n : {15, 16, 18, 19})
    label.mt[size_t(n - 1)] = QStringLiteral("");
  add(label);
  auto code = element(kTemplate, QStringLiteral("Qr"), QStringLiteral("二维码"), 0, 0, 80, 80);
  code.mt[0] = QStringLiteral("1");
  code.presetData = QStringLiteral("6901234567892");
  add(code);
  // Copied once the label is complete, so the second one differs only in its name and in the end
  // of its font text.
  auto label2 = label;
  label2.name = QStringLiteral("Lbl2");
  // Width and Height stand after Size; were they taken for the screen font, the size would no
  // longer be 10.
  label2.font += QStringLiteral(",Width=3,Height=4,ColSpace=0,RowSpace=0");
  add(label2);

  const LoadedControl l = build(QStringLiteral("Lbl"));
  ASSERT_NE(l.control, nullptr);
  const QFont f = l.control->property("Font").value<QFont>();
  EXPECT_TRUE(f.bold());
  EXPECT_FALSE(f.italic() || f.underline() || f.strikeOut());
  EXPECT_EQ(f.pointSizeF(), 10);
  EXPECT_EQ(l.control->property("CtlName").toString(), QStringLiteral("Lbl"));
  EXPECT_EQ(l.control->property("Value").toString(), QStringLiteral("收款人"));
  EXPECT_EQ(l.control->property("ForeColor").toInt(), 0x0000FF);
  EXPECT_TRUE(l.control->property("Locked").toBool());
  // Empty spacing settings read as 0 and False.
  EXPECT_EQ(l.control->property("ChrSpace").toInt(), 0);
  EXPECT_FALSE(l.control->property("Thousands").toBool());
  // The code shows the row's value, not the sample its type put in.
  EXPECT_EQ(build(QStringLiteral("Qr")).control->property("Value").toString(),
            QStringLiteral("6901234567892"));
  // The print keys after the size leave the screen font alone.
  EXPECT_EQ(build(QStringLiteral("Lbl2")).control->property("Font").value<QFont>().pointSizeF(), 10);
}

TEST_F(ElementFromRowTest, PicturesComeFromTheRowsBytes) {
  const QByteArray bytes = iconBytes();
  struct Case {
    QString name, filePath, embed;
    bool handed;
  };
  // The bytes are handed on only if the path says 嵌入图片 and the embed setting is 1. All three rows
  // hold the same picture, so P2 and P3 each lack just one of the conditions.
  const Case cases[] = {{QStringLiteral("P1"), QStringLiteral("嵌入图片"), QStringLiteral("1"), true},
                        {QStringLiteral("P2"), QStringLiteral("嵌入图片"), QStringLiteral("0"), false},
                        {QStringLiteral("P3"), QStringLiteral(""), QStringLiteral("1"), false}};
  for (const Case &c : cases) {
    auto e = element(kTemplate, c.name, QStringLiteral("图片"), 0, 0, 50, 50);
    e.mt[0] = c.filePath;
    e.mt[4] = c.embed;
    e.mt[7] = QStringLiteral("x"); // not a number: the element keeps its own rotation
    e.image = bytes;
    add(e);
  }
  auto combo = element(kTemplate, QStringLiteral("C"), QStringLiteral("下拉框"), 0, 0, 100, 24);
  // For a combo box the row's bytes become the drop-down picture, decoded to an image rather than
  // kept as a stream.
  combo.image = bytes;
  add(combo);
  auto button = element(kTemplate, QStringLiteral("B"), QStringLiteral("按钮"), 0, 0, 80, 24);
  add(button);

  for (const Case &c : cases) {
    const LoadedControl p = build(c.name);
    EXPECT_EQ(p.control->property("ImageStream").toByteArray() == bytes, c.handed) << c.name.toStdString();
    EXPECT_EQ(p.control->property("Rotate").toInt(), 0);
    // The unreadable rotation is not listed as bad, whereas an unreadable number in a label's MT1
    // is.
    EXPECT_TRUE(p.badSettings.isEmpty());
  }
  EXPECT_EQ(build(QStringLiteral("C")).control->property("DropDownPic").value<QImage>().size(),
            QSize(16, 16));
  const LoadedControl b = build(QStringLiteral("B"));
  EXPECT_EQ(b.control->property("TextImageRelation").toInt(), 3);
  // The button's row was given no picture, so its image stays null.
  EXPECT_TRUE(b.control->property("Picture").value<QImage>().isNull());
  // Nothing is written to a temporary file on the way.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Tmp")));
}

TEST_F(ElementFromRowTest, ABadSettingKeepsTheElementsDefaultAndIsNamed) {
  auto e = element(kTemplate, QStringLiteral("Bad"), QStringLiteral("标签"), 5, 6, 70, 20);
  e.mt[0] = QStringLiteral("abc");              // FormatType
  // Null and empty differ: an empty spacing setting reads as 0, while a Null setting is reported
  // and leaves the default in place.
  e.mt[7] = QString();                          // ZeroStyle Null
  e.font = QStringLiteral("Name=黑体,Size=12"); // keys missing
  add(e);
  auto d = element(kTemplate, QStringLiteral("BadDate"), QStringLiteral("日期"), 0, 0, 200, 24);
  d.mt[9] = QString(); // MT10 Null
  add(d);

  const LoadedControl l = build(QStringLiteral("Bad"));
  ASSERT_NE(l.control, nullptr);
  // The font is named first, then the settings by their number.
  EXPECT_EQ(l.badSettings,
            (QStringList{QStringLiteral("M字体"), QStringLiteral("MT1"), QStringLiteral("MT8")}));
  EXPECT_EQ(l.control->property("FormatType").toInt(), 0);
  EXPECT_EQ(l.control->geometry(), QRect(5, 6, 70, 20)); // the rest still applies
  // Although the font text is reported for its missing keys, the size it does give is still used.
  EXPECT_EQ(l.font.pointSizeF(), 12);
  const LoadedControl date = build(QStringLiteral("BadDate"));
  EXPECT_EQ(date.badSettings, QStringList{QStringLiteral("MT10")});
  // The default of 1 stays. An empty text in the same column would have given 0.
  EXPECT_EQ(date.control->property("DropButtonStyle").toInt(), 1);
}

TEST(DesignerTextTest, DateButtonWordsAndSplitWidths) {
  EXPECT_EQ(dateButtonStyle(QStringLiteral("下拉")), 1);
  EXPECT_EQ(dateButtonStyle(QStringLiteral("上下")), 2);
  EXPECT_EQ(dateButtonStyle(QStringLiteral("<无>")), 0);
  // Taken alone, the parser turns a null string into 0, so the report of a Null MT10 does not come
  // from its result.
  EXPECT_EQ(dateButtonStyle(QString()), 0);
  // An unknown word gives no value at all, which keeps it apart from 0, the style without a
  // button.
  EXPECT_EQ(dateButtonStyle(QStringLiteral("两个")), std::nullopt);
  EXPECT_EQ(ctlSplitWidths(QStringLiteral("60,40,40")), (QList<int>{60, 40, 40}));
  // A part that is not a number, or is empty, becomes 0 instead of being dropped, so the later
  // widths keep their places.
  EXPECT_EQ(ctlSplitWidths(QStringLiteral("60,x,")), (QList<int>{60, 0, 0}));
}

} // namespace
} // namespace tq::designer
