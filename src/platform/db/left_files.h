#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

namespace tq::db {

// Files are written under a hidden temporary name beside their target and
// renamed onto it at the end, so that a program killed midway leaves the
// old file whole; what it leaves instead is the temporary file (and, for an
// SQLite file, the files SQLite keeps beside it). The next writer into the
// folder removes those, telling them from a running writer's by this mark.

// An exclusive flock on a file being written under a temporary name. The
// descriptor is closed when the mark goes, so it must outlive every SQLite
// connection of this process to the file: closing any descriptor of a file
// drops the POSIX locks SQLite holds on it.
class WritingMark {
public:
  explicit WritingMark(const QString &path);
  ~WritingMark();
  WritingMark(const WritingMark &) = delete;
  WritingMark &operator=(const WritingMark &) = delete;

private:
  int fd_;
};

// Removes an SQLite file and the files SQLite keeps beside it.
void removeSqliteFiles(const QString &path);

// Removes the files of `folder` whose names match `names` (and the files
// SQLite keeps beside them) that no running writer marks and no connection
// of this process holds: what writers killed midway left.
void removeLeftFiles(const QString &folder, const QRegularExpression &names);

// A hidden name beside `target` for writing it: ".NAME.<32 hex digits>.tmp",
// NAME shortened where the whole would pass the folder's longest name.
QString temporaryPathBeside(const QString &target);
// Removes what writers using temporaryPathBeside() left in `folder`.
void removeLeftTemporaries(const QString &folder);

// Flushes a file's data to disk by its name; false when it could not.
bool syncFile(const QString &path);
// Flushes a folder's entries to disk: a file renamed into it is there for
// good only then. False when it could not.
bool syncFolder(const QString &folder);

// Writes all `size` bytes to `fd`; 0, or the errno that stopped it.
int writeAll(int fd, const char *data, qint64 size);

// Why a whole-file write failed: errno and the file or folder it concerns.
struct WriteFailure {
  int err = 0;
  QString where;
  explicit operator bool() const { return err != 0; }
};

// Why a file cannot be written under the name the user confirmed: the name
// is a folder, or longer than the folder's file system allows. A name that
// is a link is no problem: the new file takes the link's place, as a new
// file takes a file's, and what the link pointed at stays as it was.
WriteFailure targetProblem(const QString &target);

// Writes `size` bytes to a new hidden file beside `target` (marked as being
// written), checks every write, the flush to disk and the close, renames it
// over the target (a link named so is replaced, never written through) and
// flushes the folder; what writers killed midway left in the folder is
// removed first. On failure the target is as it was and
// the new file gone.
WriteFailure writeWholeFile(const QString &target, const char *data, qint64 size);
// The same for bytes that `write` writes to the new file's descriptor as
// they come: it returns 0, the errno of a failed write, or kWriterStopped
// when it stopped for a reason of its own (which it keeps to say).
constexpr int kWriterStopped = -1;
WriteFailure writeWholeFile(const QString &target, const std::function<int(int fd)> &write);

} // namespace tq::db
