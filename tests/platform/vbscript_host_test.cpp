// Host objects reached from scripts through Qt's meta-object system.
#include "platform/vbscript/engine.h"
#include "vbscript_print.h"

#include <QLineEdit>
#include <QObject>
#include <gtest/gtest.h>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

// Runs scripts against QObjects registered with addObject and checks both sides: the objects' C++
// state, and script values read back through evalText. Window is the root most tests register; it
// owns two Elements, a Grid and a Collection, and the Collection finds the Elements through the
// window's child list. Window also keeps the engine's address, so the engine is created first, and
// a script can re-enter the engine that is running it. Refused scripts are told apart by the
// number in error(), which must be read before the next call replaces it.
QString u(const char *s) {
  return QString::fromUtf8(s);
}

// An element: Value is its default member.
class Element : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Value READ value WRITE setValue)
  Q_PROPERTY(bool Visible MEMBER visible)
  // Declared here, so scripts see it; QObject's own objectName they do not.
  Q_PROPERTY(QString Name READ objectName)
public:
  using QObject::QObject;
  QString value() const { return value_; }
  void setValue(const QString &v) { value_ = v; }
  bool visible = true;

private:
  QString value_;
};

// A grid with a parameterised member CellValue(row, col).
class Grid : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  Q_INVOKABLE QString CellValue(int row, int col) const { return cells_.value(qMakePair(row, col)); }
  // A script's CellValue(1, 2) = "x" arrives here, with the assigned value after the subscripts;
  // reading the cell calls CellValue instead. Both must build the key in the order row, col.
  Q_INVOKABLE void setCellValue(int row, int col, const QString &v) { cells_[qMakePair(row, col)] = v; }

private:
  QMap<QPair<int, int>, QString> cells_;
};

// A collection by name: Item is its default member, For Each walks All.
class Collection : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_CLASSINFO("Enumerator", "All")
public:
  // The collection is itself a child of the owner it searches, so the owner deletes it and both
  // lookups have to leave it out.
  explicit Collection(QObject *owner) : QObject(owner), owner_(owner) {}
  Q_INVOKABLE QObject *Item(const QString &name) const {
    for (QObject *c : owner_->children()) {
      if (c != this && c->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return c;
    }
    // Null reaches a script as Nothing, which is not an error until a member is used on it.
    return nullptr;
  }
  // Counted from All at each call, so it agrees with what For Each visits.
  Q_INVOKABLE int Count() const { return int(All().size()); }
  Q_INVOKABLE QVariantList All() const {
    QVariantList list;
    for (QObject *c : owner_->children()) {
      // The grid and the collection have no object name, so this test leaves just the two
      // elements, in the order they were created.
      if (!c->objectName().isEmpty())
        list << QVariant::fromValue(c);
    }
    return list;
  }

private:
  QObject *owner_;
};

// The window a script sees as My.
class Window : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(bool CancelCode MEMBER cancelCode)
  Q_PROPERTY(QObject *Grid READ grid)
  Q_PROPERTY(QObject *Elements READ elements)
public:
  // The engine is borrowed, while the objects made here are children of the window and go with it.
  // The names set here are the keys scripts use in Controls and Elements.
  explicit Window(Engine *engine) : engine_(engine) {
    auto *amount = new Element(this);
    amount->setObjectName(u("金额_Name"));
    auto *other = new Element(this);
    other->setObjectName(u("品名_Name"));
    // Only this element starts with a value; the other one stays empty, which the For Each test
    // expects to see as "金额_Name=;".
    other->setValue(u("纸"));
    grid_ = new class Grid(this);
    elements_ = new Collection(this);
  }
  QObject *elements() const { return elements_; }
  QString caption() const { return caption_; }
  void setCaption(const QString &c) { caption_ = c; }
  QObject *grid() const { return grid_; }
  // Looks at direct children only and ignores case, so "金额_NAME" finds "金额_Name".
  Q_INVOKABLE QObject *Controls(const QString &name) const {
    for (QObject *c : children()) {
      if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return c;
    }
    return nullptr;
  }
  Q_INVOKABLE int Add(int a, int b) const { return a + b; }
  Q_INVOKABLE qlonglong Wide(qlonglong v) const { return v; }
  Q_INVOKABLE float Single(float v) const { return v; }
  // The default argument lets scripts leave out b: Join("a") gives "a-", Join("a", "b") gives
  // "ab".
  Q_INVOKABLE QString Join(const QString &a, const QString &b = QStringLiteral("-")) const { return a + b; }
  // Adds code to the engine that runs this very script: scripts may call it.
  Q_INVOKABLE bool MyCode(const QString &code, const QString &proc) {
    // Cleared first, so that a True left by an earlier call is not taken for this procedure's
    // answer.
    cancelCode = false;
    // A text that fails to parse is never run, and a failure of either step is reported as True,
    // the same as a cancel.
    if (!engine_->addCode(code) || !engine_->run(proc))
      return true;
    return cancelCode;
  }
  bool cancelCode = false;

private:
  Engine *engine_;
  QString caption_;
  class Grid *grid_;
  Collection *elements_;
};

// A widget of ours on a Qt widget class: its own members, and Qt's below.
class Panel : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Value READ text WRITE setText)
public:
  using QLineEdit::QLineEdit;
  Q_INVOKABLE void Refresh() { ++refreshed; }
  int refreshed = 0;
};

} // namespace

TEST(VbHost, ScriptsSeeOnlyTheMembersTheSystemDeclares) {
  QWidget window;
  window.setWindowTitle(u("票据"));
  auto *panel = new Panel(&window);
  panel->setObjectName(u("panel_Name"));
  panel->setProperty("_q_secret", 1); // Qt's bookkeeping in dynamic properties
  Engine e;
  e.addObject(u("My"), panel);
  e.addObject(u("Plain"), &window); // a Qt class itself: nothing but the container members
  // Its own members, and the container members the system names.
  ASSERT_TRUE(e.addCode(u("My.Value = \"a\": My.Refresh: v = My.Value: My.Visible = False: Plain.SetFocus")))
      << e.error().number;
  EXPECT_EQ(panel->text(), u("a"));
  EXPECT_EQ(panel->refreshed, 1);
  EXPECT_TRUE(panel->isHidden());
  // Every line must parse, since a syntax error would give another number than 438. The names
  // cover Qt's slots, properties and plain methods, and one dynamic property.
  for (const char *script : {"My.close",
                             "My.hide",
                             "My.show",
                             "My.setStyleSheet \"x\"",
                             "My.StyleSheet = \"x\"",
                             "x = My.styleSheet",
                             "My.setWindowTitle \"x\"",
                             "x = My.windowTitle",
                             "x = My.objectName",
                             "My.objectName = \"x\"",
                             "x = My.grab()",
                             "My.deleteLater",
                             "My.update",
                             "x = My.width",
                             "x = My.geometry",
                             "My.enabled = False",
                             "My.setText \"x\"",
                             "My.clear",
                             "x = My.text",
                             "My.selectAll",
                             "x = Plain.windowTitle",
                             "Plain.close",
                             "x = My.[_q_secret]"}) {
    EXPECT_FALSE(e.addCode(u(script))) << script;
    EXPECT_EQ(e.error().number, 438) << script;
  }
  // A refused call must also have had no effect: My.clear or My.setText would show in the text,
  // for example.
  EXPECT_EQ(window.windowTitle(), u("票据"));
  EXPECT_EQ(panel->objectName(), u("panel_Name"));
  EXPECT_EQ(panel->text(), u("a"));
  EXPECT_TRUE(panel->styleSheet().isEmpty());
}

TEST(VbHost, PropertiesMethodsAndDefaultMembers) {
  Engine e;
  Window w(&e);
  e.addObject(u("My"), &w);
  // The number 100 becomes text on its way into the QString property, and .Value + 1 turns it back
  // into the number 101. The parts of r are "x", "100" from the element's default member, "a-" and
  // "ab".
  ASSERT_TRUE(e.addCode(
      u("My.Controls(\"金额_Name\").Value = 100\n"
        "my.CAPTION = \"票据打印 - \" & my.add(2, 3)\n"
        "My.Grid.CellValue(1, 2) = \"x\"\n"
        "r = My.Grid.CellValue(1, 2) & My.Controls(\"金额_NAME\") & My.Join(\"a\") & My.Join(\"a\", \"b\")\n"
        "With My.Controls(\"金额_Name\")\n .Visible = False\n v = .Value + 1\nEnd With\n"
        "Set c = My.Controls(\"金额_Name\")\nsame = c Is My.Controls(\"金额_Name\")\n"
        "none = My.Controls(\"nothing here\") Is Nothing\n")))
      << e.error().number << " line " << e.error().line;
  auto *amount = static_cast<Element *>(w.Controls(u("金额_Name")));
  EXPECT_EQ(amount->value(), u("100"));
  EXPECT_FALSE(amount->visible);
  EXPECT_EQ(w.caption(), u("票据打印 - 5"));
  EXPECT_EQ(e.evalText(u("r")), u("x100a-ab"));
  EXPECT_EQ(e.evalText(u("v")), u("101"));
  EXPECT_EQ(e.evalText(u("same & none")), u("TrueTrue"));
  // The parentheses matter: the sign binds tighter than ^, so -2 ^ 40 would be positive.
  EXPECT_EQ(e.evalText(u("My.Wide(-(2 ^ 40)) & \" \" & My.Single(1.5)")), u("-1099511627776 1.5"));
}

TEST(VbHost, CollectionsByNameAndForEach) {
  Engine e;
  Window w(&e);
  e.addObject(u("My"), &w);
  // The subscript goes to the default member Item, and the bare c in the loop reads the element's
  // default member Value.
  ASSERT_TRUE(e.addCode(u("My.Elements(\"品名_name\").Value = \"布\"\n"
                          "For Each c In My.Elements: s = s & c.Name & \"=\" & c & \";\": Next\n"
                          "n = My.Elements.Count")))
      << e.error().number << " line " << e.error().line;
  EXPECT_EQ(e.evalText(u("s & n")), u("金额_Name=;品名_Name=布;2"));
  // Grid names no Enumerator, so it cannot be walked.
  EXPECT_FALSE(e.addCode(u("For Each c In My.Grid: Next")));
  EXPECT_EQ(e.error().number, 451);
}

TEST(VbHost, MissingMembersAndBadUse) {
  Engine e;
  Window w(&e);
  e.addObject(u("My"), &w);
  // 5 ^ 40 is about 9.1E+27 and -2 ^ 64 is (-2) ^ 64, about +1.8E+19; both pass the qlonglong
  // limit of about 9.2E+18. 1E+300 is beyond a float's 3.4E+38.
  struct Case {
    const char *script;
    int number;
  } cases[] = {
      {"x = My.NoSuchThing", 438},
      {"My.NoSuchThing = 1", 438},
      {"Set My.Grid = Nothing", 438}, // read-only
      {"My.Add 1", 450},
      {"x = My.Add(\"a\", 1)", 13},
      {"x = My.Controls(\"missing\").Value", 91},
      {"x = My", 438}, // the window has no default member
      {"deleteMe = My.deleteLater()", 438},
      // Numbers beyond a host parameter's type overflow instead of wrapping.
      {"x = My.Wide(5 ^ 40)", 6},
      {"x = My.Wide(-2 ^ 64)", 6},
      {"x = My.Single(1E+300)", 6},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(e.addCode(u(c.script))) << c.script;
    EXPECT_EQ(e.error().number, c.number) << c.script;
    EXPECT_EQ(e.error().line, 1) << c.script;
  }
}

TEST(VbHost, ScriptsMayReenterTheEngineThroughTheHost) {
  Engine e;
  Window w(&e);
  e.addObject(u("My"), &w);
  // Template code calls My.MyCode, which adds another text and runs it
  // while the first one is still running.
  ASSERT_TRUE(
      e.addCode(u("Sub BeforeSave()\n"
                  "  inner = My.MyCode(\"Sub Change()\" & vbCrLf & \"My.CancelCode = True\" & vbCrLf & "
                  "\"End Sub\", \"Change\")\n"
                  "  after = \"still running\"\n"
                  "End Sub\nDim inner, after")));
  // Change sets CancelCode during the inner run, so MyCode returns True; the text in after shows
  // that the outer procedure then went on.
  ASSERT_TRUE(e.run(u("BeforeSave")));
  EXPECT_EQ(e.evalText(u("inner & \"/\" & after")), u("True/still running"));
  // A procedure may replace itself through the host while it runs.
  ASSERT_TRUE(e.addCode(u("Sub Again()\n x = My.MyCode(\"Sub Again()\" & vbCrLf & \"End Sub\", \"Again\")\n"
                          " y = \"done\"\nEnd Sub\nDim y")));
  // The inner run calls the new, empty Again, so there is no recursion, while the outer call
  // finishes its old body and sets y.
  ASSERT_TRUE(e.run(u("Again")));
  EXPECT_EQ(e.evalText(u("y")), u("done"));
  // An inner failure is reported to the host method, not to the outer run.
  ASSERT_TRUE(e.addCode(u("Sub Outer()\n failed = My.MyCode(\"x = (\", \"Nothing\")\nEnd Sub\nDim failed")));
  // Must succeed although the inner text had a syntax error: MyCode turned that into a return
  // value.
  ASSERT_TRUE(e.run(u("Outer")));
  EXPECT_EQ(e.evalText(u("failed")), u("True"));
}

TEST(VbHost, ObjectsWithMembersAsGlobalNames) {
  Engine e;
  Window w(&e);
  // The third argument lets scripts use the window's members without a prefix: Caption sets its
  // property and Add calls its method, while r, which is no member, becomes a variable.
  e.addObject(u("Form"), &w, true);
  ASSERT_TRUE(e.addCode(u("Caption = \"x\"\nr = Add(1, 2)")));
  EXPECT_EQ(w.caption(), u("x"));
  EXPECT_EQ(e.evalText(u("r")), u("3"));
}

#include "vbscript_host_test.moc"
