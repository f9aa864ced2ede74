/*
 * Checks the functions that lay out an amount or a code one character per cell and read it back,
 * without any widget. A value goes through spaceValueChange to become the stored value and the
 * resting text, through spaceEditText to become the text shown while editing, through
 * spaceTypeChar for a typed key, and through spaceCommitValue back to a value. Two small builders
 * supply the box settings for these calls, and no state passes from one test to another.
 */
#include "elements/amount_date/space_cells.h"

#include "print_qstring.h"

#include <gtest/gtest.h>

using namespace tq;

namespace {

QString blanks(int n) {
  return QString(n, u' ');
}

// Amount cells are numbered by place: 9 is 元, 10 is 角 and 11 is 分, so max is the leftmost cell and
// min the rightmost. The defaults give 11 - 5 + 1 = 7 cells. A proFix of "<无>" leaves the unused
// cells blank.
SpaceCellsInput amountBox(int max = 5, int min = 11, bool seal = true, const char *proFix = "×") {
  SpaceCellsInput in;
  in.max = max;
  in.min = min;
  in.seal = seal;
  in.proFix = QString::fromUtf8(proFix);
  return in;
}

SpaceCellsInput codeBox(int kind, int count) {
  SpaceCellsInput in;
  in.ctlStyle = kind;
  in.numberCount = count;
  return in;
}

} // namespace

// With seal on, proFix fills the cells left of the digits; with it off, only the nearest one gets
// it. So 12.5 in seven cells has the digits 1250 and leaves three cells: three marks, or two
// blanks and one mark. Places below min are cut off, not rounded: 12345.99 without a 分 cell still
// ends in 玖.
TEST(SpaceValueChange, AmountsInCapitalDigits) {
  const struct {
    SpaceCellsInput in;
    const char *value;
    const char *stored;
    QString text;
  } cases[] = {
      {amountBox(), "1234.5", "1234.50", "×壹贰叁肆伍零"},
      {amountBox(), "12.5", "12.50", "×××壹贰伍零"},
      {amountBox(5, 11, false), "12.5", "12.50", "  ×壹贰伍零"},
      {amountBox(5, 11, true, "<无>"), "12.5", "12.50", "   壹贰伍零"},
      {amountBox(5, 11, true, "零"), "12.5", "12.50", "零零零壹贰伍零"},
      {amountBox(5, 11, false), "12345.67", "12345.67", "壹贰叁肆伍陆柒"},
      {amountBox(), "0", "", blanks(7)},
      {amountBox(), "", "", blanks(7)},
      {amountBox(), "0.00", "0.00", "××××零零零"},
      {amountBox(), "-12.5", "-12.50", "×××壹贰伍零"},
      // more digits than cells: every cell "*", the value kept whole
      {amountBox(), "123456789", "123456789.00", "*******"},
      {amountBox(5, 11, false), "123456789", "123456789.00", "*******"},
      {amountBox(5, 10), "123.45", "123.45", "××壹贰叁肆"},
      {amountBox(5, 10), "12345.99", "12345.99", "壹贰叁肆伍玖"},
      {amountBox(5, 8, false, "<无>"), "5", "5.00", blanks(4)},
      // below one 元 in cells 角 and 分 only: the leading 0 needs no cell
      {amountBox(10, 11), "0.52", "0.52", "伍贰"},
      {amountBox(10, 11, false), "0.52", "0.52", "伍贰"},
      {amountBox(11, 11), "0.05", "0.05", "伍"},
      {amountBox(10, 11), "1.52", "1.52", "**"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    const SpaceValueChange got = spaceValueChange(c.in, QString::fromUtf8(c.value));
    EXPECT_TRUE(got.applied);
    EXPECT_EQ(got.value, QString::fromUtf8(c.stored));
    EXPECT_EQ(got.text, c.text);
  }
  // The cell text shows no minus sign, so negative carries it. A plain "0" leaves negative unset,
  // and text that is no number is not applied.
  EXPECT_EQ(spaceValueChange(amountBox(), "-12.5").negative, true);
  EXPECT_FALSE(spaceValueChange(amountBox(), "0").negative.has_value());
  EXPECT_FALSE(spaceValueChange(amountBox(), "abc").applied);
}

TEST(SpaceValueChange, CodesRightAligned) {
  const auto postal = codeBox(SpacePostalCode, 6);
  EXPECT_EQ(spaceValueChange(postal, "83").text, "    83");
  EXPECT_EQ(spaceValueChange(postal, "100080").text, "100080");
  // Only the shown text is cut to six characters; the value keeps all seven.
  const auto longer = spaceValueChange(postal, "1234567");
  EXPECT_EQ(longer.text, "123456");
  EXPECT_EQ(longer.value, "1234567");
  EXPECT_EQ(spaceValueChange(postal, "").text, blanks(6));
}

TEST(SpaceEditText, AmountsShowPlainDigitsForEditing) {
  EXPECT_EQ(spaceEditText(amountBox(), "123.45", "×壹贰叁肆伍"), "  12345");
  // In binary floating point 0.29 * 100 falls just under 29, so cutting the product to a whole
  // number would show 28.
  EXPECT_EQ(spaceEditText(amountBox(), "0.29", ""), "     29");
  EXPECT_EQ(spaceEditText(amountBox(), "-12.50", ""), "  -1250");
  // The text counts in units of the last cell. With 角 last, 12.34 is 123.4 units, so the 分 stays
  // behind a point and survives the way back.
  EXPECT_EQ(spaceEditText(amountBox(5, 10), "12.34", ""), " 123.4");
  EXPECT_EQ(spaceEditText(amountBox(), "123456789.00", "*******"), "*******");
  EXPECT_EQ(spaceEditText(amountBox(), "", blanks(7)), blanks(7));
  EXPECT_EQ(spaceEditText(codeBox(SpaceIdNumber, 18), "1234", ""), blanks(14) + "1234");
  EXPECT_EQ(spaceEditText(codeBox(SpacePostalCode, 6), "83", "    83"), "    83");
}

// An empty optional means that the old value stays, which is not the same as the empty string that
// blank cells give.
TEST(SpaceCommitValue, CellsBackToAValue) {
  EXPECT_EQ(spaceCommitValue(amountBox(), "  12345"), "123.45");
  EXPECT_EQ(spaceCommitValue(amountBox(), "    500"), "5.00");
  EXPECT_EQ(spaceCommitValue(amountBox(), "  -1250"), "-12.50");
  EXPECT_EQ(spaceCommitValue(amountBox(), blanks(7)), "");
  EXPECT_EQ(spaceCommitValue(amountBox(5, 10), " 123.4"), "12.34");
  // digits typed left of the minus sign, or hidden overflow: keep the value
  EXPECT_FALSE(spaceCommitValue(amountBox(), " 9-1250").has_value());
  EXPECT_FALSE(spaceCommitValue(amountBox(), "*******").has_value());
  // Blanks inside, before or after a code are part of its value; only a wholly blank box becomes
  // empty.
  EXPECT_EQ(spaceCommitValue(codeBox(SpacePostalCode, 6), "10 080"), "10 080");
  EXPECT_EQ(spaceCommitValue(codeBox(SpacePostalCode, 6), "    83"), "    83");
  EXPECT_EQ(spaceCommitValue(codeBox(SpaceCustomCode, 6), "AB    "), "AB    ");
  EXPECT_EQ(spaceCommitValue(codeBox(SpacePostalCode, 6), blanks(6)), "");
}

// The caret is a cell number, not an index: amounts count from max, so 9 in a box from 5 is index
// 4, and codes count from 1.
TEST(SpaceTyping, EachKindTakesItsCharacters) {
  bool moved = false;
  // amount: the empty cells right of the caret fill with zeros
  EXPECT_EQ(spaceTypeChar(amountBox(), blanks(7), 9, u'5', &moved), "    500");
  EXPECT_TRUE(moved);
  EXPECT_EQ(spaceTypeChar(amountBox(), "  12345", 6, u'9', &moved), " 912345");
  EXPECT_EQ(spaceTypeChar(amountBox(), "  12345", 11, u'9', &moved), "  12349");
  // Cell 11 is the last one, so the digit is replaced but the caret has nowhere to go.
  EXPECT_FALSE(moved);
  EXPECT_EQ(spaceTypeChar(amountBox(0, 11), blanks(12), 0, u'4', &moved), "400000000000");
  EXPECT_EQ(spaceTypeChar(amountBox(), "  12345", 9, u'a', &moved), "  12345");
  // ID number: inserts, the last character drops off
  const QString id = "110101199001011234";
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceIdNumber, 18), id, 3, u'9', &moved), "119010119900101123");
  // its last cell also takes the check character X, no other cell does
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceIdNumber, 18), id, 18, u'x', &moved), "11010119900101123X");
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceIdNumber, 18), id, 3, u'X', &moved), id);
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceIdNumber, 18), id, 18, u'A', &moved), id);
  // postal code overwrites; letters only in custom codes
  EXPECT_EQ(spaceTypeChar(codeBox(SpacePostalCode, 6), "100080", 3, u'9', &moved), "109080");
  EXPECT_EQ(spaceTypeChar(codeBox(SpacePostalCode, 6), "100080", 3, u'A', &moved), "100080");
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceCustomCode, 6), "100080", 3, u'A', &moved), "10A080");
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceCustomCode, 6), "100080", 6, u'Z', &moved), "10008Z");
  // control characters (the code 8 after a Backspace) never reach a cell
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceCustomCode, 6), blanks(6), 1, QChar(8), &moved), blanks(6));
  EXPECT_EQ(spaceTypeChar(codeBox(SpaceCustomCode, 6), blanks(6), 1, QChar(13), &moved), blanks(6));
  // With kind 4 even a digit leaves the cells as they were.
  EXPECT_EQ(spaceTypeChar(codeBox(4, 6), blanks(6), 1, u'1', &moved), blanks(6));
}
