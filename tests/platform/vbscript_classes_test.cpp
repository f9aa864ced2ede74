// Classes written in scripts: members and their visibility, properties,
// default members, the object's lifetime (Class_Initialize and
// Class_Terminate) and objects travelling through host code.
#include "platform/vbscript/engine.h"
#include "vbscript_print.h"

#include <QObject>
#include <QVariant>
#include <gtest/gtest.h>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

QString u(const char *s) {
  return QString::fromUtf8(s);
}

struct Case {
  const char *script;
  const char *expr;
  const char *result; // "#n" error n of the expression, "#n@l" of the script at line l
};

void checkEach(const char *prelude, std::initializer_list<Case> cases) {
  for (const Case &c : cases) {
    Engine e;
    QString got;
    Value v;
    // A script that fails is reported with its line and the expression is not evaluated; a failing
    // expression gives the error number alone. Cases expecting a script error therefore carry a
    // filler expression.
    if (!e.addCode(*prelude ? u(prelude) + u("\n") + u(c.script) : u(c.script)))
      got = QStringLiteral("#%1@%2").arg(e.error().number).arg(e.error().line);
    else if (!e.eval(u(c.expr), &v))
      got = QStringLiteral("#%1").arg(e.error().number);
    else
      got = v.isNull() ? QStringLiteral("Null") : v.text();
    EXPECT_EQ(got.toStdString(), c.result) << c.script << " | " << c.expr;
  }
}

// A class with every kind of member, used by the cases below (12 lines).
const char *kAccount =
    "Class Account\n"
    " Public Owner, History()\n"
    " Private mAmount\n"
    " Dim Tag\n"
    " Private Sub Class_Initialize() : mAmount = 0 : Owner = \"-\" : ReDim History(0) : End Sub\n"
    " Public Default Property Get Amount() : Amount = mAmount : End Property\n"
    " Public Property Let Amount(v)\n"
    "  If v < 0 Then Exit Property\n"
    "  mAmount = v : Note \"set \" & v\n"
    " End Property\n"
    " Private Sub Note(t) : ReDim Preserve History(UBound(History) + 1) : History(UBound(History)) = t : End "
    "Sub\n"
    " Function Twice() : Twice = Me.Amount * 2 : End Function\n"
    " Property Set Partner(o) : Set Tag = o : End Property\n"
    " Property Get Partner() : Set Partner = Tag : End Property\n"
    "End Class";

// A bill window as the bill form adds it to its engine under "My": its
// elements by control name, CancelCode, and a host method that keeps a
// value the script hands it.
class Element : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Value MEMBER value)

public:
  using QObject::QObject;
  QString value;
};

class BillWindow : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool CancelCode MEMBER cancelCode)
  Q_PROPERTY(QVariant Kept MEMBER kept)

public:
  // The elements are children of the window: it frees them, and findChild can reach them by object
  // name.
  BillWindow() {
    for (const char *name : {"金额_Name", "大写_Name", "备注_Name"}) {
      auto *el = new Element(this);
      el->setObjectName(QString::fromUtf8(name));
    }
  }
  // Gives a null object for a name that no element has.
  Q_INVOKABLE QObject *Controls(const QString &name) const { return findChild<Element *>(name); }
  Q_INVOKABLE void Keep(const QVariant &v) { kept = v; }
  // Dereferences the lookup unchecked, as setText does, so the name must be one of those the
  // constructor creates.
  QString text(const char *name) const { return findChild<Element *>(QString::fromUtf8(name))->value; }
  void setText(const char *name, const QString &v) {
    findChild<Element *>(QString::fromUtf8(name))->value = v;
  }

  // Set by the script and cleared by nothing in this class, so the caller has to reset it before a
  // run.
  bool cancelCode = false;
  // Holds a reference to the script object passed to Keep, so that object lives until this is
  // reset, even if the script has dropped its own variables.
  QVariant kept;
};

// The setter has three outcomes: text that is no number raises error 13, an amount outside 0 < v
// <= 1000000 sets CancelCode and stores nothing, and any other amount is stored. chk is local to
// the procedure, so its Class_Terminate writes the note when the procedure ends, by error or not.
// FormatNumber receives the object itself and reads its default property.
const char *kTemplateCode =
    "Class AmountCheck\n"
    " Private mAmount\n"
    " Public Property Let Amount(v)\n"
    "  If Not IsNumeric(v) Then Err.Raise 13, \"金额\", \"金额不是数字\"\n"
    "  If CDbl(v) <= 0 Or CDbl(v) > 1000000 Then\n"
    "   My.CancelCode = True\n"
    "   Exit Property\n"
    "  End If\n"
    "  mAmount = CDbl(v)\n"
    " End Property\n"
    " Public Default Property Get Amount() : Amount = mAmount : End Property\n"
    " Private Sub Class_Terminate()\n"
    "  My.Controls(\"备注_Name\").Value = \"checked \" & mAmount\n"
    " End Sub\n"
    "End Class\n"
    "Sub 保存前()\n"
    " Dim chk\n"
    " Set chk = New AmountCheck\n"
    " chk.Amount = My.Controls(\"金额_Name\").Value\n"
    " If Not My.CancelCode Then My.Controls(\"大写_Name\").Value = FormatNumber(chk, 2)\n"
    "End Sub\n";

} // namespace

TEST(VbClasses, TemplateCodeWithAClassRunsAgainstTheBillWindow) {
  // For "1234.5" the amount is stored, formatted and noted. For "-3" the setter leaves before
  // storing, so mAmount is still Empty and the note stops after "checked ". For "abc" the raised
  // error ends the procedure before the formatted amount is written, and CancelCode stays false.
  struct Run {
    const char *amount;
    bool ok, cancelled;
    const char *written, *note;
  } runs[] = {
      {"1234.5", true, false, "1,234.50", "checked 1234.5"},
      {"-3", true, true, "", "checked "},
      {"abc", false, false, "", "checked "}, // the error ends the run; the object still terminates
  };
  for (const Run &r : runs) {
    Engine e;
    BillWindow w;
    e.addObject(u("My"), &w);
    w.setText("金额_Name", u(r.amount));
    // As the window's MyCode runs an event: clear CancelCode, add the text, run the procedure.
    w.cancelCode = false;
    // Adding the text only defines the class and the procedure; run does the work, and is skipped
    // if the text was not accepted.
    const bool ok = e.addCode(u(kTemplateCode)) && e.run(u("保存前"));
    EXPECT_EQ(ok, r.ok) << r.amount;
    if (!ok) {
      EXPECT_EQ(e.error().number, 13);
      EXPECT_EQ(e.error().description, u("金额不是数字"));
    }
    EXPECT_EQ(w.cancelCode, r.cancelled) << r.amount;
    EXPECT_EQ(w.text("大写_Name"), u(r.written)) << r.amount;
    EXPECT_EQ(w.text("备注_Name"), u(r.note)) << r.amount;
  }
}

TEST(VbClasses, ObjectsTravelThroughHostCodeAndBack) {
  // Declared outside the engine's block so that it outlives the engine and can still hold a script
  // object afterwards.
  BillWindow w;
  {
    Engine e;
    e.addObject(u("My"), &w);
    // The object must come back from the host as the same object, not a copy, which "back Is c"
    // checks. Clearing both script variables then leaves the host's reference as the last one.
    ASSERT_TRUE(e.addCode(u(kTemplateCode) + u("Set c = New AmountCheck : c.Amount = 5 : My.Keep c\n"
                                               "Set back = My.Kept : same = back Is c : v = back.Amount\n"
                                               "Set c = Nothing : Set back = Nothing")));
    EXPECT_EQ(e.evalText(u("same & v & TypeName(My.Kept)")), u("True5AmountCheck"));
    EXPECT_EQ(w.text("备注_Name"), QString()); // the host still holds it
    w.kept = QVariant();                       // the host lets go: Class_Terminate runs
    EXPECT_EQ(w.text("备注_Name"), u("checked 5"));
    // This second object is still held by both the variable c and the host when the engine goes.
    ASSERT_TRUE(e.addCode(u("Set c = New AmountCheck : c.Amount = 6 : My.Keep c")));
  }
  // Held by the host beyond the engine's end: freed without running script.
  w.kept = QVariant();
  // Had Class_Terminate run for the second object, the note would now read "checked 6".
  EXPECT_EQ(w.text("备注_Name"), u("checked 5"));
}

// Private members answer with error 438, just as missing ones do. Assigning without Set to a
// property that has only Get and Set accessors gives error 450. Plain assignment to a variable
// holding an object replaces the variable's content and does not go through the default property.
TEST(VbClasses, MembersPropertiesAndVisibility) {
  // VarType(a) reads the default value, an Integer 0, hence 2. In "14set 71", Twice gives 14, the
  // first note went to index 1 because Class_Initialize made index 0, and UBound is 1. In "351",
  // two calls of Inc raise x from 1 to 3, ByVal leaves y at 5, and Keep returns 1. In the last
  // case the getter clears g while it runs, yet must still deliver 5, so y is 6; the second pass
  // finds g Is Nothing and skips.
  checkEach(
      kAccount,
      {
          {"Set a = New Account", "a.Owner & a.Amount & TypeName(a) & IsObject(a) & VarType(a)",
           "-0AccountTrue2"},
          {"Set a = New Account : a.Amount = 12.5 : a.Amount = -1", "a.Amount & \",\" & a", "12.5,12.5"},
          {"Set a = New Account : a.Amount = 7", "a.Twice() & a.History(1) & UBound(a.History)", "14set 71"},
          {"Set a = New Account : a = 7", "a", "7"}, // the variable, not the object, changes
          {"Set a = New Account : a.Owner = \"张三\" : a.Tag = 3", "a.Owner & a.Tag", "张三3"},
          {"Set a = New Account", "a.mAmount", "#438"},
          {"Set a = New Account", "a.Note(\"x\")", "#438"},
          {"Set a = New Account : a.mAmount = 1", "1", "#438@16"},
          {"Set a = New Account : Set b = New Account : Set a.Partner = b : b.Amount = 3",
           "a.Partner.Amount & (a.Partner Is b) & (a Is b)", "3TrueFalse"},
          {"Set a = New Account : a.Partner = 1", "1", "#450@16"},
          {"Set a = New Account", "a.NoSuch", "#438"},
          {"Set a = New Nowhere", "1", "#506@16"},
          {"Set a = New Account : Set b = a : b.Amount = 9", "a.Amount", "9"}, // one object
          {"x = (New Account).Twice()", "x", "0"},
          // Arguments go by reference as the method declares.
          {"Class K\n Sub Inc(n) : n = n + 1 : End Sub\n Function Keep(ByVal n) : n = 0 : Keep = 1 : End "
           "Function\n"
           "End Class\nSet k = New K : x = 1 : k.Inc x : Call k.Inc(x) : y = 5 : z = k.Keep(y)",
           "x & y & z", "351"},
          // A default value that drops the last reference to its own object.
          {"Class Gone\n Public Default Property Get V() : Set g = Nothing : V = 5 : End Property\n"
           "End Class\nSet g = New Gone : For i = 1 To 2 : If Not g Is Nothing Then y = g + 1\nNext",
           "y", "6"},
      });
}

TEST(VbClasses, ClassSyntax) {
  checkEach(
      "",
      {
          {"Class C\n Public Default Function F() : F = 1 : End Function\n Public Default Property Get G()\n"
           " End Property\nEnd Class",
           "1", "#1041@3"},
          {"Class C\n Private Default Sub S() : End Sub\nEnd Class", "1", "#1002@2"},
          {"Class C\n Property Let P() : End Property\nEnd Class", "1", "#1002@2"},
          {"Class C\n x = 1\nEnd Class", "1", "#1024@2"},
          {"Class C\n Public x\n", "1", "#1014@3"},
          {"Class C\n Sub S()\n  Exit Property\n End Sub\nEnd Class", "1", "#1039@3"},
          {"Class C\n Property Get P()\n  P = 1 : Exit Property : P = 2\n End Property\nEnd Class\n"
           "Set o = New C",
           "o.P", "1"},
          {"Class Rx : End Class", "TypeName(New RegExp)", "IRegExp2"},
          {"Class C\n Public V\nEnd Class\nClass C\n Public W\nEnd Class\nSet o = New C : o.W = 1", "o.W",
           "1"}, // the last definition wins
      });
}

TEST(VbClasses, InitializeAndTerminateFollowTheLastReference) {
  // The log gets "+" for each object created and "-" with its name for each one ended; "|" marks a
  // point in the script, showing whether an object ended before or after it.
  const char *logClass = "Dim log\n"
                         "Class Item\n"
                         " Public Name, Other\n"
                         " Sub Class_Initialize() : log = log & \"+\" : End Sub\n"
                         " Sub Class_Terminate() : log = log & \"-\" & Name : End Sub\n"
                         "End Class\n"
                         "Function Make(n) : Set Make = New Item : Make.Name = n : End Function";
  // In "+|-a" the object survives the loss of its first reference and ends with the second. In
  // "++-a-b" ending a releases its Other, so b follows. In "++-a" the new object is created before
  // the old one is let go, and b is still held when the log is read.
  checkEach(logClass,
            {
                {"Set a = New Item : a.Name = \"a\" : Set b = a : Set a = Nothing : log = log & \"|\" : Set "
                 "b = Nothing",
                 "log", "+|-a"},
                {"Set a = Make(\"x\") : a = Empty", "log", "+-x"},
                {"Sub S() : Dim t : Set t = Make(\"t\") : End Sub : S : log = log & \"|\"", "log", "+-t|"},
                {"Make(\"tmp\").Name = \"z\"", "log", "+-z"}, // a temporary goes at once
                {"Set a = Make(\"a\") : Set a.Other = Make(\"b\") : Set a = Nothing", "log", "++-a-b"},
                {"Set a = Make(\"a\") : Set a = Make(\"b\")", "log", "++-a"},
                // An error in Class_Terminate ends it alone.
                {"Class Bad\n Sub Class_Terminate() : x = 1 / 0 : log = \"not here\" : End Sub\nEnd Class\n"
                 "Set o = New Bad : Set o = Nothing : log = log & \"after\"",
                 "log", "after"},
            });
  // Objects still held when the engine ends terminate then; a cycle is freed too.
  auto finished = std::make_shared<QStringList>();
  // Collects what Class_Terminate reports while the engine shuts down, when no script variable
  // could be read any more. The list is shared with the test so that it outlasts the engine.
  class Sink : public tq::vbscript::ScriptObject {
  public:
    explicit Sink(std::shared_ptr<QStringList> out) : out_(std::move(out)) {}
    QString typeName() const override { return QStringLiteral("Sink"); }
    // Sink.Add arrives here with its name ignored; value(0) yields a default Value if the call had
    // no argument.
    Value get(const QString &, QVector<Value> &args) override {
      *out_ << args.value(0).text();
      return Value();
    }

  private:
    std::shared_ptr<QStringList> out_;
  };
  // Watches the self-linked object without keeping it alive.
  std::weak_ptr<tq::vbscript::ScriptObject> cycle;
  {
    Engine e;
    e.addObject(u("Sink"), std::make_shared<Sink>(finished));
    // Three situations are left for the engine's end: an object still held by a variable, a pair
    // linked to each other that no variable reaches, and an object that refers to itself.
    ASSERT_TRUE(e.addCode(
        u("Class Node\n Public Name, NextOne\n Sub Class_Terminate() : Sink.Add Name : End Sub\n"
          "End Class\n"
          "Set kept = New Node : kept.Name = \"kept\"\n"
          "Set a = New Node : Set b = New Node : Set a.NextOne = b : Set b.NextOne = a : Set a = Nothing : "
          "Set b = Nothing\n"
          "Set ring = New Node : Set ring.NextOne = ring : ring.Name = \"ring\"")));
    // Declared after the engine and therefore destroyed before it; a strong reference that lasted
    // longer would keep the object alive and the weak pointer from expiring.
    Value ring;
    ASSERT_TRUE(e.eval(u("ring"), &ring));
    cycle = ring.object();
    // The unreachable pair has not terminated either: each still holds the other, so dropping a
    // and b ends neither.
    EXPECT_TRUE(finished->isEmpty());
  }
  EXPECT_TRUE(finished->contains(u("kept")));
  EXPECT_TRUE(cycle.expired());
}

TEST(VbClasses, LongChainsAndRunawayClassesStayWithinLimits) {
  Engine e;
  // Bounds the scripts' work: large enough for the 100000 passes below, and what stops the endless
  // loop at the end.
  e.setStepBudget(6'000'000);
  // A chain of many objects is freed without deep recursion.
  ASSERT_TRUE(e.addCode(
      u("Class N\n Public NextOne\n Sub Class_Terminate() : freed = freed + 1 : End Sub\nEnd Class\n"
        "Dim freed : Set head = Nothing\n"
        "For i = 1 To 100000 : Set n = New N : Set n.NextOne = head : Set head = n : Next\n"
        "Set n = Nothing : Set head = Nothing")))
      << e.error().number;
  // Clearing head drops the only reference to the newest object, which holds the only one to the
  // object before it, and so on down the chain. The count proves that Class_Terminate ran once for
  // each.
  EXPECT_EQ(e.evalText(u("freed")), u("100000"));
  // Endless creation from Class_Initialize ends in an error, not a crash.
  EXPECT_FALSE(
      e.addCode(u("Class Again\n Public Other\n Sub Class_Initialize() : Set Other = New Again : End Sub\n"
                  "End Class\nSet x = New Again")));
  // Each new object creates another before its own Class_Initialize returns, so the nesting runs
  // into error 28, out of stack space.
  EXPECT_EQ(e.error().number, 28);
  EXPECT_FALSE(
      e.addCode(u("Class Spin\n Sub Class_Initialize() : Do : Loop : End Sub\nEnd Class\nSet x = New Spin")));
  // Do : Loop has no exit and does not nest, so here it is the step budget that ends the run, with
  // an error number of its own.
  EXPECT_EQ(e.error().number, 32767);
}

#include "vbscript_classes_test.moc"
