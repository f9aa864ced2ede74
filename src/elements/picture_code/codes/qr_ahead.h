#pragma once

#include "elements/picture_code/codes/qr_code.h"

#include <QByteArray>
#include <QHash>
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tq {

// QR symbols made ahead on a few worker threads, for a caller that knows
// which ones it will soon draw (a continuous run, the records after the one
// being laid out). The caller offers requests and later takes them; a taken
// symbol is exactly what the inline encoder gives for the same request, so
// a guess that proves wrong only costs the time of encoding it inline.
//
// Offered symbols are held until taken or dropped, at most `held` of them;
// the workers start with the first offer and are joined when the component
// goes. Everything but the workers' own encoding happens on the thread that
// owns the component.
class QrAhead {
public:
  // Up to four workers, leaving one core to the caller; none on one core.
  static int defaultWorkers();

  explicit QrAhead(int workers = defaultWorkers(), int held = 1024);
  // Forgets what is queued and waits only for the symbols being made.
  ~QrAhead();
  QrAhead(const QrAhead &) = delete;
  QrAhead &operator=(const QrAhead &) = delete;

  // Asks for the symbol of the request, wanted by the caller's step `tag`
  // (a record's page). Nothing is done without workers or when `held`
  // symbols are waiting already.
  void offer(const QrRequest &request, int tag);
  // The same for many at once: one wake-up of the workers for them all.
  struct Offer {
    QrRequest request;
    int tag = 0;
  };
  void offer(const std::vector<Offer> &offers);
  // The picture of the request when it was made ahead (null when the data
  // does not fit, as inline), waiting for it while a worker makes it.
  // nullopt when it was not asked for or no worker has started on it: the
  // caller encodes it, and no worker will.
  std::optional<QImage> take(const QrRequest &request);
  // Lets go of the symbols wanted by steps before `tag` only.
  void dropBefore(int tag);
  // Lets go of everything offered; a symbol being made is thrown away.
  void clear();

  int workers() const { return workerCount_; }
  // Symbols offered and neither taken nor dropped.
  int held() const;
  // Of those, the ones made and waiting to be taken.
  int made() const;
  // Symbols a worker is making now.
  int busy() const;
  // Takes that found their symbol made (or being made), and those that
  // found none.
  long long taken() const { return taken_.load(); }
  long long missed() const { return missed_.load(); }
  // Worker threads running, of every component.
  static int liveWorkers();

  // The component SCode asks on this thread, while a Scope stands.
  static QrAhead *current();
  class Scope {
  public:
    explicit Scope(QrAhead *ahead);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

  private:
    QrAhead *previous_;
  };

private:
  // The most requests a worker takes from the queue at once.
  static constexpr std::size_t kTakenAtOnce = 8;
  enum class State { Queued, Making, Made };
  struct Entry {
    State state = State::Queued;
    QImage picture;
    int lastTag = 0;
    int wanted = 1; // offers not yet taken
    bool awaited = false; // the caller waits for it while it is made
  };
  void work();
  void start();

  const int workerCount_;
  const int heldAllowed_;
  mutable std::mutex mutex_;
  std::condition_variable queued_; // a request was queued, or the workers stop
  std::condition_variable made_;   // a symbol being made is done
  QHash<QrRequest, Entry> entries_;
  std::deque<QrRequest> queue_;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::atomic<long long> taken_{0};
  std::atomic<long long> missed_{0};
};

} // namespace tq
