/*
 * Checks how elements are created by class name and how their properties survive being stored. The
 * registry turns a kind into a class name and a full class name into a widget on a given canvas.
 * The persistence tests write an element into a property bag, turn the bag into bytes and read
 * them into a second element, where a property missing from the bag has to come back as its
 * default.
 */
#include "elements/element_registry.h"
#include "elements/property_bag.h"
#include "fake_element.h"

#include <QMetaObject>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::FakeElement;

TEST(ElementRegistry, KindsMapToTheirClasses) {
  // An empty class name marks a kind that the registry has no element class for.
  struct Case {
    const char *kind;
    const char *cls;
  } cases[] = {
      {"编辑框", "STextBox"},
      {"下拉框", "SComboBox"},
      {"日期", "SDateBox"},
      {"金额明细", "SMoney"},
      {"图片", "SImage"},
      {"二维码", "SCode"},
      {"检查框", "SCheckBox"},
      {"间隔框", "SSpace"},
      {"标签", "SLabel"},
      {"表格", "SGrid"},
      {"直线", ""},
      {"矩形", ""},
      {"按钮", ""},
      {"其它", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ElementRegistry::classForKind(QString::fromUtf8(c.kind)), QString::fromUtf8(c.cls)) << c.kind;
  EXPECT_EQ(ElementRegistry::fullClassName("STextBox"), "TalvorQuorvex.STextBox");
}

TEST(ElementRegistry, CreatesEveryRegisteredClassByFullNameAndNamesIt) {
  QWidget canvas;
  ElementRegistry &reg = ElementRegistry::instance();
  // The registry is shared by the whole program, so the entry is removed again before the loop
  // below. That loop compares each registered name with the real class name, and FakeElement would
  // not match SFakeElement.
  reg.add("SFakeElement", [](QWidget *c) -> Element * { return new FakeElement(c); });

  Element *e = reg.create("TalvorQuorvex.SFakeElement", &canvas, ElementRegistry::controlNameFor("金额"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->parentWidget(), &canvas);
  EXPECT_EQ(e->objectName(), "金额_Name");
  EXPECT_EQ(ElementRegistry::elementNameOf(e->objectName()), "金额");
  EXPECT_NE(qobject_cast<FakeElement *>(e), nullptr);
  // Class names match in any letter case, but the prefix is required: a wrong or absent one gives
  // null, just like an unknown class.
  EXPECT_NE(reg.create("talvorquorvex.sfakeelement", &canvas, "x"), nullptr);

  EXPECT_EQ(reg.create("TalvorQuorvex.SNoSuchClass", &canvas, "x"), nullptr);
  EXPECT_EQ(reg.create("Other.SFakeElement", &canvas, "x"), nullptr);
  EXPECT_EQ(reg.create("SFakeElement", &canvas, "x"), nullptr);
  reg.remove("SFakeElement");

  // Every element class linked into this program creates itself by its name.
  for (const QString &cls : reg.classNames()) {
    Element *made = reg.create(ElementRegistry::fullClassName(cls), &canvas, "n_Name");
    ASSERT_NE(made, nullptr) << cls.toStdString();
    // Qt reports the class name with its namespaces, so only the last part is compared.
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()).section("::", -1), cls);
  }
}

TEST(ElementPersistence, RoundTripLeavesDefaultsOut) {
  QWidget window;
  FakeElement a(&window);
  a.setBorderColor(0x00FF00);
  a.setValue("壹佰元整");
  a.setStatus(1);
  a.setPrtFont(Element::defaultPrtFont()); // set, but to its default
  PropertyBag bag;
  a.WriteProperties(bag);
  EXPECT_EQ(bag.keys(), (QStringList{"BorderColor", "Status", "Value"}));

  const PropertyBag stored = PropertyBag::fromBytes(bag.toBytes());
  FakeElement b(&window);
  b.ReadProperties(stored);
  EXPECT_EQ(b.BorderColor(), 0x00FF00);
  EXPECT_EQ(b.Value(), "壹佰元整");
  EXPECT_EQ(b.Status(), 1);
  EXPECT_EQ(b.BorderStyle(), 1);
}

TEST(ElementPersistence, EmptySetGivesTheInitialState) {
  QWidget window;
  QFont windowFont("Liberation Serif", 13);
  // Set before the element is created, since the window's font is what an element without a stored
  // font must return to.
  window.setFont(windowFont);
  FakeElement e(&window);
  e.setBorderStyle(0);
  e.setBorderColor(1);
  e.setPrtFont("Name=黑体,Size=12");
  e.setStatus(1);
  e.setElementFont(QFont("Liberation Sans", 20));
  // Reading an empty bag has to reset every property changed above, not leave it as it was.
  e.ReadProperties(PropertyBag());
  EXPECT_EQ(e.BorderStyle(), 1);
  EXPECT_EQ(e.BorderColor(), 14001492);
  EXPECT_EQ(e.PrtFont(), Element::defaultPrtFont());
  EXPECT_EQ(e.Status(), 0);
  EXPECT_EQ(e.Font().family(), windowFont.family());
  EXPECT_EQ(e.Font().pointSize(), 13);

  // A non-default font survives the stored form.
  e.setElementFont(QFont("Liberation Sans", 20));
  PropertyBag bag;
  e.WriteProperties(bag);
  FakeElement f(&window);
  f.ReadProperties(PropertyBag::fromBytes(bag.toBytes()));
  EXPECT_EQ(f.Font().pointSize(), 20);
  // Damaged bytes read as an empty set.
  EXPECT_TRUE(PropertyBag::fromBytes("garbage").isEmpty());
}

} // namespace
} // namespace tq
