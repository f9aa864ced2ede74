#include "platform/db/jet_file.h"

#include <QFile>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace tq::db {

namespace {

// Memo texts (template code, formulas) are longer than libmdb's default
// buffer of 16 KB; a longer value would come back cut.
constexpr size_t kBindSize = 512 * 1024;

std::optional<ColumnType> typeOf(MdbHandle *mdb, const MdbColumn *col) {
  switch (col->col_type) {
  case MDB_BOOL:
    return columnType(JetType::YesNo);
  case MDB_BYTE:
    return columnType(JetType::Byte);
  case MDB_INT:
    return columnType(JetType::Integer);
  case MDB_LONGINT:
    return columnType(col->is_long_auto ? JetType::Counter : JetType::Long);
  case MDB_MONEY:
    return columnType(JetType::Currency);
  case MDB_FLOAT:
    return columnType(JetType::Single);
  case MDB_DOUBLE:
  case MDB_NUMERIC:
    return columnType(JetType::Double);
  case MDB_DATETIME:
    return columnType(JetType::DateTime);
  case MDB_TEXT: {
    // Jet 4 counts two bytes per character.
    const int chars = IS_JET3(mdb) ? col->col_size : col->col_size / 2;
    return textType(qBound(1, chars, 255));
  }
  case MDB_MEMO:
    return columnType(JetType::Memo);
  case MDB_OLE:
  case MDB_BINARY:
    return columnType(JetType::Binary);
  default:
    return std::nullopt;
  }
}

struct TableCloser {
  void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableCloser>;

} // namespace

struct JetFile::Impl {
  MdbHandle *mdb = nullptr;

  TablePtr table(const QString &name) {
    QByteArray utf8 = name.toUtf8();
    TablePtr t(mdb_read_table_by_name(mdb, utf8.data(), MDB_TABLE));
    if (t && !mdb_read_columns(t.get()))
      t.reset();
    return t;
  }
};

JetFile::JetFile() = default;

JetFile::~JetFile() {
  close();
}

bool JetFile::looksLikeJet(const QByteArray &head) {
  // Bytes 4 to 18 name the engine: "Standard Jet DB" (and "Standard ACE DB"
  // for the later format, which no release of the system wrote).
  return head.size() >= 19 && head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB");
}

bool JetFile::open(const QString &path) {
  close();
  // Jet 3 files keep their texts in the writer's code page; the system's
  // files were written on Chinese Windows.
  if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET"))
    qputenv("MDB_JET3_CHARSET", "CP936");
  MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
  if (!mdb) {
    error_ = QStringLiteral("无法读取文件：它不是可读的 Jet 数据库。");
    return false;
  }
  if (!mdb_read_catalog(mdb, MDB_TABLE)) {
    mdb_close(mdb);
    error_ = QStringLiteral("无法读取文件的表目录。");
    return false;
  }
  mdb_set_bind_size(mdb, kBindSize);
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_boolean_fmt_numbers(mdb);
  d = new Impl;
  d->mdb = mdb;
  error_.clear();
  return true;
}

void JetFile::close() {
  if (!d)
    return;
  mdb_close(d->mdb);
  delete d;
  d = nullptr;
}

bool JetFile::isOpen() const {
  return d != nullptr;
}

QStringList JetFile::tables() {
  QStringList out;
  if (!d)
    return out;
  for (unsigned i = 0; i < d->mdb->num_catalog; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(d->mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
      out << QString::fromUtf8(entry->object_name);
  }
  return out;
}

std::optional<QList<JetFile::Column>> JetFile::columns(const QString &name) {
  if (!d)
    return std::nullopt;
  TablePtr t = d->table(name);
  if (!t) {
    error_ = QStringLiteral("文件中没有表 %1。").arg(name);
    return std::nullopt;
  }
  QList<Column> out;
  for (unsigned i = 0; i < t->num_cols; ++i) {
    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
    const std::optional<ColumnType> type = typeOf(d->mdb, col);
    if (!type) {
      error_ = QStringLiteral("表 %1 的列 %2 的类型不被接受。").arg(name, QString::fromUtf8(col->name));
      return std::nullopt;
    }
    out << Column{QString::fromUtf8(col->name), *type};
  }
  return out;
}

std::optional<Rows> JetFile::rows(const QString &name, const QStringList &columnNames) {
  if (!d)
    return std::nullopt;
  TablePtr t = d->table(name);
  if (!t) {
    error_ = QStringLiteral("文件中没有表 %1。").arg(name);
    return std::nullopt;
  }
  struct Bound {
    MdbColumn *col = nullptr;
    int number = 0; // 1-based, as libmdb binds
    ColumnType type;
    std::vector<char> buffer;
    int length = 0;
  };
  std::vector<Bound> bound(columnNames.size());
  for (int i = 0; i < columnNames.size(); ++i) {
    for (unsigned c = 0; c < t->num_cols; ++c) {
      auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, c));
      if (QString::fromUtf8(col->name).compare(columnNames[i], Qt::CaseInsensitive) == 0) {
        bound[i].col = col;
        bound[i].number = int(c) + 1;
        break;
      }
    }
    if (!bound[i].col) {
      error_ = QStringLiteral("表 %1 中没有列 %2。").arg(name, columnNames[i]);
      return std::nullopt;
    }
    const std::optional<ColumnType> type = typeOf(d->mdb, bound[i].col);
    if (!type) {
      error_ = QStringLiteral("表 %1 的列 %2 的类型不被接受。").arg(name, columnNames[i]);
      return std::nullopt;
    }
    bound[i].type = *type;
  }
  // libmdb copies up to its bind size into every bound buffer.
  for (Bound &b : bound) {
    b.buffer.assign(kBindSize, 0);
    mdb_bind_column(t.get(), b.number, b.buffer.data(), &b.length);
  }

  Rows out;
  out.columns = columnNames;
  mdb_rewind_table(t.get());
  while (mdb_fetch_row(t.get())) {
    QVariantList row;
    for (Bound &b : bound) {
      if (b.col->col_type == MDB_OLE) {
        size_t size = 0;
        void *bytes = b.length ? mdb_ole_read_full(d->mdb, b.col, &size) : nullptr;
        row << (bytes ? QVariant(QByteArray(static_cast<const char *>(bytes), qsizetype(size))) : QVariant());
        g_free(bytes);
        continue;
      }
      // A Yes/No column has no Null; everything else without data is Null.
      if (b.length == 0 && b.col->col_type != MDB_BOOL) {
        row << QVariant();
        continue;
      }
      // A value that fills the buffer was cut: better no import than a
      // template with half its code.
      if (size_t(b.length) >= kBindSize - 1) {
        error_ = QStringLiteral("表 %1 的列 %2 中的值过长。").arg(name, b.col->name);
        return std::nullopt;
      }
      const QString text =
          QString::fromUtf8(b.buffer.data(), qsizetype(qstrnlen(b.buffer.data(), size_t(b.length))));
      switch (b.type.kind()) {
      case ColumnKind::YesNo:
        row << yesNo(text.trimmed() != QLatin1String("0") && !text.trimmed().isEmpty());
        break;
      case ColumnKind::Number: {
        bool ok = false;
        const qlonglong i = text.toLongLong(&ok);
        if (ok) {
          row << i;
          break;
        }
        const double v = text.toDouble(&ok);
        row << (ok ? QVariant(v) : QVariant(text));
        break;
      }
      case ColumnKind::Binary:
        row << QByteArray(b.buffer.data(), b.length);
        break;
      default:
        row << text;
      }
    }
    out.values << row;
  }
  return out;
}

} // namespace tq::db
