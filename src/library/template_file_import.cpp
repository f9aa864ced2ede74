/*
 * Brings template files into an account set, one at a time or as a list. A file is opened, read
 * into today's columns and converted to the account set's column types in memory; then a clash of
 * names is settled, and last a single transaction replaces the old template and writes the new
 * one. Nothing is written before that transaction, so the earlier steps can return at once. A list
 * of files runs through the same path, with one transaction for each file.
 */
#include "library/template_file_import.h"

#include "data/names.h"
#include "data/opener.h"
#include "library/template_file_conversion.h"
#include "library/template_file_source.h"
#include "library/template_library.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/ui_service.h"

#include <QFileInfo>
#include <QHash>

namespace tq::library {

namespace {

using db::quoteName;

// Brings values to the account set's column types, as the database engine
// did when a recordset took them; a value that does not fit fails.
class ColumnTypes {
public:
  // Keys are case-folded here and again at the lookup, so a column is found however either side
  // spells its letters.
  ColumnTypes(db::Database &db, const QString &table) : table_(table) {
    for (const db::ColumnInfo &c : db::columns(db, table))
      kinds_.insert(c.name.toCaseFolded(), c.kind());
  }

  bool convert(ColumnValues &values, QString *error) const {
    // The pairs are bound by reference, so each value is replaced in place. On a failure the list
    // is left partly converted, and the caller must drop it.
    for (auto &[column, value] : values) {
      const auto kind = kinds_.constFind(column.toCaseFolded());
      if (kind == kinds_.cend()) {
        *error = QStringLiteral("账套的%1中没有列 %2。").arg(table_, column);
        return false;
      }
      bool ok = true;
      value = db::toStored(*kind, value, &ok);
      if (!ok) {
        *error = QStringLiteral("模板文件中列 %1 的值不合适：%2").arg(column, value.toString().left(50));
        return false;
      }
    }
    return true;
  }

private:
  QString table_;
  QHash<QString, db::ColumnKind> kinds_;
};

// The three lists grow together, so the nth mark takes the nth value: two pairs give two names and
// "?, ?". Values are bound; names cannot be, so they are quoted.
bool insertRow(db::Database &db, const QString &table, const ColumnValues &values) {
  QStringList columns, marks;
  QVariantList params;
  for (const auto &[column, value] : values) {
    columns << quoteName(column);
    marks << QStringLiteral("?");
    params << value;
  }
  return db.exec(
      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
          .arg(quoteName(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
      params);
}

db::TableDef recordTable(const QString &name, const QList<SourceColumn> &columns) {
  db::TableDef def;
  def.name = name;
  for (const SourceColumn &c : columns)
    def.columns << db::ColumnDef(c.name, c.type);
  return def;
}

} // namespace

// The windows are closed only after a Yes, since && stops at a No.
bool askOverwriteTemplate(const QString &storedName) {
  // The windows on the old template close first: one kept open (its work
  // unsaved) declines the import.
  return UiService::instance().messageBox(QStringLiteral("模板\"") + storedName +
                                              QStringLiteral("\"已存在，是否覆盖？"),
                                          MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes &&
         data::Opener::closeTemplateWindows(storedName);
}

ImportResult importTemplateFile(db::Database &db, const QString &path, const QString &folder,
                                const ImportOptions &options) {
  ImportResult r;
  auto failed = [&r](const QString &why) {
    r.outcome = ImportResult::Outcome::Failed;
    r.error = why;
    return r;
  };
  // A folder at the path counts as no file too.
  if (!QFileInfo(path).isFile()) {
    r.outcome = ImportResult::Outcome::NoFile;
    return r;
  }
  // Refused before the name question, so that no template is deleted for
  // a file that would bring nothing.
  const TemplateFileVersion version = options.online ? TemplateFileVersion::T16 : templateFileVersion(path);
  // An online import has its layout fixed above, so its file name is never refused here.
  if (version == TemplateFileVersion::Unknown)
    return failed(QStringLiteral("文件不是模板文件：") + QFileInfo(path).fileName());

  QString error;
  std::unique_ptr<TemplateFileSource> file;
  {
    const ui::BusyCursor busy;
    file = openTemplateFile(path, &error);
  }
  if (!file)
    return failed(error);
  return importTemplateFile(db, *file, version, folder, options);
}

ImportResult importTemplateFile(db::Database &db, TemplateFileSource &file, TemplateFileVersion version,
                                const QString &folder, const ImportOptions &options) {
  ImportResult r;
  auto failed = [&r](const QString &why) {
    r.outcome = ImportResult::Outcome::Failed;
    r.error = why;
    return r;
  };
  QString error;
  std::optional<TemplateFileContent> content;
  {
    // The block ends the busy cursor's life before the overwrite question comes up.
    const ui::BusyCursor busy;
    content = readTemplateFile(file, version, options.online, &error);
    if (!content)
      return failed(error);
    const ColumnTypes headerTypes(db, data::tbl::TemplateHeaders);
    const ColumnTypes elementTypes(db, data::tbl::TemplateElements);
    // The content comes without a folder; adding it before the conversion has it checked like the
    // other columns.
    content->header.prepend(qMakePair(data::col::Folder, QVariant(folder)));
    if (!headerTypes.convert(content->header, &error))
      return failed(error);
    // All rows are converted before the question, so an unfit value in the last one still fails
    // with the old template untouched.
    for (ColumnValues &row : content->elements)
      if (!elementTypes.convert(row, &error))
        return failed(error);
  }
  r.templateName = content->name;

  // Names that differ only in letter case clash, as the database compares.
  const QVariant stored =
      db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?")
                    .arg(quoteName(data::col::TemplateName), quoteName(data::tbl::TemplateHeaders)),
                {content->name});
  // The question gets the stored spelling, say "Bill" when the file says "bill". Without a
  // callback a clash counts as declined.
  if (stored.isValid() && !(options.askOverwrite && options.askOverwrite(stored.toString()))) {
    r.outcome = ImportResult::Outcome::Declined;
    return r;
  }

  // The old template goes only when the new one is in: one transaction.
  db::Transaction t(db);
  bool ok = t.isActive();
  // Deleted by its stored spelling, and before the inserts, which bring the same name again.
  if (ok && stored.isValid())
    ok = TemplateLibrary::DeleteTemplate(db, stored.toString());
  ok = ok && insertRow(db, data::tbl::TemplateHeaders, content->header);
  for (const ColumnValues &row : content->elements)
    ok = ok && insertRow(db, data::tbl::TemplateElements, row);
  // Both record tables get the same columns and differ only in prefix. The commit stands last, so
  // any earlier failure skips it.
  ok = ok &&
       db::createTable(db, recordTable(data::tbl::QueryPrefix + content->name, content->recordColumns)) &&
       db::createTable(db, recordTable(data::tbl::BatchPrefix + content->name, content->recordColumns)) &&
       t.commit();
  if (!ok)
    return failed(QStringLiteral("模板无法写入账套：") + db.lastError());
  r.outcome = ImportResult::Outcome::Imported;
  return r;
}

// A missing file is passed over and leaves the result true. With A imported, B missing and C
// declined, the run ends with lastPlaced A, result false and failed false.
ImportRun importTemplateFiles(db::Database &accountSet, const QStringList &paths, const QString &folder,
                              const ImportOptions &options) {
  ImportRun run;
  for (const QString &path : paths) {
    const ImportResult r = importTemplateFile(accountSet, path, folder, options);
    switch (r.outcome) {
    case ImportResult::Outcome::Imported:
      run.lastPlaced = r.templateName;
      break;
    case ImportResult::Outcome::NoFile:
      break;
    case ImportResult::Outcome::Declined:
      run.result = false;
      return run;
    case ImportResult::Outcome::Failed:
      run.result = false;
      run.failed = true;
      run.error = r.error;
      return run;
    }
  }
  return run;
}

} // namespace tq::library
