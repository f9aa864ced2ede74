#include "library/template_file_source.h"

#include "data/names.h"
#include "platform/db/held_files.h"
#include "platform/db/jet_file.h"
#include "platform/db/schema_audit.h"
#include "platform/db/sql_name.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

namespace tq::library {

namespace {

const QString kNotTemplateFile = QStringLiteral("文件不是模板文件。");
constexpr qint64 kMemoLimit = 1 << 20;
// As large as a picture file the designer embeds.
constexpr qint64 kPictureLimit = qint64(256) << 20;

// A column type of a SQLite template file, from the declared types this
// system writes; anything else is refused, since the import makes record
// tables from these types.
std::optional<db::ColumnType> knownDeclaredType(const QString &declared) {
  const QString d = declared.trimmed().toUpper();
  static const QRegularExpression text(QStringLiteral(R"(^TEXT\((\d{1,3})\)$)"));
  if (const auto m = text.match(d); m.hasMatch()) {
    const int size = m.captured(1).toInt();
    if (size >= 1 && size <= 255)
      return db::textType(size);
    return std::nullopt;
  }
  for (db::JetType t : {db::JetType::Byte, db::JetType::Integer, db::JetType::Long, db::JetType::Single,
                        db::JetType::Double, db::JetType::Currency, db::JetType::YesNo, db::JetType::DateTime,
                        db::JetType::Memo, db::JetType::Binary})
    if (db::columnType(t).declaredType().toUpper() == d)
      return db::columnType(t);
  return std::nullopt;
}

// The longest value a column of the type may bring: a text its size, a
// memo a million characters, a picture what the designer embeds; numbers
// and dates are short.
qint64 valueLimit(const db::ColumnType &type) {
  switch (type.kind()) {
  case db::ColumnKind::Text:
    return type.size;
  case db::ColumnKind::LongText:
    return kMemoLimit;
  case db::ColumnKind::Binary:
    return kPictureLimit;
  default:
    return 64;
  }
}

// Why a statement on a template file failed, as the clerk is told it: a
// damaged file in the words used for damaged Jet files, not SQLite's.
QString readError(sqlite3 *handle, int rc) {
  switch (rc & 0xff) {
  case SQLITE_CORRUPT:
  case SQLITE_NOTADB:
    return db::JetFile::damagedMessage();
  case SQLITE_INTERRUPT:
    return QStringLiteral("读取模板文件超时。");
  default:
    return QStringLiteral("读取模板文件出错：") + QString::fromUtf8(sqlite3_errmsg(handle));
  }
}

// A template file in the current format. The file comes from outside: it is
// opened read-only, schema code in it is not trusted, and no statement on it
// runs without end.
class SqliteTemplateFile : public TemplateFileSource {
public:
  ~SqliteTemplateFile() override { sqlite3_close(handle_); }

  bool open(const QString &path) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // A file nobody writes can be read without locks; one this process
    // holds (picked by mistake) is read as SQLite reads any file it shares.
    url.setQuery(db::HeldFiles::isHeld(path) ? QStringLiteral("mode=ro") : QStringLiteral("immutable=1"));
    const int rc = sqlite3_open_v2(url.toEncoded().constData(), &handle_,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
      error_ = kNotTemplateFile;
      return false;
    }
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_progress_handler(handle_, 1000, &SqliteTemplateFile::onProgress, this);
    sqlite3_create_function(handle_, "stored_length", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            &SqliteTemplateFile::storedLength, nullptr, nullptr);
    sqlite3_create_function(handle_, "held_size", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            &SqliteTemplateFile::heldSize, nullptr, nullptr);
    // The first read tells a file of another format.
    if (!query(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"), {})) {
      error_ = kNotTemplateFile;
      return false;
    }
    // The export writes three tables and nothing else; the file is read
    // only once it is found whole.
    const db::AuditQuery audit = [this](const QString &sql) { return query(sql, {}); };
    const auto foreign = db::foreignSchemaObjects(audit);
    if (!foreign)
      return false;
    if (!foreign->isEmpty()) {
      error_ = db::foreignObjectsText(QStringLiteral("模板文件"), *foreign) + QStringLiteral("，不能导入。");
      return false;
    }
    const auto problems = db::fileProblems(audit, db::FileCheck::Quick);
    if (problems && !problems->isEmpty())
      error_ = db::JetFile::damagedMessage();
    return problems && problems->isEmpty();
  }

  std::optional<QList<SourceColumn>> columns(const QString &table) override {
    if (!isTable(table))
      return std::nullopt;
    const auto info = query(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    if (!info)
      return std::nullopt;
    if (info->isEmpty()) {
      error_ = QStringLiteral("文件中没有表 %1。").arg(table);
      return std::nullopt;
    }
    QList<SourceColumn> out;
    for (int i = 0; i < info->size(); ++i) {
      const QString name = info->value(i, 0).toString();
      const std::optional<db::ColumnType> type = knownDeclaredType(info->value(i, 1).toString());
      if (!type) {
        error_ = QStringLiteral("表 %1 的列 %2 的类型不被接受。").arg(table, name);
        return std::nullopt;
      }
      out << SourceColumn{name, *type};
    }
    return out;
  }

  std::optional<db::Rows> rows(const QString &table, const QStringList &columns) override {
    if (!isTable(table))
      return std::nullopt;
    const auto info = query(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    if (!info)
      return std::nullopt;
    QStringList quoted;
    for (const QString &c : columns) {
      quoted << db::quoteName(c);
      // Values past what their column holds are refused before any is read:
      // a file is small on disk, but what it makes the import hold is not.
      // A type this system never wrote still gets the widest limit.
      std::optional<qint64> limit;
      for (int i = 0; i < info->size(); ++i)
        if (info->value(i, 0).toString().compare(c, Qt::CaseInsensitive) == 0) {
          const std::optional<db::ColumnType> type = knownDeclaredType(info->value(i, 1).toString());
          limit = type ? valueLimit(*type) : kPictureLimit;
        }
      if (!limit) {
        error_ = QStringLiteral("表 %1 中没有列 %2。").arg(table, c);
        return std::nullopt;
      }
      const auto over = query(QStringLiteral("SELECT 1 FROM %1 WHERE stored_length(%2) > ? LIMIT 1")
                                  .arg(db::quoteName(table), quoted.last()),
                              {*limit});
      if (!over)
        return std::nullopt;
      if (!over->isEmpty()) {
        error_ = QStringLiteral("表 %1 的列 %2 中的值过长，不能导入此文件。").arg(table, c);
        return std::nullopt;
      }
    }
    if (!withinReading(table, quoted))
      return std::nullopt;
    return query(
        QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), db::quoteName(table)), {});
  }

  QString lastError() const override { return error_; }

private:
  // Only real tables of the names asked are read: a view or a virtual
  // table of that name would run the file's own code (and may return
  // anything, of any size).
  bool isTable(const QString &table) {
    const auto found = query(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? "
                                            "COLLATE NOCASE"),
                             {table});
    if (!found)
      return false;
    if (found->isEmpty() || found->value(0, 0).toString().trimmed().startsWith(
                                QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
      error_ = QStringLiteral("文件中没有表 %1。").arg(table);
      return false;
    }
    return true;
  }

  // A reading takes what one of an older file takes, summed over the
  // tables read: so many rows and values, and so many bytes once held. Each
  // value may be within its column and a file still hold millions of them,
  // or many values of a million characters.
  bool withinReading(const QString &table, const QStringList &quoted) {
    QStringList held;
    for (const QString &q : quoted)
      held << QStringLiteral("held_size(%1)").arg(q);
    const auto size = query(QStringLiteral("SELECT count(*), coalesce(sum(%1), 0) FROM %2")
                                .arg(held.isEmpty() ? QStringLiteral("0") : held.join(QStringLiteral(" + ")),
                                     db::quoteName(table)),
                            {});
    if (!size)
      return false;
    const db::JetFile::Limits limits = db::JetFile::limits();
    readValues_ += size->value(0, 0).toLongLong() * (1 + quoted.size());
    readBytes_ += size->value(0, 1).toLongLong();
    if (readValues_ > limits.values || readBytes_ > limits.output) {
      error_ = db::JetFile::tooLargeMessage();
      return false;
    }
    return true;
  }

  // SQLite's length() stops a text at its first NUL, but the import takes
  // the whole value: a text counts every character it stores, a blob its
  // bytes.
  static void storedLength(sqlite3_context *context, int, sqlite3_value **argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      sqlite3_result_null(context);
      return;
    case SQLITE_BLOB:
      sqlite3_result_int64(context, sqlite3_value_bytes(argv[0]));
      return;
    default: {
      const auto *p = sqlite3_value_text(argv[0]);
      const int n = sqlite3_value_bytes(argv[0]);
      sqlite3_int64 chars = 0;
      for (int i = 0; i < n; ++i)
        chars += (p[i] & 0xC0) != 0x80 ? 1 : 0; // UTF-8 continuation bytes start no character
      sqlite3_result_int64(context, chars);
    }
    }
  }

  // What a value costs once read: a variant, and two bytes for each
  // character of a text or a byte of a blob.
  static void heldSize(sqlite3_context *context, int, sqlite3_value **argv) {
    constexpr sqlite3_int64 kVariant = sizeof(QVariant);
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_TEXT: {
      const auto *p = sqlite3_value_text(argv[0]);
      const int n = sqlite3_value_bytes(argv[0]);
      sqlite3_int64 units = 0;
      for (int i = 0; i < n; ++i) // UTF-16 units: one per character, two past the BMP
        units += (p[i] & 0xC0) == 0x80 ? 0 : (p[i] & 0xF8) == 0xF0 ? 2 : 1;
      sqlite3_result_int64(context, kVariant + 2 * units);
      return;
    }
    case SQLITE_BLOB:
      sqlite3_result_int64(context, kVariant + sqlite3_value_bytes(argv[0]));
      return;
    default:
      sqlite3_result_int64(context, kVariant);
    }
  }

  static int onProgress(void *self) {
    return static_cast<SqliteTemplateFile *>(self)->clock_.hasExpired(db::Database::kDefaultStatementLimitMs)
               ? 1
               : 0;
  }

  std::optional<db::Rows> query(const QString &sql, const QVariantList &params) {
    sqlite3_stmt *stmt = nullptr;
    clock_.start();
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
      error_ = readError(handle_, rc);
      return std::nullopt;
    }
    for (int i = 0; i < params.size(); ++i)
      db::bindValue(stmt, i + 1, params[i]);
    db::Rows out;
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c)
      out.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      QVariantList row;
      for (int c = 0; c < n; ++c)
        row << db::columnValue(stmt, c);
      out.values << row;
    }
    if (rc != SQLITE_DONE)
      error_ = readError(handle_, rc);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
      return std::nullopt;
    return out;
  }

  sqlite3 *handle_ = nullptr;
  qint64 readValues_ = 0, readBytes_ = 0; // what the tables read so far hold
  QString error_;
  QElapsedTimer clock_;
};

class JetTemplateFile : public TemplateFileSource {
public:
  // Only what the import reads comes back from the reader: a file may hold
  // other tables of any size.
  bool open(const QString &path) {
    db::JetFile::Request request;
    request.withRows = QStringList{data::tbl::TemplateHeaders, data::tbl::TemplateElements};
    request.columnsOnly = QStringList{QStringLiteral("票据查询")};
    return file_.open(path, request);
  }

  std::optional<QList<SourceColumn>> columns(const QString &table) override {
    const auto cols = file_.columns(table);
    if (!cols)
      return std::nullopt;
    QList<SourceColumn> out;
    for (const db::JetFile::Column &c : *cols)
      out << SourceColumn{c.name, c.type};
    return out;
  }

  std::optional<db::Rows> rows(const QString &table, const QStringList &columns) override {
    return file_.rows(table, columns);
  }

  QString lastError() const override { return file_.lastError(); }

private:
  db::JetFile file_;
};

} // namespace

std::unique_ptr<TemplateFileSource> openTemplateFile(const QString &path, QString *error) {
  QByteArray head;
  // A file this process holds is read through SQLite only: closing a
  // descriptor of our own would drop the locks of its connection.
  if (db::HeldFiles::isHeld(path)) {
    head = QByteArrayLiteral("SQLite format 3");
  } else {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      *error = QStringLiteral("无法读取模板文件。");
      return nullptr;
    }
    head = f.read(32);
  }
  if (head.startsWith(QByteArrayLiteral("SQLite format 3"))) {
    auto file = std::make_unique<SqliteTemplateFile>();
    if (!file->open(path)) {
      *error = file->lastError();
      return nullptr;
    }
    return file;
  }
  if (db::JetFile::looksLikeJet(head)) {
    auto file = std::make_unique<JetTemplateFile>();
    if (!file->open(path)) {
      *error = file->lastError();
      return nullptr;
    }
    return file;
  }
  *error = kNotTemplateFile;
  return nullptr;
}

} // namespace tq::library
