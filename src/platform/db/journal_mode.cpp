#include "platform/db/journal_mode.h"

#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace tq::db {

JournalMode journalModeForFileSystem(unsigned long fileSystemType) {
  // Network and cluster file systems (magic numbers of linux/magic.h and
  // the file systems' own headers).
  static constexpr unsigned long kShared[] = {
      0x6969UL,     // NFS
      0x517BUL,     // SMB
      0xFF534D42UL, // CIFS
      0xFE534D42UL, // SMB2
      0x564CUL,     // NCP (NetWare)
      0x73757245UL, // Coda
      0x5346414FUL, // AFS
      0x6B414653UL, // kAFS
      0x01021997UL, // 9P
      0x00C36400UL, // Ceph
      0x0BD00BD0UL, // Lustre
      0x01161970UL, // GFS2
      0x7461636FUL, // OCFS2
  };
  for (unsigned long type : kShared)
    if ((fileSystemType & 0xFFFFFFFFUL) == type)
      return JournalMode::Rollback;
  return JournalMode::Wal;
}

JournalMode journalModeFor(const QString &path) {
  const QFileInfo info(path);
  const QString where = info.exists() ? info.absoluteFilePath() : info.absolutePath();
  struct statfs fs {};
  // statfs asks the file system by name; it opens no descriptor on the file.
  if (::statfs(QFile::encodeName(where).constData(), &fs) != 0)
    return JournalMode::Wal;
  return journalModeForFileSystem(static_cast<unsigned long>(fs.f_type));
}

const char *journalModePragma(JournalMode mode) {
  return mode == JournalMode::Rollback ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL";
}

} // namespace tq::db
