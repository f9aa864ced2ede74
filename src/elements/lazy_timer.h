#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace tq {

// A timer that is only made the first time it is started or looked at. An
// element keeps several (hover watches, blinking carets, clocks, delayed
// repaints), and a form of hundreds of elements opens with nearly all of
// them never running: each would be one more object and connection to make
// and to destroy. Ticks go to tick, in the thread and lifetime of context.
class LazyTimer {
public:
  LazyTimer(QObject *context, int intervalMs, std::function<void()> tick, bool singleShot = false)
      : context_(context), interval_(intervalMs), singleShot_(singleShot), tick_(std::move(tick)) {}
  LazyTimer(const LazyTimer &) = delete;
  LazyTimer &operator=(const LazyTimer &) = delete;

  void start() { timer().start(); }
  void stop() {
    if (timer_)
      timer_->stop();
  }
  bool isActive() const { return timer_ && timer_->isActive(); }
  // The timer itself, made now if it was not (to watch its ticks).
  QTimer &timer() const {
    if (!timer_) {
      timer_ = std::make_unique<QTimer>();
      timer_->setInterval(interval_);
      timer_->setSingleShot(singleShot_);
      QObject::connect(timer_.get(), &QTimer::timeout, context_, [this] { tick_(); });
    }
    return *timer_;
  }

private:
  QObject *context_;
  int interval_;
  bool singleShot_;
  std::function<void()> tick_;
  mutable std::unique_ptr<QTimer> timer_;
};

} // namespace tq
