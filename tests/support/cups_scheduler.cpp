/*
 * Runs a private CUPS scheduler for tests, with its configuration, spool, logs and socket in one
 * temporary folder. The constructor writes the configuration, forks cupsd and polls until it
 * answers; queues are then added, and their jobs followed, through the CUPS command line tools.
 * Both libcups in this process and the tools started as children are directed to the same socket.
 * Failures leave their reason in why_, and stopping directs libcups to a socket path where this
 * code starts no server.
 */
#include "support/cups_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>

#include <cups/cups.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::test {

namespace {

// True only when all the bytes were accepted and flushed, so a full disk counts as a failure here
// and not later as a truncated configuration or driver.
bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

void pointAt(const QByteArray &socket) {
  qputenv("CUPS_SERVER", socket);
  // libcups keeps the server it first read and its connection: both go.
  cupsSetServer(socket.constData());
}

struct Paper {
  const char *key;
  int width, height; // points, as drivers give them
};
// A4 is 210 x 297 mm, which is 595.28 x 841.89 points, kept here as 595 x 842. The driver text
// names A4 as its default, so that entry has to stay.
constexpr Paper kPapers[] = {{"A4", 595, 842}, {"A5", 420, 595}, {"B5", 499, 709}, {"Letter", 612, 792}};

// A PostScript driver description that takes PDF as it comes: its one
// filter copies the job through to the device.
QByteArray driverFor(const QMarginsF &mm) {
  // Millimetres to points with two decimals: 10 mm gives 28.35.
  const auto pt = [](double v) { return QByteArray::number(v * 72.0 / 25.4, 'f', 2); };
  QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                   "*FormatVersion: \"4.3\"\n"
                   "*FileVersion: \"1.0\"\n"
                   "*LanguageVersion: English\n"
                   "*LanguageEncoding: ISOLatin1\n"
                   "*PCFileName: \"TQQUEUE.PPD\"\n"
                   "*Manufacturer: \"TalvorQuorvex\"\n"
                   "*Product: \"(Test Queue)\"\n"
                   "*ModelName: \"TalvorQuorvex Test Queue\"\n"
                   "*ShortNickName: \"TalvorQuorvex Test Queue\"\n"
                   "*NickName: \"TalvorQuorvex Test Queue\"\n"
                   "*PSVersion: \"(3010.000) 0\"\n"
                   "*LanguageLevel: \"3\"\n"
                   "*ColorDevice: True\n"
                   "*DefaultColorSpace: RGB\n"
                   "*FileSystem: False\n"
                   "*Throughput: \"1\"\n"
                   "*LandscapeOrientation: Plus90\n"
                   "*TTRasterizer: Type42\n"
                   "*cupsFilter: \"application/pdf 0 gziptoany\"\n";
  for (const char *ui : {"PageSize", "PageRegion"}) {
    ppd += QByteArray("*OpenUI *") + ui + ": PickOne\n*OrderDependency: 10 AnySetup *" + ui + "\n*Default" +
           ui + ": A4\n";
    for (const Paper &p : kPapers)
      ppd += QByteArray("*") + ui + ' ' + p.key + '/' + p.key + ": \"<</PageSize[" +
             QByteArray::number(p.width) + ' ' + QByteArray::number(p.height) + "]>>setpagedevice\"\n";
    ppd += QByteArray("*CloseUI: *") + ui + "\n";
  }
  ppd += "*DefaultImageableArea: A4\n";
  // The four numbers are left, bottom, right and top, measured from the lower left corner, so the
  // right and top margins are subtracted from the paper size. With 10 mm on each side A4 gets
  // "28.35 28.35 566.65 813.65".
  for (const Paper &p : kPapers)
    ppd += QByteArray("*ImageableArea ") + p.key + '/' + p.key + ": \"" + pt(mm.left()) + ' ' +
           pt(mm.bottom()) + ' ' + QByteArray::number(p.width - mm.right() * 72.0 / 25.4, 'f', 2) + ' ' +
           QByteArray::number(p.height - mm.top() * 72.0 / 25.4, 'f', 2) + "\"\n";
  ppd += "*DefaultPaperDimension: A4\n";
  for (const Paper &p : kPapers)
    ppd += QByteArray("*PaperDimension ") + p.key + '/' + p.key + ": \"" + QByteArray::number(p.width) + ' ' +
           QByteArray::number(p.height) + "\"\n";
  return ppd;
}

// The Listen line, libcups and the tools' environment all take the path from here; they must agree
// or the tools would ask another scheduler.
QByteArray socketOf(const QTemporaryDir &dir) {
  return QFile::encodeName(dir.filePath(QStringLiteral("cups.sock")));
}

} // namespace

void useNoPrintSystem(const QString &folder) {
  pointAt(QFile::encodeName(QDir(folder).filePath(QStringLiteral("no-print-system.sock"))));
}

CupsScheduler::CupsScheduler(const QByteArray &moreConfiguration)
    : dir_(QDir::tempPath() + QStringLiteral("/tq-cups-XXXXXX")) {
  const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
  if (!QFileInfo(cupsd).isExecutable()) {
    why_ = QStringLiteral("cupsd is not installed (scripts/setup --tests installs cups)");
    return;
  }
  const QDir d(dir_.path());
  // The scheduler's helpers run as its user: they pass through the folder.
  QFile::setPermissions(d.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
  // tmp and out are then opened to all users with the sticky bit, because helpers running as
  // another user have to create files there.
  for (const char *sub : {"conf", "spool", "cache", "state", "log", "tmp", "out"})
    d.mkpath(QString::fromLatin1(sub));
  ::chmod(QFile::encodeName(d.filePath(QStringLiteral("tmp"))).constData(), 01777);
  ::chmod(QFile::encodeName(d.filePath(QStringLiteral("out"))).constData(), 01777);

  // Run by root, the scheduler hands its helpers to lp, as installed; run by
  // anyone else, it and they run as that user.
  QByteArray user = "lp", grp = "lp", system = "root";
  if (::geteuid() != 0) {
    // An id without a name in the user or group database is written as its number.
    const passwd *pw = ::getpwuid(::geteuid());
    const struct group *gr = ::getgrgid(::getegid());
    user = pw ? QByteArray(pw->pw_name) : QByteArray::number(::geteuid());
    grp = gr ? QByteArray(gr->gr_name) : QByteArray::number(::getegid());
    system = grp;
  }
  const QByteArray root = QFile::encodeName(d.path());
  // FileDevice Yes is what lets a queue print to a file: address, which addQueue relies on.
  const QByteArray files = "ServerRoot " + root + "/conf\nRequestRoot " + root + "/spool\nCacheDir " + root +
                           "/cache\nStateDir " + root + "/state\nTempDir " + root + "/tmp\nAccessLog " +
                           root + "/log/access_log\nErrorLog " + root + "/log/error_log\nPageLog " + root +
                           "/log/page_log\nUser " + user + "\nGroup " + grp + "\nSystemGroup " + system +
                           "\nFileDevice Yes\n";
  // The scheduler listens on the socket alone, with no network port. Private job values are
  // switched off so that job listings show their details, and the job history is kept so that
  // jobsOf can still find finished jobs. The caller's own lines come last.
  const QByteArray conf = "LogLevel warn\nListen " + socketOf(dir_) +
                          "\nBrowsing No\nBrowseLocalProtocols none\nWebInterface No\nDefaultAuthType None\n"
                          "PreserveJobHistory Yes\n"
                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                          "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                          "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                          "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n" +
                          moreConfiguration + '\n';
  const QString confPath = d.filePath(QStringLiteral("conf/cupsd.conf"));
  const QString filesPath = d.filePath(QStringLiteral("conf/cups-files.conf"));
  if (!writeFile(confPath, conf) || !writeFile(filesPath, files)) {
    why_ = QStringLiteral("the scheduler's configuration could not be written in ") + d.path();
    return;
  }

  // The paths are encoded before the fork, so that the child has nothing left to do but system
  // calls.
  const QByteArray program = QFile::encodeName(cupsd);
  const QByteArray confArg = QFile::encodeName(confPath), filesArg = QFile::encodeName(filesPath);
  const QByteArray logPath = QFile::encodeName(d.filePath(QStringLiteral("log/stdout")));
  // With -f cupsd stays in the foreground and keeps this pid, which waitpid and kill depend on. If
  // execl fails, _exit ends the child without running the test program's exit handlers.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: its output to a log of its own, nothing of the test's.
    const int log = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execl(program.constData(), program.constData(), "-f", "-c", confArg.constData(), "-s",
            filesArg.constData(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) {
    why_ = QStringLiteral("cupsd could not be started: ") + QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  pid_ = pid;
  pointAt(socketOf(dir_));
  // Up when it answers on its socket.
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    // With WNOHANG this gives 0 while the scheduler runs and its pid once it has ended. The
    // process is then reaped, so pid_ is cleared to keep stop() from signalling a number the
    // system may give to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      QFile log(QFile::decodeName(logPath));
      log.open(QIODevice::ReadOnly);
      why_ = QStringLiteral("cupsd ended at once: ") + QString::fromLocal8Bit(log.readAll()).trimmed();
      useNoPrintSystem(d.path());
      return;
    }
    QString out;
    // The socket is looked for first, which saves starting lpstat while there is nothing to
    // connect to.
    if (QFileInfo::exists(QFile::decodeName(socketOf(dir_))) &&
        run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) &&
        out.contains(QStringLiteral("is running")))
      return;
    // 200 rounds of 50 ms make the 10 s, not counting the time lpstat itself takes.
    QThread::msleep(50);
  }
  stop();
  why_ = QStringLiteral("cupsd did not answer on its socket within 10 s");
}

CupsScheduler::~CupsScheduler() {
  stop();
}

// Can be called again, since pid_ is -1 after the first time. SIGTERM gets 200 rounds of 25 ms,
// about 5 s, to work.
void CupsScheduler::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!gone)
        QThread::msleep(25);
    }
    // SIGKILL cannot be caught, so the wait after it may block; it also reaps the process.
    if (!gone) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  // Done even if no scheduler was started, so that later libcups calls do not go to the socket of
  // one that is gone.
  useNoPrintSystem(dir_.path());
}

// The server is set in the child's environment only. The output is handed over even when the
// program exits with an error, but not when it fails to finish.
bool CupsScheduler::run(const QString &program, const QStringList &args, QString *output) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CUPS_SERVER"), QFile::decodeName(socketOf(dir_)));
  p.setProcessEnvironment(env);
  p.start(program, args);
  // Also false when the program could not be started. One still running after 30 s is killed and
  // waited for, so the QProcess is not destroyed with a live child.
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    why_ = program + QStringLiteral(" did not end");
    return false;
  }
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  if (output)
    *output = out;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    why_ = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
           QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return false;
  }
  return true;
}

// The driver file is written first because lpadmin reads it. The -E after -p enables the queue and
// makes it accept jobs.
bool CupsScheduler::addQueue(const QString &name, const QMarginsF &marginsMm, bool isDefault) {
  const QString ppd = QDir(dir_.path()).filePath(name + QStringLiteral(".ppd"));
  if (!writeFile(ppd, driverFor(marginsMm))) {
    why_ = QStringLiteral("the driver could not be written");
    return false;
  }
  if (!run(QStringLiteral("lpadmin"),
           {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
            QUrl::fromLocalFile(outputOf(name)).toString(), QStringLiteral("-P"), ppd}))
    return false;
  // The default is set only once the queue exists; a failure there makes the whole call false.
  return !isDefault || run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

QString CupsScheduler::outputOf(const QString &name) const {
  return QDir(dir_.path()).filePath(QStringLiteral("out/") + name + QStringLiteral(".pdf"));
}

// The job id is the text before the first space: "Office-3 user 1024" gives "Office-3". An empty
// list means either no jobs or a failed lpstat, which why_ tells.
QStringList CupsScheduler::jobsOf(const QString &name) {
  QString out;
  QStringList ids;
  if (run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), name},
          &out))
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      ids << line.section(QLatin1Char(' '), 0, 0);
  return ids;
}

// Only the sleeps count towards the timeout: 120 asks three times, at 0, 50 and 100, and 0 never
// asks and returns false. A queue with no jobs yet counts as done, so the job has to be submitted
// before this is called.
bool CupsScheduler::waitUntilDone(const QString &name, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    QString out;
    if (!run(QStringLiteral("lpstat"),
             {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"), name}, &out))
      return false;
    if (out.trimmed().isEmpty())
      return true;
    QThread::msleep(50);
  }
  why_ = QStringLiteral("the jobs of ") + name + QStringLiteral(" were not done in time");
  return false;
}

} // namespace tq::test
