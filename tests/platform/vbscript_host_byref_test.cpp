// Host members that hand values back through by-reference parameters, and
// host members that refuse a call with a script error.
#include "platform/vbscript/engine.h"
#include "platform/vbscript/qobject_bridge.h"
#include "vbscript_print.h"

#include <QObject>
#include <gtest/gtest.h>

using tq::vbscript::Engine;

namespace {

class Host : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Level READ level WRITE setLevel)
public:
  using QObject::QObject;
  Q_INVOKABLE QVariant Twice(QVariant &v) {
    v = v.toString() + v.toString();
    return v;
  }
  Q_INVOKABLE void Upper(QString &s, const QString &keep) { s = s.toUpper() + keep; }
  Q_INVOKABLE int Checked(int n, QVariant &out) {
    if (n < 0) {
      tq::vbscript::raiseHostError(5);
      out = QStringLiteral("changed anyway");
      return 0;
    }
    out = n * 2;
    return n;
  }
  int level() const { return level_; }
  void setLevel(int v) {
    level_ = v;
    if (v > 9)
      tq::vbscript::raiseHostError(380, QStringLiteral("无效的属性值"));
  }

private:
  int level_ = 0;
};

TEST(ScriptHostByRef, ReferenceParametersWriteBack) {
  Host host;
  Engine e;
  e.addObject("H", &host);
  ASSERT_TRUE(e.executeStatement("a = \"ab\" : r = H.Twice(a)")) << qPrintable(e.error().description);
  EXPECT_EQ(e.evalText("a & \"|\" & r"), "abab|abab");
  ASSERT_TRUE(e.executeStatement("s = \"x\" : k = \"y\" : H.Upper s, k"));
  EXPECT_EQ(e.evalText("s & \"|\" & k"), "Xy|y");
  // A value that is no variable takes nothing back, and nothing fails.
  ASSERT_TRUE(e.executeStatement("r = H.Twice(\"lit\") & H.Twice(a & \"\")"));
  EXPECT_EQ(e.evalText("r & \"|\" & a"), "litlitabababab|abab");
}

// An array element passed to a host member takes back what the member
// wrote, as a variable does; in statements and in expressions, in
// procedures and in the global code.
TEST(ScriptHostByRef, ArrayElementsWriteBackAsVariablesDo) {
  Host host;
  Engine e;
  e.addObject("H", &host);
  struct Case {
    const char *script;
    const char *expr;
    const char *result;
  } cases[] = {
      {"a = Array(\"6\", \"7\") : r = H.Twice(a(1))", "a(0) & a(1) & \"|\" & r", "677|77"},
      {"a = Array(\"p\", \"q\") : H.Upper a(0), a(1)", "a(0) & a(1)", "Pqq"},
      {"ReDim m(1, 1) : m(1, 0) = \"z\" : i = 1 : H.Upper m(i, 0), \"!\"", "m(1, 0) & m(0, 0)", "Z!"},
      {"out = Empty\nSub S()\n Dim b(2)\n b(2) = \"k\"\n x = H.Twice(b(2))\n out = b(2)\nEnd Sub\nS", "out",
       "kk"},
      // A refused call hands nothing back to an element either.
      {"a = Array(\"kept\") : On Error Resume Next : n = H.Checked(-1, a(0))", "a(0)", "kept"},
      // The subscripts are read once.
      {"n = 0 : Function Next1() : n = n + 1 : Next1 = 0 : End Function\n"
       "a = Array(\"u\") : H.Upper a(Next1()), \"\"",
       "a(0) & n", "U1"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(e.executeStatement(c.script)) << c.script << " " << qPrintable(e.error().description);
    EXPECT_EQ(e.evalText(c.expr), QString::fromUtf8(c.result)) << c.script;
  }
}

TEST(ScriptHostByRef, HostRefusalsAreScriptErrors) {
  Host host;
  Engine e;
  e.addObject("H", &host);
  ASSERT_TRUE(e.executeStatement("o = \"kept\""));
  EXPECT_FALSE(e.executeStatement("n = H.Checked(-1, o)"));
  EXPECT_EQ(e.error().number, 5);
  EXPECT_EQ(e.evalText("o"), "kept"); // a refused call hands nothing back
  EXPECT_FALSE(e.executeStatement("H.Level = 12"));
  EXPECT_EQ(e.error().number, 380);
  EXPECT_EQ(e.error().description, QString::fromUtf8("无效的属性值"));
  // Caught like any error; the next call starts clean.
  ASSERT_TRUE(e.executeStatement(
      "On Error Resume Next : H.Level = 11 : x = Err.Number : Err.Clear : n = H.Checked(4, o)"));
  EXPECT_EQ(e.evalText("x & \"|\" & n & \"|\" & o"), "380|4|8");
  // Outside a script call a refusal goes nowhere.
  host.setLevel(20);
  ASSERT_TRUE(e.executeStatement("H.Level = 3"));
}

} // namespace

#include "vbscript_host_byref_test.moc"
