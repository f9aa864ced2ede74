// Element classes as scripts reach them: the members the system declares,
// nothing that Qt's widget classes add.
#include "elements/element.h"
#include "elements/element_registry.h"
#include "platform/vbscript/engine.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace tq {
namespace {

QString u(const char *s) {
  return QString::fromUtf8(s);
}

// Walks the registry instead of a fixed list, so a newly registered class is covered without a
// change here.
TEST(ElementScripting, EveryClassHidesQtsWidgetMembers) {
  QWidget canvas;
  canvas.setWindowTitle(u("票据"));
  ElementRegistry &reg = ElementRegistry::instance();
  // Guards the loop, which would pass without checking anything on an empty registry.
  ASSERT_GE(reg.classNames().size(), 10);
  for (const QString &cls : reg.classNames()) {
    Element *el = reg.create(ElementRegistry::fullClassName(cls), &canvas, u("n_Name"));
    ASSERT_NE(el, nullptr) << cls.toStdString();
    // A fresh engine for each class keeps variables and errors from carrying over.
    vbscript::Engine e;
    e.addObject(u("My"), el);
    // Members of the element interface stay reachable.
    EXPECT_TRUE(e.addCode(u("s = My.Status: My.Refresh: My.Move 0, 0, 100, 30: My.Visible = True")))
        << cls.toStdString() << " " << e.error().number;
    for (const char *script : {"My.close", "My.hide", "My.setStyleSheet \"x\"", "My.setWindowTitle \"x\"",
                               "x = My.windowTitle", "x = My.objectName", "x = My.grab()", "My.deleteLater",
                               "x = My.geometry", "My.setParent Nothing"}) {
      EXPECT_FALSE(e.addCode(u(script))) << cls.toStdString() << ": " << script;
      // Error 438 is VBScript's answer for a property or method the object does not support, so a
      // hidden member looks like one that does not exist.
      EXPECT_EQ(e.error().number, 438) << cls.toStdString() << ": " << script;
    }
    // Handles name the element without giving away where it lies in memory.
    for (const char *handle : {"hwnd", "hdc"}) {
      // Classes that declare no such handle are passed over, not failed.
      if (el->metaObject()->indexOfProperty(handle) < 0)
        continue;
      vbscript::Value v;
      ASSERT_TRUE(e.eval(u("My.") + QLatin1String(handle), &v)) << cls.toStdString();
      const qint64 h = qint64(v.toDouble());
      EXPECT_NE(h, 0);
      EXPECT_NE(quintptr(h), reinterpret_cast<quintptr>(el)) << cls.toStdString();
      // The upper bound keeps the handle within a positive 32-bit Long.
      EXPECT_LE(h, qint64(0x7FFFFFFF));
      EXPECT_EQ(e.evalText(u("My.") + QLatin1String(handle)), e.evalText(u("My.") + QLatin1String(handle)));
    }
    EXPECT_EQ(el->objectName(), u("n_Name"));
    // Deleting a QObject takes it out of its parent's children, so the canvas does not delete it
    // again.
    delete el;
  }
  EXPECT_EQ(canvas.windowTitle(), u("票据"));
}

} // namespace
} // namespace tq
