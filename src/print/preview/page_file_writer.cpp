#include "print/preview/page_file_writer.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace tq {

PageFileWriter::PageFileWriter(int fd) : fd_(fd) {
  thread_ = std::thread([this] { run(); });
  running_.fetch_add(1, std::memory_order_release);
  // Named from here, so that it goes by its name from the start.
  ::pthread_setname_np(thread_.native_handle(), kThreadName);
}

PageFileWriter::~PageFileWriter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  running_.fetch_sub(1, std::memory_order_release);
}

void PageFileWriter::write(qint64 at, QByteArray bytes) {
  queue({at, std::move(bytes)});
}

void PageFileWriter::queue(Job job) {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return jobs_.size() < kQueued; });
    jobs_.push_back(std::move(job));
    unfinished_.fetch_add(1, std::memory_order_relaxed);
  }
  wake_.notify_one();
}

void PageFileWriter::waitForWrites() const {
  if (unfinished_.load(std::memory_order_acquire) == 0)
    return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return unfinished_.load(std::memory_order_relaxed) == 0; });
}

QByteArray PageFileWriter::keptAt(qint64 offset, qint64 length, qint64 *from) const {
  const std::lock_guard lock(mutex_);
  auto it = kept_.upper_bound(offset);
  if (it == kept_.begin())
    return {};
  --it;
  if (offset + length > it->first + it->second.size())
    return {};
  *from = it->first;
  return it->second;
}

bool PageFileWriter::writeAll(const QByteArray &bytes, qint64 at) const {
  // Straight to the file, in one piece where the system takes it so.
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n =
        ::pwrite(fd_, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(at + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += n;
  }
  return true;
}

void PageFileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty())
      return; // stopping, every job done
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Once a batch is refused the file takes no more: the ones after it
    // would leave a hole the reads could not tell from pages.
    const bool refused = failedAt_.load(std::memory_order_relaxed) >= 0;
    const bool stopping = stop_; // the file goes unread: its writes are pointless
    lock.unlock();
    const bool written = stopping || (!refused && writeAll(job.bytes, job.at));
    if (written)
      job.bytes = QByteArray();
    lock.lock();
    if (!written) {
      if (!refused)
        failedAt_.store(job.at, std::memory_order_release);
      kept_.emplace(job.at, std::move(job.bytes));
    }
    unfinished_.fetch_sub(1, std::memory_order_release);
    done_.notify_all();
  }
}

} // namespace tq
