#pragma once

#include <QString>

namespace tq::db {
class Database;
class FileUseLock;
} // namespace tq::db

namespace tq::data {

enum class AccountSetCheck {
  // At open: the schema objects, the program's own tables and columns, what
  // the login reads against its indexes, and the whole file when it is small
  // enough to be read through within an open's time.
  AtOpen,
  // Before a file takes an account set's place: all of it, whatever its size.
  Whole,
  // The schema objects and the program's own tables and columns only, as
  // after an upgrade of a file already checked whole.
  Tables,
};

// Up to this size the whole file is checked at open (a quick check reads
// about a gigabyte a second once the file is in memory).
constexpr qint64 kWholeCheckAtOpenBytes = qint64(64) << 20;

// What keeps the open file from being used as an account set, as the start
// of a sentence the clerk reads ("账套文件已损坏", "账套文件中有本系统不会建立
// 的触发器“x”，可能已被其他程序改动", "账套文件缺少表“x”"), `whose` naming the
// file; empty when nothing does. Only a set of the current version is held
// to the current tables and columns (by name and by type): another version
// is told by the login.
struct AccountSetTrouble {
  enum Kind {
    None,
    Unsound,   // damaged, or not as the program makes a set: a backup helps
    Busy,      // another copy is writing it: waiting helps
    Unchecked, // the check could not finish (its time, its memory)
  };
  Kind kind = None;
  QString text;
  explicit operator bool() const { return kind != None; }
};
AccountSetTrouble checkAccountSet(db::Database &db, AccountSetCheck depth,
                                  const QString &whose = QStringLiteral("账套文件"));
// The same, as its text alone.
QString accountSetTrouble(db::Database &db, AccountSetCheck depth,
                          const QString &whose = QStringLiteral("账套文件"));
// What an open that met the trouble tells the clerk: what is wrong and the
// one thing to do about it.
QString refusedAtOpenText(const AccountSetTrouble &trouble);

// Whether a column of a bill record table (票据查询_<template>,
// 批量套打_<template>) other than its key is of a type the program gives an
// element there, kept by SQLite as the program reads it.
bool isRecordColumnType(const QString &declaredType);

// How long an open waits for another running copy that compacts, restores
// or replaces the set.
constexpr int kReplacingWaitMs = 10000;
// Takes the shared claim an open holds on the set, waiting while another
// copy holds the set whole; the reason in words when it is not taken.
QString lockForOpen(db::FileUseLock &use, const QString &path);

} // namespace tq::data
