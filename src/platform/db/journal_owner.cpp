#include "platform/db/journal_owner.h"

#include "platform/db/file_use_lock.h"
#include "platform/db/held_files.h"
#include "platform/db/journal_reader.h"
#include "platform/db/left_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::db {

namespace {

constexpr int kHeaderSize = 100;
constexpr off_t kReservedByte = 0x40000001;

qint64 sizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

int openForReading(const QString &path) {
  // Non-blocking: a pipe at the name cannot hang the open.
  return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// A journal or WAL: SQLite takes no lock on either, so closing it drops none.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};
// The database file itself: closed only once no connection of this
// process has it open (closing it would drop SQLite's locks).
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0)
      HeldFiles::closeWhenFree(fd);
  }
};

// What of a file's header says whose it is and which save it is at.
struct Header {
  quint32 pageSize = 0;
  quint32 counter = 0; // the change counter, moved on by every write transaction
  quint32 mark = 0;    // the set's identity: the mark of the save that wrote it last
  quint32 appId = 0;
  quint32 pages = 0; // the page count, where the header's is valid
};

Header headerOf(const unsigned char *h) {
  Header r;
  const quint32 size = quint32(h[16]) << 8 | h[17];
  r.pageSize = size == 1 ? 65536 : size;
  r.counter = be32(h + 24);
  r.mark = be32(h + 60);
  r.appId = be32(h + 68);
  r.pages = be32(h + 92) == r.counter ? be32(h + 28) : 0;
  return r;
}

// Whether a writer of another copy holds the file's RESERVED lock: its
// journal is in use then, not left, and SQLite does not play it.
bool writerAtWork(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kReservedByte;
  fl.l_len = 1;
  while (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
    if (errno != EINTR)
      return false;
  return fl.l_type != F_UNLCK;
}

// Whether a copy holds the file open in WAL mode (each holds a read lock
// on it while open): its WAL is in use then, not left.
bool walInUse(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kReservedByte + 1;
  fl.l_len = 510;
  while (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
    if (errno != EINTR)
      return false;
  return fl.l_type != F_UNLCK;
}

// Whether a hot rollback journal is the one the file's last save left.
// Every save of ours first journals page 1 and gives it, as the set's mark,
// the random salt SQLite drew for that save's journal. So the file's page 1
// is either still the one the journal holds (the same mark, the counter not
// yet moved on: nothing of page 1 written, or written before it was
// marked), or the one the save made, carrying this journal's own salt. A
// copy's journal (a twin made by cp, the same set restored or saved since)
// holds a page 1 of an earlier save and a salt of its own. A commit that
// gives no mark (an older version, another program, VACUUM after its mark)
// leaves the mark and moves the counter on once.
bool ownRollback(const JournalRead &r, const Header &f) {
  if (!r.hasPage1)
    return false;
  const Header j = headerOf(r.page1);
  if (j.appId != f.appId || j.pageSize != r.pageSize)
    return false;
  // The size the journal cuts or grows the file to is that of its page 1.
  if (j.pages != 0 && j.pages != r.originalPages)
    return false;
  if (f.mark != 0 && f.mark == r.salt)
    return true;
  return j.mark == f.mark && (f.counter == j.counter || f.counter == j.counter + 1);
}

// A WAL is the set's own when the page 1 it writes carries the set's mark:
// only older versions wrote one, with a mark that stayed.
bool ownWal(const JournalRead &r, const Header &f) {
  if (!r.hasPage1)
    return false;
  const Header j = headerOf(r.page1);
  return j.appId == f.appId && j.mark == f.mark;
}

struct Verdict {
  JournalTrouble trouble = JournalTrouble::None;
  QString journal;
};

Verdict judge(const QString &file, int fd, const unsigned char *head, qint64 fileSize, bool wal) {
  const QString path = file + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
  Descriptor journal{openForReading(path)};
  if (journal.fd < 0)
    return {};
  struct stat st {};
  // A pipe, a device or a folder: SQLite would block on it or fail on it.
  if (::fstat(journal.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return {JournalTrouble::NotAFile, path};
  const qint64 size = qint64(st.st_size);
  const Header f = headerOf(head);
  JournalRead r;
  if (wal) {
    if (walInUse(fd))
      return {};
    r = readWal(journal.fd, size, fd, fileSize);
  } else {
    unsigned char first = 0;
    // SQLite plays a journal only when its first byte is not 0 and no writer is at work.
    if (size <= 0 || !readAt(journal.fd, &first, 1, 0) || first == 0 || writerAtWork(fd))
      return {};
    r = readRollbackJournal(journal.fd, size, fd, fileSize, f.pageSize);
  }
  if (!r.plays)
    return {};
  if (r.pageSize != f.pageSize)
    return {JournalTrouble::NotItsOwn, path};
  if (wal ? ownWal(r, f) : ownRollback(r, f))
    return {};
  if (r.changesNothing)
    return {};
  // A writer that began meanwhile uses the journal: it is not left.
  if (!wal && (writerAtWork(fd) || !QFileInfo::exists(path)))
    return {};
  // A journal without page 1 says nothing of whose it is.
  return {r.hasPage1 ? JournalTrouble::NotItsOwn : JournalTrouble::CannotTell, path};
}

} // namespace

namespace {

int userVersion(sqlite3 *h, int *value) {
  sqlite3_stmt *stmt = nullptr;
  int rc = sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    *value = sqlite3_column_int(stmt, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

int setUserVersion(sqlite3 *h, quint32 value) {
  return sqlite3_exec(h, QByteArray("PRAGMA user_version = " + QByteArray::number(qint32(value))).constData(),
                      nullptr, nullptr, nullptr);
}

// The salt SQLite drew for the journal of the connection's write
// transaction, read through SQLite's own handle of it; false while the
// transaction has journaled nothing.
bool journalSalt(sqlite3 *h, quint32 *salt) {
  sqlite3_file *journal = nullptr;
  if (sqlite3_file_control(h, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || !journal ||
      !journal->pMethods)
    return false;
  unsigned char b[4];
  if (journal->pMethods->xRead(journal, b, 4, 12) != SQLITE_OK)
    return false;
  *salt = be32(b);
  return true;
}

} // namespace

int markSave(sqlite3 *h) {
  quint32 salt = 0;
  if (!journalSalt(h, &salt)) {
    // Page 1 is journaled first, which opens the journal.
    int was = 0;
    if (const int rc = userVersion(h, &was); rc != SQLITE_OK)
      return rc;
    if (const int rc = setUserVersion(h, 0); rc != SQLITE_OK)
      return rc;
    if (!journalSalt(h, &salt))      // a journal kept in memory: nothing on disk to pair,
      return setUserVersion(h, was); // and the set keeps the mark it had
  }
  int now = 0;
  if (const int rc = userVersion(h, &now); rc != SQLITE_OK)
    return rc;
  return quint32(now) == salt ? SQLITE_OK : setUserVersion(h, salt);
}

int confirmSaveMark(sqlite3 *h) {
  quint32 salt = 0;
  return journalSalt(h, &salt) ? markSave(h) : SQLITE_OK;
}

// Claimed and read again under the write lock, so that two copies opening
// it at once agree on one.
int giveIdentityIfNone(sqlite3 *h) {
  int id = 0;
  if (int rc = userVersion(h, &id); rc != SQLITE_OK || id != 0)
    return rc;
  int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK)
    return rc;
  rc = userVersion(h, &id);
  if (rc == SQLITE_OK && id == 0)
    rc = markSave(h);
  if (rc == SQLITE_OK && userVersion(h, &id) == SQLITE_OK && id == 0)
    rc = setUserVersion(h, quint32(newFileIdentity())); // a salt of 0: an identity all the same
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(h))
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

int newFileIdentity() {
  int id = 0;
  while (id == 0)
    id = int(QRandomGenerator::system()->generate());
  return id;
}

namespace {

QString fileOf(const QString &journal) {
  const QString fileName = QFileInfo(journal).fileName();
  return QDir::toNativeSeparators(QFileInfo(journal).absolutePath() + QLatin1Char('/') +
                                  fileName.left(fileName.lastIndexOf(QLatin1Char('-'))));
}

} // namespace

QString strangeJournalMessage(const QString &journal, JournalTrouble trouble) {
  const QString j = QDir::toNativeSeparators(journal);
  const QString file = fileOf(journal);
  switch (trouble) {
  case JournalTrouble::None:
    return {};
  case JournalTrouble::NotAFile: {
    // Said as what it is where that can be told.
    struct stat st {};
    QString what = QStringLiteral("不是一个普通文件（可能是管道、设备或文件夹）");
    if (::stat(QFile::encodeName(journal).constData(), &st) == 0) {
      if (S_ISDIR(st.st_mode))
        what = QStringLiteral("是一个文件夹，不是普通文件");
      else if (S_ISFIFO(st.st_mode))
        what = QStringLiteral("是一个管道，不是普通文件");
      else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        what = QStringLiteral("是一个设备，不是普通文件");
    }
    return QStringLiteral("“%1”旁的“%2”%3。"
                          "打开“%1”时 SQLite 会去读它，因此没有打开，两个都保持原样。"
                          "请把“%2”移到别处后再打开。")
        .arg(file, j, what);
  }
  case JournalTrouble::NotItsOwn:
    return QStringLiteral("“%1”旁的日志文件“%2”不是此文件最近一次保存留下的"
                          "（是另一个文件或此文件的另一个副本留下的，或此文件此后已被覆盖或另行保存过）。"
                          "打开时 SQLite 会把它写进此文件而损坏数据，因此没有打开，两个文件都保持原样。"
                          "请把“%2”移到别处后再打开。")
        .arg(file, j);
  case JournalTrouble::CannotTell:
    break;
  }
  return QStringLiteral(
             "“%1”旁有上次保存到一半时留下的日志文件“%2”，但无法确认它是此文件自己的"
             "（可能是原来在这个名字下的另一个文件留下的）。打开时 SQLite 会把它写进此文件而改动数据，"
             "因此没有打开，两个文件都保持原样。请不要删除这两个文件，由管理员在登录窗口打开此账套时选择："
             "程序先把两个文件各复制一份留存，再写入日志后打开，或移走日志、按此文件现在的样子打开。")
      .arg(file, j);
}

QString leftJournalQuestion(const QString &journal) {
  return strangeJournalMessage(journal, JournalTrouble::CannotTell) +
         QStringLiteral("\n\n两个文件都会先各复制一份留存（名字后加“.留存”和时间）。\n"
                        "“是”：写入日志后打开（日志确是此文件自己的）；\n"
                        "“否”：移走日志，按此文件现在的样子打开；\n"
                        "“取消”：不打开。");
}

namespace {

// A byte-for-byte copy to a new file, synced; false when any of it failed.
bool copyAside(const QString &from, const QString &to) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0)
    return false;
  const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool ok = out >= 0 && sizeOf(in) >= 0;
  char buffer[65536];
  for (qint64 at = 0; ok;) {
    const ssize_t got = ::pread(in, buffer, sizeof buffer, off_t(at));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buffer + done, size_t(got - done));
      if (put < 0 && errno == EINTR)
        continue;
      ok = put > 0;
      done += put > 0 ? put : 0;
    }
    at += got;
  }
  ok = ok && ::fsync(out) == 0;
  if (out >= 0 && ::close(out) != 0)
    ok = false;
  // The set may be held by a connection of this process.
  HeldFiles::closeWhenFree(in);
  if (!ok && out >= 0)
    QFile::remove(to);
  return ok;
}

} // namespace

bool keepJournalAside(const QString &journal, bool play, QString *error) {
  const QString fileName = QFileInfo(journal).fileName();
  const QString folder = QFileInfo(journal).absolutePath();
  const QString file = folder + QLatin1Char('/') + fileName.left(fileName.lastIndexOf(QLatin1Char('-')));
  // The answer was given to a question asked a while ago: nobody may use
  // the set meanwhile, and the journal must still be one that cannot be
  // told, or another copy has settled it already.
  FileUseLock use;
  if (!use.lock(file, FileUseLock::Exclusive)) {
    *error = use.error();
    return false;
  }
  if (const JournalJudgement now = judgeJournals(file);
      now.trouble != JournalTrouble::CannotTell ||
      QFileInfo(now.journal).canonicalFilePath() != QFileInfo(journal).canonicalFilePath()) {
    *error = QStringLiteral("日志文件“%1”已不是刚才询问的那一个，两个文件都保持原样。")
                 .arg(QDir::toNativeSeparators(journal));
    return false;
  }
  const QString stamp =
      QStringLiteral(".留存") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString fileCopy = file + stamp, journalCopy = journal + stamp;
  // Not played, the journal itself is what is kept: moved aside whole.
  if (!copyAside(file, fileCopy) || (play && !copyAside(journal, journalCopy))) {
    QFile::remove(fileCopy);
    *error =
        QStringLiteral("无法把“%1”和“%2”各复制一份留存（磁盘已满或文件夹不可写？），两个文件都保持原样。")
            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(journal));
    return false;
  }
  if (!play) {
    if (::rename(QFile::encodeName(journal).constData(), QFile::encodeName(journalCopy).constData()) != 0) {
      QFile::remove(fileCopy);
      *error = QStringLiteral("无法移走日志文件“%1”。").arg(QDir::toNativeSeparators(journal));
      return false;
    }
    syncFolder(folder);
    return true;
  }
  syncFolder(folder);
  // SQLite plays it at the first read.
  sqlite3 *h = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  if (rc != SQLITE_OK || QFileInfo::exists(journal)) {
    *error = QStringLiteral("日志文件“%1”没能写入“%2”；两个文件的留存副本是“%3”和“%4”。")
                 .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(file),
                      QDir::toNativeSeparators(fileCopy), QDir::toNativeSeparators(journalCopy));
    return false;
  }
  return true;
}

JournalJudgement judgeJournals(const QString &path) {
  const QString file = QFileInfo(path).canonicalFilePath();
  if (file.isEmpty())
    return {};
  // SQLite finds its journals beside the file the name leads to.
  const QString journalPath = file + QStringLiteral("-journal"), walPath = file + QStringLiteral("-wal");
  const bool journal = QFileInfo::exists(journalPath), wal = QFileInfo::exists(walPath);
  if (!journal && !wal)
    return {};
  // SQLite opens a WAL beside any file, and would block reading a pipe.
  for (const QString &p : {journalPath, walPath}) {
    const QFileInfo info(p);
    if (info.exists() && !info.isFile())
      return {JournalTrouble::NotAFile, p};
  }
  FileDescriptor fd{openForReading(file)};
  if (fd.fd < 0)
    return {};
  const qint64 fileSize = sizeOf(fd.fd);
  unsigned char head[kHeaderSize];
  // An empty file, or one too short for a header, has nothing to lose and
  // SQLite plays nothing into it.
  if (fileSize < kHeaderSize || !readAt(fd.fd, head, kHeaderSize, 0) ||
      std::memcmp(head, "SQLite format 3", 16) != 0)
    return {};
  if (journal) {
    const Verdict v = judge(file, fd.fd, head, fileSize, false);
    if (v.trouble != JournalTrouble::None)
      return {v.trouble, v.journal};
  }
  // Only a file in WAL mode reads a WAL; a WAL beside a file that is not
  // is the lock's to refuse.
  if (wal && head[18] == 2) {
    const Verdict v = judge(file, fd.fd, head, fileSize, true);
    return {v.trouble, v.journal};
  }
  return {};
}

QString strangeJournalTrouble(const QString &path) {
  const JournalJudgement j = judgeJournals(path);
  return strangeJournalMessage(j.journal, j.trouble);
}

} // namespace tq::db
