// Scripts that build long chains of containers or copy arrays of arrays
// over and over: the program must survive freeing them, and the budgets
// must end them in time.
#include "platform/vbscript/engine.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using tq::vbscript::Engine;

namespace {

QString u(const char *s) {
  return QString::fromUtf8(s);
}

// The wall-clock bound of a run that must end in its budget: the sanitizer
// build (unoptimised, every access checked) runs scripts about twenty times
// slower, and more on a loaded machine, so it gets more room. A run that
// went quadratic would still overrun it by orders of magnitude.
qint64 timeBound(qint64 ms) {
#if defined(__SANITIZE_ADDRESS__)
  return ms * 25;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return ms * 25;
#endif
#endif
  return ms;
}

// Runs the script in an engine and frees the engine, in a child process:
// a crash (stack overflow) shows as the child not ending normally.
void runAndFree(const char *script, qint64 memoryBudget) {
  {
    Engine e;
    if (memoryBudget > 0)
      e.setMemoryBudget(memoryBudget);
    e.addCode(u(script));  // may end in the memory budget; freeing must still work
    e.addCode(u("x = 1")); // the engine goes on
  }
  std::exit(0);
}

} // namespace

TEST(VbDeepStructuresDeathTest, LongChainsOfContainersAreFreedWithoutCrashing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *script;
    qint64 memoryBudget; // 0: the default
  } cases[] = {
      // Each dictionary holds the one before; the chain is let go at once.
      {"For i = 1 To 130000\n Set d = CreateObject(\"Scripting.Dictionary\")\n d.Add \"prev\", p\n"
       " Set p = d\nNext\nSet d = Nothing\nSet p = Nothing",
       0},
      // The same chain, kept until the engine ends.
      {"For i = 1 To 130000\n Set d = CreateObject(\"Scripting.Dictionary\")\n d.Add \"prev\", p\n"
       " Set p = d\nNext",
       0},
      // The memory budget stops the building; the engine frees what is there.
      {"For i = 1 To 1000000\n Set d = CreateObject(\"Scripting.Dictionary\")\n d.Add \"prev\", p\n"
       " Set p = d\nNext",
       qint64(32) << 20},
      // Arrays and dictionaries holding each other by turns; keys too.
      {"For i = 1 To 100000\n Set d = CreateObject(\"Scripting.Dictionary\")\n d.Add 1, a\n a = "
       "Array(d)\nNext\n"
       "a = Empty",
       0},
      {"For i = 1 To 100000\n Set d = CreateObject(\"Scripting.Dictionary\")\n d.Add p, 1\n Set p = d\nNext\n"
       "Set p = Nothing",
       0},
      // Objects of a class holding arrays that hold the one before.
      {"Class Link\n Public Items\nEnd Class\nFor i = 1 To 100000\n Set n = New Link\n n.Items = Array(p)\n"
       " Set p = n\nNext\nSet n = Nothing\nSet p = Nothing",
       0},
  };
  for (const Case &c : cases)
    EXPECT_EXIT(runAndFree(c.script, c.memoryBudget), ::testing::ExitedWithCode(0), "") << c.script;
}

// Each copy counts every level it copies: arrays nested ever deeper and
// copied at every round end in the step budget within about a second.
TEST(VbDeepStructures, CopiesOfNestedArraysCountEveryLevel) {
  const char *scripts[] = {
      "x = Empty\nFor i = 1 To 100000\n x = Array(x)\nNext",
      "x = Empty\nFor i = 1 To 100000\n ReDim y(0)\n y(0) = x\n x = y\nNext",
      "Function Wrap(ByVal v)\n Wrap = Array(v)\nEnd Function\nx = Empty\nFor i = 1 To 100000\n x = "
      "Wrap(x)\nNext",
      "Set d = CreateObject(\"Scripting.Dictionary\")\nd(\"k\") = Empty\n"
      "For i = 1 To 100000\n d(\"k\") = Array(d(\"k\"))\nNext",
  };
  for (const char *script : scripts) {
    Engine e; // the default budgets
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(e.addCode(u(script))) << script;
    EXPECT_EQ(e.error().number, tq::vbscript::kErrStepBudget) << script;
    EXPECT_TRUE(e.error().overBudget) << script;
    EXPECT_LT(t.elapsed(), timeBound(5000)) << script;
  }
  // Copies of ordinary nested arrays still work and stay independent.
  Engine e;
  ASSERT_TRUE(e.addCode(u("a = Array(1, Array(2, Array(3)))\nb = a\nc = b(1)\nc(0) = 9\n"
                          "r = a(1)(0) & b(1)(0) & c(0) & b(1)(1)(0)")))
      << e.error().number;
  EXPECT_EQ(e.evalText(u("r")), u("2293"));
}
