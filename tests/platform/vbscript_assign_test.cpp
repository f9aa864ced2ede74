// Values handed to the engine with a text to run over them must behave as
// the assignment lines they stand for: same types, same errors, same lines.
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"
#include "vbscript_print.h"

#include <gtest/gtest.h>

using tq::vbscript::Engine;
using tq::vbscript::numberLiteral;
using tq::vbscript::stringLiteral;
using tq::vbscript::Value;

namespace {

QString u(const char *s) {
  return QString::fromUtf8(s);
}

// What a variable holds after the run, with its type.
QString held(Engine &e, const QString &var) {
  return e.evalText(u("TypeName(") + var + u(") & \":\" & ") + var);
}

struct Case {
  const char *value;
  bool number;
};

TEST(VbAssignThenRun, ValuesBehaveAsTheLiteralsTheyStandFor) {
  const Case cases[] = {{"0", true},    {"12", true},     {"32767", true},     {"32768", true},
                        {"-5", true},   {"-32768", true}, {"-40000", true},    {"2147483648", true},
                        {"1.50", true}, {"-0.0", true},   {"5.", true},        {".5", true},
                        {"007", true},  {"a\"b", false},  {"x\r\ny\t", false}, {"", false}};
  const QString formula = u("[总]=[值] & \"|\" & TypeName([值])\n");
  Engine kept;
  for (const Case &c : cases) {
    const QString value = u(c.value);
    Engine written;
    ASSERT_TRUE(written.addCode(u("[值]=") + (c.number ? value : stringLiteral(value)) + u("\n") + formula))
        << c.value;
    const QVector<QPair<QString, Value>> values{{u("值"), c.number ? numberLiteral(value) : Value(value)}};
    // One engine for all cases: the text is kept, the values are new.
    ASSERT_TRUE(kept.assignThenAddCode(values, formula)) << c.value;
    EXPECT_EQ(held(kept, u("[值]")), held(written, u("[值]"))) << c.value;
    EXPECT_EQ(held(kept, u("[总]")), held(written, u("[总]"))) << c.value;
  }
}

TEST(VbAssignThenRun, ErrorsCountLinesAfterTheAssignments) {
  const QVector<QPair<QString, Value>> values{{u("a"), Value(u("1"))}, {u("b"), Value(u("2"))}};
  const QString prefix = u("[a]=\"1\"\n[b]=\"2\"\n");
  const QString texts[] = {u("[c]=1\n[c]=1/0\n"), u("[c]=1\nIf Then\n"), u("[c]=(1\n")};
  for (const QString &text : texts) {
    Engine written, kept;
    ASSERT_FALSE(written.addCode(prefix + text));
    const auto expected = written.error();
    for (int round = 0; round < 2; ++round) { // parsed, then kept
      ASSERT_FALSE(kept.assignThenAddCode(values, text));
      EXPECT_EQ(kept.error().number, expected.number) << text.toStdString();
      EXPECT_EQ(kept.error().line, expected.line) << text.toStdString();
      // A syntax error runs nothing, not even the assignments.
      EXPECT_EQ(kept.evalText(u("IsEmpty([a])")), written.evalText(u("IsEmpty([a])"))) << text.toStdString();
    }
  }
}

TEST(VbAssignThenRun, TheTextsDeclarationsAndProceduresHoldForTheAssignments) {
  // Option Explicit anywhere in the text binds the assignment line too, its
  // Dim declares the name first, its procedures are defined before it runs.
  const QString texts[] = {u("Option Explicit\n[b]=2\n"), u("Option Explicit\nDim a, b\n[b]=a\n"),
                           u("Function a()\na=7\nEnd Function\n[b]=1\n")};
  for (const QString &text : texts) {
    Engine written, kept;
    const bool ok = written.addCode(u("[a]=1\n") + text);
    const auto expected = written.error();
    EXPECT_EQ(kept.assignThenAddCode({{u("a"), Value::integer(1)}}, text), ok) << text.toStdString();
    EXPECT_EQ(kept.error().number, expected.number) << text.toStdString();
    EXPECT_EQ(kept.error().line, expected.line) << text.toStdString();
    EXPECT_EQ(held(kept, u("[b]")), held(written, u("[b]"))) << text.toStdString();
  }
}

TEST(VbAssignThenRun, OneBudgetCoversTheAssignmentsAndTheText) {
  Engine budget;
  budget.setStepBudget(50);
  QVector<QPair<QString, Value>> many;
  for (int i = 0; i < 100; ++i)
    many.append({u("v%1").arg(i), Value(i)});
  EXPECT_FALSE(budget.assignThenAddCode(many, u("[x]=1\n")));
  EXPECT_TRUE(budget.error().overBudget);
}

TEST(VbAssignThenRun, AVariableKeptForReadingBackReadsAsItsBracketedName) {
  // Before the variable exists its name may mean a function; objects and
  // arrays read as the expression does; a second engine has its own.
  Engine e, other;
  Engine::Global len(u("Len")), v(u("值")), dict(u("字典")), list(u("表"));
  bool ok = true;
  e.globalText(len, &ok);
  EXPECT_FALSE(ok) << "Len without its argument";
  ASSERT_TRUE(
      e.addCode(u("[Len]=5\n[值]=Null\nSet [字典]=CreateObject(\"Scripting.Dictionary\")\n[表]=Array(1)")));
  const QString texts[] = {u("[值]=Null"), u("[值]=Empty"), u("[值]=1.5"), u("[值]=\"甲\""),
                           u("[值]=#2024-05-01#")};
  for (const QString &text : texts) {
    ASSERT_TRUE(e.addCode(text));
    EXPECT_EQ(e.globalText(v, &ok), e.evalText(u("[值]"))) << text.toStdString();
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(e.globalText(len), u("5"));
  ASSERT_FALSE(e.addCode(u("[值]=\"丙\"\nErr.Raise 5")));
  EXPECT_EQ(e.globalText(v, &ok), u("丙"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(e.error().number, 0) << "a text read back is a call that succeeded";
  ASSERT_TRUE(e.addCode(u("[值]=#2024-05-01#")));
  for (Engine::Global *g : {&dict, &list}) {
    bool evalOk = true;
    const QString expected = e.evalText(u("[") + g->name() + u("]"), &evalOk);
    EXPECT_EQ(e.globalText(*g, &ok), expected);
    EXPECT_EQ(ok, evalOk);
  }
  ASSERT_TRUE(other.addCode(u("[值]=\"乙\"")));
  EXPECT_EQ(other.globalText(v), u("乙"));
  EXPECT_EQ(e.globalText(v), u("2024-05-01"));
}

} // namespace
