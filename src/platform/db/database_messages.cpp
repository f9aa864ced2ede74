/*
 * Turns failure codes and SQLite's English messages into the Chinese sentences put before the
 * user. The input is an enum value, an extended result code with its message, or a path whose
 * suffix decides what the file is called. SQLite gives table, column and constraint names only
 * inside its message text, so they are cut out of that text and the wording must match exactly. An
 * empty result means there is nothing to say here, and the caller must be ready for it.
 */
#include "platform/db/database.h"

#include <QDir>
#include <QRegularExpression>

#include <sqlite3.h>

namespace tq::db {

// The switch has no default label, so a compiler can warn when a new enumerator lacks its
// sentence; the return after it covers values outside the enum.
QString describe(OpenFailure failure) {
  switch (failure) {
  case OpenFailure::None:
    return {};
  case OpenFailure::NotFound:
    return QStringLiteral("文件不存在。");
  case OpenFailure::NotReadable:
    return QStringLiteral("文件无法读取，请检查文件的访问权限。");
  case OpenFailure::NotSqlite:
    return QStringLiteral("文件格式不正确或文件已损坏。");
  case OpenFailure::NotOurs:
    return QStringLiteral("这不是本系统的数据文件。");
  case OpenFailure::WrongPassword:
    return QStringLiteral("数据库密码不正确，无法打开此文件。");
  case OpenFailure::Locked:
    return QStringLiteral("文件正被其他程序使用，请稍后再试。");
  case OpenFailure::Exists:
    return QStringLiteral("文件已存在。");
  case OpenFailure::Damaged:
    return QStringLiteral("文件已损坏，无法读取其中的数据。请用备份恢复。");
  case OpenFailure::FolderNotWritable:
    return QStringLiteral(
        "文件所在的文件夹不允许写入：打开数据文件时须在同一文件夹中建立临时文件，请检查文件夹的访问权限。");
  case OpenFailure::UnsafeHash:
    return QStringLiteral("文件中的密码参数超出本系统允许的范围，文件可能已被改动，拒绝打开。");
  case OpenFailure::FileSystemRefused:
    return QStringLiteral("文件所在的文件系统不能保证几台电脑同时使用时数据不丢失，不能在那里打开或保存。");
  case OpenFailure::Other:
    return QStringLiteral("无法打开文件。");
  }
  return {};
}

// Only the suffix is looked at, in either case: "a.p17" counts as an account set, and the damaged
// file need not be read again.
QString damagedText(const QString &path) {
  const bool accountSet = path.endsWith(QStringLiteral(".P17"), Qt::CaseInsensitive);
  return accountSet ? QStringLiteral("账套文件已损坏，操作没有完成。请关闭它，用以前完好的账套备份恢复。")
                    : QStringLiteral("数据文件已损坏，操作没有完成。请关闭它，换用完好的文件。");
}

// Expects the extended code: a bare SQLITE_CONSTRAINT matches none of the cases and gets the
// general sentence at the end.
QString constraintText(int extendedCode, const QString &sqliteMessage) {
  // "UNIQUE constraint failed: 表.列, 表.列", "CHECK constraint failed: 名称".
  const QString named = sqliteMessage.section(QStringLiteral(": "), 1).trimmed();
  QString table;
  QStringList columns;
  // "UNIQUE constraint failed: T.a, T.b" leaves "T.a, T.b" here, which becomes table T and the
  // quoted columns a and b.
  for (const QString &part : named.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
    // Splitting at the last dot keeps a table name that has dots of its own whole: "x.y.c" is
    // table x.y, column c.
    const qsizetype dot = part.lastIndexOf(QLatin1Char('.'));
    // A part without a dot, such as a CHECK constraint's name, adds neither table nor column, and
    // the sentences below then leave the table out.
    if (dot > 0) {
      table = part.left(dot);
      columns << QStringLiteral("“%1”").arg(part.mid(dot + 1));
    }
  }
  const QString inTable = table.isEmpty() ? QString() : QStringLiteral("表“%1”中").arg(table);
  switch (extendedCode) {
  case SQLITE_CONSTRAINT_UNIQUE:
  case SQLITE_CONSTRAINT_PRIMARYKEY:
    return QStringLiteral("%1已有相同%2的记录，修改没有保存。请改成不重复的内容后再保存。")
        .arg(inTable, columns.isEmpty() ? QString() : columns.join(QStringLiteral("、")));
  case SQLITE_CONSTRAINT_NOTNULL:
    return QStringLiteral("%1%2不能为空，修改没有保存。请填写后再保存。")
        .arg(inTable, columns.isEmpty() ? QStringLiteral("这一项") : columns.join(QStringLiteral("、")));
  // SQLite names no table or column for a foreign key, so this sentence is fixed.
  case SQLITE_CONSTRAINT_FOREIGNKEY:
    return QStringLiteral("修改涉及的相关记录已不存在或已改名（可能已被其他用户修改），修改没有保存。"
                          "请刷新后再试。");
  case SQLITE_CONSTRAINT_TRIGGER:
    // The trigger's own words (RAISE), which may be the clerk's language.
    return QStringLiteral("数据文件中的触发器不允许这次修改，修改没有保存：%1").arg(sqliteMessage.left(200));
  case SQLITE_CONSTRAINT_CHECK:
    return QStringLiteral("数据文件中的检查约束“%1”不允许这次修改，修改没有保存。本系统不会建立这样的约束，"
                          "数据文件可能已被其他程序改动，请用备份恢复。")
        .arg(named.left(64));
  default:
    return QStringLiteral("数据文件中的约束不允许这次修改，修改没有保存。数据文件可能已被其他程序改动，"
                          "请用备份恢复。");
  }
}

// An empty result means that neither of the two known messages was recognised.
QString schemaErrorText(const QString &sqliteMessage, const QString &path) {
  const QString where = QDir::toNativeSeparators(path);
  // "malformed database schema (名称) - unsafe use of json_valid()": the file
  // is whole, but a table or index of it calls a function SQLite runs only
  // for a schema it trusts.
  static const QRegularExpression unsafe(QStringLiteral(R"(^malformed database schema \((.*)\) - unsafe use of )"));
  // The greedy group runs to the last ") - unsafe use of ", so a name with parentheses is captured
  // whole: "(ix(1)) - unsafe use of" gives ix(1).
  if (const auto m = unsafe.match(sqliteMessage); m.hasMatch())
    return QStringLiteral("“%1”中的表或索引“%2”在约束、默认值或索引中调用了函数，本系统不会建立这样的表，"
                          "文件可能已被其他程序改动，不能打开。请用以前完好的备份恢复。")
        .arg(where, m.captured(1).left(64));
  // "no such table: main.名称": a relation the file declares leads to a
  // table the file does not have.
  static const QString noTable = QStringLiteral("no such table: ");
  if (sqliteMessage.startsWith(noTable)) {
    QString table = sqliteMessage.mid(noTable.size());
    const bool relation = table.startsWith(QStringLiteral("main."));
    // The "main." prefix alone tells a relation's missing table from one that a statement named;
    // its five characters are dropped before the name is shown.
    if (relation)
      table = table.mid(5);
    return relation ? QStringLiteral("数据文件中的表间关系引用的表“%1”不存在，修改没有保存。本系统不会建立这样的关系，"
                                     "数据文件可能已被其他程序改动，请用备份恢复。")
                          .arg(table.left(64))
                    : QStringLiteral("数据文件中没有表“%1”，操作没有完成。").arg(table.left(64));
  }
  return {};
}

// Both values go into one arg call, so a "%2" within the path is not taken for a place marker.
QString Database::movedMessage(const QString &path) {
  const bool accountSet = path.endsWith(QStringLiteral(".P17"), Qt::CaseInsensitive);
  return QStringLiteral("%1“%2”已被移走、改名、删除或被另一个文件替换，修改没有保存。"
                        "请关闭它，再从它现在的位置打开。")
      .arg(accountSet ? QStringLiteral("账套文件") : QStringLiteral("数据文件"),
           QDir::toNativeSeparators(path));
}

} // namespace tq::db
