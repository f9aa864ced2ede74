// Behaviours where the engine follows VBScript itself: statements and
// functions templates written for it use, its operator and scope rules,
// Null and error numbers, code pages and random numbers.
#include "platform/vbscript/engine.h"
#include "support/scripted_ui.h"
#include "vbscript_print.h"

#include <gtest/gtest.h>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

// Decodes as UTF-8 because scripts and expected results hold text such as 金额 and 二月, which a
// Latin-1 conversion would garble.
QString u(const char *s) {
  return QString::fromUtf8(s);
}

// A script run first (may be empty), then an expression evaluated in the
// same engine; "#n" stands for error n, "#n@l" for error n on line l of the
// script.
struct Case {
  // Left empty when the expression needs no preparation. If the script fails, expr is not
  // evaluated, so cases that expect a script error often just carry "1" there.
  const char *script;
  const char *expr;
  // Compared as text, so joined values run together: "20521033" is 2052 followed by 1033. The word
  // Null stands for a Null value.
  const char *result;
};

// Takes the engine from the caller, since the expression has to see the variables, procedures and
// Err state the script left behind.
QString outcome(Engine &e, const Case &c) {
  // An error here ends the case and carries its line: Mid(s, 4) on a three-letter s gives "#5@1".
  // The same error number from an expression is just "#5".
  if (*c.script && !e.addCode(u(c.script)))
    return QStringLiteral("#%1@%2").arg(e.error().number).arg(e.error().line);
  Value v;
  if (!e.eval(u(c.expr), &v))
    return QStringLiteral("#%1").arg(e.error().number);
  // A Null value is spelled out as a word, so a case can tell it from an empty text.
  return v.isNull() ? QStringLiteral("Null") : v.text();
}

// Each case in a fresh engine.
void checkEach(std::initializer_list<Case> cases) {
  for (const Case &c : cases) {
    // Made inside the loop because cases reuse names such as s, x and F; a value or procedure left
    // by an earlier case could otherwise change a later one.
    Engine e;
    // EXPECT lets the remaining cases run after a failure. The script and expression are printed
    // because all cases share this one check, whose position alone would not tell which failed.
    EXPECT_EQ(outcome(e, c), u(c.result)) << c.script << " | " << c.expr;
  }
}

} // namespace

// The Mid statement overwrites in place: it writes no more characters than the given length, the
// new text or the room left. With "abcdef", start 2, length 3 and "XYZW", three characters go in,
// giving aXYZef. A start beyond the end is error 5. A GetRef reference is called like the
// procedure itself and still passes its argument by reference, so two calls of Inc turn 1 into 3.
TEST(VbCompat, MidStatementGetRefEscapeAndEngineFacts) {
  tq::test::ScriptedUi ui;
  // A fixed clock makes Timer predictable: 1 hour, 2 minutes and 3.45 seconds are 3600 + 120 +
  // 3.45 = 3723.45 seconds since midnight.
  ui.setNow(QDateTime(QDate(2024, 1, 31), QTime(1, 2, 3, 450)));
  // RGB puts red in the lowest byte: 255 + 128 * 256 + 1 * 65536 = 98559. A part above 255 counts
  // as 255, but a negative one is error 5. Unescape leaves malformed sequences such as %zz and a
  // trailing %2 as they are.
  checkEach({
      {"s = \"abcdef\" : Mid(s, 2, 3) = \"XYZW\"", "s", "aXYZef"},
      {"s = \"abcdef\" : Mid(s, 5) = \"XYZ\"", "s", "abcdXY"}, // never longer than before
      {"s = \"abcdef\" : Mid(s, 2, 1) = \"XYZ\"", "s", "aXcdef"},
      {"s = \"abc\" : Mid(s, 4) = \"X\"", "s", "#5@1"},
      {"s = Null : Mid(s, 1) = \"X\"", "s", "#94@1"},
      {"Dim a(1) : a(1) = \"金额\" : Mid(a(1), 2) = \"额额\"", "a(1)", "金额"},
      {"Function Twice(x) : Twice = x * 2 : End Function : Set f = GetRef(\"twice\")", "f(21)", "42"},
      {"n = \"\" : Sub Note(x) : n = n & x : End Sub : Set f = GetRef(\"Note\") : f \"a\" : Call f(\"b\")",
       "n", "ab"},
      {"", "GetRef(\"nothing_here\")", "#5"},
      {"Sub Inc(n) : n = n + 1 : End Sub\nSet f = GetRef(\"Inc\") : x = 1 : f x : Call f(x)", "x", "3"},
      {"Function F() : End Function", "TypeName(GetRef(\"F\")) & IsObject(GetRef(\"F\"))", "ObjectTrue"},
      {"", "Escape(\"a b+c/金%\")", "a%20b+c/%u91D1%25"},
      {"", "Unescape(\"a%20b%u91D1%zz%2\") & Unescape(Escape(\"!#\" & ChrW(255)))", "a b金%zz%2!#ÿ"},
      {"", "Escape(Null)", "Null"},
      {"", "RGB(255, 128, 1) & TypeName(RGB(1, 2, 3)) & RGB(300, 0, 0)", "98559Long255"},
      {"", "RGB(-1, 0, 0)", "#5"},
      {"", "Timer & TypeName(Timer)", "3723.45Single"},
      {"", "ScriptEngine & ScriptEngineMajorVersion & \".\" & ScriptEngineMinorVersion", "VBScript5.8"},
      {"", "ScriptEngineBuildVersion > 0", "True"},
      {"",
       "vbMsgBoxHelpButton & \",\" & vbMsgBoxSetForeground & \",\" & vbMsgBoxRight & \",\" & "
       "vbMsgBoxRtlReading",
       "16384,65536,524288,1048576"},
      {"", "TypeName(vbMsgBoxRight)", "Long"},
  });
}

TEST(VbCompat, SetLocaleChangesLocaleAwareFunctions) {
  // SetLocale hands back the locale that was in force before, hence 2052 from the first change.
  // The cases that return to Chinese switch to 1033 first; without that step they would pass even
  // if the second SetLocale did nothing.
  checkEach({
      {"", "GetLocale", "2052"},
      {"", "MonthName(2) & WeekdayName(1) & FormatCurrency(1234.5)", "二月星期日¥1,234.50"},
      {"old = SetLocale(1033)", "old & GetLocale", "20521033"},
      {"SetLocale 1033",
       "MonthName(2) & \",\" & MonthName(2, True) & \",\" & WeekdayName(2) & \",\" & FormatCurrency(-1)",
       "February,Feb,Monday,($1.00)"},
      {"SetLocale \"en-us\"", "FormatDateTime(#2024-01-31#, vbLongDate)", "Wednesday, January 31, 2024"},
      {"SetLocale 1033 : SetLocale \"zh-cn\"", "MonthName(12) & GetLocale", "十二月2052"},
      {"SetLocale 1033 : SetLocale 0", "GetLocale", "2052"},
      {"SetLocale 9999", "GetLocale", "#5@1"},
  });
}

// Whether Null passes through depends on the argument's role: a Null date makes DateAdd give Null,
// while a Null amount is error 94. The Format functions answer Null with 13 instead.
TEST(VbCompat, NullArgumentsAndErrorNumbers) {
  // True is -1 as a number, and CByte keeps its low byte, 255. A conversion that succeeds as a
  // statement still ends in error 458. Randomize works as a statement with or without parentheses,
  // but inside an expression it is error 13.
  checkEach({
      // Null where a number or a text is required.
      {"", "Mid(Null, 1)", "Null"},    // the text worked on passes Null through
      {"", "Mid(Null, -1, -1)", "#5"}, // positions are checked first
      {"", "Right(Null, 1)", "Null"},
      {"", "InStrRev(Null, \"a\")", "#94"},
      {"", "InStrRev(\"a\", Null)", "#94"},
      {"", "Replace(Null, \"a\", \"b\")", "#94"},
      {"", "Sgn(Null)", "#94"},
      {"", "DateAdd(\"d\", 1, Null)", "Null"},
      {"", "DateAdd(\"d\", Null, #2024-01-01#)", "#94"},
      {"", "Weekday(Null)", "Null"},
      {"", "MonthName(Null)", "#94"},
      {"", "FormatNumber(Null)", "#13"},
      {"", "FormatCurrency(Null)", "#13"},
      {"", "FormatPercent(Null)", "#13"},
      {"", "FormatDateTime(Null)", "#13"},
      {"", "Split(\"a,b\", \",\", -1, 3)", "#5"},
      {"", "Len(Null) & Left(Null, 1)", "Null"}, // these still give Null
      // Conversions and tests.
      {"Call CInt(1)", "1", "#458@1"},
      {"CStr 1", "1", "#458@1"},
      {"", "IsDate(Nothing) & IsNumeric(Nothing)", "FalseFalse"},
      {"", "CByte(True) & TypeName(CByte(True)) & CByte(False)", "255Byte0"},
      {"", "CBool(\"#TRUE#\") & CBool(\"#false#\")", "TrueFalse"},
      {"", "Round(True) & TypeName(Round(True)) & TypeName(Round(False))", "TrueBooleanBoolean"},
      {"Randomize", "1", "1"},
      {"Randomize 3 : Call Randomize(4) : Randomize(5)", "1", "1"},
      {"", "Randomize()", "#13"},
      {"x = Randomize", "1", "#13@1"},
  });
}

// Some system codes are turned into VBScript's own numbers: &h800A0009 becomes its low word, 9,
// while &h8007000E becomes 7 and not 14. Numbers built on vbObjectError stay whole.
TEST(VbCompat, ErrRaiseNumbersAndKeptFields) {
  // On Error Resume Next lets addCode succeed, and Err keeps its fields until the expression reads
  // them. Arguments left out of Err.Raise do not wipe what the script set before, so Mine, kept
  // and 3 survive. After Err.Clear the two texts are empty and the help context is 0, which leaves
  // just "0".
  checkEach({
      {"On Error Resume Next : Err.Raise", "Err.Number", "450"},
      {"On Error Resume Next : Err.Raise &h10000&", "Err.Number", "5"},
      {"On Error Resume Next : Err.Raise &h8007000E&", "Err.Number", "7"},
      {"On Error Resume Next : Err.Raise &h800A0009&", "Err.Number", "9"},
      {"On Error Resume Next : Err.Raise vbObjectError + 7", "Err.Number = vbObjectError + 7", "True"},
      {"On Error Resume Next : Err.Raise 1000, \"src\", \"desc\", \"help.chm\", 42",
       "Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext",
       "src|desc|help.chm|42"},
      {"On Error Resume Next : Err.Source = \"Mine\" : Err.Description = \"kept\" : Err.HelpContext = 3 : "
       "Err.Raise 1001",
       "Err.Number & \"|\" & Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpContext",
       "1001|Mine|kept|3"},
      {"On Error Resume Next : Err.Raise 11", "Err.Description = \"被零除\"", "True"},
      {"On Error Resume Next : Err.Raise 5, \"x\" : Err.Clear", "Err.Source & Err.HelpFile & Err.HelpContext",
       "0"},
  });
}

TEST(VbCompat, CodePageRandomNumbersAndRegExpDetails) {
  // Every single-byte code comes back from Asc as it went into Chr.
  Engine e;
  Value v;
  // The line break before Next matters: it ends the one-line If, which would otherwise take Next
  // in as part of its own statements. Codes that fail are gathered in bad instead of stopping the
  // loop.
  ASSERT_TRUE(
      e.addCode(u("bad = \"\" : For i = 0 To 255 : If Asc(Chr(i)) <> i Then bad = bad & i & \" \"\nNext")));
  ASSERT_TRUE(e.eval(u("bad"), &v));
  // An empty text means all 256 codes came back; otherwise the failure message lists the ones that
  // did not.
  EXPECT_EQ(v.text(), QString());
  // Double-byte codes come out of Asc as signed 16-bit numbers: &hB0A1 is 45217, and 45217 - 65536
  // = -20319, which Chr accepts back. Rnd(0) repeats the last number without moving on, and a
  // negative argument restarts the sequence. In a RegExp match, a group that took no part is
  // Empty, while one that matched no characters is an empty String.
  checkEach({
      {"", "Asc(Chr(255)) & \",\" & Asc(Chr(128)) & \",\" & Chr(128) & \",\" & Chr(169)", "255,128,€,©"},
      {"", "Chr(&hB0A1) & Chr(&hD6D0) & Asc(Chr(&hB0A1)) & \",\" & Asc(\"·\")", "啊中-20319,-24156"},
      {"", "Chr(-20319)", "啊"},
      // VBScript's own generator: the same numbers it gives.
      {"", "Rnd(0)", "0.01953125"},
      {"", "Rnd & \",\" & Rnd & \",\" & Rnd(0)", "0.7055475,0.533424,0.533424"},
      {"Rnd -1 : Randomize 5 : a = Rnd : Rnd -1 : Randomize 5 : Randomize 5 : b = Rnd", "a = b And a <> Rnd",
       "True"},
      {"x = Rnd(-1)", "x & TypeName(x) & Rnd(-1)", "0.224007Single0.224007"},
      {"Set re = New RegExp : re.Pattern = \"(a)|(b)\" : Set m = re.Execute(\"b\")(0)",
       "IsEmpty(m.SubMatches(0)) & \",\" & m.SubMatches(1)", "True,b"},
      {"Set re = New RegExp : re.Pattern = \"(a)(x?)\" : Set m = re.Execute(\"a\")(0)",
       "IsEmpty(m.SubMatches(1)) & TypeName(m.SubMatches(1))", "FalseString"},
      {"Set re = New RegExp : re.Pattern = \"b\"", "re.Replace(\"abc\", True) & re.Replace(\"abc\", False)",
       "a-1ca0c"},
  });
}

// Unary minus binds tighter than the power operator here, so -3^2 is (-3)^2 = 9 and 2 * -3 ^ 2 is
// 18; a plain 10 - 3^2 is still 1.
TEST(VbCompat, OperatorsAndNumberTypes) {
  // When a Single meets a Double literal, both are compared in single precision, so CSng(0.1)
  // equals 0.1 on either side. CDbl turns the Single into a Double first, and the comparison then
  // sees the difference.
  checkEach({
      {"", "-3^2", "9"},
      {"", "2^-1 & \",\" & -2^-2 & \",\" & 10 - 3^2 & \",\" & 2 * -3 ^ 2", "0.5,0.25,1,18"},
      {"x = 3", "-x^2 + 1", "10"},
      {"", "TypeName(&h10&) & &h10& & TypeName(&h10) & TypeName(&h10000)",
       "Integer16IntegerLong"}, // the smallest type that holds the value
      {"", "TypeName(vbBlack) & TypeName(vbRed) & TypeName(vbWhite) & vbWhite", "LongLongLong16777215"},
      {"", "CSng(0.1) = 0.1", "True"},
      {"", "0.1 = CSng(0.1)", "True"},
      {"", "CSng(0.1) < 0.1 Or CSng(0.1) > 0.1", "False"},
      {"", "CDbl(CSng(0.1)) = 0.1", "False"}, // a Double keeps the Single's error
      {"", "CSng(1.5) = 1.5 And CSng(1) < 1.0000001", "True"},
  });
}

// A Dim anywhere in a procedure, even inside an If block, makes the name local from the first
// statement. That is why g = 5 ahead of Dim g leaves the global at 1, while the same Sub without a
// Dim changes it to 5.
TEST(VbCompat, ScopeOfDimProceduresInBlocksAndStop) {
  // "True29" is three results in a row: t is Empty before its Dim is reached, UBound is 2 after
  // it, and the global t is still 9. A procedure may stand inside a top-level block but not inside
  // another procedure, which is error 1002. Stop does not halt the script.
  checkEach({
      {"g = 1\nSub S()\n g = 5\n Dim g\n g = 6\nEnd Sub\nS", "g", "1"},
      {"g = 1\nSub S()\n If True Then\n  Dim g\n End If\n g = 5\nEnd Sub\nS", "g", "1"},
      {"g = 1\nSub S()\n g = 5\nEnd Sub\nS", "g", "5"},
      {"Function F()\n r = IsEmpty(t)\n Dim t(2)\n F = r & UBound(t)\nEnd Function\nt = 9", "F() & t",
       "True29"},
      {"If True Then\n Function Inside()\n  Inside = \"yes\"\n End Function\nEnd If", "Inside()", "yes"},
      {"If False Then\n Sub Never() : n = 1 : End Sub\nEnd If\nFor i = 1 To 1\n Sub InLoop()\n End Sub\nNext",
       "1", "1"},
      {"Sub Outer()\n If True Then\n  Sub Inner()\n  End Sub\n End If\nEnd Sub", "1", "#1002@3"},
      {"x = 1\nStop\nx = 2", "x", "2"},
      {"Sub S() : Stop : End Sub : S", "1", "1"},
  });
}

// Variables, constants, procedures and parameters share one set of names per scope, compared
// without regard to case, so Dim s clashes with Sub S and parameter a with A. The error's line is
// that of the second declaration.
TEST(VbCompat, DeclaringANameTwiceInOneScopeIsRefusedBeforeRunning) {
  checkEach({
      {"Dim a : Dim a", "1", "#1041@1"},
      {"Dim a, b\nDim b", "1", "#1041@2"},
      {"Private p\nPublic p", "1", "#1041@2"},
      {"Const c = 1\nDim c", "1", "#1041@2"},
      {"Dim c\nConst c = 1", "1", "#1041@2"},
      {"Dim s\nSub S()\nEnd Sub", "1", "#1041@2"},
      {"Sub S()\nEnd Sub\nDim s", "1", "#1041@3"},
      {"Sub S()\nEnd Sub\nFunction s()\nEnd Function", "1", "#1041@3"},
      {"Function F(a, b, A)\nEnd Function", "1", "#1041@1"},
      {"Function F(x)\n x = x + 1\n Dim x\n F = x\nEnd Function", "1", "#1041@3"},
      {"Sub S()\n Dim a\n If True Then\n  Dim a\n End If\nEnd Sub", "1", "#1041@4"},
      // Other scopes, texts and ReDim may use the name again.
      {"Dim a\nReDim a(2)\nReDim a(3)", "UBound(a)", "3"},
      {"Dim a\nSub S()\n Dim a\n a = 1\nEnd Sub\nS", "IsEmpty(a)", "True"},
      {"Sub S()\n Dim a\nEnd Sub\nSub T(a)\nEnd Sub\nDim t2", "1", "1"},
      {"Class C\n Public a\n Sub M()\n  Dim a\n End Sub\nEnd Class\nDim a", "1", "1"},
      {"Dim a : ExecuteGlobal \"Dim a\"", "IsEmpty(a)", "True"},
  });
  // The text is refused whole: nothing before the repeat ran. A later text
  // of the same engine may declare the name again.
  Engine e;
  EXPECT_FALSE(e.addCode(u("x = 1\nDim a\nDim a")));
  EXPECT_EQ(e.error().number, 1041);
  // Reading x is allowed because the script has no Option Explicit; Empty proves that x = 1 did
  // not run, although it stands before the repeated Dim.
  EXPECT_EQ(e.evalText(u("IsEmpty(x)")), u("True"));
  // ASSERT, because the next check means something only if a was really declared by this text.
  ASSERT_TRUE(e.addCode(u("Dim a : a = 1")));
  EXPECT_TRUE(e.addCode(u("Dim a : a = 2")));
}

// Guards s = s & ... against shortcuts that extend the text in place. A copy taken earlier must
// stay as it was: t keeps "a" while s grows to "a!!". The old value of s also counts from before
// the right side runs, so F setting s to "zz" still gives "a!".
TEST(VbCompat, AppendingToATextKeepsItsMeaning) {
  // The last case appends two characters 200000 times, giving 400000, and reads the final pair
  // from position 399999. It would become very slow if each step copied the whole text.
  checkEach({
      {"s = \"a\" : s = s & 1 & Null & True", "s", "a1True"},
      {"Function F() : s = \"zz\" : F = \"!\" : End Function\ns = \"a\" : s = s & F()", "s", "a!"},
      {"Function F() : F = \"!\" : End Function\ns = \"a\" : t = s : s = s & F() : s = s & F()", "t & s",
       "aa!!"},
      {"Const c = \"x\"\nc = c & \"y\"", "c", "#501@2"},
      {"s = Null : s = s & \"a\"", "s", "a"},
      {"s = \"a\" : s = s & Array(1)", "s", "#13@1"},
      {"Sub AddB(t) : t = t & \"b\" : End Sub\ns = \"a\" : AddB s", "s", "ab"},
      {"s = \"\" : For i = 1 To 200000 : s = s & \"ab\" : Next", "Len(s) & Mid(s, 399999)", "400000ab"},
  });
}

// Names are looked up once and remembered; what a scope gains later must
// still hide what was found before.
TEST(VbCompat, RememberedNamesFollowScopeChanges) {
  // In the first case pass one reads the global x, "g"; Execute then adds a local x, so pass two
  // reads "l" and F gives "gl", followed by the untouched global "g". The others run the same code
  // with another call's variables, another argument by reference or another object. In the
  // constant case, k = i works once and fails with 501 on the second pass, after k has become a
  // constant.
  checkEach({
      {"x = \"g\"\nFunction F()\n For i = 1 To 2\n  r = r & x\n  If i = 1 Then Execute \"Dim x : x = "
       "\"\"l\"\"\"\n Next\n"
       " F = r\nEnd Function",
       "F() & x", "glg"},
      {"Function D(n)\n Dim v : v = n\n If n > 0 Then D = D(n - 1) & v Else D = v\nEnd Function",
       "D(2) & \"|\" & D(3)", "012|0123"},
      {"Sub Bump(a) : For i = 1 To 3 : a = a + 1 : Next : End Sub\nx = 0 : Bump x : y = 10 : Bump y", "x & y",
       "313"},
      {"k = 0\nSub S()\n For i = 1 To 2\n  If i = 2 Then ExecuteGlobal \"Const k = 1\"\n  k = i\n Next\nEnd "
       "Sub\nS",
       "k", "#501@5"},
      {"Class C\n Public V\n Function Add(n) : V = V + n : Add = V : End Function\nEnd Class\n"
       "Set a = New C : Set b = New C : a.Add 1 : b.Add 10 : a.Add 2",
       "a.V & \",\" & b.V", "3,10"},
  });
}

// F sets x to 100 and returns 1, so reading x too late would give 101 instead of 1 + 1 = 2. The
// loop evaluates the sum twice, with x put back to 1 in between, to cover the pass where the names
// are already known. F is called both with and without parentheses.
TEST(VbCompat, OperandsAreReadInTheirOrder) {
  // The left operand's value is taken before the right one runs code.
  checkEach({
      {"Function F() : x = 100 : F = 1 : End Function\nx = 1 : For i = 1 To 2 : y = x + F : x = 1 : Next",
       "y", "2"},
      {"Function F() : x = 100 : F = 1 : End Function\nx = 1 : For i = 1 To 2 : y = x + F() : x = 1 : Next",
       "y", "2"},
      {"x = 2 : For i = 1 To 3 : x = x * x : Next", "x", "256"},
  });
}
