#include "query/listing_release.h"

#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <vector>

namespace tq::query::listing_release {

namespace {

// Long enough for the listing to be painted and the clerk's next command
// (a dialog at the least) to begin; short enough that two large listings
// are not held for long.
constexpr int kPauseMs = 1000;
constexpr int kMostWaiting = 2;

// Main thread only: the query windows hand their listings over from there.
std::vector<std::unique_ptr<db::Recordset>> &pending() {
  static std::vector<std::unique_ptr<db::Recordset>> rows;
  return rows;
}

QTimer *timer = nullptr;

void handToWorker() {
  if (pending().empty())
    return;
  auto *rows = new std::vector<std::unique_ptr<db::Recordset>>(std::move(pending()));
  pending().clear();
  QThreadPool::globalInstance()->start([rows] { delete rows; });
}

QTimer *pauseTimer() {
  if (!timer) {
    timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setInterval(kPauseMs);
    QObject::connect(timer, &QTimer::timeout, handToWorker);
    // The timer goes with the application; a later one makes its own.
    QObject::connect(timer, &QObject::destroyed, [] { timer = nullptr; });
  }
  return timer;
}

} // namespace

void later(std::unique_ptr<db::Recordset> rows) {
  QCoreApplication *app = QCoreApplication::instance();
  if (!rows || !app || QThread::currentThread() != app->thread())
    return; // freed here, as any listing is
  // Listings made one after another faster than the pause (a window
  // activated again and again) are not all held: past a few, those
  // waiting go at once.
  if (int(pending().size()) >= kMostWaiting)
    handToWorker();
  pending().push_back(std::move(rows));
  // Each hand-over starts the pause again: while listings follow one
  // another, none of them is read while old rows are being freed.
  pauseTimer()->start();
}

void now() {
  if (timer)
    timer->stop();
  handToWorker();
  QThreadPool::globalInstance()->waitForDone();
}

int waiting() {
  return int(pending().size());
}

} // namespace tq::query::listing_release
