#include "platform/printing/print_queue.h"

#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace tq::printing {

namespace {

QString lastError() {
  return QString::fromUtf8(cupsLastErrorString());
}

// Why the queue will not take a job; empty when it will. A stopped queue
// still takes jobs and holds them.
QString queueRefusal(const QByteArray &queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.constData());
  ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char *const kAsked[] = {"printer-is-accepting-jobs", "printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAsked);
  ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return lastError();
  }
  QString refusal;
  ipp_attribute_t *accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0)) {
    refusal = QStringLiteral("打印机不接受新的打印作业");
    ipp_attribute_t *message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    const char *text = message ? ippGetString(message, 0, nullptr) : nullptr;
    if (text && *text)
      refusal += QStringLiteral("：") + QString::fromUtf8(text);
  }
  ippDelete(response);
  return refusal;
}

} // namespace

QueueJobPrinter::QueueJobPrinter(const QPrinterInfo &info, const PrintSetup &setup)
    : QPrinter(info, QPrinter::HighResolution),
      queue_(info.printerName().section(QLatin1Char('/'), 0, 0).toUtf8()) {
  applySetup(*this, setup);
  refusal_ = queueRefusal(queue_);
  // A name that does not end in ".pdf" keeps the printer's own engine (its
  // papers and unprintable border), writing to the file instead of the queue.
  QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/tq-print-XXXXXX.job"));
  spool.setAutoRemove(false);
  if (spool.open()) {
    spool_ = spool.fileName();
    setOutputFileName(spool_);
  } else if (refusal_.isEmpty()) {
    refusal_ =
        QStringLiteral("临时文件夹“%1”中无法建立打印文件").arg(QDir::toNativeSeparators(QDir::tempPath()));
  }
}

QueueJobPrinter::~QueueJobPrinter() {
  if (!spool_.isEmpty())
    QFile::remove(spool_);
}

QString QueueJobPrinter::end(QPainter &painter) {
  const bool ended = painter.isActive() && painter.end();
  if (!refusal_.isEmpty())
    return refusal_;
  if (!ended || printerState() == QPrinter::Error || printerState() == QPrinter::Aborted)
    return QStringLiteral("打印作业没有完成");
  if (!isWholePdf(spool_))
    return QStringLiteral("打印文件没有完整写入临时文件夹“%1”（磁盘可能已满）")
        .arg(QDir::toNativeSeparators(QDir::tempPath()));
  // What Qt itself would have sent with the job.
  cups_option_t *options = nullptr;
  int count = 0;
  const QPageLayout layout = pageLayout();
  count = cupsAddOption("media", layout.pageSize().key().toUtf8().constData(), count, &options);
  if (copyCount() > 1) {
    count = cupsAddOption("copies", QByteArray::number(copyCount()).constData(), count, &options);
    if (collateCopies())
      count = cupsAddOption("Collate", "True", count, &options);
  }
  const char *sides = "one-sided";
  if (duplex() == QPrinter::DuplexLongSide ||
      (duplex() == QPrinter::DuplexAuto && layout.orientation() == QPageLayout::Portrait))
    sides = "two-sided-long-edge";
  else if (duplex() == QPrinter::DuplexShortSide || duplex() == QPrinter::DuplexAuto)
    sides = "two-sided-short-edge";
  count = cupsAddOption("sides", sides, count, &options);
  if (layout.orientation() == QPageLayout::Landscape)
    count = cupsAddOption("landscape", "", count, &options);
  jobId_ = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue_.constData(), QFile::encodeName(spool_).constData(),
                          docName().toUtf8().constData(), count, options);
  cupsFreeOptions(count, options);
  const QString said = lastError();
  QFile::remove(spool_);
  spool_.clear();
  if (jobId_ <= 0) {
    jobId_ = 0;
    return said.isEmpty() ? QStringLiteral("打印系统没有接受这个作业") : said;
  }
  return {};
}

std::unique_ptr<QueueJobPrinter> openQueueJob(const PrintSetup &setup, const QString &documentName) {
  const QPrinterInfo info =
      setup.printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(setup.printer);
  if (info.isNull())
    return nullptr;
  auto printer = std::make_unique<QueueJobPrinter>(info, setup);
  printer->setDocName(documentName);
  return printer;
}

} // namespace tq::printing
