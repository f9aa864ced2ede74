#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>

namespace tq::test {

bool privateMounts() {
  static const bool entered = [] {
    if (::unshare(CLONE_NEWNS) != 0)
      return false;
    // Mounts made here must not spread back to the machine's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return entered;
}

FuseMount::FuseMount(const QString &folder, const QString &at) {
  if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
    why_ = QStringLiteral("there is no /dev/fuse");
  else if (!privateMounts())
    why_ = QStringLiteral("no mount namespace of its own may be made here");
  else if (!QDir().mkpath(at) ||
           QProcess::execute(QStringLiteral("bindfs"),
                             {QStringLiteral("--multithreaded"), QStringLiteral("--enable-lock-forwarding"),
                              folder, at}) != 0)
    why_ = QStringLiteral("bindfs cannot mount here (is it installed?)");
  else
    at_ = at;
}

FuseMount::~FuseMount() {
  if (!at_.isEmpty())
    QProcess::execute(QStringLiteral("umount"), {at_});
}

SmallDisk::SmallDisk(qint64 bytes)
    : dir_(QDir::tempPath() + QStringLiteral("/tq-disk-XXXXXX")), bytes_(bytes) {
  const QByteArray where = QFile::encodeName(dir_.path());
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
  mounted_ = privateMounts() &&
             ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_)
    ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

SmallDisk::FileSizeLimit::FileSizeLimit(const SmallDisk &disk) {
  if (disk.wholeDisk() || ::getrlimit(RLIMIT_FSIZE, &old_) != 0)
    return;
  // A write past the limit fails with EFBIG instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old_;
  limit.rlim_cur = rlim_t(disk.bytes());
  set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

SmallDisk::FileSizeLimit::~FileSizeLimit() {
  if (set_)
    ::setrlimit(RLIMIT_FSIZE, &old_);
}

} // namespace tq::test
