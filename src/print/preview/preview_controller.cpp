/*
 * Turns toolbar captions, page presses, resizes and scroll values into changes of a print
 * preview's state, which a window can then show. Page number, zoom, pick and print settings live
 * in the engine; the toolbar, picture and layout live here. An action typically changes the engine
 * and then calls redraw, which draws a new picture and places the page again if its size has
 * changed. activate must run before the view refits itself on a resize. Printing, print settings
 * and page set-up go through hooks that a caller can replace.
 */
#include "print/preview/preview_controller.h"

#include "data/check_limit.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/document_printer.h"
#include "print/preview/report_page_setup.h"
#include "print/settings/print_settings.h"
#include "print/settings/printer_schemes.h"

#include <algorithm>
#include <array>

namespace tq {

namespace {

// Must stay in rising order: zoomStep takes the first larger value from the front and the first
// smaller one from the back.
constexpr std::array<float, 6> kLadder{0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};

int whole(double v) {
  return int(roundHalfEven(v));
}

// Turns an overhang in twips into a scroll range in pixels. An overhang below zero gives 0, so a
// bar shown for a page that barely misses fitting has nothing to scroll.
int scrollMax(double twips) {
  return std::clamp(whole(twips / kTwipsPerPixel), 0, 32767);
}

} // namespace

// execute turns a position in this list into a zoom through its own array, so the two must keep
// the same order.
const QStringList PreviewController::kRatioItems = {QStringLiteral("200%"), QStringLiteral("150%"),
                                                    QStringLiteral("100%"), QStringLiteral("75%"),
                                                    QStringLiteral("50%"),  QStringLiteral("25%")};

PreviewController::PreviewController(PreviewEngine &engine, db::Database &db)
    : PreviewController(engine, db, Hooks{}) {}

// Fills in the hooks the caller left empty, one by one. These defaults hold this object's address,
// so they rely on it being neither copied nor moved.
PreviewController::PreviewController(PreviewEngine &engine, db::Database &db, Hooks hooks)
    : engine_(engine), db_(db), printer_(std::make_unique<DocumentPrinter>(engine)),
      hooks_(std::move(hooks)) {
  if (!hooks_.printSettings)
    hooks_.printSettings = [this](const QString &caption) {
      data::OpenRequest request;
      // Read when the dialog opens, so a parent set after construction counts.
      request.parent = dialogParent_;
      request.window = QStringLiteral("Frm票据打印_打印设置");
      request.caption = caption;
      // The template of the bill the engine holds, not read back from the caption.
      request.name = PreviewEngine::templateNameOfCaption(engine_.Caption);
      const data::OpenAnswer answer = data::Opener::instance().open(request);
      // No answer and an answer of false both count as not confirmed.
      return answer && answer->toBool();
    };
  if (!hooks_.printDoc)
    hooks_.printDoc = [this] { return printer_->PrintDoc(); };
  if (!hooks_.pageSet)
    hooks_.pageSet = [this] { ReportPageSetup::PageSet(engine_, printer_->printSet(), db_); };
  buildCommandBars();
}

// Defined here because the header only forward-declares DocumentPrinter, and unique_ptr needs the
// whole type to delete it.
PreviewController::~PreviewController() = default;

// Centres the page along a side where it fits, and starts it at the margin with a scroll bar where
// it does not. For a view of 12000 x 9000 and a page of 6000 x 12000, only the width fits: left is
// (12000 - 6000 - 270) / 2 = 2865, top is 600 and vMax is (12000 - 9000 + 1200) / 15 = 280.
PreviewController::Layout PreviewController::layoutFor(QSize view, QSize page) {
  const int W = view.width(), H = view.height(), w = page.width(), h = page.height();
  // One margin's worth of spare room is enough to count as fitting, so a centred page may stand
  // closer to the edge than kMargin.
  const bool across = W - kMargin > w;
  const bool down = H - kMargin > h;
  Layout l;
  int left = kMargin, top = kMargin;
  if (across && down) {
    left = whole((W - w) / 2.0);
    top = whole((H - h) / 2.0);
  } else if (across) {
    l.vShown = true;
    left = whole((W - w - kScrollBar) / 2.0);
    l.vMax = scrollMax(h - H + 2 * kMargin);
  } else if (down) {
    l.hShown = true;
    top = whole((H - h - kScrollBar) / 2.0);
    l.hMax = scrollMax(w - W + 2 * kMargin);
  } else {
    // With both bars shown, each covers 270 twips of the other's direction, so both ranges grow by
    // 18 pixels to bring the far margin into sight.
    l.hShown = l.vShown = true;
    l.hMax = scrollMax(w - W + 2 * kMargin + kScrollBar);
    l.vMax = scrollMax(h - H + 2 * kMargin + kScrollBar);
  }
  l.page = QRect(left, top, w, h);
  l.shape = l.page.adjusted(-15, -15, 15, 15);
  l.vBar = QRect(W - kScrollBar, 0, kScrollBar, H - (l.hShown ? kScrollBar : 0));
  l.hBar = QRect(0, H - kScrollBar, W - (l.vShown ? kScrollBar : 0), kScrollBar);
  return l;
}

// Replaces the whole toolbar, which also drops the checked state of the zoom modes and of adjust
// mode. The items must stand in the order of Position, since the rest of the class finds them by
// that number less one.
void PreviewController::buildCommandBars() {
  const PreviewMode mode = engine_.mode();
  const bool single = mode == PreviewMode::SingleBill;
  const bool paging = !single;
  const auto button = [](const QString &caption, int id, bool visible, bool separator = false) {
    ToolItem item;
    item.caption = caption;
    item.id = id;
    item.visible = visible;
    item.separator = separator;
    return item;
  };
  const auto label = [](const QString &caption, ItemKind kind, int id, int width, bool visible) {
    ToolItem item;
    item.caption = caption;
    item.text = caption;
    item.kind = kind;
    item.id = id;
    item.width = width;
    item.visible = visible;
    return item;
  };
  items_ = {button(QStringLiteral("打印"), 101, true),
            button(QStringLiteral("页面"), 102, mode == PreviewMode::Report),
            button(QStringLiteral("首页"), 103, paging, true),
            button(QStringLiteral("前页"), 104, paging),
            label(QStringLiteral("第"), ItemKind::Label, 123, 20, paging),
            label(QStringLiteral("1"), ItemKind::EditBox, 105, 30, paging),
            label(QStringLiteral("页 共"), ItemKind::Label, 123, 36, paging),
            label(QStringLiteral("1"), ItemKind::Label, 123, 20, paging),
            label(QStringLiteral("页"), ItemKind::Label, 123, 24, paging),
            button(QStringLiteral("后页"), 105, paging),
            button(QStringLiteral("末页"), 106, paging),
            button(QStringLiteral("放大"), 107, true, true),
            button(QStringLiteral("比例"), 108, true),
            button(QStringLiteral("缩小"), 109, true),
            button(QStringLiteral("实际"), 110, true),
            button(QStringLiteral("页宽"), 111, true),
            button(QStringLiteral("整页"), 112, true),
            button(QStringLiteral("调整"), 201, single, true),
            button(QStringLiteral("向左"), 203, false, true),
            button(QStringLiteral("向下"), 204, false),
            button(QStringLiteral("向上"), 205, false),
            button(QStringLiteral("向右"), 206, false),
            button(QStringLiteral("退出"), 113, true, true)};
  items_[Ratio - 1].kind = ItemKind::SplitButton;
  zoomPane_ = QStringLiteral("显示比例: 100%");
}

// The toolbar is built first because the next two calls write into its items. viewReady_ is set
// after the fit, and from then on setViewSize refits the page.
void PreviewController::activate() {
  buildCommandBars();
  UpdatePageButtons();
  ZoomToWholePage();
  viewReady_ = true;
  // Keeps the engine in step with the fresh toolbar, whose adjust button is unchecked: pressOnPage
  // goes by this flag, pointer by the button.
  engine_.ModifyNote = false;
}

// Enables all four paging buttons, then disables those that lead nowhere. PageNO counts from 0:
// with PageNO 2 and PageCount 3, next and last are disabled and the box shows 3. A count of 0 or 1
// disables all four.
void PreviewController::UpdatePageButtons() {
  for (int p : {First, Previous, Next, Last})
    items_[p - 1].enabled = true;
  const auto disable = [this](int a, int b) { items_[a - 1].enabled = items_[b - 1].enabled = false; };
  if (engine_.PageCount <= 1) {
    disable(First, Previous);
    disable(Next, Last);
  } else if (engine_.PageNO == 0) {
    disable(First, Previous);
  } else if (engine_.PageNO + 1 == engine_.PageCount) {
    disable(Next, Last);
  }
  items_[PageBox - 1].text = QString::number(engine_.PageNO + 1);
  items_[PageCountLabel - 1].text = QString::number(engine_.PageCount);
}

// Gives the zoom at which a side of pageMm fills the available twips, or 0 when the page has no
// size. A side of 254 mm is 14400 twips, so 7200 available gives 0.5.
float PreviewController::fitted(double available, float pageMm) const {
  // A view smaller than its margins, or a page without a size, would give
  // a zoom of zero, below or without end; the smallest fit stands in.
  if (pageMm <= 0)
    return 0;
  return float(std::max(available / mmToTwips(pageMm), double(kMinimumFit)));
}

// Takes the smaller fit so that both sides go in. A side without a size gives 0 and leaves the
// choice to the other; when both lack one, the zoom stays as it was.
void PreviewController::ZoomToWholePage() {
  const float wr = fitted(view_.width() - 2.0 * kMargin, engine_.PageWidth);
  const float hr = fitted(view_.height() - 2.0 * kMargin, engine_.PageHeight);
  if (wr > 0 && hr > 0)
    engine_.ZoomScale = std::min(wr, hr);
  else if (wr > 0 || hr > 0)
    engine_.ZoomScale = std::max(wr, hr);
  redraw();
  items_[PageBox - 1].text = QString::number(engine_.PageNO + 1);
  items_[PageCountLabel - 1].text = QString::number(engine_.PageCount);
}

void PreviewController::redraw() {
  picture_ = printer_->DrawPreview();
  zoomPane_ = DocumentPrinter::zoomText(engine_.ZoomScale);
  ++drawCount_;
  const QSize size(int(picture_.width() * kTwipsPerPixel), int(picture_.height() * kTwipsPerPixel));
  // Placing the page again would undo the scrolling, so a redraw at the same size, such as for a
  // new pick, leaves the page where it is.
  if (size != pageSize_)
    place(size);
}

void PreviewController::place(QSize page) {
  pageSize_ = page;
  layout_ = layoutFor(view_, page);
  ++layoutCount_;
}

void PreviewController::setViewSize(QSize view) {
  view = view.expandedTo(QSize(0, 0));
  if (view == view_)
    return;
  view_ = view;
  // When the refit changes the picture's size, redraw has already placed the page; comparing with
  // the old size avoids placing it twice.
  const QSize before = pageSize_;
  if (viewReady_)
    ZoomToWholePage();
  // A new view places the page afresh even when the fit keeps its size.
  if (pageSize_ == before)
    place(pageSize_);
}

void PreviewController::scrollH(int value) {
  layout_.page.moveLeft(kMargin - int(kTwipsPerPixel) * value);
  layout_.shape = layout_.page.adjusted(-15, -15, 15, 15);
}

// Value 0 puts the top at the margin. In the example at layoutFor, the full 280 pixels give 600 -
// 4200 = -3600, so the page of 12000 ends at 8400, a margin above the view's lower edge at 9000.
void PreviewController::scrollV(int value) {
  layout_.page.moveTop(kMargin - int(kTwipsPerPixel) * value);
  layout_.shape = layout_.page.adjusted(-15, -15, 15, 15);
}

// Adjust mode is asked first because switchAdjust disables the zoom buttons but leaves them
// checked; the zoom pointer comes back when adjust mode ends.
PreviewController::Pointer PreviewController::pointer() const {
  if (adjusting())
    return Pointer::Arrow;
  if (item(ZoomIn).checked)
    return Pointer::ZoomIn;
  if (item(ZoomOut).checked)
    return Pointer::ZoomOut;
  return Pointer::Arrow;
}

// Moves to the nearest step strictly beyond the current zoom, which a fit may have left between
// steps: from 0.6, in gives 0.75 and out gives 0.5. Past either end of the ladder the zoom stays
// unchanged.
void PreviewController::zoomStep(bool in) {
  float &z = engine_.ZoomScale;
  if (in) {
    const auto next = std::find_if(kLadder.begin(), kLadder.end(), [z](float v) { return v > z; });
    if (next != kLadder.end())
      z = *next;
  } else {
    const auto prev = std::find_if(kLadder.rbegin(), kLadder.rend(), [z](float v) { return v < z; });
    if (prev != kLadder.rend())
      z = *prev;
  }
}

// Any press first clears the pick. Outside adjust mode it then zooms if a zoom mode is checked; in
// adjust mode it looks for a record to pick.
void PreviewController::pressOnPage(int x, int y) {
  engine_.SelTextIndex = -1;
  engine_.SelPictureIndex = -1;
  if (!engine_.ModifyNote) {
    if (item(ZoomIn).checked || item(ZoomOut).checked) {
      zoomStep(item(ZoomIn).checked);
      redraw();
    }
    return;
  }
  const double z = engine_.ZoomScale;
  // Scales a record's edges from millimetres to twips of the drawn picture, edges included. At
  // zoom 0.5 a record from 25.4 to 50.8 mm covers 720 to 1440 twips.
  const auto hit = [&](double left, double top, double width, double height) {
    const double l = mmToTwips(left) * z, t = mmToTwips(top) * z;
    const double r = mmToTwips(left + width) * z, b = mmToTwips(top + height) * z;
    return l <= x && x <= r && t <= y && y <= b;
  };
  // The first record of the page under the pointer, texts before pictures.
  const BillPageRecords records = engine_.billPage(engine_.PageNO);
  for (const auto &[i, r] : records.texts) {
    if (hit(r.X + r.MoveX + engine_.LeftMargin, r.y + r.MoveY + engine_.TopMargin, r.Width, r.Height)) {
      engine_.SelTextIndex = std::int32_t(i);
      redraw();
      // Leaving here keeps text and picture picks exclusive: pictures are tried only when no text
      // was hit.
      return;
    }
  }
  for (const auto &[i, r] : records.pictures) {
    if (hit(r.X + r.MoveX + engine_.LeftMargin, r.y + r.MoveY + engine_.TopMargin, r.Width, r.Height)) {
      engine_.SelPictureIndex = std::int32_t(i);
      break;
    }
  }
  // Reached with a picture hit or with no hit at all, so the drawing also follows a pick that was
  // just cleared.
  redraw();
}

void PreviewController::switchAdjust() {
  const bool on = !item(Adjust).checked;
  for (int p : {Left, Down, Up, Right})
    items_[p - 1].visible = on;
  items_[ZoomIn - 1].enabled = !on;
  items_[ZoomOut - 1].enabled = !on;
  items_[Adjust - 1].checked = on;
  engine_.ModifyNote = on;
  redraw();
}

// Adds the step inside the database, counting a null as 0. Table and column names cannot be bound
// as values, so they are quoted into the text; the bound values must follow the order of the
// question marks.
bool PreviewController::writeStep(const QString &element, const QString &column, float step) {
  const QString c = db::quoteName(column);
  const bool ok = db_.exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + ? WHERE %3 = ? AND %4 = ?")
                               .arg(db::quoteName(QStringLiteral("模板明细表")), c,
                                    db::quoteName(QStringLiteral("票据模板名称")),
                                    db::quoteName(QStringLiteral("控件名称"))),
                           {double(step), PreviewEngine::templateNameOfCaption(engine_.Caption), element});
  if (!ok)
    ui::warn(db_.lastError());
  return ok;
}

// Expects a step along one axis, as execute gives it: were both set, the records would shift both
// ways but only dx would reach the row.
void PreviewController::nudge(float dx, float dy) {
  // The row takes the step onto its stored value rather than a record's
  // coordinate: an element drawn as several records (cells, digits, date
  // parts) keeps its own origin, which none of its records need share.
  const QString column = dx != 0 ? QStringLiteral("p左边距") : QStringLiteral("p顶边距");
  const float step = dx != 0 ? dx : dy;
  // The page's records named like the pick, found before any is shifted
  // (a shift may change where the page's records are kept).
  const auto named = [&](const auto &list, const QString &name) {
    // An empty name matches nothing, so picking an unnamed record does not drag the other unnamed
    // ones along.
    QList<qsizetype> found;
    for (const auto &[i, r] : list)
      if (!name.isEmpty() && r.CtlName == name)
        found.append(i);
    return found;
  };
  // Shifts the records found and steps their element's row; false when the
  // row could not be written.
  const auto shiftAll = [&](const QString &name, const QList<qsizetype> &found, const auto &shift) {
    for (const qsizetype i : found)
      shift(i);
    if (found.isEmpty())
      return true;
    engine_.ModifyNote = true;
    // Runs once however many records were shifted: an element drawn as eight digits moves its row
    // by 0.5 mm, not by 4.
    return writeStep(name, column, step);
  };
  // A pick is only good for the lists it was made in.
  if (engine_.SelTextIndex >= 0 && engine_.SelTextIndex < engine_.textCount()) {
    // Copied before the shift, which may change where the records are kept.
    const QString name = engine_.textAt(engine_.SelTextIndex).CtlName;
    if (!shiftAll(name, named(engine_.billPage(engine_.PageNO).texts, name),
                  [&](qsizetype i) { engine_.shiftText(i, dx, dy); }))
      return;
  }
  if (engine_.SelPictureIndex >= 0 && engine_.SelPictureIndex < engine_.pictureCount()) {
    const QString name = engine_.pictureAt(engine_.SelPictureIndex).CtlName;
    if (!shiftAll(name, named(engine_.billPage(engine_.PageNO).pictures, name),
                  [&](qsizetype i) { engine_.shiftPicture(i, dx, dy); }))
      return;
  }
  redraw();
}

// A report goes straight to the print hook; the other modes first pass through the settings dialog
// and the default printer scheme in printBill.
void PreviewController::printCommand() {
  if (engine_.mode() == PreviewMode::Report) {
    if (hooks_.printDoc())
      engine_.PrintDlg = true;
    return;
  }
  printBill();
}

// Checks the right, shows the settings, copies the default scheme into the engine and prints. A
// true answer from CheckLimit means the user may not print.
void PreviewController::printBill() {
  // Bills print only for a user who may print them: the right may have been
  // taken away since the preview opened.
  if (data::CheckLimit(QStringLiteral("票据打印")))
    return;
  const QString templateName = PreviewEngine::templateNameOfCaption(engine_.Caption);
  const bool confirmed = hooks_.printSettings(PrintSettings::kCaptionPrefix + templateName);
  // Coming back from the dialog activates the window afresh.
  activate();
  if (!confirmed) {
    redraw();
    return;
  }
  // Asked for after the dialog has closed, so that a scheme changed there can count.
  PrinterSchemes schemes(db_);
  const std::optional<PrinterScheme> scheme = schemes.defaultScheme();
  if (!scheme) {
    ui::warn(QStringLiteral("没有默认的打印方案，请在页面设置中选择打印机后再打印！"));
    return;
  }
  // The direction is settled before anything of the scheme goes into the engine, so an unknown one
  // leaves the engine's print settings untouched.
  int orientation = 0;
  if (scheme->direction == QStringLiteral("正向"))
    orientation = 1;
  else if (scheme->direction == QStringLiteral("侧向"))
    orientation = 2;
  else {
    ui::warn(
        QStringLiteral("打印方案的进纸方向“%1”无法识别，请在页面设置中重新选择！").arg(scheme->direction));
    return;
  }
  engine_.DeviceName = scheme->printer;
  // A continuous run too prints on the paper and in the orientation the
  // settings dialog has just shown, not on the form its run composed on.
  engine_.PaperSize = scheme->paperNumber;
  engine_.Orientation = orientation;
  engine_.PaperPosition = scheme->position;
  engine_.Copies = scheme->copies;
  engine_.PrintTop = float(scheme->top);
  engine_.PrintLeft = float(scheme->left);
  // Without columns for this template, the engine keeps the offsets it had.
  if (const std::optional<TemplatePrintColumns> t = schemes.templateColumns(templateName)) {
    engine_.MoveDown = float(t->moveDown);
    engine_.MoveRight = float(t->moveRight);
  }
  // Read again as the job starts: the right may have gone while the
  // settings dialog was open, and once more when the PDF file is named.
  if (data::CheckLimit(QStringLiteral("票据打印")))
    return;
  printer_->mayStartJob = [] { return !data::CheckLimit(QStringLiteral("票据打印")); };
  const bool printed = hooks_.printDoc();
  // Cleared so that the bill's check does not outlive this job on the shared printer.
  printer_->mayStartJob = {};
  if (printed)
    engine_.PrintDlg = true;
}

// Goes by caption because item ids repeat. A caption with no branch of its own, such as that of
// the ratio button itself, just redraws.
void PreviewController::execute(const QString &caption) {
  // Stores the number as given, so the range rests on the buttons that UpdatePageButtons disables
  // at the first and last page.
  const auto page = [this](std::int32_t n) {
    engine_.PageNO = n;
    UpdatePageButtons();
    redraw();
  };
  // Checks one zoom mode and unchecks the other without changing the zoom; the step comes with the
  // next press on the page.
  const auto zoomMode = [this](bool in) {
    items_[ZoomIn - 1].checked = in;
    items_[ZoomOut - 1].checked = !in;
    redraw();
  };
  const auto zoom = [this](float z) {
    engine_.ZoomScale = z;
    redraw();
  };
  if (caption == QStringLiteral("打印"))
    printCommand();
  else if (caption == QStringLiteral("页面")) {
    hooks_.pageSet();
    redraw();
  } else if (caption == QStringLiteral("首页"))
    page(0);
  else if (caption == QStringLiteral("前页"))
    page(engine_.PageNO - 1);
  else if (caption == QStringLiteral("后页"))
    page(engine_.PageNO + 1);
  else if (caption == QStringLiteral("末页"))
    page(engine_.PageCount - 1);
  else if (caption == QStringLiteral("放大"))
    zoomMode(true);
  else if (caption == QStringLiteral("缩小"))
    zoomMode(false);
  else if (const qsizetype ratio = kRatioItems.indexOf(caption); ratio >= 0)
    zoom(std::array<float, 6>{2, 1.5f, 1, 0.75f, 0.5f, 0.25f}[ratio]);
  else if (caption == QStringLiteral("实际"))
    zoom(1);
  else if (caption == QStringLiteral("页宽")) {
    // Fits the width alone, so the page may run past the view's height and need the vertical bar.
    // A page without a width keeps its zoom.
    if (const float w = fitted(view_.width() - 2.0 * kMargin, engine_.PageWidth); w > 0)
      engine_.ZoomScale = w;
    redraw();
  } else if (caption == QStringLiteral("整页"))
    ZoomToWholePage();
  else if (caption == QStringLiteral("调整"))
    switchAdjust();
  else if (caption == QStringLiteral("向左"))
    nudge(-kStep, 0);
  else if (caption == QStringLiteral("向右"))
    nudge(kStep, 0);
  else if (caption == QStringLiteral("向上"))
    nudge(0, -kStep);
  else if (caption == QStringLiteral("向下"))
    nudge(0, kStep);
  else if (caption == QStringLiteral("退出")) {
    // Stops resizes from refitting the page while the window goes away; the flag after it just
    // records the request for the window to read.
    unload();
    closeRequested_ = true;
  } else
    redraw();
}

} // namespace tq
