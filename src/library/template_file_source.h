#pragma once

#include "platform/db/column_type.h"
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tq::library {

// A column of a table in a template file, with its type as the system
// names it.
struct SourceColumn {
  QString name;
  db::ColumnType type;
};

// The tables of a template file, read only. The import reads a file through
// this, whatever made it; tests hand it rows of their own.
class TemplateFileSource {
public:
  virtual ~TemplateFileSource() = default;
  // The table's columns in the file's order; nullopt when the table is
  // missing or a column has a type the system never wrote.
  virtual std::optional<QList<SourceColumn>> columns(const QString &table) = 0;
  // Every row of the table, the named columns in the order asked; nullopt
  // when the table or a column is missing.
  virtual std::optional<db::Rows> rows(const QString &table, const QStringList &columns) = 0;
  virtual QString lastError() const = 0;
};

// Opens a template file for reading: a SQLite file (the current format) or
// a file of the Jet engine (files of earlier releases), told by its first
// bytes. nullptr with the reason in *error when it is neither.
std::unique_ptr<TemplateFileSource> openTemplateFile(const QString &path, QString *error);

} // namespace tq::library
