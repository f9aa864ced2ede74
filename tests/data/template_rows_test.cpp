// Template header and element rows as C++ types.
#include "data/names.h"
#include "data/template_rows.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::data;

namespace {

// A value as text with its storage kind, so a NULL differs from "".
std::string shown(const QVariant &v) {
  // The type name keeps equal-looking values apart: the text 3 gives "QString:3", while a whole
  // number 3 carries its own type's name before the colon.
  return v.isNull() ? std::string("NULL")
                    : (QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString()).toStdString();
}

struct TemplateRowsTest : ::testing::Test {
  test::AccountSetFixture fx;
  // This reference is bound to a database inside fx, so fx must stay declared before it: members
  // are initialised in the order of their declaration.
  db::Database &d = fx.db();
};

TEST_F(TemplateRowsTest, HeaderRoundTripsEveryColumnAndUpdatesInPlace) {
  TemplateHeader h;
  h.folder = QStringLiteral("常用票据");
  h.name = QStringLiteral("转账支票");
  // The length is given because the bytes hold a zero. Without it QByteArray would stop there and
  // keep 4 of the 6 bytes, and the comparison after loading could not show whether zeros survive.
  h.backgroundPicture = QByteArray("\x89PNG\0\1", 6);
  h.printBackground = true;
  h.backgroundZoom = 87.5;
  h.icon = QByteArray("ico");
  h.filePath = QStringLiteral("/tmp/a.jpg");
  h.embedded = false;
  h.blankBackground = true;
  h.backgroundColor = 0x00C0FFEE;
  h.pageWidth = 210.5;
  h.pageHeight = 99;
  h.pixelWidth = 800;
  h.pixelHeight = 377;
  h.offsetRight = 1.5;
  h.offsetDown = -2;
  h.sideFeed = true;
  h.printerName = QStringLiteral("EPSON LQ-630K");
  h.paperName = QStringLiteral("A4 - 210 mm X 297 mm");
  h.feedPosition = QStringLiteral("居中");
  h.formula = QStringLiteral("[大写] = Money([金额])");
  h.code = QStringLiteral("Sub Form_Load\nEnd Sub");
  h.frozenColumns = 2;
  h.rowHeight = 22.5;
  h.version = QStringLiteral("16");
  h.kind = QStringLiteral("支票");
  h.continuousError = 0.25;
  ASSERT_TRUE(h.save(d)) << d.lastError().toStdString();
  // An element that names the template is stored before the header is saved a second time, so that
  // the later count can show whether that save cost the template its elements.
  TemplateElement e;
  e.templateName = h.name;
  e.name = QStringLiteral("金额");
  ASSERT_TRUE(e.save(d));

  const auto back = TemplateHeader::load(d, QStringLiteral("转账支票"));
  ASSERT_TRUE(back);
  // Each header field was given a value above, so a NULL here points to a column that save leaves
  // out. The SELECT has no WHERE and relies on this template being the row that is read.
  for (const QString &c : TemplateHeader::columnNames()) {
    const auto stored = d.scalar(QStringLiteral("SELECT \"%1\" FROM 票据模板表").arg(c));
    EXPECT_FALSE(stored.isNull()) << c.toStdString();
  }
  EXPECT_EQ(back->backgroundPicture, h.backgroundPicture);
  EXPECT_EQ(back->formula, h.formula);
  EXPECT_EQ(back->printBackground, true);
  // True is stored as -1, not 1. SQL that compares such a column with 1 would miss the row.
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT 打印背景 FROM 票据模板表")).toInt(), -1);
  EXPECT_DOUBLE_EQ(back->continuousError, 0.25);
  EXPECT_EQ(back->feedPosition, QStringLiteral("居中"));
  EXPECT_EQ(back->pixelHeight, 377);

  // Saving again updates the row and keeps its elements.
  h.pageWidth = 100;
  ASSERT_TRUE(h.save(d));
  EXPECT_DOUBLE_EQ(TemplateHeader::load(d, h.name)->pageWidth, 100);
  EXPECT_EQ(TemplateElement::loadAll(d, h.name).size(), 1);
  EXPECT_FALSE(TemplateHeader::load(d, QStringLiteral("无")));
}

// 甲 is written from a fresh TemplateHeader and 乙 by an INSERT that names two columns, so 乙 shows
// the table's defaults. The two must agree, or a template would start differently depending on how
// it was made.
TEST_F(TemplateRowsTest, NewRowsInCodeEqualNewRowsInTheTable) {
  TemplateHeader h;
  h.folder = QStringLiteral("常用票据");
  h.name = QStringLiteral("甲");
  ASSERT_TRUE(h.save(d));
  ASSERT_TRUE(
      d.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '乙')")));
  const auto byTable = TemplateHeader::load(d, QStringLiteral("乙"));
  ASSERT_TRUE(byTable);
  const auto byCode = TemplateHeader::load(d, QStringLiteral("甲"));
  // The comparison in ORDER BY yields 0 for 甲 and 1 for 乙, which puts the row made in code at
  // index 0.
  const auto rows = d.select(QStringLiteral("SELECT * FROM 票据模板表 ORDER BY 票据模板名称 = '乙'"));
  for (int c = 2; c < rows->columns.size(); ++c)
    EXPECT_EQ(shown(rows->value(0, c)), shown(rows->value(1, c))) << rows->columns[c].toStdString();

  TemplateElement e;
  e.templateName = QStringLiteral("甲");
  e.name = QStringLiteral("a");
  // TAB and 排序 get the same 3 and 4 here as in the INSERT below, so they cannot cause a difference
  // between the two rows.
  e.tab = 3;
  e.queryOrder = 4;
  ASSERT_TRUE(e.save(d));
  // A new element has its row's key written back by save, so the same object can be saved again as
  // that row.
  EXPECT_GT(e.id, 0);
  ASSERT_TRUE(d.exec(
      QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, TAB, 排序) VALUES ('甲', 'b', 3, 4)")));
  const auto el = d.select(QStringLiteral("SELECT * FROM 模板明细表 ORDER BY 模板明细ID"));
  ASSERT_EQ(el->size(), 2);
  // Where the table gives a default, a new row in code starts with it.
  const auto cols = db::columns(d, tbl::TemplateElements);
  // cols and the result are matched by position, which holds because SELECT * lists the columns in
  // table order. Columns without a default are skipped: code may write a value there where the
  // plain INSERT leaves NULL.
  for (int c = 0; c < el->columns.size(); ++c) {
    const QString name = el->columns[c];
    if (cols[c].defaultSql.isEmpty())
      continue;
    EXPECT_EQ(shown(el->value(0, c)), shown(el->value(1, c))) << name.toStdString();
  }
}

TEST_F(TemplateRowsTest, ElementRoundTripsEveryColumn) {
  TemplateHeader h;
  h.folder = QStringLiteral("常用票据");
  h.name = QStringLiteral("发票");
  ASSERT_TRUE(h.save(d));
  TemplateElement e;
  e.templateName = h.name;
  e.name = QStringLiteral("日期1");
  e.kind = QStringLiteral("日期");
  e.left = 10, e.top = 20, e.width = 100, e.height = 21;
  e.font = QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=黑体,Size=12");
  e.foreColor = 255, e.borderColor = 1, e.backColor = 2, e.focusColor = 3;
  e.showBorder = 0, e.backStyle = 2, e.presetData = QStringLiteral("00123");
  e.locked = 1, e.readOnly = 1, e.visible = 0, e.enabled = 0, e.required = 1;
  // Entry i is "0", "10", "20" and so on, so a shifted column shows up at once. Entry 7 has a line
  // break instead, to prove that one survives.
  for (int i = 0; i < 20; ++i)
    e.mt[size_t(i)] = i == 7 ? QStringLiteral("甲\r\n乙") : QString::number(i * 10);
  e.mt[19] = QString(); // stays NULL
  // The byte 0xFE never occurs in valid UTF-8, so an image that passed through a text conversion
  // on its way would come back changed.
  e.image = QByteArray(300, '\xfe');
  e.memo = QStringLiteral("1;W:80|2;W:60");
  e.printed = 0, e.printTextControl = 1;
  e.printFont = QStringLiteral("Bold=False,Name=宋体,Size=9,Width=0,Height=0,ColSpace=0,RowSpace=0");
  e.printForeColor = 7, e.printCharSpace = 0.5, e.printTextDirection = 1;
  e.printWidth = 30.25, e.printHeight = 5, e.printTop = 12.5, e.printLeft = 40;
  e.linkTable = QStringLiteral("客户"), e.linkColumn = QStringLiteral("名称"), e.autoGroup = 0;
  e.group = QStringLiteral("g"), e.tab = 5, e.zOrder = 2, e.enterToNext = 1, e.resetOnNewBill = 0;
  e.code = QStringLiteral("MsgBox 1"), e.queryShown = false, e.queryWidth = 80.5, e.queryOrder = 3;
  e.classification = true;
  ASSERT_TRUE(e.save(d)) << d.lastError().toStdString();
  // The array counts from 0 and the columns from 1, so mt[19] is MT20.
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT MT20 IS NULL FROM 模板明细表")).toInt(), 1);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT 显示 || ',' || 分类 FROM 模板明细表")).toString(),
            QStringLiteral("0,-1"));

  const auto all = TemplateElement::loadAll(d, QStringLiteral("发票"));
  ASSERT_EQ(all.size(), 1);
  const TemplateElement &b = all.first();
  EXPECT_EQ(b.id, e.id);
  // The leading zeros show that the value is kept as text. Stored as a number it would come back
  // as 123.
  EXPECT_EQ(b.presetData, QStringLiteral("00123"));
  EXPECT_EQ(b.mt, e.mt);
  // QString treats a null and an empty string as equal, so comparing the arrays above would not
  // notice "" in place of NULL. This line does.
  EXPECT_TRUE(b.mt[19].isNull());
  EXPECT_EQ(b.image, e.image);
  EXPECT_EQ(b.printFont, e.printFont);
  EXPECT_DOUBLE_EQ(b.printWidth, 30.25);
  EXPECT_DOUBLE_EQ(b.queryWidth, 80.5);
  EXPECT_EQ(b.classification, true);
  EXPECT_EQ(b.queryShown, false);
  EXPECT_EQ(b.backStyle, 2);
  EXPECT_EQ(b.visible, 0);
  // The count is fixed on purpose: a column added to the element's list must be added to this
  // round trip as well.
  EXPECT_EQ(TemplateElement::columnNames().size(), 66);

  // The copy carries the id that was loaded, so saving it changes the stored row. Were a second
  // row added instead, the first one loaded would be expected to show the old left of 10.
  TemplateElement changed = b;
  changed.left = 99;
  ASSERT_TRUE(changed.save(d));
  EXPECT_EQ(TemplateElement::loadAll(d, QStringLiteral("发票")).first().left, 99);
}

} // namespace
