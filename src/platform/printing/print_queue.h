#pragma once

#include "platform/printing/print_setup.h"

#include <QByteArray>
#include <QPrinter>
#include <QString>

#include <memory>

class QPainter;

namespace tq::printing {

// A job on a queue of the print system. Qt would hand the job over when its
// painter ends without saying whether the print system took it; here Qt
// writes the job to a spool file of ours, and the job goes to the queue
// only once that file is whole, with the print system's answer kept. A job
// given up before its end never reaches the queue.
class QueueJobPrinter : public QPrinter {
public:
  QueueJobPrinter(const QPrinterInfo &info, const PrintSetup &setup);
  ~QueueJobPrinter() override;
  QueueJobPrinter(const QueueJobPrinter &) = delete;
  QueueJobPrinter &operator=(const QueueJobPrinter &) = delete;

  // Why the queue will not take a job (the print system unreachable, the
  // queue refusing jobs), in the print system's words; empty when it will.
  QString refusal() const { return refusal_; }
  // Ends the painter and hands the job to the queue; empty when the print
  // system took it, otherwise why not.
  QString end(QPainter &painter);
  // The print system's number of the job once it took it; 0 before.
  int jobId() const { return jobId_; }

private:
  QByteArray queue_;
  QString spool_;
  QString refusal_;
  int jobId_ = 0;
};

// Why the print system cannot be reached (its scheduler not running), in
// the clerk's words; empty when it answers.
QString printSystemProblem();

// A job on the named installed printer (the default one when the name is
// empty) with the set-up applied; nullptr when there is no such printer.
std::unique_ptr<QueueJobPrinter> openQueueJob(const PrintSetup &setup, const QString &documentName);

} // namespace tq::printing
