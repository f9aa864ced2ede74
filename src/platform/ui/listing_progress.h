#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace tq {

// The progress of one of a window's long listings (a large table read,
// sorted or filtered), with its cancel button. Nothing shows for a listing
// that ends within a moment; a longer one shows a dialog over the window
// that keeps moving while the listing runs. Give tick() to a db::LongRead.
class ListingProgress {
public:
  static constexpr int kShowAfterMs = 400;

  explicit ListingProgress(QWidget *window);
  ~ListingProgress();
  ListingProgress(const ListingProgress &) = delete;
  ListingProgress &operator=(const ListingProgress &) = delete;

  // Lets the dialog move and be answered; false once the clerk cancelled.
  bool tick();
  bool wasCancelled() const { return cancelled_; }

private:
  QPointer<QWidget> window_;
  QElapsedTimer clock_;
  QProgressDialog *dialog_ = nullptr;
  bool cancelled_ = false;
};

} // namespace tq
