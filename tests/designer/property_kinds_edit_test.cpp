// Edits of the kinds' own property items: grid columns and size, codes and
// pictures, amounts and spacing boxes, text and label categories, drop-down
// lists, dates and data links.
#include "property_edit_fixture.h"
#include "support/grab.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace tq::designer {
namespace {

using KindEditTest = PropertyEditFixture;

// Spells out the eight default entries of one column, apart from defaultColStyle, so that the test
// does not compare that method with itself. The first arg() fills every %1 with the column and the
// second fills %2 with the width: columnStyle(1, 75) begins "1;1:75|1;2:编辑框".
QString columnStyle(int column, int width) {
  const QString c = QString::number(column);
  return QStringLiteral("%1;1:%2|%1;2:编辑框|%1;11:|%1;12:0|%1;13:2|%1;14:0|%1;15:0|%1;16:#,##0.00")
      .arg(c)
      .arg(width);
}

// Columns get the whole-number share of the width, and the last one takes what is left less 1. For
// 300 over 3 that is 100, 100 and 300 - 200 - 1 = 99; for 2 over 3 the share is 0 and the last
// column gets 2 - 0 - 1 = 1. A count of 0 is treated as 1, giving 299.
TEST(GridColumnStyle, DefaultColumnsShareTheWidth) {
  const struct {
    int width, columns;
    QList<int> widths;
  } cases[] = {
      {300, 3, {100, 100, 99}}, {301, 3, {100, 100, 100}}, {80, 1, {79}},
      {2, 3, {0, 0, 1}},        {300, 0, {299}}, // no column count below one reaches the division
  };
  for (const auto &c : cases) {
    QStringList expected;
    for (int i = 0; i < c.widths.size(); ++i)
      expected << columnStyle(i + 1, c.widths[i]);
    EXPECT_EQ(PropertyEdit::defaultColStyle(c.width, c.columns), expected.join(QLatin1Char('|')))
        << c.width << " " << c.columns;
  }
}

// Label, button and a fixed allowance come off the width before it is shared out. With three parts
// the allowance is 42: (200 - 20 - 24 - 42) / 3 = 38. With two it is 22: (200 - 20 - 18 - 22) / 2
// = 70. Format 20 has no parts and gives an empty text. The narrow case gives (20 - 20 - 24 - 42)
// / 3 = -22, which is returned as it is.
TEST(DateParts, WidthsByFormatLabelAndButton) {
  const struct {
    int format, width, label, button;
    const char *split;
  } cases[] = {
      {2, 200, 20, 0, "46,46,46"},    {2, 200, 20, 24, "38,38,38"},         {4, 200, 20, 0, "79,79"},
      {3, 200, 20, 18, "70,70"},      {5, 400, 20, 0, "45,45,45,45,45,45"}, {20, 200, 0, 0, ""},
      {0, 20, 20, 24, "-22,-22,-22"}, // a narrow element: no lower bound
  };
  for (const auto &c : cases)
    EXPECT_EQ(PropertyEdit::dateSplitFor(c.format, c.width, c.label, c.button), QString::fromUtf8(c.split))
        << c.format;
}

TEST_F(KindEditTest, ColumnCountRebuildsTheStyleAndTheSelector) {
  put(QStringLiteral("表"), QStringLiteral("表格"), QRect(10, 10, 300, 100));
  open(T);
  select(QStringLiteral("表"));
  // A typed 0 becomes one column. The run ends on 4, which the literal check after the loop relies
  // on: 300 / 4 = 75.
  for (const auto &[typed, n] : {std::pair{3, 3}, std::pair{0, 1}, std::pair{4, 4}}) {
    edit(QStringLiteral("列"), typed);
    // The control's ColStyle, the row's Mmemo and MT2 and the column selector must all change
    // together; the selector also goes back to column 1.
    const QString style = ctl(QStringLiteral("表"))->property("ColStyle").toString();
    EXPECT_EQ(style, PropertyEdit::defaultColStyle(300, n));
    EXPECT_EQ(cell(QStringLiteral("Mmemo")).toString(), style);
    EXPECT_EQ(cell(QStringLiteral("MT2")).toInt(), n);
    EXPECT_EQ(int(item(QStringLiteral("列属性"))->choices.size()), n);
    EXPECT_EQ(item(QStringLiteral("列属性"))->value.toInt(), 1);
  }
  EXPECT_TRUE(cell(QStringLiteral("Mmemo"))
                  .toString()
                  .startsWith(QStringLiteral(
                      "1;1:75|1;2:编辑框|1;11:|1;12:0|1;13:2|1;14:0|1;15:0|1;16:#,##0.00|2;1:75")));
  EXPECT_TRUE(item(QStringLiteral("列格式"))->hidden);
  // Changing the number of rows must not rebuild the column settings, or the widths and types
  // already chosen would be lost.
  const QString memo = cell(QStringLiteral("Mmemo")).toString();
  edit(QStringLiteral("行"), 9);
  EXPECT_EQ(cell(QStringLiteral("MT1")).toInt(), 9);
  EXPECT_EQ(ctl(QStringLiteral("表"))->property("Rows").toInt(), 9);
  EXPECT_EQ(cell(QStringLiteral("Mmemo")).toString(), memo);
}

TEST_F(KindEditTest, ColumnItemsWriteTheChosenColumnOnly) {
  // The column count in mt[1] (MT2) and the number of columns described in the memo have to agree,
  // so both are set to 3.
  put(QStringLiteral("表"), QStringLiteral("表格"), QRect(10, 10, 300, 100), [](data::TemplateElement &e) {
    e.mt[1] = QStringLiteral("3");
    e.memo = PropertyEdit::defaultColStyle(300, 3);
  });
  put(QStringLiteral("宽表"), QStringLiteral("表格"), QRect(10, 120, 600, 100), [](data::TemplateElement &e) {
    e.mt[1] = QStringLiteral("12");
    e.memo = PropertyEdit::defaultColStyle(600, 12);
  });
  open(T);
  select(QStringLiteral("表"));
  const QString before = cell(QStringLiteral("Mmemo")).toString();
  // Collects the current entries of one column from the stored text. The ";" after the number
  // keeps column 1 from also taking those of column 12.
  auto columnPart = [&](int column) {
    QStringList out;
    for (const QString &e : cell(QStringLiteral("Mmemo")).toString().split(QLatin1Char('|')))
      if (e.startsWith(QString::number(column) + QLatin1Char(';')))
        out << e;
    return out.join(QLatin1Char('|'));
  };
  // The same selection on the text saved before the edits, for comparing the columns that should
  // not change.
  auto beforePart = [&](int column) {
    QStringList out;
    for (const QString &e : before.split(QLatin1Char('|')))
      if (e.startsWith(QString::number(column) + QLatin1Char(';')))
        out << e;
    return out.join(QLatin1Char('|'));
  };

  edit(QStringLiteral("列属性"), 2);
  EXPECT_EQ(item(QStringLiteral("列类型"))->value.toInt(), 1);
  EXPECT_FALSE(item(QStringLiteral("列分类"))->hidden);
  EXPECT_TRUE(item(QStringLiteral("列格式"))->hidden);
  // 列分类 decides whether the format item is shown. Hiding it again does not drop the stored format,
  // which is still in the column's entries afterwards.
  edit(QStringLiteral("列分类"), 1);
  EXPECT_FALSE(item(QStringLiteral("列格式"))->hidden);
  edit(QStringLiteral("列分类"), 0);
  EXPECT_TRUE(item(QStringLiteral("列格式"))->hidden);
  EXPECT_TRUE(columnPart(2).contains(QStringLiteral("2;16:#,##0.00")));

  // A new type keeps the width entry and replaces the type's own codes: 11 to 16 go, 21 to 2B come
  // in with their defaults. Codes are text, not numbers, as 2A and 2B show.
  edit(QStringLiteral("列类型"), 2);
  EXPECT_EQ(columnPart(2), QStringLiteral("2;1:100|2;2:下拉框|2;21:|2;22:0|2;23:2|2;24:0|2;25:0|2;26:0|2;27:|"
                                          "2;28:0|2;29:<无>|2;2A:<无>|2;2B:<无>"));
  EXPECT_EQ(columnPart(1), beforePart(1));
  EXPECT_EQ(columnPart(3), beforePart(3));
  // The control and the row hold the same text after the change; the bill's drawing and its
  // storage would differ otherwise.
  EXPECT_EQ(ctl(QStringLiteral("表"))->property("ColStyle").toString(),
            cell(QStringLiteral("Mmemo")).toString());
  EXPECT_FALSE(item(QStringLiteral("列关联表名"))->hidden);
  EXPECT_EQ(item(QStringLiteral("列关联表名"))->displayText(), QStringLiteral("<无>"));
  EXPECT_TRUE(item(QStringLiteral("列分类"))->hidden);
  designer->propertyGrid1()->selectItem(item(QStringLiteral("列类型")));
  QCoreApplication::processEvents();
  test::grabWidget(designer, QStringLiteral("designer_grid_column"));

  // 列表: the list is edited, the data link and picture are not.
  edit(QStringLiteral("列种类"), 1);
  EXPECT_FALSE(item(QStringLiteral("列表项目"))->readOnly);
  EXPECT_TRUE(item(QStringLiteral("列关联表名"))->readOnly);
  EXPECT_TRUE(item(QStringLiteral("列按钮图像"))->readOnly);
  edit(QStringLiteral("列表项目"), QStringLiteral("甲\r\n乙"));
  edit(QStringLiteral("列分组"), QStringLiteral("组一"));
  EXPECT_TRUE(columnPart(2).contains(QStringLiteral("2;27:甲\r\n乙|2;28:0")));
  // A "|" would split the entry: refused, the stored text stays.
  ui->answer(MsgAnswer::Ok);
  // The refusal also puts the earlier text back into the grid item, so grid and row still agree.
  edit(QStringLiteral("列表项目"), QStringLiteral("甲|乙"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("列设置中不能含有字符\"|\"！"));
  EXPECT_EQ(item(QStringLiteral("列表项目"))->value.toString(), QStringLiteral("甲\r\n乙"));
  EXPECT_TRUE(columnPart(2).contains(QStringLiteral("2;27:甲\r\n乙|2;28:0")));
  // Retyped twice, the column starts again from the type's defaults.
  edit(QStringLiteral("列类型"), 1);
  edit(QStringLiteral("列类型"), 2);
  EXPECT_TRUE(columnPart(2).endsWith(QStringLiteral("2;27:|2;28:0|2;29:<无>|2;2A:<无>|2;2B:<无>")));
  // A code the column does not have leaves the style alone.
  const QString style = cell(QStringLiteral("Mmemo")).toString();
  // Column 2 is a drop-down column now and has no code 16. The call must neither add the entry nor
  // touch column 1, which does have one.
  designer->propertyEdit().SetGridColStyle(QStringLiteral("0.0"), QStringLiteral("16"));
  EXPECT_EQ(cell(QStringLiteral("Mmemo")).toString(), style);

  select(QStringLiteral("宽表"));
  edit(QStringLiteral("列属性"), 12);
  edit(QStringLiteral("列宽度"), 77);
  // Split into whole entries before the comparison: in the joined text, "2;1:50" would also be
  // found inside "12;1:50". The columns start at 600 / 12 = 50, and 1 and 2 keep that width when
  // column 12 is set to 77.
  const QStringList entries = cell(QStringLiteral("Mmemo")).toString().split(QLatin1Char('|'));
  EXPECT_TRUE(entries.contains(QStringLiteral("12;1:77")));
  EXPECT_TRUE(entries.contains(QStringLiteral("1;1:50")));
  EXPECT_TRUE(entries.contains(QStringLiteral("2;1:50")));
  edit(QStringLiteral("列预置数据"), QStringLiteral("备注"));
  EXPECT_TRUE(entries.contains(QStringLiteral("1;11:")));
  // The bars on both sides pin the entry to column 12 and to exactly this value.
  EXPECT_TRUE(cell(QStringLiteral("Mmemo")).toString().contains(QStringLiteral("|12;11:备注|")));
}

TEST_F(KindEditTest, ColumnLinkedTableAndButtonPicture) {
  ASSERT_TRUE(db().exec(QStringLiteral(
      "INSERT INTO 资料总表 (表名, 列名) VALUES ('客户','ID'),('客户','名称'),('客户','账号')")));
  put(QStringLiteral("表"), QStringLiteral("表格"), QRect(10, 10, 300, 100), [](data::TemplateElement &e) {
    e.mt[1] = QStringLiteral("3");
    // The calls are nested because retypeColumn returns the new text: column 2 is turned into a
    // drop-down first, then column 3 in the result.
    e.memo =
        PropertyEdit::retypeColumn(PropertyEdit::retypeColumn(PropertyEdit::defaultColStyle(300, 3),
                                                              QStringLiteral("2"), QStringLiteral("下拉框")),
                                   QStringLiteral("3"), QStringLiteral("下拉框"));
  });
  open(T);
  select(QStringLiteral("表"));
  edit(QStringLiteral("列属性"), 2);
  PropItem *table = item(QStringLiteral("列关联表名"));
  // The choice is added by the test, with the value 2 that the edit then picks. What is stored is
  // the choice's text, 客户, and not its number.
  table->addChoice(QStringLiteral("客户"), 2);
  edit(table, 2);
  // A new table resets the linked column to "<无>", since a column of the former table need not
  // exist in the new one.
  EXPECT_TRUE(cell(QStringLiteral("Mmemo")).toString().contains(QStringLiteral("2;29:客户|2;2A:<无>")));
  QStringList columns;
  for (const PropChoice &c : item(QStringLiteral("列关联列名"))->choices)
    columns << c.text;
  // The column choices come from the rows of 资料总表 for this table. ID is among those rows but is
  // not offered.
  EXPECT_EQ(columns, (QStringList{QStringLiteral("<无>"), QStringLiteral("名称"), QStringLiteral("账号")}));
  // "<无>" stores "<无>" twice and neither refreshes nor marks the template.
  designer->Modified = 0;
  edit(table, 1);
  EXPECT_TRUE(cell(QStringLiteral("Mmemo")).toString().contains(QStringLiteral("2;29:<无>|2;2A:<无>")));
  EXPECT_EQ(designer->Modified, 0);

  // Button pictures: icon files only, matched without case; one picture for
  // every column that shows it.
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  // The upper-case ending is what tests that the file type is matched without regard to case.
  const QString ico = folder.path() + QStringLiteral("/按钮.ICO");
  const QString png = folder.path() + QStringLiteral("/按钮.png");
  ASSERT_TRUE(icon.save(ico, "ICO"));
  ASSERT_TRUE(icon.save(png, "PNG"));
  ui->answer(MsgAnswer::Ok);
  edit(QStringLiteral("列按钮图像"), png);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("按钮图像只支持ICO格式文件！"));
  EXPECT_TRUE(cell(QStringLiteral("MImage")).isNull());
  EXPECT_EQ(designer->Modified, 0);
  edit(QStringLiteral("列按钮图像"), folder.path() + QStringLiteral("/没有.ico"));
  EXPECT_TRUE(cell(QStringLiteral("MImage")).isNull());
  edit(QStringLiteral("列按钮图像"), ico);
  // The row must hold the file's own bytes, not the picture encoded anew, so they are compared
  // with the file itself.
  QFile f(ico);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(cell(QStringLiteral("MImage")).toByteArray(), f.readAll());
  EXPECT_TRUE(cell(QStringLiteral("Mmemo")).toString().contains(QStringLiteral("2;26:1")));
  EXPECT_FALSE(ctl(QStringLiteral("表"))->property("DropDownPic").value<QImage>().isNull());
  edit(QStringLiteral("列属性"), 3);
  // The element has a single MImage, so setting the picture for column 3 leaves column 2 marked
  // with 26:1 as well.
  edit(QStringLiteral("列按钮图像"), ico);
  EXPECT_TRUE(cell(QStringLiteral("Mmemo")).toString().contains(QStringLiteral("2;26:1")));
  EXPECT_TRUE(cell(QStringLiteral("Mmemo")).toString().contains(QStringLiteral("3;26:1")));
  // Shown again, the picture comes from the stored bytes.
  edit(QStringLiteral("列属性"), 2);
  EXPECT_FALSE(item(QStringLiteral("列按钮图像"))->picture.isNull());
}

TEST_F(KindEditTest, CodeSettingsGoToTheVariantTheyBelongTo) {
  put(QStringLiteral("码"), QStringLiteral("二维码"), QRect(20, 20, 80, 80));
  put(QStringLiteral("条码"), QStringLiteral("二维码"), QRect(120, 20, 160, 60),
      [](data::TemplateElement &e) {
        // The first setting turns the element into a barcode; 码 above is left on the fixture's
        // default and acts as the two-dimensional code.
        e.mt[0] = QStringLiteral("1");
        e.presetData = QStringLiteral("490123456789");
      });
  open(T);
  select(QStringLiteral("条码"));
  edit(QStringLiteral("样式"), 2);
  EXPECT_EQ(ctl(QStringLiteral("条码"))->property("style").toInt(), 2);
  EXPECT_EQ(cell(QStringLiteral("MT3")).toInt(), 2);
  // Sets the value and calls the change handler directly instead of going through edit(). The
  // lambda runs at once and hands the changed item to the handler. The row takes the 5, but the
  // barcode control must not.
  designer->propertyEdit().PropertyGrid1_ValueChanged([&] {
    PropItem *v = item(QStringLiteral("版本"));
    v->value = 5;
    return v;
  }());
  EXPECT_EQ(cell(QStringLiteral("MT11")).toInt(), 5);
  EXPECT_EQ(ctl(QStringLiteral("条码"))->property("ver").toInt(), 0); // a barcode has no version

  select(QStringLiteral("码"));
  edit(QStringLiteral("容错"), 3);
  EXPECT_EQ(ctl(QStringLiteral("码"))->property("ECLevel").toInt(), 3);
  EXPECT_EQ(cell(QStringLiteral("MT12")).toInt(), 3);
  edit(QStringLiteral("边距"), 4);
  EXPECT_EQ(ctl(QStringLiteral("码"))->property("QuietZone").toInt(), 4);
  EXPECT_EQ(cell(QStringLiteral("MT6")).toInt(), 4);
}

TEST_F(KindEditTest, PicturesByPathOrEmbeddedFromTheFilesBytes) {
  put(QStringLiteral("图"), QStringLiteral("图片"), QRect(20, 20, 100, 80));
  put(QStringLiteral("钮"), QStringLiteral("按钮"), QRect(150, 20, 60, 24));
  open(T);
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(Qt::green);
  const QString file = folder.path() + QStringLiteral("/章.png");
  ASSERT_TRUE(img.save(file, "PNG"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Kept for the comparison below: embedding has to store these bytes unchanged.
  const QByteArray bytes = f.readAll();

  select(QStringLiteral("图"));
  // While the picture is linked, the row holds the path alone and MImage stays Null.
  edit(QStringLiteral("图片路径"), file);
  EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), file);
  EXPECT_TRUE(cell(QStringLiteral("MImage")).isNull());
  EXPECT_EQ(ctl(QStringLiteral("图"))->property("FilePath").toString(), file);
  ui->answer(MsgAnswer::Ok);
  // A path that leads to no file is refused with a message, and both the row and the grid item go
  // back to the last good path.
  edit(QStringLiteral("图片路径"), folder.path() + QStringLiteral("/没有.png"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("图片路径错误,请检查！"));
  EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), file);
  EXPECT_EQ(item(QStringLiteral("图片路径"))->value.toString(), file);

  // Switching to mode 1 reads the file at the stored path into MImage and replaces the path by the
  // fixed text 嵌入图片.
  edit(QStringLiteral("连接模式"), 1);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toInt(), 1);
  EXPECT_EQ(cell(QStringLiteral("MImage")).toByteArray(), bytes);
  EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), QStringLiteral("嵌入图片"));
  // Choosing a file in this mode must show the fixed text again and not the path. An empty path
  // then clears both the picture and the text.
  edit(QStringLiteral("图片路径"), file);
  EXPECT_EQ(item(QStringLiteral("图片路径"))->value.toString(), QStringLiteral("嵌入图片"));
  edit(QStringLiteral("图片路径"), QString());
  EXPECT_TRUE(cell(QStringLiteral("MImage")).isNull());
  EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), QString());

  // Each format is listed with the state it should give the fourth and fifth items of the first
  // category. The run ends on 0, which unlocks both, so a lock left behind by an earlier format
  // would show.
  const struct {
    int format;
    bool placeLocked, zoomLocked;
  } formats[] = {{1, true, true}, {2, false, true}, {0, false, false}};
  for (const auto &c : formats) {
    edit(QStringLiteral("图片格式"), c.format);
    EXPECT_EQ(grid().item(1, 4)->readOnly, c.placeLocked) << c.format;
    EXPECT_EQ(grid().item(1, 5)->readOnly, c.zoomLocked) << c.format;
  }
  press(QStringLiteral("参与票据查询"));
  EXPECT_EQ(cell(QStringLiteral("MT6")).toInt(), checkValueOf(QStringLiteral("参与票据查询")));
  // The eighth item can be changed just while the picture takes part in the query, that is while
  // MT6 is not 0.
  EXPECT_EQ(grid().item(1, 8)->readOnly, cell(QStringLiteral("MT6")).toInt() == 0);
  // Brings MT6 to 0 whatever the ticks were at the start, so that the next press falls on a
  // read-only item.
  if (cell(QStringLiteral("MT6")).toInt() != 0)
    press(QStringLiteral("参与票据查询"));
  // Read-only while the picture takes no part in the query: its tick stays.
  const int live = cell(QStringLiteral("MT7")).toInt();
  press(QStringLiteral("查询实时显示"));
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), live);

  select(QStringLiteral("钮"));
  const QString ico = folder.path() + QStringLiteral("/钮.ico");
  ASSERT_TRUE(img.save(ico, "ICO"));
  edit(QStringLiteral("按钮图像"), ico);
  EXPECT_FALSE(ctl(QStringLiteral("钮"))->property("Picture").value<QImage>().isNull());
  EXPECT_FALSE(cell(QStringLiteral("MImage")).isNull());
}

TEST_F(KindEditTest, AmountSpacingAndCheckMarkItems) {
  put(QStringLiteral("金额"), QStringLiteral("金额明细"), QRect(20, 20, 240, 40));
  put(QStringLiteral("标签"), QStringLiteral("标签"), QRect(20, 80, 120, 30));
  put(QStringLiteral("勾"), QStringLiteral("检查框"), QRect(20, 120, 20, 20));
  put(QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 150, 240, 30),
      [](data::TemplateElement &e) { e.mt[4] = QStringLiteral("60,60,60"); });
  open(T);

  select(QStringLiteral("金额"));
  edit(QStringLiteral("最低位"), 2);
  ui->answer(MsgAnswer::Ok); // the element's own warning as it redraws
  // Here the warning does not refuse the edit: MT3 takes the 5 all the same.
  edit(QStringLiteral("最高位"), 5);
  EXPECT_EQ(cell(QStringLiteral("MT3")).toInt(), 5);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("最高位不能小于最低位！"));
  edit(QStringLiteral("最低位"), 11);
  press(QStringLiteral("显示限额框"));
  EXPECT_EQ(cell(QStringLiteral("MT6")).toInt(), checkValueOf(QStringLiteral("显示限额框")));
  EXPECT_EQ(ctl(QStringLiteral("金额"))->property("QuotaButton").toBool(),
            cell(QStringLiteral("MT6")).toInt() != 0);
  edit(QStringLiteral("货币符号"), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), QStringLiteral("<无>"));

  select(QStringLiteral("标签"));
  // The row keeps the word "<无>", but the control gets an empty ProFix; otherwise the label would
  // draw the word in front of its text.
  edit(QStringLiteral("货币符号"), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("MT3")).toString(), QStringLiteral("<无>"));
  EXPECT_EQ(ctl(QStringLiteral("标签"))->property("ProFix").toString(), QString());

  select(QStringLiteral("勾"));
  press(QStringLiteral("默认状态"));
  EXPECT_EQ(ctl(QStringLiteral("勾"))->property("Value").toString(),
            QString::number(cell(QStringLiteral("MT3")).toInt()));

  select(QStringLiteral("日期"));
  // Every date part loses the whole amount the label gains: 20 to 30 turns 60,60,60 into 50,50,50.
  // The widths are shifted, not shared out anew, which would give (240 - 30 - 42) / 3 = 56.
  // Setting 20 again therefore restores 60,60,60 exactly.
  edit(QStringLiteral("标签宽度"), 30);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("50,50,50"));
  EXPECT_EQ(ctl(QStringLiteral("日期"))->property("CtlSplit").toString(), QStringLiteral("50,50,50"));
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), 30);
  EXPECT_EQ(sub(QStringLiteral("日期间隔"), QStringLiteral("月"))->value.toString(), QStringLiteral("50"));
  edit(QStringLiteral("标签宽度"), 20);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("60,60,60"));
}

TEST_F(KindEditTest, CategoriesShowTheirItems) {
  put(QStringLiteral("标签"), QStringLiteral("标签"), QRect(20, 20, 120, 30),
      [](data::TemplateElement &e) { e.presetData = QStringLiteral("12"); });
  put(QStringLiteral("文本"), QStringLiteral("编辑框"), QRect(20, 60, 120, 30));
  put(QStringLiteral("下拉"), QStringLiteral("下拉框"), QRect(20, 100, 120, 30),
      [](data::TemplateElement &e) {
        e.linkTable = QStringLiteral("客户");
        e.linkColumn = QStringLiteral("名称");
        e.group = QStringLiteral("客户");
      });
  open(T);
  // Joins the names of the visible items between two positions of the first category, so one
  // comparison covers both what is shown and what is hidden.
  auto shown = [&](int from, int to) {
    QStringList out;
    for (int p = from; p <= to; ++p)
      if (!grid().item(1, p)->hidden)
        out << grid().item(1, p)->name();
    return out.join(QLatin1Char(' '));
  };
  auto choices = [&](const QString &caption) {
    QStringList out;
    for (const PropChoice &c : item(caption)->choices)
      out << c.text;
    return out.join(QLatin1Char(' '));
  };

  select(QStringLiteral("标签"));
  edit(QStringLiteral("分类"), 11);
  EXPECT_EQ(shown(4, 8), QStringLiteral("货币符号 小数位数 千位分隔符 数值为零时清空"));
  EXPECT_EQ(choices(QStringLiteral("货币符号")), QStringLiteral("<无> ￥ ＄ ￡ ￠ USD"));
  edit(QStringLiteral("小数位数"), 4);
  edit(QStringLiteral("货币符号"), QStringLiteral("￥"));
  // Changing the category resets what the former one had set: the symbol ￥ goes back to "<无>" and
  // the 4 decimals to 2, in the row and on the control alike. The list also changes from symbols
  // to currency names.
  edit(QStringLiteral("分类"), 1);
  EXPECT_EQ(shown(4, 8), QStringLiteral("货币符号 数值为零时清空"));
  EXPECT_TRUE(choices(QStringLiteral("货币符号")).startsWith(QStringLiteral("<无> 人民币 美元")));
  EXPECT_EQ(item(QStringLiteral("货币符号"))->value.toString(), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("MT18")).toInt(), 2);
  EXPECT_EQ(ctl(QStringLiteral("标签"))->property("NumDecimal").toInt(), 2);
  // Under 13 none of the five number items is shown, and their stored values are back at defaults,
  // so no hidden setting stays in force.
  edit(QStringLiteral("分类"), 13);
  EXPECT_EQ(shown(4, 8), QString());
  EXPECT_EQ(cell(QStringLiteral("MT3")).toString(), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("MT19")).toInt(), 1);

  select(QStringLiteral("文本"));
  edit(QStringLiteral("分类"), 10);
  EXPECT_EQ(shown(4, 11), QStringLiteral("最大字符数 数据有效性"));
  edit(QStringLiteral("分类"), 11);
  EXPECT_EQ(shown(4, 11),
            QStringLiteral("货币符号 小数位数 千位分隔符 增减选择按钮 数值为零时清空 数据有效性"));
  press(QStringLiteral("增减选择按钮"));
  EXPECT_EQ(ctl(QStringLiteral("文本"))->property("SpinButton").toInt(),
            cell(QStringLiteral("MT20")).toInt());
  edit(QStringLiteral("格式"), QStringLiteral("0.00"));
  EXPECT_EQ(cell(QStringLiteral("MT2")).toString(), QStringLiteral("0.00"));

  select(QStringLiteral("下拉"));
  // Turning the drop-down into a fixed list clears its data link in the row: table, column and
  // MT10 become "<无>" and the group becomes empty.
  edit(QStringLiteral("分类"), 1);
  EXPECT_EQ(cell(QStringLiteral("关联表名")).toString(), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("关联列名")).toString(), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("分组")).toString(), QString());
  EXPECT_EQ(cell(QStringLiteral("MT10")).toString(), QStringLiteral("<无>"));
  // A list hides the five link items; the category and its save mode stay.
  const auto linkShown = [&] {
    // Reports a hidden or absent category as "(hidden)", so that it cannot be mistaken for a shown
    // category whose items are all hidden.
    QStringList out;
    const PropCategory *link = grid().findCategory(QStringLiteral("关联数据源"));
    if (!link || link->hidden)
      return QStringLiteral("(hidden)");
    // Items count from 1, and the loop ends at the first position for which item() gives null.
    for (int i = 1; link->item(i); ++i)
      if (!link->item(i)->hidden)
        out << link->item(i)->name();
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(linkShown(), QStringLiteral("保存方式"));
  EXPECT_FALSE(grid().item(1, 6)->hidden);
  // Built again as a list, then turned back to a data-table list.
  designer->ShowCtlProperties();
  EXPECT_EQ(linkShown(), QStringLiteral("保存方式"));
  edit(QStringLiteral("分类"), 0);
  EXPECT_FALSE(grid().findCategory(QStringLiteral("关联数据源"))->hidden);
  EXPECT_FALSE(item(QStringLiteral("关联表名"))->hidden);
  // The two items exclude each other: structure 1 opens 根目录 and locks the ninth item, structure 0
  // does the reverse.
  edit(QStringLiteral("显示结构"), 1);
  EXPECT_FALSE(item(QStringLiteral("根目录"))->readOnly);
  EXPECT_TRUE(grid().item(1, 9)->readOnly);
  edit(QStringLiteral("显示结构"), 0);
  EXPECT_TRUE(item(QStringLiteral("根目录"))->readOnly);
  EXPECT_FALSE(grid().item(1, 9)->readOnly);
}

// The grid's multi-line editor ends its lines with LF alone; the drop-down
// lists split their fixed items at CR LF, so the lists are stored with CR LF
// or the bill form shows every line as one item.
TEST_F(KindEditTest, FixedListsTypedLineByLineKeepOneItemPerLine) {
  put(QStringLiteral("下拉"), QStringLiteral("下拉框"), QRect(20, 100, 120, 30));
  put(QStringLiteral("表"), QStringLiteral("表格"), QRect(10, 150, 300, 100), [](data::TemplateElement &e) {
    e.mt[1] = QStringLiteral("1");
    e.memo = PropertyEdit::defaultColStyle(300, 1);
  });
  open(T);
  const QString crlf = QStringLiteral("现金\r\n支票\r\n汇款");
  select(QStringLiteral("下拉"));
  edit(QStringLiteral("分类"), 1);
  // The second text already has CR LF and must stay as it is; adding a CR before each LF without
  // looking would store CR CR LF.
  for (const QString &typed : {QStringLiteral("现金\n支票\n汇款"), crlf}) {
    edit(QStringLiteral("列表项"), typed);
    EXPECT_EQ(cell(QStringLiteral("MT8")).toString(), crlf);
  }
  // Feeds the stored text to a real drop-down list, which shows that it splits into three items
  // and not one.
  SComboBox shown;
  shown.setDataStyle(1); // a fixed list
  shown.setItemData(cell(QStringLiteral("MT8")).toString());
  EXPECT_EQ(shown.ListCount(), 3);

  select(QStringLiteral("表"));
  edit(QStringLiteral("列类型"), 2);
  edit(QStringLiteral("列种类"), 1);
  edit(QStringLiteral("列表项目"), QStringLiteral("现金\n支票\n汇款"));
  // The closing "|" shows that the value ends where the typed list ends and that the next entry
  // follows it.
  EXPECT_TRUE(cell(QStringLiteral("Mmemo"))
                  .toString()
                  .contains(QStringLiteral("1;27:") + crlf + QStringLiteral("|")));
}

TEST_F(KindEditTest, DateFormatPartsAndButton) {
  put(QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 20, 200, 30), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("0");
    e.mt[9] = QStringLiteral("0");
  });
  open(T);
  select(QStringLiteral("日期"));
  // Writes the parts as name=width, which checks at once how many there are, their order and their
  // values. Children count from 1.
  auto parts = [&] {
    QStringList out;
    PropItem *widths = item(QStringLiteral("日期间隔"));
    for (int i = 1; i <= widths->childCount(); ++i)
      out << widths->child(i)->name() + QLatin1Char('=') + widths->child(i)->value.toString();
    return out.join(QLatin1Char(' '));
  };
  edit(QStringLiteral("日期格式"), 2);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("46,46,46"));
  EXPECT_EQ(ctl(QStringLiteral("日期"))->property("CtlSplit").toString(), QStringLiteral("46,46,46"));
  EXPECT_EQ(parts(), QStringLiteral("年=46 月=46 日=46"));
  // The last part is read-only because it takes whatever width the others leave.
  EXPECT_TRUE(item(QStringLiteral("日期间隔"))->child(3)->readOnly);

  // The total stays at 3 * 46 = 138: with 50 for the month the day gets 138 - 46 - 50 = 42.
  // Setting 46 again brings the even widths back for the next step.
  edit(sub(QStringLiteral("日期间隔"), QStringLiteral("月")), 50);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("46,50,42"));
  EXPECT_EQ(item(QStringLiteral("日期间隔"))->value.toString(), QStringLiteral("46,50,42"));
  edit(sub(QStringLiteral("日期间隔"), QStringLiteral("月")), 46);

  // The button's 24 comes off the last part alone, 46 - 24 = 22, and returns to it when the button
  // goes. A fresh share-out would give 38 for each instead.
  edit(QStringLiteral("日期按钮"), 1);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("46,46,22"));
  EXPECT_EQ(ctl(QStringLiteral("日期"))->property("DropButtonStyle").toInt(), 1);
  edit(QStringLiteral("日期按钮"), 0);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("46,46,46"));

  // A new format does share the width out anew: two parts get (200 - 20 - 22) / 2 = 79.
  edit(QStringLiteral("日期格式"), 4);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("79,79"));
  EXPECT_EQ(parts(), QStringLiteral("月=79 日=79"));

  // A typed list must hold one whole number per part.
  for (const QString &bad :
       {QStringLiteral("80,x"), QStringLiteral("50,50,50"), QStringLiteral("12.5,12.5")}) {
    // The three texts fail in different ways: a part that is no number, one part too many, and
    // parts that are not whole. After each the row still has 79,79.
    ui->answer(MsgAnswer::Ok);
    edit(QStringLiteral("日期间隔"), bad);
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("日期间隔必须为2个以逗号分隔的整数！"))
        << bad.toStdString();
    EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("79,79"));
  }
  // Uneven widths are accepted as typed; these add up to 158, the same as 79 + 79.
  edit(QStringLiteral("日期间隔"), QStringLiteral("100,58"));
  EXPECT_EQ(ctl(QStringLiteral("日期"))->property("CtlSplit").toString(), QStringLiteral("100,58"));

  // Format 20 has neither label nor parts, so the label width becomes 0, the split empty, and the
  // item for a custom date takes the place of the widths.
  edit(QStringLiteral("日期格式"), 20);
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), 0);
  EXPECT_EQ(ctl(QStringLiteral("日期"))->property("LabelWidth").toInt(), 0);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QString());
  EXPECT_FALSE(item(QStringLiteral("自定义日期"))->hidden);
  EXPECT_TRUE(item(QStringLiteral("日期间隔"))->hidden);
  // Leaving format 20 has to bring the label width back to 20 before the parts are worked out;
  // with a label of 0 they would be (200 - 42) / 3 = 52, not 46.
  edit(QStringLiteral("日期格式"), 2);
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), 20);
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("46,46,46"));

  press(QStringLiteral("预置系统时间"));
  // The second item is locked while MT8 is not 0. The comparison holds for either starting state
  // of the tick.
  EXPECT_EQ(grid().item(1, 2)->readOnly, cell(QStringLiteral("MT8")).toInt() != 0);
  QCoreApplication::processEvents(); // the view takes the new part rows
}

TEST_F(KindEditTest, DatePartsOfZeroOrBelowStillDraw) {
  put(QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 20, 60, 30));
  open(T);
  select(QStringLiteral("日期"));
  // All three texts hold three whole numbers, so they pass the check on typed widths and reach the
  // control unchanged, with no lower bound applied.
  for (const QString &split :
       {QStringLiteral("0,0,0"), QStringLiteral("-40,0,90"), QStringLiteral("0,-1,-2")}) {
    edit(QStringLiteral("日期间隔"), split);
    QWidget *w = ctl(QStringLiteral("日期"));
    EXPECT_EQ(w->property("CtlSplit").toString(), split);
    // Rendering into an image makes the control paint at once with these widths. The pixels are
    // not compared; what counts is that the drawing gets through.
    QImage out(w->size(), QImage::Format_ARGB32);
    w->render(&out);
  }
  test::grabWidget(designer, QStringLiteral("designer_date_zero_parts"));
}

TEST_F(KindEditTest, DataLinkItems) {
  put(QStringLiteral("文本"), QStringLiteral("编辑框"), QRect(20, 20, 120, 30), [](data::TemplateElement &e) {
    e.linkTable = QStringLiteral("客户");
    e.linkColumn = QStringLiteral("名称");
    e.mt[9] = QStringLiteral("1");
  });
  put(QStringLiteral("下拉"), QStringLiteral("下拉框"), QRect(20, 60, 120, 30), [](data::TemplateElement &e) {
    e.linkTable = QStringLiteral("客户");
    e.linkColumn = QStringLiteral("名称");
    e.mt[8] = QStringLiteral("1");
    e.mt[9] = QStringLiteral("账号");
  });
  open(T);

  select(QStringLiteral("文本"));
  // The ticked default group is what makes the group follow the linked table in the next step.
  EXPECT_EQ(checkValueOf(QStringLiteral("默认分组")), 1);
  PropItem *table = item(QStringLiteral("关联表名"));
  table->addChoice(QStringLiteral("银行"), 2);
  designer->Modified = 0;
  // The table change also moves the group to 银行 and resets the linked column, but by itself does
  // not mark the template as changed.
  edit(table, 2);
  EXPECT_EQ(cell(QStringLiteral("关联表名")).toString(), QStringLiteral("银行"));
  EXPECT_EQ(cell(QStringLiteral("分组")).toString(), QStringLiteral("银行"));
  EXPECT_EQ(cell(QStringLiteral("关联列名")).toString(), QStringLiteral("<无>"));
  EXPECT_EQ(cell(QStringLiteral("MT10")).toInt(), 1); // the save mode stays
  EXPECT_EQ(designer->Modified, 0);
  PropItem *column = item(QStringLiteral("关联列名"));
  // Without a linked column there is nothing to choose for saving, so the save item shrinks to one
  // read-only choice and its value drops from 1 to 0 in the row and on the control. The item is
  // changed in place, which is why the pointer can be used again after the next edit.
  edit(column, 1); // "<无>" as the linked column
  PropItem *save = item(QStringLiteral("保存方式"));
  EXPECT_EQ(save->choices.size(), 1u);
  EXPECT_TRUE(save->readOnly);
  EXPECT_EQ(cell(QStringLiteral("MT10")).toInt(), 0);
  EXPECT_EQ(ctl(QStringLiteral("文本"))->property("SaveImage").toInt(), 0);
  column->addChoice(QStringLiteral("行名"), 2);
  edit(column, 2);
  EXPECT_EQ(save->choices.size(), 3u);
  EXPECT_FALSE(save->readOnly);
  // Taking the tick away opens the group for typing but keeps the name it had.
  press(QStringLiteral("默认分组"));
  EXPECT_FALSE(item(QStringLiteral("分组"))->readOnly);
  EXPECT_EQ(cell(QStringLiteral("分组")).toString(), QStringLiteral("银行"));

  select(QStringLiteral("下拉"));
  column = item(QStringLiteral("关联列名"));
  column->addChoice(QStringLiteral("账号"), 2);
  designer->Modified = 0;
  ui->answer(MsgAnswer::Ok);
  // 账号 is already the root stored in mt[9], so the choice brings the message. The column is
  // written all the same, but the template is not marked as changed.
  edit(column, 2);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("关联列名和根目录不能同一列！"));
  EXPECT_EQ(cell(QStringLiteral("关联列名")).toString(), QStringLiteral("账号"));
  EXPECT_EQ(designer->Modified, 0);
  PropItem *root = item(QStringLiteral("根目录"));
  root->addChoice(QStringLiteral("名称"), 2);
  // With 名称 as the root the two columns differ again, and this time the edit does mark the
  // template.
  edit(root, 2);
  EXPECT_EQ(cell(QStringLiteral("MT10")).toString(), QStringLiteral("名称"));
  EXPECT_EQ(designer->Modified, -1);
}

} // namespace
} // namespace tq::designer
