#include "print/preview/document_printer.h"

#include "platform/printing/page_room.h"
#include "platform/printing/paper_numbers.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/bill_page_renderer.h"
#include "print/preview/current_printer.h"
#include "print/preview/measuring_surface.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace tq {

namespace {

const QString kNoPrinter = QStringLiteral("没有安装打印机，请先安装打印机。");
const QString kUnreadablePage =
    QStringLiteral("打印预览的页面无法从临时文件读回，打印已停止，请重新生成后再打印。");
const QString kUnreadablePreview = QStringLiteral("此页无法从临时文件读回，请关闭预览后重新生成。");
const QString kCancelled = QStringLiteral("打印已取消，没有打印任何内容。");
const QString kBeyondPaper = QStringLiteral("票据超出纸张范围，超出部分将无法打印，是否继续？");

QString unknownPrinter(const QString &name) {
  return QStringLiteral("找不到打印机“%1”，请在打印设置中重新选择打印机。").arg(name);
}

// A print job whose painter draws in 1/96-inch units; tells the user and
// gives up when it cannot start, when the print system refuses it, or when
// it ends in error.
class Job {
public:
  // A bill's painter starts at the printable corner of the sheet as it is
  // fed; a report's where the printer's page layout starts.
  enum class Origin { PageLayout, SheetBorder };

  // mayStart is asked once the printer is known and its file named; a job
  // it refuses ends without a word of its own.
  Job(const printing::PrintSetup &setup, const QString &name, const std::function<bool()> &mayStart,
      Origin origin = Origin::PageLayout)
      : setup_(setup) {
    std::function<bool()> gate;
    if (mayStart)
      gate = [this, &mayStart] {
        refused_ = !mayStart();
        return !refused_;
      };
    printer_ = UiService::instance().startPrintJob(setup, name, gate);
    if (printer_)
      refusal_ = printing::jobRefusal(*printer_);
    if (printer_ && refusal_.isEmpty() && painter_.begin(printer_.get())) {
      if (origin == Origin::SheetBorder)
        printing::startAtSheetBorder(painter_, *printer_, setup_);
      BillPageRenderer::useLogicalUnits(painter_);
      surface_.setDevice(printer_.get());
    }
  }
  bool started() const { return painter_.isActive(); }
  // The user chose no file for the PDF printer's job, or the job was
  // refused as it started: nothing (more) to tell.
  bool cancelled() const { return refused_ || (!printer_ && printing::isPdfPrinter(setup_.printer)); }
  QPainter &painter() { return painter_; }
  MeasuringSurface &surface() { return surface_; }
  bool newPage() { return printer_->newPage(); }
  // Gives up the job where it stands, without telling the printer's fault.
  // A PDF file left half written is removed, so as not to pass for the run.
  void abandon() {
    const QString output = printer_->outputFileName();
    printer_->abort();
    painter_.end();
    if (!output.isEmpty())
      QFile::remove(output);
  }
  // Ends the job; false (told to the user, with the print system's reason)
  // when it never started, failed, or the print system did not take it.
  bool finish() {
    if (cancelled())
      return false;
    QString reason = refusal_;
    bool ok = false;
    if (reason.isEmpty() && painter_.isActive()) {
      reason = printing::endPrintJob(painter_, *printer_);
      ok = reason.isEmpty();
    }
    if (!ok)
      ui::warn(printing::failedPrintMessage(setup_.printer, reason));
    return ok;
  }

private:
  printing::PrintSetup setup_;
  std::unique_ptr<QPrinter> printer_;
  bool refused_ = false;
  QString refusal_;
  QPainter painter_;
  MeasuringSurface surface_;
};

// The progress of a job of many pages: the pages written of all, and 取消.
// It shows once the job has taken a while; the windows repaint under it and
// nothing else takes input while it is up.
class JobProgress {
public:
  JobProgress(int pages, int delayMs) {
    if (pages < 2)
      return;
    dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("取消"), 0, pages,
                                                QApplication::activeWindow());
    dialog_->setObjectName(QStringLiteral("printProgress"));
    dialog_->setWindowTitle(QStringLiteral("打印"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(delayMs);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0);
  }
  // After the page done, counted from 1; false once the clerk cancelled.
  bool written(int done) {
    if (!dialog_)
      return true;
    // A page takes a tenth of a millisecond: telling the dialog of every one
    // (it runs the event loop each time) would cost more than the printing.
    // Twenty times a second is as often as a clerk can read it.
    if (done < dialog_->maximum() && shown_.isValid() && shown_.elapsed() < 50)
      return !dialog_->wasCanceled();
    shown_.start();
    dialog_->setLabelText(QStringLiteral("正在打印第 %1 页，共 %2 页").arg(done).arg(dialog_->maximum()));
    dialog_->setValue(done);
    return !dialog_->wasCanceled();
  }

private:
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer shown_;
};

// A job the clerk cancelled: nothing of it is printed or kept, told (when
// no copy before it went out: that count is told instead).
bool cancelledJob(Job &job, int copiesDone = 0) {
  job.abandon();
  if (copiesDone == 0)
    ui::info(kCancelled);
  return false;
}

// Copies already out are printed bills: once one is, the print counts as
// done, and the clerk learns how many of the copies went out.
bool copiesOut(int done, int copies) {
  if (done == 0)
    return false;
  ui::info(QStringLiteral("共%1份，已打印%2份，其余%3份没有打印。").arg(copies).arg(done).arg(copies - done));
  return true;
}

// A page whose records could not be read back ends the printing, told.
bool unreadablePage(Job &job, PreviewEngine &engine) {
  job.abandon();
  engine.PageNO = std::max(engine.PageCount - 1, 0);
  ui::warn(kUnreadablePage);
  return false;
}

} // namespace

DocumentPrinter::DocumentPrinter(PreviewEngine &engine)
    : DocumentPrinter(engine, CurrentPrinter::instance()) {}

DocumentPrinter::DocumentPrinter(PreviewEngine &engine, CurrentPrinter &printer)
    : engine_(engine), printer_(printer) {}

DocumentPrinter::~DocumentPrinter() = default;

MyPrintSet &DocumentPrinter::printSet() {
  if (!printSet_)
    printSet_ = std::make_unique<MyPrintSet>(printer_);
  return *printSet_;
}

double DocumentPrinter::sideFeedOffset(double printerPageHeightMm, double pageHeightMm,
                                       const QString &position) {
  const double room = printerPageHeightMm - pageHeightMm;
  if (position == QStringLiteral("靠左"))
    return room;
  if (position == QStringLiteral("居中"))
    return std::trunc(roundHalfEven(room) / 2); // integer division toward zero
  return 0;
}

void DocumentPrinter::placeBill(PreviewEngine &engine, double printerPageHeightMm) {
  if (engine.Orientation == 2) {
    engine.LeftMargin = engine.MoveRight;
    engine.TopMargin =
        float(engine.MoveDown + sideFeedOffset(printerPageHeightMm, engine.PageHeight, engine.PaperPosition));
  } else {
    // The calibration sheet draws its lines 10 mm inside the printable area:
    // 10 less the measured distance is minus the printer's unprintable margin.
    engine.TopMargin = 10 - engine.PrintTop + engine.MoveDown;
    engine.LeftMargin = 10 - engine.PrintLeft + engine.MoveRight;
  }
}

bool DocumentPrinter::SetPrintStyle(std::int32_t &OrientationConsts, int Int_PaperSize) {
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  // Without a name of its own the bill goes to the current printer, or to
  // the default one when the current printer is no longer installed.
  const printing::PrinterInfo *info = nullptr;
  if (!engine_.DeviceName.isEmpty())
    info = printing::findPrinter(printers, engine_.DeviceName);
  else
    info = printing::findPrinter(printers, printer_.DeviceName());
  if (!info && engine_.DeviceName.isEmpty())
    info = printing::defaultPrinter(printers);
  if (!info)
    return false;
  billJob_ = printing::PrintSetup{};
  billJob_.printer = info->name;
  billJob_.orientation = OrientationConsts == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
  billJob_.fullPage = false;
  const QPageSize paper = printing::paperOfNumber(Int_PaperSize);
  bool offered = paper.isValid() && info->paperSizes.isEmpty();
  for (const QPageSize &p : info->paperSizes)
    offered = offered || (paper.isValid() && p.isEquivalentTo(paper));
  if (offered || (paper.isValid() && Int_PaperSize >= printing::kUserPaper))
    billJob_.paper = paper; // the printer's own paper, or a paper form of ours
  else
    billJob_.paper = info->defaultPaper.isValid() ? info->defaultPaper : QPageSize(QPageSize::A4);
  return true;
}

bool DocumentPrinter::PrintDoc() {
  if (engine_.mode() == PreviewMode::Report) {
    // A report prints on the current printer with its own page set-up; the
    // bill variables belong to the last bill prepared in the window.
    MyPrintSet &set = printSet();
    set.Flags = MyPrintSet::PD_NOSELECTION | MyPrintSet::PD_DISABLEPRINTTOFILE;
    set.setDocumentPages(engine_.PageCount);
    set.setFromPage(1);
    set.setToPage(engine_.PageCount);
    if (!set.ShowPrinter())
      return false;
    return DrawPrint();
  }

  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  if (printers.isEmpty()) {
    ui::warn(kNoPrinter);
    return false;
  }
  if (!engine_.DeviceName.isEmpty() && !printing::findPrinter(printers, engine_.DeviceName)) {
    // A printer is missing from the list when the print system went down.
    const QString problem = UiService::instance().printSystemProblem();
    ui::warn(problem.isEmpty() ? unknownPrinter(engine_.DeviceName)
                               : printing::failedPrintMessage(engine_.DeviceName, problem));
    return false;
  }
  std::int32_t orientation = engine_.Orientation;
  SetPrintStyle(orientation, engine_.PaperSize); // a printer is installed and the name was found
  // Side feed places the bill from the sheet's height as it lies in the
  // job's orientation: a landscape A4 sheet is 210 mm high.
  const QSizeF sheet = sheetSize(billJob_);
  placeBill(engine_, sheet.height());
  const QMarginsF border = printing::sheetBorderMm(billJob_);
  if (!fitsSheet(engine_, sheet, QPointF(border.left(), border.top())) &&
      UiService::instance().messageBox(kBeyondPaper, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
    return false;
  return DrawPrint();
}

QSizeF DocumentPrinter::sheetSize(const printing::PrintSetup &setup) {
  const QSizeF mm = setup.paper.size(QPageSize::Millimeter);
  return setup.orientation == QPageLayout::Landscape ? mm.transposed() : mm;
}

bool DocumentPrinter::fitsSheet(const PreviewEngine &engine, const QSizeF &sheetMm,
                                const QPointF &printableCornerMm) {
  // Records stand at LeftMargin and TopMargin from the printable area's
  // corner; in straight feed the calibration puts that corner PrintLeft - 10
  // and PrintTop - 10 from the sheet's edges. Side feed leaves the
  // calibration out: the corner is where the printer's border ends.
  const bool straight = engine.Orientation != 2;
  const double dx = engine.LeftMargin + (straight ? engine.PrintLeft - 10 : printableCornerMm.x());
  const double dy = engine.TopMargin + (straight ? engine.PrintTop - 10 : printableCornerMm.y());
  constexpr double kSlack = 0.01; // mm: rounding of stored sizes
  const auto within = [&](double left, double top, double right, double bottom) {
    return std::min(left, right) + dx >= -kSlack && std::min(top, bottom) + dy >= -kSlack &&
           std::max(left, right) + dx <= sheetMm.width() + kSlack &&
           std::max(top, bottom) + dy <= sheetMm.height() + kSlack;
  };
  bool fits = true;
  const auto reach = [&](double left, double top, double right, double bottom) {
    fits = fits && within(left, top, right, bottom);
  };
  // A text reaches as far as its laid-out lines, not its box: a box drawn
  // past the edge around a short text still prints whole.
  MeasuringSurface surface;
  // Page by page, in the order the pages came: a long run's pages are read
  // back from its page file one after another. A page that cannot be read
  // is not checked here; printing reports it.
  for (const std::int32_t page : engine.billPages()) {
    const BillPageRecords records = engine.billPage(page);
    for (const auto &[i, r] : records.texts) {
      if (std::all_of(r.Text.cbegin(), r.Text.cend(), [](QChar c) { return c.isSpace(); }))
        continue; // nothing but blanks: no ink
      // Most texts of a run lie on one line inside their own boxes: a box on
      // the sheet holds its ink, and the text is laid out only once, when it
      // prints.
      const double left = double(r.X) + r.MoveX, top = double(r.y) + r.MoveY;
      if (within(left, top, left + r.Width, top + r.Height) && BillPageRenderer::inkStaysInBox(r, surface))
        continue;
      const TextRecordLayout layout = BillPageRenderer::layoutTextOnPaper(r, surface, 1, 0, 0);
      for (const TextPiece &piece : layout.pieces) {
        const double width = surface.textWidth(piece.text) / kTwipsPerPixel;
        const double left = BillPageRenderer::inkLeft(piece, width);
        reach(logicalToMm(left), logicalToMm(piece.box.top), logicalToMm(left + width),
              logicalToMm(piece.box.bottom));
      }
    }
    for (const auto &[i, r] : records.pictures)
      if (holdsPicture(r))
        reach(r.X + r.MoveX, r.y + r.MoveY, r.X + r.MoveX + r.Width, r.y + r.MoveY + r.Height);
    for (const auto &[i, r] : records.lines) {
      if (r.Rectangle)
        reach(r.X1, r.Y1, r.X1 + r.X2, r.Y1 + r.Y2);
      else
        reach(r.X1, r.Y1, r.X2, r.Y2);
    }
  }
  if (!engine.Background.isNull())
    reach(0, 0, engine.PageWidth, engine.PageHeight);
  return fits;
}

bool DocumentPrinter::DrawPrint() {
  const float zoom = engine_.ZoomScale;
  engine_.ZoomScale = 1;
  const bool ok = engine_.mode() == PreviewMode::Report ? printReportJobs() : printBillJobs();
  engine_.ZoomScale = zoom;
  return ok;
}

bool DocumentPrinter::printBillJobs() {
  if (billJob_.printer.isEmpty()) {
    std::int32_t orientation = engine_.Orientation;
    if (!SetPrintStyle(orientation, engine_.PaperSize)) {
      ui::warn(kNoPrinter);
      return false;
    }
  }
  // Every page was read when the bill was checked against the sheet: a page
  // that could not be read back stops the printing before it starts.
  if (!engine_.pagesReadable()) {
    ui::warn(kUnreadablePage);
    return false;
  }
  const bool continuous = engine_.mode() == PreviewMode::Continuous;
  // Whether copy number `done` + 1 went out whole.
  const auto printCopy = [&](int done) {
    Job job(billJob_, PreviewEngine::templateNameOfCaption(engine_.Caption), mayStartJob,
            Job::Origin::SheetBorder);
    if (job.started()) {
      if (continuous) {
        std::optional<printing::PageWritingRoom> room;
        if (engine_.PageCount > 1)
          room.emplace();
        JobProgress progress(engine_.PageCount, progressDelayMs);
        for (engine_.PageNO = 0; engine_.PageNO < engine_.PageCount; ++engine_.PageNO) {
          if (engine_.PageNO > 0)
            job.newPage();
          if (!BillPageRenderer::RenderBillPage(engine_, job.painter(), job.surface(), true))
            return unreadablePage(job, engine_);
          if (!progress.written(engine_.PageNO + 1)) {
            engine_.PageNO = std::max(engine_.PageCount - 1, 0);
            return cancelledJob(job, done);
          }
        }
        engine_.PageNO = std::max(engine_.PageCount - 1, 0);
      } else if (!BillPageRenderer::RenderBillPage(engine_, job.painter(), job.surface(), true)) {
        return unreadablePage(job, engine_);
      }
    }
    return job.finish();
  };
  for (std::int32_t done = 0; done < engine_.Copies; ++done)
    if (!printCopy(done))
      return copiesOut(done, engine_.Copies);
  return true;
}

bool DocumentPrinter::printReportJobs() {
  MyPrintSet &set = printSet();
  printing::PrintSetup setup = printer_.setup();
  setup.copies = 1; // each copy is a job of its own
  setup.fromPage = 0;
  setup.toPage = 0;
  if (setup.printer.isEmpty()) {
    ui::warn(kNoPrinter);
    return false;
  }
  const ReportPageContext context = ReportPageContext::current();
  for (int copy = 0; copy < set.Copies(); ++copy) {
    QString name = engine_.Caption;
    if (name.startsWith(PreviewEngine::kPreviewPrefix))
      name = name.mid(PreviewEngine::kPreviewPrefix.size());
    Job job(setup, name, mayStartJob);
    if (job.started()) {
      std::optional<printing::PageWritingRoom> room;
      if (set.ToPage() > set.FromPage())
        room.emplace();
      JobProgress progress(set.ToPage() - set.FromPage() + 1, progressDelayMs);
      for (int p = set.FromPage(); p <= set.ToPage(); ++p) {
        if (p > set.FromPage())
          job.newPage();
        engine_.PageNO = p - 1;
        ReportPageRenderer::RenderReportPage(engine_, job.painter(), job.surface(), context);
        if (!progress.written(p - set.FromPage() + 1)) {
          cancelledJob(job, copy);
          return copiesOut(copy, set.Copies());
        }
      }
    }
    if (!job.finish())
      return copiesOut(copy, set.Copies());
  }
  return true;
}

QImage DocumentPrinter::DrawPreview() {
  QImage picture =
      BillPageRenderer::newPreviewPicture(engine_.PageWidth, engine_.PageHeight, engine_.ZoomScale);
  QPainter painter(&picture);
  MeasuringSurface surface(&picture);
  if (engine_.mode() == PreviewMode::Report) {
    ReportPageRenderer::RenderReportPage(engine_, painter, surface);
  } else {
    // The preview shows the template's own offsets, without feed or calibration.
    engine_.TopMargin = engine_.MoveDown;
    engine_.LeftMargin = engine_.MoveRight;
    if (!BillPageRenderer::RenderBillPage(engine_, painter, surface, false))
      ui::warn(kUnreadablePreview);
  }
  return picture;
}

QString DocumentPrinter::zoomText(double zoom) {
  return QStringLiteral("显示比例:%1%").arg(qlonglong(roundHalfEven(zoom * 100)));
}

QString DocumentPrinter::zoomText() const {
  return zoomText(engine_.ZoomScale);
}

} // namespace tq
