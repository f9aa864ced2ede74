#pragma once
// Waiting for something a timer does, without a fixed sleep: a loaded
// machine may run the timer late, so tests wait until it has happened.
#include <QDeadlineTimer>
#include <QTest>

namespace tq::test {

template <typename Done> bool waitUntil(Done done, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QTest::qWait(5);
  }
  return true;
}

} // namespace tq::test
