/*
 * These tests check how a filled bill becomes drawing records: texts, lines, circles and pictures,
 * each compared with figures worked out by hand. The fixture stores template rows in a test
 * database, reads them back, builds live widgets from them and has a BillPage draw into a
 * PreviewEngine, whose records and page settings are then inspected. Order matters: the scheme and
 * rows are stored first, build() comes next, then values are set on the live elements, and draw()
 * comes last. The stored rows supply kind, print box and MT options, while the text comes from the
 * live elements. Paper offsets and paper forms are tested separately, against printers added to
 * the fixture.
 */
#include "elements/control_items.h"
#include "elements/element_row.h"
#include "elements/grid/sgrid.h"
#include "elements/row_elements.h"
#include "platform/printing/paper_forms.h"
#include "platform/printing/printers.h"
#include "print/composition/bill_page.h"
#include "print/composition/bill_page_source.h"
#include "print/composition/element_layout.h"
#include "print/composition/print_font_parts.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/current_printer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"
#include "support/template_rows_fixture.h"

#include <QWidget>

#include <memory>

namespace tq {
namespace {

// The print font add() gives a row unless adjust replaces it. It has no Width, Height, ColSpace or
// RowSpace, so records made with it carry no extra spacing.
const QString kFont9 =
    QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");

// The size is passed as text so that values such as 9.49999 reach the parser exactly as a template
// would store them.
QString printFont(const QString &size, bool bold = false) {
  return QStringLiteral("Bold=%1,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=%2")
      .arg(bold ? QStringLiteral("True") : QStringLiteral("False"), size);
}

// A filled bill as the bill window hands it to the page: the template's
// stored rows and the live elements built from them.
class TestBill : public BillPageSource {
public:
  QString templateName() const override { return name; }
  const data::TemplateHeader &header() const override { return head; }
  const QList<ElementRow> &elementRows() const override { return rows; }
  // Valid only after build(), because live is null until then.
  QObject *liveElement(const QString &elementName) const override { return live->control(elementName); }
  bool SysFont() const override { return sysFont; }
  // True means a required element is still empty, and DrawPrt then refuses to draw.
  bool CheckDate() override { return incomplete; }

  QString name;
  data::TemplateHeader head;
  QList<ElementRow> rows;
  // Members are destroyed in reverse order, so live goes before items and canvas, whose raw
  // pointers it was given.
  std::unique_ptr<QWidget> canvas;
  std::unique_ptr<ControlItems> items;
  std::unique_ptr<RowElements> live;
  bool sysFont = false;
  bool incomplete = false;
};

// GoogleTest makes a new fixture object for every test, so the bill and the engine start empty
// each time. Within one test the engine keeps its state between draws.
class BillPageTest : public test::TemplateRowsFixture {
protected:
  // The base fixture must be set up first, since the template is written through its database. The
  // template is 210 x 101.6 mm, moved 1.5 down and -2 to the right, and the first test looks for
  // those figures on the engine.
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(kTemplate, 210, 101.6);
    ASSERT_TRUE(db().exec(
        QStringLiteral("UPDATE 票据模板表 SET 下移 = 1.5, 右移 = -2 WHERE 票据模板名称 = ?"), {kTemplate}));
  }

  // Stores the default scheme for the printer "Bills"; a later call takes the place of the earlier
  // one. Of its values only the direction varies: 侧向 gives orientation 2 and 正向 gives 1. Without
  // this call draw() returns NoScheme.
  void setScheme(const QString &direction) {
    PrinterScheme s = PrinterScheme::standard(QStringLiteral("Bills"));
    s.direction = direction;
    s.position = QStringLiteral("居中");
    s.paperNumber = 256;
    s.copies = 2;
    s.top = 12.5;
    s.left = 28;
    ASSERT_TRUE(PrinterSchemes(db()).applyDefault(s));
  }

  // An element whose print box is given in mm; the rest of the row as a new
  // element of its kind stores it.
  qint64 add(const QString &name, const QString &kind, QRect screen, QRectF print,
             const std::function<void(data::TemplateElement &)> &adjust = {}) {
    // adjust runs after the print fields are filled, so it can override any of them, the font
    // included. The returned id is what setColumn needs to change a single column of the row
    // afterwards.
    return addElement(kTemplate, name, kind, screen, [&](data::TemplateElement &e) {
      e.printLeft = print.x();
      e.printTop = print.y();
      e.printWidth = print.width();
      e.printHeight = print.height();
      e.printFont = kFont9;
      e.printForeColor = 255;
      if (adjust)
        adjust(e);
    });
  }

  // Reads the rows and builds the live elements, as the bill window does.
  TestBill &build() {
    bill.name = kTemplate;
    bill.head = *data::TemplateHeader::load(db(), kTemplate);
    // The rows are a snapshot. A column changed with setColumn after build() reaches the page only
    // when bill.rows is read again, which some tests do on purpose without rebuilding the live
    // elements.
    bill.rows = *readElementRows(db(), kTemplate);
    bill.canvas = std::make_unique<QWidget>();
    bill.canvas->resize(800, 400);
    bill.items = std::make_unique<ControlItems>();
    bill.live = std::make_unique<RowElements>(bill.canvas.get(), bill.items.get());
    bill.live->AddCtl(bill.rows);
    return bill;
  }
  // The name must belong to an element that exists on the canvas, as the result is dereferenced
  // without a check.
  QObject &element(const QString &name) { return *bill.live->control(name); }

  // A new BillPage is made for each call while the engine stays the same, so a second draw shows
  // whether DrawPrt itself clears the earlier records.
  BillPage::Result draw() {
    BillPage page(bill, db());
    return page.DrawPrt(engine);
  }
  // Keeps the engine's order. An element split into digits, cells or date parts has several
  // records, and the tests rely on their index in this list.
  QList<TextRecord> textsOf(const QString &name) const {
    QList<TextRecord> out;
    for (const TextRecord &r : engine.texts())
      if (r.CtlName == name)
        out.append(r);
    return out;
  }

  const QString kTemplate = QStringLiteral("转账支票");
  TestBill bill;
  PreviewEngine engine;
};

TEST(PrtFontParts, SizesRoundHalvesToEvenAndThePrintFieldsAreReadWhenPresent) {
  const PrtFontParts plain = PrtFontParts::parse(kFont9);
  EXPECT_EQ(plain.FontName, QStringLiteral("宋体"));
  EXPECT_EQ(plain.FontSize, 9);
  EXPECT_FALSE(plain.FontBold || plain.FontItalic || plain.FontUnderline || plain.FontStrikethru);
  EXPECT_EQ(plain.FontWidth + plain.FontHeight + plain.ColSpace + plain.RowSpace, 0);

  const PrtFontParts spaced = PrtFontParts::parse(
      QStringLiteral("Bold=True,Underline=True,Strikethrough=False,Italic=True,Name=黑体,Size=12,Width=3,"
                     "Height=4.5,ColSpace=1.5,RowSpace=2"));
  EXPECT_TRUE(spaced.FontBold && spaced.FontUnderline && spaced.FontItalic);
  EXPECT_FALSE(spaced.FontStrikethru);
  EXPECT_EQ(spaced.FontName, QStringLiteral("黑体"));
  EXPECT_FLOAT_EQ(spaced.FontWidth, 3);
  EXPECT_FLOAT_EQ(spaced.FontHeight, 4.5f);
  EXPECT_FLOAT_EQ(spaced.ColSpace, 1.5f);
  EXPECT_FLOAT_EQ(spaced.RowSpace, 2);

  // The size is a currency value (four decimals) before it becomes whole.
  const std::pair<const char *, int> sizes[] = {
      {"10.5", 10}, {"11.5", 12}, {"9.49999", 10}, {"12.50001", 12}};
  // Each size goes through two steps. 9.49999 becomes 9.5000 at four decimals and then 10, the
  // even neighbour; 12.50001 becomes 12.5000 and then 12. Rounding straight to a whole number
  // would give 9 and 13.
  for (const auto &[size, whole] : sizes)
    EXPECT_EQ(PrtFontParts::parse(printFont(QString::fromLatin1(size))).FontSize, whole) << size;
}

TEST_F(BillPageTest, ThePageTakesTheDefaultSchemeAndTheTemplateAndOnlyPrintedRowsAddRecords) {
  setScheme(QStringLiteral("侧向"));
  add(QStringLiteral("收款人"), QStringLiteral("编辑框"), {10, 10, 200, 30}, {20, 30, 80, 10},
      [](data::TemplateElement &e) { e.presetData = QStringLiteral("张三"); });
  const qint64 zero =
      add(QStringLiteral("不打0"), QStringLiteral("编辑框"), {10, 50, 200, 30}, {0, 0, 10, 10});
  const qint64 empty =
      add(QStringLiteral("不打空"), QStringLiteral("标签"), {10, 90, 200, 30}, {0, 0, 10, 10});
  const qint64 null =
      add(QStringLiteral("不打Null"), QStringLiteral("直线"), {10, 130, 200, 30}, {0, 0, 10, 10});
  add(QStringLiteral("计算"), QStringLiteral("按钮"), {10, 170, 80, 30}, {0, 0, 10, 10});
  // Zero, an empty string and null in the print column must each keep an element off the page.
  // They are set before build() so that the rows it reads already hold them.
  setColumn(zero, QStringLiteral("p是否打印"), QStringLiteral("0"));
  setColumn(empty, QStringLiteral("p是否打印"), QStringLiteral(""));
  setColumn(null, QStringLiteral("p是否打印"), QVariant());
  build();

  // A previous document's records and page are gone afterwards.
  engine.DrawText(TextRecord{});
  engine.ModifyNote = true;
  // Stale values put here on purpose: the draw has to bring the page number back to 0 and clear
  // ModifyNote.
  engine.PageNO = 3;
  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  EXPECT_EQ(engine.Caption, QStringLiteral("打印预览 - 单票打印 - 转账支票"));
  EXPECT_EQ(engine.DeviceName, QStringLiteral("Bills"));
  EXPECT_EQ(engine.PaperSize, 256);
  // 2 stands for the sideways feed 侧向 chosen above; the second draw below expects 1 for 正向.
  EXPECT_EQ(engine.Orientation, 2);
  EXPECT_EQ(engine.PaperPosition, QStringLiteral("居中"));
  EXPECT_EQ(engine.Copies, 2);
  EXPECT_FLOAT_EQ(engine.PrintTop, 12.5f);
  EXPECT_FLOAT_EQ(engine.PrintLeft, 28);
  EXPECT_FLOAT_EQ(engine.MoveDown, 1.5f);
  EXPECT_FLOAT_EQ(engine.MoveRight, -2);
  EXPECT_FLOAT_EQ(engine.PageWidth, 210);
  EXPECT_FLOAT_EQ(engine.PageHeight, 101.6f);
  EXPECT_EQ(engine.PageCount, 1);
  EXPECT_EQ(engine.PageNO, 0);
  EXPECT_FALSE(engine.ModifyNote);
  // Five elements were added and only one prints: three are switched off by their print column,
  // and the button adds no record either.
  ASSERT_EQ(engine.texts().size(), 1);
  const TextRecord &r = engine.texts().front();
  EXPECT_EQ(r.Text, QStringLiteral("张三"));
  EXPECT_EQ(r.CtlName, QStringLiteral("收款人"));
  EXPECT_EQ(r.PageNum, 0);
  // The template's shift of 1.5 and -2 is held by the engine alone; the record's own offsets stay
  // at zero.
  EXPECT_EQ(r.MoveX + r.MoveY, 0);
  EXPECT_EQ(r.ForeColor, 255);
  EXPECT_EQ(r.FontName, QStringLiteral("宋体"));
  EXPECT_EQ(r.FontSize, 9);
  // The straight line has null in its print column, so it must not turn up among the lines either.
  EXPECT_TRUE(engine.lines().isEmpty());

  // Straight feed, and a second call leaves only its own records.
  setScheme(QStringLiteral("正向"));
  // The engine still holds the first draw's record here, so a count of one afterwards proves that
  // it was replaced and not added to.
  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  EXPECT_EQ(engine.Orientation, 1);
  EXPECT_EQ(engine.texts().size(), 1);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(BillPageTest, APlanMadeOnceForARunLaysEachPageOutFromWhatTheElementsHoldThen) {
  add(QStringLiteral("收款人"), QStringLiteral("编辑框"), {10, 10, 200, 30}, {20, 30, 80, 10});
  // mt counts from zero, so mt[11] is the column MT12, which for a label holds the text angle.
  add(QStringLiteral("用途"), QStringLiteral("标签"), {10, 50, 200, 30}, {20, 45, 80, 10},
      [](data::TemplateElement &e) { e.mt[11] = QStringLiteral("90"); });
  build();
  ElementLayout how;
  // The plan needs only the rows, a lookup by name and a layout. No BillPage and no printer scheme
  // take part, which is why this test stores none.
  const PagePlan plan(
      bill.rows, [this](const QString &name) { return bill.live->control(name); }, how);

  // What a record or its code changes between pages lands on that page.
  const struct {
    const char *payee;
    double left;
    QString font;
  } pages[] = {{"甲", 20, kFont9}, {"乙", 35.5, printFont(QStringLiteral("12"), true)}, {"丙", 35.5, kFont9}};
  // The font goes from 9 to 12 bold and back to 9. A plan that remembered the font from its
  // creation would fail on the second page, and one that let a page's font linger would fail on
  // the third.
  for (int p = 0; p < 3; ++p) {
    element(QStringLiteral("收款人")).setProperty("Value", QString::fromUtf8(pages[p].payee));
    element(QStringLiteral("收款人")).setProperty("PrtLeft", pages[p].left);
    element(QStringLiteral("收款人")).setProperty("PrtFont", pages[p].font);
    element(QStringLiteral("用途")).setProperty("Text", QStringLiteral("货款%1").arg(p));
    plan.layOutPage(engine, p);
  }
  // layOutPage adds to the engine without clearing it, so the records of all three pages are there
  // together, in page order.
  const QList<TextRecord> payee = textsOf(QStringLiteral("收款人"));
  const QList<TextRecord> purpose = textsOf(QStringLiteral("用途"));
  ASSERT_EQ(payee.size(), 3);
  ASSERT_EQ(purpose.size(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(payee[p].Text, QString::fromUtf8(pages[p].payee));
    EXPECT_EQ(payee[p].PageNum, p);
    EXPECT_FLOAT_EQ(payee[p].X, float(pages[p].left));
    EXPECT_EQ(payee[p].FontSize, p == 1 ? 12 : 9) << p;
    EXPECT_EQ(payee[p].FontBold, p == 1) << p;
    EXPECT_EQ(purpose[p].Text, QStringLiteral("货款%1").arg(p));
    EXPECT_EQ(purpose[p].TextAngle, 90);
    EXPECT_EQ(purpose[p].ForeColor, 255);
  }

  // An element gone from the canvas prints nothing, and the rest print on.
  delete &element(QStringLiteral("收款人"));
  // The plan was made while the element still existed, so it has to notice the deletion itself.
  // The payee stays at three records while the purpose gets its fourth.
  plan.layOutPage(engine, 3);
  EXPECT_EQ(textsOf(QStringLiteral("收款人")).size(), 3);
  EXPECT_EQ(textsOf(QStringLiteral("用途")).size(), 4);
}

TEST_F(BillPageTest, WithoutADefaultSchemeOrWithARequiredElementEmptyTheDocumentStaysAsItWas) {
  add(QStringLiteral("收款人"), QStringLiteral("编辑框"), {10, 10, 200, 30}, {20, 30, 80, 10});
  build();
  // One record, a caption and a page count stand for an earlier document. Both refusals below must
  // leave them untouched.
  engine.DrawText(TextRecord{});
  engine.Caption = QStringLiteral("打印预览 - 报表");
  engine.PageCount = 4;

  ui.answer(MsgAnswer::Ok);
  // The missing scheme is reported to the user in a message box, and the result tells the caller
  // why nothing was drawn.
  EXPECT_EQ(draw(), BillPage::Result::NoScheme);
  EXPECT_EQ(ui.lastMessage().text, BillPage::noSchemeText());
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);

  setScheme(QStringLiteral("正向"));
  bill.incomplete = true;
  EXPECT_EQ(draw(), BillPage::Result::Incomplete);
  EXPECT_EQ(engine.texts().size(), 1);
  EXPECT_EQ(engine.Caption, QStringLiteral("打印预览 - 报表"));
  EXPECT_EQ(engine.PageCount, 4);
  // By now a scheme exists, yet its printer name has not reached the engine: the check for empty
  // elements comes before any setting is written.
  EXPECT_TRUE(engine.DeviceName.isEmpty());
  // Still one message, the one about the scheme. An incomplete bill adds none of its own through
  // DrawPrt.
  EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(BillPageTest, TextElementsPrintWhatTheyShowWithAnglesAndSpacingByKind) {
  setScheme(QStringLiteral("正向"));
  const QString spaced = QStringLiteral(
      "Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9,Width=0,Height=0,"
      "ColSpace=1.5,RowSpace=2");
  // Pairs are given by column number, so 12 means MT12 and is stored at mt[11]; a null pointer
  // stores a null string. The returned function holds only a view of the braced list, which lives
  // until the end of the full expression. Call withMt directly inside add(), and do not keep its
  // result in a variable.
  const auto withMt = [](std::initializer_list<std::pair<int, const char *>> mt, const QString &font = {}) {
    return [mt, font](data::TemplateElement &e) {
      for (const auto &[i, v] : mt)
        e.mt[size_t(i - 1)] = v ? QString::fromUtf8(v) : QString();
      if (!font.isEmpty())
        e.printFont = font;
    };
  };
  // For a label MT4 is the vertical alignment, MT5 the horizontal one, MT7 the text style and MT12
  // the angle. The values 1, 2, 2 and 90.5 come back in that order in the first expected row.
  add(QStringLiteral("竖排"), QStringLiteral("标签"), {0, 0, 100, 30}, {10, 10, 40, 8},
      withMt({{4, "1"}, {5, "2"}, {7, "2"}, {12, "90.5"}}, spaced));
  const qint64 level = add(QStringLiteral("横排"), QStringLiteral("标签"), {0, 40, 100, 30}, {10, 20, 40, 8});
  // The edit box has 45 in MT12 but is expected at angle 0: that column turns labels, not edit
  // boxes.
  add(QStringLiteral("编辑"), QStringLiteral("编辑框"), {0, 80, 100, 30}, {10, 30, 40, 8},
      withMt({{4, "2"}, {5, "1"}, {7, "1"}, {12, "45"}}, spaced));
  // In a drop-down the alignments sit one column later than in a label, with the vertical one in
  // MT5 and the horizontal one in MT6. The font's spacing of 2 and 1.5 is present as well, to show
  // that MT15 and MT16 win when there is a prompt.
  add(QStringLiteral("提示"), QStringLiteral("下拉框"), {0, 120, 100, 30}, {10, 40, 40, 8},
      withMt({{5, "1"}, {6, "2"}, {7, "2"}, {12, "请选择"}, {15, "3"}, {16, "4"}}, spaced));
  add(QStringLiteral("无提示"), QStringLiteral("下拉框"), {0, 160, 100, 30}, {10, 50, 40, 8},
      withMt({{12, ""}, {15, "3"}, {16, "4"}}, spaced));
  add(QStringLiteral("勾"), QStringLiteral("检查框"), {0, 200, 30, 30}, {10, 60, 6, 6});
  // A null angle must read as level text.
  setColumn(level, QStringLiteral("MT12"), QVariant());
  build();
  element(QStringLiteral("竖排")).setProperty("Value", QStringLiteral("竖"));
  element(QStringLiteral("编辑")).setProperty("Value", QStringLiteral("编"));
  element(QStringLiteral("无提示")).setProperty("Value", QStringLiteral("甲"));
  element(QStringLiteral("勾")).setProperty("Value", QStringLiteral("1"));

  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  // Row spacing stands before column spacing here, the reverse of the font string, so
  // ColSpace=1.5,RowSpace=2 is written as 2, 1.5f.
  struct Expect {
    QString name;
    float angle;
    int v, h, style;
    float rowSpace, colSpace;
  };
  const Expect expects[] = {
      {QStringLiteral("竖排"), 90, 1, 2, 2, 2, 1.5f}, // 90.5 degrees: halves go to the even neighbour
      {QStringLiteral("横排"), 0, 2, 0, 0, 0, 0},
      {QStringLiteral("编辑"), 0, 2, 1, 1, 2, 1.5f},
      // A drop-down's MT12 is its prompt: level text, spacing from MT15 and MT16.
      {QStringLiteral("提示"), 0, 1, 2, 2, 3, 4},
      // Without a prompt the print font's spacing holds.
      {QStringLiteral("无提示"), 0, 2, 0, 0, 2, 1.5f},
      {QStringLiteral("勾"), 0, 2, 2, 1, 0, 0},
  };
  for (const Expect &x : expects) {
    SCOPED_TRACE(x.name.toStdString());
    const QList<TextRecord> r = textsOf(x.name);
    ASSERT_EQ(r.size(), 1);
    // The expected text is read from the live element and not written out, since the rule is that
    // the print shows what the screen shows.
    EXPECT_EQ(r[0].Text, element(x.name).property("Text").toString());
    EXPECT_EQ(r[0].TextAngle, x.angle);
    EXPECT_EQ(r[0].AlignVertical, x.v);
    EXPECT_EQ(r[0].AlignHorizontal, x.h);
    EXPECT_EQ(r[0].TextStyle, x.style);
    EXPECT_FLOAT_EQ(r[0].RowSpace, x.rowSpace);
    EXPECT_FLOAT_EQ(r[0].ColSpace, x.colSpace);
    EXPECT_FLOAT_EQ(r[0].X, 10);
  }
  EXPECT_EQ(textsOf(QStringLiteral("无提示"))[0].Text, QStringLiteral("甲"));
  EXPECT_FALSE(textsOf(QStringLiteral("勾"))[0].Text.isEmpty());
  const TextRecord mark = textsOf(QStringLiteral("勾"))[0];
  // The tick gets the whole print box, neither shrunk nor moved.
  EXPECT_EQ(QRectF(mark.X, mark.y, mark.Width, mark.Height), QRectF(10, 60, 6, 6));
}

TEST_F(BillPageTest, DatePartsGoIntoTheirOwnWidthsWithTheCaptionGapsBetween) {
  setScheme(QStringLiteral("正向"));
  // 200 screen pixels for a 50 mm print box: a 20-pixel caption is 5 mm.
  const auto date = [](const char *mt1, const char *showLabel) {
    // MT1 is the date's style, MT6 says whether its label shows and MT7 is the caption width in
    // pixels. The first two vary, as either can stop the date from being split.
    return [=](data::TemplateElement &e) {
      e.mt[0] = QString::fromLatin1(mt1);
      e.mt[5] = QString::fromLatin1(showLabel);
      e.mt[6] = QStringLiteral("20");
    };
  };
  const qint64 parts = add(QStringLiteral("出票日期"), QStringLiteral("日期"), {0, 0, 200, 30},
                           {30, 15, 50, 7}, date("2", "0"));
  const qint64 custom =
      add(QStringLiteral("自定"), QStringLiteral("日期"), {0, 40, 200, 30}, {30, 25, 50, 7}, date("20", "0"));
  const qint64 labelled =
      add(QStringLiteral("带字"), QStringLiteral("日期"), {0, 80, 200, 30}, {30, 35, 50, 7}, date("2", "1"));
  const qint64 short_ =
      add(QStringLiteral("缺部"), QStringLiteral("日期"), {0, 120, 200, 30}, {30, 45, 50, 7}, date("2", "0"));
  const qint64 flat =
      add(QStringLiteral("无宽"), QStringLiteral("日期"), {0, 160, 0, 30}, {30, 55, 50, 7}, date("2", "0"));
  // These are the widths of year, month and day in millimetres. All five dates get them, so the
  // ones that stay whole do so because of their other settings.
  for (qint64 id : {parts, custom, labelled, short_, flat})
    setColumn(id, QStringLiteral("p字符间隔"), QStringLiteral("20,10,10"));
  build();
  for (const char *n : {"出票日期", "自定", "带字", "无宽"})
    element(QString::fromUtf8(n)).setProperty("Text", QStringLiteral("2024,05,17,"));
  // Two parts for three widths: the width left over must not produce an empty record.
  element(QStringLiteral("缺部")).setProperty("Text", QStringLiteral("2024,05"));

  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  const QList<TextRecord> r = textsOf(QStringLiteral("出票日期"));
  ASSERT_EQ(r.size(), 3); // the empty part after the last comma has no width left
  // Each part starts after the previous width plus the 5 mm caption gap: 30, then 30 + 20 + 5 =
  // 55, then 55 + 10 + 5 = 70.
  const float x[] = {30, 55, 70}, w[] = {20, 10, 10};
  const QString text[] = {QStringLiteral("2024"), QStringLiteral("05"), QStringLiteral("17")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i].Text, text[i]);
    EXPECT_FLOAT_EQ(r[i].X, x[i]);
    EXPECT_FLOAT_EQ(r[i].Width, w[i]);
    EXPECT_FLOAT_EQ(r[i].y, 15);
    EXPECT_FLOAT_EQ(r[i].Height, 7);
    EXPECT_EQ(r[i].AlignVertical, 2);
    EXPECT_EQ(r[i].AlignHorizontal, 2);
    EXPECT_EQ(r[i].TextStyle, 1);
  }
  // A style of 20 or a visible label each keeps the date in one record, commas included, across
  // the full 50 mm.
  for (const char *n : {"自定", "带字"}) {
    const QList<TextRecord> whole = textsOf(QString::fromUtf8(n));
    ASSERT_EQ(whole.size(), 1) << n;
    EXPECT_EQ(whole[0].Text, QStringLiteral("2024,05,17,"));
    EXPECT_FLOAT_EQ(whole[0].Width, 50);
  }
  EXPECT_EQ(textsOf(QStringLiteral("缺部")).size(), 2);
  // No screen width: no caption gaps, rather than a division by zero.
  const QList<TextRecord> flatParts = textsOf(QStringLiteral("无宽"));
  ASSERT_EQ(flatParts.size(), 3);
  // With no gaps the parts touch: 30 + 20 = 50, then 50 + 10 = 60.
  EXPECT_FLOAT_EQ(flatParts[1].X, 50);
  EXPECT_FLOAT_EQ(flatParts[2].X, 60);
}

TEST_F(BillPageTest, AmountDigitsFillTheBoxBelowTheCaptionBandAndTheYenTakesMingLiUWhereInstalled) {
  setScheme(QStringLiteral("正向"));
  // A 60-pixel-high element with a 20-pixel caption band, printed 12 mm high.
  add(QStringLiteral("金额"), QStringLiteral("金额明细"), {0, 0, 220, 60}, {40, 20, 55, 12},
      [](data::TemplateElement &e) {
        // MT2 is the height of the caption band in pixels. 20 of 60 pixels is a third of the 12 mm
        // box, so the digits start 4 mm down, at 24, and are 8 mm high.
        e.mt[1] = QStringLiteral("20");
        e.printCharSpace = 5;
      });
  const qint64 flat = add(QStringLiteral("扁"), QStringLiteral("金额明细"), {0, 80, 220, 0}, {40, 40, 55, 12},
                          [](data::TemplateElement &e) { e.printCharSpace = 5; });
  build();
  // Three blanks, the yen sign and seven digits make eleven cells of 5 mm, which fill the 55 mm
  // box exactly.
  element(QStringLiteral("金额")).setProperty("Text", QStringLiteral("   ￥1234500"));
  element(QStringLiteral("扁")).setProperty("Text", QStringLiteral("12"));
  // The zero height is written after the live elements are built, and the rows are read again so
  // that the layout sees it.
  setColumn(flat, QStringLiteral("M高度"), 0);
  bill.rows = *readElementRows(db(), kTemplate);

  // Only the bill's SysFont answer changes between the two passes. The count of eleven in the
  // second pass also shows that the first pass's records were dropped.
  for (const bool mingLiU : {false, true}) {
    SCOPED_TRACE(mingLiU);
    bill.sysFont = mingLiU;
    ASSERT_EQ(draw(), BillPage::Result::Drawn);
    const QList<TextRecord> r = textsOf(QStringLiteral("金额"));
    ASSERT_EQ(r.size(), 11); // blanks print too
    for (int k = 0; k < 11; ++k) {
      EXPECT_EQ(r[k].Text, QStringLiteral("   ￥1234500").mid(k, 1));
      EXPECT_FLOAT_EQ(r[k].X, 40 + 5 * k);
      EXPECT_FLOAT_EQ(r[k].y, 24);
      EXPECT_FLOAT_EQ(r[k].Width, 5);
      EXPECT_FLOAT_EQ(r[k].Height, 8);
      EXPECT_EQ(r[k].AlignVertical, 2);
      EXPECT_EQ(r[k].AlignHorizontal, 2);
      EXPECT_EQ(r[k].TextStyle, 1);
      // Index 3 is the yen sign, after the three blanks. It alone changes font, and only when
      // SysFont is true.
      EXPECT_EQ(r[k].FontName, k == 3 && mingLiU ? QStringLiteral("MingLiU") : QStringLiteral("宋体"));
    }
    // No screen height: no band, rather than a division by zero.
    const QList<TextRecord> f = textsOf(QStringLiteral("扁"));
    ASSERT_EQ(f.size(), 2);
    EXPECT_FLOAT_EQ(f[1].y, 40);
    EXPECT_FLOAT_EQ(f[1].Height, 12);
  }
}

TEST_F(BillPageTest, SpacingBoxCellsStepByCellAndGapAndTheSealIsEnlargedInACircle) {
  setScheme(QStringLiteral("正向"));
  // 200 pixels for 50 mm: a 20-pixel label gap is 5 mm, each cell 4 mm.
  const auto box = [](const char *style, const char *gap, const QString &font) {
    return [=](data::TemplateElement &e) {
      e.mt[0] = QString::fromLatin1(style);
      e.mt[6] = QString::fromLatin1(gap);
      e.printCharSpace = 4;
      e.printFont = font;
      e.printForeColor = 0x0000FF;
    };
  };
  add(QStringLiteral("大写"), QStringLiteral("间隔框"), {0, 0, 200, 30}, {10, 10, 50, 6},
      box("0", "20", printFont(QStringLiteral("10.5"), true)));
  add(QStringLiteral("小字"), QStringLiteral("间隔框"), {0, 40, 200, 30}, {10, 20, 50, 6},
      box("0", "0", printFont(QStringLiteral("9"))));
  add(QStringLiteral("号码"), QStringLiteral("间隔框"), {0, 80, 200, 30}, {10, 30, 50, 6},
      box("1", "0", printFont(QStringLiteral("10.5"))));
  const qint64 flat = add(QStringLiteral("无宽"), QStringLiteral("间隔框"), {0, 120, 0, 30}, {10, 40, 50, 6},
                          box("0", "20", printFont(QStringLiteral("9"))));
  build();
  element(QStringLiteral("大写")).setProperty("Text", QStringLiteral("×12"));
  element(QStringLiteral("小字")).setProperty("Text", QStringLiteral("×￥3"));
  element(QStringLiteral("号码")).setProperty("Text", QStringLiteral("×7"));
  element(QStringLiteral("无宽")).setProperty("Text", QStringLiteral("×7"));
  setColumn(flat, QStringLiteral("M宽度"), 0);
  bill.rows = *readElementRows(db(), kTemplate);
  // Turned on so that the yen sign in 小字 could take MingLiU if spacing boxes followed the amount
  // element's rule; the font check below shows that they do not.
  bill.sysFont = true;

  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  const QList<TextRecord> big = textsOf(QStringLiteral("大写"));
  ASSERT_EQ(big.size(), 3);
  EXPECT_EQ(big[0].FontSize, 13); // 10.5 x 1.2 = 12.6
  // The other characters keep the plain size, where 10.5 goes to the even neighbour 10. Only the
  // cross is enlarged.
  EXPECT_EQ(big[1].FontSize, 10);
  for (int k = 0; k < 3; ++k) {
    // A step is the 4 mm cell plus the 5 mm gap, which puts the cells at 10, 19 and 28.
    EXPECT_FLOAT_EQ(big[k].X, 10 + 9 * k);
    EXPECT_FLOAT_EQ(big[k].Width, 4);
    EXPECT_FLOAT_EQ(big[k].Height, 6);
  }
  const QList<TextRecord> small = textsOf(QStringLiteral("小字"));
  ASSERT_EQ(small.size(), 3);
  EXPECT_EQ(small[0].FontSize, 11);                     // 9 x 1.2 = 10.8
  EXPECT_FLOAT_EQ(small[2].X, 18);                      // no gap: cells exactly 4 mm apart
  EXPECT_EQ(small[1].FontName, QStringLiteral("宋体")); // the yen of a spacing box keeps the print font

  // Four boxes contain a cross but only two circles appear: the code style draws none, and the box
  // without a screen width prints nothing.
  ASSERT_EQ(engine.circles().size(), 2);
  const CircleRecord &c = engine.circles()[0];
  // The circle fills the first cell, 4 mm wide and as high as the print box.
  EXPECT_EQ(QRectF(QPointF(c.X1, c.Y1), QPointF(c.X2, c.Y2)), QRectF(10, 10, 4, 6));
  // The circle's font is the unrounded print size times 1.1: 10.5 gives 11.55 and 9 gives 9.9. The
  // cross itself uses 1.2 and a whole number.
  EXPECT_FLOAT_EQ(c.FontSize, 11.55f);
  EXPECT_TRUE(c.FontBold);
  EXPECT_EQ(c.PenColor, 0x0000FF);
  EXPECT_EQ(c.CtlName, QStringLiteral("大写"));
  EXPECT_FLOAT_EQ(engine.circles()[1].FontSize, 9.9f);
  EXPECT_FALSE(engine.circles()[1].FontBold);

  // A code style prints the cross as it is; no screen width prints nothing.
  const QList<TextRecord> code = textsOf(QStringLiteral("号码"));
  ASSERT_EQ(code.size(), 2);
  EXPECT_EQ(code[0].FontSize, 10);
  EXPECT_TRUE(textsOf(QStringLiteral("无宽")).isEmpty());
}

TEST_F(BillPageTest, LinesAndRectanglesComeFromThePrintColumnsAndPicturesFromThePrintBox) {
  setScheme(QStringLiteral("正向"));
  // For lines and rectangles MT1 is the pen style, MT2 its width and MT3 its colour.
  const auto pen = [](const char *style) {
    return [=](data::TemplateElement &e) {
      e.mt[0] = QString::fromLatin1(style);
      e.mt[1] = QStringLiteral("2");
      e.mt[2] = QStringLiteral("255");
    };
  };
  add(QStringLiteral("线"), QStringLiteral("直线"), {0, 0, 100, 50}, {5, 6, 95, 6}, pen("5"));
  add(QStringLiteral("框"), QStringLiteral("矩形"), {0, 0, 100, 50}, {5, 6, 95, 6}, pen("1"));
  add(QStringLiteral("码"), QStringLiteral("二维码"), {0, 60, 80, 80}, {15.4, 60.6, 20, 20});
  add(QStringLiteral("图"), QStringLiteral("图片"), {100, 60, 40, 20}, {40, 60, 20, 10});
  build();
  element(QStringLiteral("码")).setProperty("Value", QStringLiteral("TQ-0001"));

  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  ASSERT_EQ(engine.lines().size(), 2);
  const LineRecord &l = engine.lines()[0];
  const LineRecord &r = engine.lines()[1];
  // QRectF only carries four numbers for the comparison here. X2 and Y2 are an end point taken
  // straight from the width and height columns, so the line ends at 95 and not at 5 + 95.
  EXPECT_EQ(QRectF(l.X1, l.Y1, l.X2, l.Y2), QRectF(5, 6, 95, 6));
  // The template counts pen styles from 1 and the record from 0, so 5 becomes 4 and 1 becomes 0.
  EXPECT_EQ(l.PenStyle, 4); // dash-dot-dot
  EXPECT_EQ(r.PenStyle, 0); // solid
  EXPECT_EQ(l.PenWidth, 2);
  EXPECT_EQ(l.PenColor, 255);
  EXPECT_FALSE(l.Rectangle);
  EXPECT_TRUE(r.Rectangle);
  EXPECT_EQ(QRectF(r.X1, r.Y1, r.X2, r.Y2), QRectF(l.X1, l.Y1, l.X2, l.Y2));
  EXPECT_EQ(l.CtlName, QStringLiteral("线"));

  const QList<PictureRecord> pictures = engine.pictures();
  ASSERT_EQ(pictures.size(), 2);
  const PictureRecord &p = pictures[0];
  EXPECT_FALSE(p.Image.isNull());
  // What the elements hand over as their members: a code its symbol too, a
  // picture none.
  EXPECT_EQ(p.Image, element(QStringLiteral("码")).property("Image").value<QImage>());
  EXPECT_FALSE(p.Modules.isNull());
  EXPECT_EQ(p.Modules, element(QStringLiteral("码")).property("Symbol").value<QImage>());
  const PictureRecord &picture = pictures[1];
  EXPECT_EQ(picture.Image, element(QStringLiteral("图")).property("Image").value<QImage>());
  EXPECT_TRUE(picture.Modules.isNull());
  // As stored, fractions and all.
  EXPECT_FLOAT_EQ(p.X, 15.4f);
  EXPECT_FLOAT_EQ(p.y, 60.6f);
  EXPECT_FLOAT_EQ(p.Width, 20);
  EXPECT_FLOAT_EQ(p.Height, 20);
  EXPECT_EQ(p.CtlName, QStringLiteral("码"));
}

TEST_F(BillPageTest, GridCellsAreScaledFromTheirScreenGeometryToThePrintBox) {
  setScheme(QStringLiteral("正向"));
  // 400 x 200 pixels printed 100 x 40 mm: 0.25 mm per pixel across, 0.2 down.
  add(QStringLiteral("明细"), QStringLiteral("表格"), {0, 0, 400, 200}, {20, 50, 100, 40},
      [](data::TemplateElement &e) {
        // For a grid MT1 is the number of rows and MT2 the number of columns.
        e.mt[0] = QStringLiteral("2");
        e.mt[1] = QStringLiteral("3");
      });
  const qint64 flat = add(QStringLiteral("无宽"), QStringLiteral("表格"), {0, 220, 400, 200},
                          {20, 100, 100, 40}, [](data::TemplateElement &e) {
                            e.mt[0] = QStringLiteral("1");
                            e.mt[1] = QStringLiteral("1");
                          });
  build();
  // Changed after build(), so the live grid still exists and accepts cell text, while the row read
  // next gives the layout a screen width of zero.
  setColumn(flat, QStringLiteral("M宽度"), 0);
  bill.rows = *readElementRows(db(), kTemplate);
  auto &g = static_cast<SGrid &>(element(QStringLiteral("明细")));
  g.setCellClass(1, QStringLiteral("编辑框"));
  g.setCellClass(2, QStringLiteral("下拉框"));
  g.setCellClass(3, QStringLiteral("金额明细"));
  // Grid geometry is in twips, 15 to the pixel, so 150 twips are 10 pixels.
  g.setSpaceWidth(3, 150); // 10 pixels a digit
  g.setAlignV(1, 1);
  g.setAlignH(2, 2);
  g.setTextStyle(1, 2);
  for (int r = 1; r <= 2; ++r)
    for (int j = 1; j <= 3; ++j) {
      g.setCellLeft(r, j, 1500 * (j - 1)); // 100 pixels a column
      g.setCellTop(r, j, 750 * (r - 1));   // 50 pixels a row
      g.setCellWidth(r, j, 1500);
      g.setCellHeight(r, j, 750);
      // The first two columns get their row and column numbers as text, so "21" is row 2, column
      // 1. The amount column has digits in the first row only.
      g.setCellText(r, j,
                    j == 3 ? (r == 1 ? QStringLiteral("￥12") : QString())
                           : QStringLiteral("%1%2").arg(r).arg(j));
    }
  auto &noWidth = static_cast<SGrid &>(element(QStringLiteral("无宽")));
  noWidth.setCellClass(1, QStringLiteral("编辑框"));
  noWidth.setCellText(1, 1, QStringLiteral("x"));

  ASSERT_EQ(draw(), BillPage::Result::Drawn);
  const QList<TextRecord> cells = textsOf(QStringLiteral("明细"));
  // Two edit cells a row, three digits in the first row's amount cell, none
  // for the empty one.
  ASSERT_EQ(cells.size(), 7);
  // Records come out row by row, and a cell's digits stay together before the next cell begins.
  const QStringList order{"11", "12", "￥", "1", "2", "21", "22"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(cells[i].Text, order[i]);
  EXPECT_FLOAT_EQ(cells[0].X, 20);
  EXPECT_FLOAT_EQ(cells[1].X, 45); // 1500 twips = 100 pixels = 25 mm
  EXPECT_FLOAT_EQ(cells[1].Width, 25);
  EXPECT_FLOAT_EQ(cells[5].y, 60); // 750 twips = 50 pixels = 10 mm
  EXPECT_FLOAT_EQ(cells[5].Height, 10);
  EXPECT_EQ(cells[0].AlignVertical, 1);
  EXPECT_EQ(cells[0].TextStyle, 2);
  EXPECT_EQ(cells[1].AlignHorizontal, 2);
  // Digits start where the column starts across and are as wide as the
  // vertical scale makes 10 pixels.
  for (int k = 0; k < 3; ++k) {
    // Column 3 starts 200 pixels across: 20 + 200 x 0.25 = 70. A digit advances 10 x 0.2 = 2 mm,
    // whereas the horizontal scale would have given 2.5.
    EXPECT_FLOAT_EQ(cells[2 + k].X, 70 + 2 * k);
    EXPECT_FLOAT_EQ(cells[2 + k].Width, 2);
    EXPECT_EQ(cells[2 + k].AlignHorizontal, 2);
    EXPECT_EQ(cells[2 + k].TextStyle, 1);
    EXPECT_EQ(cells[2 + k].FontName, QStringLiteral("宋体"));
  }
  // A grid without a screen width has no scale and prints nothing.
  EXPECT_TRUE(textsOf(QStringLiteral("无宽")).isEmpty());
}

// A long value in a centred or bottom-aligned wrapping column prints only
// the lines that lie in its own cell, never over the row above; a value
// that fits prints whole.
TEST_F(BillPageTest, AGridCellPrintsOnlyTheLinesInsideItsCell) {
  setScheme(QStringLiteral("正向"));
  add(QStringLiteral("明细"), QStringLiteral("表格"), {0, 0, 200, 100}, {20, 50, 50, 20},
      [](data::TemplateElement &e) {
        e.mt[0] = QStringLiteral("2");
        e.mt[1] = QStringLiteral("1");
      });
  build();
  auto &g = static_cast<SGrid &>(element(QStringLiteral("明细")));
  g.setCellClass(1, QStringLiteral("编辑框"));
  g.setTextStyle(1, 0);
  // Two hundred wide letters without a space cannot fit a cell of 200 x 50 pixels, so some lines
  // have to be left out.
  const QString tall = QString(200, u'W');
  for (const int alignV : {1, 2}) {
    SCOPED_TRACE(alignV);
    g.setAlignV(1, alignV);
    for (int r = 1; r <= 2; ++r) {
      g.setCellLeft(r, 1, 0);
      g.setCellTop(r, 1, 750 * (r - 1)); // 50 pixels = 10 mm a row
      g.setCellWidth(r, 1, 3000);
      g.setCellHeight(r, 1, 750);
    }
    g.setCellText(1, 1, QStringLiteral("甲"));
    g.setCellText(2, 1, tall);
    ASSERT_EQ(draw(), BillPage::Result::Drawn);
    const QList<TextRecord> cells = textsOf(QStringLiteral("明细"));
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].Text, QStringLiteral("甲"));
    const TextRecord &second = cells[1];
    EXPECT_FALSE(second.Text.isEmpty());
    // The page joins the lines it keeps with line breaks. These are removed before counting, as
    // otherwise they could hide how many letters were dropped.
    EXPECT_LT(QString(second.Text).remove(QStringLiteral("\r\n")).size(), tall.size());
    MeasuringSurface surface;
    const TextRecordLayout laid = BillPageRenderer::layoutText(second, surface, 1, 0, 0, true);
    for (const TextPiece &p : laid.pieces) {
      // The record is laid out again by the renderer, and each piece must lie between the cell's
      // top and bottom edges. The 0.01 allows for floating-point error in the conversion to
      // pixels.
      EXPECT_GE(p.box.top, BillPageRenderer::px(second.y) - 0.01);
      EXPECT_LE(p.box.bottom, BillPageRenderer::px(second.y + second.Height) + 0.01);
    }
  }
}

TEST_F(BillPageTest, PaperHelpersWorkOnTheBillsTemplateAndTheCurrentPrinter) {
  printing::PrinterInfo dotMatrix;
  dotMatrix.name = QStringLiteral("LQ");
  dotMatrix.isDefault = true;
  // Two papers are listed, so numbers 1 and 2 belong to the printer itself and a registered form
  // has to come after them.
  dotMatrix.paperSizes = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};
  dotMatrix.defaultPaper = QPageSize(QPageSize::A4);
  ui.addPrinter(dotMatrix);
  ui.addPdfPrinter(QStringLiteral("Wide"), folder.file(QStringLiteral("wide.pdf")), false); // offers A3
  // No printer is selected here, so this one stands for the default printer LQ, while wide is
  // pointed at the printer that offers A3.
  CurrentPrinter narrow;
  CurrentPrinter wide;
  ASSERT_TRUE(wide.select(QStringLiteral("Wide")));
  // The registry is shared by the whole process. It is cleared here and again at the end so that
  // forms cannot leak between tests.
  printing::FormRegistry::instance().clear();

  struct Case {
    CurrentPrinter *printer;
    QString position;
    int offset;
  };
  // The offset is the paper width less the page height of 100 set below: 210 - 100 = 110 and 297 -
  // 100 = 197. Centring takes half, 55 and 98.5, the latter ending as 98, and 靠右 needs no shift.
  const Case cases[] = {
      {&narrow, QStringLiteral("靠左"), 110}, {&narrow, QStringLiteral("居中"), 55},
      {&narrow, QStringLiteral("靠右"), 0},   {&wide, QStringLiteral("靠左"), 197},
      {&wide, QStringLiteral("居中"), 98},    {&wide, QStringLiteral("靠右"), 0},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("UPDATE 票据模板表 SET 进纸位置 = ?, 页高 = 100 WHERE 票据模板名称 = ?"),
                  {c.position, kTemplate}));
    // Builds again on every pass, because the header is read only there and would otherwise keep
    // the previous feed position.
    build();
    BillPage page(bill, db());
    page.usePrinter(*c.printer);
    // The name scripts pass is not what counts: the current printer is asked.
    EXPECT_EQ(page.MovePaperWidth(QStringLiteral("Wide")), c.offset)
        << c.position.toStdString() << " " << c.printer->DeviceName().toStdString();
  }

  // The paper form named after the template, as continuous printing adds it.
  BillPage page(bill, db());
  page.usePrinter(narrow);
  // Zero means that the printer has no paper of that name.
  EXPECT_EQ(page.NumberPrt(kTemplate), 0);
  // The form's size is in thousandths of a millimetre: 210000 x 101600 is the template's 210 x
  // 101.6 mm.
  printing::FormRegistry::instance().add(dotMatrix, kTemplate, 210000, 101600);
  const std::int16_t at = page.NumberPrt(kTemplate);
  EXPECT_GT(at, 2);
  EXPECT_EQ(page.NumberPrt(QStringLiteral("A4")), 1);
  page.DelPrtForm(true); // a query window open keeps it
  EXPECT_EQ(page.NumberPrt(kTemplate), at);
  // With no query window open the form is really removed, so its number falls back to 0.
  page.DelPrtForm(false);
  EXPECT_EQ(page.NumberPrt(kTemplate), 0);
  EXPECT_TRUE(ui.messages().empty());
  printing::FormRegistry::instance().clear();
}

} // namespace
} // namespace tq
