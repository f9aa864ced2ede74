#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QTest>

namespace tq::test {

// Types the text key by key into whatever has the keyboard focus: ASCII as
// a keyboard sends it (the key's code with its text), other characters as
// a keyboard without a key of their own hands them over (the text alone,
// a character outside the basic plane as its pair of halves in one key).
inline void typeText(const QString &text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
      return;
    const QChar c = text.at(i);
    if (c.unicode() < 128) {
      QTest::keyClick(focus, char(c.unicode()));
      continue;
    }
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const QString typed = text.mid(i, pair ? 2 : 1);
    i += pair ? 1 : 0;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
  }
}

// Hands the text to whatever has the keyboard focus as an input method
// commits it (a word chosen from the pinyin typed).
inline void commitText(const QString &text) {
  if (QWidget *focus = QApplication::focusWidget()) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(focus, &commit);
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
