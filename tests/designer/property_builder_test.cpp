// The designer's property grid as built from element rows: categories,
// captions, kinds, order, choices, spin ranges and read-only states per kind.
#include "designer/property_grid/property_builder.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_name.h"
#include "support/template_rows_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace tq::test {
namespace {

using designer::PropertyBuilder;

// Holds one recordset, one grid model and a builder wired to both. A test stores element rows,
// then build() loads them, finds the named row and returns the grid as text. To rebuild after a
// cell has been changed in memory, the tests call builder.build() directly, since build() runs the
// query again.
class PropertyBuilderTest : public TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(QStringLiteral("支票"));
  }
  // `adjust` can change the element before it is stored. The default rectangle (left 100, top 20,
  // width 50, height 30) is what the position limits in the golden texts are computed from.
  qint64 element(const QString &name, const QString &kind, QRect geometry = QRect(100, 20, 50, 30),
                 const std::function<void(data::TemplateElement &)> &adjust = {}) {
    return addElement(QStringLiteral("支票"), name, kind, geometry, adjust);
  }
  // Opens the template's rows and builds the grid for the named element on a
  // canvas of 9000 by 6000 twips.
  QString build(const QString &name) {
    // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
    // value. The template name is bound as a parameter, while table and column names have to go
    // through quoteName.
    EXPECT_TRUE(rows.open(
        db(),
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::TemplateName)),
        {QStringLiteral("支票")}));
    // Reset on each call so that a row found earlier is not reused. If no name matches, row stays
    // -1 and the builder leaves the grid empty; among equal names the last one would win.
    row = -1;
    for (int r = 0; r < rows.recordCount(); ++r)
      if (rows.value(r, rows.fieldIndex(QStringLiteral("控件名称"))).toString() == name)
        row = r;
    // At 15 twips to the pixel this canvas is 600 by 400 pixels. The default rectangle therefore
    // gets the upper limits 600 - 50 = 550 for left, 400 - 30 = 370 for top, 600 - 100 = 500 for
    // width and 400 - 20 = 380 for height.
    builder.setCanvasTwips(9000, 6000);
    builder.build(row, name);
    return grid.dump();
  }
  // Reads the open recordset and not the database, so it also shows what the build itself wrote
  // into the row.
  QVariant rowValue(const QString &column) { return rows.value(row, rows.fieldIndex(column)); }
  // Categories and items count from 1. The captions are returned raw, with the two leading spaces
  // that indent an item under its category.
  QStringList captions(int category) {
    QStringList out;
    for (int i = 1; i <= grid.category(category)->itemCount(); ++i)
      out << grid.category(category)->item(i)->caption;
    return out;
  }
  QStringList categories() {
    QStringList out;
    for (int c = 1; c <= grid.categoryCount(); ++c)
      out << grid.category(c)->caption;
    return out;
  }

  PropertyGridModel grid;
  db::Recordset rows;
  // Set by build() and counted from 0, unlike the grid's categories and items; -1 means no row.
  int row = -1;
  // Declared last because it is constructed from grid and rows and works on them later: members
  // are built in declaration order and destroyed in reverse.
  PropertyBuilder builder{grid, rows};
};

TEST_F(PropertyBuilderTest, RectangleGolden) {
  // The mt array counts from 0 and the columns from 1, so mt[0] is MT1, the line type. Type 2 is
  // dashed, which makes 粗细 read-only in the text below.
  element(QStringLiteral("框1"), QStringLiteral("矩形"), QRect(100, 20, 50, 30),
          [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("2"); });
  EXPECT_EQ(build(QStringLiteral("框1")).toStdString(), R"(+显示
  名称 #0 = "框1"
  线型 #8 = "2" "虚线" {实线=1|虚线=2|点线=3|点划线=4|双点划线=5}
  粗细 #1 = "1" spin=1..100 readonly
  颜色 #3 = "0"
-位置
  左边距 #1 = 100 spin=..550
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 50 spin=..500
  高度 #1 = 30 spin=..380
-打印
  是否打印 #0 check=1
  打印顶边距 #5 = 0 spin=..1000
  打印左边距 #5 = 0 spin=..1000
  打印高度 #5 = 0 spin=..1000
  打印宽度 #5 = 0 spin=..1000
-杂项
  加锁 #0 check=0
  可见 #0 check=1
)");
}

TEST_F(PropertyBuilderTest, LineGoldenAndNullLineTypeLocksWidth) {
  // For a line the rectangle's four numbers are the end points and not a size: width 300 and
  // height 20 come out as X2 = 300 and Y2 = 20. The coordinates carry no spin limits.
  element(QStringLiteral("线1"), QStringLiteral("直线"), QRect(10, 20, 300, 20),
          [](data::TemplateElement &e) { e.mt[0] = QString(); });
  EXPECT_EQ(build(QStringLiteral("线1")).toStdString(), R"(+显示
  名称 #0 = "线1"
  线型 #8 = Null "" {实线=1|虚线=2|点线=3|点划线=4|双点划线=5}
  粗细 #1 = "1" spin=1..100 readonly
  颜色 #3 = "0"
+位置
  X1 #1 = 10
  Y1 #1 = 20
  X2 #1 = 300
  Y2 #1 = 20
+打印
  是否打印 #0 check=1
  打印X1 #5 = 0
  打印Y1 #5 = 0
  打印X2 #5 = 0
  打印Y2 #5 = 0
-杂项
  加锁 #0 check=0
  可见 #0 check=1
)");
  // Only the solid type 1 leaves the width editable; 2 and 5 lock it, as Null did above. The new
  // type is set in the open recordset and the builder is called directly, so the grid is built
  // from the unsaved value.
  for (const auto &[type, locked] : {std::pair{"1", false}, {"2", true}, {"5", true}}) {
    rows.setValue(row, rows.fieldIndex(QStringLiteral("MT1")), QString::fromLatin1(type));
    builder.build(row, QStringLiteral("线1"));
    EXPECT_EQ(grid.findItem(QStringLiteral("粗细"))->readOnly, locked) << type;
  }
}

TEST_F(PropertyBuilderTest, ButtonGoldenNormalisesEmptyColumns) {
  element(QStringLiteral("按钮A"), QStringLiteral("按钮"), QRect(100, 20, 50, 30),
          [](data::TemplateElement &e) {
            // Both columns start as Null so that the build has to supply the defaults: 0 for
            // 添加到工具栏 and 3, 图标在左, for the layout.
            e.mt[0] = QString();
            e.mt[1] = QString();
            e.presetData = QStringLiteral("打印");
          });
  EXPECT_EQ(build(QStringLiteral("按钮A")).toStdString(), R"(+显示
  名称 #0 = "按钮A"
  文本 #0 = "打印"
  单击代码 #0 = "" style=3
  添加到工具栏 #0 check=0
  文本图标结构 #8 = "3" "图标在左" {图标在上=1|图标在左=3}
  按钮图像 #7 = (none)
-位置
  左边距 #1 = 100 spin=..550
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 50 spin=..500
  高度 #1 = 30 spin=..380
-杂项
  加锁 #0 check=0
  可见 #0 check=1
  启用 #0 check=1
  TAB键顺序 #1 = 0 spin=-1..1000
)");
  // The defaults are not just displayed: building the grid has also put them into the row.
  EXPECT_EQ(rowValue(QStringLiteral("MT1")).toString(), QStringLiteral("0"));
  EXPECT_EQ(rowValue(QStringLiteral("MT2")).toString(), QStringLiteral("3"));
}

TEST_F(PropertyBuilderTest, ButtonIconComesFromTheRowWithoutATemporaryFile) {
  QImage icon(16, 12, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  QByteArray bytes;
  // The buffer writes straight into `bytes`, so the PNG data is there as soon as save() returns.
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  icon.save(&buf, "PNG");
  element(QStringLiteral("按钮2"), QStringLiteral("按钮"), QRect(100, 20, 50, 30),
          [&](data::TemplateElement &e) {
            e.mt[1] = QStringLiteral("1");
            e.image = bytes;
          });
  const QString cwd = QDir::currentPath();
  // A relative file name would resolve against the current folder, so the build runs inside the
  // fixture's folder, where a stray Tmp file can be looked for. The old folder is restored before
  // the checks, so a failing one cannot leave later tests in the wrong place.
  QDir::setCurrent(folder.path());
  build(QStringLiteral("按钮2"));
  QDir::setCurrent(cwd);
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Tmp"))));
  const PropItem *image = grid.findItem(QStringLiteral("  按钮图像"));
  // Fatal on purpose, because the next check dereferences the pointer.
  ASSERT_TRUE(image);
  EXPECT_EQ(image->picture.size(), QSize(16, 12));
  EXPECT_EQ(grid.findItem(QStringLiteral("文本图标结构"))->displayText(), QStringLiteral("图标在上"));
  // MT2 was already filled here, and a build that has nothing to repair must not mark the row as
  // changed.
  EXPECT_FALSE(rows.hasPendingChanges());
}

TEST_F(PropertyBuilderTest, AmountGolden) {
  element(QStringLiteral("金额"), QStringLiteral("金额明细"), QRect(100, 20, 50, 30),
          [](data::TemplateElement &e) {
            // MT3 and MT4 hold the highest and lowest digit place as codes that grow as the place
            // shrinks: 2 is 千万 and 11 is 分. The highest list runs from 0 to 10 and the lowest from
            // 1 to 11, so 分 cannot be chosen as highest nor 十亿 as lowest.
            e.mt[2] = QStringLiteral("2");
            e.mt[3] = QStringLiteral("11");
            e.mt[6] = QString();
          });
  EXPECT_EQ(build(QStringLiteral("金额")).toStdString(), R"(+显示
  名称 #0 = "金额"
  预置数据 #0 = ""
  货币符号 #0 = "￥" style=5 {<无>|￥|＄|￡|￠|USD}
  金额栏高度 #1 = "15" spin=..3000
  最高位 #8 = "2" "千万" {十亿=0|亿=1|千万=2|百万=3|十万=4|万=5|千=6|百=7|十=8|元=9|角=10}
  最低位 #8 = "11" "分" {亿=1|千万=2|百万=3|十万=4|万=5|千=6|百=7|十=8|元=9|角=10|分=11}
  显示金额栏 #0 check=1
  显示限额框 #0 check=0
  支持零数值 #0 check=0
+外观
  显示边框 #0 check=1
  背景样式 #8 = 0 "全透明" {全透明=0|不透明=1|标签透明=2}
  字体 #4 = font(宋体 9)
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
-位置
  左边距 #1 = 100 spin=..550
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 50 spin=..500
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
  打印字符间隔 #5 = 0 spin=..1000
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
  新开票重置 #0 check=1
  TAB键顺序 #1 = 0 spin=-1..1000
  运行代码 #0 = "" style=3
)");
  // MT7 was stored as Null, yet the build leaves the row untouched, unlike the empty button
  // columns, which it fills in.
  EXPECT_FALSE(rows.hasPendingChanges());
}

TEST_F(PropertyBuilderTest, CheckMarkGoldenRepairsEmptyKeepLast) {
  // mt[12] is MT13, the column behind 保留最后输入值.
  element(QStringLiteral("勾选"), QStringLiteral("检查框"), QRect(100, 20, 50, 30),
          [](data::TemplateElement &e) { e.mt[12] = QString(); });
  EXPECT_EQ(build(QStringLiteral("勾选")).toStdString(), R"(+显示
  名称 #0 = "勾选"
  类型 #0 = "空√" style=5 {空√=0|×√=1|空○=2|×○=3|空√■=4}
  控件分组 #0 = ""
  默认状态 #0 check=0
  保留最后输入值 #0 check=0
+外观
  显示边框 #0 check=1
  背景样式 #8 = 0 "全透明" {全透明=0|不透明=1}
  字体 #4 = font(宋体 9)
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
-位置
  左边距 #1 = 100 spin=..550
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 50 spin=..500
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
  新开票重置 #0 check=1
  TAB键顺序 #1 = 0 spin=-1..1000
)");
  // The empty value was replaced by 0 in the row itself, so the unticked box and the data agree.
  EXPECT_EQ(rowValue(QStringLiteral("MT13")).toString(), QStringLiteral("0"));
}

TEST_F(PropertyBuilderTest, PictureGolden) {
  element(QStringLiteral("图1"), QStringLiteral("图片"), QRect(100, 20, 50, 30),
          [](data::TemplateElement &e) {
            // MT2 is the picture format and MT6 the query switch. Format 1 (拉伸) locks both
            // position and zoom, and query 0 locks 查询实时显示.
            e.mt[1] = QStringLiteral("1");
            e.mt[5] = QStringLiteral("0");
          });
  EXPECT_EQ(build(QStringLiteral("图1")).toStdString(), R"(+显示
  名称 #0 = "图1"
  图片路径 #0 = "" style=3
  图片格式 #8 = "1" "拉伸" {缩放=0|拉伸=1|原始尺寸=2}
  图片位置 #8 = "0" "居中" readonly {居中=0|随机=1}
  缩放比例 #1 = "0" spin=..1000 readonly
  连接模式 #8 = "0" "路径连接" {路径连接=0|嵌入数据库=1}
  参与票据查询 #0 check=0
  查询实时显示 #0 check=0 readonly
  旋转图片 #1 = Null spin=-360..360
  平移图片X轴 #1 = Null spin=-10000..10000
  平移图片Y轴 #1 = Null spin=-10000..10000
+外观
  显示边框 #0 check=1
  背景样式 #8 = 0 "全透明" {全透明=0|不透明=1}
  字体 #4 = font(宋体 9)
  字体颜色 #3 = 0
  边框颜色 #3 = 14001492
  背景颜色 #3 = 16777215
-位置
  左边距 #1 = 100 spin=..550
  顶边距 #1 = 20 spin=..370
  宽度 #1 = 50 spin=..500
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
  启用 #0 check=1
  新开票重置 #0 check=1
)");
}

TEST_F(PropertyBuilderTest, PictureReadOnlyStatesFollowFormatAndQuery) {
  element(QStringLiteral("图2"), QStringLiteral("图片"));
  build(QStringLiteral("图2"));
  // The indexes stay usable through the loop because it rebuilds with builder.build() and does not
  // open the recordset again.
  const int mt2 = rows.fieldIndex(QStringLiteral("MT2")), mt6 = rows.fieldIndex(QStringLiteral("MT6"));
  struct Case {
    QVariant format, query;
    bool placeLocked, zoomLocked, liveLocked;
  } cases[] = {
      {QStringLiteral("0"), QStringLiteral("1"), false, false, false},
      {QStringLiteral("1"), QStringLiteral("0"), true, true, true},
      {QStringLiteral("2"), QStringLiteral("1"), false, true, false},
      {QVariant(), QVariant(), false, false, true},
  };
  // Position is locked for format 1 only, zoom for formats 1 and 2, and the live display unless
  // the query switch is 1. Null behaves like format 0 and query 0.
  for (const Case &c : cases) {
    rows.setValue(row, mt2, c.format);
    rows.setValue(row, mt6, c.query);
    builder.build(row, QStringLiteral("图2"));
    const QString at = c.format.toString() + QLatin1Char('/') + c.query.toString();
    EXPECT_EQ(grid.findItem(QStringLiteral("图片位置"))->readOnly, c.placeLocked) << at.toStdString();
    EXPECT_EQ(grid.findItem(QStringLiteral("缩放比例"))->readOnly, c.zoomLocked) << at.toStdString();
    EXPECT_EQ(grid.findItem(QStringLiteral("查询实时显示"))->readOnly, c.liveLocked) << at.toStdString();
  }
}

TEST_F(PropertyBuilderTest, SharedPrintFontDataSourceAndAppearance) {
  element(QStringLiteral("金额2"), QStringLiteral("金额明细"), QRect(100, 20, 50, 30),
          [](data::TemplateElement &e) {
            e.printFont = QStringLiteral(
                "Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=黑体,Size=10.5,"
                "Width=2.5,Height=3,ColSpace=0.5,RowSpace=1");
            e.backStyle = 2;
            e.autoGroup = 1;
          });
  build(QStringLiteral("金额2"));
  // Item 1 is 是否打印, so item 2 is the print font. Its fractional size of 10.5 must survive the
  // parsing.
  EXPECT_EQ(grid.findCategory(QStringLiteral("打印"))->item(2)->value.value<QFont>().pointSizeF(), 10.5);
  QStringList subs;
  const PropItem *font = grid.findItem(QStringLiteral("打印字体"));
  // The sub-items have a fixed order of their own: 斜体 comes second although Italic is fourth in
  // the stored text. Flags read √ or ×, and the last four numbers come from Width, Height,
  // ColSpace and RowSpace.
  for (int i = 1; i <= font->childCount(); ++i)
    subs << font->child(i)->name() + QLatin1Char('=') + font->child(i)->value.toString();
  EXPECT_EQ(
      subs.join(QLatin1Char(',')),
      QStringLiteral(
          "粗体=√,斜体=×,下划线=×,删除线=×,字体名=黑体,字符宽度=2.5,字符高度=3,字符间距=0.5,字符行距=1"));
  EXPECT_EQ(grid.findItem(QStringLiteral("背景样式"))->displayText(), QStringLiteral("标签透明"));
  EXPECT_EQ(grid.findItem(QStringLiteral("关联表名"))->displayText(), QStringLiteral("<无>"));
  EXPECT_TRUE(grid.findItem(QStringLiteral("分组"))->readOnly);

  // Switching default grouping off makes 分组 editable. The second font text leaves out the four
  // size keys, which then have to read as 0 and not keep the 2.5 and 1 of the previous build.
  rows.setValue(row, rows.fieldIndex(QStringLiteral("默认分组")), 0);
  rows.setValue(
      row, rows.fieldIndex(QStringLiteral("p字体")),
      QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9"));
  builder.build(row, QStringLiteral("金额2"));
  EXPECT_FALSE(grid.findItem(QStringLiteral("分组"))->readOnly);
  EXPECT_EQ(grid.findItem(QStringLiteral("字符宽度"))->value.toDouble(), 0.0);
  EXPECT_EQ(grid.findItem(QStringLiteral("字符行距"))->value.toDouble(), 0.0);
}

// The contract with the editing code: category order per kind, 名称 first
// and 位置 where the mouse code writes geometry.
TEST_F(PropertyBuilderTest, CategoryOrderPerKind) {
  const QString full = QStringLiteral("显示,外观,位置,打印,关联数据源,杂项");
  const std::pair<const char *, QString> kinds[] = {
      {"直线", QStringLiteral("显示,位置,打印,杂项")},
      {"矩形", QStringLiteral("显示,位置,打印,杂项")},
      {"按钮", QStringLiteral("显示,位置,杂项")},
      {"标签", full},
      {"编辑框", full},
      {"日期", full},
      {"下拉框", full},
      {"金额明细", full},
      {"间隔框", full},
      {"检查框", full},
      {"二维码", full},
      {"图片", full},
      {"表格", QStringLiteral("显示,外观,位置,打印,杂项")},
      {"未知", QStringLiteral("显示")},
  };
  // All the rows are stored first, so each build below has to pick its own row out of fourteen.
  for (const auto &[kind, order] : kinds)
    element(QString::fromUtf8(kind) + QStringLiteral("1"), QString::fromUtf8(kind));
  for (const auto &[kind, order] : kinds) {
    const QString name = QString::fromUtf8(kind) + QStringLiteral("1");
    build(name);
    EXPECT_EQ(categories().join(QLatin1Char(',')), order) << kind;
    EXPECT_EQ(grid.item(1, 1)->caption, QStringLiteral("  名称"));
    EXPECT_EQ(grid.item(1, 1)->value.toString(), name);
  }
  build(QStringLiteral("表格1"));
  // A table gets a shorter 外观 section than the other kinds that have one: no border and no
  // background style.
  EXPECT_EQ(captions(2), (QStringList{"  字体", "  字体颜色", "  背景颜色"}));
  build(QStringLiteral("间隔框1"));
  EXPECT_EQ(grid.findItem(QStringLiteral("背景样式"))->choices.size(), 3u);
}

TEST_F(PropertyBuilderTest, NoRowLeavesTheGridEmpty) {
  element(QStringLiteral("框9"), QStringLiteral("矩形"));
  build(QStringLiteral("框9"));
  // The grid is filled by the build before this, so the check proves that a build with row -1
  // clears old content.
  builder.build(-1, QString());
  EXPECT_EQ(grid.categoryCount(), 0);
}

TEST_F(PropertyBuilderTest, MiscSwitchesAndTickButtonWidths) {
  element(QStringLiteral("框9"), QStringLiteral("矩形"));
  build(QStringLiteral("框9"));
  // Cleared so that 杂项 becomes category 1. With -1 for all seven switches the section shows its
  // full nine items; 加锁 and 可见 are in every golden text above, whatever the kind.
  grid.clear();
  builder.AddMiscProps(-1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(captions(1), (QStringList{"  加锁", "  可见", "  只读", "  启用", "  必填", "  回车转下一控件",
                                      "  新开票重置", "  TAB键顺序", "  运行代码"}));
  EXPECT_EQ(grid.findItem(QStringLiteral("TAB键顺序"))->spin->lowest, -1);

  // 20 rows fit in 600 - 60 pixels: the buttons widen; 40 rows do not.
  builder.setViewMetrics(600, 60, 0.5);
  builder.build(row, QStringLiteral("框9"));
  // The rectangle's rows fit into 600 - 60 = 540, giving 0.5 * 244 = 122. With 300 - 60 = 240 they
  // do not, and the width drops to 0.5 * 240 - 15 = 105.
  EXPECT_EQ(grid.findItem(QStringLiteral("加锁"))->button(1)->width, 0.5 * 244);
  builder.setViewMetrics(300, 60, 0.5);
  builder.build(row, QStringLiteral("框9"));
  EXPECT_EQ(grid.findItem(QStringLiteral("加锁"))->button(1)->width, 0.5 * 240 - 15);
}

} // namespace
} // namespace tq::test
