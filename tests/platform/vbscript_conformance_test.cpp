// Snippets whose results VBScript itself fixes: conversions used as
// statements, Null passing through functions, the order in which arguments
// are checked, objects without a value, literal types and the scope of
// top-level Dim. Each snippet stands beside the cases around it.
#include "platform/vbscript/engine.h"

#include <gtest/gtest.h>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

QString u(const char *s) {
  return QString::fromUtf8(s);
}

// A script run first (may be empty), then an expression evaluated in the
// same engine; "#n" stands for error n, "#n@l" for error n on line l of
// the script.
struct Case {
  const char *script;
  const char *expr;
  const char *result;
};

QString outcome(const Case &c) {
  Engine e;
  if (*c.script && !e.addCode(u(c.script)))
    return QStringLiteral("#%1@%2").arg(e.error().number).arg(e.error().line);
  Value v;
  if (!e.eval(u(c.expr), &v))
    return QStringLiteral("#%1").arg(e.error().number);
  return v.isNull() ? QStringLiteral("Null") : v.text();
}

void checkEach(std::initializer_list<Case> cases) {
  for (const Case &c : cases)
    EXPECT_EQ(outcome(c).toStdString(), c.result) << c.script << " | " << c.expr;
}

const char *kErr = "Err.Number";

} // namespace

TEST(VbConformance, ConversionAsStatementReportsItsOwnErrorFirst) {
  checkEach({
      {"On Error Resume Next : Call CBool(\"\")", kErr, "13"},
      {"On Error Resume Next : Call CByte(\"-1\")", kErr, "6"},
      {"On Error Resume Next : Call CInt(32767.5)", kErr, "6"},
      {"On Error Resume Next : CStr(Null)", kErr, "94"},
      {"On Error Resume Next : Call CDate(Null)", kErr, "94"},
      {"On Error Resume Next : Call CLng(1)", kErr, "458"},
      {"On Error Resume Next : Call CCur(\"-1\")", kErr, "458"},
      {"On Error Resume Next : CDbl \"x\"", kErr, "13"},
      {"On Error Resume Next : Call CSng(1E+39)", kErr, "6"},
      {"x = CBool(\"\")", "x", "#13@1"},
      {"x = CByte(\"255\")", "x & TypeName(x)", "255Byte"},
      // An object's default value is converted first, its errors too.
      {"Class V : Public Default Property Get Val : Val = \"\" : End Property : End Class\n"
       "On Error Resume Next : Call CBool(New V)",
       kErr, "13"},
      {"Class V : Public Default Property Get Val : Val = 1 : End Property : End Class\n"
       "On Error Resume Next : Call CBool(New V)",
       kErr, "458"},
  });
}

TEST(VbConformance, NullPassesThroughTheValueWorkedOnNotThroughCountsOrOptions) {
  checkEach({
      {"", "Right(Null, 0)", "Null"},
      {"", "Right(Null, 1)", "Null"},
      {"", "Right(Null, -1)", "#5"},
      {"", "Right(Null, Null)", "#94"},
      {"", "Right(\"abc\", Null)", "#94"},
      {"", "Mid(Null, 2)", "Null"},
      {"", "Mid(Null, 1, Null)", "#94"},
      {"", "Weekday(Null)", "Null"},
      {"", "Weekday(Null, vbSunday)", "Null"},
      {"", "Weekday(Null, -1)", "#5"},
      {"", "Weekday(Null, 8)", "#5"},
      {"", "Weekday(Null, \"a\")", "#13"},
      {"", "Weekday(Null, Null)", "#94"},
      {"", "Weekday(#2024-01-31#, vbMonday)", "3"},
      {"", "DateAdd(\"q\", 1, Null)", "Null"},
      {"", "DateAdd(\"q\", Null, #2024-01-31#)", "#94"},
      {"", "DateAdd(Null, 1, #2024-01-31#)", "#94"},
      {"", "DateAdd(\"q\", 1, #2024-01-31#)", "2024-04-30"},
      // These refuse Null as VBScript does.
      {"", "InStrRev(Null, \"a\")", "#94"},
      {"", "Sgn(Null)", "#94"},
      {"", "Replace(Null, \"a\", \"b\")", "#94"},
  });
}

TEST(VbConformance, ArgumentsAreCheckedInVbscriptsOrder) {
  checkEach({
      {"", "Mid(\"test\", 0, Null)", "#94"},
      {"", "Mid(\"test\", -1, Null)", "#94"},
      {"", "Mid(\"test\", \"a\", Null)", "#94"},
      {"", "Mid(\"test\", Null, 1)", "#94"},
      {"", "Mid(\"test\", \"a\", 1)", "#13"},
      {"", "Mid(\"test\", 0, 1)", "#5"},
      {"", "Mid(\"test\", 2, 2)", "es"},
      {"", "MonthName(\"a\", Null)", "#94"},
      {"", "MonthName(13, Null)", "#94"},
      {"", "MonthName(\"a\")", "#13"},
      {"", "MonthName(13)", "#5"},
  });
}

TEST(VbConformance, ObjectsWithoutADefaultValueAreNeitherDatesNorNumbers) {
  checkEach({
      {"Class C : End Class", "IsDate(New C) & IsNumeric(New C)", "FalseFalse"},
      {"Class C : Public x : End Class : Set c = New C : c.x = 5", "IsNumeric(c) & IsDate(c)", "FalseFalse"},
      {"Class D : Public Default Property Get V : V = \"12\" : End Property : End Class",
       "IsNumeric(New D) & IsDate(New D)", "TrueFalse"},
      {"Class D : Public Default Property Get V : V = \"2024-01-31\" : End Property : End Class",
       "IsNumeric(New D) & IsDate(New D)", "FalseTrue"},
      {"", "IsNumeric(Nothing) & IsDate(Nothing)", "FalseFalse"},
      {"Class C : End Class", "CStr(New C)", "#438"}, // reading its value is still an error
  });
}

TEST(VbConformance, SplitRefusesDatabaseComparison) {
  checkEach({
      {"", "Split(\"abc-def-ghi\", \"-\", -1, 2)", "#5"},
      {"", "Split(\"abc-def-ghi\", \"-\", -1, 3)", "#5"},
      {"", "Join(Split(\"aXbxc\", \"x\", -1, 1), \"|\")", "a|b|c"},
      {"", "Join(Split(\"aXbxc\", \"x\", -1, 0), \"|\")", "aXb|c"},
      {"", "Join(Split(\"abc-def-ghi\", \"-\", 2), \"|\")", "abc|def-ghi"},
  });
}

TEST(VbConformance, HexAndOctalLiteralsTakeTheSmallestTypeThatHoldsThem) {
  checkEach({
      {"", "TypeName(&h10&)", "Integer"},
      {"", "&hFFFF & TypeName(&hFFFF)", "-1Integer"},
      {"", "&hFFFF& & TypeName(&hFFFF&)", "65535Long"},
      {"", "&hffFFffFF& & TypeName(&hffFFffFF&)", "-1Integer"},
      {"", "&hFFFFFFFF & TypeName(&hFFFFFFFF)", "-1Integer"},
      {"", "&h8000 & TypeName(&h8000)", "-32768Integer"},
      {"", "&h8000& & TypeName(&h8000&)", "32768Long"},
      {"", "&h7FFFFFFF & TypeName(&h7FFFFFFF)", "2147483647Long"},
      {"", "&h80000000 & TypeName(&h80000000)", "-2147483648Long"},
      {"", "&o177777 & TypeName(&o177777)", "-1Integer"},
      {"", "&o200000 & TypeName(&o200000)", "65536Long"},
      {"", "&h100000000", "#1031"},
  });
}

TEST(VbConformance, TopLevelDimHoldsFromTheFirstStatement) {
  checkEach({
      {"Option Explicit : hx = 5 : Dim hx", "hx", "5"},
      {"Option Explicit\nr = IsEmpty(later)\nIf False Then\n Dim later\nEnd If\nDim r", "r", "True"},
      {"Option Explicit\nSub S : later = 3 : End Sub\nS\nDim later", "later", "3"},
      {"Option Explicit\nDim a(2)\na(1) = 4", "a(1) & UBound(a)", "42"},
      {"Option Explicit : hx = 5", "hx", "#500@1"},
      // What the text declares is there even when it fails before its Dim.
      {"x = 1 : Err.Raise 5 : Dim late", "1", "#5@1"},
  });
  Engine e;
  EXPECT_FALSE(e.addCode(u("Option Explicit\nErr.Raise 5\nDim late")));
  EXPECT_TRUE(e.addCode(u("Option Explicit\nlate = 7")));
  EXPECT_EQ(e.evalText(u("late")), u("7"));
}

// Arithmetic over whole numbers held in variables keeps VBScript's types:
// an Integer result widens to Long, a Long one to Double, and errors stay
// errors. Each expression runs twice, so that its variables are known the
// second time (the engine takes a shorter way then).
TEST(VbConformance, WholeNumberArithmeticKeepsItsTypes) {
  struct Op {
    const char *x;
    const char *op;
    const char *y;
    const char *result;
  } ops[] = {
      {"CInt(2)", "*", "CInt(3)", "Integer 6"},
      {"32767", "+", "1", "Long 32768"},
      {"CInt(-32768)", "\\", "CInt(-1)", "Long 32768"},
      {"CInt(-32768)", "-", "CInt(1)", "Long -32769"},
      {"2147483647", "+", "1", "Double 2147483648"},
      {"-2147483647", "*", "2", "Double -4294967294"},
      {"CLng(7)", "Mod", "2", "Long 1"},
      {"-7", "Mod", "2", "Integer -1"},
      {"-7", "\\", "2", "Integer -3"},
      {"7", "Mod", "0", "#11"},
      {"7", "\\", "0", "#11"},
      {"5", "<", "3", "Boolean False"},
      {"CLng(5)", "=", "5", "Boolean True"},
      {"5", "+", "\"1\"", "Double 6"},
      {"5", "+", "Empty", "Integer 5"},
      {"5", "+", "Null", "Null "},
  };
  for (const Op &o : ops) {
    const std::string text = std::string("Function F(x, y)\n Dim k, r\n For k = 1 To 2\n  r = TypeName(x ") +
                             o.op + " y) & \" \" & (x " + o.op + " y)\n Next\n F = r\nEnd Function";
    Engine e;
    ASSERT_TRUE(e.addCode(QString::fromStdString(text)));
    Value v;
    const QString call = QStringLiteral("F(%1, %2)").arg(u(o.x), u(o.y));
    const QString got = e.eval(call, &v) ? v.text() : QStringLiteral("#%1").arg(e.error().number);
    EXPECT_EQ(got.toStdString(), o.result) << o.x << " " << o.op << " " << o.y;
  }
}

// Longer whole-number arithmetic, which the engine works out in a shorter
// way once its variables are known, gives what the same arithmetic gives
// over values that come from a call (always the general way): the same
// value, type and error, for values at the edges of each type and for ones
// that are no whole numbers.
TEST(VbConformance, LongWholeNumberArithmeticMatchesTheGeneralWay) {
  const char *expressions[] = {
      "a + b * c",
      "(a - b) \\ c",
      "a Mod b Mod c",
      "a * (b + c) - a \\ (b - c)",
      "((a + 1) * (b + 2)) Mod (c + 3)",
      "a * b * c * 2 * 3",
      "(a * b) + (b * c) + (c * a) = a + b",
      "-a + b * c",
      // more results held at once than the short way keeps
      "a - (b - (c - (a - (b - (c - (a - (b - (c - (a - (b - (c - (a - (b - (c - (a - (b - (c - "
      "a)))))))))))))))))",
  };
  const char *values[] = {"0",           "1",
                          "-1",          "7",
                          "CInt(32767)", "CInt(-32768)",
                          "2147483647",  "CLng(-2147483647) - 1",
                          "CInt(3)",     "1.5",
                          "Empty",       "\"4\"",
                          "Null"};
  for (const char *expr : expressions) {
    const QString direct = u(expr);
    QString called = direct;
    called.replace(QLatin1Char('a'), u("Id(a)"))
        .replace(QLatin1Char('b'), u("Id(b)"))
        .replace(QLatin1Char('c'), u("Id(c)"));
    Engine e;
    // Shown runs each expression twice, into a variable and inside a
    // call, so that the second round finds its variables known.
    ASSERT_TRUE(
        e.addCode(u("Function Id(v)\n Id = v\nEnd Function\n"
                    "Function Shown(a, b, c)\n Dim k, x, r\n On Error Resume Next\n For k = 1 To 2\n"
                    "  Err.Clear\n  x = Empty\n  x = ") +
                  direct + u("\n  r = TypeName(x) & \" \" & x & \" \" & TypeName(") + direct +
                  u(")\n  If Err.Number <> 0 Then r = \"#\" & Err.Number\n Next\n Shown = r\nEnd Function\n"
                    "Function General(a, b, c)\n Dim x\n On Error Resume Next\n x = ") +
                  called + u("\n General = TypeName(x) & \" \" & x & \" \" & TypeName(") + called +
                  u(")\n If Err.Number <> 0 Then General = \"#\" & Err.Number\nEnd Function")))
        << expr << " " << e.error().number;
    for (const char *a : values) {
      for (const char *b : values) {
        for (const char *c : {"2", "-1", "CInt(-1)", "0", "2147483647", "CInt(300)"}) {
          const QString args = QStringLiteral("(%1, %2, %3)").arg(u(a), u(b), u(c));
          EXPECT_EQ(e.evalText(u("Shown") + args), e.evalText(u("General") + args))
              << expr << " " << args.toStdString();
        }
      }
    }
  }
}
