#include "platform/printing/pdf_printer.h"

#include "platform/controls/status_bar.h"
#include "platform/db/file_error.h"
#include "platform/db/left_files.h"
#include "platform/printing/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tq::printing {

bool isPdfPrinter(const QString &name) {
  return name == kPdfPrinterName;
}

PrinterInfo pdfPrinterInfo(bool isDefault) {
  PrinterInfo p;
  p.name = kPdfPrinterName;
  p.isDefault = isDefault;
  for (auto id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B4, QPageSize::B5, QPageSize::JisB4,
                  QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal, QPageSize::Executive,
                  QPageSize::Tabloid, QPageSize::Envelope10, QPageSize::EnvelopeDL, QPageSize::EnvelopeC5})
    p.paperSizes << QPageSize(id);
  p.defaultPaper = QPageSize(QPageSize::A4);
  return p;
}

QString suggestedPdfPath(const QString &documentName, const QDate &day) {
  QString name = documentName.trimmed();
  static const QString kBad = QStringLiteral("/\\:*?\"<>|");
  for (QChar &c : name)
    if (kBad.contains(c) || c.unicode() < 0x20)
      c = QLatin1Char('_');
  if (name.startsWith(QLatin1Char('.')))
    name.replace(0, 1, QLatin1Char('_'));
  if (name.isEmpty())
    name = QStringLiteral("打印");
  // The documents folder is named even on an account that has none; a
  // dialog opened on a missing folder would fall back to the program's.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QDir::homePath();
  // A name already taken today (a single bill, then a run of the same
  // template) is not offered again: a hurried Yes would replace that file.
  const QString stem =
      QDir(folder).filePath(name + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")));
  QString path = stem + QStringLiteral(".pdf");
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = stem + QStringLiteral("_%1.pdf").arg(n);
  return path;
}

namespace {

void makePdf(QPrinter &printer, const PrintSetup &setup) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  // A file has no unprintable border: the printable area is the sheet.
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  applySetup(printer, setup);
}

} // namespace

PdfFilePrinter::PdfFilePrinter(const PrintSetup &setup, const QString &path, const QString &documentName)
    : QPrinter(QPrinter::HighResolution), target_(path) {
  makePdf(*this, setup);
  // The job is written beside the file and takes its place when it ends:
  // a program killed midway leaves the old file whole.
  db::removeLeftTemporaries(QFileInfo(path).absolutePath());
  temp_ = db::temporaryPathBeside(path);
  const int fd = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    writing_ = std::make_unique<db::WritingMark>(temp_);
  } else {
    createError_ = errno;
  }
  setOutputFileName(temp_);
  setDocName(documentName);
}

PdfFilePrinter::~PdfFilePrinter() {
  // A job whose painter is still open never ended; one that failed or was
  // aborted is no file either: the old file stays.
  if (!finished_ && !paintingActive() && printerState() != QPrinter::Error &&
      printerState() != QPrinter::Aborted && QFileInfo(temp_).size() > 0)
    finish();
  QFile::remove(temp_);
}

QString PdfFilePrinter::refusal() const {
  // The clerk's file and why its folder took no file, never the hidden
  // name nor a full disk guessed.
  if (createError_)
    return db::cannotWriteText(target_, createError_) +
           QStringLiteral("，原有的文件没有改动，请另选文件名后重新打印");
  return {};
}

QString PdfFilePrinter::finish() {
  if (finished_)
    return QStringLiteral("打印作业已经结束");
  finished_ = true;
  if (const QString refused = refusal(); !refused.isEmpty())
    return refused;
  const QString notWhole =
      QStringLiteral("文件“%1”没有完整写入（磁盘可能已满），原有的文件没有改动，请腾出磁盘空间后重新打印")
          .arg(QDir::toNativeSeparators(target_));
  if (paintingActive() || printerState() == QPrinter::Error || printerState() == QPrinter::Aborted ||
      !isWholePdf(temp_))
    return notWhole;
  // The name the clerk confirmed is what the file takes: a folder or a name
  // too long is told as such, and a link there is replaced, as a file would
  // be, never written through.
  if (const db::WriteFailure problem = db::targetProblem(target_))
    return db::fileErrorText(problem.err, problem.where) +
           QStringLiteral("，原有的文件没有改动，请另选文件名后重新打印");
  const QPageLayout layout = pageLayout();
  QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  if (layout.orientation() == QPageLayout::Landscape)
    mm.transpose();
  // Page sizes that are not whole points are written exact into a copy,
  // which is on disk before it takes the old file's place; otherwise the
  // file itself goes to disk first. Either stays there once the folder does
  // (the rename is the folder's change), as a whole-file write's does.
  bool failed = false;
  const QString exact = db::temporaryPathBeside(target_);
  const bool mended = writeExactPageSize(temp_, exact, mm * 72.0 / 25.4, qint64(1) << 20, &failed);
  if (!mended && (failed || !db::syncFile(temp_))) {
    QFile::remove(exact);
    return notWhole;
  }
  const QString written = mended ? exact : temp_;
  if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target_).constData()) != 0) {
    const int err = errno;
    QFile::remove(exact);
    return err == ENOSPC || err == EDQUOT || err == EIO
               ? notWhole
               : db::fileErrorText(err, target_) +
                     QStringLiteral("，原有的文件没有改动，请另选文件名后重新打印");
  }
  db::syncFolder(QFileInfo(target_).absolutePath());
  // The clerk chose the file in a dialog long gone: say where it went.
  StatusBar::tell(QStringLiteral("已打印到文件：") + QDir::toNativeSeparators(target_));
  return {};
}

bool isWholePdf(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.read(5) != "%PDF-")
    return false;
  constexpr qint64 kTail = 1024;
  const qint64 size = file.size();
  if (!file.seek(std::max<qint64>(0, size - kTail)))
    return false;
  const QByteArray tail = file.read(kTail);
  const qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0 || !tail.trimmed().endsWith("%%EOF"))
    return false;
  bool ok = false;
  const qint64 xref = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  return ok && xref > 0 && xref < size - tail.size() + at && file.seek(xref) && file.read(4) == "xref";
}

std::unique_ptr<QPrinter> pdfDialogPrinter(const PrintSetup &setup) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  makePdf(*printer, setup);
  return printer;
}

namespace {

QByteArray number(double v) {
  return QByteArray::number(v, 'f', 6);
}

// Where `what` stands in the file from `start` to `end`, in file order, read in
// pieces that overlap by less than it so that none is missed at a seam.
QList<qint64> positionsOf(QFile &file, const QByteArray &what, qint64 end, qint64 chunkBytes,
                          qint64 start = 0) {
  QList<qint64> at;
  const qint64 step = std::max<qint64>(chunkBytes, what.size());
  for (qint64 from = start; from < end; from += step) {
    if (!file.seek(from))
      return {};
    const QByteArray piece = file.read(std::min(step + what.size() - 1, end - from));
    for (qsizetype i = piece.indexOf(what); i >= 0 && i < step; i = piece.indexOf(what, i + what.size()))
      if (at.isEmpty() || from + i >= at.last() + what.size())
        at << from + i;
  }
  return at;
}

} // namespace

bool writeExactPageSize(const QString &from, const QString &to, const QSizeF &points, qint64 chunkBytes,
                        bool *failed) {
  const auto writeFailed = [failed] {
    if (failed)
      *failed = true;
    return false;
  };
  if (points.width() <= 0 || points.height() <= 0 || chunkBytes <= 0)
    return false;
  QFile file(from);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const qint64 size = file.size();

  // The page boxes the print system wrote, in whole points; its drawing
  // flips the page about the same whole height, so the exact box keeps that
  // top edge and gives up the difference at the bottom.
  const QByteArray whole = "/MediaBox [0 0 " + number(std::round(points.width())) + ' ' +
                           number(std::round(points.height())) + ']';
  const QByteArray exact = "/MediaBox [0 " + number(std::round(points.height()) - points.height()) + ' ' +
                           number(points.width()) + ' ' + number(std::round(points.height())) + ']';
  if (whole == exact)
    return false;

  // The cross-reference table at its end: "xref", "0 n", then one entry of
  // a ten-digit offset, a generation and a flag per object.
  constexpr qint64 kTail = 1024;
  if (!file.seek(std::max<qint64>(0, size - kTail)))
    return false;
  const QByteArray tail = file.read(kTail);
  const qsizetype startInTail = tail.lastIndexOf("startxref");
  if (startInTail < 0)
    return false;
  const qint64 start = size - tail.size() + startInTail;
  bool ok = false;
  const qint64 xref = tail.mid(startInTail + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xref < 0 || xref >= start || !file.seek(xref) || file.read(4) != "xref")
    return false;
  // Nothing from the table on may hold a box (nor a box run into it).
  if (!positionsOf(file, whole, size, chunkBytes, std::max<qint64>(0, xref - whole.size() + 1)).isEmpty())
    return false;
  const qint64 delta = exact.size() - whole.size();

  QSaveFile save(to);
  if (!save.open(QIODevice::WriteOnly))
    return writeFailed();
  if (!file.seek(0))
    return false;
  // One pass up to the table, each box written exact as it goes by; the
  // end of a piece that may begin a box waits for the next piece.
  QList<qint64> at;
  QByteArray waiting;
  for (qint64 read = 0; read < xref;) {
    const QByteArray piece = file.read(std::min(chunkBytes, xref - read));
    if (piece.isEmpty())
      return false;
    read += piece.size();
    const QByteArray seen = waiting + piece;
    const qint64 base = read - seen.size();
    qsizetype written = 0;
    for (qsizetype i = seen.indexOf(whole); i >= 0; i = seen.indexOf(whole, i + whole.size())) {
      if (save.write(seen.constData() + written, i - written) != i - written ||
          save.write(exact) != exact.size())
        return writeFailed();
      at << base + i;
      written = i + whole.size();
    }
    const qsizetype keep = read < xref ? std::min<qsizetype>(seen.size() - written, whole.size() - 1) : 0;
    const qsizetype now = seen.size() - written - keep;
    if (save.write(seen.constData() + written, now) != now)
      return writeFailed();
    waiting = seen.right(keep);
  }
  if (at.isEmpty() || !file.seek(xref))
    return false;
  const qint64 newXref = xref + qint64(at.size()) * delta;
  // The table's lines, each entry moved by every box written before its
  // object; the boxes are in file order. Read and written in pieces of
  // whole lines: a run's table has an entry for every object of every page.
  QByteArray cut; // the start of a line the last piece ended in
  for (qint64 read = xref; read < start;) {
    const QByteArray piece = file.read(std::min(chunkBytes, start - read));
    if (piece.isEmpty())
      return false;
    read += piece.size();
    const QByteArray seen = cut + piece;
    qsizetype whole = read < start ? seen.lastIndexOf('\n') + 1 : seen.size();
    if (whole == 0 && seen.size() > 4096)
      whole = seen.size(); // no table line is that long: passed on as it is
    QByteArray out;
    out.reserve(whole);
    for (qsizetype from = 0; from < whole;) {
      const qsizetype nl = seen.indexOf('\n', from);
      const qsizetype to = nl < 0 || nl >= whole ? whole : nl + 1;
      const QByteArrayView line(seen.constData() + from, to - from);
      if (line.size() >= 18 && line.at(10) == ' ' && line.at(17) == 'n') {
        const qint64 offset = line.first(10).toLongLong(&ok);
        if (!ok)
          return false;
        const qint64 shift = delta * (std::lower_bound(at.cbegin(), at.cend(), offset) - at.cbegin());
        out += QByteArray::number(offset + shift).rightJustified(10, '0');
        out += line.sliced(10);
      } else {
        out += line;
      }
      from = to;
    }
    if (save.write(out) != out.size())
      return writeFailed();
    cut = seen.sliced(whole);
  }
  const QByteArray end = "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
  // On the disk before it takes the file's place, the failure to get it
  // there told (the commit's own flush does not tell it).
  if (save.write(end) != end.size() || !save.flush() || ::fsync(save.handle()) != 0 || !save.commit())
    return writeFailed();
  return true;
}

} // namespace tq::printing
