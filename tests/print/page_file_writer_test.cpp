#include "bill_page_fixture.h"

#include "print/preview/page_file.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

namespace tq {
namespace {

// A batch of its own bytes: any of it read from another batch's place, or
// from a hole in the file, shows.
QByteArray batchOf(int n, qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = char((i * 31 + n * 7 + i / 4093) & 0xff);
  return bytes;
}

struct Queued {
  qint64 at;
  QByteArray bytes;
};

// Every batch whole, read in one piece and by its last few bytes (which
// the read ahead of the piece before holds).
void expectReadBack(PageFile &f, const std::vector<Queued> &queued) {
  for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
    const qint64 size = it->bytes.size();
    const char *whole = f.readIn(f.pageChunk, it->at, size);
    ASSERT_NE(whole, nullptr) << it->at;
    EXPECT_EQ(QByteArray(whole, size), it->bytes) << it->at;
    const char *tail = f.readIn(f.imageChunk, it->at + size - 1000, 1000);
    ASSERT_NE(tail, nullptr) << it->at;
    EXPECT_EQ(QByteArray(tail, 1000), it->bytes.right(1000)) << it->at;
  }
}

// Batches read straight after they were queued, the last first, while the
// writer is still at them: each read waits for what it reads, and a reader
// of the file by its path finds all of it there.
TEST(PageFileWriting, BatchesReadWhileTheirWritesAreQueuedComeBackExact) {
  test::TempFolder folder;
  PageFile f(folder.path(), 0);
  std::vector<Queued> queued;
  for (int n = 0; n < int(PageFileWriter::kQueued) + 3; ++n) { // more than wait at once
    QByteArray bytes = batchOf(n, (1 << 20) + 12345 * n);
    qint64 at = -1;
    ASSERT_TRUE(f.writeOut(bytes, &at)) << n;
    EXPECT_EQ(at, queued.empty() ? 0 : queued.back().at + queued.back().bytes.size()); // placed at once
    queued.push_back({at, bytes});
  }
  expectReadBack(f, queued);
  EXPECT_FALSE(f.refused());
  QFile file(f.openPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), f.end);
}

// The disk fills part way through a batch on the writer's thread: that
// batch and the ones queued after it stay in memory, the file takes no
// more, and every batch queued reads back exact, those in the file too.
TEST(PageFileWriting, ABatchTheDiskRefusesOnTheWriterIsKeptAndNothingQueuedIsLost) {
  test::SmallDisk disk(256 << 10);
  const test::SmallDisk::FileSizeLimit limit(disk);
  PageFile f(disk.path(), 0);
  std::vector<Queued> queued;
  for (int n = 0; n < 8; ++n) {
    QByteArray bytes = batchOf(n, 100 << 10);
    qint64 at = -1;
    if (!f.writeOut(bytes, &at))
      break; // the writer told the file refused
    queued.push_back({at, bytes});
  }
  ASSERT_GE(queued.size(), 3u); // two batches fit, the third does not
  f.waitForWrites();
  EXPECT_TRUE(f.refused());
  qint64 at = -1;
  EXPECT_FALSE(f.writeOut(batchOf(9, 100), &at));
  EXPECT_LT(QFileInfo(f.openPath()).size(), f.end);
  expectReadBack(f, queued);
}

// A document's page file goes with it, and so does the thread that
// writes it, joined, whether the document is cleared or the engine goes.
TEST(PageFileWriting, TheWritersThreadEndsWithItsDocument) {
  ASSERT_EQ(PageFileWriter::runningThreads(), 0);
  const auto fill = [](PreviewEngine &engine) {
    engine.setSpillBounds(40, 20);
    for (int p = 0; p < 60; ++p) {
      TextRecord t = test::textRecord(QStringLiteral("Page %1").arg(p), 10, 5, 60, 8);
      t.PageNum = p;
      engine.DrawText(t);
    }
    ASSERT_TRUE(engine.hasSpilledPages());
  };
  {
    PreviewEngine engine;
    fill(engine);
    EXPECT_EQ(PageFileWriter::runningThreads(), 1);
    engine.ClearDim();
    EXPECT_EQ(PageFileWriter::runningThreads(), 0);
    fill(engine);
    EXPECT_EQ(PageFileWriter::runningThreads(), 1);
    EXPECT_EQ(engine.billPage(3).texts.size(), 1);
  }
  EXPECT_EQ(PageFileWriter::runningThreads(), 0);
}

} // namespace
} // namespace tq
