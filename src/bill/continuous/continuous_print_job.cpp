#include "bill/continuous/continuous_print_job.h"

#include "bill/continuous/continuous_print.h"
#include "bill/continuous/continuous_scheme.h"
#include "bill/continuous/template_paper.h"
#include "elements/picture_code/codes/qr_ahead.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/composition/bill_page.h"
#include "print/composition/element_layout.h"
#include "print/preview/preview_engine.h"

#include <cmath>
#include <limits>

namespace tq::bill {

namespace {

std::optional<int> rowNumber(const QString &text) {
  const std::optional<double> v = numberOf(text);
  if (!v)
    return std::nullopt;
  const double r = roundHalfEven(*v);
  return int(qBound(double(std::numeric_limits<int>::min()), r, double(std::numeric_limits<int>::max())));
}

} // namespace

QString ContinuousPrintJob::outsideRangeText(int recordCount) {
  return QStringLiteral("打印范围须在第1行至第%1行之间！").arg(recordCount);
}

int ContinuousPrintJob::pagePercent(int i, int n) {
  if (n <= 0)
    return 100;
  // In floating point, as the progress has always been shown: 7 / 10 × 90
  // falls just short of 63.
  const int p = 20 + int(std::floor(double(i) / double(n) * 90.0));
  return qMin(p, 100);
}

std::optional<ContinuousPrintJob::Settings>
ContinuousPrintJob::check(Range range, const QString &firstText, const QString &lastText,
                          const QString &printer, const QStringList &installedPrinters, int recordCount) {
  const std::optional<int> first = rowNumber(firstText);
  if (!first) {
    ui::warn(notNumericFirstText());
    return std::nullopt;
  }
  const std::optional<int> last = rowNumber(lastText);
  if (!last) {
    ui::warn(notNumericLastText());
    return std::nullopt;
  }
  if (*first > *last) {
    ui::warn(firstAfterLastText());
    return std::nullopt;
  }
  if (!installedPrinters.contains(printer)) {
    ui::warn(noPrinterText());
    return std::nullopt;
  }
  // The rows of 部分 must be records of the set.
  if (range == Range::Part && (*first < 1 || *last > recordCount)) {
    ui::warn(outsideRangeText(recordCount));
    return std::nullopt;
  }
  Settings s;
  s.printer = printer;
  s.range = range;
  s.first = *first;
  s.last = *last;
  return s;
}

ContinuousPrintJob::ContinuousPrintJob(ContinuousPrint &print, PreviewEngine &engine, Settings settings)
    : print_(print), engine_(engine), settings_(std::move(settings)),
      ahead_(std::make_unique<QrAhead>(settings_.codeWorkers < 0 ? QrAhead::defaultWorkers()
                                                                 : settings_.codeWorkers)) {
  const int count = print_.records().recordCount();
  switch (settings_.range) {
  case Range::All:
    count_ = count;
    break;
  case Range::Part:
    from_ = qMax(1, settings_.first) - 1;
    count_ = qMax(0, qMin(count, settings_.last) - from_);
    break;
  case Range::Selected:
    for (int r : settings_.selectedRows)
      if (r >= 0 && r < count)
        picked_ << r;
    break;
  }
}

ContinuousPrintJob::~ContinuousPrintJob() {
  endCodesAhead();
  if (incomplete_ && step_ >= 0)
    engine_.ClearDim();
}

ContinuousPrintJob::Tick ContinuousPrintJob::GenerateStep() {
  if (step_ == -3) {
    // The bar shows what the text says.
    bar_ = 5;
    text_ = QStringLiteral("正在更新打印... 5%");
    if (!schemeStep())
      return Tick::Failed;
    step_ = -2;
    return Tick::Running;
  }
  if (step_ == -2) {
    bar_ = 10;
    text_ = QStringLiteral("正在设置纸张... 10%");
    if (!paperStep())
      return Tick::Failed;
    step_ = -1;
    return Tick::Running;
  }
  if (step_ == -1) {
    bar_ = 20;
    text_ = QStringLiteral("正在添加控件... 20%");
    documentStep();
    step_ = 0;
    return Tick::Running;
  }
  if (step_ < PageTotal()) {
    pageStep(step_);
    step_ += 1;
    return Tick::Running;
  }
  // Only the pages composed count: a record cancelled by the template code
  // left no page behind.
  engine_.PageCount = composed_;
  incomplete_ = false;
  endCodesAhead();
  return Tick::Done;
}

bool ContinuousPrintJob::schemeStep() {
  ContinuousScheme scheme(print_.db());
  const auto margins = scheme.store(settings_.printer, print_.templateName(), settings_.error);
  if (!margins) {
    ui::warn(scheme.lastError());
    return false;
  }
  engine_.PrintTop = float(margins->top);
  engine_.PrintLeft = float(margins->left);
  engine_.DeviceName = settings_.printer;
  engine_.DitCount = float(settings_.error);
  engine_.MoveDown = float(print_.TemplateRow().offsetDown);
  engine_.MoveRight = float(print_.TemplateRow().offsetRight);
  return true;
}

bool ContinuousPrintJob::paperStep() {
  const data::TemplateHeader &h = print_.TemplateRow();
  TemplatePaper paper(print_.templateName(), h.pageWidth, h.pageHeight, print_.printer());
  if (!paper.paperStep())
    return false;
  engine_.PaperSize = paper.paperNumber();
  return true;
}

void ContinuousPrintJob::documentStep() {
  print_.LoadBackPic();
  print_.AddCtl();
  plan_.reset(); // made for the canvas just built, at the first page
  const data::TemplateHeader &h = print_.TemplateRow();
  engine_.Caption = PreviewEngine::kContinuousPrefix + print_.templateName();
  engine_.PageWidth = float(h.pageWidth);
  engine_.PageHeight = float(h.pageHeight);
  engine_.ClearDim();
  engine_.Background = BillPage::printedBackground(h);
  engine_.PageCount = PageTotal();
}

std::unique_ptr<PagePlan> ContinuousPrintJob::makePlan() const {
  // Laid out as DrawPrt lays a run's page out, with the rows read once.
  ElementLayout how;
  how.gridDigitsByWidth = true;
  how.sysFont = print_.SysFont();
  return std::make_unique<PagePlan>(
      print_.elementRows(), [this](const QString &name) { return print_.element(name); }, how);
}

void ContinuousPrintJob::offerCodesAhead(int i) {
  if (!ahead_ || ahead_->workers() == 0)
    return;
  // The records after this one, each once, a half window at a time: the
  // workers are woken once for many symbols, not for every record.
  offeredTo_ = qMax(offeredTo_, i + 1);
  if (offeredTo_ - i > kCodesAhead / 2 || offeredTo_ >= PageTotal())
    return;
  // What earlier records left untaken (a page BeforePrint skipped, a code
  // the formula gave another text) goes as the next symbols are asked for.
  ahead_->dropBefore(i);
  const int end = qMin(PageTotal(), i + 1 + kCodesAhead);
  std::vector<std::pair<int, int>> records;
  records.reserve(std::size_t(end - offeredTo_));
  for (; offeredTo_ < end; ++offeredTo_)
    records.push_back({positionOf(offeredTo_), offeredTo_});
  std::vector<QrAhead::Offer> offers;
  print_.offerCodes(records, offers);
  ahead_->offer(offers);
}

void ContinuousPrintJob::endCodesAhead() {
  if (!ahead_)
    return;
  codesTaken_ = ahead_->taken();
  codesMissed_ = ahead_->missed();
  // What no record took goes with the run: symbols still queued are
  // forgotten, only those being made are waited for.
  ahead_.reset();
}

long long ContinuousPrintJob::codesTakenAhead() const {
  return ahead_ ? ahead_->taken() : codesTaken_;
}

long long ContinuousPrintJob::codesMissedAhead() const {
  return ahead_ ? ahead_->missed() : codesMissed_;
}

void ContinuousPrintJob::pageStep(int i) {
  // The text changes only with the percentage, a hundred times a run.
  const int bar = pagePercent(i, PageTotal());
  if (i == 0 || bar != bar_)
    text_ = QStringLiteral("正在生成... %1%").arg(bar);
  bar_ = bar;
  // The code elements take the symbols made ahead for this record while
  // it is filled and laid out; those of earlier records are let go.
  const QrAhead::Scope codes(ahead_.get());
  print_.records().move(positionOf(i));
  print_.FillRowValues();
  offerCodesAhead(i);
  print_.RunFormula();
  if (print_.MyCode(print_.TemplateRow().code, QStringLiteral("BeforePrint")))
    return; // no page for this record; the run goes on with the next
  // The rows and elements as they stand: a script that built the canvas
  // anew for this record gets its new elements laid out.
  if (!plan_ || !plan_->standing())
    plan_ = makePlan();
  plan_->layOutPage(engine_, composed_);
  ++composed_;
  if (composed_ == 1)
    engine_.reserveForPages(1, PageTotal());
}

} // namespace tq::bill
