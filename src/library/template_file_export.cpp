#include "library/template_file_export.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/file_error.h"
#include "platform/db/held_files.h"
#include "platform/db/left_files.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace tq::library {

namespace {

using db::quoteName;

const QString kRecordTable = QStringLiteral("票据查询");

// The account set's table as the file's: same columns, types and key,
// without relations to tables the file does not have.
db::TableDef fileTable(db::Database &accountSet, const QString &from, const QString &to) {
  db::TableDef def = db::tableDef(accountSet, from);
  def.name = to;
  def.foreignKeys.clear();
  def.indexes.clear();
  return def;
}

bool copyRows(db::Database &from, db::Database &to, const db::TableDef &def, const QString &sourceTable,
              const QString &templateName) {
  QStringList columns, marks;
  for (const db::ColumnDef &c : def.columns) {
    columns << quoteName(c.name);
    marks << QStringLiteral("?");
  }
  const auto rows = from.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                    .arg(columns.join(QStringLiteral(", ")), quoteName(sourceTable),
                                         quoteName(data::col::TemplateName)),
                                {templateName});
  if (!rows) {
    to.setError(from.lastError());
    return false;
  }
  db::Statement insert(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoteName(def.name), columns.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", "))));
  if (!insert.isValid())
    return false;
  for (const QVariantList &row : rows->values)
    if (!insert.exec(row))
      return false;
  return true;
}

bool fill(db::Database &accountSet, db::Database &file, const QString &templateName, QString *error) {
  const QString batch = data::tbl::BatchPrefix + templateName;
  if (!db::hasTable(accountSet, batch)) {
    *error = QStringLiteral("模板的批量套打表不存在。");
    return false;
  }
  if (const QString overlong = overlongTemplateValue(accountSet, templateName); !overlong.isEmpty()) {
    *error = overlong;
    return false;
  }
  const db::TableDef header = fileTable(accountSet, data::tbl::TemplateHeaders, data::tbl::TemplateHeaders);
  const db::TableDef elements =
      fileTable(accountSet, data::tbl::TemplateElements, data::tbl::TemplateElements);
  // The shape of the record tables only: no bill leaves the account set.
  const db::TableDef records = fileTable(accountSet, batch, kRecordTable);
  db::Transaction t(file);
  const bool ok = t.isActive() && db::createTable(file, header) && db::createTable(file, elements) &&
                  db::createTable(file, records) &&
                  copyRows(accountSet, file, header, data::tbl::TemplateHeaders, templateName) &&
                  copyRows(accountSet, file, elements, data::tbl::TemplateElements, templateName) &&
                  t.commit();
  if (!ok) {
    *error = file.lastError();
    return false;
  }
  // A plain SQLite file with the three tables and nothing of ours: no
  // marker, no password, and no journal beside it once closed.
  if (!file.exec(QStringLiteral("DROP TABLE tq_meta")) ||
      !file.exec(QStringLiteral("PRAGMA application_id = 0")) ||
      !file.exec(QStringLiteral("PRAGMA journal_mode = DELETE"))) {
    *error = file.lastError();
    return false;
  }
  return true;
}

// The errno that stops a new file at `path`, 0 when one can be made; it is
// removed again, as the connection makes the file itself. The connection
// would only tell that it could not open one.
int creationError(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return errno;
  ::close(fd);
  ::unlink(name.constData());
  return 0;
}

} // namespace

QString overlongTemplateValue(db::Database &accountSet, const QString &templateName) {
  for (const QString &table : {data::tbl::TemplateHeaders, data::tbl::TemplateElements}) {
    const bool elements = table == data::tbl::TemplateElements;
    QList<db::ColumnDef> texts;
    QStringList columns{quoteName(elements ? data::col::ElementName : data::col::TemplateName)};
    for (const db::ColumnDef &c : db::tableDef(accountSet, table).columns)
      if (c.type.type == db::JetType::Text) {
        texts << c;
        columns << quoteName(c.name);
      }
    const auto rows = accountSet.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                            .arg(columns.join(QStringLiteral(", ")), quoteName(table),
                                                 quoteName(data::col::TemplateName)),
                                        {templateName});
    if (!rows)
      return accountSet.lastError();
    for (const QVariantList &row : rows->values)
      for (int i = 0; i < texts.size(); ++i)
        if (db::exceedsWidth(texts.at(i).type, row.at(i + 1).toString()))
          return (elements ? QStringLiteral("控件\"%1\"的").arg(row.at(0).toString()) : QStringLiteral("模板的")) +
                 QStringLiteral("%1超过%2个字符，导出的文件不能再导入，请改短后再导出。")
                     .arg(texts.at(i).name)
                     .arg(texts.at(i).type.size);
  }
  return {};
}

bool exportTemplateFile(db::Database &accountSet, const QString &templateName, const QString &path,
                        QString *error) {
  const QFileInfo target(path);
  // Renaming over a file a connection holds would pull it away under that
  // connection (the account set itself, picked by mistake).
  if (db::HeldFiles::isHeld(path)) {
    *error = QStringLiteral("不能覆盖正在使用的文件。");
    return false;
  }
  if (const db::WriteFailure problem = db::targetProblem(path)) {
    *error = QStringLiteral("无法写入文件：") + db::fileErrorText(problem.err, problem.where) +
             QStringLiteral("。");
    return false;
  }
  db::removeLeftTemporaries(target.absolutePath());
  const QString temp = db::temporaryPathBeside(path);
  if (const int err = creationError(temp)) {
    *error = db::cannotWriteText(path, err) + QStringLiteral("。");
    return false;
  }
  bool ok = false;
  {
    std::optional<db::WritingMark> writing;
    db::Database file;
    if (!file.create(temp, QString())) {
      *error = file.lastError();
    } else {
      // Closed after the connection, below: no export into this folder
      // takes the file for one left by an export that was killed.
      writing.emplace(temp);
      ok = fill(accountSet, file, templateName, error);
    }
    file.close();
    if (ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
      const int err = errno;
      *error = QStringLiteral("无法写入文件：") + db::fileErrorText(err, path) + QStringLiteral("。");
      ok = false;
    }
    if (!ok)
      db::removeSqliteFiles(temp);
  }
  // The hidden file is the clerk's file until it takes its place: the
  // connection's words about it are told of the file the clerk chose.
  if (!ok)
    error->replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(path));
  return ok;
}

} // namespace tq::library
