#include "admin/account_set_backup.h"

#include "data/account_set_check.h"
#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/database_copy.h"
#include "platform/db/file_error.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/held_files.h"
#include "platform/db/left_files.h"
#include "platform/db/schema.h"
#include "platform/db/schema_audit.h"
#include "platform/db/sql_name.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace tq::admin {

namespace {

constexpr int kLevel = 2;
// Deflate never packs more than about 1032 bytes into one.
constexpr qint64 kMaxRatio = 1100;

QString fileName(const QString &path) {
  const int cut = int(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))));
  return path.mid(cut + 1);
}

bool isJet(const QByteArray &bytes) {
  return bytes.mid(4, 15) == QByteArrayLiteral("Standard Jet DB") ||
         bytes.mid(4, 15) == QByteArrayLiteral("Standard ACE DB");
}

// What the first bytes of a backup's stream say: refused at once when they
// are no account set of this system, before the rest is inflated.
QString checkHead(const QByteArray &head, qint32 length) {
  if (isJet(head))
    return QStringLiteral("这是旧版本（Access 数据库）的账套备份，本系统无法读取，不能恢复。");
  if (!head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
    return QStringLiteral("备份文件中不是账套文件。");
  if (!db::hasOurHeader(head))
    return QStringLiteral("备份文件中不是本系统的账套。");
  // The page size and, where the header vouches for it, the page count
  // give the file's length.
  const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
  const quint32 pageSize = (quint32(b[16]) << 8 | b[17]) == 1 ? 65536u : (quint32(b[16]) << 8 | b[17]);
  const auto be32 = [b](int at) {
    return quint32(b[at]) << 24 | quint32(b[at + 1]) << 16 | quint32(b[at + 2]) << 8 | quint32(b[at + 3]);
  };
  const quint32 pages = be32(28);
  const bool countValid = pages != 0 && be32(24) == be32(92);
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || quint32(length) % pageSize != 0 ||
      (countValid && quint64(pages) * pageSize != quint64(length)))
    return QStringLiteral("备份文件已损坏或不完整。");
  return {};
}

void syncFolderOf(const QString &file) {
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

using db::removeSqliteFiles;
using db::WritingMark;

const QString kRestorePrefix = QStringLiteral(".恢复-");

// Removes what restores killed midway left in `folder`.
void removeLeftRestores(const QString &folder) {
  static const QRegularExpression names(QLatin1Char('^') + QRegularExpression::escape(kRestorePrefix) +
                                        QStringLiteral(R"(.{6}\.P17$)"));
  db::removeLeftFiles(folder, names);
}

// The mode of a new file under the process's umask, read without
// changing it (umask() would, for a moment, for every thread).
mode_t newFileMode() {
  QFile status(QStringLiteral("/proc/self/status"));
  mode_t mask = 022;
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok)
          mask = mode_t(m);
      }
  return 0666 & ~mask;
}

// The restored file takes the mode (and, where allowed, the group) of the
// file it replaces, so that the others sharing that account set can still
// open it; a new file gets the mode any new file gets.
void giveModeOf(const QString &tempPath, const QString &targetPath) {
  const QByteArray temp = QFile::encodeName(tempPath);
  struct stat st {};
  if (::stat(QFile::encodeName(targetPath).constData(), &st) == 0) {
    if (::chown(temp.constData(), uid_t(-1), st.st_gid) != 0) {
      // Not a member of that group: the mode still carries over.
    }
    ::chmod(temp.constData(), st.st_mode & 07777);
  } else {
    ::chmod(temp.constData(), newFileMode());
  }
}

} // namespace

namespace backup_format {

QByteArray pack(const QByteArray &accountSet) {
  uLongf size = compressBound(uLong(accountSet.size()));
  QByteArray out(4 + qsizetype(size), Qt::Uninitialized);
  const quint32 n = quint32(accountSet.size());
  for (int i = 0; i < 4; ++i)
    out[i] = char((n >> (8 * i)) & 0xff);
  const int rc =
      compress2(reinterpret_cast<Bytef *>(out.data() + 4), &size,
                reinterpret_cast<const Bytef *>(accountSet.constData()), uLong(accountSet.size()), kLevel);
  if (rc != Z_OK)
    return {};
  out.resize(4 + qsizetype(size));
  return out;
}

std::optional<QByteArray> unpack(const QByteArray &file, QString *error) {
  QBuffer in;
  in.setData(file);
  in.open(QIODevice::ReadOnly);
  QByteArray out;
  const bool ok = unpackStream(
      in, file.size(),
      [&](qint32 length) {
        out.reserve(length);
        return QString();
      },
      [&](const char *bytes, qsizetype n) {
        out.append(bytes, n);
        return true;
      },
      error);
  if (!ok)
    return std::nullopt;
  return out;
}

bool unpackStream(QIODevice &in, qint64 fileSize, const std::function<QString(qint32 length)> &start,
                  const std::function<bool(const char *, qsizetype)> &out, QString *error,
                  const std::function<QString(const QByteArray &head, qint32 length)> &checkHead) {
  const QString damaged = QStringLiteral("备份文件已损坏或不完整。");
  unsigned char b[4];
  if (fileSize < 6 || in.read(reinterpret_cast<char *>(b), 4) != 4) {
    *error = damaged;
    return false;
  }
  const qint32 length =
      qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
  if (length <= 0 || qint64(length) > (fileSize - 4) * kMaxRatio) {
    *error = damaged;
    return false;
  }
  if (const QString why = start(length); !why.isEmpty()) {
    *error = why;
    return false;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    *error = QStringLiteral("内存不足。");
    return false;
  }
  constexpr qsizetype kChunk = 256 * 1024;
  QByteArray input(kChunk, Qt::Uninitialized);
  QByteArray output(kChunk, Qt::Uninitialized);
  QByteArray head;
  qint64 total = 0;
  int rc = Z_OK;
  bool ok = true;
  // The stream must end exactly at the stated length; whatever follows
  // the end of the stream is not read.
  while (ok && rc != Z_STREAM_END) {
    if (z.avail_in == 0) {
      const qint64 n = in.read(input.data(), kChunk);
      if (n <= 0) {
        ok = false;
        break;
      }
      z.next_in = reinterpret_cast<Bytef *>(input.data());
      z.avail_in = uInt(n);
    }
    z.next_out = reinterpret_cast<Bytef *>(output.data());
    z.avail_out = uInt(kChunk);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      ok = false;
      break;
    }
    const qsizetype produced = kChunk - qsizetype(z.avail_out);
    if (total + produced > length) {
      ok = false;
      break;
    }
    // What the stream holds is judged from its first bytes, before the
    // rest is inflated: a small file may state a length of 2 GB.
    if (checkHead && head.size() < kHeadSize) {
      head.append(output.constData(), std::min<qsizetype>(produced, kHeadSize - head.size()));
      if (head.size() == kHeadSize || (rc == Z_STREAM_END && head.size() == length)) {
        if (const QString why = checkHead(head, length); !why.isEmpty()) {
          inflateEnd(&z);
          *error = why;
          return false;
        }
      }
    }
    if (produced > 0 && !out(output.constData(), produced)) {
      inflateEnd(&z);
      return false; // the sink said why
    }
    total += produced;
  }
  inflateEnd(&z);
  if (!ok || rc != Z_STREAM_END || total != length) {
    *error = damaged;
    return false;
  }
  return true;
}

} // namespace backup_format

QString defaultBackupName(const QString &accountSetPath, const QDate &today) {
  const QString name = fileName(accountSetPath);
  return name.left(std::max<qsizetype>(0, name.size() - 4)) + QLatin1Char('(') +
         today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(").B17");
}

QString proposedRestoreTarget(const QString &backupPath) {
  return QString(backupPath)
      .replace(QStringLiteral("B17"), QStringLiteral("P17"))
      .replace(QStringLiteral("PIB"), QStringLiteral("P17"));
}

bool writeBackup(db::Database &db, const QString &backupPath, QString *error, QString *damage) {
  if (db::HeldFiles::isHeld(backupPath) ||
      QFileInfo(backupPath).absoluteFilePath() == QFileInfo(db.path()).absoluteFilePath()) {
    *error = QStringLiteral("不能把备份写到打开的账套文件上，请另选文件名！");
    return false;
  }
  // The set's pages are read and packed a run at a time, straight into the
  // backup file: memory stays small whatever the size of the set, and no
  // copy of it is left anywhere when the program is killed.
  QString why;
  z_stream z{};
  if (deflateInit(&z, kLevel) != Z_OK) {
    *error = QStringLiteral("压缩失败：内存不足。");
    return false;
  }
  constexpr qsizetype kOut = 256 * 1024;
  QByteArray out(kOut, Qt::Uninitialized);
  const db::WriteFailure failed = db::writeWholeFile(backupPath, [&](int fd) {
    int err = 0;
    // Packs what z holds, writing each full buffer.
    const auto pack = [&](int flush) {
      int rc = Z_OK;
      do {
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(kOut);
        rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) {
          why = QStringLiteral("压缩失败。");
          return false;
        }
        if ((err = db::writeAll(fd, out.constData(), kOut - qsizetype(z.avail_out))))
          return false;
      } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
      return true;
    };
    const bool ok = db::forEachRun(
        db,
        [&](qint64 length) {
          if (length > std::numeric_limits<qint32>::max()) {
            why = QStringLiteral("账套文件超过 2 GB，无法备份。");
            return false;
          }
          char n[4];
          for (int i = 0; i < 4; ++i)
            n[i] = char((quint32(length) >> (8 * i)) & 0xff);
          return (err = db::writeAll(fd, n, 4)) == 0;
        },
        [&](const char *bytes, qint64 size) {
          z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
          z.avail_in = uInt(size);
          return pack(Z_NO_FLUSH);
        },
        [&] {
          // Checked as a restore checks it, on the same state of the file:
          // it may be the only copy there is, and a restore refuses it, so
          // the clerk must know now.
          if (damage)
            *damage = data::accountSetTrouble(db, data::AccountSetCheck::Whole, QString());
          return pack(Z_FINISH);
        },
        &why);
    return err ? err : ok ? 0 : db::kWriterStopped;
  });
  deflateEnd(&z);
  if (failed.err == db::kWriterStopped) {
    *error = why;
    return false;
  }
  if (failed) {
    *error = QStringLiteral("无法写入备份文件：") + db::fileErrorText(failed.err, failed.where) +
             QStringLiteral("。");
    return false;
  }
  return true;
}

bool UpdataAcc(db::Database &target, const QString &v, QString *error) {
  QString ignored;
  QString &why = error ? *error : ignored;
  if (v == data::kAccountSetVersion)
    return true;
  if (v != QStringLiteral("2016"))
    return false;
  // The columns as a current account set declares them, defaults included,
  // so that rows added later get the same values as in a new file.
  QList<db::ColumnDef> added;
  const QStringList names{QStringLiteral("纸张编号"), QStringLiteral("进纸方向"), QStringLiteral("进纸位置"),
                          QStringLiteral("档板位置"), QStringLiteral("份数")};
  for (const db::TableDef &t : data::accountSetTables())
    if (t.name == data::tbl::PrinterSchemes)
      for (const QString &n : names)
        for (const db::ColumnDef &c : t.columns)
          if (c.name == n)
            added << c;
  db::Transaction tx(target);
  bool ok =
      tx.isActive() && target.exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                                       .arg(db::quoteName(data::tbl::Version), db::quoteName(data::col::Ver)),
                                   {data::kAccountSetVersion});
  for (const db::ColumnDef &c : added)
    ok = ok && db::addColumn(target, data::tbl::PrinterSchemes, c);
  ok = ok && target.exec(QStringLiteral("UPDATE %1 SET %2=9,%3='正向',%4='靠左',%5=10,%6=1")
                             .arg(db::quoteName(data::tbl::PrinterSchemes), db::quoteName(names[0]),
                                  db::quoteName(names[1]), db::quoteName(names[2]), db::quoteName(names[3]),
                                  db::quoteName(names[4])));
  ok = ok && added.size() == names.size() && tx.commit();
  if (!ok)
    why = QStringLiteral("账套升级失败：") + target.lastError();
  return ok;
}

RestoreResult restoreBackup(const QString &backupPath, const QString &targetPath, const QString &password,
                            QString *error) {
  // Onto a link, the file it leads to is restored and the link stays.
  const QString targetFile = db::FileUseLock::realPath(targetPath);
  const QFileInfo target(targetFile);
  if (db::HeldFiles::isHeld(targetFile)) {
    *error = QStringLiteral("不能恢复到正在使用的账套文件，请另选文件名！");
    return RestoreResult::Refused;
  }
  if (target.isDir()) {
    *error = QStringLiteral("恢复目标是一个文件夹，请另选文件名！");
    return RestoreResult::Refused;
  }
  // Held until the restored file is in place: no running copy opens the
  // target meanwhile, and none may have it open now, since its later saves
  // would go to the replaced file and be lost.
  db::FileUseLock replacing;
  if (!replacing.lock(targetFile, db::FileUseLock::Exclusive)) {
    *error = replacing.error();
    return RestoreResult::Refused;
  }
  const int in = ::open(QFile::encodeName(backupPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  QFile backup;
  struct stat inStat {};
  if (in < 0 || ::fstat(in, &inStat) != 0 || !S_ISREG(inStat.st_mode) ||
      !backup.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    const int err = in < 0 ? errno : S_ISDIR(inStat.st_mode) ? EISDIR : ENXIO;
    if (in >= 0)
      ::close(in);
    *error = QStringLiteral("无法读取备份文件：") + db::fileErrorText(err, backupPath) + QStringLiteral("。");
    return RestoreResult::Refused;
  }

  removeLeftRestores(target.absolutePath());
  QByteArray tempName = QFile::encodeName(target.absolutePath() + QLatin1Char('/') + kRestorePrefix +
                                          QStringLiteral("XXXXXX.P17"));
  const int fd = ::mkostemps(tempName.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    *error = QStringLiteral("无法在目标文件夹中写入文件：") +
             db::fileErrorText(errno, target.absolutePath()) + QStringLiteral("。");
    return RestoreResult::Refused;
  }
  const QString tempPath = QFile::decodeName(tempName);
  // Marks the file as being written, so that another restore into this
  // folder does not take it for one left by a restore that was killed.
  const WritingMark writing(tempPath);
  int err = 0;
  const auto write = [&](const char *bytes, qsizetype n) {
    err = db::writeAll(fd, bytes, n);
    if (err)
      *error =
          QStringLiteral("无法写入恢复的账套：") + db::fileErrorText(err, targetFile) + QStringLiteral("。");
    return err == 0;
  };
  const bool unpacked = backup_format::unpackStream(
      backup, inStat.st_size, [](qint32) { return QString(); }, write, error, checkHead);
  if (unpacked && ::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && unpacked && !err)
    err = errno;
  if (!unpacked || err) {
    if (unpacked)
      *error =
          QStringLiteral("无法写入恢复的账套：") + db::fileErrorText(err, targetFile) + QStringLiteral("。");
    removeSqliteFiles(tempPath);
    return RestoreResult::Refused;
  }

  // The written file is checked and, when it is of the previous version,
  // upgraded before it takes the target's place.
  RestoreResult result = RestoreResult::Restored;
  {
    db::Database restored;
    const auto refuse = [&](const QString &why) {
      *error = why;
      restored.close();
      removeSqliteFiles(tempPath);
      return RestoreResult::Refused;
    };
    if (!restored.open(tempPath, password))
      return refuse(QStringLiteral("备份文件中不是本系统的账套：") + restored.lastError());
    // Checked whole before any statement writes to it (a trigger it carries
    // would run) and before it may replace anything.
    const QString whose = QStringLiteral("备份中的账套文件");
    if (const QString trouble = data::accountSetTrouble(restored, data::AccountSetCheck::Whole, whose);
        !trouble.isEmpty())
      return refuse(trouble + QStringLiteral("，不能恢复。"));
    const auto ver =
        restored.select(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                            .arg(db::quoteName(data::col::Ver), db::quoteName(data::tbl::Version)));
    if (!ver || ver->isEmpty())
      return refuse(QStringLiteral("恢复的账套没有版本信息。"));
    const QString v = ver->value(0, 0).toString();
    QString why;
    if (!UpdataAcc(restored, v, &why)) {
      if (!why.isEmpty())
        return refuse(why);
      result = RestoreResult::OtherVersion;
    } else if (v != data::kAccountSetVersion) {
      // Upgraded: now held to the current tables and columns.
      if (const QString trouble = data::accountSetTrouble(restored, data::AccountSetCheck::Tables, whose);
          !trouble.isEmpty())
        return refuse(trouble + QStringLiteral("，不能恢复。"));
    }
    restored.close();
  }
  // Nothing is said about an account set of another version, so it may not
  // silently take the place of a file already at the target.
  if (result == RestoreResult::OtherVersion && QFileInfo::exists(targetFile)) {
    removeSqliteFiles(tempPath);
    return result;
  }
  // The target is still the file locked above (or still absent): one put
  // there meanwhile may be open in another copy.
  if (!replacing.guards(targetFile)) {
    *error = db::FileUseLock::inUseMessage();
    removeSqliteFiles(tempPath);
    return RestoreResult::Refused;
  }
  // A WAL left beside an older file at the target would be replayed onto
  // the restored one.
  giveModeOf(tempPath, targetFile);
  for (const char *suffix : {"-wal", "-shm", "-journal"})
    QFile::remove(targetFile + QLatin1String(suffix));
  if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetFile).constData()) != 0) {
    *error =
        QStringLiteral("无法写入目标文件：") + db::fileErrorText(errno, targetFile) + QStringLiteral("。");
    removeSqliteFiles(tempPath);
    return RestoreResult::Refused;
  }
  syncFolderOf(targetFile);
  return result;
}

} // namespace tq::admin
