/*
 * Prints one template for many records by refilling a single set of live elements. readTemplateRow
 * supplies the header that sizing, formula and background use, and AddCtl builds the elements on
 * the canvas. Then, for each record, FillRowValues moves the values from records_ into the
 * elements, RunFormula computes over them and DrawPrt lays them out as a page. Lookups by name and
 * the match of fields to elements are cached between records; AddCtl drops these caches when it
 * reads the rows again.
 */
#include "bill/continuous/continuous_print.h"

#include "bill/bill_canvas.h"
#include "bill/script/script_host.h"
#include "bill/script/template_formula.h"
#include "data/names.h"
#include "elements/element_registry.h"
#include "elements/grid/sgrid.h"
#include "elements/picture_code/codes/qr_ahead.h"
#include "elements/picture_code/s_code.h"
#include "elements/row_elements.h"
#include "elements/row_values.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "print/composition/element_layout.h"
#include "print/preview/current_printer.h"
#include "print/settings/paper_form_helpers.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QMetaObject>
#include <QMetaProperty>

#include <algorithm>
#include <limits>

namespace tq::bill {

namespace {

// A record's value as an element takes it: numbers in plain decimals (never
// in exponent form), everything else as stored.
QString valueText(const QVariant &v) {
  if (v.isNull())
    return QString();
  // The shortest form that reads back as the same number, with a decimal point and no group
  // separators: 0.1 gives "0.1", and 1e20 a 1 followed by twenty zeros.
  if (v.typeId() == QMetaType::Double)
    return QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
  return v.toString();
}

// A row whose TAB is no integer sorts behind all the numbered ones.
qint64 tabOf(const ElementRow &row) {
  const auto tab = rowvalue::integer(row.value(QStringLiteral("TAB")));
  return tab ? *tab : std::numeric_limits<qint64>::max();
}

} // namespace

ContinuousPrint::ContinuousPrint(db::Database &db, const QString &templateName, const QString &mode,
                                 QObject *parent)
    : QObject(parent), db_(db), templateName_(templateName), mode_(mode),
      canvas_(std::make_unique<BillCanvas>()), printer_(&CurrentPrinter::instance()) {
  canvas_->setObjectName(QStringLiteral("BackPic"));
  // The host gets the address of the same flag that scripts reach as the CancelCode property.
  host_ = std::make_unique<ScriptHost>(this, &cancelCode_);
  // Asked once: a font installed later is not noticed by this object.
  sysFont_ = QFontDatabase::families().contains(QStringLiteral("MingLiU"));
}

// The elements go before the canvas they were built on, and both before the script host. Left to
// the member order, the host would be destroyed first.
ContinuousPrint::~ContinuousPrint() {
  elements_.reset();
  canvas_.reset();
}

QString ContinuousPrint::recordTable() const {
  return (mode_ == QStringLiteral("批量套打") ? data::tbl::BatchPrefix : data::tbl::QueryPrefix) +
         templateName_;
}

bool ContinuousPrint::readTemplateRow() {
  // Loaded into a local first, so a template that is gone leaves the previous header in place.
  const auto header = data::TemplateHeader::load(db_, templateName_);
  if (!header)
    return false;
  header_ = *header;
  return true;
}

// A blank page 210 mm wide at 100 percent gives 210 × 15 × 4 = 12600 twips, which LoadBackPic
// turns into 840 pixels.
QSize ContinuousPrint::canvasTwips(const data::TemplateHeader &h) {
  const double zoom = h.backgroundZoom / 100;
  constexpr double kTwipsPerPixel = 15;
  constexpr double kBlankPixelsPerMm = 4;
  const double w = h.blankBackground ? h.pageWidth * kTwipsPerPixel * kBlankPixelsPerMm * zoom
                                     : h.pixelWidth * kTwipsPerPixel * zoom;
  const double ht = h.blankBackground ? h.pageHeight * kTwipsPerPixel * kBlankPixelsPerMm * zoom
                                      : h.pixelHeight * kTwipsPerPixel * zoom;
  return QSize(qMax(0, int(roundHalfEven(w))), qMax(0, int(roundHalfEven(ht))));
}

void ContinuousPrint::LoadBackPic() {
  const QSize twips = canvasTwips(header_);
  // The background is stretched over whole pixels, the remainder dropped.
  canvas_->showBackground(header_, QSize(twips.width() / 15, twips.height() / 15));
}

void ContinuousPrint::AddCtl() {
  // The element set is released first; then whatever named controls are still direct children of
  // the canvas are deleted, newest first.
  elements_.reset();
  const QList<QWidget *> children = canvas_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
  for (auto it = children.crbegin(); it != children.crend(); ++it)
    if ((*it)->objectName().contains(QStringLiteral("_Name")))
      delete *it;
  rows_.clear();
  found_.clear();
  formulaKinds_.reset();
  // Needed even when the records keep their fields: the fills were matched against the old rows,
  // and FillRowValues would otherwise go on using them.
  fillsKnown_ = false;
  // A failed read leaves rows_ empty, so the run goes on without elements rather than with the old
  // ones.
  if (const auto rows = readElementRows(db_, templateName_))
    rows_ = *rows;
  // Stable, so rows with equal TAB keep the order they were read in.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const ElementRow &a, const ElementRow &b) { return tabOf(a) < tabOf(b); });

  elements_ = std::make_unique<RowElements>(canvas_.get(), nullptr);
  elements_->status = 1;
  // A run remembers nothing and numbers nothing: each record brings its own
  // values. A picture's file is taken as stored; a missing one prints none.
  elements_->rememberedValues = false;
  elements_->fileExists = [](const QString &) { return true; };
  elements_->missingPicture = [] {};
  elements_->AddCtl(rows_);
}

// A remembered element counts only while it is alive and still bears its control name; otherwise
// it is looked up again. Misses are not remembered, so an element that appears later is found.
QObject *ContinuousPrint::element(const QString &elementName) const {
  if (!elements_)
    return nullptr;
  const auto it = found_.constFind(elementName);
  if (it != found_.cend() && it->element && it->element->objectName() == it->controlName)
    return it->element;
  QObject *e = elements_->control(elementName);
  if (e)
    found_.insert(elementName, {ElementRegistry::controlNameFor(elementName), e});
  return e;
}

QObject *ContinuousPrint::Controls(const QString &controlName) const {
  if (!elements_)
    return nullptr;
  for (QWidget *c : elements_->controls())
    if (c && c->objectName() == controlName)
      return c;
  return nullptr;
}

void ContinuousPrint::fillPicture(QObject *e, const QString &field, const QVariant &v) {
  if (v.isNull()) {
    // A record without a picture prints none: the element forgets the
    // previous record's file and bytes, not only its drawing.
    if (e->property("Embed").toInt() == 0)
      e->setProperty("FilePath", QString());
    e->setProperty("ImageStream", QByteArray());
    QMetaObject::invokeMethod(e, "Cls");
    return;
  }
  // Embed 0 means the field holds a file path; any other value means the picture's own bytes.
  if (e->property("Embed").toInt() == 0) {
    e->setProperty("FilePath", v.toString());
  } else if (v.typeId() == QMetaType::QByteArray) {
    e->setProperty("ImageStream", v.toByteArray());
  } else {
    // The record brought no bytes: read them from the record table the
    // query window lists, by the record's own ID.
    QByteArray bytes;
    const QString table = recordTable();
    const QVariant id = records_.value(data::col::ID);
    // Table and field names cannot be bound as parameters, so the table name is checked and both
    // are quoted, while the ID is bound. With a null ID or an invalid name the bytes stay empty
    // and clear the previous record's picture.
    if (!id.isNull() && db::isValidName(table))
      bytes = db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(db::quoteName(field), db::quoteName(table), db::quoteName(data::col::ID)),
                         {id})
                  .toByteArray();
    e->setProperty("ImageStream", bytes);
  }
  QMetaObject::invokeMethod(e, "Refresh");
}

// Keeps the element in the fill itself, which spares the lookup by name for each record. It may
// store and return null.
QObject *ContinuousPrint::fillElement(FieldFill &fill) const {
  if (fill.element && fill.element->objectName() == fill.controlName)
    return fill.element;
  fill.element = element(fill.field);
  return fill.element;
}

void ContinuousPrint::FillRowValues() {
  using As = FieldFill::As;
  // The match of fields to rows is rebuilt only after AddCtl or when the records' fields differ
  // from those it was made for. fills_ and fillColumns_ grow together, so index k means the same
  // field in both, and in fillValues_ below.
  if (!fillsKnown_ || fillsFor_ != records_.fields()) {
    fills_.clear();
    fillColumns_.clear();
    const QStringList &fields = records_.fields();
    for (qsizetype c = 0; c < fields.size(); ++c) {
      const QString &field = fields[c];
      // Names must match exactly, and of several rows with the same name the first decides the
      // kind.
      const auto row =
          std::find_if(rows_.cbegin(), rows_.cend(), [&](const ElementRow &r) { return r.name() == field; });
      if (row == rows_.cend()) // ID and the bill-management columns are no elements
        continue;
      FieldFill fill;
      fill.field = field;
      fill.kind = row->kind();
      fill.controlName = ElementRegistry::controlNameFor(field);
      if (fill.kind == QStringLiteral("图片"))
        fill.as = As::Picture;
      else if (fill.kind == QStringLiteral("表格"))
        fill.as = As::Grid;
      else if (rowvalue::isKind(fill.kind) && !rowvalue::isLine(fill.kind) &&
               !rowvalue::isRectangle(fill.kind) && !rowvalue::isButton(fill.kind))
        fill.as = As::Value;
      else
        continue; // a line, a rectangle or a button takes no value
      fills_.append(fill);
      fillColumns_.push_back(c);
    }
    fillsFor_ = fields;
    fillsKnown_ = true;
  }
  // The record's values in one walk along it, in the order of the fields.
  fillValues_.resize(fillColumns_.size());
  // fillValues_ must already have the size of fillColumns_, since values are written through the
  // bare pointer.
  records_.values(fillColumns_.data(), qsizetype(fillColumns_.size()), fillValues_.data());
  for (qsizetype k = 0; k < fills_.size(); ++k) {
    FieldFill &fill = fills_[k];
    QObject *e = fillElement(fill);
    if (!e)
      continue;
    const QVariant &v = fillValues_[std::size_t(k)];
    switch (fill.as) {
    case As::Picture:
      fillPicture(e, fill.field, v);
      break;
    case As::Grid:
      // A stored record's empty cells print empty, not the columns' presets
      // nor the last record's cells: the grid is emptied, then filled.
      if (auto *grid = qobject_cast<SGrid *>(e))
        grid->setFillsPresets(false);
      e->setProperty("GridValue", QString());
      e->setProperty("GridValue", valueText(v));
      QMetaObject::invokeMethod(e, "Refresh");
      break;
    case As::Value: {
      const QMetaObject *meta = e->metaObject();
      // Setter and property index belong to a class, so they are looked up again only when the
      // element's class has changed, for instance after a script replaced it.
      if (meta != fill.meta) {
        fill.meta = meta;
        fill.setter = rowvalue::valueSetter(meta);
        fill.valueIndex = meta->indexOfProperty("Value");
      }
      // The fastest route first: the known setter, then the property by index, then by name. On a
      // class without a Value property the last only adds a dynamic property.
      if (fill.setter)
        fill.setter(e, valueText(v));
      else if (fill.valueIndex >= 0)
        meta->property(fill.valueIndex).write(e, valueText(v));
      else
        e->setProperty("Value", valueText(v));
      break;
    }
    case As::Nothing:
      break;
    }
  }
}

// Works from the fills FillRowValues made, so that must have run for the current rows and fields.
// codeFills_, codeColumns_ and codeValues_ share one index: with code elements at fills 2 and 5,
// codeValues_[1] is the value for fill 5.
void ContinuousPrint::offerCodes(const std::vector<std::pair<int, int>> &records,
                                 std::vector<QrAhead::Offer> &offers) {
  using As = FieldFill::As;
  codeColumns_.clear();
  codeFills_.clear();
  for (qsizetype k = 0; k < fills_.size(); ++k) {
    FieldFill &fill = fills_[k];
    if (fill.as != As::Value)
      continue;
    // Only the element the record fills: one the formula or the code fills
    // simply finds no symbol made for it.
    const auto *code = qobject_cast<const SCode *>(fillElement(fill));
    if (code && code->CodeType() == 0) {
      codeColumns_.push_back(fillColumns_[std::size_t(k)]);
      codeFills_.push_back(k);
    }
  }
  if (codeFills_.empty())
    return;
  codeValues_.resize(codeColumns_.size());
  for (const auto &[position, tag] : records) {
    records_.valuesAt(position, codeColumns_.data(), qsizetype(codeColumns_.size()), codeValues_.data());
    for (std::size_t j = 0; j < codeFills_.size(); ++j) {
      // The static_cast rests on the loop above, which kept only fills whose element passed the
      // qobject_cast. A value that yields no request offers nothing.
      const auto *code = static_cast<const SCode *>(fills_[codeFills_[j]].element.data());
      if (const std::optional<QrRequest> request = code->qrRequest(valueText(codeValues_[j])))
        offers.push_back({*request, tag});
    }
  }
}

void ContinuousPrint::RunFormula() {
  // Worked out once after AddCtl and reused for each record, as it depends on the rows alone.
  if (!formulaKinds_)
    formulaKinds_ = std::make_shared<TemplateFormula::RowKinds>(rows_);
  // Held while the formula runs: its code may call AddCtl, which lets go
  // of the kinds for the rows it reads afresh.
  const std::shared_ptr<TemplateFormula::RowKinds> kinds = formulaKinds_;
  TemplateFormula::run(
      host_->engine(), header_.formula, rows_, *kinds, [this](const QString &name) { return element(name); },
      TemplateFormula::ErrorLines::InScript);
}

bool ContinuousPrint::MyCode(const QVariant &F, const QVariant &s) {
  return host_->MyCode(F.toString(), s.toString());
}

// The layout is made anew for each page, so no setting carries over. The rows go in by ascending
// TAB, and the elements are read as they stand now, after filling, formula and code.
void ContinuousPrint::DrawPrt(PreviewEngine &engine, std::int32_t pageNum) {
  ElementLayout layout;
  layout.pageNum = pageNum;
  layout.gridDigitsByWidth = true;
  layout.sysFont = sysFont_;
  layout.layOutPage(rows_, engine, [this](const QString &name) { return element(name); });
}

// Asks the printer last given to usePrinter, or the program's current one if none was.
int ContinuousPrint::NumberPrt(const QString &StrPrt) const {
  return PaperFormHelpers::NumberPrt(StrPrt, *printer_);
}

bool ContinuousPrint::SysFont() const {
  return sysFont_;
}

} // namespace tq::bill
