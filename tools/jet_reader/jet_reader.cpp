// Reads a file of the Jet engine through libmdb and writes every table, its
// columns and its rows to standard output (platform/db/jet_wire.h). libmdb
// is not made for damaged files: it may crash, loop or allocate without
// end on one, so the program never runs it in its own process but starts
// this reader under time and memory limits.
//
//   tq_jet_reader FILE [-n MOST] [-r TABLE | -c TABLE]...
#include "platform/db/jet_wire.h"

#include <mdbtools.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wire = tq::db::jet_wire;

namespace {

std::string u16(unsigned v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

// Test-only misbehaviour: the ways a damaged file has made libmdb fail.
void misbehave() {
  const char *how = std::getenv(wire::kMisbehave);
  if (!how)
    return;
  const std::string_view h(how);
  if (h == "crash") {
    std::raise(SIGSEGV);
  } else if (h == "hang") {
    for (;;)
      asm volatile("" ::: "memory");
  } else if (h == "flood") {
    // Far more than any pipe holds: a reader whose stderr is not drained
    // stops here until it is killed.
    const std::string line(1023, 'w');
    for (int i = 0; i < 32 * 1024; ++i)
      std::fprintf(stderr, "%s\n", line.c_str());
  } else if (h == "grow") {
    // Address space only, never touched: harmless without a limit, and
    // then the reader goes on as usual.
    std::vector<void *> blocks;
    for (int i = 0; i < 256; ++i) {
      void *p = std::malloc(64u << 20);
      if (!p)
        std::abort(); // as glib does when memory runs out
      blocks.push_back(p);
    }
    for (void *p : blocks)
      std::free(p);
  }
}

// What the program asked for.
struct Request {
  bool everything = true;
  std::vector<std::pair<std::string, bool>> tables; // case-folded name, with its rows
  unsigned long long most = ~0ull;                  // rows and values, over all tables
};

std::string folded(const char *name) {
  gchar *f = g_utf8_casefold(name, -1);
  std::string out = f ? f : "";
  g_free(f);
  return out;
}

bool parseArguments(int argc, char **argv, Request &request) {
  for (int i = 2; i < argc; ++i) {
    const std::string_view flag(argv[i]);
    if (i + 1 >= argc)
      return false;
    const char *value = argv[++i];
    if (flag == "-n") {
      char *end = nullptr;
      request.most = std::strtoull(value, &end, 10);
      if (!end || *end)
        return false;
    } else if (flag == "-r" || flag == "-c") {
      request.everything = false;
      request.tables.emplace_back(folded(value), flag == "-r");
    } else {
      return false;
    }
  }
  return true;
}

// Sends the table's columns and, when asked, its rows; false once the rows
// and values sent pass what the program takes.
bool dumpTable(MdbHandle *mdb, MdbCatalogEntry *entry, bool withRows, unsigned long long &left) {
  wire::writeFrame(stdout, wire::Table, entry->object_name);
  MdbTableDef *t = mdb_read_table(entry);
  // Jet has at most 255 columns; more says the page is damaged.
  if (!t || !mdb_read_columns(t) || t->num_cols > 255) {
    if (t)
      mdb_free_tabledef(t);
    wire::writeFrame(stdout, wire::Unreadable, {});
    return true;
  }
  struct Bound {
    MdbColumn *col;
    std::vector<char> buffer;
    int length = 0;
  };
  std::vector<Bound> bound;
  bound.reserve(t->num_cols);
  for (unsigned c = 0; c < t->num_cols; ++c) {
    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, c));
    // Jet 4 counts two bytes per character.
    const unsigned chars = IS_JET3(mdb) ? unsigned(col->col_size) : unsigned(col->col_size) / 2;
    std::string payload;
    payload += static_cast<char>(col->col_type);
    payload += static_cast<char>(col->is_long_auto ? 1 : 0);
    payload += u16(chars > 0xffff ? 0xffff : chars);
    payload += col->name;
    wire::writeFrame(stdout, wire::Column, payload);
    if (withRows)
      bound.push_back(Bound{col, std::vector<char>(wire::kBindSize, 0), 0});
  }
  if (!withRows) {
    mdb_free_tabledef(t);
    return true;
  }
  for (unsigned c = 0; c < t->num_cols; ++c)
    mdb_bind_column(t, int(c) + 1, bound[c].buffer.data(), &bound[c].length);

  // A row costs one, and each of its values one more.
  const unsigned long long perRow = 1ull + t->num_cols;
  mdb_rewind_table(t);
  while (mdb_fetch_row(t)) {
    if (left < perRow) {
      mdb_free_tabledef(t);
      return false;
    }
    left -= perRow;
    wire::writeFrame(stdout, wire::Row, {});
    for (Bound &b : bound) {
      if (b.col->col_type == MDB_OLE) {
        size_t size = 0;
        void *bytes = b.length ? mdb_ole_read_full(mdb, b.col, &size) : nullptr;
        if (bytes)
          wire::writeFrame(stdout, wire::Data, std::string_view(static_cast<const char *>(bytes), size));
        else
          wire::writeFrame(stdout, wire::Null, {});
        g_free(bytes);
        continue;
      }
      const size_t length = b.length < 0 ? 0 : size_t(b.length);
      if (length >= wire::kBindSize - 1)
        wire::writeFrame(stdout, wire::TooLong, {});
      else
        wire::writeFrame(stdout, wire::Data, std::string_view(b.buffer.data(), length));
    }
  }
  mdb_free_tabledef(t);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  Request request;
  if (argc < 2 || !parseArguments(argc, argv, request))
    return 2;
  misbehave();
  // Jet 3 files keep their texts in the writer's code page; the system's
  // files were written on Chinese Windows.
  setenv("MDB_JET3_CHARSET", "CP936", 0);
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

  MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
  if (!mdb) {
    wire::writeFrame(stdout, wire::Error, std::string(1, wire::OpenFailed));
    wire::writeFrame(stdout, wire::End, {});
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!mdb_read_catalog(mdb, MDB_TABLE)) {
    mdb_close(mdb);
    wire::writeFrame(stdout, wire::Error, std::string(1, wire::CatalogFailed));
    wire::writeFrame(stdout, wire::End, {});
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  mdb_set_bind_size(mdb, wire::kBindSize);
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_boolean_fmt_numbers(mdb);
  unsigned long long left = request.most;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
      continue;
    bool wanted = request.everything, withRows = request.everything;
    if (!request.everything) {
      const std::string name = folded(entry->object_name);
      for (const auto &[asked, rows] : request.tables)
        if (asked == name) {
          wanted = true;
          withRows = withRows || rows;
        }
    }
    if (wanted && !dumpTable(mdb, entry, withRows, left)) {
      wire::writeFrame(stdout, wire::TooMany, {});
      break;
    }
  }
  mdb_close(mdb);
  wire::writeFrame(stdout, wire::End, {});
  return std::fflush(stdout) == 0 ? 0 : 1;
}
