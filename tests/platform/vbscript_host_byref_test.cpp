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
