#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_decimal.h"

#include "print_qstring.h"

#include <gtest/gtest.h>

#include <Qt>

using namespace tq;

namespace {

QString blanks(int n) {
  return QString(n, u' ');
}

} // namespace

TEST(MoneyDecimal, FormatsNumberTextsWithoutBinaryRounding) {
  const struct {
    const char *in;
    const char *out; // nullptr: not a number
  } cases[] = {
      {"1234.5", "1234.50"},
      {"-12", "-12.00"},
      {"0.00", "0.00"},
      {"  7 ", "7.00"},
      {"2.675", "2.68"},
      {"1.005", "1.01"},
      {"-0.004", "0.00"},
      {"-0.005", "-0.01"},
      {"0.995", "1.00"},
      {"99.995", "100.00"},
      {"1,234.5", "1234.50"},
      {"12,345,678", "12345678.00"},
      {"1,00", nullptr}, // a decimal comma, not a thousands separator
      {"1,2345", nullptr},
      {"1,,000", nullptr},
      {"1,23.5", nullptr},
      {"1234,567", nullptr},
      {"1.5E3", "1500.00"},
      {"12345678901234567890.125", "12345678901234567890.13"},
      {".5", "0.50"},
      {"+3", "3.00"},
      {"abc", nullptr},
      {"", nullptr},
      {"1.2.3", nullptr},
      {"12-", nullptr},
      {"1E", nullptr},
      {"1E99999", nullptr},
      {"-", nullptr},
      // beyond what a double holds: no number, as the script runtime reads it
      {"1e400", nullptr},
      {"-1.8E308", nullptr},
      {"1e-400", "0.00"},
  };
  for (const auto &c : cases) {
    const auto got = formatMoneyText(QString::fromUtf8(c.in));
    if (c.out == nullptr)
      EXPECT_FALSE(got.has_value()) << c.in;
    else
      EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.out)) << c.in;
  }
}

// Amounts written plainly are taken as they stand, with exactly what
// parsing them gives, down to the sign of a zero and leading zeros.
TEST(MoneyDecimal, PlainAmountsFormatAsParsed) {
  for (const char *in :
       {"0",     "7",    "1037.25", "1018.5", "1018.", "-18.5", "-0",      "-0.0",  "-0.00",
        "-0.01", "0.5",  "00",      "01.5",   "0.05",  "10",    "-100.00", "1.255", "12345678901234567890.1",
        "1 ",    "+1.5", "1.5-",    "-",      ".",     "1.-"}) {
    const QString text = QString::fromUtf8(in);
    const auto parsed = MoneyDecimal::parse(text);
    EXPECT_EQ(formatMoneyText(text), parsed ? std::optional<QString>(parsed->toFixed2()) : std::nullopt)
        << in;
  }
}

// Plain digits past a double's reach are no number, as they are when parsed;
// just under it they are an amount.
TEST(MoneyDecimal, LongPlainDigitsFormatAsParsed) {
  const struct {
    QString text;
    bool number;
  } cases[] = {
      {QString(358, u'7'), false},
      {u'-' + QString(358, u'7'), false},
      {QString(309, u'9') + QStringLiteral(".5"), false},
      {u'1' + QString(308, u'0'), true},
      {QString(308, u'9') + QStringLiteral(".25"), true},
  };
  for (const auto &c : cases) {
    const auto parsed = MoneyDecimal::parse(c.text);
    EXPECT_EQ(parsed.has_value(), c.number) << c.text.size();
    EXPECT_EQ(formatMoneyText(c.text), parsed ? std::optional<QString>(parsed->toFixed2()) : std::nullopt)
        << c.text.size();
  }
}

TEST(MoneyDecimal, ShiftsAndWritesPlainDigits) {
  EXPECT_EQ(MoneyDecimal::parse("0.29")->shifted(2).toPlain(), "29");
  EXPECT_EQ(MoneyDecimal::parse("123.45")->shifted(1).toPlain(), "1234.5");
  EXPECT_EQ(MoneyDecimal::parse("-12.50")->shifted(2).toPlain(), "-1250");
  EXPECT_EQ(MoneyDecimal::parse("5.00")->shifted(-1).toPlain(), "0.5");
  EXPECT_EQ(MoneyDecimal::parse("0.03")->toPlain(), "0.03");
  EXPECT_EQ(MoneyDecimal::parse("0")->toPlain(), "0");
  EXPECT_EQ(MoneyDecimal::parse("1257")->shifted(-2).toFixed2(), "12.57");
}

TEST(MoneyUnits, NamesAndHeaders) {
  EXPECT_EQ(moneyUnitText(0), "十亿");
  EXPECT_EQ(moneyUnitText(2), "千万");
  EXPECT_EQ(moneyUnitText(11), "分");
  EXPECT_EQ(moneyUnitHeader(0), "十");
  EXPECT_EQ(moneyUnitHeader(4), "十");
  EXPECT_EQ(moneyUnitHeader(9), "元");
  EXPECT_EQ(moneyUnitText(12), "");
}

// Value setter of the amount element in fill-in mode, cells 亿 to 分 unless
// a case says otherwise.
TEST(MoneyValueChange, BuildsCellsFromAmounts) {
  const struct {
    int max, min;
    const char *sign;
    bool zeroStyle;
    int quota;
    const char *in;
    bool applied;
    const char *value;
    QString text;
    int negative; // -1 untouched, 0 false, 1 true
  } cases[] = {
      {1, 11, "￥", false, 0, "1234.5", true, "1234.50", blanks(4) + "￥123450", 0},
      {1, 11, "￥", false, 0, "-12", true, "-12.00", blanks(6) + "￥1200", 1},
      {1, 11, "￥", false, 0, "0", true, "0", blanks(11), -1},
      {1, 11, "￥", false, 0, "", true, "", blanks(11), -1},
      {1, 11, "￥", true, 0, "0", true, "0", blanks(8) + "000", -1},
      {1, 11, "￥", false, 0, "0.00", true, "0.00", blanks(7) + "￥000", 0},
      {1, 11, "￥", false, 0, "letters", false, "", "", -1},
      {1, 11, "<无>", false, 0, "5", true, "5.00", blanks(8) + "500", 0},
      {1, 11, "￥", false, 3, "0", true, "0", blanks(2) + "￥" + blanks(8), -1},
      // lowest cell 角: the 分 digit is cut off, not rounded
      {1, 10, "￥", false, 0, "12.34", true, "12.34", blanks(6) + "￥123", 0},
      // the sign no longer fits, every digit still does
      {8, 11, "￥", false, 0, "12.34", true, "12.34", "1234", 0},
      // more digits than cells: never a shortened number
      {8, 11, "￥", false, 0, "123", true, "123.00", "****", 0},
      {1, 11, "￥", false, 0, "12345678901", true, "12345678901.00", QString(11, u'*'), 0},
      {0, 11, "￥", false, 0, "1234567890.12", true, "1234567890.12", "123456789012", 0},
      // below one 元 in cells 角 and 分 only: the leading 0 needs no cell
      {10, 11, "￥", false, 0, "0.52", true, "0.52", "52", 0},
      {11, 11, "￥", false, 0, "-0.05", true, "-0.05", "5", 1},
      {10, 10, "<无>", false, 0, "0.00", true, "0.00", "0", 0},
      {10, 11, "￥", false, 0, "1.52", true, "1.52", "**", 0},
      // lowest cell above 元 and an amount below it: blank cells
      {1, 7, "￥", false, 0, "5", true, "5.00", blanks(7), 0},
      // ZeroStyle without a cell at 元 or below: blank cells too
      {1, 7, "￥", true, 0, "0", true, "0", blanks(7), -1},
  };
  for (const auto &c : cases) {
    MoneyCellsInput in;
    in.max = c.max;
    in.min = c.min;
    in.moneySign = QString::fromUtf8(c.sign);
    in.zeroStyle = c.zeroStyle;
    in.quota = c.quota;
    const MoneyValueChange got = moneyValueChange(in, QString::fromUtf8(c.in));
    SCOPED_TRACE(c.in);
    EXPECT_EQ(got.applied, c.applied);
    if (!c.applied)
      continue;
    EXPECT_EQ(got.value, QString::fromUtf8(c.value));
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.negative.has_value() ? int(*got.negative) : -1, c.negative);
  }
}

TEST(MoneyValueChange, NumbersAreRefusedWhileACellIsEdited) {
  MoneyCellsInput in;
  in.caretActive = true;
  EXPECT_FALSE(moneyValueChange(in, "12").applied);
  EXPECT_TRUE(moneyValueChange(in, "0").applied);
  EXPECT_TRUE(moneyValueChange(in, "").applied);
}

TEST(MoneyValueChange, OutOfOrderUnitsGiveNoCells) {
  MoneyCellsInput in;
  in.max = 9;
  in.min = 5;
  const auto got = moneyValueChange(in, "12");
  EXPECT_TRUE(got.applied);
  EXPECT_EQ(got.value, "12.00");
  EXPECT_EQ(got.text, "");
}

TEST(MoneyEntry, FocusCellIsYuanWhenDecimalsFollow) {
  EXPECT_EQ(moneyFocusCell(1, 11), 8);
  EXPECT_EQ(moneyFocusCell(9, 11), 0);
  EXPECT_EQ(moneyFocusCell(1, 9), 8); // no decimal cell: the lowest cell
  EXPECT_EQ(moneyFocusCell(10, 11), 1);
}

// The keypad walk with 亿 to 分 (元 is cell 9): 1, 2, ".", 5, 7 gives 12.57.
TEST(MoneyEntry, TypingLikeAKeypadCommitsTheAmount) {
  const int n = 11;
  MoneyEditState s{blanks(12), moneyFocusCell(1, 11) + 1};
  ASSERT_EQ(s.caret, 9);
  bool flip = false;
  const struct {
    QChar key;
    QString text;
    int caret;
  } steps[] = {
      {u'1', blanks(8) + "100", 9},   {u'2', blanks(7) + "1200", 9},  {u'.', blanks(7) + "1200", 10},
      {u'5', blanks(7) + "1250", 11}, {u'7', blanks(7) + "1257", 11}, {u'x', blanks(7) + "1257", 11},
  };
  for (const auto &step : steps) {
    s = moneyTypeChar(s, step.key, n, 11, &flip);
    EXPECT_EQ(s.text, step.text) << QString(step.key).toStdString();
    EXPECT_EQ(s.caret, step.caret) << QString(step.key).toStdString();
    EXPECT_FALSE(flip);
  }
  EXPECT_EQ(moneyCommitValue(s.text, false, 11), "12.57");
  EXPECT_EQ(moneyCommitValue(s.text, true, 11), "-12.57");
  moneyTypeChar(s, u'-', n, 11, &flip);
  EXPECT_TRUE(flip);
}

TEST(MoneyEntry, DeleteAndBackspaceRemoveADigit) {
  const QString cells = blanks(7) + "1257"; // 12.57
  EXPECT_EQ(moneyKeyDown({cells, 9}, Qt::Key_Backspace, 11, 11).text, blanks(8) + "157");
  EXPECT_EQ(moneyKeyDown({cells, 10}, Qt::Key_Delete, 11, 11).text, blanks(7) + "1270");
  EXPECT_EQ(moneyKeyDown({cells, 11}, Qt::Key_Delete, 11, 11).text, blanks(7) + "1250");
  // lowest cell 元: deleting every digit leaves blank cells, which commit nothing
  MoneyEditState s{blanks(7) + "12", 9};
  s = moneyKeyDown(s, Qt::Key_Delete, 9, 9);
  s = moneyKeyDown(s, Qt::Key_Delete, 9, 9);
  EXPECT_EQ(s.text, blanks(9));
  EXPECT_FALSE(moneyCommitValue(s.text, false, 9).has_value());
}

TEST(MoneyEntry, ArrowsStopAtTheDigitsAndTheLastCell) {
  const QString cells = blanks(7) + "1257";
  EXPECT_EQ(moneyKeyDown({cells, 8}, Qt::Key_Left, 11, 11).caret, 7);
  EXPECT_EQ(moneyKeyDown({cells, 7}, Qt::Key_Left, 11, 11).caret, 7);
  EXPECT_EQ(moneyKeyDown({cells, 10}, Qt::Key_Right, 11, 11).caret, 11);
  EXPECT_EQ(moneyKeyDown({cells, 11}, Qt::Key_Right, 11, 11).caret, 11);
}

TEST(MoneyEntry, PressLeftOfTheDigitsLandsNextToTheHighestDigit) {
  const QString cells = blanks(7) + "1257";
  EXPECT_EQ(moneyCaretForPress(cells, 2, 11), 7);
  EXPECT_EQ(moneyCaretForPress(cells, 9, 11), 10);
  EXPECT_EQ(moneyCaretForPress(blanks(11), 3, 11), 4);
}

TEST(MoneyEntry, CellsThatAreNoNumberKeepThePreviousValue) {
  EXPECT_FALSE(moneyCommitValue(blanks(11), false, 11).has_value());
  EXPECT_FALSE(moneyCommitValue("****", false, 11).has_value());
  EXPECT_FALSE(moneyCommitValue("  12 5", false, 11).has_value());
  EXPECT_FALSE(moneyCommitValue("   ￥1200", false, 11).has_value());
  EXPECT_EQ(moneyCommitValue("  123", false, 9), "123.00");
  EXPECT_EQ(moneyCommitValue("  123", false, 10), "12.30");
}
