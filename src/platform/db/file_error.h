#pragma once

#include <QString>

namespace tq::db {

// Why an operation on a file or folder failed, in the system's language:
// the cause and the file or folder it happened to, as one clause without a
// full stop (callers put it after their own words, such as "无法写入备份文件：").
// `err` is the errno the operation failed with.
QString fileErrorText(int err, const QString &path);

// Why the file `target` the user named could not be written because the
// new file beside it, where it is written first, could not be made (`err`
// the errno of that): the user's file and the cause in its folder, as one
// clause ("无法写入文件“…”：“…”所在的磁盘是只读的").
QString cannotWriteText(const QString &target, int err);

// The same for a file SQLite failed to write: a full disk, a read-only disk,
// a file SQLite could not write for another reason (`sqliteCode` is SQLite's
// extended result code, `err` the errno SQLite saw, 0 when none), a file
// another program holds locked, a file that could not be made in a
// read-only folder. Empty when
// the failure is none of those. For a journal removed by another program
// during a save (SQLITE_IOERR_DELETE_NOENT) the save itself was written:
// the text says so, and is no cause of a failed write.
QString sqliteWriteErrorText(int sqliteCode, int err, const QString &path);

// The file SQLite failed on, `path` or one it keeps beside it (-journal,
// -wal, -shm): a journal that is a folder or cannot be read stops SQLite as
// the file itself would, and it is the one the user must look at.
QString failedFileBeside(const QString &path);

// Why a compaction (VACUUM) found no room: SQLite builds the compacted
// file in its temporary folder first, then writes it back through the
// file's journal, so either disk may be the full one.
QString vacuumFullText(const QString &path);
// Whether both disks a compaction writes to (the file's and the temporary
// folder's) have room for a copy of the file.
bool vacuumHasRoom(const QString &path);

} // namespace tq::db
