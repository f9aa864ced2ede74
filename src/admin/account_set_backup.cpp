#include "admin/account_set_backup.h"

#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/held_files.h"
#include "platform/db/left_files.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <limits>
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

bool readWhole(const QString &path, QByteArray *out, QString *error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("无法读取文件：") + f.errorString();
    return false;
  }
  *out = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    *error = QStringLiteral("无法读取文件：") + f.errorString();
    return false;
  }
  return true;
}

bool isJet(const QByteArray &bytes) {
  return bytes.mid(4, 15) == QByteArrayLiteral("Standard Jet DB") ||
         bytes.mid(4, 15) == QByteArrayLiteral("Standard ACE DB");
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

bool syncFile(QFile &f) {
  return f.flush() && ::fsync(f.handle()) == 0;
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
  const QString damaged = QStringLiteral("备份文件已损坏或不完整。");
  if (file.size() < 6) {
    *error = damaged;
    return std::nullopt;
  }
  const auto *b = reinterpret_cast<const unsigned char *>(file.constData());
  const qint32 length =
      qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
  if (length <= 0 || qint64(length) > (file.size() - 4) * kMaxRatio) {
    *error = damaged;
    return std::nullopt;
  }
  QByteArray out(length, Qt::Uninitialized);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    *error = QStringLiteral("内存不足。");
    return std::nullopt;
  }
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + 4));
  z.avail_in = uInt(file.size() - 4);
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(length);
  int rc = inflate(&z, Z_FINISH);
  // The stream must end exactly at the stated length; whatever follows
  // the end of the stream is not read.
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    unsigned char extra;
    z.next_out = &extra;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END || z.avail_out == 0)
      rc = Z_DATA_ERROR;
  }
  const bool ok = rc == Z_STREAM_END && z.total_out == uLong(length);
  inflateEnd(&z);
  if (!ok) {
    *error = damaged;
    return std::nullopt;
  }
  return out;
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

bool writeBackup(db::Database &db, const QString &backupPath, QString *error) {
  if (db::HeldFiles::isHeld(backupPath) ||
      QFileInfo(backupPath).absoluteFilePath() == QFileInfo(db.path()).absoluteFilePath()) {
    *error = QStringLiteral("不能把备份写到打开的账套文件上，请另选文件名！");
    return false;
  }
  // The snapshot is a file SQLite writes and closes; only then is it read.
  QTemporaryDir dir;
  if (!dir.isValid()) {
    *error = QStringLiteral("无法创建临时文件夹。");
    return false;
  }
  const QString snapshot = dir.filePath(QStringLiteral("snapshot.P17"));
  if (!db.copyTo(snapshot)) {
    *error = db.lastError();
    return false;
  }
  QByteArray bytes;
  if (!readWhole(snapshot, &bytes, error))
    return false;
  if (bytes.size() > std::numeric_limits<qint32>::max()) {
    *error = QStringLiteral("账套文件超过 2 GB，无法备份。");
    return false;
  }
  const QByteArray packed = backup_format::pack(bytes);
  if (packed.isEmpty()) {
    *error = QStringLiteral("压缩失败：内存不足。");
    return false;
  }
  // Written beside the target and renamed over it: a backup is whole or absent.
  QSaveFile out(backupPath);
  if (!out.open(QIODevice::WriteOnly) || out.write(packed) != packed.size() || !out.flush() ||
      ::fsync(out.handle()) != 0 || !out.commit()) {
    *error = QStringLiteral("无法写入备份文件：") + out.errorString();
    out.cancelWriting();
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
  QByteArray file;
  if (!readWhole(backupPath, &file, error))
    return RestoreResult::Refused;
  const std::optional<QByteArray> bytes = backup_format::unpack(file, error);
  if (!bytes)
    return RestoreResult::Refused;
  file.clear();
  if (isJet(*bytes)) {
    *error = QStringLiteral("这是旧版本（Access 数据库）的账套备份，本系统无法读取，不能恢复。");
    return RestoreResult::Refused;
  }
  if (!bytes->startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
    *error = QStringLiteral("备份文件中不是账套文件。");
    return RestoreResult::Refused;
  }

  removeLeftRestores(target.absolutePath());
  QTemporaryFile temp(target.absolutePath() + QLatin1Char('/') + kRestorePrefix +
                      QStringLiteral("XXXXXX.P17"));
  temp.setAutoRemove(false);
  if (!temp.open()) {
    *error = QStringLiteral("无法在目标文件夹中写入文件：") + temp.errorString();
    return RestoreResult::Refused;
  }
  const QString tempPath = temp.fileName();
  // Marks the file as being written, so that another restore into this
  // folder does not take it for one left by a restore that was killed.
  const WritingMark writing(tempPath);
  const bool written = temp.write(*bytes) == bytes->size() && syncFile(temp);
  temp.close();
  if (!written) {
    *error = QStringLiteral("无法写入恢复的账套：") + temp.errorString();
    removeSqliteFiles(tempPath);
    return RestoreResult::Refused;
  }

  // The written file is checked and, when it is of the previous version,
  // upgraded before it takes the target's place.
  RestoreResult result = RestoreResult::Restored;
  {
    db::Database restored;
    if (!restored.open(tempPath, password)) {
      *error = QStringLiteral("备份文件中不是本系统的账套：") + restored.lastError();
      restored.close();
      removeSqliteFiles(tempPath);
      return RestoreResult::Refused;
    }
    const auto ver =
        restored.select(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                            .arg(db::quoteName(data::col::Ver), db::quoteName(data::tbl::Version)));
    if (!ver || ver->isEmpty()) {
      *error = QStringLiteral("恢复的账套没有版本信息。");
      restored.close();
      removeSqliteFiles(tempPath);
      return RestoreResult::Refused;
    }
    const QString v = ver->value(0, 0).toString();
    QString why;
    if (!UpdataAcc(restored, v, &why)) {
      if (!why.isEmpty()) {
        *error = why;
        restored.close();
        removeSqliteFiles(tempPath);
        return RestoreResult::Refused;
      }
      result = RestoreResult::OtherVersion;
    }
    restored.close();
  }
  // Nothing is said about an account set of another version, so it may not
  // silently take the place of a file already at the target.
  if (result == RestoreResult::OtherVersion && QFileInfo::exists(targetFile)) {
    removeSqliteFiles(tempPath);
    return result;
  }
  // A WAL left beside an older file at the target would be replayed onto
  // the restored one.
  giveModeOf(tempPath, targetFile);
  for (const char *suffix : {"-wal", "-shm", "-journal"})
    QFile::remove(targetFile + QLatin1String(suffix));
  if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetFile).constData()) != 0) {
    *error = QStringLiteral("无法写入目标文件：") + QString::fromLocal8Bit(strerror(errno));
    removeSqliteFiles(tempPath);
    return RestoreResult::Refused;
  }
  return result;
}

} // namespace tq::admin
