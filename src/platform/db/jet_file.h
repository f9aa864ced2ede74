#pragma once

#include "platform/db/column_type.h"
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {

// A file made by the Jet engine (an older account set or template file),
// read only, through libmdb. Values come back as the system stores them:
// numbers as numbers, Yes/No as -1 or 0, dates as "YYYY-MM-DD hh:mm:ss",
// text as text, pictures and other long binaries as bytes.
class JetFile {
public:
  struct Column {
    QString name;
    ColumnType type;
  };

  JetFile();
  ~JetFile();
  JetFile(const JetFile &) = delete;
  JetFile &operator=(const JetFile &) = delete;

  // True when the file starts as a Jet database does.
  static bool looksLikeJet(const QByteArray &head);

  bool open(const QString &path);
  void close();
  bool isOpen() const;
  QString lastError() const { return error_; }

  QStringList tables();
  // The table's columns in the file's order; nullopt when there is no such
  // table, or a column has a type the system never wrote.
  std::optional<QList<Column>> columns(const QString &table);
  // Every row of the table, the named columns (matched without case) in the
  // order asked; nullopt when the table or a column is missing.
  std::optional<Rows> rows(const QString &table, const QStringList &columnNames);

private:
  struct Impl;
  Impl *d = nullptr;
  QString error_;
};

} // namespace tq::db
