#include "elements/picture_code/codes/qr_ahead.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace tq {
namespace {

QrRequest request(const QByteArray &data, int version, int level, int mask, int quietZone,
                  bool shiftJis = false) {
  return {data, int(data.size()), version, level, mask, quietZone, shiftJis};
}

// Versions picked and given, every level (and one out of range), masks
// chosen and out of range, quiet zones, a shorter length than the bytes,
// Kanji with and without the Shift JIS setting, and texts that fit no
// symbol: those stay null pictures.
QList<QrRequest> table() {
  const QByteArray kanji = QByteArray::fromHex("93fa967b8cea");
  QList<QrRequest> t{
      request("https://example.com/bill/0001", 0, 2, -1, 2),
      request("0123456789", 1, 1, 0, 0),
      request("HELLO WORLD 42", 3, 4, 7, 4),
      request("mixed Text 123 ABC", 0, 3, 3, 2),
      request("out of range", 0, 9, 11, 1),
      request(QByteArray(400, 'x'), 20, 2, 5, 2),
      request(QByteArray(1200, '7'), 40, 4, 2, 3),
      request(kanji, 0, 2, -1, 2, true),
      request(kanji, 0, 2, -1, 2, false),
      request(QByteArray(3000, 'x'), 0, 4, -1, 2), // too long for any version
      request(QByteArray(100, 'x'), 1, 1, 0, 2),   // too long for version 1
  };
  QrRequest shorter = request("0123456789ABCDEF", 2, 2, 1, 2);
  shorter.length = 5;
  t << shorter;
  return t;
}

QImage inlinePicture(const QrRequest &r) {
  clsQRCode encoder;
  encoder.setShiftJisText(r.shiftJis);
  return encoder.EncodeToPicture(r.data, r.length, r.version, r.level, r.mask, r.quietZone);
}

// Waits (a few seconds at most) until the workers made every symbol held.
void settle(const QrAhead &ahead, int expectedHeld) {
  QElapsedTimer clock;
  clock.start();
  while (ahead.made() < expectedHeld && clock.elapsed() < 10000)
    QThread::msleep(1);
  ASSERT_EQ(ahead.made(), expectedHeld);
  ASSERT_EQ(ahead.held(), expectedHeld);
  ASSERT_EQ(ahead.busy(), 0);
}

TEST(QrAhead, EveryTakeIsTheInlinePictureBeforeWhileAndAfterItIsMade) {
  const QList<QrRequest> requests = table();
  QList<QImage> expected;
  for (const QrRequest &r : requests)
    expected << inlinePicture(r);
  ASSERT_TRUE(expected[9].isNull());
  ASSERT_TRUE(expected[10].isNull());
  ASSERT_NE(expected[7], expected[8]); // the Kanji setting is part of the key

  // Taken long after they were made.
  {
    QrAhead ahead(3);
    for (int k = 0; k < requests.size(); ++k)
      ahead.offer(requests[k], k);
    settle(ahead, int(requests.size()));
    for (int k = 0; k < requests.size(); ++k) {
      const std::optional<QImage> got = ahead.take(requests[k]);
      ASSERT_TRUE(got) << k;
      EXPECT_EQ(got->isNull(), expected[k].isNull()) << k;
      EXPECT_EQ(*got, expected[k]) << k;
    }
    EXPECT_EQ(ahead.taken(), requests.size());
    EXPECT_EQ(ahead.held(), 0);
  }
  // Taken at once, the large symbol first: queued, being made or made.
  // Whatever the take finds, a picture it gives is the inline one, and one
  // it does not give is no worker's any more.
  for (int round = 0; round < 20; ++round) {
    QrAhead ahead(2);
    for (int k = requests.size() - 1; k >= 0; --k)
      ahead.offer(requests[k], k);
    for (int k = requests.size() - 1; k >= 0; --k) {
      const std::optional<QImage> got = ahead.take(requests[k]);
      if (got) {
        ASSERT_EQ(*got, expected[k]) << round << ' ' << k;
      }
    }
    EXPECT_EQ(ahead.taken() + ahead.missed(), requests.size());
    EXPECT_EQ(ahead.held(), 0);
  }
}

TEST(QrAhead, NoneMadeForWhatWasNotAskedAndEachTakeGetsItsOwnPicture) {
  QrAhead ahead(2);
  const QrRequest asked = request("INV-2024-0001", 0, 2, -1, 2);
  QrRequest other = asked;
  other.quietZone = 3;
  EXPECT_FALSE(ahead.take(asked)); // nothing asked for yet
  ahead.offer(asked, 1);
  ahead.offer(asked, 2); // two records of the same text
  settle(ahead, 1);
  EXPECT_FALSE(ahead.take(other));
  const std::optional<QImage> first = ahead.take(asked);
  const std::optional<QImage> second = ahead.take(asked);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, inlinePicture(asked));
  EXPECT_EQ(*second, *first);
  EXPECT_NE(second->cacheKey(), first->cacheKey()); // as two inline encodings
  EXPECT_FALSE(ahead.take(asked));
  EXPECT_EQ(ahead.taken(), 2);
  EXPECT_EQ(ahead.missed(), 3);
}

TEST(QrAhead, HoldsAtMostItsBoundAndLetsPassedStepsGo) {
  const int before = QrAhead::liveWorkers();
  {
    QrAhead ahead(2, 6);
    for (int k = 0; k < 10; ++k)
      ahead.offer(request(QByteArray::number(k), 0, 2, -1, 2), k);
    settle(ahead, 6); // the last four were refused
    EXPECT_FALSE(ahead.take(request("8", 0, 2, -1, 2)));
    ahead.dropBefore(4);
    EXPECT_EQ(ahead.held(), 2);
    EXPECT_FALSE(ahead.take(request("3", 0, 2, -1, 2)));
    ASSERT_TRUE(ahead.take(request("5", 0, 2, -1, 2)));
    ahead.clear();
    EXPECT_EQ(ahead.held(), 0);
    EXPECT_FALSE(ahead.take(request("4", 0, 2, -1, 2)));
    EXPECT_EQ(QrAhead::liveWorkers(), before + 2);
    // Going with a queue of large symbols waits only for those being made.
    for (int k = 0; k < 6; ++k)
      ahead.offer(request(QByteArray(1500, char('0' + k)), 40, 4, -1, 2), 20 + k);
  }
  EXPECT_EQ(QrAhead::liveWorkers(), before);
}

TEST(QrAhead, WithoutWorkersNothingIsHeldAndEverythingIsMadeInline) {
  const int before = QrAhead::liveWorkers();
  QrAhead ahead(0);
  const QrRequest r = request("ABC", 0, 2, -1, 2);
  ahead.offer(r, 0);
  EXPECT_EQ(ahead.held(), 0);
  EXPECT_FALSE(ahead.take(r));
  EXPECT_EQ(QrAhead::liveWorkers(), before);
}

TEST(QrAhead, TheCurrentComponentIsTheInnermostScopesOnItsThreadOnly) {
  QrAhead outer(0), inner(0);
  EXPECT_EQ(QrAhead::current(), nullptr);
  {
    const QrAhead::Scope a(&outer);
    {
      const QrAhead::Scope b(&inner);
      EXPECT_EQ(QrAhead::current(), &inner);
      QrAhead *seen = &outer;
      std::thread([&] { seen = QrAhead::current(); }).join();
      EXPECT_EQ(seen, nullptr);
    }
    EXPECT_EQ(QrAhead::current(), &outer);
  }
  EXPECT_EQ(QrAhead::current(), nullptr);
}

} // namespace
} // namespace tq
