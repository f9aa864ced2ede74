// Edits in the designer's property grid reach the element and its row in the
// batch: names, preset data, sub-kinds, position, behaviour, print settings,
// appearance and the in-place buttons.
#include "property_edit_fixture.h"
#include "support/grab.h"
#include "support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTreeView>

namespace tq::designer {
namespace {

using PropertyEditTest = PropertyEditFixture;

// The column and element property an edit of each caption writes.
TEST_F(PropertyEditTest, EachCaptionWritesItsColumnAndProperty) {
  // Text control 0: the print spacing is editable.
  put(QStringLiteral("标签1"), QStringLiteral("标签"), QRect(20, 20, 120, 30),
      [](data::TemplateElement &e) { e.mt[6] = QStringLiteral("0"); });
  // Each element gets its own rectangle, so none covers another on the canvas.
  put(QStringLiteral("文本1"), QStringLiteral("编辑框"), QRect(20, 60, 120, 30));
  put(QStringLiteral("下拉1"), QStringLiteral("下拉框"), QRect(20, 100, 120, 30));
  // A line uses its width and height for the second end: the X2 case below types 150 and expects
  // 150 in M宽度, although the line starts at X1 = 10. This rectangle is thus a level line from (10,
  // 10) to (200, 10).
  put(QStringLiteral("线1"), QStringLiteral("直线"), QRect(10, 10, 200, 10));
  open(T);
  // One row is one edit: typing value at caption must put stored in column of the element's row.
  // Where property is not empty, the control on the canvas must also carry shown under that name.
  struct Case {
    const char *element, *caption;
    QVariant value;
    const char *column;
    QVariant stored;
    const char *property; // empty: none set
    QVariant shown;
  };
  // The same caption can write different columns by kind of element: 垂直对齐 goes to MT4 for the
  // label and the edit box but to MT5 for the drop-down. That is why the cases name the element as
  // well as the caption.
  const Case cases[] = {
      {"标签1", "背景样式", 2, "M背景样式", 2, "BackStyle", 2},
      {"标签1", "字体颜色", 255, "M字体颜色", 255, "ForeColor", 255},
      {"标签1", "边框颜色", 65280, "M边框颜色", 65280, "BorderColor", 65280},
      {"标签1", "背景颜色", 16711680, "M背景颜色", 16711680, "BackColor", 16711680},
      {"标签1", "垂直对齐", 2, "MT4", 2, "AlignVertical", 2},
      {"标签1", "水平对齐", 1, "MT5", 1, "AlignHorizontal", 1},
      {"标签1", "打印字体颜色", 255, "P字体颜色", 255, "", {}},
      {"标签1", "打印字符间隔", 1.5, "p字符间隔", 1.5, "", {}},
      {"标签1", "打印顶边距", 12.5, "p顶边距", 12.5, "", {}},
      {"标签1", "打印左边距", 7.25, "p左边距", 7.25, "", {}},
      {"标签1", "打印高度", 5, "p高度", 5, "", {}},
      {"标签1", "打印宽度", 40, "p宽度", 40, "", {}},
      {"文本1", "焦点颜色", 255, "M焦点颜色", 255, "", {}},
      {"文本1", "垂直对齐", 2, "MT4", 2, "", {}},
      {"文本1", "TAB键顺序", -1, "TAB", -1, "", {}},
      {"下拉1", "垂直对齐", 2, "MT5", 2, "", {}},
      {"下拉1", "水平对齐", 1, "MT6", 1, "", {}},
      {"线1", "X2", 150, "M宽度", 150, "X2", 150},
      {"线1", "Y1", 40, "M顶边距", 40, "Y1", 40},
      {"线1", "颜色", 255, "MT3", 255, "BorderColor", 255},
      {"线1", "打印X1", 3.5, "p左边距", 3.5, "", {}},
      {"线1", "打印Y2", 8, "p高度", 8, "", {}},
  };
  // The cases share one designer and their edits pile up. This works because no two cases for the
  // same element write the same column, so no case can pass on what an earlier one stored.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.caption);
    select(QString::fromUtf8(c.element));
    edit(QString::fromUtf8(c.caption), c.value);
    // Both sides are compared as text, so an int 5 matches the column whatever numeric type the
    // batch hands back.
    EXPECT_EQ(cell(QString::fromUtf8(c.column)).toString(), c.stored.toString());
    // Tests the first character: an empty name means the edit has no counterpart on the canvas to
    // check.
    if (*c.property) {
      EXPECT_EQ(ctl(QString::fromUtf8(c.element))->property(c.property).toString(), c.shown.toString());
    }
  }
  EXPECT_TRUE(ui->messages().empty());
  // Modified is 0 for an untouched template and -1 once something has been changed.
  EXPECT_EQ(designer->Modified, -1);
}

// Each check item is pressed twice, so it has to go to the other value and come back. The single
// presses further down rely on this, since they start from the value the element was opened with.
TEST_F(PropertyEditTest, CheckItemsFlipAndWriteOneOrZero) {
  put(QStringLiteral("标签1"), QStringLiteral("标签"));
  open(T);
  select(QStringLiteral("标签1"));
  const struct {
    const char *caption, *column;
  } checks[] = {{"是否打印", "p是否打印"}, {"可见", "M可见"}, {"显示边框", "M显示边框"}, {"加锁", "M加锁"}};
  for (const auto &c : checks) {
    SCOPED_TRACE(c.caption);
    // The starting value is read rather than assumed, as the four items need not start alike. 1 -
    // before turns 0 into 1 and 1 into 0, and also fails if the column ever holds anything but
    // those two.
    const int before = cell(QString::fromUtf8(c.column)).toInt();
    press(QString::fromUtf8(c.caption));
    EXPECT_EQ(cell(QString::fromUtf8(c.column)).toInt(), 1 - before);
    press(QString::fromUtf8(c.caption));
    EXPECT_EQ(cell(QString::fromUtf8(c.column)).toInt(), before);
  }
  press(QStringLiteral("显示边框"));
  // After this odd press the border style of the control must equal the column, whichever of the
  // two values that is.
  EXPECT_EQ(ctl(QStringLiteral("标签1"))->property("BorderStyle").toInt(), cell(QStringLiteral("M显示边框")));
  // The lock reaches the designer's record, so the canvas refuses to move it.
  press(QStringLiteral("加锁"));
  // The record marks a lock with -1, while the column M加锁 holds 1 for the same state. Code that
  // compares the two directly would never find them equal.
  EXPECT_EQ(designer->CtlList.at(0).Locked, -1);
  press(QStringLiteral("加锁"));
  EXPECT_EQ(designer->CtlList.at(0).Locked, 0);
  // Clearing 可见 leaves the element shown on the canvas.
  press(QStringLiteral("可见"));
  EXPECT_EQ(cell(QStringLiteral("M可见")).toInt(), 0);
  EXPECT_TRUE(ctl(QStringLiteral("标签1"))->isVisible());
}

// A name or a group longer than its column holds is refused as it is typed:
// it could be stored but would not come back from a template file. Whole
// characters are counted, as the file's import counts them.
TEST_F(PropertyEditTest, NamesAndGroupsLongerThanTheirColumnsAreRefusedWhenTyped) {
  // With autoGroup at 0 the group starts as <无>, which is the value the refused group edit below
  // has to leave in place.
  put(QStringLiteral("金额"), QStringLiteral("编辑框"), QRect(20, 20, 120, 30),
      [](data::TemplateElement &e) { e.autoGroup = 0; });
  open(T);
  select(QStringLiteral("金额"));
  const QString tooLong = QString(51, QChar(u'名'));
  // The reply is set up before the edit because the message box comes up while the edit is still
  // running.
  ui->answer(MsgAnswer::Ok);
  edit(grid().item(1, 1), tooLong);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("名称\"%1\"超过50个字符，请重设！").arg(tooLong));
  EXPECT_EQ(cell(QStringLiteral("控件名称")).toString(), QStringLiteral("金额"));
  // Fifty characters, one of them past the BMP (two UTF-16 units), fit.
  const QString fits = QString(49, QChar(u'名')) + QStringLiteral("😀");
  // Earlier messages are dropped, so the check for none speaks of the next edit only.
  ui->clearRecords();
  // 49 plus 1 makes 50 characters but 51 UTF-16 units, so a limit checked with QString::size()
  // would wrongly refuse this name.
  edit(grid().item(1, 1), fits);
  EXPECT_TRUE(ui->messages().empty());
  EXPECT_EQ(cell(QStringLiteral("控件名称")).toString(), fits);

  ui->answer(MsgAnswer::Ok);
  // 256 characters is one more than the column holds; the 255 typed further down is the longest
  // group that passes.
  edit(QStringLiteral("分组"), QString(256, QChar(u'组')));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("分组超过255个字符，请重设！"));
  EXPECT_EQ(cell(QStringLiteral("分组")).toString(), QStringLiteral("<无>"));
  // The grid has to go back to the stored value too, or it would show a group the row does not
  // have.
  EXPECT_EQ(item(QStringLiteral("分组"))->value.toString(), QStringLiteral("<无>"));
  ui->clearRecords();
  edit(QStringLiteral("分组"), QString(255, QChar(u'组')));
  EXPECT_TRUE(ui->messages().empty());
  EXPECT_EQ(cell(QStringLiteral("分组")).toString(), QString(255, QChar(u'组')));
}

// Refused names must leave the row, the grid and the selection alone. Accepted ones must change
// the existing row and replace the control, with the element list, the current control and the
// canvas record following.
TEST_F(PropertyEditTest, RenameChecksTheNameAndRebuildsTheControlInPlace) {
  // The key is kept so that the end of the test can tell a changed row from one deleted and added
  // again.
  const qint64 id = put(QStringLiteral("金额"), QStringLiteral("标签"));
  put(QStringLiteral("Abc"), QStringLiteral("标签"), QRect(20, 60, 120, 30));
  open(T);
  // Each name breaks one rule. "abc" clashes with the other element "Abc", so names are compared
  // without regard to case. A blank has a message of its own, while a tab, a bracket, a quote or a
  // leading digit share the general one.
  const struct {
    QString typed, message;
  } refused[] = {
      {QStringLiteral(""), QStringLiteral("名称不能为空！")},
      {QStringLiteral("2号"), QStringLiteral("名称\"2号\"不合法，请重设！")},
      {QStringLiteral("abc"), QStringLiteral("名称\"abc\"已被使用！")},
      {QStringLiteral("金 额"), QStringLiteral("名称\"金 额\"含有空格不合法，请重设！")},
      {QStringLiteral("金]额"), QStringLiteral("名称\"金]额\"不合法，请重设！")},
      {QStringLiteral("金\"额"), QStringLiteral("名称\"金\"额\"不合法，请重设！")},
      {QStringLiteral("金\t额"), QStringLiteral("名称\"金\t额\"不合法，请重设！")},
  };
  select(QStringLiteral("金额"));
  for (const auto &r : refused) {
    SCOPED_TRACE(r.typed.toStdString());
    ui->clearRecords();
    ui->answer(MsgAnswer::Ok);
    edit(grid().item(1, 1), r.typed);
    // Exactly one message: the checks stop at the first rule broken. ASSERT is used because
    // lastMessage() below needs a message to be there.
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->lastMessage().text, r.message);
    EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
    EXPECT_EQ(grid().item(1, 1)->value.toString(), QStringLiteral("金额"));
    EXPECT_EQ(cell(QStringLiteral("控件名称")).toString(), QStringLiteral("金额"));
    // The name item stays selected after the refusal, so the user can type again at once.
    EXPECT_EQ(grid().selectedItem(), grid().item(1, 1));
  }
  // Accepted: underscore, a full-width blank, a change of case of its own name.
  for (const QString &name :
       {QStringLiteral("_金额"), QStringLiteral("金　额"), QStringLiteral("大写金额")}) {
    ui->clearRecords();
    edit(grid().item(1, 1), name);
    EXPECT_TRUE(ui->messages().empty()) << name.toStdString();
  }
  PropItem *nameItem = grid().item(1, 1);
  EXPECT_EQ(cell(QStringLiteral("控件名称")).toString(), QStringLiteral("大写金额"));
  EXPECT_EQ(cell(QStringLiteral("模板明细ID")).toLongLong(), id); // the same row, in place
  // Still two rows: the renames neither added a copy nor dropped the other element.
  EXPECT_EQ(designer->RsCtl.recordCount(), 2);
  // Controls are looked up by name, so the old name must find nothing and the new one must find
  // the control that took its place.
  EXPECT_EQ(ctl(QStringLiteral("金额")), nullptr);
  ASSERT_NE(ctl(QStringLiteral("大写金额")), nullptr);
  // The current control has to point at the new control; otherwise later edits would go to one
  // that is no longer on the canvas.
  EXPECT_EQ(designer->CurCtl.data(), ctl(QStringLiteral("大写金额")));
  EXPECT_EQ(designer->comboBox1()->List(1), QStringLiteral("大写金额"));
  // The canvas record keeps the element's name with _Name added, so a rename has to build this
  // text anew and not copy the plain name.
  EXPECT_EQ(designer->CtlList.at(0).Name, QStringLiteral("大写金额_Name"));
  // The grid in use was not built again.
  EXPECT_EQ(grid().item(1, 1), nameItem);
  ui->clearRecords();
  ui->answer(MsgAnswer::Ok);
  edit(grid().item(1, 1), QStringLiteral("ABC")); // the other one, whatever the case
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("名称\"ABC\"已被使用！"));
}

// The element list holds the keyboard when the designer opens; a rename writes
// the new name into it, which is no typing: the list stays closed and the grid
// keeps showing the renamed element.
TEST_F(PropertyEditTest, RenameWhileTheElementListHasFocusLeavesTheListClosed) {
  put(QStringLiteral("金额"), QStringLiteral("标签"));
  open(T);
  // A widget gets the keyboard focus only in the active window, so the window is activated first
  // and the events are then run to let the focus arrive.
  QApplication::setActiveWindow(designer);
  designer->comboBox1()->setFocus();
  QCoreApplication::processEvents();
  select(QStringLiteral("金额"));
  edit(grid().item(1, 1), QStringLiteral("大写金额"));
  // Runs whatever the rename may have queued, so a list that opens late would be caught as well.
  QCoreApplication::processEvents();
  EXPECT_FALSE(designer->comboBox1()->dropDownOpen());
  ASSERT_NE(grid().item(1, 1), nullptr);
  EXPECT_EQ(grid().item(1, 1)->value.toString(), QStringLiteral("大写金额"));
  EXPECT_EQ(designer->comboBox1()->Text(), QStringLiteral("大写金额"));
  EXPECT_EQ(designer->CurCtl.data(), ctl(QStringLiteral("大写金额")));
}

// The kind of element, and for some kinds its first setting, decides which parser checks the
// preset data. A label takes free text, dates must be real calendar days, and amounts and numeric
// boxes must be plain numbers.
TEST_F(PropertyEditTest, PresetDataIsCheckedByKindWithTheStrictParsers) {
  put(QStringLiteral("文本"), QStringLiteral("标签"));
  // The mt array counts from 0 and the MT columns from 1, so mt[0] here is the column MT1. With
  // this value the edit box takes numbers only, as the cases for it below show.
  put(QStringLiteral("数字"), QStringLiteral("编辑框"), QRect(20, 60, 120, 30),
      [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("11"); });
  put(QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 100, 200, 30),
      [](data::TemplateElement &e) { e.mt[7] = QStringLiteral("0"); }); // no system time: preset editable
  put(QStringLiteral("金额"), QStringLiteral("金额明细"), QRect(20, 140, 200, 40));
  put(QStringLiteral("间隔"), QStringLiteral("间隔框"), QRect(20, 190, 200, 30));
  put(QStringLiteral("证号"), QStringLiteral("间隔框"), QRect(20, 230, 360, 30),
      [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("1"); }); // identity-card number
  put(QStringLiteral("按钮"), QStringLiteral("按钮"), QRect(150, 20, 60, 24));
  put(QStringLiteral("码"), QStringLiteral("二维码"), QRect(150, 60, 60, 60));
  open(T);
  const QString number = QStringLiteral("预置数据必须为数字格式！");
  const QString date = QStringLiteral("预置数据必须为日期格式！");
  // An empty message marks input that must be accepted. The others name the text of the refusal.
  const struct {
    const char *element;
    QString typed, message;
  } cases[] = {
      {"文本", QStringLiteral("abc"), {}},
      {"数字", QStringLiteral("12.50"), {}},
      {"数字", QStringLiteral("abc"), number},
      {"数字", QStringLiteral("1,000"), number}, // grouped digits are no number here
      {"数字", QStringLiteral("&H10"), number},
      {"日期", QStringLiteral("2016-01-05"), {}},
      {"日期", QStringLiteral(""), {}},
      {"日期", QStringLiteral("2016-02-30"), date},
      {"日期", QStringLiteral("明天"), date},
      {"金额", QStringLiteral("-3.5"), {}},
      {"金额", QStringLiteral("3元"), number},
      {"间隔", QStringLiteral("1234.5"), {}},
      {"间隔", QStringLiteral("一千"), number},
      {"证号", QStringLiteral("11010119900101123X"), {}}, // the check character X
      {"证号", QStringLiteral("1101011990X1011234"), number},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.typed.toStdString());
    select(QString::fromUtf8(c.element));
    // Cases for the same element build on each other: 数字 first accepts 12.50, and each refusal
    // after it must leave that 12.50. For the date the empty text is accepted just before, so its
    // refusals must leave it empty.
    const QString before = cell(QStringLiteral("M预置数据")).toString();
    ui->clearRecords();
    if (!c.message.isEmpty())
      ui->answer(MsgAnswer::Ok);
    edit(grid().item(1, 2), c.typed);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(ui->messages().empty());
      // The text is stored as typed and not as a parsed number: 12.50 keeps its last zero, and the
      // 18 characters of the identity-card number keep their X.
      EXPECT_EQ(cell(QStringLiteral("M预置数据")).toString(), c.typed);
    } else {
      EXPECT_EQ(ui->lastMessage().text, c.message);
      EXPECT_EQ(cell(QStringLiteral("M预置数据")).toString(), before);
      EXPECT_EQ(grid().item(1, 2)->value.toString(), before);
    }
  }
  select(QStringLiteral("文本"));
  // A label shows its preset data through the property Value, a button through Caption, so the two
  // are checked apart.
  EXPECT_EQ(ctl(QStringLiteral("文本"))->property("Value").toString(), QStringLiteral("abc"));
  select(QStringLiteral("按钮"));
  edit(grid().item(1, 1 + 1), QStringLiteral("打印"));
  EXPECT_EQ(ctl(QStringLiteral("按钮"))->property("Caption").toString(), QStringLiteral("打印"));
  EXPECT_EQ(cell(QStringLiteral("M预置数据")).toString(), QStringLiteral("打印"));
}

// Choosing a 类型 rewrites other columns, hides or shows items and changes the choices of another
// item. Each kind is switched there and back, as an item left over from the other type would edit
// a setting that does not apply.
TEST_F(PropertyEditTest, SubKindsKeepTheirDependentItemsInStep) {
  put(QStringLiteral("码"), QStringLiteral("二维码"), QRect(20, 20, 80, 80));
  put(QStringLiteral("间隔"), QStringLiteral("间隔框"), QRect(20, 120, 200, 30));
  put(QStringLiteral("勾"), QStringLiteral("检查框"), QRect(120, 20, 20, 20));
  open(T);

  select(QStringLiteral("码"));
  // Reads the hidden flags of the items at the given positions in group 1, in the order asked for,
  // so a whole row of them can be compared at once.
  auto hidden = [&](std::initializer_list<int> positions) {
    QList<bool> out;
    for (int p : positions)
      out << grid().item(1, p)->hidden;
    return out;
  };
  edit(QStringLiteral("类型"), 1);
  // Each type brings its own sample data, and the grid has to show the new sample at once, without
  // the element being selected again.
  EXPECT_EQ(cell(QStringLiteral("M预置数据")).toString(), QStringLiteral("4901234567894"));
  EXPECT_EQ(grid().item(1, 2)->value.toString(), QStringLiteral("4901234567894"));
  EXPECT_EQ(ctl(QStringLiteral("码"))->property("CodeType").toInt(), 1);
  // Items 4 and 5 belong to type 1 and items 6 to 10 to type 0. Switching back must give the exact
  // opposite.
  EXPECT_EQ(hidden({4, 5, 6, 7, 8, 9, 10}), (QList<bool>{false, false, true, true, true, true, true}));
  edit(QStringLiteral("类型"), 0);
  EXPECT_EQ(cell(QStringLiteral("M预置数据")).toString(), QStringLiteral("Quorvex2016"));
  EXPECT_EQ(cell(QStringLiteral("MT1")).toInt(), 0);
  EXPECT_EQ(hidden({4, 5, 6, 7, 8, 9, 10}), (QList<bool>{true, true, false, false, false, false, false}));

  select(QStringLiteral("间隔"));
  edit(QStringLiteral("类型"), 1);
  // Type 1 of the 间隔框 is the identity-card number: the count of characters becomes 18 and MT7 goes
  // to 0. Going back to type 0 sets MT7 to 20 again.
  EXPECT_EQ(cell(QStringLiteral("MT2")).toInt(), 18);
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), 0);
  EXPECT_EQ(ctl(QStringLiteral("间隔"))->property("NumberCount").toInt(), 18);
  EXPECT_EQ(ctl(QStringLiteral("间隔"))->property("CtlStyle").toInt(), 1);
  EXPECT_TRUE(grid().item(1, 9)->hidden);
  // Type 1 offers two choices here; type 0 adds 标签透明 as the third and last. The list is changed on
  // the live item, so it must shrink and grow with the type.
  EXPECT_EQ(grid().item(2, 2)->choices.size(), 2u);
  edit(QStringLiteral("类型"), 0);
  EXPECT_EQ(grid().item(2, 2)->choices.size(), 3u);
  EXPECT_EQ(grid().item(2, 2)->choices.back().text, QStringLiteral("标签透明"));
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), 20);

  select(QStringLiteral("勾"));
  // One and four characters are the nearest lengths outside the allowed two or three.
  for (const QString &glyphs : {QStringLiteral("空"), QStringLiteral("空√■×")}) {
    ui->clearRecords();
    ui->answer(MsgAnswer::Ok);
    edit(grid().item(1, 2), glyphs);
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("类型只能必须为两个或三个字符！"));
    EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), QStringLiteral("空√"));
    EXPECT_EQ(grid().item(1, 2)->value.toString(), glyphs); // the typed text stays
  }
  ui->clearRecords();
  edit(grid().item(1, 2), QStringLiteral("空√■"));
  EXPECT_TRUE(ui->messages().empty());
  EXPECT_EQ(cell(QStringLiteral("MT1")).toString(), QStringLiteral("空√■"));
  EXPECT_EQ(ctl(QStringLiteral("勾"))->property("CtlStyle").toString(), QStringLiteral("空√■"));
}

// A font column holds one text with the flags, name and size, and sometimes the four metrics
// Width, Height, ColSpace and RowSpace. Sub-items rewrite part of it, and the steps below depend
// on the metrics written by the earlier ones.
TEST_F(PropertyEditTest, FontTextsAndTheirMetrics) {
  put(QStringLiteral("标签1"), QStringLiteral("标签"));
  open(T);
  select(QStringLiteral("标签1"));
  // Setting one metric writes all four: only ColSpace gets the 2 and the others are written as 0.
  edit(sub(QStringLiteral("打印字体"), QStringLiteral("字符间距")), 2);
  EXPECT_EQ(cell(QStringLiteral("p字体")).toString(),
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9,"
                           "Width=0,Height=0,ColSpace=2,RowSpace=0"));
  // Under the label's screen font the metrics go to M字体.
  const QString print = cell(QStringLiteral("p字体")).toString();
  edit(sub(QStringLiteral("字体"), QStringLiteral("字符行距")), 1.5);
  EXPECT_EQ(cell(QStringLiteral("M字体")).toString(),
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9,"
                           "Width=0,Height=0,ColSpace=0,RowSpace=1.5"));
  // The two font columns are independent: an edit under the screen font leaves the print font's
  // text as it was.
  EXPECT_EQ(cell(QStringLiteral("p字体")).toString(), print);

  QFont bold(QStringLiteral("宋体"));
  bold.setPointSizeF(10.5);
  bold.setBold(true);
  // Choosing a whole font replaces the text of M字体 and drops its metrics, so the RowSpace=1.5 set
  // above is gone.
  edit(QStringLiteral("字体"), bold);
  EXPECT_EQ(cell(QStringLiteral("M字体")).toString(),
            QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=10.5"));
  EXPECT_TRUE(ctl(QStringLiteral("标签1"))->property("Font").value<QFont>().bold());
  // The print font keeps its metrics when another font is chosen: ColSpace=2 from the first edit
  // is still there after the new size of 10.5.
  edit(QStringLiteral("打印字体"), bold);
  EXPECT_EQ(cell(QStringLiteral("p字体")).toString(),
            QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=10.5,"
                           "Width=0,Height=0,ColSpace=2,RowSpace=0"));

  // A chosen font shows in its sub-items at once, before the element is
  // selected again, under either font item.
  QFont hei(QStringLiteral("黑体"));
  hei.setPointSizeF(10.5);
  hei.setBold(true);
  hei.setUnderline(true);
  for (const QString &font : {QStringLiteral("打印字体"), QStringLiteral("字体")}) {
    SCOPED_TRACE(font.toStdString());
    edit(font, hei);
    const struct {
      const char *caption, *shown;
    } flags[] = {{"粗体", "√"}, {"斜体", "×"}, {"下划线", "√"}, {"删除线", "×"}, {"字体名", "黑体"}};
    // The flags are shown as √ or × in the sub-items. Each font item has sub-items with the same
    // captions, so they are looked up under their parent.
    for (const auto &f : flags)
      EXPECT_EQ(sub(font, QString::fromUtf8(f.caption))->value.toString(), QString::fromUtf8(f.shown))
          << f.caption;
  }

  // The text direction turns the text and locks the text control at 自动换行.
  edit(sub(QStringLiteral("字体"), QStringLiteral("文字方向")), 90);
  EXPECT_EQ(ctl(QStringLiteral("标签1"))->property("TextAngle").toInt(), 90);
  EXPECT_EQ(cell(QStringLiteral("MT12")).toInt(), 90);
  EXPECT_EQ(cell(QStringLiteral("MT7")).toInt(), 0);
  EXPECT_TRUE(item(QStringLiteral("文本控制"))->readOnly);
  // Back at 0 degrees the text control can be edited again.
  edit(sub(QStringLiteral("字体"), QStringLiteral("文字方向")), 0);
  EXPECT_FALSE(item(QStringLiteral("文本控制"))->readOnly);
}

// The canvas hit-tests and drags a line by its element record: ends typed in
// the grid move the record too, or the line could only be picked at its old
// place and the next drag would put it back there.
TEST_F(PropertyEditTest, LineEndsTypedInTheGridMoveItsRecord) {
  put(QStringLiteral("线"), QStringLiteral("直线"), QRect(10, 20, 110, 20));
  open(T);
  select(QStringLiteral("线"));
  // Each row ties a caption to a member of the record and to a column of the batch, so one loop
  // can check that both receive the same number.
  const struct {
    const char *caption;
    int value;
    short CtlInfo::*field;
    const char *column;
  } ends[] = {
      {"X1", 30, &CtlInfo::Left, "M左边距"},
      {"Y1", 40, &CtlInfo::Top, "M顶边距"},
      {"X2", 300, &CtlInfo::Width, "M宽度"},
      {"Y2", 50, &CtlInfo::Height, "M高度"},
  };
  for (const auto &e : ends) {
    SCOPED_TRACE(e.caption);
    edit(QString::fromUtf8(e.caption), e.value);
    EXPECT_EQ(cell(QString::fromUtf8(e.column)).toInt(), e.value);
    // The record holds the second end itself, not a distance: with X1 already at 30, typing 300
    // for X2 gives a Width of 300 and not 270.
    EXPECT_EQ(designer->CtlList.at(0).*e.field, e.value);
  }
}

// An edit here has effects beyond its own column: it moves the limits of the opposite item, the
// part widths of a date or the thickness of a line. Each of those has to agree in the batch, the
// grid and the control.
TEST_F(PropertyEditTest, PositionItemsMoveTheElementAndKeepTheBoundsInStep) {
  put(QStringLiteral("框"), QStringLiteral("标签"), QRect(100, 20, 50, 30));
  put(QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 100, 200, 30),
      [](data::TemplateElement &e) { e.mt[4] = QStringLiteral("60,60,60"); });
  put(QStringLiteral("线"), QStringLiteral("直线"), QRect(10, 10, 200, 10),
      [](data::TemplateElement &e) { e.mt[1] = QStringLiteral("3"); });
  open(T);
  // The limits checked below are worked out from the canvas width, so they hold for whatever size
  // the designer opens with.
  const int canvasWidth = designer->backPic()->width();

  select(QStringLiteral("框"));
  designer->CtlList[0].SelState = 0;
  edit(QStringLiteral("宽度"), 150);
  EXPECT_EQ(ctl(QStringLiteral("框"))->width(), 150);
  EXPECT_EQ(cell(QStringLiteral("M宽度")).toInt(), 150);
  // The left margin may go only as far as keeps the right edge on the canvas: on one 800 wide, a
  // width of 150 leaves 650 as the highest value.
  EXPECT_EQ(item(QStringLiteral("左边距"))->spin->highest, canvasWidth - 150);
  EXPECT_EQ(designer->CtlList.at(0).Width, 150);
  edit(QStringLiteral("左边距"), 40);
  EXPECT_EQ(ctl(QStringLiteral("框"))->x(), 40);
  // The same rule the other way round: with the left edge at 40, a canvas 800 wide allows a width
  // of up to 760.
  EXPECT_EQ(item(QStringLiteral("宽度"))->spin->highest, canvasWidth - 40);

  select(QStringLiteral("日期"));
  edit(QStringLiteral("宽度"), 230);
  // The date grows from 200 to 230 and the last part takes the 30, so 60,60,60 becomes 60,60,90.
  // The property, the column and the grid item must all show it.
  EXPECT_EQ(ctl(QStringLiteral("日期"))->property("CtlSplit").toString(), QStringLiteral("60,60,90"));
  EXPECT_EQ(cell(QStringLiteral("MT5")).toString(), QStringLiteral("60,60,90"));
  EXPECT_EQ(grid().item(1, 5)->value.toString(), QStringLiteral("60,60,90"));

  select(QStringLiteral("线"));
  // Line style 2 allows a width of 1 only: the 3 the line started with is overwritten in the row,
  // the grid and the control, and the width item is locked.
  edit(QStringLiteral("线型"), 2);
  EXPECT_EQ(cell(QStringLiteral("MT2")).toInt(), 1);
  EXPECT_EQ(grid().item(1, 3)->value.toInt(), 1);
  EXPECT_TRUE(grid().item(1, 3)->readOnly);
  EXPECT_EQ(ctl(QStringLiteral("线"))->property("BorderWidth").toInt(), 1);
  edit(QStringLiteral("线型"), 1);
  EXPECT_FALSE(grid().item(1, 3)->readOnly);
  // Style 1 unlocks the width but does not bring back the earlier 3.
  EXPECT_EQ(cell(QStringLiteral("MT2")).toInt(), 1);
}

// What the screen shows after a narrower width is what the window paints:
// the old frame's outline and grab handles are gone from the canvas.
TEST_F(PropertyEditTest, ANarrowerElementLeavesNoFrameBehindOnTheScreen) {
  put(QStringLiteral("宽"), QStringLiteral("编辑框"), QRect(20, 20, 300, 30));
  open(T);
  // Nothing can be read back from the screen until the window has really appeared there.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
  select(QStringLiteral("宽"));
  designer->CtlList[0].SelState = 0;
  designer->RefreshSelection();
  // The old right edge with its handles, in the window.
  const QRect old(designer->backPic()->mapTo(designer, QPoint(300, 10)), QSize(40, 50));
  // Reads the pixels the screen shows now. QWidget::grab() further down has the widget paint
  // itself afresh, so comparing the two finds leftovers that a fresh painting alone would hide.
  // Both are brought to the same format so that equal pixels compare as equal.
  const auto screen = [&] {
    return designer->screen()
        ->grabWindow(designer->winId(), old.x(), old.y(), old.width(), old.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  // Counts pure black pixels. The mask drops the top byte, which is no colour in this format.
  const auto blackPixels = [](const QImage &img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        n += (img.pixel(x, y) & 0xFFFFFF) == 0;
    return n;
  };
  // the outline and handles are on the screen
  ASSERT_TRUE(test::waitUntil([&] { return blackPixels(screen()) > 20; }));
  // The element now ends at x = 120, while the watched area starts at 300 on the canvas, so
  // nothing of the new frame can reach it.
  edit(QStringLiteral("宽度"), 100);
  QImage painted;
  EXPECT_TRUE(test::waitUntil([&] {
    painted = designer->grab(old).toImage().convertToFormat(QImage::Format_RGB32);
    return screen() == painted;
  })) << "the screen still shows what the window no longer paints";
  // Equal pictures are not enough, since both could still hold the old frame. The area must also
  // be free of black.
  EXPECT_EQ(blackPixels(painted), 0);
  test::grabWidget(designer, QStringLiteral("designer_narrowed_element"));
}

// The widening rule on its own, without a window: the difference between the two widths is added
// to the last part. From 200 to 150 that is 60 - 50 = 10, and from 300 to 310 with six parts it is
// 40 + 10 = 50.
TEST(DateSplitWidening, TheLastNamedPartTakesTheDifference) {
  const struct {
    const char *split;
    int parts, from, to;
    const char *result;
  } cases[] = {
      {"60,60,60", 3, 200, 230, "60,60,90"},
      {"60,60,60", 3, 200, 150, "60,60,10"},
      {"60,60", 3, 200, 230, "60,60"}, // fewer parts than named: unchanged
      {"40,40,40,40,40,40", 6, 300, 310, "40,40,40,40,40,50"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PropertyEdit::widenDateSplit(QString::fromUtf8(c.split), c.parts, c.from, c.to),
              QString::fromUtf8(c.result));
}

TEST_F(PropertyEditTest, TheEditFindsItsRowByKeyWhenRowsMove) {
  put(QStringLiteral("A"), QStringLiteral("标签"));
  put(QStringLiteral("B"), QStringLiteral("标签"), QRect(20, 60, 120, 30));
  put(QStringLiteral("C"), QStringLiteral("标签"), QRect(20, 100, 120, 30));
  open(T);
  select(QStringLiteral("C"));
  // A row before it goes from the batch: positions shift, the key does not.
  designer->RsCtl.deleteRow(0);
  // C was opened as the third row and is now the second. An edit that remembered the position 2
  // would miss it, as only the rows 0 and 1 are left.
  edit(QStringLiteral("字体颜色"), 255);
  const int nameField = designer->RsCtl.fieldIndex(QStringLiteral("控件名称"));
  const int colour = designer->RsCtl.fieldIndex(QStringLiteral("M字体颜色"));
  // Every remaining row is checked, so a colour written to B by mistake fails the test as well as
  // one missing from C.
  for (int r = 0; r < designer->RsCtl.recordCount(); ++r)
    EXPECT_EQ(designer->RsCtl.value(r, colour).toInt(),
              designer->RsCtl.value(r, nameField).toString() == QStringLiteral("C") ? 255 : 0);
}

// Edits live in the designer's batch until they are saved. The test makes two of them, a script
// and a TAB order, answers No on closing and then looks at the stored rows.
TEST_F(PropertyEditTest, AnEditAsksOnCloseAndNoLeavesTheStoredRows) {
  put(QStringLiteral("金额"), QStringLiteral("编辑框"));
  open(T);
  FakeOpener fake;
  // setInstance returns the opener in use before, which is kept so that it can be put back once
  // the code editor has been faked.
  data::Opener *real = data::Opener::setInstance(&fake);
  select(QStringLiteral("金额"));
  // Selecting an element must not count as a change.
  EXPECT_EQ(designer->Modified, 0);

  // The code editor hands the text back; the designer keeps it in its batch.
  fake.answer = QStringLiteral("x = 1");
  grid().clickButton(item(QStringLiteral("运行代码")), 0);
  ASSERT_EQ(fake.requests.size(), 1);
  EXPECT_EQ(fake.requests[0].caption, QStringLiteral("运行代码 - 金额"));
  // The editor is handed the element's present script, which is still empty.
  EXPECT_EQ(fake.requests[0].arguments.value(QStringLiteral("text")).toString(), QString());
  EXPECT_EQ(cell(QStringLiteral("运行代码")).toString(), QStringLiteral("x = 1"));
  EXPECT_EQ(item(QStringLiteral("运行代码"))->value.toString(), QStringLiteral("x = 1"));
  EXPECT_EQ(designer->Modified, -1);
  // Closed without OK: the script stays, the template still counts as changed.
  fake.answer.reset();
  grid().clickButton(item(QStringLiteral("运行代码")), 0);
  EXPECT_EQ(cell(QStringLiteral("运行代码")).toString(), QStringLiteral("x = 1"));
  data::Opener::setInstance(real);

  edit(QStringLiteral("TAB键顺序"), 7);
  ui->answer(MsgAnswer::No);
  // No lets the window close; only the changes are dropped.
  EXPECT_TRUE(designer->close());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("是否保存对模板的更改？"));
  // stored() is asked here and not cell(), as the batch held the new script and only the saved
  // rows show what No left behind.
  EXPECT_EQ(stored(QStringLiteral("金额"), QStringLiteral("运行代码")).toString(), QString());
  EXPECT_EQ(stored(QStringLiteral("金额"), QStringLiteral("TAB")).toInt(), 0);
}

// The buttons fill the choices of their item from the catalogue table 资料总表, which has one row per
// column of a data table. The list of columns depends on the table name held in the element's row.
TEST_F(PropertyEditTest, ListButtonsFillFromTheDataTableCatalogue) {
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 资料总表 (表名, 列名) VALUES ('客户','ID'),('客户','名称'),"
                               "('客户','账号'),('银行','ID'),('银行','行名')")));
  put(QStringLiteral("户名"), QStringLiteral("编辑框"));
  open(T);
  select(QStringLiteral("户名"));
  // Gives each choice as text=value, so the numbering is checked together with the names.
  auto texts = [](const PropItem *i) {
    QStringList out;
    for (const PropChoice &c : i->choices)
      out << c.text + QLatin1Char('=') + c.value.toString();
    return out;
  };
  // No table linked: the column list holds only <无> and nothing changed.
  grid().clickButton(item(QStringLiteral("关联列名")), 0);
  EXPECT_EQ(texts(item(QStringLiteral("关联列名"))), QStringList{QStringLiteral("<无>=1")});
  EXPECT_EQ(designer->Modified, 0);
  grid().clickButton(item(QStringLiteral("关联表名")), 0);
  const QStringList tables = texts(item(QStringLiteral("关联表名")));
  // Five catalogue rows name two tables, so with <无> in front there are three choices: each table
  // is listed once.
  ASSERT_EQ(tables.size(), 3);
  EXPECT_EQ(tables[0], QStringLiteral("<无>=1"));
  // The order of the tables is left open, so each may carry 2 or 3.
  EXPECT_TRUE(tables.contains(QStringLiteral("客户=2")) || tables.contains(QStringLiteral("客户=3")));
  EXPECT_TRUE(tables.contains(QStringLiteral("银行=2")) || tables.contains(QStringLiteral("银行=3")));
  EXPECT_EQ(designer->Modified, -1);
  // The table name is written straight into the batch, past the grid. The column button must
  // therefore read it from the row when it is pressed.
  const int row = designer->propertyEdit().elementRow();
  designer->RsCtl.setValue(row, designer->RsCtl.fieldIndex(QStringLiteral("关联表名")),
                           QStringLiteral("客户"));
  grid().clickButton(item(QStringLiteral("关联列名")), 0);
  // The column ID is left out and the numbers run on without a gap: 名称 is 2 and not 3.
  EXPECT_EQ(texts(item(QStringLiteral("关联列名"))),
            (QStringList{QStringLiteral("<无>=1"), QStringLiteral("名称=2"), QStringLiteral("账号=3")}));
}

// The lists of tables and columns open as a clerk opens them, with the mouse
// on the value or F4 from the keyboard, and hold the data tables; opening a
// list and leaving it changes nothing.
TEST_F(PropertyEditTest, DataTableListsOpenWithTheTablesAndTheirColumns) {
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 资料总表 (表名, 列名) VALUES ('客户','ID'),('客户','名称'),"
                               "('客户','账号'),('银行','ID'),('银行','行名')")));
  put(QStringLiteral("户名"), QStringLiteral("编辑框"));
  open(T);
  designer->show();
  designer->activateWindow();
  // The lists are found below through the keyboard focus, which needs an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(designer));
  select(QStringLiteral("户名"));
  PropertyGrid *pg = designer->propertyGrid1();
  QTreeView *view = pg->view();
  // Opens the value editor of an item by mouse or key and returns its list. The cast gives null
  // when something other than a list has the focus, and the callers check for that first.
  auto openList = [&](const QString &caption, bool byKey) -> QComboBox * {
    PropItem *i = item(caption);
    pg->selectItem(i);
    // Selecting the item makes its row current in the view. Column 1 of that row is the value,
    // where the editor opens.
    const QModelIndex value = view->currentIndex().siblingAtColumn(1);
    // The row must be in view, or the centre of its rectangle would lie outside the viewport and
    // the click would miss it.
    view->scrollTo(value);
    if (byKey) {
      view->setFocus();
      view->setCurrentIndex(value);
      QTest::keyClick(view, Qt::Key_F2);
    } else {
      const QPoint at = view->visualRect(value).center();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The open editor has the keyboard focus.
    return qobject_cast<QComboBox *>(QApplication::focusWidget());
  };
  // Takes a null list as empty, so a failed opening shows as a wrong list and not as a crash.
  auto texts = [](const QComboBox *c) {
    QStringList out;
    for (int k = 0; c && k < c->count(); ++k)
      out << c->itemText(k);
    return out;
  };
  QComboBox *tables = openList(QStringLiteral("关联表名"), false);
  ASSERT_NE(tables, nullptr);
  // The list is already filled on opening, with <无> and the two tables, although no button was
  // pressed.
  EXPECT_EQ(texts(tables).size(), 3);
  EXPECT_TRUE(texts(tables).contains(QStringLiteral("客户")));
  EXPECT_TRUE(texts(tables).contains(QStringLiteral("银行")));
  EXPECT_EQ(tables->currentText(), QStringLiteral("<无>"));
  EXPECT_EQ(designer->Modified, 0); // only looked at
  tables->setCurrentIndex(tables->findText(QStringLiteral("客户")));
  // The choice is confirmed with Return, as a user would do it, and reaches the row once the
  // events have run.
  QTest::keyClick(tables, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(cell(QStringLiteral("关联表名")).toString(), QStringLiteral("客户"));

  QComboBox *columns = openList(QStringLiteral("关联列名"), true);
  ASSERT_NE(columns, nullptr);
  // The columns are those of 客户, the table chosen a moment ago, again without ID.
  EXPECT_EQ(texts(columns),
            (QStringList{QStringLiteral("<无>"), QStringLiteral("名称"), QStringLiteral("账号")}));
}

TEST_F(PropertyEditTest, ThePicturePathButtonTellsWhatItCannotRead) {
  put(QStringLiteral("图"), QStringLiteral("图片"), QRect(20, 20, 100, 80));
  open(T);
  select(QStringLiteral("图"));
  // An empty path stands for a cancelled file dialog: no message and no change.
  ui->answerOpenFile(QString()); // cancelled
  grid().clickButton(item(QStringLiteral("图片路径")), 0);
  EXPECT_EQ(designer->Modified, 0);
  EXPECT_TRUE(ui->messages().empty());
  // No such file is ever written to the folder, so reading it must fail.
  const QString missing = folder.path() + QStringLiteral("/gone.png");
  // Two replies are needed in turn, the path for the file dialog and then OK for the message about
  // it.
  ui->answerOpenFile(missing).answer(MsgAnswer::Ok);
  grid().clickButton(item(QStringLiteral("图片路径")), 0);
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("无法读取文件\"%1\"！").arg(missing));
  EXPECT_EQ(designer->Modified, 0);
  // The grid must not keep the path that could not be read; it shows what the row holds.
  EXPECT_EQ(item(QStringLiteral("图片路径"))->value.toString(), cell(QStringLiteral("MT1")).toString());
}

// Templates name their fonts as the system does (宋体); the font dialog
// lists those names as they are and opens on the template's own name, so a
// change of size alone leaves the font's name as it was.
TEST_F(PropertyEditTest, TheFontDialogKeepsTheTemplatesFontName) {
  put(QStringLiteral("金额"), QStringLiteral("标签"));
  open(T);
  select(QStringLiteral("金额"));
  QFont bigger(QStringLiteral("宋体"));
  bigger.setPointSizeF(14);
  ui->answerFont(bigger);
  designer->propertyGrid1()->activateValue(item(QStringLiteral("字体")));
  // ASSERT guards the call of back() on the next line, which needs at least one dialog on record.
  ASSERT_FALSE(ui->shown().empty());
  EXPECT_EQ(ui->shown().back().font.family(), QStringLiteral("宋体"));
  EXPECT_EQ(cell(QStringLiteral("M字体")).toString(),
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=14"));

  // Another family chosen is kept as chosen.
  QFont other(QStringLiteral("Liberation Serif"));
  other.setPointSizeF(10);
  ui->answerFont(other);
  designer->propertyGrid1()->activateValue(item(QStringLiteral("字体")));
  EXPECT_TRUE(
      cell(QStringLiteral("M字体")).toString().contains(QStringLiteral("Name=Liberation Serif,Size=10")));
}

TEST_F(PropertyEditTest, GrabTheGridWhileAValueIsEdited) {
  put(QStringLiteral("金额"), QStringLiteral("标签"));
  open(T);
  select(QStringLiteral("金额"));
  designer->propertyGrid1()->activateValue(grid().item(1, 2));
  QCoreApplication::processEvents();
  // The view has a widget in the value column of the current row only while the editor is open
  // there, so the picture below is sure to show the grid in the middle of an edit.
  EXPECT_NE(designer->propertyGrid1()->view()->indexWidget(
                designer->propertyGrid1()->view()->currentIndex().siblingAtColumn(1)),
            nullptr);
  test::grabWidget(designer, QStringLiteral("designer_property_edit"));
}

} // namespace
} // namespace tq::designer

namespace tq::designer {
namespace {

using PropertyEditTest = PropertyEditFixture;

// A date's screen part widths live in MT5; its print spacing, one width in mm
// per part, is a list in p字符间隔, which keeps it as typed. The date prints
// as many parts as the list has widths, so a list that is not one number per
// part of its format is refused rather than printing a date with parts left
// out.
TEST_F(PropertyEditTest, ADatesPrintSpacingKeepsItsListOfPartWidths) {
  put(QStringLiteral("日期"), QStringLiteral("日期"), QRect(20, 100, 200, 30));
  // This date has a format of two parts, as the list of two widths accepted at the end shows,
  // while the other one has three.
  put(QStringLiteral("月日"), QStringLiteral("日期"), QRect(20, 200, 200, 30),
      [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("4"); });
  open(T);
  select(QStringLiteral("日期"));
  const QString before = cell(QStringLiteral("p字符间隔")).toString();
  // Each list breaks the rule in its own way: one width, two widths, a part that is no number, an
  // empty part, and the wrong separator.
  for (const QString &bad : {QStringLiteral("1.5"), QStringLiteral("12.5,12.5"), QStringLiteral("12,x,12"),
                             QStringLiteral("12,,12"), QStringLiteral("12;12;12")}) {
    SCOPED_TRACE(bad.toStdString());
    // Reset in each round, so that the check at the end of the loop proves that this refusal did
    // not mark the template as changed.
    designer->Modified = 0;
    ui->clearRecords();
    ui->answer(MsgAnswer::Ok);
    edit(QStringLiteral("打印字符间隔"), bad);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("打印字符间隔必须为3个以逗号分隔的数字！"));
    EXPECT_EQ(cell(QStringLiteral("p字符间隔")).toString(), before);
    EXPECT_EQ(item(QStringLiteral("打印字符间隔"))->value.toString(), before);
    EXPECT_EQ(designer->Modified, 0);
  }
  edit(QStringLiteral("打印字符间隔"), QStringLiteral("12.5,12.5,12.5"));
  EXPECT_EQ(cell(QStringLiteral("p字符间隔")).toString(), QStringLiteral("12.5,12.5,12.5"));
  EXPECT_NE(designer->Modified, 0);

  select(QStringLiteral("月日"));
  // Two widths fit the two parts. The blank after the comma is allowed and is stored along with
  // the rest.
  edit(QStringLiteral("打印字符间隔"), QStringLiteral("20, 25.5"));
  EXPECT_EQ(cell(QStringLiteral("p字符间隔")).toString(), QStringLiteral("20, 25.5"));
}

} // namespace
} // namespace tq::designer
