// The property grid's own items of the label, text field, date, drop-down,
// spacing box, code and grid elements: order, hidden and read-only states
// per stored variant, choices, spin limits and the normalising writes.
#include "designer/property_grid/property_builder.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_name.h"
#include "support/template_rows_fixture.h"

namespace tq::test {
namespace {

using designer::PropertyBuilder;
using Adjust = std::function<void(data::TemplateElement &)>;

// Each test stores one element, lets the builder fill the grid from its row and then compares
// either the full text dump or single items. Categories and items are counted from 1 throughout.
class OwnPropertyItemsTest : public TemplateRowsFixture {
protected:
  // The base set-up runs first because adding the template needs what it prepares. The elements of
  // these tests all belong to this one template.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(QStringLiteral("支票"));
  }
  // Adds one element and builds the grid for it on a 9000 by 6000 twips canvas.
  QString build(const QString &kind, const Adjust &adjust = {}, QRect geometry = QRect(100, 20, 150, 30)) {
    // The counter gives each build in a test its own element name. The goldens expect 控件1, so they
    // have to be the first build of their test.
    const QString name = QStringLiteral("控件%1").arg(++count);
    addElement(QStringLiteral("支票"), name, kind, geometry, adjust);
    // The query returns the template's elements from earlier builds as well, so the new one is
    // looked up by name and its index handed to the builder.
    EXPECT_TRUE(rows.open(
        db(),
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::TemplateName)),
        {QStringLiteral("支票")}));
    // Reset before the search, so that a name that is not found cannot leave the index of the
    // previous build in place.
    row = -1;
    for (int r = 0; r < rows.recordCount(); ++r)
      if (rows.value(r, rows.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        row = r;
    // The canvas has to be known before the build because the spin limits of the position items
    // depend on it. At 15 twips to the pixel it is 600 by 400 pixels. The default geometry then
    // allows a left edge up to 600 - 150 = 450, a top up to 370, a width up to 600 - 100 = 500 and
    // a height up to 380.
    builder.setCanvasTwips(9000, 6000);
    builder.build(row, name);
    return grid.dump();
  }
  // This reads the same recordset the builder was given, so it shows values that the build itself
  // wrote into the row.
  QVariant rowValue(const QString &column) { return rows.value(row, rows.fieldIndex(column)); }
  // Hidden items are found too, which lets a test check the choices or limits of an item the user
  // would not see. The category has to exist, since its pointer is used unchecked.
  PropItem *item(int category, const char *caption) {
    return grid.category(category)->findItem(QString::fromUtf8(caption));
  }
  // Names the visible top-level items in grid order. Child items, such as the parts of a font or
  // of a date split, are not listed.
  QStringList shown(int category) {
    QStringList out;
    for (int i = 1; i <= grid.category(category)->itemCount(); ++i)
      if (!grid.category(category)->item(i)->hidden)
        out << grid.category(category)->item(i)->name();
    return out;
  }
  QStringList choiceTexts(PropItem *it) {
    QStringList out;
    for (const PropChoice &c : it->choices)
      out << c.text;
    return out;
  }

  // The order of these members matters: the builder is constructed from the grid and the
  // recordset, and members are initialised in the order they are declared.
  PropertyGridModel grid;
  db::Recordset rows;
  int row = -1;
  int count = 0;
  PropertyBuilder builder{grid, rows};
};

// The dump pins the whole grid at once: item order, kinds, values, choices, limits and the hidden
// and readonly marks. Adding, moving or renaming an item of a label therefore means changing this
// text too. The category stored as 11 is what shows the decimal places and the thousands separator
// here.
TEST_F(OwnPropertyItemsTest, LabelGoldenForNumber) {
  EXPECT_EQ(build(QStringLiteral("标签"), [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("11"); })
                .toStdString(),
            R"(+显示
  名称 #0 = "控件1"
  预置数据 #0 = ""
  分类 #8 = "11" "数字" {文本=0|数字=11|中文大写一=1|中文大写二=2|中文大写三=3|中文大写四=4|中文大写五=5|英文大写=9|自定义格式=12|备注=13}
  格式 #0 = "" hidden
  货币符号 #0 = "" style=5 {<无>|￥|＄|￡|￠|USD}
  小数位数 #1 = 0 spin=0..100
  千位分隔符 #0 check=0
  数值为零时清空 #0 check=0
  参与票据查询 #0 check=0
+外观
  显示边框 #0 check=1
  背景样式 #8 = 0 "全透明" {全透明=0|不透明=1|标签透明=2}
  字体 #4 = font(宋体 9)
    粗体 #0 = "×" readonly
    斜体 #0 = "×" readonly
    下划线 #0 = "×" readonly
    删除线 #0 = "×" readonly
    字体名 #0 = "宋体" readonly
    字符宽度 #5 = 0 spin=..
    字符高度 #5 = 0 spin=..
    字符间距 #5 = 0 spin=..
    字符行距 #5 = 0 spin=..
    文字方向 #1 = "0" style=5 {0|90|180|270}
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
  文本控制 #8 = "0" "自动换行" {自动换行=0|缩小字体填充=1|换行并缩小字体=2}
  垂直对齐 #8 = "2" "居中" {靠上=0|居中=2|靠下=1}
  水平对齐 #8 = "0" "靠左" {靠左=0|居中=2|靠右=1}
-位置
  左边距 #1 = 100 spin=..450
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 150 spin=..500
  高度 #1 = 30 spin=..380
-打印
  是否打印 #0 check=1
  打印字体 #4 = font(宋体 9)
    粗体 #0 = "×" readonly
    斜体 #0 = "×" readonly
    下划线 #0 = "×" readonly
    删除线 #0 = "×" readonly
    字体名 #0 = "宋体" readonly
    字符宽度 #5 = 0 spin=..
    字符高度 #5 = 0 spin=..
    字符间距 #5 = 0 spin=..
    字符行距 #5 = 0 spin=..
  打印字体颜色 #3 = 0
  打印字符间隔 #5 = 0 spin=-100..1000
  打印顶边距 #5 = 0 spin=..1000
  打印左边距 #5 = 0 spin=..1000
  打印高度 #5 = 0 spin=..1000
  打印宽度 #5 = 0 spin=..1000
-关联数据源
  关联表名 #8 = 1 "<无>" {<无>=1}
  关联列名 #8 = 1 "<无>" {<无>=1}
  默认分组 #0 check=1
  分组 #0 = "<无>" readonly
-杂项
  加锁 #0 check=0
  可见 #0 check=1
)");
  // Shown as 0, the row keeps its empty columns.
  EXPECT_TRUE(rowValue(QStringLiteral("MT18")).isNull());
  // Building the grid for a label must not fill in defaults. The text field below is different:
  // there the build does write into the row.
  EXPECT_TRUE(rowValue(QStringLiteral("MT19")).isNull());
}

// Which items of "显示" each stored category shows, and the currency list.
TEST_F(OwnPropertyItemsTest, LabelAndTextFieldItemsPerCategory) {
  // A default-constructed QString stands for a category that was never stored, which is a
  // different case from "0". For a label both give the same items, while a text field without a
  // category also loses its maximum length.
  const struct {
    const char *kind;
    QString type;
    const char *shown;
    // The size of the currency list, which is checked even where the currency item is hidden. A
    // label offers one choice more than a text field, and a text field of category 11 has a
    // shorter list of 5.
    int currencies;
  } cases[] = {
      {"标签", "0", "名称 预置数据 分类 参与票据查询", 11},
      {"标签", "3", "名称 预置数据 分类 货币符号 数值为零时清空 参与票据查询", 11},
      {"标签", "9", "名称 预置数据 分类 货币符号 数值为零时清空 参与票据查询", 11},
      {"标签", "12", "名称 预置数据 分类 格式 数值为零时清空 参与票据查询", 11},
      {"标签", "13", "名称 预置数据 分类 数值为零时清空 参与票据查询", 11},
      {"标签", QString(), "名称 预置数据 分类 参与票据查询", 11},
      {"编辑框", "0", "名称 预置数据 分类 最大字符数 数据有效性", 10},
      {"编辑框", "11",
       "名称 预置数据 分类 货币符号 小数位数 千位分隔符 增减选择按钮 数值为零时清空 数据有效性", 5},
      {"编辑框", "3", "名称 预置数据 分类 货币符号 数值为零时清空 数据有效性", 10},
      {"编辑框", "10", "名称 预置数据 分类 货币符号 数值为零时清空 数据有效性", 10},
      {"编辑框", "12", "名称 预置数据 分类 格式 数值为零时清空 数据有效性", 10},
      // No stored category: every conditional item stays hidden.
      {"编辑框", QString(), "名称 预置数据 分类 数据有效性", 10},
  };
  for (const auto &c : cases) {
    build(QString::fromUtf8(c.kind), [&](data::TemplateElement &e) { e.mt[0] = c.type; });
    // The checks below run once per case, so the kind and the category are added to a failure
    // message to tell which one broke.
    SCOPED_TRACE(std::string(c.kind) + " " + c.type.toStdString());
    EXPECT_EQ(shown(1).join(QLatin1Char(' ')), QString::fromUtf8(c.shown));
    EXPECT_EQ(int(item(1, "货币符号")->choices.size()), c.currencies);
  }
  // The grid still holds the last case of the loop, a text field without a category. Its list
  // starts with a currency and has no entry for none.
  EXPECT_EQ(choiceTexts(item(1, "货币符号")).first(), QStringLiteral("人民币"));
}

TEST_F(OwnPropertyItemsTest, LabelFontSpacingFieldsAndPrintSpacingLock) {
  build(QStringLiteral("标签"), [](data::TemplateElement &e) {
    // The four spacing fields follow the size in the same font text. They appear as children 6 to
    // 9 of the font item, in the order character width, character height, character spacing, line
    // spacing.
    e.font = QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9,"
                            "Width=0.5,Height=3,ColSpace=1,RowSpace=2");
    e.mt[6] = QStringLiteral("1");
    e.mt[11] = QStringLiteral("90");
  });
  PropItem *font = grid.item(2, 3);
  // Five style fields, four spacing fields and the text direction make ten. The check is fatal
  // because the children are then used by index. The direction does not come from the font text:
  // the 90 is stored in a column of its own.
  ASSERT_EQ(font->childCount(), 10);
  EXPECT_EQ(font->findChild(QStringLiteral("粗体"))->value.toString(), QStringLiteral("√"));
  QStringList spacing;
  for (int i = 6; i <= 9; ++i)
    spacing << font->child(i)->value.toString();
  EXPECT_EQ(spacing, (QStringList{"0.5", "3", "1", "2"}));
  EXPECT_EQ(font->child(10)->value.toString(), QStringLiteral("90"));
  // With this setting stored as 1 the print spacing cannot be edited, whereas the golden label
  // above leaves it open. The text field test finds the same lock for the value 2.
  EXPECT_TRUE(item(4, "打印字符间隔")->readOnly);

  // Distributed text with a spacing locks both alignments.
  build(QStringLiteral("标签"), [](data::TemplateElement &e) {
    e.mt[6] = QStringLiteral("3");
    e.mt[10] = QStringLiteral("2");
  });
  EXPECT_TRUE(item(2, "垂直对齐")->readOnly);
  EXPECT_TRUE(item(2, "水平对齐")->readOnly);
}

// The two columns start out differently on purpose: one holds an empty string, the other Null. An
// empty string and a Null are separate cases for the builder, and the second half of the test
// swaps them.
TEST_F(OwnPropertyItemsTest, TextFieldGoldenNormalisesSaveModeAndKeepLast) {
  EXPECT_EQ(build(QStringLiteral("编辑框"),
                  [](data::TemplateElement &e) {
                    e.mt[0] = QStringLiteral("0");
                    e.mt[9] = QStringLiteral("");
                    e.mt[12] = QString();
                  })
                .toStdString(),
            R"(+显示
  名称 #0 = "控件1"
  预置数据 #0 = ""
  分类 #8 = "0" "文本" {文本=0|数字=11|中文大写一=1|中文大写二=2|中文大写三=3|中文大写四=4|中文大写五=5|英文大写=9|连续编号=10|自定义格式=12}
  格式 #0 = "#,##0.00" hidden
  货币符号 #0 = "" style=5 hidden {人民币|美元|港币|日元|欧元|英镑|USD|HKD|US DOLLARS|HK DOLLARS}
  最大字符数 #1 = 0 spin=..4000
  小数位数 #1 = 0 spin=0..100 hidden
  千位分隔符 #0 check=0 hidden
  增减选择按钮 #0 check=0 hidden
  数值为零时清空 #0 check=1 hidden
  数据有效性 #0 = Null
  字符间距 #1 = Null spin=..1000 readonly hidden
  字符行距 #1 = Null spin=..1000 readonly hidden
+外观
  显示边框 #0 check=1
  字体 #4 = font(宋体 9)
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
  焦点颜色 #3 = 16777215
  文本控制 #8 = "0" "自动换行" {自动换行=0|缩小字体填充=1|换行并缩小字体=2}
  垂直对齐 #8 = "2" "居中" {靠上=0|居中=2|靠下=1}
  水平对齐 #8 = "0" "靠左" {靠左=0|居中=2|靠右=1}
-位置
  左边距 #1 = 100 spin=..450
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 150 spin=..500
  高度 #1 = 30 spin=..380
-打印
  是否打印 #0 check=1
  打印字体 #4 = font(宋体 9)
    粗体 #0 = "×" readonly
    斜体 #0 = "×" readonly
    下划线 #0 = "×" readonly
    删除线 #0 = "×" readonly
    字体名 #0 = "宋体" readonly
    字符宽度 #5 = 0 spin=..
    字符高度 #5 = 0 spin=..
    字符间距 #5 = 0 spin=..
    字符行距 #5 = 0 spin=..
  打印字体颜色 #3 = 0
  打印字符间隔 #5 = 0 spin=-100..1000
  打印顶边距 #5 = 0 spin=..1000
  打印左边距 #5 = 0 spin=..1000
  打印高度 #5 = 0 spin=..1000
  打印宽度 #5 = 0 spin=..1000
-关联数据源
  关联表名 #8 = 1 "<无>" {<无>=1}
  关联列名 #8 = 1 "<无>" {<无>=1}
  默认分组 #0 check=1
  分组 #0 = "<无>" readonly
  保存方式 #8 = "0" "不保存" {不保存=0|手动保存=1|自动保存=2}
-杂项
  加锁 #0 check=0
  可见 #0 check=1
  只读 #0 check=0
  启用 #0 check=1
  必填 #0 check=0
  回车转下一控件 #0 check=0
  新开票重置 #0 check=1
  TAB键顺序 #1 = 0 spin=-1..1000
  运行代码 #0 = "" style=3
  提示输入 #0 = Null
  保留最后输入值 #0 check=0
)");
  // The empty save mode was rewritten to 0, which the grid shows as 不保存. The keep-last flag became
  // 0 although it was Null, so opening the grid for a text field can change its row.
  EXPECT_EQ(rowValue(QStringLiteral("MT10")).toString(), QStringLiteral("0"));
  EXPECT_EQ(rowValue(QStringLiteral("MT13")).toString(), QStringLiteral("0"));

  // A Null save mode stays Null; an empty keep-last becomes 0 as well.
  build(QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.mt[9] = QString();
    e.mt[12] = QStringLiteral("");
    e.mt[6] = QStringLiteral("2");
  });
  // The rule for the save mode is narrower than for keep-last: an empty string becomes 0 but a
  // Null is left alone. Code that treats the two alike would write to rows that should stay as
  // they are.
  EXPECT_TRUE(rowValue(QStringLiteral("MT10")).isNull());
  EXPECT_EQ(rowValue(QStringLiteral("MT13")).toString(), QStringLiteral("0"));
  EXPECT_TRUE(item(4, "打印字符间隔")->readOnly);
}

// Month and day need two parts but three widths are stored, so the split gets a third child with
// an empty name. The number of children follows the stored widths, and the style supplies the
// names. The label width may go up to a third of the element: 150 / 3 = 50.
TEST_F(OwnPropertyItemsTest, DateGoldenForMonthDayWithThreeParts) {
  EXPECT_EQ(build(QStringLiteral("日期"),
                  [](data::TemplateElement &e) {
                    e.mt[0] = QStringLiteral("4");
                    e.mt[4] = QStringLiteral("60,60,60");
                  })
                .toStdString(),
            R"(+显示
  名称 #0 = "控件1"
  预置数据 #0 = ""
  日期格式 #8 = "4" "09月09日" {贰零玖玖年玖月零玖日=0|贰零玖玖年零玖月零玖日=1|2099年09月09日=2|2099年09月=3|09月09日=4|2099年09月09日00时00分00秒=5|二○九九年九月九日=6|二○九九年九月=7|九月九日=8|自定义格式=20}
  自定义日期 #0 = "yyyy年MM月dd日" style=5 hidden {yyyy年MM月dd日|yyyy-MM-dd|yyyy-MM-dd hh:mm:ss}
  日期间隔 #0 = "60,60,60"
    月 #5 = "60" spin=..1000
    日 #5 = "60" spin=..1000
     #5 = "60" spin=..1000 readonly
  显示标签 #0 check=1
  标签宽度 #0 = "20" spin=..50
  预置系统时间 #0 check=0
  实时更新时间 #0 check=0 hidden
  日期按钮 #8 = "下拉" "" style=4 {<无>=0|下拉=1|上下=2}
+外观
  显示边框 #0 check=1
  背景样式 #8 = 0 "全透明" {全透明=0|不透明=1|标签透明=2}
  字体 #4 = font(宋体 9)
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
-位置
  左边距 #1 = 100 spin=..450
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 150 spin=..500
  高度 #1 = 30 spin=..380
-打印
  是否打印 #0 check=1
  打印字体 #4 = font(宋体 9)
    粗体 #0 = "×" readonly
    斜体 #0 = "×" readonly
    下划线 #0 = "×" readonly
    删除线 #0 = "×" readonly
    字体名 #0 = "宋体" readonly
    字符宽度 #5 = 0 spin=..
    字符高度 #5 = 0 spin=..
    字符间距 #5 = 0 spin=..
    字符行距 #5 = 0 spin=..
  打印字体颜色 #3 = 0
  打印字符间隔 #0 = "0"
  打印顶边距 #5 = 0 spin=..1000
  打印左边距 #5 = 0 spin=..1000
  打印高度 #5 = 0 spin=..1000
  打印宽度 #5 = 0 spin=..1000
-关联数据源
  关联表名 #8 = 1 "<无>" {<无>=1}
  关联列名 #8 = 1 "<无>" {<无>=1}
  默认分组 #0 check=1
  分组 #0 = "<无>" readonly
-杂项
  加锁 #0 check=0
  可见 #0 check=1
  只读 #0 check=0
  启用 #0 check=1
  回车转下一控件 #0 check=0
  TAB键顺序 #1 = 0 spin=-1..1000
  运行代码 #0 = "" style=3
)");
}

TEST_F(OwnPropertyItemsTest, DateStatesPerStyle) {
  // The split item is hidden for the custom format and for a date with no style, and in both cases
  // it has no children. The live clock item appears for style 5, which has a time, and for the
  // custom format 20.
  const struct {
    QString style, widths;
    const char *shown, *parts;
    // Whether the print spacing is read-only. In these cases it can be edited with three part
    // widths and is locked with six, with one and with none.
    bool printLocked;
  } cases[] = {
      {"2", "60,60,60", "名称 预置数据 日期格式 日期间隔 显示标签 标签宽度 预置系统时间 日期按钮", "年 月 日",
       false},
      {"5", "60,60,60,60,60,60",
       "名称 预置数据 日期格式 日期间隔 显示标签 标签宽度 预置系统时间 实时更新时间 日期按钮",
       "年 月 日 时 分 秒", true},
      {"8", "60", "名称 预置数据 日期格式 日期间隔 显示标签 标签宽度 预置系统时间 日期按钮", "月", true},
      {"20", "", "名称 预置数据 日期格式 自定义日期 标签宽度 预置系统时间 实时更新时间 日期按钮", "", true},
      {QString(), QString(), "名称 预置数据 日期格式 标签宽度 预置系统时间 日期按钮", "", true},
  };
  for (const auto &c : cases) {
    build(QStringLiteral("日期"), [&](data::TemplateElement &e) {
      e.mt[0] = c.style;
      e.mt[4] = c.widths;
    });
    SCOPED_TRACE(c.style.toStdString());
    EXPECT_EQ(shown(1).join(QLatin1Char(' ')), QString::fromUtf8(c.shown));
    PropItem *split = item(1, "日期间隔");
    QStringList parts;
    // The children are read whether or not the split itself is hidden, so the last two cases
    // confirm that it is empty and not just out of sight.
    for (int i = 1; i <= split->childCount(); ++i)
      parts << split->child(i)->name();
    EXPECT_EQ(parts.join(QLatin1Char(' ')), QString::fromUtf8(c.parts));
    // Only the last part is locked: its width follows from the others.
    for (int i = 1; i <= split->childCount(); ++i)
      EXPECT_EQ(split->child(i)->readOnly, i == split->childCount());
    EXPECT_EQ(item(4, "打印字符间隔")->readOnly, c.printLocked);
  }
}

TEST_F(OwnPropertyItemsTest, DateLabelWidthBoundAndSystemTimeLock) {
  build(
      QStringLiteral("日期"), [](data::TemplateElement &e) { e.mt[7] = QStringLiteral("1"); },
      QRect(0, 0, 100, 30));
  // A third of the width of 100, cut down to a whole pixel: 33.
  EXPECT_EQ(item(1, "标签宽度")->spin->highest, 33);
  // When the date is preset from the system clock, a value typed by the user would have no use, so
  // the preset data is locked. With the setting at 0 it can be edited again.
  EXPECT_TRUE(item(1, "预置数据")->readOnly);
  build(QStringLiteral("日期"), [](data::TemplateElement &e) { e.mt[7] = QStringLiteral("0"); });
  EXPECT_FALSE(item(1, "预置数据")->readOnly);
  // A date has fewer of these items than a text field: there is no required flag, no reset for a
  // new ticket, no input hint and no keep-last.
  EXPECT_EQ(shown(6).join(QLatin1Char(' ')),
            QStringLiteral("加锁 可见 只读 启用 回车转下一控件 TAB键顺序 运行代码"));
}

// With a fixed list the link items exist but are hidden, and the save mode stays visible yet
// read-only. They are still part of the grid, so code that finds items by position sees the same
// places as for a drop-down fed from a table.
TEST_F(OwnPropertyItemsTest, DropDownGoldenForFixedList) {
  EXPECT_EQ(build(QStringLiteral("下拉框"), [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("1"); })
                .toStdString(),
            R"(+显示
  名称 #0 = "控件1"
  预置数据 #0 = ""
  分类 #8 = "1" "列表" {关联数据源=0|列表=1}
  排序方式 #8 = "0" "不排序" {不排序=0|升序=1|降序=2}
  自动筛选 #0 check=1
  列表项 #11 = ""
  显示结构 #8 = "0" "列表结构" hidden {列表结构=0|树型结构=1}
  下拉结构 #8 = "0" "下拉组合框" {下拉组合框=0|下拉列表框=1}
  按钮图像 #7 = (none) hidden
  字符间距 #1 = Null spin=..1000 readonly hidden
  字符行距 #1 = Null spin=..1000 readonly hidden
+外观
  显示边框 #0 check=1
  字体 #4 = font(宋体 9)
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
  焦点颜色 #3 = 16777215
  文本控制 #8 = "0" "自动换行" {自动换行=0|缩小字体填充=1|换行并缩小字体=2}
  垂直对齐 #8 = "2" "居中" {靠上=0|居中=2|靠下=1}
  水平对齐 #8 = "0" "靠左" {靠左=0|居中=2|靠右=1}
-位置
  左边距 #1 = 100 spin=..450
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 150 spin=..500
  高度 #1 = 30 spin=..380
-打印
  是否打印 #0 check=1
  打印字体 #4 = font(宋体 9)
    粗体 #0 = "×" readonly
    斜体 #0 = "×" readonly
    下划线 #0 = "×" readonly
    删除线 #0 = "×" readonly
    字体名 #0 = "宋体" readonly
    字符宽度 #5 = 0 spin=..
    字符高度 #5 = 0 spin=..
    字符间距 #5 = 0 spin=..
    字符行距 #5 = 0 spin=..
  打印字体颜色 #3 = 0
  打印字符间隔 #5 = 0 spin=-100..1000
  打印顶边距 #5 = 0 spin=..1000
  打印左边距 #5 = 0 spin=..1000
  打印高度 #5 = 0 spin=..1000
  打印宽度 #5 = 0 spin=..1000
-关联数据源
  关联表名 #8 = 1 "<无>" hidden {<无>=1}
  关联列名 #8 = 1 "<无>" hidden {<无>=1}
  默认分组 #0 check=1 hidden
  分组 #0 = "<无>" readonly hidden
  根目录 #8 = 1 "<无>" readonly hidden {<无>=1}
  保存方式 #8 = Null "" readonly {不保存=0|手动保存=1|自动保存=2}
-杂项
  加锁 #0 check=0
  可见 #0 check=1
  只读 #0 check=0
  启用 #0 check=1
  必填 #0 check=0
  回车转下一控件 #0 check=0
  新开票重置 #0 check=1
  TAB键顺序 #1 = 0 spin=-1..1000
  运行代码 #0 = "" style=3
  提示输入 #0 = Null
  保留最后输入值 #0 check=0
)");
  EXPECT_EQ(rowValue(QStringLiteral("MT13")).toString(), QStringLiteral("0"));
  // The save mode of a drop-down lives in MT11, where a text field uses MT10. Nothing was stored
  // for it here, so it stays Null and the grid shows Null, while keep-last is again set to 0.
  EXPECT_TRUE(rowValue(QStringLiteral("MT11")).isNull());
}

// The same element fed from a table: the list items give way to the display structure and the
// button image, and the link category opens up.
TEST_F(OwnPropertyItemsTest, DropDownFromDataTable) {
  build(QStringLiteral("下拉框"), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("0");
    e.mt[8] = QStringLiteral("1");
    e.mt[9] = QStringLiteral("上级");
    e.mt[10] = QStringLiteral("");
    e.linkColumn = QStringLiteral("名称");
  });
  EXPECT_EQ(shown(1).join(QLatin1Char(' ')),
            QStringLiteral("名称 预置数据 分类 排序方式 自动筛选 显示结构 下拉结构 按钮图像"));
  EXPECT_TRUE(item(1, "按钮图像")->readOnly);
  // All six items of the link category are visible, including the root and the save mode that the
  // fixed list hides or locks.
  EXPECT_EQ(shown(5).size(), 6);
  EXPECT_FALSE(item(5, "根目录")->readOnly);
  // The choice list holds the stored root and nothing else.
  EXPECT_EQ(choiceTexts(item(5, "根目录")), QStringList{QStringLiteral("上级")});
  EXPECT_FALSE(item(5, "保存方式")->readOnly);
  EXPECT_EQ(item(5, "保存方式")->displayText(), QStringLiteral("不保存"));
  // The empty string stored for the save mode has been rewritten to 0, the same rule as for a text
  // field but in this element's own column.
  EXPECT_EQ(rowValue(QStringLiteral("MT11")).toString(), QStringLiteral("0"));
  EXPECT_EQ(grid.category(6)->itemCount(), 11);
}

// The type decides which items apply. The table also covers the locks on the label width and the
// border, and the number of background styles, which drops from three to two for type 1.
TEST_F(OwnPropertyItemsTest, SpacingBoxItemsPerType) {
  const struct {
    QString type;
    const char *shown;
    bool widthLocked, borderLocked;
    int backStyles;
  } cases[] = {
      {"0", "名称 预置数据 类型 最高位 最低位 前缀 全封口 标签宽度 显示标签", false, false, 3},
      {"1", "名称 预置数据 类型 编码个数 标签宽度", true, false, 2},
      {"2", "名称 预置数据 类型 标签宽度", false, true, 3},
      {"3", "名称 预置数据 类型 编码个数 标签宽度", false, true, 3},
      // An empty type counts as an amount.
      {QString(), "名称 预置数据 类型 最高位 最低位 前缀 全封口 标签宽度 显示标签", false, false, 3},
  };
  for (const auto &c : cases) {
    build(QStringLiteral("间隔框"), [&](data::TemplateElement &e) { e.mt[0] = c.type; });
    SCOPED_TRACE(c.type.toStdString());
    EXPECT_EQ(shown(1).join(QLatin1Char(' ')), QString::fromUtf8(c.shown));
    EXPECT_EQ(item(1, "标签宽度")->readOnly, c.widthLocked);
    // Border and background style are taken by position, as the first and second item of the
    // appearance category, so a new item placed before them would break these checks.
    EXPECT_EQ(grid.item(2, 1)->readOnly, c.borderLocked);
    EXPECT_EQ(int(grid.item(2, 2)->choices.size()), c.backStyles);
  }
  build(QStringLiteral("间隔框"), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("0");
    e.mt[2] = QStringLiteral("5");
    e.mt[4] = QStringLiteral("※");
  });
  // Digits are stored as positions counted from the largest, so 5 is 万. The two lists differ at
  // their ends: the highest digit stops at 角, and the lowest starts at 亿.
  EXPECT_EQ(item(1, "最高位")->displayText(), QStringLiteral("万"));
  EXPECT_EQ(choiceTexts(item(1, "最高位")).last(), QStringLiteral("角"));
  EXPECT_EQ(choiceTexts(item(1, "最低位")).first(), QStringLiteral("亿"));
  // The stored prefix is not among the choices and is still shown as it is. A build must not
  // replace a user's own sign with one from the list.
  EXPECT_EQ(item(1, "前缀")->displayText(), QStringLiteral("※"));
  EXPECT_EQ(choiceTexts(item(1, "前缀")), (QStringList{"<无>", "×", "零"}));
  // The count is hidden for an amount, but its limits are set all the same, so they hold as soon
  // as the type is switched.
  EXPECT_EQ(item(1, "编码个数")->spin->lowest, 1);
  EXPECT_EQ(item(1, "编码个数")->spin->highest, 100);
  EXPECT_EQ(shown(6).join(QLatin1Char(' ')),
            QStringLiteral("加锁 可见 只读 启用 回车转下一控件 新开票重置 TAB键顺序 运行代码"));
}

TEST_F(OwnPropertyItemsTest, QrCodeAndBarcode) {
  build(
      QStringLiteral("二维码"),
      [](data::TemplateElement &e) {
        e.mt[0] = QStringLiteral("0");
        e.mt[12] = QStringLiteral("4");
      },
      QRect(0, 0, 301, 301));
  EXPECT_EQ(shown(1).join(QLatin1Char(' ')), QStringLiteral("名称 预置数据 类型 版本 容错 掩码 编码 边距"));
  // QR codes have versions 1 to 40, and one further entry makes 41. The mask list is built the
  // same way, with eight masks and the automatic choice.
  EXPECT_EQ(item(1, "版本")->choices.size(), 41u);
  EXPECT_EQ(choiceTexts(item(1, "版本")).last(), QStringLiteral("40"));
  EXPECT_EQ(item(1, "掩码")->choices.size(), 9u);
  // The stored mask is one higher than the one shown, because 0 is kept for the automatic choice.
  // A stored 4 therefore reads as mask 3, and the second build stores 0 and reads 自动.
  EXPECT_EQ(item(1, "掩码")->displayText(), QStringLiteral("3"));
  // The margin may take up to half of the side, cut down to a whole pixel: 301 / 2 gives 150.
  EXPECT_EQ(item(1, "边距")->spin->highest, 150);
  for (const char *c : {"版本", "容错", "掩码", "编码", "边距"})
    EXPECT_FALSE(item(1, c)->readOnly) << c;
  EXPECT_EQ(shown(2).join(QLatin1Char(' ')), QStringLiteral("显示边框 字体 字体颜色 边框颜色 背景颜色"));
  // The print spacing item is not created at all for a code, so a lookup gives null. Code that
  // handles this category for every kind has to allow for that.
  EXPECT_EQ(grid.category(4)->findItem(QStringLiteral("打印字符间隔")), nullptr);
  EXPECT_EQ(shown(6).join(QLatin1Char(' ')), QStringLiteral("加锁 可见"));

  build(QStringLiteral("二维码"), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("1");
    e.mt[2] = QStringLiteral("2");
    e.mt[12] = QStringLiteral("0");
  });
  // A barcode adds two visible items to the eight of a QR code. The five QR settings stay in view
  // but are locked, so their stored values are not lost when the type changes.
  EXPECT_EQ(shown(1).size(), 10);
  EXPECT_EQ(item(1, "样式")->displayText(), QStringLiteral("EAN-13"));
  EXPECT_EQ(item(1, "掩码")->displayText(), QStringLiteral("自动"));
  for (const char *c : {"版本", "容错", "掩码", "编码", "边距"})
    EXPECT_TRUE(item(1, c)->readOnly) << c;
}

TEST_F(OwnPropertyItemsTest, GridColumnEditorShowsOneColumnAtATime) {
  build(QStringLiteral("表格"), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("3");
    // Twelve columns make two-digit numbers appear, and the settings hold an entry for column 11
    // next to those of column 1. A search that matched "1;1:" inside "11;1:99" would be found out
    // by this. Keys are text and not decimal numbers, as 2A and 2B show.
    e.mt[1] = QStringLiteral("12");
    e.memo = QStringLiteral("1;1:40|1;2:编辑框|1;15:0|1;16:0.00|11;1:99|"
                            "2;1:50|2;2:下拉框|2;22:2|2;25:1|2;27:甲|2;29:客户|2;2A:名称|2;2B:组1|"
                            "3;2:金额明细|3;32:USD|3;33:5");
  });
  PropItem *columns = item(1, "列属性");
  // Fatal, because front and back are undefined on an empty list.
  ASSERT_EQ(columns->choices.size(), 12u);
  EXPECT_EQ(columns->choices.front().text, QStringLiteral("第1列"));
  EXPECT_EQ(columns->choices.back().text, QStringLiteral("第12列"));
  EXPECT_EQ(columns->displayText(), QStringLiteral("第1列"));
  // Column 1: an edit-box column whose category is text hides its format;
  // column 11's entry is not column 1's.
  EXPECT_EQ(
      shown(1).join(QLatin1Char(' ')),
      QStringLiteral("名称 行 列 列属性 列宽度 列类型 列预置数据 列水平对齐 列垂直对齐 列文本控制 列分类"));
  EXPECT_EQ(item(1, "列宽度")->value.toString(), QStringLiteral("40"));
  // Column 1 stores no vertical alignment, so this is the default that the builder falls back to.
  EXPECT_EQ(item(1, "列垂直对齐")->displayText(), QStringLiteral("居中"));

  // Switching columns refills the column items of the grid that is already built. The element's
  // own items at the top, from the name to the column picker, remain in view.
  builder.ShowGridColProps(2);
  EXPECT_EQ(
      shown(1).join(QLatin1Char(' ')),
      QStringLiteral("名称 行 列 列属性 列宽度 列类型 列预置数据 列水平对齐 列垂直对齐 列文本控制 列种类 "
                     "列按钮图像 列表项目 列下拉结构 列关联表名 列关联列名 列分组"));
  EXPECT_EQ(item(1, "列类型")->displayText(), QStringLiteral("下拉框"));
  // Stored as 2, which means centred here just as in the alignment lists of the single elements,
  // where 1 is the right edge.
  EXPECT_EQ(item(1, "列水平对齐")->displayText(), QStringLiteral("居中"));
  EXPECT_EQ(item(1, "列关联表名")->displayText(), QStringLiteral("客户"));
  EXPECT_EQ(item(1, "列关联列名")->displayText(), QStringLiteral("名称"));
  EXPECT_EQ(item(1, "列分组")->value.toString(), QStringLiteral("组1"));
  // A fixed list: the data-table items are locked, the list is editable.
  EXPECT_TRUE(item(1, "列关联表名")->readOnly);
  EXPECT_FALSE(item(1, "列表项目")->readOnly);

  builder.ShowGridColProps(3);
  // An amount column has no alignment or text control items. They are replaced by the currency and
  // the highest and lowest digit, and a stored 5 reads as 万 just as it does for a spacing box.
  EXPECT_EQ(shown(1).join(QLatin1Char(' ')),
            QStringLiteral("名称 行 列 列属性 列宽度 列类型 列预置数据 列货币符号 列最高位 列最低位"));
  EXPECT_EQ(item(1, "列货币符号")->value.toString(), QStringLiteral("USD"));
  EXPECT_EQ(item(1, "列最高位")->displayText(), QStringLiteral("万"));

  EXPECT_EQ(shown(2).join(QLatin1Char(' ')), QStringLiteral("字体 字体颜色 背景颜色"));
  EXPECT_EQ(grid.category(4)->findItem(QStringLiteral("打印字符间隔")), nullptr);
  // A grid has no link category of its own, since tables are linked per column. The miscellaneous
  // items therefore sit in category 5 here and not in 6 as for the other elements.
  EXPECT_EQ(shown(5).join(QLatin1Char(' ')), QStringLiteral("加锁 可见 启用 TAB键顺序 运行代码"));
}

TEST_F(OwnPropertyItemsTest, GridNumberColumnShowsItsFormat) {
  build(QStringLiteral("表格"), [](data::TemplateElement &e) {
    // With no columns the picker has nothing to offer, but the settings stored for column 1 are
    // still read and shown.
    e.mt[1] = QStringLiteral("0");
    e.memo = QStringLiteral("1;2:编辑框|1;15:1|1;16:0.00");
  });
  EXPECT_TRUE(item(1, "列属性")->choices.empty());
  // The format is visible because the column's category is 1. In the test above the same format
  // text is stored with category 0 and stays hidden.
  EXPECT_FALSE(item(1, "列格式")->hidden);
  EXPECT_EQ(item(1, "列格式")->value.toString(), QStringLiteral("0.00"));
}

} // namespace
} // namespace tq::test
