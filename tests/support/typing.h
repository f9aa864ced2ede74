#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>

namespace tq::test {

// Types the text key by key into whatever has the keyboard focus: ASCII as
// a keyboard sends it (the key's code with its text), other characters as
// an input method hands them over (the text alone).
inline void typeText(const QString &text) {
  for (QChar c : text) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
      return;
    if (c.unicode() < 128) {
      QTest::keyClick(focus, char(c.unicode()));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
  }
}

// Clears the focused one-line text as a clerk does: to its end, then
// Backspace over it.
inline void eraseText(int characters = 32) {
  if (QWidget *focus = QApplication::focusWidget()) {
    QTest::keyClick(focus, Qt::Key_End);
    for (int i = 0; i < characters; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  }
}

} // namespace tq::test
