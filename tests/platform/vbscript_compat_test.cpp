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

QString u(const char *s) {
  return QString::fromUtf8(s);
}

// A script run first (may be empty), then an expression evaluated in the
// same engine; "#n" stands for error n, "#n@l" for error n on line l of the
// script.
struct Case {
  const char *script;
  const char *expr;
  const char *result;
};

QString outcome(Engine &e, const Case &c) {
  if (*c.script && !e.addCode(u(c.script)))
    return QStringLiteral("#%1@%2").arg(e.error().number).arg(e.error().line);
  Value v;
  if (!e.eval(u(c.expr), &v))
    return QStringLiteral("#%1").arg(e.error().number);
  return v.isNull() ? QStringLiteral("Null") : v.text();
}

// Each case in a fresh engine.
void checkEach(std::initializer_list<Case> cases) {
  for (const Case &c : cases) {
    Engine e;
    EXPECT_EQ(outcome(e, c), u(c.result)) << c.script << " | " << c.expr;
  }
}

} // namespace

TEST(VbCompat, MidStatementGetRefEscapeAndEngineFacts) {
  tq::test::ScriptedUi ui;
  ui.setNow(QDateTime(QDate(2024, 1, 31), QTime(1, 2, 3, 450)));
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
