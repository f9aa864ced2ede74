#pragma once

#include "platform/printing/print_setup.h"

#include <QDate>
#include <QPrinter>
#include <QString>

#include <memory>

namespace tq::db {
class WritingMark;
}

namespace tq::printing {

// The printer every machine has: it writes each job to a PDF file the user
// chooses. Listed after the installed printers, and the default one only
// when no other printer is installed.
inline const QString kPdfPrinterName = QStringLiteral("PDF 文件");

bool isPdfPrinter(const QString &name);
// The PDF printer's entry in the printer list: the common paper sizes; the
// program's own paper forms are offered by every printer.
PrinterInfo pdfPrinterInfo(bool isDefault);

// Where a PDF job is offered to go: the user's documents folder (the home
// folder on an account without one), named
// after the document and the day ("name_20241231.pdf", or "name_20241231_2.pdf"
// and on when that file is there). Characters a file name cannot hold become "_".
QString suggestedPdfPath(const QString &documentName, const QDate &day);

// A print job that writes the PDF file path. The paper has no unprintable
// margin, and every page gets exactly the size of the job's paper (the
// print system keeps sizes in whole points; the file is put right when the
// job ends). The job is written to a hidden file beside the path, which
// replaces the file at the path only when the job has ended well.
class PdfFilePrinter : public QPrinter {
public:
  PdfFilePrinter(const PrintSetup &setup, const QString &path, const QString &documentName);
  ~PdfFilePrinter() override;
  PdfFilePrinter(const PdfFilePrinter &) = delete;
  PdfFilePrinter &operator=(const PdfFilePrinter &) = delete;

  // The file the job is for (the printer's output file is the hidden one).
  QString path() const { return target_; }

  // Once the painter has ended: puts the file in place when it is whole (its
  // cross-reference table and end mark where they belong, every write of
  // the page-size fix-up and the final flush and rename done); empty then,
  // otherwise why not, the old file left as it was. A job not finished
  // this way is finished when the printer goes, its answer unheard.
  QString finish();

  // Why the job cannot even start (the file beside the path could not be
  // made: a read-only disk, a folder without the right to write); empty
  // when it can.
  QString refusal() const;

private:
  QString target_;
  QString temp_;
  int createError_ = 0;
  bool finished_ = false;
  std::unique_ptr<db::WritingMark> writing_;
};

// Whether the file is a whole PDF as the print system writes one: it
// begins as a PDF, ends with "startxref", the table's place and "%%EOF",
// and its cross-reference table stands at that place.
bool isWholePdf(const QString &path);

// A printer object on the PDF printer for dialogs: no file yet.
std::unique_ptr<QPrinter> pdfDialogPrinter(const PrintSetup &setup);

// Writes to `to` the PDF `from` that the print system wrote, with its page
// boxes set to the exact size, in points, keeping each page's top edge
// where it was drawn from. False (nothing written) when the boxes are exact
// already or the file is not one this can mend. The file passes through in
// pieces of chunkBytes (a long run's file is never held whole), the
// cross-reference table line by line. A write, flush or rename of `to`
// that fails sets *failed (when given); `to` is then left as it was.
bool writeExactPageSize(const QString &from, const QString &to, const QSizeF &points,
                        qint64 chunkBytes = qint64(1) << 16, bool *failed = nullptr);

} // namespace tq::printing
