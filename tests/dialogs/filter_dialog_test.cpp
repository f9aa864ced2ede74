/*
 * Checks the path of a filter from its rows to SQL, to stored schemes and through the dialog.
 * FilterSqlBuilder turns FilterRow entries into a readable text, a form to run directly and a form
 * with bound parameters, or refuses them with a reason. FilterSchemes keeps named sets of rows per
 * window key and reads the value lists. The dialog tests fill the row boxes, then save, reload or
 * apply, and compare SqlResult and the stored rows with what was typed.
 */
#include "dialogs/filter_schemes.h"
#include "dialogs/filter_sql_builder.h"
#include "dialogs/frm_common_filter.h"
#include "dialogs_fixture.h"
#include "support/grab.h"

#include <QPushButton>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace tq;
using namespace tq::dialogs;

namespace {

// How a value is written depends on its column here: 金额 goes in bare, 日期 between # signs in the
// readable text, 摘要 and 名称 in quotes.
const QList<FilterColumn> kColumns{{"金额", 5}, {"日期", 7}, {"摘要", 202}, {"名称", 202}};

// Builds a row that counts; a test that wants it left out clears counted itself.
FilterRow row(const QString &link, const QString &column, const QString &comparison, const QString &value) {
  return FilterRow{link, column, comparison, value, true};
}

} // namespace

TEST(FilterSqlBuilderTest, WritesTheConditionTextRowByRow) {
  struct Case {
    QList<FilterRow> rows;
    QString text;
  };
  // The comparison may be a sign or a word, and the spacing differs: ">=" gives [金额]>=100 while
  // "大于等于" gives [金额] >= 100. An empty text value is a real comparison with '', unlike an empty
  // number or date.
  const QList<Case> cases{
      {{row("", "金额", ">", "100"), row("且", "日期", ">=", "2017-01-01"),
        row("或", "摘要", "包含", "房租")},
       "[金额]>100 AND [日期]>=#2017-01-01# OR [摘要] LIKE '%房租%'"},
      {{row("", "名称", "=", "")}, "[名称]=''"},
      {{row("", "金额", "大于等于", "100")}, "[金额] >= 100"},
      {{row("", "金额", ">=", "100")}, "[金额]>=100"},
      {{row("", "金额", "包含", "12")}, "[金额] LIKE '%12%'"},
      {{row("", "摘要", "=", "或者")}, "[摘要]='或者'"},
      // An empty number or date writes nothing, not even the next link word.
      {{row("", "金额", "=", ""), row("且", "日期", "<", ""), row("或", "名称", "<>", "甲")}, "[名称]<>'甲'"},
      {{}, ""},
  };
  for (const Case &c : cases) {
    const FilterResult r = FilterSqlBuilder::BuildFilterSql(c.rows, kColumns);
    ASSERT_TRUE(r.ok) << r.refusal.toStdString();
    EXPECT_EQ(r.text, c.text);
  }
  // Rows that do not count are left out, however they are filled.
  QList<FilterRow> rows{row("", "金额", ">", "x"), row("且", "名称", "=", "乙")};
  // The value "x" would be refused for a number column, so passing shows that the row is not even
  // checked. The 且 of the next row is dropped too, as nothing stands before it.
  rows[0].counted = false;
  EXPECT_EQ(FilterSqlBuilder::BuildFilterSql(rows, kColumns).text, "[名称]='乙'");
}

TEST(FilterSqlBuilderTest, RefusesRowsItCannotWriteSafely) {
  // In order: a quote in the value, a column not in the list, letters after a number, a space
  // before one, a day that does not exist, a date not in year-month-day form, a comparison that is
  // not offered, and a second row without a link word.
  const QList<QList<FilterRow>> refused{
      {row("", "名称", "=", "O'Brien")},    {row("", "[名称]; DROP TABLE x", "=", "1")},
      {row("", "金额", "=", "12abc")},      {row("", "金额", "=", " 12")},
      {row("", "日期", "=", "2017-02-30")}, {row("", "日期", "=", "1/2/2017")},
      {row("", "名称", "LIKE", "a")},       {row("", "名称", "=", "a"), row("", "名称", "=", "b")},
  };
  // One bad row refuses the whole filter, and the refusal must carry a text for the user.
  for (const QList<FilterRow> &rows : refused) {
    const FilterResult r = FilterSqlBuilder::BuildFilterSql(rows, kColumns);
    EXPECT_FALSE(r.ok) << rows.first().column.toStdString() << " " << rows.first().value.toStdString();
    EXPECT_FALSE(r.refusal.isEmpty());
  }
  EXPECT_EQ(FilterSqlBuilder::BuildFilterSql({row("", "名称", "=", "a'b")}, kColumns).refusal,
            "比较值中含非法字符\"'\"");
}

class FilterDialogTest : public test::DialogsFixture {};

TEST_F(FilterDialogTest, TheRunAndBoundFormsSelectTheSameRowsWithIsoDates) {
  ASSERT_TRUE(db().exec("CREATE TABLE 账 (ID INTEGER PRIMARY KEY, 金额 DOUBLE, 日期 TEXT, 摘要 TEXT)"));
  ASSERT_TRUE(
      db().exec("INSERT INTO 账 (金额, 日期, 摘要) VALUES (150, '2017-03-01', '水费'), "
                "(50, '2017-02-01', '电费'), (150, '2016-12-31', '水费'), (10, '2016-01-01', '一月房租')"));
  // The date is typed without leading zeros on purpose; the builder must pad it before it is
  // compared.
  const FilterResult r = FilterSqlBuilder::BuildFilterSql(
      {row("", "金额", ">", "100"), row("且", "日期", ">=", "2017-1-1"), row("或", "摘要", "包含", "房租")},
      kColumns);
  ASSERT_TRUE(r.ok);
  // 日期 is a TEXT column, so dates compare character by character. Unpadded, '2017-03-01' >=
  // '2017-1-1' would be false, since '0' sorts before '1', and the first row would be lost.
  EXPECT_EQ(r.runSql, "[金额]>100 AND [日期]>='2017-01-01' OR [摘要] LIKE '%房租%'");
  const auto run = db().select("SELECT ID FROM 账 WHERE " + r.runSql + " ORDER BY ID");
  const auto bound = db().select("SELECT ID FROM 账 WHERE " + r.boundSql + " ORDER BY ID", r.params);
  ASSERT_TRUE(run && bound) << db().lastError().toStdString();
  // AND binds tighter than OR. Row 1 meets both the amount and the date, row 4 comes in by 房租
  // alone, row 2 fails on 50 and row 3 on its 2016 date.
  EXPECT_EQ(run->values, (QList<QVariantList>{{1}, {4}}));
  EXPECT_EQ(bound->values, run->values);
  // Each counted row also yields a map with its link as "join" and its value in the padded form.
  ASSERT_EQ(r.conditions.size(), 3);
  EXPECT_EQ(r.conditions.at(2).toMap().value("join").toString(), "OR");
  EXPECT_EQ(r.conditions.at(1).toMap().value("value").toString(), "2017-01-01");
}

TEST_F(FilterDialogTest, SchemesKeepTheirRowsInOrderPerWindow) {
  FilterSchemes schemes(db(), "资料表 - 客户");
  const QList<FilterRow> stored{row("", "名称", "=", "甲"), row("或", "名称", "包含", "乙"),
                                row("且", "地址", "=", "")};
  ASSERT_TRUE(schemes.save("常用", stored));
  ASSERT_TRUE(schemes.save("其他", {row("", "名称", "=", "丙")}));
  // Overwriting replaces the rows; rows without a value are never stored.
  ASSERT_TRUE(schemes.save("常用", {stored.at(1), stored.at(0), stored.at(2)}));
  EXPECT_EQ(schemes.names(), QStringList({"其他", "常用"}));
  const QList<FilterRow> back = schemes.load("常用");
  // Three rows were saved, but 地址 had no value, so two come back.
  ASSERT_EQ(back.size(), 2);
  // The rows return in the order of the second save, 乙 before 甲, and 甲 keeps its empty link
  // although it is no longer first.
  EXPECT_EQ(back.at(0).value, "乙");
  EXPECT_EQ(back.at(1).link, "");
  // Another window's key sees none of these schemes.
  EXPECT_TRUE(FilterSchemes(db(), "资料表 - 供应商").names().isEmpty());
  ASSERT_TRUE(schemes.remove("其他"));
  EXPECT_EQ(schemes.names(), QStringList({"常用"}));
}

TEST_F(FilterDialogTest, ValueListsReadTheWindowsTable) {
  EXPECT_EQ(FilterSchemes::valueTable("资料表 - 客户"), "资料表_客户");
  makeTable("客户", {"名称", "地址"});
  // Holds a duplicate, an empty text and a NULL; the list must offer 甲 and 乙 once each and neither
  // of the blanks.
  ASSERT_TRUE(db().exec("INSERT INTO 资料表_客户 (名称) VALUES ('甲'), ('乙'), ('甲'), (''), (NULL)"));
  const QList<FilterColumn> columns{{"名称", 202}, {"地址", 202}};
  FilterSchemes schemes(db(), "资料表 - 客户");
  QStringList values = schemes.values("名称", columns);
  // Sorted here so that the check does not depend on the order in which the values are read.
  values.sort();
  EXPECT_EQ(values, QStringList({"乙", "甲"}));
  // Only columns of the master list are read, and a missing table gives none.
  EXPECT_TRUE(schemes.values("ID", columns).isEmpty());
  EXPECT_TRUE(FilterSchemes(db(), "票据管理 - 支票").values("名称", columns).isEmpty());
}

TEST_F(FilterDialogTest, TheDialogBuildsFromItsRowsAndSavesSchemes) {
  makeTable("客户", {"名称"});
  FrmCommon_Filter dialog(db(), "资料表 - 客户", {{"名称", 202}, {"金额", 5}});
  dialog.row(0).column->setEditText("名称");
  dialog.row(0).comparison->setEditText("=");
  dialog.row(0).value->setEditText("甲");
  dialog.row(1).link->setEditText("或");
  dialog.row(1).column->setEditText("金额");
  dialog.row(1).comparison->setEditText("大于");
  dialog.row(1).value->setEditText("5");
  test::grabWidget(&dialog, "filter_dialog");
  // The scheme's caption stands on the line of its box, whole.
  for (QLabel *l : dialog.findChildren<QLabel *>()) {
    if (l->text() == "过滤方案：") {
      // Same centre height, full caption width and no overlap with the box to its right.
      EXPECT_EQ(l->geometry().center().y(), dialog.schemeBox()->geometry().center().y());
      EXPECT_GE(l->width(), l->sizeHint().width());
      EXPECT_LE(l->geometry().right(), dialog.schemeBox()->x());
    }
  }
  // The scheme buttons are wide enough to show their captions whole.
  for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
    if (b->text().endsWith("方案")) {
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
  }
  // Saving asks for the scheme's name first and then confirms, so the answers are queued in that
  // order.
  ui->answerInput(QString("方案一")).answer(MsgAnswer::Ok);
  dialog.SaveFilterScheme();
  EXPECT_EQ(ui->messages().back().text, "保存成功！");
  dialog.ok();
  EXPECT_TRUE(dialog.DialogResult);
  EXPECT_EQ(dialog.SqlResult, "[名称]='甲' OR [金额] > 5");

  // A second dialog with the same key starts with empty rows but finds the scheme in the database.
  // Applying the reloaded rows must give the same SQL as the rows typed by hand.
  FrmCommon_Filter again(db(), "资料表 - 客户", {{"名称", 202}, {"金额", 5}});
  ASSERT_EQ(again.schemeBox()->count(), 1);
  again.LoadFilterScheme("方案一");
  EXPECT_EQ(again.row(1).value->currentText(), "5");
  again.ok();
  EXPECT_EQ(again.SqlResult, "[名称]='甲' OR [金额] > 5");
}

// Saving over a scheme whose write then fails keeps the scheme listed and
// stored as it was, and says so.
TEST_F(FilterDialogTest, AFailedSaveOverASchemeKeepsItListedAndIsReported) {
  makeTable("客户", {"名称"});
  FrmCommon_Filter dialog(db(), "资料表 - 客户", {{"名称", 202}});
  dialog.row(0).column->setEditText("名称");
  dialog.row(0).comparison->setEditText("=");
  dialog.row(0).value->setEditText("甲");
  ui->answerInput(QString("常用")).answer(MsgAnswer::Ok);
  dialog.SaveFilterScheme();
  ASSERT_EQ(dialog.schemeBox()->count(), 1);

  // Makes each insert into the scheme table fail, while reading and deleting still work. A save
  // that removed the old rows and then could not insert the new ones would lose 甲 unless it is
  // undone as a whole.
  ASSERT_TRUE(db().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON 过滤方案 BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
  dialog.row(0).value->setEditText("乙");
  // The name exists by now, so there is one more question: the name, Yes to overwriting, then Ok
  // to the failure message.
  ui->answerInput(QString("常用")).answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  dialog.SaveFilterScheme();
  EXPECT_TRUE(ui->lastMessage().text.startsWith("保存方案失败")) << ui->lastMessage().text.toStdString();
  EXPECT_TRUE(ui->lastMessage().text.contains("磁盘已满"));
  ASSERT_EQ(dialog.schemeBox()->count(), 1);
  EXPECT_EQ(dialog.schemeBox()->itemText(0), "常用");
  // Read through a new FilterSchemes, so it is the stored row that is compared and not what the
  // dialog still shows.
  EXPECT_EQ(FilterSchemes(db(), "资料表 - 客户").load("常用").first().value, "甲");

  // Once the write goes through, the name is listed once.
  ASSERT_TRUE(db().exec("DROP TRIGGER refuse"));
  ui->answerInput(QString("常用")).answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  dialog.SaveFilterScheme();
  EXPECT_EQ(ui->lastMessage().text, "保存成功！");
  // Overwriting must not add the name to the box a second time.
  EXPECT_EQ(dialog.schemeBox()->count(), 1);
  EXPECT_EQ(FilterSchemes(db(), "资料表 - 客户").load("常用").first().value, "乙");
}

// Enter applies the filter from any box, as 确定 does; it never saves a
// scheme. The current-row marker stands clear of the rows' 且/或 boxes.
TEST_F(FilterDialogTest, EnterAppliesTheFilterAndTheMarkerLeavesTheLinkBoxFree) {
  makeTable("客户", {"名称"});
  FrmCommon_Filter dialog(db(), "资料表 - 客户", {{"名称", 202}, {"金额", 5}});
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.row(0).column->setEditText("名称");
  dialog.row(0).comparison->setEditText("=");
  dialog.row(0).value->setEditText("甲");
  // One box from the filter rows and the scheme box, where Enter could most easily be taken for
  // saving a scheme.
  for (QWidget *box :
       {static_cast<QWidget *>(dialog.row(0).column), static_cast<QWidget *>(dialog.schemeBox())}) {
    // The first pass leaves DialogResult true; without the reset the second would pass even if
    // Enter did nothing. The dialog is shown again because applying ends it.
    dialog.DialogResult = false;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to the widget that really holds the focus, as a key press from the user would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog.DialogResult) << box->metaObject()->className();
    EXPECT_EQ(dialog.SqlResult, "[名称]='甲'");
    // Saving a scheme reports its outcome in a message, so an empty record shows that Enter did
    // not save one.
    EXPECT_TRUE(ui->messages().empty());
  }
  QPushButton *marker = nullptr;
  for (QPushButton *b : dialog.findChildren<QPushButton *>())
    if (b->text() == "×")
      marker = b;
  ASSERT_NE(marker, nullptr);
  EXPECT_LT(marker->geometry().right(), dialog.row(1).link->geometry().left());
}
