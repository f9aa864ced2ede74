#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tq::test {

// A bound of a test's own on what a connection runs: past `limit` every
// statement it runs is interrupted, so that a guard that fails to end an
// endless statement fails the test instead of hanging it. fired() says
// whether it had to.
class Watchdog {
public:
  Watchdog(sqlite3 *handle, std::chrono::milliseconds limit)
      : thread_([this, handle, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (wake_.wait_for(lock, limit, [this] { return stop_; }))
            return;
          fired_ = true;
          while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; }))
            sqlite3_interrupt(handle);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;

  bool fired() const { return fired_; }

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

} // namespace tq::test
