// Workbooks arrive as files from anywhere: the import reads any .xls a user
// picks. Input: the file's bytes. What reads, writes back and reads again
// with the same cells.
#include "fuzz_support.h"

#include "platform/workbook/workbook_reader.h"
#include "platform/workbook/workbook_writer.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace wb = tq::workbook;

namespace {

QString scratch(const char *what) {
  return QDir::tempPath() +
         QStringLiteral("/tq_workbook_fuzz_%1_%2.xls").arg(getpid()).arg(QLatin1String(what));
}

bool put(const QString &path, const char *data, qint64 size) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data, size) == size;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString in = scratch("in");
  if (!put(in, reinterpret_cast<const char *>(data), qint64(size)))
    return 0;
  const auto first = wb::WorkbookReader::read(in);
  if (!first.ok()) {
    if (first.error.message.isEmpty() || !first.workbook.sheets.empty())
      std::abort(); // an error says why and gives nothing
    return 0;
  }
  for (const wb::Sheet &sheet : first.workbook.sheets)
    for (const auto &row : sheet.rows())
      for (const wb::Cell &cell : row)
        (void)cell.displayText();

  QByteArray file;
  if (wb::WorkbookWriter::encode(first.workbook, file))
    return 0; // names or values the format cannot hold are refused
  const QString out = scratch("out");
  if (!put(out, file.constData(), file.size()))
    return 0;
  const auto again = wb::WorkbookReader::read(out);
  if (!again.ok() || again.workbook.sheets.size() != first.workbook.sheets.size())
    std::abort();
  for (size_t i = 0; i < first.workbook.sheets.size(); ++i) {
    const wb::Sheet &a = first.workbook.sheets[i], &b = again.workbook.sheets[i];
    if (a.name() != b.name() || a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
      std::abort();
    if (a.rows().size() != b.rows().size())
      std::abort();
    for (size_t r = 0; r < a.rows().size(); ++r)
      if (a.rows()[r] != b.rows()[r])
        std::abort();
  }
  return 0;
}
