// The Tab key stroke that windows send before they save: the focused text
// field commits its edited value and the focus moves on.
#include "elements/element.h"
#include "elements/element_registry.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(SendKeyStrokeOnElements, TabCommitsTheEditedTextFieldBeforeItReturns) {
  ASSERT_TRUE(ElementRegistry::instance().has(QStringLiteral("STextBox")))
      << "STextBox is missing from the element library";
  QWidget window;
  window.resize(300, 120);
  Element *field = ElementRegistry::instance().create(QStringLiteral("TalvorQuorvex.STextBox"), &window,
                                                      QStringLiteral("Amount"));
  ASSERT_NE(field, nullptr);
  field->setStatus(1);
  field->Move(10, 10, 200, 25);
  auto *next = new QLineEdit(&window);
  next->setGeometry(10, 60, 200, 25);
  QStringList lostFocus;
  QObject::connect(field, &Element::ObjectEvent, [&](const QString &name, QVariantList &) {
    if (name == QLatin1String("CtlLostFocus"))
      lostFocus << field->property("Value").toString();
  });
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto *edit = field->findChild<QPlainTextEdit *>();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("1234"));
  EXPECT_EQ(field->property("Value").toString(), QString()); // not yet committed

  SendKeyStroke(9, false);
  EXPECT_EQ(field->property("Value").toString(), QStringLiteral("1234"));
  EXPECT_EQ(lostFocus, QStringList{QStringLiteral("1234")}); // the lost-focus handling ran, after the commit
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_FALSE(edit->toPlainText().contains(QLatin1Char('\t')));
}

} // namespace
} // namespace tq
