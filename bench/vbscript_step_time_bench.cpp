// Time to the step budget's error: endless template scripts, each built on
// one kind of work (library calls, dates, searches in long texts, regular
// expressions, operators, procedures, objects), run on the default budget.
// Each must end in the budget's error within about a second, whatever the
// mix; the time of one run is the figure.
#include "platform/vbscript/engine.h"

#include <benchmark/benchmark.h>

using tq::vbscript::Engine;

namespace {

// Here the script's failure is the expected result. The loop times everything from creating the
// engine to destroying it, with compiling and running the script in between.
void runToBudget(benchmark::State &state, const QString &script) {
  for (auto _ : state) {
    // Created anew for each run, so that no variables, procedures or spent budget carry over from
    // the run before.
    Engine engine; // the default budgets
    // True means that the script came to its end, which an endless one must not do. SkipWithError
    // only marks the run as failed; the break is still needed to leave the loop.
    if (engine.addCode(script)) {
      state.SkipWithError("the script was not stopped");
      break;
    }
    // A script that stops early on a syntax or run-time error would otherwise show a very short
    // time and pass for a good figure. The error's number and text go into the message, so the
    // faulty shape can be found.
    if (!engine.error().overBudget) {
      state.SkipWithError(qPrintable(
          QStringLiteral("ended in error %1 %2").arg(engine.error().number).arg(engine.error().description)));
      break;
    }
  }
}

// count calls of call, joined by separator, in one statement.
QString repeated(const QString &call, const QString &separator, int count) {
  // The separator stands only between calls: Len(t) three times with " + " gives Len(t) + Len(t) +
  // Len(t). A count of zero gives an empty text.
  QStringList calls;
  for (int i = 0; i < count; ++i)
    calls << call;
  return calls.join(separator);
}

// Ends in a line break, so a shape can append its own lines directly. The text is built once,
// ahead of the endless loop, and holds no "b": a search for one has to go through all 20000
// characters.
const QString kLong = QStringLiteral("t = String(20000, \"a\")\n");
// The pattern a+b cannot match a text of "a" alone, yet each starting place has a run of "a" to
// try. Shapes that need matches set re.Pattern to "a" again before their loop.
const QString kRegExp = QStringLiteral("Set re = New RegExp: re.Global = True: re.Pattern = \"a+b\"\n"
                                       "t = String(2000, \"a\")\n");

// One benchmark: the name it is listed and filtered under, and the script it runs to the budget.
struct Shape {
  const char *name;
  QString script;
};

// Each script is an endless Do loop without a way out, so only an error can end it; a new shape
// must keep to that. Set-up belongs before the Do, or it is repeated in every pass. ErrRaise runs
// under On Error Resume Next, so it also needs the budget's error to get past that statement.
const std::vector<Shape> &shapes() {
  // Some inputs are chosen to make one statement costly. NineHundredCalls makes 900 calls in a
  // single assignment. InStrLongNeedle looks for "b" and 9999 "a" in a text without "b": comparing
  // from the needle's end matches 9999 characters before failing. RegExpUnanchored can retry from
  // each of 2000 places, about two million characters in all, before it matches the empty end
  // after the "!". CompareLong's texts differ only after 20000 equal characters. ExecuteLong
  // defines a Sub of 20000 assignments that is never called, so its time goes into compiling.
  static const std::vector<Shape> all = {
      {"LenLoop", QStringLiteral("t = \"abc\"\nDo: k = k + 1: s = Len(t): Loop")},
      {"Now", QStringLiteral("Do: x = Now: Loop")},
      {"DateAdd", QStringLiteral("Do: x = DateAdd(\"d\", 1, #2024-01-31#): Loop")},
      {"FiftyLenCalls", QStringLiteral("t = \"abc\"\nDo: x = ") +
                            repeated(QStringLiteral("Len(t)"), QStringLiteral(" + "), 50) +
                            QStringLiteral(": Loop")},
      {"NineHundredCalls", QStringLiteral("t = \"abc\"\nDo: x = ") +
                               repeated(QStringLiteral("Len(t)"), QStringLiteral(" + "), 900) +
                               QStringLiteral(": Loop")},
      {"NineHundredArguments", QStringLiteral("t = \"abc\"\nDo: x = Array(") +
                                   repeated(QStringLiteral("Len(t)"), QStringLiteral(", "), 900) +
                                   QStringLiteral("): Loop")},
      {"ReplaceLong", kLong + QStringLiteral("Do: x = Replace(t, \"a\", \"bc\"): Loop")},
      {"ReplaceLongText", kLong + QStringLiteral("Do: x = Replace(t, \"A\", \"b\", 1, -1, 1): Loop")},
      {"ReplaceLongMissing", kLong + QStringLiteral("Do: x = Replace(t, \"b\", \"c\"): Loop")},
      {"RegExpTest", kRegExp + QStringLiteral("Do: x = re.Test(t): Loop")},
      {"RegExpReplace", kRegExp + QStringLiteral("re.Pattern = \"a\"\nDo: x = re.Replace(t, \"b\"): Loop")},
      {"RegExpExecute", kRegExp + QStringLiteral("re.Pattern = \"a\"\nDo: Set m = re.Execute(t): Loop")},
      {"RegExpUnderFirstLimit", QStringLiteral("Set re = New RegExp: re.Pattern = \"^(?:a|b)*$\"\n"
                                               "t = String(2000, \"a\") & \"!\"\nDo: x = re.Test(t): Loop")},
      {"RegExpUnanchored", QStringLiteral("Set re = New RegExp: re.Pattern = \"(?:a|b)*$\"\n"
                                          "t = String(2000, \"a\") & \"!\"\nDo: x = re.Test(t): Loop")},
      {"RegExpUnderSecondLimit",
       QStringLiteral("Set re = New RegExp: re.Pattern = \"^(?:a|b)*$\"\n"
                      "t = String(40000, \"a\") & \"!\"\nDo: x = re.Test(t): Loop")},
      {"InStrLong", kLong + QStringLiteral("Do: x = InStr(t, \"b\"): Loop")},
      {"InStrLongText", kLong + QStringLiteral("Do: x = InStr(1, t, \"B\", 1): Loop")},
      {"InStrLongNeedle",
       kLong + QStringLiteral("u = \"b\" & String(9999, \"a\")\nDo: x = InStr(t, u): Loop")},
      {"InStrLongNeedleText",
       kLong + QStringLiteral("u = \"b\" & String(9999, \"a\")\nDo: x = InStr(1, t, u, 1): Loop")},
      {"InStrRevLongNeedle",
       kLong + QStringLiteral("u = String(9999, \"a\") & \"b\"\nDo: x = InStrRev(t, u): Loop")},
      {"ReplaceLongNeedle",
       kLong + QStringLiteral("u = \"b\" & String(9999, \"a\")\nDo: x = Replace(t, u, \"c\"): Loop")},
      {"DateTextLong", QStringLiteral("t = String(20000, \"1\")\nDo: x = IsDate(t): Loop")},
      {"InStrRevLong", kLong + QStringLiteral("Do: x = InStrRev(t, \"b\"): Loop")},
      {"StrCompLongText", kLong + QStringLiteral("u = t & \"b\"\nDo: x = StrComp(t, u, 1): Loop")},
      {"CompareLong", kLong + QStringLiteral("u = t & \"b\"\nDo: x = t < u: Loop")},
      {"NestedTextCalls",
       kLong + QStringLiteral(
                   "Do: x = UCase(LCase(Trim(Mid(Left(t, 100), 2, 50)))) & Right(Space(3) & x, 4): Loop")},
      {"CaseOfLong", kLong + QStringLiteral("Do: x = UCase(t): x = LCase(t): Loop")},
      {"SplitJoinLong",
       QStringLiteral("t = String(20000, \",\")\nDo: a = Split(t, \",\"): x = Join(a, \";\"): Loop")},
      {"ArrayCopies", QStringLiteral("ReDim a(1000)\nDo: b = a: Loop")},
      {"JoinManyItems",
       QStringLiteral("a = Split(String(20000, \",\"), \",\")\nDo: x = Join(a, \";\"): Loop")},
      {"MidStatementLong", kLong + QStringLiteral("Do: Mid(t, 2, 3) = \"xyz\": Loop")},
      {"ReDimPreserve", QStringLiteral("ReDim a(1000)\nDo: ReDim Preserve a(1000): Loop")},
      {"MidInLoop", kLong + QStringLiteral("Do: For i = 1 To 20000: x = Mid(t, i, 1): Next: Loop")},
      {"StrReverseLong", kLong + QStringLiteral("Do: x = StrReverse(t): Loop")},
      {"FilterLong",
       kLong + QStringLiteral("a = Array(t, t, t, t)\nDo: b = Filter(a, \"b\", True, 1): Loop")},
      {"FormatDateTime", QStringLiteral("Do: x = FormatDateTime(#2024-01-31 10:20:30#, 1): Loop")},
      {"FormatNumber",
       QStringLiteral(
           "Do: x = FormatNumber(1234567.891, 2): x = FormatCurrency(-5.5): x = FormatPercent(0.25): Loop")},
      {"DateParts", QStringLiteral("Do: d = DateSerial(2024, 1, 31): x = DateDiff(\"ww\", d, #2025-03-01#): "
                                   "x = DatePart(\"ww\", d, 2, 2): Loop")},
      {"DateTexts",
       QStringLiteral("Do: x = CDate(\"2024-01-31 10:20\"): x = IsDate(\"31/1/2024\"): x = "
                      "DateValue(\"2024年1月31日\"): x = MonthName(2): x = WeekdayName(3): Loop")},
      {"Conversions", QStringLiteral("Do: x = CStr(1.5): x = CDbl(\"12.5\"): x = CLng(\"7\"): x = Hex(255): "
                                     "x = IsNumeric(\"1e5\"): Loop")},
      {"NumberTextLong", QStringLiteral("t = String(20000, \"1\")\nDo: x = IsNumeric(t): Loop")},
      {"Maths",
       QStringLiteral(
           "Do: x = Sqr(2) + Sin(1) * Exp(1) - Log(3) / Atn(1) + Round(2.555, 2) + Int(-1.5) + Rnd: Loop")},
      {"FloatOperators",
       QStringLiteral("x = 1.5\nDo: y = x * 2.5 + x / 3 - x ^ 2 + (x Mod 3) - x \\ 2 + -x: Loop")},
      {"TextOperators",
       QStringLiteral("s = \"abc\"\nDo: y = s & s & s: z = s = y: w = s <> y And Not z Or s > y: Loop")},
      {"ConcatLong", kLong + QStringLiteral("Do: x = t & \"b\": Loop")},
      {"SpaceLong", QStringLiteral("Do: x = Space(20000): x = String(20000, 65): Loop")},
      {"ChrAsc", QStringLiteral("Do: x = Chr(65) & ChrW(20013): y = Asc(\"a\") + AscW(\"中\"): Loop")},
      {"EscapeLong", QStringLiteral("t = String(20000, \"中\")\nDo: x = Escape(t): y = Unescape(x): Loop")},
      {"TrimLong", QStringLiteral("t = Space(20000)\nDo: x = Trim(t): x = LTrim(t): Loop")},
      {"ProcedureCalls", QStringLiteral("Function f(a, b): f = a: End Function\nDo: x = f(1, 2): Loop")},
      {"NewObjects", QStringLiteral("Class C: Public v: End Class\nDo: Set o = New C: o.v = 1: Loop")},
      {"Dictionary", QStringLiteral("Set d = CreateObject(\"Scripting.Dictionary\")\nDo: i = i + 1: d(i Mod "
                                    "100) = i: x = d.Exists(5): Loop")},
      {"DictionaryGrowing", QStringLiteral("Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                           "Do: k = k + 1: d(CStr(k)) = k: Loop")},
      {"DictionaryAdding", QStringLiteral("Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                          "Do: k = k + 1: d.Add k, k: Loop")},
      {"CreateObject", QStringLiteral("Do: Set d = CreateObject(\"Scripting.Dictionary\"): Loop")},
      {"Eval", QStringLiteral("Do: x = Eval(\"1 + 2 * 3\"): Loop")},
      {"ExecuteLong",
       QStringLiteral(
           "t = \"Sub Never\" & vbLf & Replace(Space(20000), \" \", \"x = 1:\") & vbLf & \"End Sub\"\n"
           "Do: ExecuteGlobal t: Loop")},
      {"ErrRaise", QStringLiteral("On Error Resume Next\nDo: Err.Raise 5: Err.Clear: Loop")},
      {"TypeChecks",
       QStringLiteral("Do: x = TypeName(x) & VarType(x) & IsArray(x) & IsEmpty(x) & IsObject(x): Loop")},
      {"ArrayBuiltins",
       QStringLiteral("Do: a = Array(1, 2, 3, 4, 5, 6, 7, 8): x = UBound(a) + LBound(a): Loop")},
      {"SelectCase",
       QStringLiteral(
           "Do: i = i + 1: Select Case i Mod 7: Case 1, 2, 3: x = 1: Case Else: x = 2: End Select: Loop")},
      {"Timer", QStringLiteral("Do: x = Timer + Year(Date) + Hour(Time): Loop")},
  };
  // The list is built on the first call and lives until the program ends, so the reference stays
  // valid for the caller's loop.
  return all;
}

} // namespace

int main(int argc, char **argv) {
  // Registered at run time because the shapes are data, and before the run starts, or they would
  // not be found. The script is copied into the benchmark. A single iteration is enough, as one
  // run already lasts until the budget is spent; left to itself the library would choose the
  // number of repeats.
  for (const Shape &s : shapes())
    benchmark::RegisterBenchmark(s.name, runToBudget, s.script)->Unit(benchmark::kMillisecond)->Iterations(1);
  // Takes the library's own flags out of argv, so the check that follows sees only what it did not
  // recognise. Swapping the two would reject valid flags such as a filter.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // Runs the shapes that the filter lets through, one after another in this process. A shape that
  // fails its check is reported as an error and the rest still run; the exit code stays 0, so
  // failures must be read from the report.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
