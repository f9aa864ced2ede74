#pragma once

#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace tq::test {

// A print system of the test's own: cupsd in the foreground, its
// configuration, spool, logs and listening socket in a temporary folder.
// While it runs, this process's print system (CUPS_SERVER and libcups) is
// this scheduler; when it ends, a socket no scheduler listens on, as on a
// machine without printers. Queues made here write each job's PDF, as Qt
// sent it, to a file in the folder.
class CupsScheduler {
public:
  // moreConfiguration: lines added to cupsd.conf ("MaxRequestSize 4k").
  explicit CupsScheduler(const QByteArray &moreConfiguration = {});
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler &) = delete;
  CupsScheduler &operator=(const CupsScheduler &) = delete;

  // Whether cupsd started and answers; why not when it did not.
  bool started() const { return pid_ > 0; }
  QString why() const { return why_; }

  // A queue whose driver offers A4 (its default), A5, B5 and Letter with an
  // unprintable border of marginsMm on every paper; the default printer
  // when isDefault. False (told in why()) when lpadmin refused it.
  bool addQueue(const QString &name, const QMarginsF &marginsMm = {}, bool isDefault = true);
  // The file a queue's last job was written to.
  QString outputOf(const QString &name) const;
  // Runs a CUPS command (lpadmin, cupsreject, lpstat ...) against this
  // scheduler, its standard output in output; false (told in why()) when
  // it failed.
  bool run(const QString &program, const QStringList &args, QString *output = nullptr);
  // Ids of the jobs the scheduler holds for the queue, finished ones too.
  QStringList jobsOf(const QString &name);
  // Waits until the queue has no job left to do; false after timeoutMs.
  bool waitUntilDone(const QString &name, int timeoutMs = 20000);
  // Stops the scheduler (as a print system that went down); the process's
  // print system then points at a socket nobody answers.
  void stop();

private:
  QTemporaryDir dir_;
  pid_t pid_ = -1;
  QString why_;
};

// Points this process's print system at a socket no scheduler listens on in
// folder: no printer is installed. Test main does so for every test.
void useNoPrintSystem(const QString &folder);

} // namespace tq::test
