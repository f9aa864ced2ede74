/*
 * Checks the status rules of a bill, held as four texts of which a "√" marks the set ones: which
 * commands a status enables, which colour entry it gets, and which commands may change it.
 */
#include "query/bill_status.h"

#include <gtest/gtest.h>

namespace tq::query {
namespace {

const QString V = QStringLiteral("√");

TEST(BillStatus, EnablingFollowsTheFirstStatusAndColourTheLast) {
  struct Case {
    // In the order 出票, 报销, 核销, 作废.
    QStringList texts;
    // The menu also offers the command that undoes the first set status; the toolbar leaves it
    // out.
    QStringList toolbar, menu;
    // 1 with nothing set, otherwise the index of the last set text plus 2: 作废 at index 3 gives 5.
    int colour;
  };
  const QList<Case> cases{
      {{"", "", "", ""}, {"出票", "作废"}, {"出票", "作废"}, 1},
      {{V, "", "", ""}, {"报销", "作废"}, {"报销", "作废", "反出票"}, 2},
      {{"", V, "", ""}, {"核销", "作废"}, {"核销", "作废", "反报销"}, 3},
      {{"", "", V, ""}, {"作废"}, {"作废", "反核销"}, 4},
      {{"", "", "", V}, {}, {"反作废"}, 5},
      // Both set: the colour of 作废, the enabling of 出票.
      {{V, "", "", V}, {"报销", "作废"}, {"报销", "作废", "反出票"}, 5},
      // Anything but exactly "√" is not set.
      {{"√ ", "v", "1", ""}, {"出票", "作废"}, {"出票", "作废"}, 1},
  };
  for (const Case &c : cases) {
    const int first = BillStatus::firstStatus(c.texts);
    EXPECT_EQ(BillStatus::toolbarEnabled(first), c.toolbar) << c.texts.join('|').toStdString();
    EXPECT_EQ(BillStatus::menuEnabled(first), c.menu) << c.texts.join('|').toStdString();
    EXPECT_EQ(BillStatus::colourEntry(c.texts), c.colour) << c.texts.join('|').toStdString();
  }
}

TEST(BillStatus, CommandsCheckTheTransition) {
  // One list runs through all the calls, so each expectation rests on the marks the calls before
  // it left.
  QStringList t{"", "", "", ""};
  EXPECT_FALSE(BillStatus::apply("报销", t)); // not issued yet
  EXPECT_FALSE(BillStatus::apply("反作废", t));
  EXPECT_TRUE(BillStatus::apply("出票", t));
  EXPECT_EQ(t, (QStringList{V, "", "", ""}));
  EXPECT_TRUE(BillStatus::apply("报销", t));
  EXPECT_EQ(t, (QStringList{"", V, "", ""}));
  // 报销 moved the mark off 出票, so there is no issue left to revoke.
  EXPECT_FALSE(BillStatus::apply("反出票", t));
  EXPECT_TRUE(BillStatus::apply("反报销", t)); // back to no status, not to 出票
  EXPECT_EQ(t, (QStringList{"", "", "", ""}));
  EXPECT_TRUE(BillStatus::apply("作废", t));
  EXPECT_FALSE(BillStatus::apply("出票", t));
  EXPECT_TRUE(BillStatus::apply("反作废", t));
  EXPECT_EQ(t, (QStringList{"", "", "", ""}));
  // Refused even on a blank bill, where 出票 and 作废 are accepted.
  EXPECT_FALSE(BillStatus::apply("号码登记", t));
}

} // namespace
} // namespace tq::query
