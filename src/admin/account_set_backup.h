#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace tq::db {
class Database;
}

namespace tq::admin {

// Backup files (*.B17, older *.PIB): the account-set file's length as a
// 4-byte little-endian signed integer, then one zlib stream of all its
// bytes at level 2. Nothing else.
namespace backup_format {
QByteArray pack(const QByteArray &accountSet);
// The account-set bytes, or nullopt (reason in *error) when the file is
// short, its stream damaged or cut off, or its length does not match.
std::optional<QByteArray> unpack(const QByteArray &backupFile, QString *error);

// How many first bytes of the account set checkHead is given: a SQLite header.
constexpr qsizetype kHeadSize = 100;
// Reads a backup of `fileSize` bytes from `in` piece by piece: `start` is
// told the stated length (and may refuse by returning why), `checkHead`
// (when given) the first kHeadSize bytes once they are inflated, before
// anything else is (it may refuse too), and `out` takes the account-set
// bytes as they come (false stops the read; it then has set *error
// itself). False, *error saying why, for a damaged or cut file.
bool unpackStream(QIODevice &in, qint64 fileSize, const std::function<QString(qint32 length)> &start,
                  const std::function<bool(const char *, qsizetype)> &out, QString *error,
                  const std::function<QString(const QByteArray &head, qint32 length)> &checkHead = {});
} // namespace backup_format

// The proposed name of a backup: the account set's file name without its
// folder and its last four characters, then "(yyyy-MM-dd)" and ".B17".
// Both "\" and "/" end the folder, so paths of either kind give the name.
QString defaultBackupName(const QString &accountSetPath, const QDate &today);
// The proposed restore target: every "B17", then every "PIB", becomes
// "P17" (letter case as typed).
QString proposedRestoreTarget(const QString &backupPath);

// Writes a backup of the open account set: a consistent snapshot made by
// SQLite, compressed, written whole or not at all. The account set stays
// open and is only read. The snapshot is then checked whole as a restore
// checks it: *damage (when given) says what is wrong with it after the
// sentence's subject ("已损坏", "检查超过 n 秒仍未完成"), empty when it is
// sound. A damaged set's backup is written all the same: it may be the
// only copy of the data there is.
bool writeBackup(db::Database &db, const QString &backupPath, QString *error, QString *damage = nullptr);

enum class RestoreResult {
  Restored,     // the target is a current account set
  OtherVersion, // written, but of a version this system neither opens nor upgrades
  Refused,      // nothing written; *error says why
};
// Turns a backup into an account-set file at targetPath. The bytes go to a
// temporary file beside the target, are checked (length, stream end, SQLite
// file of ours under the password, version row) and upgraded from "2016"
// there; only then is the temporary file renamed over the target. A file
// the program holds open is never the target.
RestoreResult restoreBackup(const QString &backupPath, const QString &targetPath, const QString &password,
                            QString *error);

// Brings a restored account set to the current version: "2017" stays,
// "2016" gains the five printer-scheme columns in one transaction, any other
// text is refused. False also when a statement fails (*error then set).
bool UpdataAcc(db::Database &target, const QString &v, QString *error = nullptr);

} // namespace tq::admin
