/*
 * Builds the special file systems tests run on: a bindfs mount, an overlay and a tmpfs of limited
 * size. Each mounting constructor first calls privateMounts() and goes on only if that worked. A
 * member set on success (at_ or mounted_) tells the destructor whether there is a mount to undo.
 * Where no tmpfs can be had, FileSizeLimit bounds the size of single files instead.
 */
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::test {

bool privateMounts() {
  // The static runs this once, so a refusal is remembered too and later calls return the same
  // answer without trying again.
  static const bool entered = [] {
    if (::unshare(CLONE_NEWNS) != 0)
      return false;
    // Mounts made here must not spread back to the machine's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return entered;
}

namespace {

bool isFuse(const QString &at) {
  struct statfs fs {};
  return ::statfs(QFile::encodeName(at).constData(), &fs) == 0 && (fs.f_type & 0xFFFFFFFF) == 0x65735546;
}

// Ends a child: asks first, then kills it.
void endChild(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid)
      return;
    // SIGTERM goes out once, after the first look finds the child still running; with 100 looks 50
    // ms apart it has about five seconds before SIGKILL.
    if (i == 0)
      ::kill(pid, SIGTERM);
    QThread::msleep(50);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

} // namespace

FuseMount::FuseMount(const QString &folder, const QString &at) {
  if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
    why_ = QStringLiteral("there is no /dev/fuse");
    return;
  }
  if (!privateMounts()) {
    why_ = QStringLiteral("no mount namespace of its own may be made here");
    return;
  }
  const QByteArray from = QFile::encodeName(folder), onto = QFile::encodeName(at);
  const pid_t parent = ::getpid();
  if (QDir().mkpath(at))
    pid_ = ::fork();
  if (pid_ == 0) {
    // The daemon stays in the foreground as this thread's child and dies
    // with it: a killed test leaves nobody serving the mount, and its mount
    // namespace (with the mount) goes with its last process.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the prctl call, its death would no longer send the signal, so a
    // changed parent ends the child here.
    if (::getppid() != parent)
      ::_exit(1);
    ::execlp("bindfs", "bindfs", "-f", "--multithreaded", "--enable-lock-forwarding", from.constData(),
             onto.constData(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  QElapsedTimer waited;
  waited.start();
  // Polls for up to ten seconds. A child that exits early, as with 127 when bindfs is not found,
  // is reaped here and ends the wait at once. When mkpath or fork failed, pid_ is -1 and there is
  // no wait.
  while (pid_ > 0 && !isFuse(at) && waited.elapsed() < 10000) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
      pid_ = -1;
    else
      QThread::msleep(20);
  }
  if (pid_ > 0 && isFuse(at)) {
    at_ = at;
    return;
  }
  if (pid_ > 0)
    endChild(pid_);
  pid_ = -1;
  why_ = QStringLiteral("bindfs cannot mount here (is it installed?)");
}

FuseMount::~FuseMount() {
  if (at_.isEmpty())
    return;
  // Unmounted, the daemon ends of itself.
  QProcess::execute(QStringLiteral("umount"), {at_});
  endChild(pid_);
}

OverlayMount::OverlayMount(const QString &upper, const QString &at) {
  // The lower and work folders must lie on the upper folder's disk.
  const QString lower = at + QStringLiteral(".lower"), work = at + QStringLiteral(".work");
  const QByteArray options = "lowerdir=" + QFile::encodeName(lower) +
                             ",upperdir=" + QFile::encodeName(upper) + ",workdir=" + QFile::encodeName(work);
  if (!privateMounts())
    why_ = QStringLiteral("no mount namespace of its own may be made here");
  else if (!QDir().mkpath(at) || !QDir().mkpath(lower) || !QDir().mkpath(work) ||
           ::mount("overlay", QFile::encodeName(at).constData(), "overlay", 0, options.constData()) != 0)
    why_ = QStringLiteral("an overlay cannot be mounted here");
  else
    at_ = at;
}

OverlayMount::~OverlayMount() {
  if (!at_.isEmpty())
    ::umount2(QFile::encodeName(at_).constData(), MNT_DETACH);
}

SmallDisk::SmallDisk(qint64 bytes)
    : dir_(QDir::tempPath() + QStringLiteral("/tq-disk-XXXXXX")), bytes_(bytes) {
  const QByteArray where = QFile::encodeName(dir_.path());
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
  mounted_ = privateMounts() &&
             ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
  // dir_ removes its folder after this body has run, so the tmpfs must be off it by then;
  // MNT_DETACH manages that even while files are open.
  if (mounted_)
    ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly() {
  const QByteArray where = QFile::encodeName(dir_.path());
  // A remount replaces the flags, so nosuid and nodev are given again; with no options passed the
  // size stays as it was.
  return mounted_ && ::mount("tmpfs", where.constData(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

bool SmallDisk::fill() {
  if (!mounted_)
    return false;
  QFile f(dir_.filePath(QStringLiteral("填满")));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
    return false;
  const QByteArray block(4096, 'x');
  // Flushing each block makes a full disk show here instead of leaving data in QFile's buffer. A
  // 65536-byte disk takes at most 16 blocks.
  while (f.write(block) == block.size() && f.flush()) {
  }
  return true;
}

SmallDisk::FileSizeLimit::FileSizeLimit(const SmallDisk &disk) {
  if (disk.wholeDisk() || ::getrlimit(RLIMIT_FSIZE, &old_) != 0)
    return;
  // A write past the limit fails with EFBIG instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old_;
  // Only the soft limit is lowered, since putting it back up to old_ needs no privilege while the
  // hard limit is untouched.
  limit.rlim_cur = rlim_t(disk.bytes());
  set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

SmallDisk::FileSizeLimit::~FileSizeLimit() {
  if (set_)
    ::setrlimit(RLIMIT_FSIZE, &old_);
}

} // namespace tq::test
