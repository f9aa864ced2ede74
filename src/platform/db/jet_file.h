#pragma once

#include "platform/db/column_type.h"
#include "platform/db/database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {

// A file made by the Jet engine (an older template file), read only. Values
// come back as the system stores them: numbers as numbers, Yes/No as -1 or
// 0, dates as "YYYY-MM-DD hh:mm:ss", text as text, pictures and other long
// binaries as bytes.
//
// The file is read by the reader program beside the executable (libmdb in a
// process of its own, with a time limit and a memory limit): a damaged file
// that crashes it, makes it loop or makes it grow is "damaged" here, and
// this process goes on.
class JetFile {
public:
  struct Column {
    QString name;
    ColumnType type;
  };

  // What one reading of a file may take.
  struct Limits {
    int seconds = 20;
    qint64 addressSpace = qint64(1) << 30; // of the reader process
    qint64 output = qint64(256) << 20;     // tables and rows it sends back
    // Rows and values it sends back, summed over the tables: a file of
    // one-byte values costs far more to hold than its bytes say.
    qint64 values = 1'000'000;
  };
  static Limits limits();
  // Tests shorten the limits; default-constructed Limits restore them.
  static void setLimits(const Limits &limits);

  // The message for a file the reader could not get through.
  static QString damagedMessage();
  // The message for a file whose tables hold more than a reading takes.
  static QString tooLargeMessage();

  // What a reading brings: the tables named (matched without case) with
  // their rows, and those whose columns alone are needed. An empty request
  // brings every table with its rows; a table not asked for is not there.
  struct Request {
    QStringList withRows;
    QStringList columnsOnly;
  };

  JetFile();
  ~JetFile();
  JetFile(const JetFile &) = delete;
  JetFile &operator=(const JetFile &) = delete;

  // True when the file starts as a Jet database does.
  static bool looksLikeJet(const QByteArray &head);

  bool open(const QString &path, const Request &request = {});
  void close();
  bool isOpen() const;
  QString lastError() const { return error_; }

  QStringList tables();
  // The table's columns in the file's order; nullopt when there is no such
  // table, or a column has a type the system never wrote.
  std::optional<QList<Column>> columns(const QString &table);
  // Every row of the table, the named columns (matched without case) in the
  // order asked; nullopt when the table or a column is missing, or the
  // table's rows were not asked for.
  std::optional<Rows> rows(const QString &table, const QStringList &columnNames);

  // The reader program's path: beside the executable (or, for tests, in
  // the program folder of the build).
  static QString readerPath();

private:
  struct Impl;
  Impl *d = nullptr;
  QString error_;
};

} // namespace tq::db
