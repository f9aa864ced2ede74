#include "elements/picture_code/codes/qr_ahead.h"

#include <QThread>

#include <algorithm>

namespace tq {

namespace {

std::atomic<int> liveWorkerCount{0};

constexpr int kSpins = 2000;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

thread_local QrAhead *currentAhead = nullptr;

} // namespace

int QrAhead::defaultWorkers() {
  return std::clamp(QThread::idealThreadCount() - 1, 0, 4);
}

QrAhead::QrAhead(int workers, int held) : workerCount_(qMax(0, workers)), heldAllowed_(qMax(0, held)) {}

QrAhead::~QrAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  for (std::thread &t : threads_)
    t.join();
}

void QrAhead::start() {
  threads_.reserve(std::size_t(workerCount_));
  for (int k = 0; k < workerCount_; ++k) {
    ++liveWorkerCount; // counted from here, so that none is missed
    threads_.emplace_back([this] { work(); });
  }
}

void QrAhead::offer(const QrRequest &request, int tag) {
  offer(std::vector<Offer>{{request, tag}});
}

void QrAhead::offer(const std::vector<Offer> &offers) {
  if (workerCount_ == 0 || offers.empty())
    return;
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    for (const Offer &o : offers) {
      const auto known = entries_.find(o.request);
      if (known != entries_.end()) {
        known->lastTag = qMax(known->lastTag, o.tag);
        ++known->wanted;
        continue;
      }
      if (entries_.size() >= heldAllowed_)
        break;
      entries_[o.request].lastTag = o.tag;
      queue_.push_back(o.request);
      queued = true;
    }
  }
  if (!queued)
    return;
  if (threads_.empty())
    start();
  else
    queued_.notify_all();
}

std::optional<QImage> QrAhead::take(const QrRequest &request) {
  QImage picture;
  bool copy = false;
  {
    // The workers hold the lock only for moments: waiting a moment for it
    // costs less than sleeping until it is let go, which the caller would
    // otherwise do at many symbols.
    std::unique_lock lock(mutex_, std::defer_lock);
    for (int spin = 0; spin < kSpins && !lock.try_lock(); ++spin)
      cpuRelax();
    if (!lock.owns_lock())
      lock.lock();
    auto it = entries_.find(request);
    if (it != entries_.end() && it->state == State::Making) {
      it->awaited = true;
      made_.wait(lock, [&] {
        it = entries_.find(request);
        return it == entries_.end() || it->state != State::Making;
      });
    }
    if (it == entries_.end() || it->state != State::Made) {
      // Queued, not started: the caller makes it now, so no worker
      // should, unless a later step wants it too.
      if (it != entries_.end() && --it->wanted <= 0)
        entries_.erase(it);
      ++missed_;
      return std::nullopt;
    }
    ++taken_;
    if (--it->wanted > 0) {
      // Another step wants it too: each take gets a picture of its own,
      // as each inline encoding does.
      picture = it->picture;
      copy = true;
    } else {
      picture = std::move(it->picture);
      entries_.erase(it);
    }
  }
  return copy ? picture.copy() : picture;
}

void QrAhead::dropBefore(int tag) {
  std::lock_guard lock(mutex_);
  entries_.removeIf([tag](QHash<QrRequest, Entry>::iterator it) { return it->lastTag < tag; });
}

void QrAhead::clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  entries_.clear();
}

int QrAhead::held() const {
  std::lock_guard lock(mutex_);
  return int(entries_.size());
}

int QrAhead::made() const {
  std::lock_guard lock(mutex_);
  return int(std::count_if(entries_.cbegin(), entries_.cend(),
                           [](const Entry &e) { return e.state == State::Made; }));
}

int QrAhead::busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

int QrAhead::liveWorkers() {
  return liveWorkerCount.load();
}

void QrAhead::work() {
  clsQRCode encoder; // each worker its own: the encoder keeps working state
  // A few requests at a time, each way under one hold of the lock: the
  // caller takes its symbols under the same lock, and would otherwise meet
  // the workers there at every symbol.
  std::vector<QrRequest> requests;
  std::vector<QImage> pictures;
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_)
      break;
    // Small takings while little is queued, so that a symbol the caller
    // soon waits for is not held up behind others.
    const std::size_t most =
        std::clamp<std::size_t>(queue_.size() / std::size_t(4 * workerCount_), 1, kTakenAtOnce);
    requests.clear();
    while (!queue_.empty() && requests.size() < most) {
      QrRequest request = std::move(queue_.front());
      queue_.pop_front();
      const auto it = entries_.find(request);
      if (it == entries_.end() || it->state != State::Queued)
        continue; // taken, dropped, or made already
      it->state = State::Making;
      requests.push_back(std::move(request));
    }
    if (requests.empty())
      continue;
    busy_ += int(requests.size());
    lock.unlock();
    pictures.clear();
    for (const QrRequest &request : requests)
      pictures.push_back(request.encode(encoder));
    lock.lock();
    busy_ -= int(requests.size());
    bool waited = false;
    for (std::size_t k = 0; k < requests.size(); ++k) {
      // The entry may have been dropped meanwhile; nobody waits for it then.
      const auto done = entries_.find(requests[k]);
      if (done != entries_.end() && done->state != State::Made) {
        done->picture = std::move(pictures[k]);
        done->state = State::Made;
        waited = waited || done->awaited;
      }
    }
    if (waited) {
      // Told outside the lock, so that the one waiting does not wake only
      // to wait for it again.
      lock.unlock();
      made_.notify_all();
      lock.lock();
    }
  }
  lock.unlock();
  --liveWorkerCount;
}

QrAhead *QrAhead::current() {
  return currentAhead;
}

QrAhead::Scope::Scope(QrAhead *ahead) : previous_(currentAhead) {
  currentAhead = ahead;
}

QrAhead::Scope::~Scope() {
  currentAhead = previous_;
}

} // namespace tq
