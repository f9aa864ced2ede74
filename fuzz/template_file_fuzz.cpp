// Template files (.T17) arrive from anywhere: the import reads any file a
// user picks. Each input spoils a sound template file, then the import
// reads it into an account set. The first byte chooses how:
//   even: the rest is SQL run on the file by another program (hostile names,
//         values, views, triggers, tables of the wrong shape);
//   odd:  the rest is pairs of a 2-byte offset and a byte written into the
//         file (damaged pages).
// The import either brings the template in whole, or fails with a reason
// and leaves the account set as it was.
#include "fuzz_support.h"

#include "data/account_set_schema.h"
#include "data/names.h"
#include "library/template_file_export.h"
#include "library/template_file_import.h"
#include "library/template_library.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using namespace tq;

const QString kName = QStringLiteral("支票");
const QString kFolder = QStringLiteral("常用票据");

struct State {
  QTemporaryDir dir;
  db::Database accountSet;
  QByteArray good; // the sound template file
  QString scratch;
  int templates = 0;
  int tables = 0;
};

State *state = nullptr;

bool makeTemplate(db::Database &d) {
  using db::ColumnDef;
  using db::JetType;
  if (!d.exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 页宽, 页高, 模板代码) "
                             "VALUES (?, ?, 210, 99.5, 'Sub a()\nEnd Sub')"),
              {kFolder, kName}) ||
      !d.exec(
          QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, MT1, MImage) "
                         "VALUES (?, 'Text1', '编辑框', '0', x'89504e47'), (?, 'Date1', '日期', '3', NULL)"),
          {kName, kName}))
    return false;
  QList<ColumnDef> cols{ColumnDef(QStringLiteral("ID"), db::columnType(JetType::Counter)),
                        ColumnDef(QStringLiteral("Text1"), db::textType(255)),
                        ColumnDef(QStringLiteral("Date1"), db::columnType(JetType::DateTime))};
  return db::createTable(d, db::TableDef(data::tbl::BatchPrefix + kName, cols)) &&
         db::createTable(d, db::TableDef(data::tbl::QueryPrefix + kName, cols));
}

int count(const QString &sql) {
  return state->accountSet.scalar(sql).toInt();
}

void spoilWithSql(const QString &path, const uint8_t *data, size_t size) {
  sqlite3 *h = nullptr;
  if (sqlite3_open(QFile::encodeName(path).constData(), &h) == SQLITE_OK) {
    // Another program, not ours: but it may not run without end either.
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1 << 20);
    int steps = 0;
    sqlite3_progress_handler(
        h, 10000, [](void *n) { return ++*static_cast<int *>(n) > 200 ? 1 : 0; }, &steps);
    const std::string sql(reinterpret_cast<const char *>(data), size);
    sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(h);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::initQt();
  state = new State;
  const QString accountPath = state->dir.filePath(QStringLiteral("账套.P17"));
  const QString password = Settings::current().accountSetPassword;
  if (!data::createEmptyAccountSet(accountPath, password, QDate(2024, 3, 15)) ||
      !state->accountSet.open(accountPath, password) || !makeTemplate(state->accountSet))
    std::abort();
  const QString file = state->dir.filePath(QStringLiteral("good.T17"));
  QString error;
  if (!library::exportTemplateFile(state->accountSet, kName, file, &error) ||
      !library::TemplateLibrary::DeleteTemplate(state->accountSet, kName))
    std::abort();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    std::abort();
  state->good = f.readAll();
  state->scratch = state->dir.filePath(QStringLiteral("in.T17"));
  state->templates = count(QStringLiteral("SELECT count(*) FROM 票据模板表"));
  state->tables = count(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  // libFuzzer ends a clean run with exit(0) (a finding ends it with
  // _Exit). The account set is closed then, and the process ends without
  // running Qt's clean-up after QtSql's own statics are gone.
  std::atexit([] {
    delete state;
    state = nullptr;
    std::_Exit(0);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  for (const char *suffix : {"", "-wal", "-shm", "-journal"})
    QFile::remove(state->scratch + QLatin1String(suffix));
  QByteArray bytes = state->good;
  if (data[0] % 2 == 1) {
    for (size_t i = 1; i + 3 <= size; i += 3) {
      const int at = (data[i] | data[i + 1] << 8) % bytes.size();
      bytes[at] = char(data[i + 2]);
    }
  }
  {
    QFile f(state->scratch);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
      std::abort();
  }
  if (data[0] % 2 == 0)
    spoilWithSql(state->scratch, data + 1, size - 1);

  library::ImportOptions options;
  options.askOverwrite = [](const QString &) { return true; };
  const library::ImportResult r =
      library::importTemplateFile(state->accountSet, state->scratch, kFolder, options);
  if (r.imported()) {
    if (!library::TemplateLibrary::DeleteTemplate(state->accountSet, r.templateName))
      std::abort();
  } else if (r.outcome == library::ImportResult::Outcome::Failed && r.error.isEmpty()) {
    std::abort(); // a failure says why
  }
  // Whatever the file held, the account set is as it was.
  if (count(QStringLiteral("SELECT count(*) FROM 票据模板表")) != state->templates ||
      count(QStringLiteral("SELECT count(*) FROM sqlite_master")) != state->tables)
    std::abort();
  return 0;
}
