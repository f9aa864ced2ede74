#include "platform/db/file_use_lock.h"

#include "platform/db/database.h"
#include "platform/db/file_error.h"
#include "platform/db/held_files.h"
#include "platform/db/journal_mode.h"
#include "platform/db/overlay_upper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <utility>

namespace tq::db {

namespace {

// The bytes locked, far beyond anything SQLite locks (its rollback locks
// sit at 0x40000000 to 0x400001FF of the file, its WAL locks in the -shm
// file) and beyond the end of any account set, so that no read or write
// of the file ever meets them, even where byte-range locks are mandatory
// (SMB servers). Locks past the end of a file are allowed; 64-bit lock
// offsets are passed on by NFS 3 and 4 and by SMB 2 and later.
constexpr off_t kBase = off_t(1) << 62;
// Shared by every copy that has the file open.
constexpr off_t kUseByte = kBase;
// Shared by every copy that is replacing the file.
constexpr off_t kReplaceByte = kBase + 1;
// One byte per folder entry the file is opened by (see nameByte()).
constexpr off_t kNameBytes = kBase + 16;
constexpr off_t kNameSpan = off_t(1) << 32;

// The byte that stands for the folder entry `file` names: its folder's
// inode number and its own name. Two copies using one entry (one folder,
// also when reached by another path or mounted on another machine) share
// the byte; a bind mount of the file, or a hard link, is another entry.
// An overlay's merged folder shows the upper folder's inode number, so the
// upper file's byte for a copy using the merged name is salted.
off_t nameByte(const QString &file, quint64 salt) {
  const QFileInfo info(file);
  struct stat folder {};
  quint64 h = 14695981039346656037ULL; // FNV-1a
  const auto add = [&h](const char *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      h = (h ^ quint8(p[i])) * 1099511628211ULL;
  };
  if (::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) == 0) {
    const quint64 ino = quint64(folder.st_ino);
    add(reinterpret_cast<const char *>(&ino), sizeof ino);
  }
  const QByteArray name = QFile::encodeName(info.fileName());
  add(name.constData(), size_t(name.size()));
  if (salt != 0)
    add(reinterpret_cast<const char *>(&salt), sizeof salt);
  return kNameBytes + off_t(h % quint64(kNameSpan));
}

// An open-file-description lock request (l_pid must be 0) for `cmd`,
// retried when a signal interrupts it; 0 or the errno.
int request(int fd, int cmd, struct flock *fl, short type, off_t start, off_t length) {
  *fl = {};
  fl->l_type = type;
  fl->l_whence = SEEK_SET;
  fl->l_start = start;
  fl->l_len = length;
  while (::fcntl(fd, cmd, fl) != 0)
    if (errno != EINTR)
      return errno;
  return 0;
}

// Takes or releases (F_UNLCK) a lock of this descriptor's own open file.
int setLock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  return request(fd, F_OFD_SETLK, &fl, type, start, length);
}

// Whether another open file of the file (another copy, or another lock of
// this copy) holds a lock in the range: 1 yes, 0 no, -errno when the file
// system cannot tell.
int othersIn(int fd, off_t start, off_t length) {
  if (length <= 0)
    return 0;
  struct flock fl {};
  if (const int err = request(fd, F_OFD_GETLK, &fl, F_WRLCK, start, length))
    return -err;
  return fl.l_type == F_UNLCK ? 0 : 1;
}

// In the folder: one range per name the folder holds, one byte in it per
// file (by its inode number) used under that name. SQLite keeps a file's
// journal beside its name, so a copy may use a name only while no running
// copy uses another file under it.
constexpr off_t kFolderNameSpan = off_t(1) << 32;
constexpr off_t kFolderNames = off_t(1) << 20;

off_t folderRange(const QString &name) {
  quint64 h = 14695981039346656037ULL; // FNV-1a
  for (const char c : QFile::encodeName(name))
    h = (h ^ quint8(c)) * 1099511628211ULL;
  return kBase + off_t(h % quint64(kFolderNames)) * kFolderNameSpan;
}

} // namespace

QString FileUseLock::cannotLockMessage(const QString &file, int err) {
  QString why;
  switch (err) {
  case ENOLCK:
  case EOPNOTSUPP:
  case EINVAL:
  case EOVERFLOW:
    why = QStringLiteral("“%1”所在的文件系统不支持加锁").arg(QDir::toNativeSeparators(file));
    break;
  default:
    why = fileErrorText(err, file);
  }
  return QStringLiteral("无法锁定账套文件（%1），为免丢失数据，不能打开或替换它。").arg(why);
}

namespace {

QString notAFileMessage(const QString &file, const struct stat &st) {
  const QString where = QDir::toNativeSeparators(file);
  if (S_ISDIR(st.st_mode))
    return QStringLiteral("“%1”是一个文件夹，不是账套文件。").arg(where);
  return QStringLiteral("“%1”不是普通文件（是管道、设备或套接字），不能作为账套文件使用。").arg(where);
}

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

QString FileUseLock::hardLinksMessage() {
  return QStringLiteral("此账套文件有多个硬链接（同一文件的几个名字），从不同的名字同时使用会损坏账套，"
                        "不能打开或替换。请只保留一个名字后再试。");
}

QString FileUseLock::otherNameMessage() {
  return QStringLiteral(
      "另一个运行中的程序正经由另一个名字（链接或挂载）使用此账套文件，从不同的名字同时使用会损坏账套，"
      "不能打开。请在那里关闭此账套，或用与它相同的名字打开。");
}

QString FileUseLock::otherFileMessage() {
  return QStringLiteral(
      "另一个运行中的程序仍在使用原来在这个名字下的账套文件（此文件是后来移到或复制到这里的）。"
      "两个文件共用一个名字会让一个用上另一个的日志而损坏，不能打开。请先在那里关闭账套后再试。");
}

QString FileUseLock::walOfAnotherMessage(const QString &file) {
  const QString wal = QDir::toNativeSeparators(file + QStringLiteral("-wal"));
  return QStringLiteral(
             "账套文件旁有 WAL 日志“%1”，而此文件是以回滚日志方式保存的，这个日志多半是原来在这个名字下的"
             "另一个文件留下的；打开时 SQLite 会把它写进此文件而可能损坏它，因此不能打开。"
             "请确认它不属于此文件后，把“%1”和同名的 -shm 文件移到别处再打开。")
      .arg(wal);
}

QString FileUseLock::overlayMessage(const QString &file) {
  return QStringLiteral(
             "“%1”位于 overlay 挂载（例如容器的文件夹）中，程序找不到它在上层文件夹中的真实文件，"
             "无法锁住经由另一个名字（例如宿主机上的上层文件夹）使用它的程序；两边同时保存会丢失数据，"
             "因此不能打开或替换它。请把账套放在普通磁盘或共享文件夹中。")
      .arg(QDir::toNativeSeparators(file));
}

QString FileUseLock::readOnlyOverlayMessage(const QString &file) {
  return QStringLiteral("“%1”位于只读的 overlay 挂载（例如容器的只读文件夹）中，在那里无法保存，"
                        "因此不能打开或替换它。请把账套放在可以写入的磁盘或共享文件夹中。")
      .arg(QDir::toNativeSeparators(file));
}

QString FileUseLock::replacingMessage() {
  return QStringLiteral("账套文件正在被另一个运行中的程序恢复或替换，请稍后再试。");
}

QString FileUseLock::inUseMessage() {
  return QStringLiteral(
      "另一个运行中的程序正在使用此账套文件，不能替换它。请先在那里关闭此账套，或另选文件名！");
}

QString FileUseLock::inUseWholeMessage() {
  return QStringLiteral("另一个运行中的程序正在使用此账套，不能整理它。请先在那里关闭此账套后再整理！");
}

FileUseLock::~FileUseLock() {
  unlock();
}

FileUseLock::FileUseLock(FileUseLock &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folderFd_(std::exchange(other.folderFd_, -1)),
      absent_(std::exchange(other.absent_, false)), error_(std::move(other.error_)),
      nameSalt_(other.nameSalt_), upper_(std::move(other.upper_)), upperPath_(std::move(other.upperPath_)) {}

FileUseLock &FileUseLock::operator=(FileUseLock &&other) noexcept {
  if (this != &other) {
    unlock();
    fd_ = std::exchange(other.fd_, -1);
    folderFd_ = std::exchange(other.folderFd_, -1);
    absent_ = std::exchange(other.absent_, false);
    error_ = std::move(other.error_);
    nameSalt_ = other.nameSalt_;
    upper_ = std::move(other.upper_);
    upperPath_ = std::move(other.upperPath_);
  }
  return *this;
}

QString FileUseLock::realPath(const QString &path) {
  QString file = QFileInfo(path).absoluteFilePath();
  // A link to a file not made yet still names where it will be.
  for (int hops = 0; hops < 40 && QFileInfo(file).isSymLink(); ++hops)
    file = QFileInfo(file).symLinkTarget();
  const QFileInfo info(file);
  if (info.exists())
    return info.canonicalFilePath();
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool FileUseLock::refuse(const QString &why) {
  unlock();
  error_ = why;
  return false;
}

bool FileUseLock::lock(const QString &path, Mode mode) {
  unlock();
  error_.clear();
  const QString file = realPath(path);
  // Where locks may hold on one mount only, two copies could each think
  // themselves alone.
  const FileSystem fs = fileSystemOf(file);
  if (fs.use == FileSystemUse::Refused)
    return refuse(refusedFileSystemMessage(fs, file));
  // Read-only suffices for every lock taken here, so whoever may read the
  // file may claim it; non-blocking, so that a pipe in its place cannot
  // hang the open; no link is followed, since realPath() followed them.
  const int fd =
      ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT && mode == Exclusive) {
      absent_ = true;
      return true;
    }
    if (err == ENOENT)
      return refuse(describe(OpenFailure::NotFound));
    return refuse(cannotLockMessage(file, err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    fd_ = fd;
    return refuse(cannotLockMessage(file, err));
  }
  if (!S_ISREG(st.st_mode)) {
    // Nothing SQLite could have open: closing it drops no lock of ours.
    ::close(fd);
    return refuse(notAFileMessage(file, st));
  }
  fd_ = fd;
  if (st.st_nlink > 1)
    return refuse(hardLinksMessage());
  if (!(mode == Shared ? lockShared(fd, file) : lockExclusive(fd, file)))
    return false;
  // The lock is for the file found above: one replaced meanwhile, or given
  // a second name, is not the file it guards.
  struct stat now {};
  if (::stat(QFile::encodeName(file).constData(), &now) != 0 || !sameFile(st, now))
    return refuse(mode == Shared ? replacingMessage() : inUseMessage());
  if (now.st_nlink > 1)
    return refuse(hardLinksMessage());
  return !isOverlay(fs.type) || lockUpper(file, mode);
}

bool FileUseLock::lockUpper(const QString &file, Mode mode) {
  const QString upper = overlayUpperPath(file);
  const QByteArray at = QFile::encodeName(upper);
  struct stat up {};
  if (!upper.isEmpty() && ::stat(at.constData(), &up) != 0 && errno == ENOENT &&
      QFileInfo(QFileInfo(upper).absolutePath()).isDir()) {
    // Only in a lower layer yet: opened for writing through the overlay it
    // is copied up (its bytes unchanged), and every name that writes it
    // then reaches the upper file.
    const int w = ::open(QFile::encodeName(file).constData(),
                         O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (w >= 0)
      HeldFiles::closeWhenFree(w);
  }
  // The upper file is the one the merged name shows: the overlay shows its
  // inode number, or (once copied up) its size and times.
  struct stat merged {};
  const bool same = !upper.isEmpty() && ::stat(at.constData(), &up) == 0 && S_ISREG(up.st_mode) &&
                    ::fstat(fd_, &merged) == 0 &&
                    (up.st_ino == merged.st_ino ||
                     (up.st_size == merged.st_size && up.st_mtim.tv_sec == merged.st_mtim.tv_sec &&
                      up.st_mtim.tv_nsec == merged.st_mtim.tv_nsec && up.st_mode == merged.st_mode));
  if (!same) {
    // A read-only overlay has no upper file to find: that is what to say.
    struct statvfs fs {};
    const bool readOnly =
        ::statvfs(QFile::encodeName(file).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
    return refuse(readOnly ? readOnlyOverlayMessage(file) : overlayMessage(file));
  }
  auto lock = std::make_unique<FileUseLock>();
  // Copies using this overlay's merged name share the tag; the upper name,
  // or another overlay over the same folder, has another.
  lock->nameSalt_ = quint64(merged.st_dev) | (quint64(1) << 63);
  if (!lock->lock(upper, mode))
    return refuse(lock->error());
  upper_ = std::move(lock);
  upperPath_ = upper;
  return true;
}

bool FileUseLock::lockShared(int fd, const QString &file) {
  const off_t own = nameByte(file, nameSalt_);
  if (const int err = setLock(fd, F_RDLCK, kUseByte, 1); err != 0)
    return refuse(cannotLockMessage(file, err));
  if (const int err = setLock(fd, F_RDLCK, own, 1); err != 0)
    return refuse(cannotLockMessage(file, err));
  const int replacing = othersIn(fd, kReplaceByte, 1);
  const int before = othersIn(fd, kNameBytes, own - kNameBytes);
  const int after = othersIn(fd, own + 1, kNameBytes + kNameSpan - own - 1);
  for (const int r : {replacing, before, after})
    if (r < 0)
      return refuse(cannotLockMessage(file, -r));
  if (replacing)
    return refuse(replacingMessage());
  if (before || after)
    return refuse(otherNameMessage());
  return claimName(file);
}

bool FileUseLock::claimName(const QString &file) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0)
    return refuse(cannotLockMessage(file, errno));
  const QString folder = QFileInfo(file).absolutePath();
  // No SQLite file: closing this descriptor drops no lock SQLite holds.
  folderFd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0)
    return refuse(cannotLockMessage(folder, errno));
  const off_t range = folderRange(QFileInfo(file).fileName());
  const off_t own = range + off_t(quint64(st.st_ino) % quint64(kFolderNameSpan));
  if (const int err = setLock(folderFd_, F_RDLCK, own, 1); err != 0)
    return refuse(cannotLockMessage(folder, err));
  const int before = othersIn(folderFd_, range, own - range);
  const int after = othersIn(folderFd_, own + 1, range + kFolderNameSpan - own - 1);
  for (const int r : {before, after})
    if (r < 0)
      return refuse(cannotLockMessage(folder, -r));
  if (before || after)
    return refuse(otherFileMessage());
  if (!noOtherFilesWal(file))
    return refuse(otherFileMessage());
  return noWalLeftByAnother(file) || refuse(walOfAnotherMessage(file));
}

bool FileUseLock::noWalLeftByAnother(const QString &file) const {
  // A file last written with the rollback journal (bytes 18 and 19 of its
  // header are 1) has no WAL of its own: one beside its name was left by
  // another file that had the name, and SQLite would replay it into this one.
  const QFileInfo wal(file + QStringLiteral("-wal"));
  if (!wal.exists() || wal.size() == 0)
    return true;
  unsigned char head[20] = {};
  return ::pread(fd_, head, sizeof head, 0) != ssize_t(sizeof head) || head[18] != 1;
}

bool FileUseLock::noOtherFilesWal(const QString &file) const {
  // A program still using another file that had this name in WAL (an older
  // version of this one, say) holds SQLite's lock on that file's -shm, and
  // a shared lock on its own file, which is not this one: SQLite would take
  // that WAL for this file's. A -shm this process holds is never opened
  // here (closing it would drop SQLite's locks on it).
  const QString shm = file + QStringLiteral("-shm");
  if (!QFileInfo::exists(shm) || HeldFiles::isHeld(shm))
    return true;
  const int fd =
      ::open(QFile::encodeName(shm).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return true;
  // SQLite's "a connection uses this index" byte of the -shm, and the bytes
  // of its rollback locks in the file.
  const int walUsers = othersIn(fd, 128, 1);
  ::close(fd);
  const int fileUsers = othersIn(fd_, 0x40000000, 512);
  return !(walUsers > 0 && fileUsers == 0);
}

FileUseLock::Step &FileUseLock::betweenClaimAndLook() {
  static Step step;
  return step;
}

QString FileUseLock::claimReplacing(int fd, const QString &file, const QString &inUse) {
  // Claimed before looking: an opener claims its use before looking for
  // replacers, so that of two who meet at least one sees the other.
  if (const int err = setLock(fd, F_RDLCK, kReplaceByte, 1); err != 0)
    return cannotLockMessage(file, err);
  if (betweenClaimAndLook())
    betweenClaimAndLook()();
  const int using_ = othersIn(fd, kUseByte, 1);
  const int replacing = othersIn(fd, kReplaceByte, 1);
  for (const int r : {using_, replacing})
    if (r < 0)
      return cannotLockMessage(file, -r);
  if (using_)
    return inUse;
  if (replacing)
    return replacingMessage();
  return {};
}

bool FileUseLock::lockExclusive(int fd, const QString &file) {
  const QString why = claimReplacing(fd, file, inUseMessage());
  return why.isEmpty() || refuse(why);
}

bool FileUseLock::claimWhole(const QString &path) {
  error_.clear();
  if (fd_ < 0 || !guards(path)) {
    error_ = Database::movedMessage(path);
    return false;
  }
  error_ = claimReplacing(fd_, realPath(path), inUseWholeMessage());
  if (error_.isEmpty() && upper_ && !upper_->claimWhole(upperPath_))
    error_ = upper_->error();
  if (error_.isEmpty())
    return true;
  releaseWhole();
  return false;
}

void FileUseLock::releaseWhole() {
  if (upper_)
    upper_->releaseWhole();
  if (fd_ >= 0)
    setLock(fd_, F_UNLCK, kReplaceByte, 1);
}

bool FileUseLock::guards(const QString &path) const {
  struct stat now {};
  const bool there = ::stat(QFile::encodeName(realPath(path)).constData(), &now) == 0;
  if (absent_)
    return !there;
  struct stat st {};
  return fd_ >= 0 && there && ::fstat(fd_, &st) == 0 && sameFile(st, now) &&
         (!upper_ || upper_->guards(upperPath_));
}

void FileUseLock::unlock() {
  upper_.reset();
  upperPath_.clear();
  if (folderFd_ >= 0) {
    ::close(folderFd_);
    folderFd_ = -1;
  }
  if (fd_ >= 0) {
    // Only this open file's own locks go; the descriptor itself is closed
    // once no SQLite connection of this process has the file open.
    setLock(fd_, F_UNLCK, kBase, kNameBytes + kNameSpan - kBase);
    HeldFiles::closeWhenFree(fd_);
    fd_ = -1;
  }
  absent_ = false;
}

} // namespace tq::db
