#include "platform/workbook/workbook_reader.h"

#include "platform/workbook/compound_file.h"
#include "platform/workbook/workbook_stream.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cerrno>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace tq::workbook {

namespace {

Error fail(Error::Code code, const QString &message) {
  return Error{code, message};
}

Error openError(int rc, const QString &path) {
  const QString name = QFileInfo(path).fileName();
  switch (rc) {
  case FREEXL_FILE_NOT_FOUND:
    return fail(Error::Code::FileNotFound, QStringLiteral("文件 %1 不存在或无法打开。").arg(name));
  case FREEXL_INVALID_CFBF_HEADER:
  case FREEXL_CFBF_INVALID_SIGNATURE:
  case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    return fail(Error::Code::NotAWorkbook,
                QStringLiteral("%1 不是 Excel 97-2003 工作簿（freexl 错误 %2）。").arg(name).arg(rc));
  case FREEXL_INSUFFICIENT_MEMORY:
    return fail(Error::Code::OutOfMemory, QStringLiteral("内存不足，无法读取 %1。").arg(name));
  case FREEXL_UNSUPPORTED_CHARSET:
    return fail(Error::Code::Unsupported, QStringLiteral("%1 使用的字符集无法读取。").arg(name));
  case FREEXL_CRAFTED_FILE:
    // freexl refuses so a code page it does not know as well as a file
    // whose records contradict one another.
    return fail(
        Error::Code::Damaged,
        QStringLiteral(
            "%1 无法读取：它声明的字符编码（代码页）不被支持，或文件的结构自相矛盾（严重损坏或被篡改）。")
            .arg(name));
  default:
    return fail(Error::Code::Damaged,
                QStringLiteral("%1 已损坏或不完整（freexl 错误 %2）。").arg(name).arg(rc));
  }
}

// The checks' errors, with the file's name in front.
Error named(Error e, const QString &path) {
  e.message = QFileInfo(path).fileName() + QStringLiteral("：") + e.message;
  return e;
}

struct Closer {
  void operator()(const void *handle) const { freexl_close(handle); }
};
using Handle = std::unique_ptr<const void, Closer>;

// A number shown as a date, from its serial and the workbook's date base;
// a serial outside the years 1 to 9999 stays a number.
Cell numberCell(double value, const WorkbookStream::Layout &layout, size_t sheet, quint32 row,
                quint32 column) {
  if (sheet < layout.dateCells.size()) {
    const auto kind = layout.dateCells[sheet].constFind(row << 8 | column);
    if (kind != layout.dateCells[sheet].constEnd()) {
      const QDateTime at = dateTimeFromSerial(value, layout.dateBase);
      if (at.isValid()) {
        switch (*kind) {
        case WorkbookStream::DateKind::Date:
          return Cell::date(at.date());
        case WorkbookStream::DateKind::Time:
          return Cell::date(QDate(), at.time());
        case WorkbookStream::DateKind::DateTime:
          return Cell::date(at.date(), at.time());
        }
      }
    }
  }
  return Cell::number(value);
}

// freexl gives the numbers, packed in rows of MaxColumns; where each one
// stands and the texts come from the rebuilt stream's layout.
Error readSheet(const void *handle, unsigned short index, WorkbookStream::Layout &layout, Sheet &sheet) {
  if (freexl_select_active_worksheet(handle, index) != FREEXL_OK || index >= layout.sheetNames.size() ||
      index >= layout.texts.size() || index >= layout.numbers.size() || index >= layout.dateCells.size())
    return fail(Error::Code::Damaged, QStringLiteral("无法读取工作簿的第 %1 张工作表。").arg(index + 1));
  sheet.setName(layout.sheetNames[index]);
  unsigned int rows = 0;
  unsigned short columns = 0;
  const std::vector<quint32> &numbers = layout.numbers[index];
  if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK ||
      qint64(rows) * MaxColumns < qint64(numbers.size()))
    return fail(Error::Code::Damaged, QStringLiteral("无法读取工作簿的第 %1 张工作表。").arg(index + 1));
  const std::vector<WorkbookStream::Text> &texts = layout.texts[index];
  // In cell order, so that each row grows at its end.
  size_t number = 0, text = 0;
  while (number < numbers.size() || text < texts.size()) {
    if (text < texts.size() && (number == numbers.size() || texts[text].key < numbers[number])) {
      const quint32 key = texts[text].key;
      sheet.setCell(int(key >> 8), int(key & 0xFF), Cell::text(texts[text].text));
      ++text;
      continue;
    }
    const quint32 key = numbers[number];
    FreeXL_CellValue value;
    const int rc =
        freexl_get_cell_value(handle, quint32(number / MaxColumns), quint16(number % MaxColumns), &value);
    ++number;
    if (rc != FREEXL_OK)
      return fail(Error::Code::Damaged,
                  QStringLiteral("无法读取第 %2 张工作表的单元格 %1（freexl 错误 %3）。")
                      .arg(QStringLiteral("R%1C%2").arg((key >> 8) + 1).arg((key & 0xFF) + 1))
                      .arg(index + 1)
                      .arg(rc));
    const quint32 row = key >> 8, column = key & 0xFF;
    switch (value.type) {
    case FREEXL_CELL_INT:
      sheet.setCell(int(row), int(column), numberCell(value.value.int_value, layout, index, row, column));
      break;
    case FREEXL_CELL_DOUBLE:
      sheet.setCell(int(row), int(column), numberCell(value.value.double_value, layout, index, row, column));
      break;
    default:
      break; // empty
    }
  }
  // What the sheet was read from is let go of as it is read.
  layout.texts[index] = {};
  layout.numbers[index] = {};
  layout.dateCells[index] = {};
  return {};
}

Error readAll(const QString &path, Workbook &book) {
  if (!QFileInfo(path).isFile())
    return fail(Error::Code::FileNotFound,
                QStringLiteral("文件 %1 不存在。").arg(QFileInfo(path).fileName()));
  QByteArray stream;
  QString streamName;
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
      return openError(FREEXL_FILE_NOT_FOUND, path);
    // A file past the bound is refused before it is read; one that grows
    // meanwhile is read no further than its size when it was opened.
    if (f.size() > WorkbookReader::MaxFileSize)
      return fail(Error::Code::TooLarge, QStringLiteral("工作簿 %1 过大。").arg(QFileInfo(path).fileName()));
    // freexl reads what it is given without checking it, so it reads a
    // compound file built here around a stream rebuilt from checked
    // records. Only the workbook's own stream of the file is held.
    if (Error e = CompoundFile::readStream(f, {QStringLiteral("Workbook"), QStringLiteral("Book")}, stream,
                                           &streamName))
      return named(e, path);
  }
  QByteArray clean;
  WorkbookStream::Layout layout;
  if (Error e = WorkbookStream::rebuild(stream, clean, layout))
    return named(e, path);
  book.dateBase = layout.dateBase;
  stream = QByteArray();
  const int fd = memfd_create("tq-workbook", MFD_CLOEXEC);
  if (fd < 0)
    return fail(Error::Code::OutOfMemory,
                QStringLiteral("内存不足，无法读取 %1。").arg(QFileInfo(path).fileName()));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  // Built straight into the memory file freexl reads.
  if (CompoundFile::build(clean, streamName, fd))
    return fail(Error::Code::OutOfMemory,
                QStringLiteral("内存不足，无法读取 %1。").arg(QFileInfo(path).fileName()));
  clean = QByteArray();
  const void *raw = nullptr;
  const int rc = freexl_open(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), &raw);
  if (rc != FREEXL_OK)
    return openError(rc, path);
  if (!raw) // freexl gives up on some broken files without saying so
    return openError(FREEXL_CRAFTED_FILE, path);
  Handle handle(raw);
  // freexl holds every cell once it has opened the file; the file's pages
  // are let go of.
  if (::ftruncate(fd, 0) != 0)
    return fail(Error::Code::Damaged, QStringLiteral("无法读取 %1。").arg(QFileInfo(path).fileName()));

  unsigned int info = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return fail(Error::Code::Encrypted, QStringLiteral("%1 有密码保护。").arg(QFileInfo(path).fileName()));
  unsigned int sheets = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
    return openError(FREEXL_BIFF_WORKBOOK_NOT_FOUND, path);
  for (unsigned int i = 0; i < sheets && i < 0xFFFF; ++i) {
    Sheet sheet;
    if (Error e = readSheet(raw, static_cast<unsigned short>(i), layout, sheet))
      return e;
    book.sheets.push_back(std::move(sheet));
  }
  return {};
}

} // namespace

WorkbookReader::Result WorkbookReader::read(const QString &path) {
  Result result;
  try {
    result.error = readAll(path, result.workbook);
  } catch (const std::bad_alloc &) {
    result.error = fail(Error::Code::OutOfMemory,
                        QStringLiteral("内存不足，无法读取 %1。").arg(QFileInfo(path).fileName()));
  }
  if (result.error)
    result.workbook = Workbook();
  return result;
}

} // namespace tq::workbook
