// The runtime library of the VBScript engine, CreateObject's limits, the
// RegExp and Dictionary objects and the dialogs through the UI service.
#include "platform/vbscript/engine.h"
#include "support/scripted_ui.h"
#include "vbscript_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

// Decodes the literal as UTF-8, so the Chinese texts in scripts and expected results compare as
// characters and not as bytes.
QString u(const char *s) {
  return QString::fromUtf8(s);
}

// One row of a table: an expression and the text it must produce. Both markers are plain text, so
// an expression yielding the string "Null" or "#5" would match just as a real Null or error 5
// does.
struct Case {
  const char *expr;
  const char *result; // "#n" for error n, "Null" for Null
};

// Evaluates the rows in order on a single engine and turns each outcome into text, so values, Null
// and errors are all compared the same way. A row that fails to evaluate becomes its error number
// and the loop goes on with the next one.
void checkAll(std::initializer_list<Case> cases) {
  Engine e;
  for (const Case &c : cases) {
    Value v;
    QString got;
    if (!e.eval(u(c.expr), &v))
      got = QStringLiteral("#%1").arg(e.error().number);
    else
      got = v.isNull() ? QStringLiteral("Null") : v.text();
    // EXPECT and not ASSERT, so one wrong row doesn't hide the others; the expression is printed
    // because the rows share this line.
    EXPECT_EQ(got, u(c.result)) << c.expr;
  }
}

} // namespace

// Many rows join several calls with &, so the expected text is their results run together: "63" is
// InStrRev finding the last "c" at 6, then at 3 when it starts from position 5. Rows expecting an
// error hold one call, since an error replaces the result of the whole expression.
TEST(VbLibrary, Strings) {
  checkAll({
      {"Len(\"金额\") & Len(123)", "23"},
      {"Len(Null)", "Null"},
      {"Mid(\"abc\", 5)", ""},
      {"Mid(\"abcdef\", 2, 3) & Mid(\"abc\", 2, 10)", "bcdbc"},
      {"Mid(\"abc\", 0)", "#5"},
      {"Left(\"abc\", 5) & Right(\"abc\", 2)", "abcbc"},
      {"Left(\"abc\", -1)", "#5"},
      {"InStr(\"abcabc\", \"c\")", "3"},
      {"InStr(4, \"abcabc\", \"c\")", "6"},
      {"InStr(7, \"abcabc\", \"c\")", "0"},
      {"InStr(\"abc\", \"\")", "1"},
      {"InStr(1, \"ABC\", \"b\", vbTextCompare) & InStr(1, \"ABC\", \"b\")", "20"},
      {"InStr(0, \"a\", \"a\")", "#5"},
      {"InStr(Null, \"a\")", "Null"},
      {"InStrRev(\"abcabc\", \"c\") & InStrRev(\"abcabc\", \"c\", 5)", "63"},
      {"InStr(\"aabaabaaab\", \"aaab\") & InStrRev(\"AbcABC\", \"b\", -1, vbTextCompare) & "
       "InStrRev(\"abab\", \"ab\", 3)",
       "751"},
      // Repetitive texts are searched in linear time (no stall on "aaa…" for "baa…").
      {"InStr(String(20000, \"a\"), \"b\" & String(10000, \"a\")) & InStrRev(String(20000, \"a\"), "
       "String(10000, \"a\") & \"b\") & "
       "Len(Replace(String(20000, \"a\"), \"b\" & String(10000, \"a\"), \"\")) & UBound(Split(String(20000, "
       "\"a\"), String(9999, \"a\") & \"b\"))",
       "00200000"},
      {"Replace(\"aXbXc\", \"X\", \"-\")", "a-b-c"},
      {"Replace(\"aXbXc\", \"X\", \"-\", 1, 1)", "a-bXc"},
      {"Replace(\"aXbxc\", \"x\", \"-\", 1, -1, vbTextCompare)", "a-b-c"},
      {"Replace(\"abcabc\", \"b\", \"\", 3)", "cac"}, // the text before start is dropped
      {"\"[\" & Trim(\"  a b  \") & \"][\" & LTrim(\" a \") & \"][\" & RTrim(\" a \") & \"]\"",
       "[a b][a ][ a]"},
      {"UCase(\"abc\") & LCase(\"ABC\")", "ABCabc"},
      {"Space(3) & \"|\" & String(3, \"ab\") & String(2, 65)", "   |aaaAA"},
      {"StrReverse(\"abc\")", "cba"},
      {"StrComp(\"a\", \"B\") & StrComp(\"a\", \"B\", 1) & StrComp(\"a\", \"A\", 1)", "1-10"},
      {"Split(\"a,b,,c\", \",\")(3) & UBound(Split(\"a,b,,c\", \",\"))", "c3"},
      {"Split(\"a,b,c\", \",\", 2)(1) & UBound(Split(\"a,b,c\", \",\", 2))", "b,c1"},
      {"UBound(Split(\"\"))", "-1"},
      {"Split(\"a b\")(1)", "b"},
      {"Join(Split(\"aXbxc\", \"x\", -1, vbTextCompare), \"\")", "abc"},
      {"Join(Array(1, 2, 3), \"-\") & Join(Array(\"a\", \"b\"))", "1-2-3a b"},
      {"Join(Filter(Array(\"ab\", \"cd\", \"abc\"), \"ab\"), \",\")", "ab,abc"},
      {"Join(Filter(Array(\"ab\", \"cd\"), \"AB\", False, vbTextCompare), \",\")", "cd"},
      {"Chr(65) & ChrW(21834) & Chr(&HB0A1)", "A啊啊"},
      {"Asc(\"A\") & \",\" & AscW(\"啊\") & \",\" & Asc(\"啊\")", "65,21834,-20319"},
      {"Asc(\"\")", "#5"},
  });
}

// Conversions to whole numbers round halves to the even neighbour: 2.5, 3.5 and -2.5 give 2, 4 and
// -2, hence "24-2". Int goes down and Fix goes towards zero, so -2.5 gives -3 and -2. Text that
// can't be converted is error 13, a value outside the target type's range error 6, and CStr of
// Null error 94.
TEST(VbLibrary, ConversionsAndTests) {
  checkAll({
      {"CStr(5.50) & \"|\" & CStr(True) & \"|\" & CStr(#2024-01-31#)", "5.5|True|2024-01-31"},
      {"CStr(Null)", "#94"},
      {"CInt(\"1,000\")", "1000"},
      {"CInt(2.5) & CInt(3.5) & CLng(-2.5)", "24-2"},
      {"CInt(40000)", "#6"},
      {"CLng(\"12abc\")", "#13"},
      {"CDbl(\"1.5e2\") + CSng(\"0.5\")", "150.5"},
      {"CBool(\"True\") & CBool(0) & CBool(\"false\")", "TrueFalseFalse"},
      {"CBool(\"x\")", "#13"},
      {"CByte(256)", "#6"},
      {"CCur(1.23456)", "1.2346"},
      {"CDate(\"2024/1/5\") & \"|\" & CDate(45000)", "2024-01-05|2023-03-15"},
      {"CDate(\"2024-02-30\")", "#13"},
      {"Hex(255) & \",\" & Hex(-1) & \",\" & Hex(65536) & \",\" & Oct(8)", "FF,FFFF,10000,10"},
      {"Int(-2.5) & Fix(-2.5) & Int(\"3.7\")", "-3-23"},
      {"IsNumeric(\"\") & IsNumeric(\" 12 \") & IsNumeric(\"1,000.5\") & IsNumeric(\"abc\")",
       "FalseTrueTrueFalse"},
      {"IsNumeric(Empty) & IsNumeric(Null) & IsNumeric(True)", "TrueFalseTrue"},
      {"IsDate(\"2024-01-31\") & IsDate(\"2024-13-01\") & IsDate(#2024-01-01#)", "TrueFalseTrue"},
      {"IsArray(Array()) & IsObject(Nothing) & IsEmpty(Empty) & IsNull(Null)", "TrueTrueTrueTrue"},
      {"TypeName(1) & TypeName(100000) & TypeName(1.5) & TypeName(\"\")", "IntegerLongDoubleString"},
      {"TypeName(Null) & TypeName(Empty) & TypeName(Array()) & TypeName(Nothing)",
       "NullEmptyVariant()Nothing"},
      {"TypeName(CCur(1)) & TypeName(#2024-01-01#) & TypeName(True) & TypeName(CByte(1))",
       "CurrencyDateBooleanByte"},
      {"TypeName(CreateObject(\"Scripting.Dictionary\"))", "Dictionary"},
      {"VarType(\"a\") & \",\" & VarType(Array()) & \",\" & VarType(Null)", "8,8204,1"},
  });
}

// 28.37921142578125 has sixteen significant digits, the last a 5, so cutting it to fifteen is an
// exact tie and must end in 813, not 812. The negative value rounds away from zero in the same
// way. 999999999999999 still fits in fifteen digits, while 9999999999999999 rounds up to 1E+16.
TEST(VbLibrary, NumbersBecomeTextOfFifteenDigitsTiesRoundingUp) {
  checkAll({
      {"28.37921142578125 & \"|\" & -0.9328765869140625", "28.3792114257813|-0.932876586914063"},
      {"0.1 + 0.2 & \"|\" & 1 / 3 & \"|\" & -2 / 3", "0.3|0.333333333333333|-0.666666666666667"},
      {"1E+20 & \"|\" & 0.00001 & \"|\" & 0.0001 & \"|\" & 123456789012345678",
       "1E+20|1E-05|0.0001|1.23456789012346E+17"},
      {"1000 + 37.25 * 3 & \"|\" & 999999999999999 & \"|\" & 9999999999999999",
       "1111.75|999999999999999|1E+16"},
  });
  // Binary fractions hold exact ties at the sixteenth digit; decimals of a
  // few digits, large and small, are what bills carry; random bits cover
  // the rest.
  std::mt19937_64 bits(17);
  // The remainder of i by 3 picks one of the three sources of values, so each gets about ten
  // thousand turns. The fixed seed makes a failure repeatable.
  for (int i = 0; i < 30000; ++i) {
    // A whole number below 10^8 divided by a power of two from 2^0 to 2^39. It is drawn on each
    // turn, even when one of the branches below replaces it.
    double d = std::ldexp(double(bits() % 100000000), -int(bits() % 40));
    if (i % 3 == 1) {
      const quint64 b = bits();
      // Copying the bytes reinterprets the 64 bits as a double without breaking the aliasing
      // rules. The result may be of any magnitude, and also NaN or infinite.
      std::memcpy(&d, &b, sizeof d);
    } else if (i % 3 == 2) {
      // The remainder is taken while the number is still unsigned, so the conversion to qint64
      // can't overflow; subtracting then gives -10^9 to 10^9.
      const double digits = double(qint64(bits() % 2000000001) - 1000000000);
      // Powers from 10^0 to 10^22, a range in which a double can hold each power of ten exactly.
      // Nonzero results thus run from about 1E-22 to 1E+31 in size.
      const double scale = std::pow(10.0, int(bits() % 23));
      d = bits() % 2 ? digits / scale : digits * scale;
    }
    // Random bits can spell NaN or infinity, which have no digits to compare. Zero is left out
    // too.
    if (!std::isfinite(d) || d == 0)
      continue;
    // Qt's fifteen-digit format serves as the reference. It writes a lower-case exponent, such as
    // 1e+20, where the engine's text has 1E+20, hence the replacement.
    QString expected = QString::number(d, 'g', 15);
    expected.replace(u'e', u'E');
    // Stops at the first mismatch instead of reporting thousands. The message shows seventeen
    // digits, enough to identify the exact double.
    ASSERT_EQ(Value::doubleText(d), expected) << qPrintable(QString::number(d, 'g', 17));
  }
}

// Random doubles are written out as source text, read back through the engine and compared with
// Qt's own parsing. The absolute value is used, so the text is a bare literal without a minus
// sign. The plain form of a value near 1E+308 runs to over three hundred digits, so long literals
// are covered too.
TEST(VbLibrary, NumberLiteralsReadAsTheNearestDouble) {
  Engine e;
  std::mt19937_64 bits(29);
  for (int i = 0; i < 5000; ++i) {
    double d = 0;
    const quint64 b = bits();
    std::memcpy(&d, &b, sizeof d);
    if (!std::isfinite(d))
      continue;
    // Every digit a double can need, in plain and exponent form.
    for (const QString &text :
         {QString::number(std::fabs(d), 'g', 17), QString::number(std::fabs(d), 'f', 3)}) {
      Value v;
      ASSERT_TRUE(e.eval(text, &v)) << qPrintable(text);
      // The expected value comes from the text and not from d, because three decimals lose small
      // values: 1E-10 is written as 0.000 and must read as 0.
      const double expected = text.toDouble();
      ASSERT_EQ(v.toDouble(), expected) << qPrintable(text);
    }
  }
  // Literals may lack digits on either side of the point, and leading zeros don't change the
  // value: 5. + .5 is 5.5 and 007 is 7.
  checkAll({{"5. + .5 & \"|\" & 007 & \"|\" & 1.5E-3", "5.5|7|0.0015"}});
}

// Round sends ties to the even digit, judged on the decimal digits: 2.675 gives 2.68 although the
// nearest double lies slightly below 2.675, and 0.125 gives 0.12. Abs(Null) is Null, which & joins
// as empty text, so the first row reads 3, nothing, -1, 0. Rnd must stay within 0 to below 1 even
// for a huge negative argument.
TEST(VbLibrary, Maths) {
  checkAll({
      {"Abs(-3) & Abs(Null) & Sgn(-2.5) & Sgn(0)", "3-10"},
      {"Round(2.5) & Round(3.5) & Round(-2.5)", "24-2"},
      {"Round(2.675, 2) & \"|\" & Round(0.125, 2) & \"|\" & Round(1.23456, 3)", "2.68|0.12|1.235"},
      {"Round(1.5, -1)", "#5"},
      {"Sqr(16) & Exp(0) & Log(1)", "410"},
      {"Sqr(-1)", "#5"},
      {"Log(0)", "#5"},
      {"Atn(1) * 4", "3.14159265358979"},
      {"Rnd() >= 0 And Rnd() < 1", "True"},
      {"Rnd(-1E+300) >= 0 And Rnd(-1E+300) < 1", "True"},
  });
}

// The scripted service is created before checkAll builds its engine and lives until the rows are
// done. It isn't passed along, yet Date, Now and Time must report the moment set on it.
TEST(VbLibrary, DatesUseTheClockOfTheUiService) {
  tq::test::ScriptedUi ui;
  ui.setNow(QDateTime(QDate(2024, 1, 31), QTime(13, 5, 7)));
  // DateAdd keeps to the end of a shorter month: January 31 plus one month is February 29 in 2024.
  // DateDiff counts boundaries crossed, not elapsed time, so 10:59 to 11:00 is one hour and
  // December 31 to January 1 one year. DateSerial and TimeSerial carry parts out of range: month
  // 13 becomes the next January, day 0 the last day of the month before, and 90 minutes 01:30.
  checkAll({
      {"Date & \"|\" & Now & \"|\" & Time", "2024-01-31|2024-01-31 13:05:07|13:05:07"},
      {"Year(Now) & Month(Now) & Day(Now) & Hour(Now) & Minute(Now) & Second(Now)", "20241311357"},
      {"Weekday(#2024-01-31#) & Weekday(#2024-01-31#, vbMonday)", "43"},
      {"WeekdayName(1) & WeekdayName(2, True) & MonthName(12) & MonthName(1, True)", "星期日一十二月1月"},
      {"DateAdd(\"m\", 1, #2024-01-31#)", "2024-02-29"},
      {"DateAdd(\"yyyy\", 1, #2024-02-29#) & \"|\" & DateAdd(\"d\", -1, #2024-03-01#)",
       "2025-02-28|2024-02-29"},
      {"DateAdd(\"h\", 25, #2024-01-31#)", "2024-02-01 01:00:00"},
      {"DateAdd(\"x\", 1, Now)", "#5"},
      // Counts beyond any date: refused, never wrapped into some other year.
      {"DateAdd(\"d\", 1E+121, #2024-01-31#)", "#5"},
      {"DateAdd(\"yyyy\", 4294967296 + 1, #2024-01-31#)", "#5"},
      {"DateAdd(\"m\", -1E+15, #2024-01-31#)", "#5"},
      {"DateDiff(\"d\", #2024-01-01#, #2024-03-01#) & \",\" & DateDiff(\"m\", #2024-01-31#, #2024-02-01#)",
       "60,1"},
      {"DateDiff(\"yyyy\", #2023-12-31#, #2024-01-01#) & DateDiff(\"ww\", #2024-01-06#, #2024-01-07#)", "11"},
      {"DateDiff(\"h\", #2024-01-01 10:59:00#, #2024-01-01 11:00:00#)", "1"},
      {"DatePart(\"q\", #2024-05-01#) & \",\" & DatePart(\"y\", #2024-02-01#) & \",\" & DatePart(\"ww\", "
       "#2024-01-07#)",
       "2,32,2"},
      {"DateSerial(2024, 13, 1) & \"|\" & DateSerial(2024, 3, 0) & \"|\" & DateSerial(24, 1, 1)",
       "2025-01-01|2024-02-29|2024-01-01"},
      {"TimeSerial(13, 5, 7) & \"|\" & TimeSerial(0, 90, 0)", "13:05:07|01:30:00"},
      {"DateValue(\"2024-01-31 13:00:00\") & \"|\" & TimeValue(\"2024-01-31 13:00:00\")",
       "2024-01-31|13:00:00"},
      {"FormatDateTime(Now, vbLongDate) & \"|\" & FormatDateTime(Now, vbShortDate) & \"|\" & "
       "FormatDateTime(Now, vbShortTime) & \"|\" & FormatDateTime(Now)",
       "2024年1月31日|2024-01-31|13:05|2024-01-31 13:05:07"},
  });
}

// Ties round away from zero here, unlike in Round: 1234.5 without decimals gives 1235, where
// rounding to even would give 1234. The arguments after the digit count control the leading zero,
// parentheses for negatives and grouping; one left empty keeps its default, as in the row giving
// (1.00).
TEST(VbLibrary, NumberFormats) {
  checkAll({
      {"FormatNumber(1234.5)", "1,234.50"},
      {"FormatNumber(-0.5, 1) & \"|\" & FormatNumber(0.5, 2, 0) & \"|\" & FormatNumber(-1, 2, , -1)",
       "-0.5|.50|(1.00)"},
      {"FormatNumber(1234.5, 0, , , 0) & \"|\" & FormatNumber(2.345, 2)", "1235|2.35"},
      {"FormatCurrency(1234.5) & \"|\" & FormatPercent(0.1234)", "¥1,234.50|12.34%"},
      {"FormatNumber(\"x\")", "#13"},
  });
}

// Eval and Execute run in the scope of the calling procedure, while ExecuteGlobal writes to the
// globals. Inside s, x is 5, so loc becomes 10 and y becomes 6 as a local variable; z becomes a
// global.
TEST(VbLibrary, ArraysEvalAndExecute) {
  Engine e;
  ASSERT_TRUE(e.addCode(
      u("a = Array(1, \"b\", Array(3, 4))\n"
        "r = UBound(a) & LBound(a) & a(2)(1)\n"
        "Dim f(2): f(1) = 7: Erase f\n"
        "d = Array(1): Erase d\n"
        "Sub s()\n x = 5\n loc = Eval(\"x * 2\")\n Execute \"y = x + 1\"\n ExecuteGlobal \"z = 4\"\n"
        " inner = y\nEnd Sub\nDim loc, inner\ns")))
      << e.error().number << "@" << e.error().line;
  // UBound 2, LBound 0 and the nested element 4 make "204". Erase empties the elements of the
  // fixed array f but keeps its bound of 2, whereas d is still an array afterwards but has lost
  // its elements.
  EXPECT_EQ(e.evalText(u("r & \"|\" & IsEmpty(f(1)) & UBound(f) & \"|\" & IsArray(d)")), u("204|True2|True"));
  EXPECT_FALSE(e.addCode(u("x = UBound(d)"))); // an erased dynamic array has no bounds
  EXPECT_EQ(e.error().number, 9);
  // y is Empty here because the one Execute assigned went away with the call to s; its value 6
  // survives only through inner. The globals are still readable after the failed addCode above.
  EXPECT_EQ(e.evalText(u("loc & \"|\" & inner & \"|\" & z & \"|\" & IsEmpty(y)")), u("10|6|4|True"));
  // The outer statement is well formed; the error lies in the text handed to Execute and must
  // still make addCode fail with its number.
  EXPECT_FALSE(e.addCode(u("Execute \"x = (\"")));
  EXPECT_EQ(e.error().number, 1023);
}

// The replies are scripted before the code runs: Yes for the message box, a name for the first
// input box and nullopt for the second.
TEST(VbLibrary, DialogsGoThroughTheUiService) {
  tq::test::ScriptedUi ui;
  ui.answer(tq::MsgAnswer::Yes).answerInput(u("张三")).answerInput(std::nullopt);
  Engine e;
  ASSERT_TRUE(e.addCode(u("r = MsgBox(\"继续？\", vbYesNo + vbQuestion, \"标题\")\n"
                          "n = InputBox(\"姓名\", \"输入\", \"默认\")\nc = InputBox(\"again\")")));
  // vbYes is 6, and the input box answered with nullopt gives empty text, which leaves nothing
  // between the last two bars.
  EXPECT_EQ(e.evalText(u("r & \"|\" & n & \"|\" & c & \"|\" & (r = vbYes)")), u("6|张三||True"));
  const auto shown = ui.shown();
  // ASSERT, because the subscripts below would run past the end if fewer dialogs had been shown.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, u("继续？"));
  EXPECT_EQ(shown[0].title, u("标题"));
  EXPECT_EQ(shown[0].buttons, tq::MsgButtons::YesNo);
  EXPECT_EQ(shown[0].icon, tq::MsgIcon::Question);
  EXPECT_EQ(shown[1].defaultText, u("默认"));
}

// Each refused name must give error 429 with its Chinese description, and GetObject must fail with
// the same number. The two supported classes are created on the same engine after all those
// failures, one of them by a lower-case name.
TEST(VbLibrary, CreateObjectMakesOnlyHarmlessObjects) {
  Engine e;
  for (const char *progId : {"WScript.Shell", "Scripting.FileSystemObject", "ADODB.Connection",
                             "MSXML2.XMLHTTP", "Shell.Application", "WScript.Network"}) {
    EXPECT_FALSE(e.addCode(u("Set o = CreateObject(\"%1\")").arg(u(progId)))) << progId;
    EXPECT_EQ(e.error().number, 429) << progId;
    EXPECT_EQ(e.error().description, u("ActiveX 部件不能创建对象"));
  }
  EXPECT_FALSE(e.addCode(u("Set o = GetObject(\"winmgmts:\")")));
  EXPECT_EQ(e.error().number, 429);
  EXPECT_TRUE(e.addCode(
      u("Set a = CreateObject(\"vbscript.regexp\"): Set b = CreateObject(\"Scripting.Dictionary\")")));
}

// Both matches are collected while Global is on; once it is off, Replace changes only the first.
// With Multiline, ^ also matches after the line feed, so the second line "abc" satisfies ^ABC$
// when case is ignored.
TEST(VbLibrary, RegExpGlobalAndSubMatches) {
  Engine e;
  ASSERT_TRUE(e.addCode(
      u("Set re = CreateObject(\"VBScript.RegExp\")\n"
        "re.Pattern = \"(\\d+)-(\\d+)\"\nre.Global = True\n"
        "Set ms = re.Execute(\"1-2, 30-40\")\n"
        "n = ms.Count\n"
        "s = ms(1).SubMatches(0) & \"|\" & ms(1).FirstIndex & \"|\" & ms(1).Length & \"|\" & ms(1)\n"
        "For Each m In ms: all = all & m.Value & \";\": Next\n"
        "r = re.Replace(\"1-2, 30-40\", \"$2-$1\")\n"
        "t = re.Test(\"none\")\n"
        "re.Global = False\nfirst = re.Replace(\"1-2, 30-40\", \"x\")\n"
        "re.Pattern = \"^ABC$\": re.IgnoreCase = True: re.Multiline = True\n"
        "ml = re.Test(\"x\" & vbLf & \"abc\")")))
      << e.error().number << "@" << e.error().line;
  // FirstIndex counts from zero: "1-2, " takes five characters, so the second match starts at 5,
  // and "30-40" is 5 long. Using ms(1) without a member gives the matched text.
  EXPECT_EQ(e.evalText(u("n & \"/\" & s & \"/\" & all")), u("2/30|5|5|30-40/1-2;30-40;"));
  EXPECT_EQ(e.evalText(u("r & \"/\" & t & \"/\" & first & \"/\" & ml")), u("2-1, 40-30/False/x, 30-40/True"));
  EXPECT_FALSE(e.addCode(u("re.Pattern = \"(\"\nx = re.Test(\"a\")")));
  EXPECT_EQ(e.error().number, 5017);
  EXPECT_EQ(e.error().line, 2);
}

// Assigning through d("c") adds a missing key, while Item("a") overwrites an existing one. Keys
// come back in the order they were added, and case matters unless CompareMode is set, here before
// the first Add. In r, keys 2 and 4 are removed from among five, and the remaining ones must still
// be found with their own values.
TEST(VbLibrary, Dictionary) {
  Engine e;
  ASSERT_TRUE(e.addCode(u("Set d = CreateObject(\"Scripting.Dictionary\")\n"
                          "d.Add \"a\", 1: d.Add \"b\", 2: d(\"c\") = 3: d.Item(\"a\") = 10\n"
                          "For Each k In d: ks = ks & k & d(k) & \",\": Next\n"
                          "ex = d.Exists(\"b\") & d.Exists(\"B\")\n"
                          "d.Remove \"b\"\nkeys = Join(d.Keys, \"\") & Join(d.Items, \"\") & d.Count\n"
                          "Set t = CreateObject(\"Scripting.Dictionary\"): t.CompareMode = vbTextCompare\n"
                          "t.Add \"Key\", 1: tx = t.Exists(\"KEY\")\n"
                          "Set r = CreateObject(\"Scripting.Dictionary\")\n"
                          "For i = 1 To 5: r.Add i, i * 10: Next\nr.Remove 2: r.Remove 4\n"
                          "rs = r(1) & r(3) & r(5) & r.Exists(2) & Join(r.Keys, \"\")")))
      << e.error().number << "@" << e.error().line;
  EXPECT_EQ(e.evalText(u("rs")), u("103050False135"));
  // After "b" is removed, the keys "ac", the items 10 and 3 and the count 2 run together as
  // "ac1032".
  EXPECT_EQ(e.evalText(u("ks & \"|\" & ex & \"|\" & keys & \"|\" & tx")),
            u("a10,b2,c3,|TrueFalse|ac1032|True"));
  // Add refuses a key already present with error 457, unlike assignment through d(key); removing
  // an absent key is error 32811.
  EXPECT_FALSE(e.addCode(u("d.Add \"a\", 2")));
  EXPECT_EQ(e.error().number, 457);
  EXPECT_FALSE(e.addCode(u("d.Remove \"zz\"")));
  EXPECT_EQ(e.error().number, 32811);
}

// A dictionary that contains itself, directly or through another one, holds a reference that
// counting alone would never release, so the engine has to break such cycles when it is destroyed.
// The weak pointer is declared outside the block so it can be checked after the engine is gone.
TEST(VbLibrary, DictionariesHoldingThemselvesAreFreedWithTheEngine) {
  std::weak_ptr<tq::vbscript::ScriptObject> cycle;
  {
    Engine e;
    ASSERT_TRUE(e.addCode(
        u("Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"me\", d\n"
          "Set a = CreateObject(\"Scripting.Dictionary\"): Set b = CreateObject(\"Scripting.Dictionary\")\n"
          "a.Add 1, b: b.Add 1, a")));
    // Declared after the engine, so it is destroyed first and its own reference can't keep the
    // dictionary alive past the block.
    Value d;
    ASSERT_TRUE(e.eval(u("d"), &d));
    cycle = d.object();
    // Following the cycles leads back to dictionaries of one entry each: d("me")("me") is d again,
    // and a(1)(1)(1) is b, so the counts read "11".
    EXPECT_EQ(e.evalText(u("d(\"me\")(\"me\").Count & a(1)(1)(1).Count")), u("11"));
  }
  EXPECT_TRUE(cycle.expired());
}
