/*
 * Shows a busy dialog with a cancel button once a listing has run for kShowAfterMs, counted from
 * construction; the caller polls tick() and learns from false that the user cancelled.
 */
#include "platform/ui/listing_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace tq {

ListingProgress::ListingProgress(QWidget *window) : window_(window) {
  clock_.start();
}

ListingProgress::~ListingProgress() {
  delete dialog_;
}

bool ListingProgress::tick() {
  // A cancel is final: later calls return false without handling events again.
  if (cancelled_)
    return false;
  if (clock_.elapsed() < kShowAfterMs)
    return true;
  if (!dialog_) {
    // Modal to the whole program: while the listing runs, nothing else may
    // reach the account set.
    dialog_ = new QProgressDialog(QStringLiteral("正在列出记录……"), QStringLiteral("取  消"), 0, 0, window_);
    dialog_->setObjectName(QStringLiteral("ListingProgress"));
    dialog_->setWindowTitle(window_ ? window_->windowTitle() : QString());
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->show();
  }
  // Delivers a waiting click on the cancel button before wasCanceled() is read.
  QCoreApplication::processEvents();
  cancelled_ = dialog_->wasCanceled();
  return !cancelled_;
}

} // namespace tq
