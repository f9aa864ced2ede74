#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tq::db {

// Why a file could not be opened as one of our data files.
enum class OpenFailure {
  None,
  NotFound,          // no such file
  NotReadable,       // no permission, or a folder
  NotSqlite,         // another format, or damaged
  NotOurs,           // a SQLite file, but not one this system made
  WrongPassword,     // made under another database password
  Locked,            // another program holds it
  Exists,            // create: the file is already there
  Damaged,           // our file, but pages of it are damaged
  FolderNotWritable, // the folder refuses the files SQLite keeps beside it
  UnsafeHash,        // its password hash asks for a cost beyond our own
  FileSystemRefused, // on a file system whose locks may not reach every copy
  Other,
};

// The reason to show the user, in the system's language.
QString describe(OpenFailure failure);
// What the user reads when SQLite finds the file at `path` damaged, and
// what to do.
QString damagedText(const QString &path);
// What the user reads when a write broke a constraint of the file, from
// SQLite's extended code and its message (which names the table and
// columns), and what to do: never SQLite's English.
QString constraintText(int extendedCode, const QString &sqliteMessage);
// What the user reads for SQLite's error `sqliteMessage` on the file at
// `path` that names the file's schema (a function its tables call that
// SQLite does not run for a file's schema, a table its relations name
// that is missing); empty for any other.
QString schemaErrorText(const QString &sqliteMessage, const QString &path);

// Every row of a query, read at once (the statement is released before
// the caller sees the rows).
struct Rows {
  QStringList columns;
  QList<QVariantList> values;

  int size() const { return int(values.size()); }
  bool isEmpty() const { return values.isEmpty(); }
  // Column position by name without case; -1 when absent.
  int column(const QString &name) const;
  QVariant value(int row, int column) const { return values.at(row).at(column); }
  QVariant value(int row, const QString &column) const;
};

// One connection to an account set or a template file (a SQLite file with
// our marker and the hash of its database password). Owned by whoever
// opened it; foreign keys on, a rollback journal, a busy timeout. A file on
// a file system that may not pass locks on to every copy (FUSE, unknown
// ones) is not written: open() and create() refuse it. openReadOnly() would
// read it, but the program opens no account set that way: a set there is
// not opened at all.
//
// Other programs (the sqlite3 shell, this program on another desktop) may
// use the same file at the same time: SQLite's locks keep them apart, and a
// writer waits up to the busy timeout, then fails with "locked". Nothing
// but SQLite opens the file while a connection may hold it.
class Database {
public:
  static constexpr int kDefaultBusyTimeoutMs = 5000;
  // How long one statement may run: views and triggers come with the file
  // and may loop without end.
  static constexpr int kDefaultStatementLimitMs = 5000;
  // How much of SQLite's memory one statement may take, and the longest
  // text or blob a statement may make or read: a file's expressions or
  // values may ask for gigabytes. Far more than any of the program's own
  // values (a picture, a bill) or statements need.
  static constexpr qint64 kDefaultStatementMemoryBytes = qint64(256) << 20;

  Database();
  ~Database();
  Database(const Database &) = delete;
  Database &operator=(const Database &) = delete;
  Database(Database &&other) noexcept;
  Database &operator=(Database &&other) noexcept;

  // Opening checks the database password with a deliberately slow hash.
  // Later leaves that check pending: the file is read at once (a window can
  // show what it holds), nothing is written to it before the check passed
  // (exec() waits for it), and finishPasswordCheck() gives the outcome.
  enum class PasswordCheck { Now, Later };

  // A file SQLite can only read (no write permission) opens read-only:
  // isReadOnly() says so and every write fails with a message saying why.
  bool open(const QString &path, const QString &password, int busyTimeoutMs = kDefaultBusyTimeoutMs,
            PasswordCheck check = PasswordCheck::Now);
  // Opens for reading only, whatever the file's permissions.
  bool openReadOnly(const QString &path, const QString &password);
  // Makes a new empty data file carrying the password's hash; refuses a
  // path that already exists.
  bool create(const QString &path, const QString &password);
  void close();

  bool isOpen() const;
  bool passwordCheckPending() const;
  // Runs the pending check on a thread of its own; `done` is called on that
  // thread once it has an outcome. Nothing when no check is pending or it
  // already runs.
  void startPasswordCheck(std::function<void()> done = {});
  // Waits for the pending check (running it here when it was not started).
  // A failed check closes the connection as a failed open does; true when
  // the connection stands.
  bool finishPasswordCheck();
  bool isReadOnly() const;
  // The file is no longer at the name it was opened by (moved, renamed,
  // deleted or replaced). Such a connection commits nothing: every write
  // fails with a message saying so.
  bool hasMoved() const;
  // What a write of a connection to `path` says when its file has moved.
  static QString movedMessage(const QString &path);
  QString path() const;
  OpenFailure openFailure() const;
  // The last error in words (never contains the password).
  QString lastError() const;

  // Runs statements; each `?` takes the next parameter. Yes/No values are
  // the caller's to normalise (bool binds as -1/0), dates bind as ISO text.
  bool exec(const QString &sql, const QVariantList &params = {});
  std::optional<Rows> select(const QString &sql, const QVariantList &params = {});
  // As select, for the program's own reads of constant text that run again
  // and again (a table's columns, a template's layout): the statement is
  // kept prepared for the next call on this thread.
  std::optional<Rows> selectKept(const QString &sql, const QVariantList &params = {});
  // First value of the first row; an invalid QVariant when there is none.
  QVariant scalar(const QString &sql, const QVariantList &params = {});
  qint64 lastInsertId() const;
  int changes() const;
  bool inTransaction() const;

  // VACUUM in place; data and password hash stay.
  bool compact();
  // A consistent copy of the open file (SQLite backup API) to a new file.
  bool copyTo(const QString &destination, bool overwrite = false);

  // For code that wants QtSql or the raw handle (custom functions).
  QSqlDatabase connection() const;
  sqlite3 *handle() const;

  // A statement running longer than this (in its own running time, not
  // counting waits for locks or for the caller between rows) is ended with
  // a message; 0 lets statements run without limit.
  void setStatementTimeLimit(int ms);
  int statementTimeLimit() const;
  // A statement taking more of SQLite's memory than this over what SQLite
  // held when it began, or making or reading one text or blob longer than
  // this, is ended with a message.
  void setStatementMemoryLimit(qint64 bytes);
  qint64 statementMemoryLimit() const;

  // Internal: prepares a statement of this connection (see LongRead).
  int prepare(const char *sql, int bytes, sqlite3_stmt **stmt, const char **tail = nullptr);
  // Internal: readies the connection for running `stmt`. A statement that
  // writes gets its save's mark first (journal_owner.h), in a transaction
  // of its own (*own) where none stands. SQLite's result code.
  int beginWrite(sqlite3_stmt *stmt, bool *own);
  // Internal: ends the transaction beginWrite began (`own`): committed when
  // the statement succeeded (`ok`). Whether all succeeded.
  bool endWrite(bool own, bool ok);
  // Internal: records the error of the handle.
  void setError(const QString &text);
  // The handle's last error in words: damage, a read-only file and a
  // statement ended for its time are said plainly.
  QString handleError() const;

private:
  bool openFile(const QString &path, const QString &password, int busyTimeoutMs, bool readOnly,
                PasswordCheck check = PasswordCheck::Now);
  bool failRead(int rc, OpenFailure otherwise);
  bool finishOpen();
  bool connect(const QString &path, int busyTimeoutMs, bool readOnly = false);
  // False, the open failed with a message, on a file system not written.
  bool writableFileSystem(const QString &path);
  bool fail(OpenFailure failure, const QString &detail = {});
  // A transaction that only marks the file as saved anew.
  bool markOnItsOwn();
  // Commits the transaction this connection began where `rc` says all went
  // well, else (or where the commit fails) records the error and rolls back.
  bool commitOwn(int rc);

  friend class LongRead;
  friend class Statement;
  struct Impl;
  std::unique_ptr<Impl> d;
};

// One of the program's own long reads of its own tables: a listing, its
// sort and its filter. While it stands, the connection's statements that
// reach no view and no trigger are never ended by the statement time limit
// (that limit is there for the SQL a file carries, which keeps it); instead
// `progress` is called about every 50 ms while one runs, and answering false
// ends that statement, its error then saying it was cancelled. A read
// begun while another stands leaves the outer one in charge.
class LongRead {
public:
  LongRead(Database &db, std::function<bool()> progress);
  ~LongRead();
  LongRead(const LongRead &) = delete;
  LongRead &operator=(const LongRead &) = delete;

  // Whether the last statement was ended by the progress' answer.
  bool cancelled() const;

private:
  Database &db_;
  bool began_ = false;
};

// One of the program's own big jobs on its own tables (a table rebuilt or
// copied): as during a long read without progress, its statements that
// reach no view and no trigger are ended by neither the time nor the
// memory limit, whatever the size of the table.
class OwnJob : public LongRead {
public:
  explicit OwnJob(Database &db) : LongRead(db, {}) {}
};

// A prepared statement for repeated use.
class Statement {
public:
  Statement(Database &db, const QString &sql);
  ~Statement();
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  bool isValid() const { return stmt_ != nullptr; }
  // Binds, runs to completion and resets. Returns false on error (text in
  // the database's lastError()).
  bool exec(const QVariantList &params);
  // Binds and reads every row.
  std::optional<Rows> select(const QVariantList &params);

private:
  bool bindAll(const QVariantList &params);
  Database &db_;
  sqlite3_stmt *stmt_ = nullptr;
};

// A transaction (or a savepoint inside one) that rolls back unless committed.
class Transaction {
public:
  explicit Transaction(Database &db);
  ~Transaction();
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

  bool isActive() const { return active_; }
  bool commit();
  void rollback();

private:
  Database &db_;
  QString savepoint_; // empty for the outermost transaction
  bool active_ = false;
};

// A transaction that only reads: what is read inside it is one state of the
// file, and it takes no write lock, so ending it moves the file's version
// on no more than a plain read does (a write transaction's commit does,
// even when it wrote nothing). Not active inside another transaction.
class ReadTransaction {
public:
  explicit ReadTransaction(Database &db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction &) = delete;
  ReadTransaction &operator=(const ReadTransaction &) = delete;

  bool isActive() const { return active_; }
  // Ends it; false when it could not end cleanly (it is rolled back then).
  bool end();

private:
  Database &db_;
  bool active_ = false;
};

// Whether the first 100 bytes of a file are the header of a SQLite file of
// this system: the SQLite mark and our application id.
bool hasOurHeader(const QByteArray &head);

// Binding and reading of values, shared with the recordset.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
QVariant columnValue(sqlite3_stmt *stmt, int column);
// Whether n bytes of UTF-8 text decode to the same characters in Qt as in
// SQLite's own translation (well-formed, and no U+FFFE or U+FFFF).
bool decodesAlike(const unsigned char *s, qsizetype n);

} // namespace tq::db
