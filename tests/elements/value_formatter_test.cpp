/*
 * Checks how a value and a format code become the text a field or label shows. The tests fill a
 * FormatInput, pass it to FormatValue and look at the outcome: a text, a refusal with a message
 * and icon, or Unchanged. The fmt helper folds these outcomes into one string, so that tables of
 * values can be compared directly. Tables cover the Chinese capital amounts and the English words;
 * number patterns, label rules and the display of refusals follow. Formatting shows no message box
 * itself; the caller hands a refused result to showFormatRefusal.
 */
#include "elements/text/value_formatter.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// Folds the result into one string: a refusal is its message after "!", and Unchanged has a marker
// of its own, so neither can pass for an empty text. Fields not set here keep their FormatInput
// defaults; fmt("１２", 11) gives "12.00" through the default number of decimals.
QString fmt(const QString &value, int code, const QString &proFix = QString(), bool zeroStyle = false) {
  FormatInput in;
  in.Value = value;
  in.FormatType = code;
  in.ProFix = proFix;
  in.ZeroStyle = zeroStyle;
  const FormatResult r = FormatValue(in);
  if (r.outcome == FormatResult::Outcome::Refused)
    return QStringLiteral("!") + r.message;
  if (r.outcome == FormatResult::Outcome::Unchanged)
    return QStringLiteral("<unchanged>");
  return r.text;
}

// The columns differ in few places. Code 2 puts 零 before the 角 of 100.5, code 3 writes 圆 for 元,
// code 4 reads the decimals as one number of 美分 (0.30 is 叁拾美分), and code 5 leaves out 整 and spells
// an absent 分 as 零分.
TEST(ValueFormatter, ChineseCapitalFormsOfTheWorkedExamples) {
  struct Case {
    const char *value;
    const char *forms[5]; // codes 1 to 5
  } cases[] = {
      {"1005.30",
       {"壹仟零伍元叁角整", "壹仟零伍元叁角整", "壹仟零伍圆叁角整", "壹仟零伍元叁拾美分",
        "壹仟零伍元叁角零分"}},
      {"10000", {"壹万元整", "壹万元整", "壹万圆整", "壹万元整", "壹万元零角零分"}},
      {"0.05", {"零伍分", "零伍分", "零伍分", "零伍美分", "零伍分"}},
      {"-1005.30",
       {"负壹仟零伍元叁角整", "负壹仟零伍元叁角整", "负壹仟零伍圆叁角整", "负壹仟零伍元叁拾美分",
        "负壹仟零伍元叁角零分"}},
      {"0.5", {"伍角整", "伍角整", "伍角整", "伍拾美分", "伍角零分"}},
      {"0.10", {"零壹角整", "零壹角整", "零壹角整", "零壹拾美分", "零壹角零分"}},
      {"0.11", {"壹角壹分", "壹角壹分", "壹角壹分", "壹拾壹美分", "壹角壹分"}},
      {"-0.5", {"负零伍角整", "负零伍角整", "负零伍角整", "负零伍拾美分", "负零伍角零分"}},
      {"100.5", {"壹佰元伍角整", "壹佰元零伍角整", "壹佰圆伍角整", "壹佰元伍拾美分", "壹佰元伍角零分"}},
      {"100300",
       {"壹拾万零叁佰元整", "壹拾万零叁佰元整", "壹拾万零叁佰圆整", "壹拾万零叁佰元整",
        "壹拾万零叁佰元零角零分"}},
      {"120000.07",
       {"壹拾贰万元零柒分", "壹拾贰万元零柒分", "壹拾贰万圆零柒分", "壹拾贰万元零柒美分",
        "壹拾贰万元零柒分"}},
      {"3000005",
       {"叁佰万零伍元整", "叁佰万零伍元整", "叁佰万零伍圆整", "叁佰万零伍元整", "叁佰万零伍元零角零分"}},
      {"1000000000", {"壹拾亿元整", "壹拾亿元整", "壹拾亿圆整", "壹拾亿元整", "壹拾亿元零角零分"}},
      {"1000010000.01",
       {"壹拾亿零壹万元零壹分", "壹拾亿零壹万元零壹分", "壹拾亿零壹万圆零壹分", "壹拾亿零壹万元零壹美分",
        "壹拾亿零壹万元零壹分"}},
      {"0", {"零元整", "零元整", "零圆整", "零元整", "零元零角零分"}},
      {"9999999999.99",
       {"玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
        "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
        "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分",
        "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖拾玖美分",
        "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"}},
      {"-9999999999.99",
       {"负玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
        "负玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
        "负玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分",
        "负玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖拾玖美分",
        "负玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"}},
  };
  // Amounts below one are exact strings that can't be derived from each other: under code 1, 0.5
  // starts without 零, while 0.10 and -0.5 have it and 0.11 does not.
  for (const Case &c : cases)
    for (int code = 1; code <= 5; ++code)
      EXPECT_EQ(fmt(c.value, code), QString::fromUtf8(c.forms[code - 1])) << c.value << " code " << code;
}

TEST(ValueFormatter, ChineseLimitsPrefixAndZeroStyle) {
  // The limit itself is refused with either sign; 9999999999.99 in the table above is still
  // accepted.
  for (int code = 1; code <= 5; ++code) {
    EXPECT_EQ(fmt("10000000000", code), "!只能转化百亿以下的金额！") << code;
    EXPECT_EQ(fmt("-10000000000", code), "!只能转化百亿以下的金额！") << code;
    // Rounding up to two decimals reaches the limit as well.
    EXPECT_EQ(fmt("9999999999.995", code), "!只能转化百亿以下的金额！") << code;
    EXPECT_EQ(fmt("12ab", code), "!必须输入数字类型！") << code;
    // An empty value is not a wrong number: it gives an empty text, where 12ab is refused.
    EXPECT_EQ(fmt("", code), "") << code;
  }
  EXPECT_EQ(fmt("1005.30", 1, "人民币"), "人民币壹仟零伍元叁角整");
  // The prefix stands before the 负 of a negative amount.
  EXPECT_EQ(fmt("-1005.30", 1, "人民币"), "人民币负壹仟零伍元叁角整");
  // "<无>" is a marker for no prefix and is not written out.
  EXPECT_EQ(fmt("1005.30", 1, "<无>"), "壹仟零伍元叁角整");
  // With ZeroStyle, zero is an empty field under every code; a value that
  // rounds to 0.00 is empty under codes 1 to 4 and 零角零分 under code 5.
  for (int code : {0, 1, 2, 3, 4, 5, 6, 9, 11, 12, 13})
    for (const char *zero : {"0", "0.00", "-0"})
      EXPECT_EQ(fmt(zero, code, "人民币", true), "") << code << zero;
  for (int code = 1; code <= 4; ++code) {
    EXPECT_EQ(fmt("0.001", code, "人民币", true), "") << code;
    EXPECT_EQ(fmt("-0.001", code, "", true), "") << code;
  }
  // Without ZeroStyle a plain 0 under code 5 reads 零元零角零分; here the 零元 is left out.
  EXPECT_EQ(fmt("0.001", 5, "", true), "零角零分");
  // A field blanks only what reads as zero: leading zeros, signs and
  // exponents are read, and a fraction far below the point reads as its
  // exponent form does.
  for (const char *shown : {"0.5", "-000.01", " 10 ", "1e-3"})
    EXPECT_EQ(fmt(shown, 0, "", true), shown);
  for (const char *zero : {"0e7", "+0.", "000", "-0.0E-3"})
    EXPECT_EQ(fmt(zero, 0, "", true), "") << zero;
  // 400 zeros and a 1 make 1e-401, below the smallest double. The two spellings are compared with
  // each other, so the test demands the same reading and not a particular one.
  const QString tiny = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
  EXPECT_EQ(fmt(tiny, 0, "", true).isEmpty(), fmt("1e-401", 0, "", true).isEmpty());
  // Exact on money: digits, not binary fractions (1.005 and 2.675 are halves).
  EXPECT_EQ(fmt("1.005", 1), "壹元零壹分");
  // As a double, 2.675 lies just below the half and would round to 2.67; rounding its decimal
  // digits gives 2.68.
  EXPECT_EQ(fmt("2.675", 1), "贰元陆角捌分");
  // Spaces around the number are ignored and the exponent is worked out: 1.0053e3 is 1005.30.
  EXPECT_EQ(fmt(" 1.0053e3 ", 1), "壹仟零伍元叁角整");
  // Exponents beyond the number formats' reach: a vanishing fraction is an
  // amount of zero, never one over the limit.
  for (int code = 1; code <= 5; ++code) {
    EXPECT_EQ(fmt("1e-401", code, "", true), code == 5 ? "零角零分" : "") << code;
    // 1e401 is beyond the largest double, about 1.8e308, but must be refused as too large, not as
    // something that is no number.
    EXPECT_EQ(fmt("1e401", code), "!只能转化百亿以下的金额！") << code;
  }
  EXPECT_EQ(fmt("1e-401", 1), "零元整");
  EXPECT_EQ(fmt("1e-401", 9), "SAY ONLY");
  EXPECT_EQ(fmt("1e401", 9), "!只能转化千亿以下的金额！");
}

// The phrase is SAY, the prefix, the integer words, AND CENTS with the cents if there are any, and
// ONLY. An empty prefix keeps SAY, whereas "<无>" drops it too. With no integer words, the "<无>"
// form then begins with a space, as in " AND CENTS FIVE ONLY".
TEST(ValueFormatter, EnglishWords) {
  struct Case {
    const char *value;
    const char *us, *plain, *none; // ProFix "US DOLLARS", "", "<无>"
  } cases[] = {
      {"1005.30", "SAY US DOLLARS ONE THOUSAND FIVE AND CENTS THIRTY ONLY",
       "SAY ONE THOUSAND FIVE AND CENTS THIRTY ONLY", "ONE THOUSAND FIVE AND CENTS THIRTY ONLY"},
      {"10000", "SAY US DOLLARS TEN THOUSAND ONLY", "SAY TEN THOUSAND ONLY", "TEN THOUSAND ONLY"},
      {"0.05", "SAY US DOLLARS AND CENTS FIVE ONLY", "SAY AND CENTS FIVE ONLY", " AND CENTS FIVE ONLY"},
      {"1", "SAY US DOLLARS ONE ONLY", "SAY ONE ONLY", "ONE ONLY"},
      {"1001", "SAY US DOLLARS ONE THOUSAND ONE ONLY", "SAY ONE THOUSAND ONE ONLY", "ONE THOUSAND ONE ONLY"},
      {"21.21", "SAY US DOLLARS TWENTY ONE AND CENTS TWENTY ONE ONLY",
       "SAY TWENTY ONE AND CENTS TWENTY ONE ONLY", "TWENTY ONE AND CENTS TWENTY ONE ONLY"},
      {"120", "SAY US DOLLARS ONE HUNDRED TWENTY ONLY", "SAY ONE HUNDRED TWENTY ONLY",
       "ONE HUNDRED TWENTY ONLY"},
      {"5000000", "SAY US DOLLARS FIVE MILLION ONLY", "SAY FIVE MILLION ONLY", "FIVE MILLION ONLY"},
      {"1000000000", "SAY US DOLLARS ONE BILLION ONLY", "SAY ONE BILLION ONLY", "ONE BILLION ONLY"},
      {"1000000005", "SAY US DOLLARS ONE BILLION FIVE ONLY", "SAY ONE BILLION FIVE ONLY",
       "ONE BILLION FIVE ONLY"},
      {"0", "SAY US DOLLARS ONLY", "SAY ONLY", " ONLY"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fmt(c.value, 9, "US DOLLARS"), c.us) << c.value;
    EXPECT_EQ(fmt(c.value, 9, ""), c.plain) << c.value;
    EXPECT_EQ(fmt(c.value, 9, "<无>"), c.none) << c.value;
  }
  // The integer part is read in groups of three digits, 1 234 567 890. A group of zeros adds no
  // words, which is why 1000000005 above is ONE BILLION FIVE.
  EXPECT_EQ(fmt("1234567890.12", 9),
            "SAY ONE BILLION TWO HUNDRED THIRTY FOUR MILLION FIVE HUNDRED SIXTY SEVEN THOUSAND EIGHT HUNDRED "
            "NINETY AND CENTS TWELVE ONLY");
  // Unlike the Chinese limit, this one is included. The amount is rounded to two decimals before
  // the check, so .004 over it passes and .01 over it is refused.
  EXPECT_EQ(fmt("100000000000", 9), "SAY ONE HUNDRED BILLION ONLY");
  EXPECT_EQ(fmt("100000000000.01", 9), "!只能转化千亿以下的金额！");
  EXPECT_EQ(fmt("100000000000.004", 9), "SAY ONE HUNDRED BILLION ONLY");
  EXPECT_EQ(fmt("1e12", 9), "!只能转化千亿以下的金额！");
  EXPECT_EQ(fmt("abc", 9), "!必须输入数字类型！");
  EXPECT_EQ(fmt("", 9), "");
  // ZeroStyle leaves an amount other than zero alone.
  EXPECT_EQ(fmt("1005.30", 9, "", true), "SAY ONE THOUSAND FIVE AND CENTS THIRTY ONLY");
  EXPECT_EQ(fmt("0.19", 9, "<无>"), " AND CENTS NINETEEN ONLY");
  // Negative amounts: MINUS before the integer words, the limit by size.
  EXPECT_EQ(fmt("-1005.30", 9, "US DOLLARS"), "SAY US DOLLARS MINUS ONE THOUSAND FIVE AND CENTS THIRTY ONLY");
  EXPECT_EQ(fmt("-21", 9, "<无>"), "MINUS TWENTY ONE ONLY");
  EXPECT_EQ(fmt("-100000000000.01", 9), "!只能转化千亿以下的金额！");
}

// Words for a number below a thousand. A bare ten or hundred keeps a trailing space ("TWENTY ",
// "ONE HUNDRED "), so code that joins the words must reckon with it.
TEST(ValueFormatter, NumToHundred) {
  struct Case {
    double s;
    const char *words;
  } cases[] = {
      {0, ""},
      {7, "SEVEN"},
      {15, "FIFTEEN"},
      {20, "TWENTY "},
      {21, "TWENTY ONE"},
      {100, "ONE HUNDRED "},
      {101, "ONE HUNDRED ONE"},
      {120, "ONE HUNDRED TWENTY "},
      {999, "NINE HUNDRED NINETY NINE"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NumToHundred(c.s), c.words) << c.s;
}

// One FormatInput is changed step by step, so each expectation depends on the fields set before
// it; moving a line changes what the later ones test.
TEST(ValueFormatter, NumbersCustomFormatsAndPlainCodes) {
  FormatInput in;
  in.Value = "1234.56";
  in.FormatType = 11;
  // Captures the input by reference, so each call formats its current state.
  auto text = [&] { return FormatValue(in).text; };
  EXPECT_EQ(text(), "1,234.56");
  in.NumDecimal = 0;
  in.Thousands = false;
  EXPECT_EQ(text(), "1235");
  in.NumDecimal = 3;
  in.Thousands = true;
  EXPECT_EQ(text(), "1,234.560");
  in.NumDecimal = 2;
  in.ProFix = "￥";
  EXPECT_EQ(text(), "￥1,234.56");
  in.Value = "0";
  // Zero is blank under code 11, prefix included, although ZeroStyle is not set here.
  EXPECT_EQ(text(), "");
  // A text that is no number shows as it stands, not what the field showed
  // before; a grouped number is the number it reads as.
  in.ProFix.clear();
  in.Value = "abc";
  EXPECT_EQ(text(), "abc");
  // Number parsers commonly accept "Inf" as infinity; here it has to count as text.
  in.Value = "Inf";
  EXPECT_EQ(text(), "Inf");
  in.Value = "-1,000";
  EXPECT_EQ(text(), "-1,000.00");
  in.Value = "1,234.50";
  in.NumDecimal = 0;
  // The half is rounded up: 1234.50 becomes 1,235, where rounding to even would give 1,234.
  EXPECT_EQ(text(), "1,235");
  in.NumDecimal = 2;
  in.Thousands = false;
  EXPECT_EQ(text(), "1234.50");
  in.Thousands = true;
  // The comma does not set off three digits, so this is no grouped number and shows as it stands.
  in.Value = "1,2";
  EXPECT_EQ(text(), "1,2");
  EXPECT_EQ(fmt("1,005.30", 1), "壹仟零伍元叁角整");
  EXPECT_EQ(fmt("－1,005.30", 9), "SAY MINUS ONE THOUSAND FIVE AND CENTS THIRTY ONLY");
  in.Value = "";
  // The outcome is Text with nothing in it, which tells the caller to clear the field; Unchanged
  // would leave the old text.
  EXPECT_EQ(FormatValue(in).outcome, FormatResult::Outcome::Text);
  EXPECT_EQ(text(), "");

  FormatInput c;
  // Code 12 takes grouping and decimals from FormatStr: "#,##0.00" turns -1234567.5 into
  // -1,234,567.50.
  c.FormatType = 12;
  c.FormatStr = "#,##0.00";
  c.Value = "-1234567.5";
  EXPECT_EQ(FormatValue(c).text, "-1,234,567.50");
  c.FormatStr = "0.000";
  c.ProFix = "<无>";
  c.Value = "2";
  EXPECT_EQ(FormatValue(c).text, "2.000");
  c.Value = "letters";
  // A field is emptied by letters under code 12; under the label rules below the same input is
  // Unchanged.
  EXPECT_EQ(FormatValue(c).outcome, FormatResult::Outcome::Text);
  EXPECT_EQ(FormatValue(c).text, "");

  // Full-width digits are the number they show; a text keeps them.
  c.Value = "－１２３４．５";
  c.FormatStr = "#,##0.00";
  EXPECT_EQ(FormatValue(c).text, "-1,234.50");
  EXPECT_EQ(fmt("１２", 11), "12.00");
  EXPECT_EQ(fmt("１２", 1), "壹拾贰元整");
  for (int code : {0, 10, 13})
    EXPECT_EQ(fmt("１２", code), "１２") << code;
  for (int code : {0, 10, 13})
    EXPECT_EQ(fmt("No.0012 abc", code), "No.0012 abc") << code;
  // Codes with no formatting here, including ones outside the range such as -1, report Unchanged
  // instead of a refusal.
  for (int code : {6, 7, 8, 14, -1})
    EXPECT_EQ(fmt("1005.3", code), "<unchanged>") << code;
}

TEST(ValueFormatter, LabelRules) {
  // ZeroStyle is on by default here, the opposite of fmt, so the blank zeros below depend on it.
  auto label = [](const QString &value, int code, bool zeroStyle = true) {
    FormatInput in;
    in.Value = value;
    in.FormatType = code;
    in.ZeroStyle = zeroStyle;
    in.FormatStr = QString(); // a label's default
    return FormatValue(in, FormatRules::Label);
  };
  // Only the plain "0" is blanked, and only under codes 0, 11 and 12.
  EXPECT_EQ(label("0", 0).text, "");
  EXPECT_EQ(label("0.00", 0).text, "0.00");
  EXPECT_EQ(label("0.00", 11).text, "0.00");
  EXPECT_EQ(label("0", 9).text, "SAY ONLY");
  // Code 1 blanks the zero only while ZeroStyle is on; the next line turns it off and gets the
  // words.
  EXPECT_EQ(label("0", 1).text, "");
  EXPECT_EQ(label("0", 1, false).text, "零元整");
  // Code 12 keeps its text for letters and empties it for an empty value.
  EXPECT_EQ(label("letters", 12).outcome, FormatResult::Outcome::Unchanged);
  EXPECT_EQ(label("", 12).outcome, FormatResult::Outcome::Text);
  // With an empty FormatStr, code 12 shows the number as it was given.
  EXPECT_EQ(label("1234.5", 12).text, "1234.5");
  EXPECT_EQ(label("x", 10).outcome, FormatResult::Outcome::Unchanged);
  const QString remark(300, QChar(u'备'));
  EXPECT_EQ(label(remark, 13).text, remark);
  // Eleven digits pass the limit of the Chinese forms. The refusal kind and the icon are fields of
  // the result, so a caller need not compare message texts.
  const FormatResult big = label("12345678901", 1);
  EXPECT_EQ(big.refusal, FormatRefusal::ChineseTooLarge);
  EXPECT_EQ(big.icon, MsgIcon::Exclamation);
  EXPECT_EQ(label("abc", 9).icon, MsgIcon::Information);
}

TEST(ValueFormatter, RefusalIsShownByTheCallerWithItsIcon) {
  test::ScriptedUi ui;
  // Two answers for two message boxes; the third call below must not ask for one.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  FormatInput in;
  in.FormatType = 1;
  in.Value = "12345678901";
  const FormatResult r = FormatValue(in); // formatting itself shows nothing
  EXPECT_TRUE(ui.shown().empty());
  // The second argument is put in front of the message, which tells the user which field is meant;
  // without it the message stands alone.
  showFormatRefusal(r, "金额");
  in.Value = "abc";
  showFormatRefusal(FormatValue(in));
  showFormatRefusal(FormatResult()); // no refusal, no box
  // Stops the test if the count is wrong, since the lines below index both messages.
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].text, "金额只能转化百亿以下的金额！");
  EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ui.messages()[1].text, "必须输入数字类型！");
  EXPECT_EQ(ui.messages()[1].icon, MsgIcon::Information);
}

} // namespace
} // namespace tq
