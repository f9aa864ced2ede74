#include "platform/printing/print_queue.h"

#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>

namespace tq::printing {

namespace {

const QString kNoPrintService =
    QStringLiteral("连接不上打印服务（CUPS），它可能没有运行，请启动打印服务或请系统管理员检查后重新打印");

// What the clerk is told of the print system's last answer: what went wrong
// and what to do, in words of this program. An answer not known here keeps
// the print system's own words, in brackets.
QString lastError() {
  const QString said = QString::fromUtf8(cupsLastErrorString()).trimmed();
  switch (cupsLastError()) {
  case IPP_STATUS_OK:
  case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
  case IPP_STATUS_OK_CONFLICTING:
    return {};
  case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    return kNoPrintService;
  case IPP_STATUS_ERROR_TIMEOUT:
  case IPP_STATUS_ERROR_BUSY:
  case IPP_STATUS_ERROR_TOO_MANY_JOBS:
  case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
    return QStringLiteral("打印服务正忙或没有回应，请稍候重新打印");
  case IPP_STATUS_ERROR_NOT_FOUND:
  case IPP_STATUS_ERROR_GONE:
    return QStringLiteral("打印系统中已没有这台打印机，请在打印设置中重新选择打印机后重新打印");
  case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
  case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
    return QStringLiteral("打印机不接受新的打印作业，请在打印机管理中让它接受作业后重新打印");
  case IPP_STATUS_ERROR_FORBIDDEN:
  case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
  case IPP_STATUS_ERROR_NOT_AUTHORIZED:
  case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
  case IPP_STATUS_ERROR_CUPS_PKI:
  case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
  case IPP_STATUS_ERROR_ACCOUNT_INFO_NEEDED:
  case IPP_STATUS_ERROR_ACCOUNT_CLOSED:
  case IPP_STATUS_ERROR_ACCOUNT_LIMIT_REACHED:
  case IPP_STATUS_ERROR_ACCOUNT_AUTHORIZATION_FAILED:
    return QStringLiteral("没有在这台打印机上打印的权限，请系统管理员允许后重新打印");
  case IPP_STATUS_ERROR_REQUEST_ENTITY:
  case IPP_STATUS_ERROR_REQUEST_VALUE: // how libcups gives the scheduler's HTTP 413
    // The scheduler answers so both to a job over its size limit and to a
    // job its spool disk has no room for.
    return QStringLiteral("打印服务拒收了这个作业：作业超过了打印服务允许的大小，或打印服务所在的磁盘已满，"
                          "请分几次打印或腾出磁盘空间后重新打印");
  case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
  case IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR:
    return QStringLiteral("打印机的驱动不接受这种打印文件，请系统管理员检查打印机驱动后重新打印");
  default:
    break;
  }
  // libcups tells a failed call of the system in the system's words (in
  // this process's locale): the ones a job meets are told here.
  const auto saidIs = [&said](int error) { return said == QString::fromLocal8Bit(std::strerror(error)); };
  if (saidIs(ENOSPC) || saidIs(EDQUOT))
    return QStringLiteral("打印服务所在的磁盘已满，请腾出磁盘空间后重新打印");
  if (saidIs(ENOENT) || saidIs(ECONNREFUSED) || saidIs(ECONNRESET) || saidIs(EPIPE) || saidIs(ENOTCONN) ||
      saidIs(EHOSTUNREACH) || saidIs(ENETUNREACH))
    return kNoPrintService;
  if (saidIs(ETIMEDOUT))
    return QStringLiteral("打印服务正忙或没有回应，请稍候重新打印");
  if (said.isEmpty())
    return QStringLiteral("打印服务没有接受这个作业，请检查打印机后重新打印");
  return QStringLiteral("打印服务报告了错误（%1），请检查打印机后重新打印").arg(said);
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
    const QString why = lastError();
    return why.isEmpty() ? QStringLiteral("打印服务没有回答，请检查打印机后重新打印") : why;
  }
  QString refusal;
  ipp_attribute_t *accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0)) {
    // The administrator's reason, when there is one, in brackets; the
    // scheduler's own words for none are left out.
    ipp_attribute_t *message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    QString text = QString::fromUtf8(message ? ippGetString(message, 0, nullptr) : nullptr).trimmed();
    if (text == QLatin1String("Rejecting Jobs") || text == QLatin1String("Reason Unknown"))
      text.clear();
    refusal = QStringLiteral("打印机不接受新的打印作业%1，请在打印机管理中让它接受作业后重新打印")
                  .arg(text.isEmpty() ? QString() : QStringLiteral("（%1）").arg(text));
  }
  ippDelete(response);
  return refusal;
}

} // namespace

QString printSystemProblem() {
  // The smallest question the scheduler answers: a "no default printer" is
  // an answer too.
  ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  const bool answered = response != nullptr;
  ippDelete(response);
  if (answered)
    return {};
  const QString why = lastError();
  return why == kNoPrintService ? why : QString();
}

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
    refusal_ = QStringLiteral("临时文件夹“%1”中无法建立打印文件，请检查它的空间和权限后重新打印")
                   .arg(QDir::toNativeSeparators(QDir::tempPath()));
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
    return QStringLiteral("打印作业没有完成，请检查打印机后重新打印");
  if (!isWholePdf(spool_))
    return QStringLiteral("打印文件没有完整写入临时文件夹“%1”（磁盘可能已满），请腾出磁盘空间后重新打印")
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
    // libcups tells a queue gone and a scheduler gone alike, by the call
    // that failed: the queue's state, asked now, says which.
    const QString state = queueRefusal(queue_);
    if (!state.isEmpty())
      return state;
    return said.isEmpty() ? QStringLiteral("打印服务没有接受这个作业，请检查打印机后重新打印") : said;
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
