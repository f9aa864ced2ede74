#include "bill/frm_bill_bill_form.h"

#include "bill/bill_canvas.h"
#include "bill/bill_commands.h"
#include "bill/bill_layout.h"
#include "bill/bill_mode.h"
#include "bill/kept_reads.h"
#include "bill/links/bill_form_links.h"
#include "bill/query_window_link.h"
#include "bill/records/after_print.h"
#include "bill/records/bill_stamp.h"
#include "bill/records/new_bill.h"
#include "bill/records/record_load.h"
#include "bill/records/record_save.h"
#include "bill/records/serial_numbers.h"
#include "bill/script/element_events.h"
#include "bill/script/required_fields.h"
#include "bill/script/script_host.h"
#include "bill/script/template_formula.h"
#include "data/check_limit.h"
#include "data/kept_columns.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/query_window_state.h"
#include "data/session.h"
#include "data/template_stamp.h"
#include "elements/control_items.h"
#include "elements/element_registry.h"
#include "elements/row_values.h"
#include "platform/controls/banded_scroll_bar.h"
#include "platform/db/content_stamp.h"
#include "platform/db/schema.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "platform/ui/window_routines.h"
#include "platform/vbscript/parser.h"
#include "print/preview/current_printer.h"
#include "print/settings/paper_form_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <array>

namespace tq::bill {

namespace {

QList<QPointer<FrmBill_BillForm>> &registry() {
  static QList<QPointer<FrmBill_BillForm>> windows;
  return windows;
}

const QStringList &navigationCommands() {
  static const QStringList c{QStringLiteral("最前"), QStringLiteral("上一"), QStringLiteral("下一"),
                             QStringLiteral("最后")};
  return c;
}

// The mode and template of the query window loaded now; empty when none is.
QString queryMode() {
  const QueryWindowLink *q = QueryWindowLink::current();
  return q ? q->mode() : QString();
}

QString queryTemplate() {
  const QueryWindowLink *q = QueryWindowLink::current();
  return q ? q->templateName() : QString();
}

} // namespace

FrmBill_BillForm::FrmBill_BillForm(const QString &templateName, QWidget *parent)
    : QWidget(parent), templateName_(templateName) {
  setObjectName(windowName());
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(captionPrefix() + templateName_);
  data::setWindowTemplate(this, templateName_);
  items_ = new ControlItems(this);

  resizer_ = new QScrollArea(this);
  resizer_->setObjectName(QStringLiteral("Resizer1"));
  resizer_->setFrameShape(QFrame::NoFrame);
  resizer_->setWidgetResizable(false);
  resizer_->setBackgroundRole(QPalette::Dark);
  // The area itself is no Tab stop: it shows no focus and takes no keys of
  // a clerk's, so Tab goes from the last element round to the first.
  resizer_->setFocusPolicy(Qt::NoFocus);
  // The page is taller and wider than the window: its bars run the window's
  // height and width.
  resizer_->setVerticalScrollBar(new BandedScrollBar);
  resizer_->setHorizontalScrollBar(new BandedScrollBar(Qt::Horizontal));
  scrollContent_ = new QWidget;
  canvas_ = new BillCanvas(scrollContent_);
  resizer_->setWidget(scrollContent_);
  resizer_->hide(); // not set up yet
  elements_ = std::make_unique<RowElements>(canvas_, items_);
  host_ = std::make_unique<ScriptHost>(this, &cancelCode_);
  events_ = new ElementEvents(this);
  links_ = new BillFormLinks(this);
  commands_ = std::make_unique<BillCommands>(*this);

  // Navigation starts disabled; a record of the query window enables it.
  for (const QString &c : navigationCommands())
    disabled_.insert(c);
  // 保存资料 waits for an element linked to a data table.
  disabled_.insert(QStringLiteral("保存资料"));
  registry() << this;
}

FrmBill_BillForm::~FrmBill_BillForm() {
  // Elements going away may still report events; none may reach the
  // engine once it is gone.
  if (events_)
    events_->giveStatusBack();
  delete events_;
  events_ = nullptr;
  registry().removeAll(this);
}

QList<FrmBill_BillForm *> FrmBill_BillForm::openWindows() {
  QList<FrmBill_BillForm *> out;
  for (const auto &w : registry())
    if (w)
      out << w.data();
  return out;
}

FrmBill_BillForm *FrmBill_BillForm::open(const QString &templateName, bool creatNew, QWidget *parent,
                                         const QVariantList &rsnewdata) {
  // What the opening reads of the account set (the right, the template's
  // header, columns, rows and associations) is one answer: the file is asked
  // once what others have committed since, not at every kept read.
  const db::ContentStampSpan span(data::Session::current().db());
  // Filling in bills is the right 票据打印, however the window is reached.
  if (data::CheckLimit(QStringLiteral("票据打印")))
    return nullptr;
  if (!creatNew) {
    for (FrmBill_BillForm *w : openWindows()) {
      if (w->templateName() == templateName && !w->CreatNew()) {
        bringToFront(w);
        w->MyShow();
        return w;
      }
    }
  }
  auto *w = new FrmBill_BillForm(templateName);
  w->setCreatNew(creatNew);
  if (creatNew)
    w->links_->setHandOver(rsnewdata);
  if (!w->Load()) {
    delete w;
    return nullptr;
  }
  QMdiArea *area = nullptr;
  if (auto *main = qobject_cast<QMainWindow *>(parent))
    area = main->findChild<QMdiArea *>();
  if (area) {
    addMaximized(area, w);
  } else {
    w->resize(1000, 720);
    w->show();
  }
  // Opening is its first activation.
  w->MyShow();
  return w;
}

bool FrmBill_BillForm::Load() {
  data::Session &session = data::Session::current();
  const auto header = session.isOpen() ? kept::header(session.db(), templateName_) : std::nullopt;
  if (!header) {
    ui::warn(QStringLiteral("票据模板\"%1\"不存在！").arg(templateName_));
    return false;
  }
  header_ = *header;
  // The record table's columns serve both the stamp and the modified mark.
  const QList<db::ColumnInfo> recordColumns =
      data::keptColumns(session.db(), data::tbl::QueryPrefix + templateName_);
  columnKinds_.emplace();
  for (const db::ColumnInfo &c : recordColumns)
    columnKinds_->insert(c.name.toLower(), c.kind());
  setOpenedTemplateStamp(nullptr);
  const auto stampRows = [&](const QStringList &columns, const QList<QVariantList> &values) {
    setOpenedTemplateStamp(
        [columns, values, recordColumns] { return data::recordShapeStamp(columns, values, recordColumns); });
  };
  if (const auto rows = readElementRows(session.db(), templateName_, stampRows))
    rows_ = *rows;
  else
    ui::warn(session.db().lastError());
  SetFormIcon(this);
  commands_->BuildCommandBars();
  LoadBackPic();
  // Laid out when it is shown at its size.
  return true;
}

void FrmBill_BillForm::LoadBackPic() {
  canvas_->showBackground(header_, layout::canvasPixels(header_));
}

void FrmBill_BillForm::AddCtl() {
  // A continuous number starts after the largest stored number of its
  // shape (a text maximum would put 9 above 10); one that remembers its
  // last value keeps it.
  QStringList exhausted;
  elements_->serialNumber = [&](Element *e, const ElementRow &row) {
    if (row.kind() != QStringLiteral("编辑框") || e->property("FormatType").toInt() != 10 ||
        row.value(QStringLiteral("MT13")).toString().trimmed() == QStringLiteral("1"))
      return;
    data::Session &session = data::Session::current();
    if (!session.isOpen())
      return;
    const QString shown = e->property("Value").toString();
    const auto largest =
        SerialNumbers::largestStored(session.db(), data::tbl::QueryPrefix + templateName_, row.name(), shown);
    if (!largest)
      return;
    const QString next = SerialNumbers::RunNo(*largest);
    e->setProperty("Value", next);
    if (SerialNumbers::isExhausted(next))
      exhausted << RecordSave::exhaustedText(row.name());
  };
  elements_->AddCtl(rows_);
  elements_->serialNumber = nullptr;
  for (const QString &text : exhausted)
    ui::warn(text);
}

bool FrmBill_BillForm::Save() {
  data::Session &session = data::Session::current();
  if (!session.isOpen() || CheckLimit(QStringLiteral("票据打印")))
    return false;
  // The values the formula should have computed are stored as shown; the
  // clerk hears once more that they were not computed.
  if (!formulaError_.isEmpty())
    ui::warn(formulaError_);
  const bool saved = RecordSave::Save(*this, session.db(), data::QueryWindowState::current());
  saveFailed_ = !saved;
  return saved;
}

void FrmBill_BillForm::LoadNote() {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  RecordLoad::LoadNote(*this, session.db(), data::QueryWindowState::current());
  forgetFormulaError();
  // What the stored bill holds is no input to compute from.
  formulaInputs_ = TemplateFormula::inputs(
      header_.formula, rows_, [this](const QString &name) -> QObject * { return element(name); });
}

void FrmBill_BillForm::SetNavButtons() {
  if (!batchPrt_)
    return;
  data::QueryWindowState *q = data::QueryWindowState::current();
  RecordLoad::Navigation n;
  if (q && q->listsRecordsOf(templateName_)) {
    q->setRowMode();
    n = RecordLoad::navigation(q->recordCount(), q->myRow());
  }
  setCommandEnabled(QStringLiteral("最前"), n.first);
  setCommandEnabled(QStringLiteral("上一"), n.previous);
  setCommandEnabled(QStringLiteral("下一"), n.next);
  setCommandEnabled(QStringLiteral("最后"), n.last);
}

void FrmBill_BillForm::NewNote() {
  data::Session &session = data::Session::current();
  forgetFormulaError();
  if (session.isOpen())
    NewBill::NewNote(*this, session.db());
  setModified(false);
}

void FrmBill_BillForm::AutoNumber() {
  data::Session &session = data::Session::current();
  if (session.isOpen())
    NewBill::AutoNumber(*this, session.db());
}

void FrmBill_BillForm::AfterPrintSave() {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  clearedInStep_ = false;
  AfterPrint::AfterPrintSave(*this, session.db());
  // The formula and the next number after the save are no edits.
  if (clearedInStep_)
    setModified(false);
}

QVariantList FrmBill_BillForm::elementValues() const {
  if (!columnKinds_) {
    columnKinds_.emplace();
    data::Session &session = data::Session::current();
    if (session.isOpen())
      for (const db::ColumnInfo &c : db::columns(session.db(), data::tbl::QueryPrefix + templateName_))
        columnKinds_->insert(c.name.toLower(), c.kind());
  }
  QVariantList out;
  for (const ElementRow &row : rows_) {
    QWidget *e = element(row.name());
    if (!e) {
      out << QVariant();
      continue;
    }
    const QString kind = row.kind();
    const auto column = columnKinds_->constFind(row.name().toLower());
    const bool stored =
        column != columnKinds_->constEnd() &&
        (RecordSave::holdsValue(kind) || kind == QStringLiteral("日期") ||
         (kind == QStringLiteral("标签") && rowvalue::number(row.value(QStringLiteral("MT9"))) == 1));
    // A value is judged as its record column keeps it: a running clock
    // within the day, a 0 and 0.00, are no change to the bill.
    if (stored) {
      out << RecordSave::storedValue(kind, e, *column);
      continue;
    }
    if (kind == QStringLiteral("表格")) {
      out << RecordLoad::shownValue(row, e);
      continue;
    }
    out << e->property(kind == QStringLiteral("图片") ? "FilePath" : "Value").toString();
  }
  return out;
}

bool FrmBill_BillForm::isModified() const {
  return modified_ || (setUp_ && elementValues() != savedValues_);
}

void FrmBill_BillForm::setModified(bool v) {
  modified_ = v;
  if (!v) {
    savedValues_ = elementValues();
    saveFailed_ = false;
  }
}

void FrmBill_BillForm::clearModified() {
  setModified(false);
  clearedInStep_ = true;
}

QString FrmBill_BillForm::RunNo(const QString &myString) const {
  return SerialNumbers::RunNo(myString);
}

void FrmBill_BillForm::saveCommand() {
  if (!Save())
    return;
  ui::info(QStringLiteral("保存成功！"));
  formulaAfterInput();
  // The next number follows a new bill. A record saved over keeps its own,
  // and so does one just added from a stored bill, which the form shows
  // from then on: a later cover would carry the stepped number into it.
  if (lastSaveAdded && !(batchPrt_ && recordId_ > 0))
    AutoNumber();
  // The formula and the next number after the save are no edits.
  setModified(false);
}

void FrmBill_BillForm::navigate(const QString &caption) {
  static const QStringList events{QStringLiteral("FirstButtonClick"), QStringLiteral("PreviousButtonClick"),
                                  QStringLiteral("NextButtonClick"), QStringLiteral("LastButtonClick")};
  const int which = int(navigationCommands().indexOf(caption));
  if (which < 0 || !commandEnabled(caption))
    return;
  commitInput();
  // A save that fails (refused, cancelled) keeps the bill and the clerk's
  // values where they are, as closing does.
  if (isModified() && ui::ask(QStringLiteral("数据已修改,是否保存？")) && !Save())
    return;
  data::QueryWindowState *q = data::QueryWindowState::current();
  // The query window may have turned to another template meanwhile.
  if (!q || !q->listsRecordsOf(templateName_) || q->recordCount() == 0)
    return;
  const int rows = q->recordCount();
  const int row = std::array<int, 4>{1, q->myRow() - 1, q->myRow() + 1, rows}[size_t(which)];
  q->setMyRow(qBound(1, row, rows));
  LoadNote();
  MyCode(events.at(which), header_.code);
  // What loading and the template's own event wrote is the unchanged bill.
  setModified(false);
}

void FrmBill_BillForm::commitInput() {
  QWidget *before = QApplication::focusWidget();
  SendKeyStroke(9, false);
  // With a single Tab stop, Tab comes round to the field it left without
  // the field ever losing the focus; taking it away and giving it back ends
  // the field's edit as leaving it would.
  if (before && QApplication::focusWidget() == before && isAncestorOf(before)) {
    before->clearFocus();
    QApplication::processEvents();
    before->setFocus(Qt::TabFocusReason);
  }
}

void FrmBill_BillForm::showStamp(const QString &number, const QString &status) {
  if (!mbox_)
    return;
  auto *face = mbox_->findChild<QLabel *>();
  if (!face)
    face = new QLabel(mbox_);
  face->setTextFormat(Qt::PlainText);
  face->setGeometry(0, 0, BillStamp::kSize, BillStamp::kSize);
  face->setPixmap(QPixmap::fromImage(BillStamp::draw(number, status)));
  mbox_->setAttribute(Qt::WA_TranslucentBackground);
  // 1060 twips down the form, 1800 twips square.
  mbox_->setGeometry(0, int(roundHalfEven(twipsToPixels(1060))), BillStamp::kSize, BillStamp::kSize);
  mbox_->show();
  mbox_->raise();
}

QWidget *FrmBill_BillForm::element(const QString &elementName) const {
  return elements_->control(elementName);
}

bool FrmBill_BillForm::MyCode(const QString &procedure, const QString &script) {
  return host_->MyCode(script, procedure);
}

bool FrmBill_BillForm::MyCode(const QVariant &F, const QVariant &s) {
  return MyCode(s.toString(), F.toString());
}

void FrmBill_BillForm::setCaption(const QString &caption) {
  setWindowTitle(caption);
  if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
    sub->setWindowTitle(caption);
}

QObject *FrmBill_BillForm::namedObject(const QString &name) const {
  // The first of a name, as the elements were made (My.金额_Name).
  for (QWidget *c : elements_->controls())
    if (!c->objectName().isEmpty() && c->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

QObject *FrmBill_BillForm::Controls(const QString &controlName) const {
  for (QWidget *c : elements_->controls())
    if (c && c->objectName() == controlName)
      return c;
  return nullptr;
}

void FrmBill_BillForm::RunFormula() {
  const auto lookup = [this](const QString &name) -> QObject * { return element(name); };
  const bool edited = isModified();
  const QString error =
      TemplateFormula::evaluate(host_->engine(), header_.formula, rows_, lookup,
                                TemplateFormula::ErrorLines::InFormula, TemplateFormula::WriteBack::Computed);
  formulaError_ = error;
  // A formula that does not parse is told at once. One that fails on the
  // values (a division by an empty quantity) is told once the clerk has
  // edited the bill: a blank new bill's 0 / 0 would otherwise be told as an
  // overflow, where the same fault on a stored bill reads as a division by
  // zero. A save still tells what was not computed.
  if (!error.isEmpty() && !formulaErrorTold_ && (edited || !formulaParses())) {
    formulaErrorTold_ = true;
    ui::warn(error);
  }
  formulaInputs_ = TemplateFormula::inputs(header_.formula, rows_, lookup);
  if (!edited)
    setModified(false);
}

void FrmBill_BillForm::formulaAfterInput() {
  if (recordId_ == 0 ||
      TemplateFormula::inputs(header_.formula, rows_,
                              [this](const QString &name) -> QObject * { return element(name); }) !=
          formulaInputs_ ||
      (!formulaParses() && isModified()))
    RunFormula();
}

bool FrmBill_BillForm::formulaParses() const {
  if (header_.formula.isEmpty())
    return true;
  if (parsedFormula_ != header_.formula) {
    parsedFormula_ = header_.formula;
    formulaParses_ = !vbscript::syntaxError(header_.formula);
  }
  return formulaParses_;
}

void FrmBill_BillForm::forgetFormulaError() {
  formulaError_.clear();
  formulaErrorTold_ = false;
}

bool FrmBill_BillForm::CheckDate() {
  return RequiredFields::CheckDate(rows_, [this](const QString &name) -> QObject * { return element(name); });
}

bool FrmBill_BillForm::CheckLimit(const QString &L) {
  return data::CheckLimit(L);
}

QString FrmBill_BillForm::FocusedElement() const {
  return events_ ? events_->FocusedElement() : QString();
}

void FrmBill_BillForm::Form_Unload() {
  if (unloaded_)
    return;
  unloaded_ = true;
  // The focused element commits its input (and its LostFocus runs) first.
  if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
    SendKeyStroke(9, false);
  data::Session &session = data::Session::current();
  if (session.isOpen() && !RequiredFields::storeRememberedValues(
                              session.db(), templateName_, rows_,
                              [this](const QString &name) -> QObject * { return element(name); }))
    ui::warn(session.db().lastError());
  creatNew_ = false;
}

void FrmBill_BillForm::setCommandEnabled(const QString &caption, bool enabled) {
  if (enabled)
    disabled_.remove(caption);
  else
    disabled_.insert(caption);
  if (commands_)
    commands_->syncEnabled();
}

bool FrmBill_BillForm::queryWindowShowsThisTemplate() const {
  return BillMode::queryShowsTemplate(queryMode(), queryTemplate(), templateName_);
}

void FrmBill_BillForm::MyShow() {
  if (setUp_ || settingUp_)
    return;
  settingUp_ = true;
  AddRelationMenu();
  AddCtl();
  events_->watchKeys();
  if (const QString problems = elements_->problemsMessage(); !problems.isEmpty())
    ui::warn(problems);

  const BillMode mode = BillMode::decide(queryMode(), queryTemplate(), templateName_, creatNew_);
  batchPrt_ = mode.batchPrt;
  sqlForm_ = mode.sqlForm;
  if (mode.withStampBox && !mbox_) {
    // LoadNote draws the bill number and status stamp into it.
    mbox_ = new QWidget(this);
    mbox_->setObjectName(QStringLiteral("Mbox1"));
    mbox_->hide();
    mbox_->raise();
  }
  if (mode.navigationDisabled)
    for (const QString &c : navigationCommands())
      setCommandEnabled(c, false);
  if (mode.loadRecord)
    LoadNote();
  if (mode.newBillDisabled)
    setCommandEnabled(QStringLiteral("新开票"), false);

  cancelCode_ = false;
  const bool cancelled = MyCode(QStringLiteral("Form_Activate"), header_.code);
  if (!cancelled && creatNew_) {
    FillNewData();
    RunFormula();
  }
  // Set up even after a cancelled activation: nothing is built twice.
  setUp_ = true;
  settingUp_ = false;
  // The bill as loaded and pre-filled is the unchanged bill.
  setModified(false);
  resizer_->show();
  layOut();
  focusFirstElement();
}

void FrmBill_BillForm::focusFirstElement() {
  // The first keys typed go to the first element in Tab order, unless the
  // template's code has put the focus somewhere already.
  if (QWidget *f = focusWidget(); f && canvas_->isAncestorOf(f))
    return;
  for (QWidget *control : elements_->controls()) {
    if (!control->isVisibleTo(canvas_))
      continue;
    if (QWidget *target = tabStopOf(control)) {
      target->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

QWidget *FrmBill_BillForm::tabStopOf(QWidget *control) {
  if (!control || control->isHidden() || !control->isEnabled())
    return nullptr;
  if (control->focusPolicy() & Qt::TabFocus)
    return control;
  for (QWidget *part : control->findChildren<QWidget *>())
    if ((part->focusPolicy() & Qt::TabFocus) && part->isVisibleTo(control) && part->isEnabled())
      return part;
  return nullptr;
}

void FrmBill_BillForm::reloadRows() {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  if (const auto rows = readElementRows(session.db(), templateName_))
    rows_ = *rows;
  if (const auto header = data::TemplateHeader::load(session.db(), templateName_))
    header_ = *header;
}

void FrmBill_BillForm::refreshPrintBoxes() {
  static const std::pair<const char *, const char16_t *> box[] = {
      {"PrtTop", u"P顶边距"}, {"PrtLeft", u"P左边距"}, {"PrtWidth", u"P宽度"}, {"PrtHeight", u"P高度"}};
  for (const ElementRow &row : rows_) {
    QWidget *e = element(row.name());
    if (!e)
      continue;
    for (const auto &[property, column] : box)
      if (const auto v = rowvalue::number(row.value(QString::fromUtf16(column))))
        e->setProperty(property, *v);
  }
}

void FrmBill_BillForm::AddRelationMenu() {
  links_->AddRelationMenu();
  commands_->refreshRelationLists();
}

void FrmBill_BillForm::FillNewData() {
  links_->FillNewData();
}

const QList<CommandItem> &FrmBill_BillForm::relationMenu() const {
  return links_->relationMenu();
}

void FrmBill_BillForm::relationEntryChosen(const QVariant &data) {
  links_->relationEntryChosen(data);
}

void FrmBill_BillForm::CreateRelationNote(const QString &name) {
  links_->CreateRelationNote(name);
}

void FrmBill_BillForm::SaveData() {
  links_->SaveData();
}

void FrmBill_BillForm::SetAssociations() {
  links_->SetAssociations();
}

int FrmBill_BillForm::NumberPrt(const QString &StrPrt) const {
  return PaperFormHelpers::NumberPrt(StrPrt, CurrentPrinter::instance());
}

int FrmBill_BillForm::MovePaperWidth(const QString &PrtName) const {
  Q_UNUSED(PrtName);
  return PaperFormHelpers::MovePaperWidth(header_.feedPosition, header_.pageHeight,
                                          CurrentPrinter::instance());
}

bool FrmBill_BillForm::SysFont() const {
  return QFontDatabase::families().contains(QStringLiteral("MingLiU"));
}

void FrmBill_BillForm::layOut() {
  commands_->placeBars(width());
  const QSize inner(int(pixelsToTwips(width())), int(pixelsToTwips(height())));
  const auto container = layout::containerTwips(inner);
  if (!container)
    return;
  const auto px = [](int twips) { return int(roundHalfEven(twipsToPixels(twips))); };
  resizer_->setGeometry(px(container->x()), px(container->y()), px(container->width()),
                        px(container->height()));
  resizer_->horizontalScrollBar()->setValue(0);
  resizer_->verticalScrollBar()->setValue(0);
  const QSize canvas = canvas_->size();
  const QPoint at = layout::canvasTwips(
      container->size(), QSize(int(pixelsToTwips(canvas.width())), int(pixelsToTwips(canvas.height()))));
  canvas_->move(px(at.x()), px(at.y()));
  // The scrollable extent is the canvas where it lies.
  scrollContent_->resize(qMax(canvas_->x() + canvas.width(), resizer_->viewport()->width()),
                         qMax(canvas_->y() + canvas.height(), resizer_->viewport()->height()));
}

void FrmBill_BillForm::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layOut();
}

void FrmBill_BillForm::closeEvent(QCloseEvent *event) {
  // A bill that shows a stored record asks before its changes go, as the
  // navigation does; so does a new bill whose template is going away (it
  // could not be saved later), and one the clerk tried to save in vain
  // (refused, cancelled). A failed save keeps the window open.
  if (!unloaded_ && (batchPrt_ || saveFailed_ || data::closingWithTemplate(this)) && setUp_) {
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
      commitInput();
    if (isModified() && ui::ask(QStringLiteral("数据已修改,是否保存？")) && !Save()) {
      event->ignore();
      return;
    }
  }
  Form_Unload();
  if (events_)
    events_->giveStatusBack();
  QWidget::closeEvent(event);
}

void FrmBill_BillForm::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    MyShow();
}

} // namespace tq::bill
