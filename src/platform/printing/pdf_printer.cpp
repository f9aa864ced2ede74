#include "platform/printing/pdf_printer.h"

#include "platform/db/left_files.h"
#include "platform/printing/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
  return QDir(folder).filePath(name + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) +
                               QStringLiteral(".pdf"));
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
  QFile create(temp_);
  if (create.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    create.close();
    writing_ = std::make_unique<db::WritingMark>(temp_);
  }
  setOutputFileName(temp_);
  setDocName(documentName);
}

PdfFilePrinter::~PdfFilePrinter() {
  // A job whose painter is still open never ended; one that failed or was
  // aborted is no file either: the old file stays.
  const bool finished = !paintingActive() && printerState() != QPrinter::Error &&
                        printerState() != QPrinter::Aborted && QFileInfo(temp_).size() > 0;
  if (finished) {
    const QPageLayout layout = pageLayout();
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    if (layout.orientation() == QPageLayout::Landscape)
      mm.transpose();
    if (!writeExactPageSize(temp_, target_, mm * 72.0 / 25.4))
      std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData());
  }
  QFile::remove(temp_);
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

} // namespace

bool writeExactPageSize(const QString &from, const QString &to, const QSizeF &points) {
  if (points.width() <= 0 || points.height() <= 0)
    return false;
  QFile file(from);
  // Our own job's file: it is small enough to mend in memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 31))
    return false;
  QByteArray pdf = file.readAll();
  file.close();

  // The page boxes the print system wrote, in whole points; its drawing
  // flips the page about the same whole height, so the exact box keeps that
  // top edge and gives up the difference at the bottom.
  const QByteArray whole = "/MediaBox [0 0 " + number(std::round(points.width())) + ' ' +
                           number(std::round(points.height())) + ']';
  const QByteArray exact = "/MediaBox [0 " + number(std::round(points.height()) - points.height()) + ' ' +
                           number(points.width()) + ' ' + number(std::round(points.height())) + ']';
  if (whole == exact)
    return false;
  QList<qsizetype> at;
  for (qsizetype i = pdf.indexOf(whole); i >= 0; i = pdf.indexOf(whole, i + whole.size()))
    at << i;
  if (at.isEmpty())
    return false;

  // The cross-reference table at its end: "xref", "0 n", then one entry of
  // a ten-digit offset, a generation and a flag per object.
  const qsizetype start = pdf.lastIndexOf("startxref");
  if (start < 0)
    return false;
  bool ok = false;
  const qsizetype xref = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xref <= at.last() || !pdf.mid(xref).startsWith("xref"))
    return false;
  const qsizetype delta = exact.size() - whole.size();
  QList<QByteArray> lines = pdf.mid(xref, start - xref).split('\n');
  if (lines.size() < 3)
    return false;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    QByteArray &entry = lines[i];
    if (entry.size() < 18 || entry.at(10) != ' ' || entry.at(17) != 'n')
      continue;
    const qsizetype offset = entry.left(10).toLongLong(&ok);
    if (!ok)
      return false;
    // Every box written before the object moves it; the boxes are in file order.
    const qsizetype shift = delta * (std::lower_bound(at.cbegin(), at.cend(), offset) - at.cbegin());
    entry.replace(0, 10, QByteArray::number(offset + shift).rightJustified(10, '0'));
  }
  QByteArray out;
  out.reserve(pdf.size() + at.size() * delta);
  qsizetype copied = 0;
  for (const qsizetype a : at) {
    out += pdf.mid(copied, a - copied);
    out += exact;
    copied = a + whole.size();
  }
  out += pdf.mid(copied, xref - copied);
  const qsizetype newXref = out.size();
  out += lines.join('\n');
  out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";

  QSaveFile save(to);
  if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size())
    return false;
  return save.commit();
}

} // namespace tq::printing
