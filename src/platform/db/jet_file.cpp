/*
 * Reads a Jet file by running a separate reader program and turning its output into typed rows.
 * open() starts it through runReader(), which collects the output under limits on time, memory and
 * size. parse() then checks the stream of frames once and notes only where each value lies.
 * columns() and rows() decode from that kept stream on demand, so they need an open() that
 * succeeded. A failed open() leaves the object closed, with the reason in lastError().
 */
#include "platform/db/jet_file.h"

#include "platform/db/jet_wire.h"
#include "platform/ui/program_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Either of the two tests may announce the sanitizer. The macro only drops the address-space limit
// in runReader().
#define TQ_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TQ_UNDER_ASAN 1
#endif

namespace tq::db {

namespace wire = jet_wire;

namespace {

// libmdb's column types.
enum MdbType : unsigned char {
  MdbBool = 0x01,
  MdbByte = 0x02,
  MdbInt = 0x03,
  MdbLongInt = 0x04,
  MdbMoney = 0x05,
  MdbFloat = 0x06,
  MdbDouble = 0x07,
  MdbDateTime = 0x08,
  MdbBinary = 0x09,
  MdbText = 0x0a,
  MdbOle = 0x0b,
  MdbMemo = 0x0c,
  MdbNumeric = 0x10,
};

// What the reader tells of one column.
struct RawColumn {
  QString name;
  unsigned char type = 0;
  bool autoNumber = false;
  // As the reader sent it; typeOf() brings it into 1 to 255.
  int chars = 0;
};

// A table as the reader sent it. The values stay in the reader's stream:
// each is the position of its frame there, so a value costs four bytes
// however small it is.
struct RawTable {
  QString name;
  // Cleared by an Unreadable frame; columns() and rows() then treat the table as missing.
  bool readable = true;
  // Set by open() from the request. It tells a table whose rows were not asked for from one that
  // is empty.
  bool withRows = true;
  QList<RawColumn> columns;
  // The value of row r, column c is at r * width + c: with 3 columns, row 2, column 1 is entry 7.
  // This holds because parse() accepts only full rows.
  std::vector<quint32> values; // row after row, one per column
  qsizetype rowCount = 0;
};

// A type not listed gives nullopt, and the callers then refuse the request instead of guessing a
// type.
std::optional<ColumnType> typeOf(const RawColumn &col) {
  switch (col.type) {
  case MdbBool:
    return columnType(JetType::YesNo);
  case MdbByte:
    return columnType(JetType::Byte);
  case MdbInt:
    return columnType(JetType::Integer);
  case MdbLongInt:
    return columnType(col.autoNumber ? JetType::Counter : JetType::Long);
  case MdbMoney:
    return columnType(JetType::Currency);
  case MdbFloat:
    return columnType(JetType::Single);
  case MdbDouble:
  case MdbNumeric:
    return columnType(JetType::Double);
  case MdbDateTime:
    return columnType(JetType::DateTime);
  case MdbText:
    return textType(qBound(1, col.chars, 255));
  case MdbMemo:
    return columnType(JetType::Memo);
  case MdbOle:
  case MdbBinary:
    return columnType(JetType::Binary);
  default:
    return std::nullopt;
  }
}

// One value for the whole process, with no lock: change it while no other thread is opening a
// file.
JetFile::Limits &currentLimits() {
  static JetFile::Limits l;
  return l;
}

// The reader's way out, as this process saw it.
struct ReaderRun {
  // Stays false when a pipe or the fork failed, so there was no child at all.
  bool started = false;
  bool exitedCleanly = false; // ran to its end and returned 0
  bool overLimit = false;     // killed for time, or sent more than allowed
  QByteArray out;
};

void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Runs the reader on `path`. The child gets no shell, no descriptor of ours
// but its pipes, a CPU-time and an address-space limit and no core file; it
// dies with us. Its standard error is read as it comes and thrown away, so
// a reader printing warnings without end never blocks on a full pipe; its
// output is capped.
ReaderRun runReader(const QString &reader, const QStringList &arguments, const JetFile::Limits &limits) {
  ReaderRun run;
  // The arguments are built before the fork, since allocating memory between fork and exec is not
  // async-signal-safe. argv points into these strings, so args must not change once argv is
  // filled.
  std::vector<std::string> args{QFile::encodeName(reader).toStdString()};
  for (const QString &a : arguments)
    args.push_back(a.toUtf8().toStdString());
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2], err[2];
  // O_CLOEXEC keeps these descriptors out of any other program this process starts, which could
  // otherwise hold a write end open and delay the end of file. The copies dup2 makes in the child
  // do not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0)
    return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const rlim_t cpu = rlim_t(std::max(1, limits.seconds));
  const rlim_t space = rlim_t(limits.addressSpace);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (devNull >= 0)
      ::dup2(devNull, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The soft limit sends SIGXCPU and the hard one, a second later, kills: with 20 seconds, at 20
    // and 21 seconds of CPU time.
    const struct rlimit cpuLimit { cpu, cpu + 1 };
    ::setrlimit(RLIMIT_CPU, &cpuLimit);
#ifndef TQ_UNDER_ASAN
    // The sanitizer's shadow memory needs terabytes of address space; its
    // builds rely on the time limit and the output cap.
    const struct rlimit spaceLimit { space, space };
    ::setrlimit(RLIMIT_AS, &spaceLimit);
#else
    (void)space;
#endif
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent must give up its own write ends, or its reads would never see the end of the stream
  // after the child exits.
  if (devNull >= 0)
    ::close(devNull);
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  run.started = true;
  setNonBlocking(out[0]);
  setNonBlocking(err[0]);

  QElapsedTimer clock;
  clock.start();
  // Wall-clock time in milliseconds, 20000 for 20 seconds. The CPU limit alone would not stop a
  // reader that sleeps or waits.
  const qint64 deadline = qint64(limits.seconds) * 1000;
  int fds[2] = {out[0], err[0]};
  char buffer[1 << 16];
  // Runs until both pipes have ended or a limit is passed.
  while ((fds[0] >= 0 || fds[1] >= 0) && !run.overLimit) {
    const qint64 left = deadline - clock.elapsed();
    if (left <= 0) {
      run.overLimit = true;
      break;
    }
    struct pollfd p[2];
    int n = 0;
    for (int fd : fds)
      if (fd >= 0)
        p[n++] = {fd, POLLIN, 0};
    const int ready = ::poll(p, nfds_t(n), int(std::min<qint64>(left, 1000)));
    // After an interrupted poll, ready is -1, the loop below is skipped and the time left is
    // worked out again.
    if (ready < 0 && errno != EINTR)
      break;
    for (int i = 0; i < n && ready > 0; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      const ssize_t got = ::read(p[i].fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EAGAIN || errno == EINTR))
        continue;
      const bool isOut = p[i].fd == fds[0];
      // Zero is the end of the stream, and a negative result here is a real read error. Either way
      // the descriptor is closed and its slot set to -1, so it is neither polled nor closed again.
      if (got <= 0) {
        ::close(p[i].fd);
        fds[isOut ? 0 : 1] = -1;
        continue;
      }
      if (isOut) {
        // Tested before appending, so the collected output never exceeds the cap.
        if (run.out.size() + got > limits.output) {
          run.overLimit = true;
          break;
        }
        run.out.append(buffer, got);
      }
    }
  }
  for (int fd : fds)
    if (fd >= 0)
      ::close(fd);

  // The pipes are closed; a reader still running after that is waited for
  // only until the deadline.
  int status = 0;
  pid_t done = 0;
  // Skipped when a limit was passed: done stays 0 and the child is killed below. Otherwise the
  // exit is checked for every 2 ms.
  while (!run.overLimit && (done = ::waitpid(pid, &status, WNOHANG)) == 0) {
    if (clock.elapsed() >= deadline) {
      run.overLimit = true;
      break;
    }
    ::usleep(2000);
  }
  // The child is still running or could not be waited for. It is killed and then reaped, so no
  // zombie stays behind, and exitedCleanly remains false.
  if (done != pid) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return run;
  }
  // Death by a signal is not clean, nor is the 127 the child returns when execv fails.
  run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

enum class ParseResult { Ok, Broken, TooMany };

// Reads the frames back, noting where each value lies. Broken when the
// stream is cut or malformed; TooMany when it holds more rows and values
// than `most`.
ParseResult parse(const QByteArray &bytes, qint64 most, QList<RawTable> *tables, int *failure) {
  // Positions are kept in 32 bits, so a longer stream could not be addressed.
  if (bytes.size() > qsizetype(std::numeric_limits<quint32>::max()))
    return ParseResult::Broken;
  qsizetype at = 0;
  RawTable *table = nullptr;
  qsizetype rowValues = 0; // values of the row being read
  qint64 counted = 0;
  while (at + 5 <= bytes.size()) {
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    const char tag = char(b[0]);
    // Little-endian length: bytes 04 01 00 00 give 4 + 256 = 260.
    const quint32 n = quint32(b[1]) | quint32(b[2]) << 8 | quint32(b[3]) << 16 | quint32(b[4]) << 24;
    const qsizetype frame = at;
    at += 5;
    // Compared with what is left instead of adding to the position, so a huge length cannot lead
    // past the buffer.
    if (n > quint64(bytes.size() - at))
      return ParseResult::Broken;
    const QByteArrayView payload(bytes.constData() + at, qsizetype(n));
    at += qsizetype(n);
    // True from the table's first row on, even when that row is already full; rowValues tells how
    // far it is.
    const bool rowOpen = table && table->rowCount > 0;
    switch (tag) {
    case wire::Table:
      if (rowOpen && rowValues != table->columns.size())
        return ParseResult::Broken;
      tables->append(RawTable{QString::fromUtf8(payload), true, true, {}, {}, 0});
      // Appending may move the list's elements, so the pointer is taken again after each append.
      table = &tables->last();
      break;
    case wire::Unreadable:
      if (!table)
        return ParseResult::Broken;
      table->readable = false;
      break;
    case wire::Column: {
      // The width must be fixed before the first row, as it is used to find values by index. The 4
      // bytes are type, auto-number flag and size; the name may be empty.
      if (!table || table->rowCount > 0 || payload.size() < 4)
        return ParseResult::Broken;
      const auto *p = reinterpret_cast<const unsigned char *>(payload.data());
      table->columns.append(
          RawColumn{QString::fromUtf8(payload.sliced(4)), p[0], p[1] != 0, int(p[2]) | int(p[3]) << 8});
      break;
    }
    case wire::Row:
      if (!table || (rowOpen && rowValues != table->columns.size()))
        return ParseResult::Broken;
      // A row costs one more than its columns: 10 rows of 4 columns count 50. The extra one also
      // bounds rows of a table without columns.
      counted += 1 + table->columns.size();
      if (counted > most)
        return ParseResult::TooMany;
      ++table->rowCount;
      rowValues = 0;
      break;
    case wire::Null:
    case wire::Data:
    case wire::TooLong:
      if (!rowOpen || rowValues >= table->columns.size())
        return ParseResult::Broken;
      // The position of the tag, not of the payload, so rows() can still tell Null, Data and
      // TooLong apart.
      table->values.push_back(quint32(frame));
      ++rowValues;
      break;
    case wire::TooMany:
      return ParseResult::TooMany;
    // Does not end the parse: the stream must still close with an End frame. An empty payload
    // gives -1, so open() sees a failure in any case but a zero code.
    case wire::Error:
      *failure = payload.isEmpty() ? -1 : int(payload[0]);
      break;
    case wire::End:
      // End must be the last frame, and the last row must be full.
      return at == bytes.size() && (!rowOpen || rowValues == table->columns.size()) ? ParseResult::Ok
                                                                                    : ParseResult::Broken;
    default:
      return ParseResult::Broken;
    }
  }
  // The bytes ran out before an End frame, so the reader did not finish.
  return ParseResult::Broken;
}

// The frame at `at` of a stream that parse() accepted.
char tagAt(const QByteArray &bytes, quint32 at) {
  return bytes[qsizetype(at)];
}

// Does no range check, so it takes only positions parse() recorded. The view points into the
// stream and is valid while that is unchanged.
QByteArrayView payloadAt(const QByteArray &bytes, quint32 at) {
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
  const quint32 n = quint32(b[1]) | quint32(b[2]) << 8 | quint32(b[3]) << 16 | quint32(b[4]) << 24;
  return QByteArrayView(bytes.constData() + at + 5, qsizetype(n));
}

} // namespace

// The positions in tables are offsets into stream, so the two belong together and must be replaced
// together.
struct JetFile::Impl {
  QByteArray stream; // as the reader sent it
  QList<RawTable> tables;

  const RawTable *table(const QString &name) const {
    for (const RawTable &t : tables)
      if (t.name.compare(name, Qt::CaseInsensitive) == 0)
        return &t;
    return nullptr;
  }
};

JetFile::Limits JetFile::limits() {
  return currentLimits();
}

void JetFile::setLimits(const Limits &limits) {
  currentLimits() = limits;
}

QString JetFile::damagedMessage() {
  return QStringLiteral("文件已损坏，无法读取。");
}

QString JetFile::tooLargeMessage() {
  return QStringLiteral("文件中的数据过多，无法读取。");
}

QString JetFile::readerPath() {
  return ProgramFolder::companionFile(QStringLiteral("tq_jet_reader"));
}

JetFile::JetFile() = default;

JetFile::~JetFile() {
  close();
}

// The 19 bytes are the 4 skipped ones plus the 15 of the name; a shorter head is not taken for a
// Jet file.
bool JetFile::looksLikeJet(const QByteArray &head) {
  // Bytes 4 to 18 name the engine: "Standard Jet DB" (and "Standard ACE DB"
  // for the later format, which no release of the system wrote).
  return head.size() >= 19 && head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB");
}

bool JetFile::open(const QString &path, const Request &request) {
  close();
  const QString reader = readerPath();
  // Checked first so that a missing reader gets its own message; a failed execv would show up as a
  // damaged file.
  if (!QFileInfo(reader).isExecutable()) {
    error_ = QStringLiteral("找不到读取旧版模板文件的程序 %1。").arg(reader);
    return false;
  }
  const Limits limits = JetFile::limits();
  QStringList arguments{path, QStringLiteral("-n"), QString::number(limits.values)};
  for (const QString &t : request.withRows)
    arguments << QStringLiteral("-r") << t;
  for (const QString &t : request.columnsOnly)
    arguments << QStringLiteral("-c") << t;
  ReaderRun run = runReader(reader, arguments, limits);
  if (!run.started) {
    error_ = QStringLiteral("无法启动读取旧版模板文件的程序。");
    return false;
  }
  QList<RawTable> tables;
  int failure = 0;
  // Output of a run that passed a limit or ended badly is not parsed at all, even if it looks
  // complete.
  const ParseResult parsed = run.overLimit || !run.exitedCleanly
                                 ? ParseResult::Broken
                                 : parse(run.out, limits.values, &tables, &failure);
  if (parsed == ParseResult::TooMany) {
    error_ = tooLargeMessage();
    return false;
  }
  if (parsed != ParseResult::Ok) {
    error_ = damagedMessage();
    return false;
  }
  // The reader ran to its end here and reported in a well-formed stream why it could not read the
  // file.
  if (failure == wire::OpenFailed) {
    error_ = QStringLiteral("无法读取文件：它不是可读的 Jet 数据库。");
    return false;
  }
  if (failure != 0) {
    error_ = QStringLiteral("无法读取文件的表目录。");
    return false;
  }
  // With an empty request every table keeps withRows true. Otherwise a table asked for its columns
  // only is marked, so that rows() reports an error instead of returning no rows.
  if (!request.withRows.isEmpty() || !request.columnsOnly.isEmpty())
    for (RawTable &t : tables)
      t.withRows = std::any_of(request.withRows.cbegin(), request.withRows.cend(), [&](const QString &asked) {
        return asked.compare(t.name, Qt::CaseInsensitive) == 0;
      });
  d = new Impl;
  d->stream = std::move(run.out);
  d->tables = std::move(tables);
  error_.clear();
  return true;
}

// May be called on a closed object. It leaves error_ alone, and views into the stream end with it.
void JetFile::close() {
  delete d;
  d = nullptr;
}

bool JetFile::isOpen() const {
  return d != nullptr;
}

// Lists the names the reader sent, including tables it could not read.
QStringList JetFile::tables() {
  QStringList out;
  if (d)
    for (const RawTable &t : d->tables)
      out << t.name;
  return out;
}

std::optional<QList<JetFile::Column>> JetFile::columns(const QString &name) {
  if (!d)
    return std::nullopt;
  const RawTable *t = d->table(name);
  if (!t || !t->readable) {
    error_ = QStringLiteral("文件中没有表 %1。").arg(name);
    return std::nullopt;
  }
  QList<Column> out;
  // One column of an unknown type fails the whole call, so a caller never gets a partial list.
  for (const RawColumn &col : t->columns) {
    const std::optional<ColumnType> type = typeOf(col);
    if (!type) {
      error_ = QStringLiteral("表 %1 的列 %2 的类型不被接受。").arg(name, col.name);
      return std::nullopt;
    }
    out << Column{col.name, *type};
  }
  return out;
}

std::optional<Rows> JetFile::rows(const QString &name, const QStringList &columnNames) {
  if (!d)
    return std::nullopt;
  const RawTable *t = d->table(name);
  if (!t || !t->readable) {
    error_ = QStringLiteral("文件中没有表 %1。").arg(name);
    return std::nullopt;
  }
  if (!t->withRows) {
    error_ = QStringLiteral("表 %1 的行未读取。").arg(name);
    return std::nullopt;
  }
  // A requested column resolved once, before any row is read: its index within the row, its raw
  // description and its converted type.
  struct Picked {
    int index = -1;
    const RawColumn *col = nullptr;
    ColumnType type;
  };
  std::vector<Picked> picked(size_t(columnNames.size()));
  for (int i = 0; i < columnNames.size(); ++i) {
    for (int c = 0; c < t->columns.size(); ++c) {
      if (t->columns[c].name.compare(columnNames[i], Qt::CaseInsensitive) == 0) {
        picked[size_t(i)].index = c;
        picked[size_t(i)].col = &t->columns[c];
        break;
      }
    }
    if (!picked[size_t(i)].col) {
      error_ = QStringLiteral("表 %1 中没有列 %2。").arg(name, columnNames[i]);
      return std::nullopt;
    }
    const std::optional<ColumnType> type = typeOf(*picked[size_t(i)].col);
    if (!type) {
      error_ = QStringLiteral("表 %1 的列 %2 的类型不被接受。").arg(name, columnNames[i]);
      return std::nullopt;
    }
    picked[size_t(i)].type = *type;
  }

  Rows out;
  out.columns = columnNames;
  out.values.reserve(t->rowCount);
  const qsizetype width = t->columns.size();
  for (qsizetype r = 0; r < t->rowCount; ++r) {
    QVariantList row;
    row.reserve(qsizetype(picked.size()));
    for (const Picked &p : picked) {
      const quint32 at = t->values[size_t(r * width + p.index)];
      const char tag = tagAt(d->stream, at);
      // Stays empty for a Null frame as well as for a Data frame of length 0; the tag is what
      // separates them.
      const QByteArrayView bytes = tag == wire::Data ? payloadAt(d->stream, at) : QByteArrayView();
      // A value that filled the reader's buffer was cut: better no import
      // than a template with half its code.
      if (tag == wire::TooLong) {
        error_ = QStringLiteral("表 %1 的列 %2 中的值过长。").arg(name, p.col->name);
        return std::nullopt;
      }
      // Handled before the test for emptiness, so a Data frame of length 0 stays an empty byte
      // array and only a missing value becomes Null.
      if (p.col->type == MdbOle) {
        row << (tag == wire::Data ? QVariant(bytes.toByteArray()) : QVariant());
        continue;
      }
      // A Yes/No column has no Null; everything else without data is Null.
      if (bytes.isEmpty() && p.col->type != MdbBool) {
        row << QVariant();
        continue;
      }
      // The text stops at the first zero byte, if there is one. The payload need not end in one,
      // so the search is bounded by its length.
      const QString text = QString::fromUtf8(bytes.data(), qstrnlen(bytes.data(), size_t(bytes.size())));
      switch (p.type.kind()) {
      case ColumnKind::YesNo:
        // Blank text and "0" mean no; anything else means yes.
        row << yesNo(text.trimmed() != QLatin1String("0") && !text.trimmed().isEmpty());
        break;
      case ColumnKind::Number: {
        bool ok = false;
        // Whole numbers are tried first: "12" becomes the integer 12, while "12.5" fails here and
        // becomes the real 12.5. Text that is neither is passed on unchanged.
        const qlonglong i = text.toLongLong(&ok);
        if (ok) {
          row << i;
          break;
        }
        const double value = text.toDouble(&ok);
        row << (ok ? QVariant(value) : QVariant(text));
        break;
      }
      // Reached by the non-OLE binary type. Its bytes are taken whole, zero bytes included, not
      // from the shortened text.
      case ColumnKind::Binary:
        row << bytes.toByteArray();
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
