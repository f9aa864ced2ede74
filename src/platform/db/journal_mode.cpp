#include "platform/db/journal_mode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace tq::db {

namespace {

struct Known {
  unsigned long type;
  const char *name;
  FileSystemUse use;
};

// Magic numbers of linux/magic.h and of the file systems' own headers.
constexpr Known kKnown[] = {
    {0xEF53UL, "ext4", FileSystemUse::Local}, // also ext2 and ext3
    {0x58465342UL, "xfs", FileSystemUse::Local},
    {0x9123683EUL, "btrfs", FileSystemUse::Local},
    {0x01021994UL, "tmpfs", FileSystemUse::Local},
    {0x858458F6UL, "ramfs", FileSystemUse::Local},
    {0xF2F52010UL, "f2fs", FileSystemUse::Local},
    // Written only with the file in its upper folder locked too (file_use_lock.h).
    {0x794C7630UL, "overlayfs", FileSystemUse::Local},
    {0x2FC12FC1UL, "zfs", FileSystemUse::Local},
    {0xCA451A4EUL, "bcachefs", FileSystemUse::Local},
    {0x3153464AUL, "jfs", FileSystemUse::Local},
    {0x52654973UL, "reiserfs", FileSystemUse::Local},
    {0x3434UL, "nilfs2", FileSystemUse::Local},
    {0x2011BAB0UL, "exfat", FileSystemUse::Local},
    {0x4D44UL, "vfat", FileSystemUse::Local},
    {0x7366746EUL, "ntfs3", FileSystemUse::Local},
    {0x482BUL, "hfsplus", FileSystemUse::Local},
    {0xF15FUL, "ecryptfs", FileSystemUse::Local}, // an encrypted home folder
    {0x15013346UL, "udf", FileSystemUse::Local},
    {0x73717368UL, "squashfs", FileSystemUse::Local}, // read-only: opened read-only
    {0x9660UL, "iso9660", FileSystemUse::Local},      // read-only: opened read-only
    {0x6969UL, "nfs", FileSystemUse::Network},
    {0x517BUL, "smb", FileSystemUse::Network},
    {0xFF534D42UL, "cifs", FileSystemUse::Network},
    {0xFE534D42UL, "smb2", FileSystemUse::Network},
    {0x65735546UL, "fuse", FileSystemUse::Refused},
    {0x65735543UL, "fusectl", FileSystemUse::Refused},
    {0x01021997UL, "9p", FileSystemUse::Refused},
    {0x00C36400UL, "ceph", FileSystemUse::Refused},
    {0x564CUL, "ncp", FileSystemUse::Refused},
    {0x73757245UL, "coda", FileSystemUse::Refused},
    {0x5346414FUL, "afs", FileSystemUse::Refused},
    {0x6B414653UL, "kafs", FileSystemUse::Refused},
    {0x0BD00BD0UL, "lustre", FileSystemUse::Refused},
    {0x01161970UL, "gfs2", FileSystemUse::Refused},
    {0x7461636FUL, "ocfs2", FileSystemUse::Refused},
};

} // namespace

FileSystem fileSystemOfType(unsigned long type) {
  // statfs may report the type sign-extended in a 64-bit field.
  const unsigned long magic = type & 0xFFFFFFFFUL;
  for (const Known &k : kKnown)
    if (k.type == magic)
      return {magic, QString::fromLatin1(k.name), k.use};
  return {magic, QStringLiteral("0x%1").arg(magic, 0, 16), FileSystemUse::Refused};
}

FileSystem fileSystemOf(const QString &path) {
  const QFileInfo info(path);
  const QString where = info.exists() ? info.absoluteFilePath() : info.absolutePath();
  struct statfs fs {};
  // statfs asks the file system by name; it opens no descriptor on the file.
  if (::statfs(QFile::encodeName(where).constData(), &fs) != 0)
    return {0, QStringLiteral("?"), FileSystemUse::Refused};
  return fileSystemOfType(static_cast<unsigned long>(fs.f_type));
}

QString refusedFileSystemMessage(const FileSystem &fs, const QString &path) {
  const QString where = QDir::toNativeSeparators(path);
  if (fs.type == 0)
    return QStringLiteral("无法得知“%1”所在的文件系统，为免丢失数据，账套不能在那里打开或保存。").arg(where);
  return QStringLiteral("“%1”所在的文件系统（%2）不能保证几台电脑同时使用时数据不丢失，账套不能在那里打开或保存。"
                        "账套放在服务器上时，请用系统自带的 NFS 或 SMB（CIFS）客户端挂载共享文件夹，"
                        "不要经由 sshfs 等 FUSE 挂载。")
      .arg(where, fs.name);
}

} // namespace tq::db
