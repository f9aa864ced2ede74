#pragma once

#include "elements/text/combo_box.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

// A host window with one drop-down list in fill-in mode and a plain line
// edit to take the focus away, shown and active; every event the element
// raises is recorded by name (the noisy hover and move events apart).
class ComboFixture : public ::testing::Test {
protected:
  void SetUp() override { build(QPoint(100, 100)); }

  // With fieldFirst a line edit is made before the list; it takes the focus
  // as the window comes up, and the list stays idle until used.
  void build(const QPoint &at, bool fieldFirst = false) {
    host = std::make_unique<QWidget>();
    host->setGeometry(at.x(), at.y(), 320, 80);
    if (fieldFirst) {
      first = new QLineEdit(host.get());
      first->setGeometry(220, 10, 90, 22);
    }
    combo = new SComboBox(host.get());
    combo->setObjectName(QStringLiteral("Box_Name"));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(9);
    combo->setStatus(1);
    combo->setElementFont(f);
    combo->Move(10, 10, 200, 24);
    other = new QLineEdit(host.get());
    other->setGeometry(10, 45, 100, 22);
    QObject::connect(combo, &Element::ObjectEvent, [this](const QString &name, QVariantList &) {
      if (name != QLatin1String("MouseEnter") && name != QLatin1String("MouseMove") &&
          name != QLatin1String("Resize") && name != QLatin1String("MouseLeave"))
        events << name;
    });
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    if (first) {
      ASSERT_TRUE(first->hasFocus());
    } else {
      // Showing the window gave the field the focus; start from outside.
      other->setFocus(Qt::OtherFocusReason);
      QApplication::processEvents();
    }
    combo->Refresh();
    events.clear();
  }

  void TearDown() override { host.reset(); }

  void fill(int n) {
    combo->Clear();
    for (int i = 0; i < n; ++i)
      combo->AddItem(QStringLiteral("Item %1").arg(i), 100 + i);
  }

  DropDownWindow *window() const { return combo->dropDownWindow(); }
  ComboTextBox *box() const { return combo->textBox(); }

  // Presses a visible row of the open list.
  void pressRow(int row) {
    const int y = 2 + combo->ItemHeight() * row + combo->ItemHeight() / 2;
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
  }

  // Presses the drop button.
  void pressButton() {
    QTest::mousePress(combo, Qt::LeftButton, Qt::NoModifier, combo->stripRect().topLeft() + QPoint(10, 10));
  }

  void focusBox() {
    box()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  void leave() {
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> host;
  SComboBox *combo = nullptr;
  QLineEdit *other = nullptr;
  QLineEdit *first = nullptr; // made before the list, when asked for
  QStringList events;
};

} // namespace tq::test
