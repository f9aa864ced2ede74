#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tq {

// The thread that writes a page file's batches, in the order they come, at
// the places given when they were queued. A batch the file refuses (a full
// disk) is kept in memory, and so is every one after it: nothing queued is
// lost, and the file takes no more. Joined when it goes.
class PageFileWriter {
public:
  explicit PageFileWriter(int fd);
  ~PageFileWriter();
  PageFileWriter(const PageFileWriter &) = delete;
  PageFileWriter &operator=(const PageFileWriter &) = delete;

  // The name its thread goes by.
  static constexpr const char *kThreadName = "tq-page-file";
  // Writers' threads started and not yet joined, in the whole process: a
  // thread counts until its join has returned, so that it is known to have
  // ended (the system may list an ended thread a moment longer).
  static int runningThreads() { return running_.load(std::memory_order_acquire); }
  // Only so many batches wait at once: the caller waits for room past that,
  // so that a run's memory stays bounded while the disk is slow.
  static constexpr std::size_t kQueued = 6;

  // Queues bytes to go at offset at (the end the file had for them).
  void write(qint64 at, QByteArray bytes);
  // Returns once every job queued is done; quick when none is waiting.
  void waitForWrites() const;
  // Where the first batch that could not be written starts; -1 while
  // every one was. Good once waitForWrites returned.
  qint64 failedAt() const { return failedAt_.load(std::memory_order_acquire); }
  // The kept batch that holds [offset, offset + length): its bytes and
  // where they start (*from); null when none does.
  QByteArray keptAt(qint64 offset, qint64 length, qint64 *from) const;

private:
  struct Job {
    qint64 at = -1;
    QByteArray bytes;
  };
  void queue(Job job);
  void run();
  bool writeAll(const QByteArray &bytes, qint64 at) const;

  const int fd_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;         // a job came, or the writer is to stop
  mutable std::condition_variable done_; // a job was done
  std::deque<Job> jobs_;
  std::atomic<std::size_t> unfinished_{0}; // queued and not done
  bool stop_ = false;
  std::atomic<qint64> failedAt_{-1};
  std::map<qint64, QByteArray> kept_; // batches the file refused, by their place
  std::thread thread_;
  static inline std::atomic<int> running_{0};
};

} // namespace tq
