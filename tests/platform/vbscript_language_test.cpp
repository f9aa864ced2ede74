// The VBScript language: expressions, statements, procedures, errors with
// their lines, the step budget and re-entrant calls.
#include "platform/vbscript/engine.h"
#include "vbscript_print.h"

#include <gtest/gtest.h>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

QString u(const char *s) {
  return QString::fromUtf8(s);
}

// Evaluates an expression in a fresh engine; "#<n>" stands for error n.
QString evalOrError(const char *expr, int *type = nullptr) {
  Engine e;
  Value v;
  if (!e.eval(u(expr), &v))
    return QStringLiteral("#%1").arg(e.error().number);
  if (type)
    *type = v.type();
  return v.isNull() ? QStringLiteral("Null") : v.text();
}

// Runs a script and evaluates an expression after it.
QString runThenEval(const char *script, const char *expr) {
  Engine e;
  if (!e.addCode(u(script)))
    return QStringLiteral("#%1@%2").arg(e.error().number).arg(e.error().line);
  Value v;
  if (!e.eval(u(expr), &v))
    return QStringLiteral("#%1").arg(e.error().number);
  return v.isNull() ? QStringLiteral("Null") : v.text();
}

} // namespace

TEST(VbLanguage, OperatorsPrecedenceAndCoercions) {
  struct Case {
    const char *expr;
    const char *result;
    int type; // VarType, -1 when not checked
  } cases[] = {
      {"1 + 2 * 3", "7", 2},
      {"2 ^ 3 ^ 2", "64", 5},
      {"-2 ^ 2", "4", 5}, // the sign belongs to the operand, as in VBScript
      {"2 ^ -1", "0.5", 5},
      {"7 \\ 2", "3", 2},
      {"-7 \\ 2", "-3", 2},
      {"7 Mod 3", "1", 2},
      {"-7 Mod 3", "-1", 2},
      // the general path: the sign follows the dividend, operands round first
      {"-7.4 Mod 3", "-1", 3},
      {"7.4 Mod -3", "1", 3},
      {"-7.6 Mod 3", "-2", 3},
      {"CDbl(-7) Mod 3", "-1", 3},
      {"CLng(-7) Mod CLng(-3)", "-1", 3},
      {"\"-7\" Mod 3", "-1", 3},
      {"5.5 \\ 1", "6", 3}, // operands round half to even
      {"10 / 4", "2.5", 5},
      {"1 + 2 & 3", "33", 8}, // + binds tighter than &
      {"\"a\" & 1 & True", "a1True", 8},
      {"\"1\" + \"2\"", "12", 8},
      {"\"1\" + 2", "3", 5},
      {"Empty + 1", "1", 2},
      {"\"a\" & Null", "a", 8},
      {"Null + 1", "Null", 1},
      {"Null & Null", "Null", 1},
      {"32767 + 1", "32768", 3},
      {"2147483647 + 1", "2147483648", 5},
      {"&HFF", "255", 2},
      {"&HFFFF", "-1", 2},
      {"&HFFFF&", "65535", 3},
      {"1.5E3", "1500", 5},
      {".5 + 5.", "5.5", 5},
      {"0.1 + 0.2", "0.3", 5},
      {"1 / 3", "0.333333333333333", 5},
      {"1E20", "1E+20", 5},
      {"0.00001", "1E-05", 5},
      {"True + True", "-2", 2},
      {"#2024-01-31#", "2024-01-31", 7},
      {"#1/31/2024#", "2024-01-31", 7},
      {"#2024-01-31 13:05:00#", "2024-01-31 13:05:00", 7},
      {"#2024-01-31# + 1", "2024-02-01", 7},
      {"#2024-03-01# - #2024-02-01#", "29", 5},
      {"\"10\" = 10", "True", 11},
      {"\"abc\" > 5", "True", 11},
      {"\"abc\" = \"ABC\"", "False", 11},
      {"\"b\" > \"a\"", "True", 11},
      {"Empty = 0", "True", 11},
      {"Empty = \"\"", "True", 11},
      {"Null = Null", "Null", 1},
      {"1 < 2 And 2 < 3", "True", 11},
      {"Not 1 = 2", "True", 11},
      {"Not 0", "-1", 2},
      {"5 And 3", "1", 2},
      {"5 Or 2", "7", 2},
      {"5 Xor 1", "4", 2},
      {"True Eqv False", "False", 11},
      {"False Imp False", "True", 11},
      {"Null And False", "False", 11},
      {"Null Or True", "True", 11},
      {"Null And True", "Null", 1},
      {"Nothing Is Nothing", "True", 11},
      {"1 / 0", "#11", -1},
      {"0 / 0", "#6", -1},
      {"5 \\ 0", "#11", -1},
      {"\"x\" * 2", "#13", -1},
      {"32767 * 100000 * 1000", "3276700000000", 5},
      // whole numbers widen as far as the result needs, and no further
      {"CInt(200) * CInt(200)", "40000", 3},
      {"CInt(-32768) \\ -1", "32768", 3},
      {"CInt(7) Mod CLng(4)", "3", 3},
      {"CLng(-2147483647) - 2", "-2147483649", 5},
      {"&H80000000 \\ -1", "2147483648", 5},
      {"5 Mod 0", "#11", -1},
      {"CLng(3) >= CInt(4)", "False", 11},
      {"1 +", "#1023", -1},
      {"(1 + 2", "#1006", -1},
      {"\"abc", "#1033", -1},
  };
  for (const Case &c : cases) {
    int type = -1;
    EXPECT_EQ(evalOrError(c.expr, &type), u(c.result)) << c.expr;
    if (c.type >= 0) {
      EXPECT_EQ(type, c.type) << c.expr;
    }
  }
}

TEST(VbLanguage, Statements) {
  struct Case {
    const char *script;
    const char *expr;
    const char *result;
  } cases[] = {
      // If in block and single-line forms
      {"x = 5\nIf x > 10 Then\n r = \"big\"\nElseIf x > 3 Then\n r = \"mid\"\nElse\n r = \"small\"\nEnd If",
       "r", "mid"},
      {"x = 1: If x = 1 Then r = \"one\" Else r = \"other\"", "r", "one"},
      {"x = 2: If x = 1 Then r = \"one\": q = 1 Else r = \"other\": q = 2", "r & q", "other2"},
      {"If Null Then r = 1 Else r = 2", "r", "2"},
      // Select Case: lists, ranges, Is, Else, text subjects
      {"Function f(v)\nSelect Case v\nCase 1, 2: f = \"a\"\nCase 3 To 5\n f = \"b\"\nCase Is >= 10: f = "
       "\"c\"\n"
       "Case Else: f = \"d\"\nEnd Select\nEnd Function",
       "f(2) & f(4) & f(12) & f(7)", "abcd"},
      {"Select Case \"y\"\nCase \"x\": r = 1\nCase \"y\": r = 2\nEnd Select", "r", "2"},
      // loops
      {"For i = 1 To 5: s = s & i: Next", "s & \"|\" & i", "12345|6"},
      {"For i = 10 To 1 Step -3\ns = s & i & \",\"\nNext i", "s", "10,7,4,1,"},
      {"For i = 1 To 0: s = \"ran\": Next", "IsEmpty(s)", "True"},
      {"For i = 0 To 1 Step 0.5: n = n + 1: Next", "n", "3"},
      // a counter the body changes: the loop goes on from its new value
      {"For i = 1 To 5: i = i & \"\": n = n + 1: Next", "n & TypeName(i)", "5Double"},
      {"For i = 1 To 9: i = i * 2: n = n + 1: Next", "n & i", "315"},
      // a name that comes to mean another variable while a loop uses it
      {"x = 0\nFunction f()\n For k = 1 To 2\n  x = k * 10\n  If k = 1 Then Execute \"Dim x\"\n Next\n f = "
       "x\n"
       "End Function",
       "f() & \"|\" & x", "20|10"},
      {"g = 1\nFunction f()\n For k = 1 To 2\n  t = t + g\n  If k = 1 Then Execute \"Dim g: g = 100\"\n "
       "Next\n f = t\n"
       "End Function",
       "f()", "101"},
      // a procedure's Dim makes the name its own for the whole call, and that call alone
      {"x = 1\nFunction f()\n For k = 1 To 2\n  t = t & x\n  Dim x\n  x = 5\n Next\n f = t\nEnd Function",
       "f() & f() & \"|\" & x", "55|1"},
      {"Sub p()\n Dim x\n x = 7\nEnd Sub\nFor k = 1 To 3: x = x + 1: p: Next", "x", "3"},
      {"a = \"x\": b = a: b = b & \"y\": c = b: b = b + \"z\"", "a & b & c", "xxyzxy"},
      {"Dim a(2): a(0) = \"x\": a(1) = \"y\": a(2) = \"z\"\nFor Each v In a: s = s & v: Next", "s", "xyz"},
      {"Do While i < 3: i = i + 1: Loop", "i", "3"},
      // Mod over variables, whole and fractional, keeps the dividend's sign
      {"x = -7: y = 3: r = x Mod y", "r", "-1"},
      {"x = -7.4: y = 3: r = x Mod y", "r & TypeName(r)", "-1Long"},
      {"x = 7: y = -3: r = x Mod y", "r", "1"},
      {"Do Until i >= 3: i = i + 1: Loop", "i", "3"},
      {"Do: i = i + 1: Loop While i < 0", "i", "1"},
      {"Do: i = i + 1: Loop Until i = 4", "i", "4"},
      {"While i < 5: i = i + 2: Wend", "i", "6"},
      {"Do\n i = i + 1\n If i = 7 Then Exit Do\nLoop", "i", "7"},
      {"For i = 1 To 10\nFor j = 1 To 10\nIf j = 2 Then Exit For\nn = n + 1\nNext\nNext", "n", "10"},
      // procedures, ByRef (default) and ByVal
      {"Sub inc(a, ByVal b)\n a = a + 1: b = b + 1\nEnd Sub\nx = 1: y = 1: inc x, y", "x & y", "21"},
      {"Sub inc(a)\n a = a + 1\nEnd Sub\nx = 1: inc (x)", "x", "1"},
      {"Sub inc(a)\n a = a + 1\nEnd Sub\nx = 1: Call inc(x)", "x", "2"},
      {"Sub inc(a)\n a = a + 1\nEnd Sub\nDim arr(1): arr(1) = 5: inc arr(1)", "arr(1)", "6"},
      {"Function fact(n)\nIf n <= 1 Then\nfact = 1\nElse\nfact = n * fact(n - 1)\nEnd If\nEnd Function",
       "fact(10)", "3628800"},
      {"Function f()\nf = 1\nExit Function\nf = 2\nEnd Function", "f()", "1"},
      {"Sub s()\nr = \"in\"\nExit Sub\nr = \"after\"\nEnd Sub\nDim r\ns", "r", "in"},
      {"Sub s()\nlocalOnly = 5\nEnd Sub\ns", "IsEmpty(localOnly)", "True"},
      {"Function g: g = \"no parens\": End Function", "g", "no parens"},
      // arrays: fixed, dynamic, multi-dimensional, ReDim Preserve, copies
      {"Dim m(2, 3)\nFor i = 0 To 2: For j = 0 To 3: m(i, j) = i * 10 + j: Next: Next", "m(2, 3) + m(1, 0)",
       "33"},
      {"Dim d()\nReDim d(2): d(2) = \"k\"\nReDim Preserve d(5)", "d(2) & UBound(d)", "k5"},
      {"ReDim d(2): d(2) = \"k\"\nReDim d(3)", "IsEmpty(d(2))", "True"},
      {"Dim a(1): a(0) = 1: b = a: b(0) = 2", "a(0) & b(0)", "12"},
      {"Dim a(1)\nReDim a(3)", "", "#10@2"},
      {"Dim a(1): a(2) = 1", "", "#9@1"},
      // Const, comments, continuation, separators, case
      {"Const K = 7, T = \"t\" ' comment\nRem another comment\nr = K & T", "r", "7t"},
      {"Const K = 7\nK = 8", "", "#501@2"},
      {"r = 1 + _\n  2 + _\r\n  3", "r", "6"},
      {"DIM X: x = 1: X = x + 1", "x", "2"},
      {"r = \"say \"\"hi\"\"\"", "r", "say \"hi\""},
      {"Rem only a comment", "1", "1"},
      // escaped names as variables and targets
      {"[金额] = 5\n[明细.(1,2)] = [金额] * 2\n[a b] = \"x\"", "[明细.(1,2)] & [A B]", "10x"},
      // On Error and Err
      {"On Error Resume Next\nx = 1 / 0\nn = Err.Number\nd = Err.Description\ny = 2", "n & d & y",
       "11被零除2"},
      {"On Error Resume Next\nx = 1 / 0\nErr.Clear", "Err.Number", "0"},
      {"On Error Resume Next\nErr.Raise 5\nOn Error GoTo 0\nx = 1 / 0", "", "#11@4"},
      {"On Error Resume Next\nErr.Raise 1000, \"src\", \"my text\"\nr = Err.Number & Err.Source & "
       "Err.Description",
       "r", "1000srcmy text"},
      {"Sub bad()\n x = 1 / 0\n r = \"not here\"\nEnd Sub\nOn Error Resume Next\nbad\nr2 = Err.Number",
       "r & r2", "11"},
      {"Err.Raise 9", "", "#9@1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(runThenEval(c.script, c.expr), u(c.result)) << c.script;
}

TEST(VbLanguage, SyntaxAndRuntimeErrorsCarryLines) {
  struct Case {
    const char *script;
    int number;
    int line;
  } cases[] = {
      {"x = 1\ny = 2\nz = (3\n", 1006, 3},
      {"x = 1\r\ny = 2\r\nIf x Then\r\n", 1014, 4},
      {"For i = 1 To 3\nx = 1\n", 1020, 3},
      {"x = 1\nExit Do\n", 1039, 2},
      {"x = \"open\n", 1033, 1},
      {"x = 1 _\n + \n", 1023, 2},
      {"x = 1\nNext\n", 1024, 2},
      {"a = 1 ?", 1032, 1},
      {"0 = 5", 1024, 1},
      {"x = 1\ny = 1 / 0\n", 11, 2},
      {"Sub s()\n\n  q = \"a\" * 2\nEnd Sub\ns\n", 13, 3},
      {"x = 5\ny = x(1)\n", 13, 2},
      {"Set x = 5\n", 424, 1},
      {"x = Nothing\n", 91, 1},
      {"Sub s(a)\nEnd Sub\ns 1, 2\n", 450, 3},
      {"x = 1\nNoSuchSub\n", 13, 2},
      {"x = 1\nNoSuchSub 1, 2\n", 13, 2},
  };
  for (const Case &c : cases) {
    Engine e;
    EXPECT_FALSE(e.addCode(u(c.script))) << c.script;
    EXPECT_EQ(e.error().number, c.number) << c.script;
    EXPECT_EQ(e.error().line, c.line) << c.script;
    EXPECT_FALSE(e.error().description.isEmpty());
  }
  Engine e;
  e.addCode(u("x = 1 / 0"));
  EXPECT_EQ(e.error().description, u("被零除"));
  e.addCode(u("x = ("));
  EXPECT_EQ(e.error().description, u("缺少表达式"));
}

TEST(VbLanguage, SyntaxErrorAddsNothing) {
  Engine e;
  ASSERT_TRUE(e.addCode(u("Function f()\nf = \"old\"\nEnd Function")));
  EXPECT_FALSE(e.addCode(u("g = 1\nFunction f()\nf = \"new\"\nEnd Function\nx = (")));
  EXPECT_EQ(e.error().line, 5);
  EXPECT_EQ(e.evalText(u("f()")), u("old"));
  EXPECT_EQ(e.evalText(u("IsEmpty(g)")), u("True"));
}

TEST(VbLanguage, GlobalModuleAcrossCalls) {
  Engine e;
  ASSERT_TRUE(e.addCode(u("Dim total, r\ntotal = 10\nSub Change()\n r = \"first\"\nEnd Sub")));
  ASSERT_TRUE(e.addCode(u("total = total + 1\nSub change()\n r = \"second\"\nEnd Sub")));
  EXPECT_EQ(e.evalText(u("total")), u("11")); // globals persist
  ASSERT_TRUE(e.run(u("CHANGE")));            // the last definition wins
  EXPECT_EQ(e.evalText(u("r")), u("second"));
  // Adding a text with "Dim total" again keeps the engine usable.
  ASSERT_TRUE(e.addCode(u("Dim total\ntotal = total + 1")));
  EXPECT_EQ(e.evalText(u("total")), u("12"));
  // A failed call leaves the error; a good one clears it.
  EXPECT_FALSE(e.run(u("NoSuchProc")));
  EXPECT_EQ(e.error().number, 35);
  ASSERT_TRUE(e.executeStatement(u("total = 0")));
  EXPECT_EQ(e.error().number, 0);
  EXPECT_EQ(e.evalText(u("total")), u("0"));
}

TEST(VbLanguage, RunPassesArgumentsByReference) {
  Engine e;
  ASSERT_TRUE(
      e.addCode(u("Function Twice(ByRef a, ByVal b)\na = a * 2\nb = 0\nTwice = a + 1\nEnd Function")));
  QVector<Value> args{Value(5), Value(7)};
  Value r;
  ASSERT_TRUE(e.run(u("twice"), args, &r));
  EXPECT_EQ(r.text(), u("11"));
  EXPECT_EQ(args[0].text(), u("10"));
  EXPECT_EQ(args[1].text(), u("7"));
  QVector<Value> tooFew{Value(1)};
  EXPECT_FALSE(e.run(u("Twice"), tooFew));
  EXPECT_EQ(e.error().number, 450);
}

TEST(VbLanguage, StepBudgetStopsEndlessLoops) {
  Engine e;
  e.setStepBudget(20000);
  for (const char *script :
       {"Do: Loop", "On Error Resume Next\nDo\nx = 1 / 0\nLoop", "While True: Wend",
        "Sub s()\ns\nEnd Sub\nOn Error Resume Next\nDo: s: Loop",
        // Few statements, but each over a huge text or array: the
        // work counts, not only the statements.
        "big = Space(1000000)\nFor i = 1 To 1000: x = UCase(big): Next",
        "ReDim a(100000)\nFor i = 1 To 1000: b = a: Next",
        "big = Space(1000000)\nFor i = 1 To 1000: t = big & \"x\": Next",
        // Library loops count too: matches, parts, filtered texts.
        "Set re = New RegExp: re.Pattern = \".\": re.Global = True\n"
        "Set m = re.Execute(Space(100000))",
        "parts = Split(Space(100000), \" \")",
        "big = Space(1000000): ReDim b(10): For i = 0 To 10: b(i) = big: Next\n"
        "For i = 1 To 100: c = Filter(b, \"x\"): Next",
        "Set d = CreateObject(\"Scripting.Dictionary\")\nFor i = 1 To 5000: d.Add i, i: Next\n"
        "For i = 1 To 2000: d.Remove 1: d.Add 1, 1: Next"}) {
    EXPECT_FALSE(e.addCode(u(script))) << script;
    EXPECT_EQ(e.error().number, tq::vbscript::kErrStepBudget) << script;
  }
  // The budget is per call: the engine keeps working afterwards.
  EXPECT_TRUE(e.addCode(u("For i = 1 To 1000: n = n + 1: Next")));
  EXPECT_EQ(e.evalText(u("n")), u("1000"));
  // Deep recursion is an error, not a crash.
  EXPECT_FALSE(e.addCode(u("Function r(n)\nr = r(n + 1)\nEnd Function\nx = r(1)")));
  EXPECT_EQ(e.error().number, 28);
}

TEST(VbLanguage, HostileScriptsEndInErrorsNotCrashes) {
  Engine e;
  e.setStepBudget(2'000'000);
  // Room for the limits of texts and trees to act before the memory budget.
  e.setMemoryBudget(qint64(1) << 30);
  struct Case {
    QString script;
    int number;
  } cases[] = {
      {QStringLiteral("x = ") + QString(5000, u'(') + u'1' + QString(5000, u')'), 1002},
      {QStringLiteral("x = ") + QStringLiteral("Not ").repeated(5000) + u'1', 1002},
      {QStringLiteral("If 1 Then\n").repeated(3000), 1002},
      {u("s = \"ab\"\nDo\ns = s & s\nLoop"), 14},
      {u("ReDim a(100000, 100000)"), 7},
      {u("Function f(n)\nf = ((((((((((n + f(n + 1)))))))))))\nEnd Function\nx = f(1)"), 28},
      {u("Set x = New Foo"), 506}, // class not defined
      // Texts beyond the longest a script may build, made by a join or by
      // a replacement that copies the text around every match.
      {u("a = Array(Space(40000000), 0)\na(1) = a(0)\nx = Join(a, \"\")"), 14},
      {u("Set re = New RegExp: re.Pattern = \".\": re.Global = True\nx = re.Replace(String(10000, \"a\"), "
         "\"$`$`\")"),
       14},
      // Texts that run themselves nest like calls.
      {u("s = \"Execute s\" : Execute s"), 28},
      {u("s = \"ExecuteGlobal s\" : ExecuteGlobal s"), 28},
      {u("s = \"Eval(s)\" : x = Eval(s)"), 28},
      {u("Sub f()\nOn Error Resume Next\ns = \"Execute s\" : Execute s\nEnd Sub\nf\nErr.Raise Err.Number"),
       28},
      // Chains that build tall trees without nesting in the text.
      {u("x = Eval(Replace(String(100000,\"x\"),\"x\",\"1+\") & \"1\")"), 1002},
      {u("x = 1") + u(" + 1").repeated(50000), 1002},
      {u("x = a") + u(".b").repeated(200000), 1002},
      {u("x = a") + u("(1)").repeated(200000), 1002},
      {u("x = 1") + u("=1").repeated(200000), 1002},
      {u("x = 2") + u("^2").repeated(200000), 1002},
      {u("Sub never()\nx = 1") + u("+1").repeated(1000000) + u("\nEnd Sub"), 1002},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(e.addCode(c.script)) << c.script.left(40).toStdString();
    EXPECT_EQ(e.error().number, c.number) << c.script.left(40).toStdString();
  }
  EXPECT_TRUE(e.addCode(u("Set re = New RegExp: re.Pattern = \"^a\": ok = re.Test(\"abc\")")));
  EXPECT_EQ(e.evalText(u("ok")), u("True"));
  // Under On Error Resume Next the overflow unwinds and the run goes on.
  EXPECT_TRUE(e.addCode(u("On Error Resume Next\ns = \"Execute s\" : Execute s\nafter = Err.Number")));
  EXPECT_EQ(e.evalText(u("after")), u("28"));
  // Long chains within the limit still work.
  EXPECT_EQ(e.evalText(u("1") + u("+1").repeated(500)), u("501"));
}

// Work that takes far longer than a statement counts for what it costs:
// each round below does one such piece of work and counts itself in n, so a
// small budget must end the loop after a few rounds.
TEST(VbLanguage, CostlyLibraryWorkCountsAgainstTheStepBudget) {
  struct Case {
    const char *setup;
    const char *round;
    qint64 budget;
    int maxRounds;
  } cases[] = {
      // Catastrophic backtracking: each test runs into the regexp's limit.
      {"Set re = New RegExp: re.Pattern = \"^(\\w+\\s?)*$\"", "x = re.Test(String(30, \"a\") & \"!\")", 30000,
       1},
      // For Each walks a copy of the array.
      {"ReDim a(1000000)", "For Each x In a: Exit For: Next", 200000, 4},
      // Keys and Items build a fresh array each time.
      {"Set d = CreateObject(\"Scripting.Dictionary\"): For i = 1 To 20000: d.Add i, i: Next", "k = d.Keys",
       100000, 40},
      {"", "x = FormatNumber(1234.5)", 20000, 400},
      // An error thrown and swallowed costs far more than a statement.
      {"", "On Error Resume Next: x = 1 / 0", 20000, 400},
      // Every call and every operator counts, not only the statement.
      {"t = \"abc\"", "x = Len(t)", 20000, 2500},
      {"t = \"abc\"", "x = Len(t) + Len(t) + Len(t) + Len(t) + Len(t) + Len(t) + Len(t) + Len(t) + Len(t)",
       20000, 400},
      {"", "x = n + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1", 20000, 2000},
      {"y = 1.5", "x = 1.5 * y + 2.5 - y / 3", 20000, 2500},
      {"Sub S() : End Sub", "S", 20000, 2500},
      {"Set d = CreateObject(\"Scripting.Dictionary\")", "x = d.Exists(1)", 20000, 2500},
      // Dates and formatted numbers take the time of many statements.
      {"", "x = Now", 20000, 200},
      // So does every other reading of the clock.
      {"", "x = Date", 20000, 250},
      {"", "x = Time", 20000, 250},
      {"", "x = Timer", 20000, 250},
      {"", "Randomize", 20000, 250},
      {"", "x = DateAdd(\"d\", 1, #2024-01-31#)", 20000, 200},
      {"", "x = FormatDateTime(#2024-01-31 10:20#, 0)", 20000, 150},
      {"", "x = \"\" & #2024-01-31 10:20#", 20000, 400},
      // Searches and replaces cost in proportion to the text they read.
      {"t = String(20000, \"a\")", "x = Replace(t, \"a\", \"b\")", 100000, 5},
      {"t = String(20000, \"a\")", "x = InStr(1, t, \"B\", 1)", 100000, 25},
      {"t = String(20000, \"a\")", "x = UCase(t)", 100000, 25},
      {"Set re = New RegExp: re.Pattern = \"a+b\": t = String(2000, \"a\")", "x = re.Test(t)", 20000, 200},
      // A pattern that scans the rest of the text from every start position
      // counts the time it took.
      {"Set re = New RegExp: re.Pattern = \"(?:a|b)*$\": t = String(2000, \"a\") & \"!\"", "x = re.Test(t)",
       20000, 20},
      // Joining, copying arrays and texts costs by their parts.
      {"a = Split(String(2000, \",\"), \",\")", "x = Join(a, \";\")", 20000, 15},
      {"ReDim a(10000)", "ReDim Preserve a(10000)", 20000, 15},
      {"t = String(20000, \"a\")", "Mid(t, 2, 3) = \"xyz\"", 20000, 200},
      // Reading a text to run it costs by its length.
      {"t = \"Sub Never\" & vbLf & Replace(Space(2000), \" \", \"x = 1:\") & vbLf & \"End Sub\"",
       "ExecuteGlobal t", 100000, 8},
      // So does reading a long date or number text.
      {"t = String(20000, \"1\")", "x = IsDate(t)", 100000, 60},
      {"t = String(300, \"1\")", "x = t + 1", 20000, 30},
  };
  for (const Case &c : cases) {
    Engine e;
    ASSERT_TRUE(e.addCode(u(c.setup))) << c.setup;
    e.setStepBudget(c.budget);
    EXPECT_FALSE(e.addCode(u("n = 0\nDo\n") + u(c.round) + u("\nn = n + 1\nLoop")));
    EXPECT_EQ(e.error().number, tq::vbscript::kErrStepBudget) << c.round;
    EXPECT_LE(e.evalText(u("n")).toInt(), c.maxRounds) << c.round;
  }
  // Patterns that match, or fail without backtracking, stay cheap: far
  // inside the default budget, with room for the time a search is charged on
  // a slow or instrumented build.
  Engine e;
  e.setStepBudget(200000);
  EXPECT_TRUE(e.addCode(u("Set re = New RegExp: re.Pattern = \"^(\\w+\\s?)*$\"\n"
                          "For i = 1 To 100: ok = re.Test(String(30, \"a\")) And Not re.Test(\"!\"): Next")))
      << e.error().number;
  EXPECT_EQ(e.evalText(u("ok")), u("True"));
}

TEST(VbLanguage, MemoryBudgetEndsRunsThatHoardMemory) {
  Engine e;
  e.setMemoryBudget(Engine::kDefaultMemoryBudget);
  // Room enough in steps that each script meets the memory budget first.
  e.setStepBudget(50'000'000);
  const char *scripts[] = {
      "Dim a(9999999)",
      "ReDim a(999999): ReDim b(100)\nFor i = 0 To 100: b(i) = a: Next",
      "Set d = CreateObject(\"Scripting.Dictionary\"): For i = 1 To 100000: d.Add i, i: Next\n"
      "ReDim k(1000): For i = 0 To 1000: k(i) = d.Keys: Next",
      "ReDim a(10000): For i = 0 To 10000: a(i) = Space(200000) & i: Next",
      // A generated program: its tokens and tree take the memory.
      "Execute Replace(Space(2000000), \" \", \"x=1:\")",
      // On Error Resume Next does not swallow it.
      "On Error Resume Next\nReDim a(999999): ReDim b(100)\nFor i = 0 To 100: b(i) = a: Next",
  };
  for (const char *script : scripts) {
    EXPECT_FALSE(e.addCode(u(script))) << script;
    EXPECT_EQ(e.error().number, 7) << script;
    EXPECT_TRUE(e.error().overBudget) << script;
    EXPECT_TRUE(e.addCode(u("a = Empty: b = Empty: k = Empty: d = Empty"))) << e.error().number;
  }
  // The engine goes on with the next run.
  EXPECT_TRUE(e.addCode(u("ReDim a(99999): b = a: c = UBound(b)")));
  EXPECT_EQ(e.evalText(u("c")), u("99999"));
  // The host tells the budgets' errors from a script raising their numbers.
  EXPECT_FALSE(e.addCode(u("Err.Raise 32767")));
  EXPECT_EQ(e.error().number, 32767);
  EXPECT_FALSE(e.error().overBudget);
  EXPECT_FALSE(e.addCode(u("Err.Raise 7")));
  EXPECT_FALSE(e.error().overBudget);
  e.setStepBudget(1000);
  EXPECT_FALSE(e.addCode(u("Do: Loop")));
  EXPECT_TRUE(e.error().overBudget);
}

TEST(VbLanguage, OptionExplicitAppliesToItsText) {
  Engine e;
  EXPECT_FALSE(e.addCode(u("Option Explicit\nDim a\na = 1\nb = 2")));
  EXPECT_EQ(e.error().number, 500);
  EXPECT_EQ(e.error().line, 4);
  ASSERT_TRUE(e.addCode(u("Option Explicit\nSub s()\nDim x\nx = 1\ny = 2\nEnd Sub")));
  EXPECT_FALSE(e.run(u("s")));
  EXPECT_EQ(e.error().line, 5);
  EXPECT_TRUE(e.addCode(u("undeclared = 1"))); // other texts stay free
}

// The bill window's template formula: assignment lines for the element
// values (texts, numbers, dates, Null), then the formula; values are read
// back by evaluating each bracketed name.
TEST(VbLanguage, TemplateFormulaAsTheHostsBuildIt) {
  Engine e;
  const QString prefix = u("[品名]=\"说\"\"明\"\"&vbCrLf&第二行\"\n"
                           "[数量]=3\n[单价]=-2.50\n[合计]=0\n[日期]=#2024-01-31#\n[备注]=Null\n"
                           "[明细.(1,1)]=\"a\"\n[明细.(1,2)]=0\n");
  const QString formula = u("[合计]=[数量]*[单价]\n"
                            "If [数量] > 2 Then [明细.(1,2)]=[数量] & \"件\"\n"
                            "[到期]=DateAdd(\"d\", 30, [日期])\n");
  ASSERT_TRUE(e.addCode(prefix + formula)) << e.error().number << "@" << e.error().line;
  EXPECT_EQ(e.evalText(u("[合计]")), u("-7.5"));
  EXPECT_EQ(e.evalText(u("[品名]")), u("说\"明\"&vbCrLf&第二行"));
  EXPECT_EQ(e.evalText(u("[明细.(1,2)]")), u("3件"));
  EXPECT_EQ(e.evalText(u("[到期]")), u("2024-03-01"));
  EXPECT_EQ(e.evalText(u("[备注]")), u(""));
  EXPECT_EQ(e.evalText(u("[图片]")), u("")); // an element without a variable reads empty
  // Re-adding with new values replaces them; the formula's own variables stay.
  ASSERT_TRUE(e.addCode(u("[数量]=4\n[合计]=[数量]*2\n")));
  EXPECT_EQ(e.evalText(u("[合计] & [到期]")), u("82024-03-01"));
  // Four assignment lines and an error on the formula's second line: line 6.
  EXPECT_FALSE(e.addCode(u("[a]=1\n[b]=2\n[c]=\"x\"\n[d]=0\n[e]=[a]+[b]\n[f]=[a] +* 2\n")));
  EXPECT_EQ(e.error().number, 1023);
  EXPECT_EQ(e.error().line, 6);
  // A run-time error counts the same way.
  EXPECT_FALSE(e.addCode(u("[a]=1\n[c]=\"x\"\n[e]=[a]+1\n[f]=[c]*2\n")));
  EXPECT_EQ(e.error().number, 13);
  EXPECT_EQ(e.error().line, 4);
}
