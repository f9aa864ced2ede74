#include "bill/script/template_formula.h"

#include "bill/script/script_host.h"
#include "elements/amount_date/date_value.h"
#include "elements/element_registry.h"
#include "elements/grid/col_style.h"
#include "elements/grid/sgrid.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>

#include <optional>

namespace tq::bill {

namespace {

enum class As { None, Text, Number, Grid };

int mt1(const ElementRow &row) {
  bool ok = false;
  const int v = row.value(QStringLiteral("MT1")).toString().trimmed().toInt(&ok);
  return ok ? v : -1;
}

// How a row's element is written into the script.
As writtenAs(const ElementRow &row) {
  const QString kind = row.kind();
  const int category = mt1(row);
  if (kind == QStringLiteral("标签"))
    return (category == 0 || category == 13) ? As::Text : As::Number;
  if (kind == QStringLiteral("编辑框"))
    return (category == 0 || category == 10 || category == 13) ? As::Text : As::Number;
  if (kind == QStringLiteral("日期") || kind == QStringLiteral("下拉框") ||
      kind == QStringLiteral("检查框") || kind == QStringLiteral("二维码"))
    return As::Text;
  if (kind == QStringLiteral("金额明细"))
    return As::Number;
  if (kind == QStringLiteral("间隔框"))
    return category != 0 ? As::Text : As::Number;
  if (kind == QStringLiteral("表格"))
    return As::Grid;
  return As::None;
}

bool takesPart(const ElementRow &row) {
  // A "]" would end the bracketed name early and let the rest of the name
  // stand as script text.
  return writtenAs(row) != As::None && !row.name().isEmpty() && !row.name().contains(QLatin1Char(']'));
}

bool isTextCategoryField(const ElementRow &row) {
  const int category = mt1(row);
  return row.kind() == QStringLiteral("编辑框") && (category == 0 || category == 10 || category == 13);
}

} // namespace

struct TemplateFormula::RowKinds::Part {
  explicit Part(const ElementRow &row)
      : as(takesPart(row) ? writtenAs(row) : As::None), name(row.name()),
        variable(QLatin1Char('[') + name + QLatin1Char(']')),
        controlName(ElementRegistry::controlNameFor(name)), date(row.kind() == QStringLiteral("日期")),
        textField(isTextCategoryField(row)), markBreaks(row.kind() != QStringLiteral("间隔框")),
        global(name) {}
  As as;
  QString name, variable, controlName;
  bool date, textField, markBreaks;
  QPointer<QObject> element;
  const QMetaObject *meta = nullptr;
  int valueIndex = -1;
  vbscript::Engine::Global global;
  // A date element's last value and the date it showed: a run's bills
  // often carry the same day.
  struct Shown {
    QString value, format, text;
    int style = 0;
  };
  std::optional<Shown> shown;
};

TemplateFormula::RowKinds::RowKinds(const QList<ElementRow> &rows) {
  parts_.reserve(std::size_t(rows.size()));
  for (const ElementRow &row : rows)
    parts_.emplace_back(row);
}

TemplateFormula::RowKinds::~RowKinds() = default;
TemplateFormula::RowKinds::RowKinds(RowKinds &&) noexcept = default;
TemplateFormula::RowKinds &TemplateFormula::RowKinds::operator=(RowKinds &&) noexcept = default;

namespace {

using Part = TemplateFormula::RowKinds::Part;

// The row's element: the one found before while it lives under its control
// name, else the lookup's.
QObject *elementOf(Part &part, const TemplateFormula::ElementLookup &element) {
  if (part.element && part.element->objectName() == part.controlName)
    return part.element;
  QObject *o = element(part.name);
  part.element = o;
  return o;
}

// The element's Value, its member found once for the element's class.
QString currentValue(Part &part, const QObject *o) {
  const QMetaObject *meta = o->metaObject();
  if (meta != part.meta) {
    part.meta = meta;
    part.valueIndex = meta->indexOfProperty("Value");
  }
  return (part.valueIndex >= 0 ? meta->property(part.valueIndex).read(o) : o->property("Value")).toString();
}

void setValue(Part &part, QObject *o, const QString &value) {
  const QMetaObject *meta = o->metaObject();
  if (meta == part.meta && part.valueIndex >= 0)
    meta->property(part.valueIndex).write(o, value);
  else
    o->setProperty("Value", value);
}

// What an element's variable starts from: its value; for a date element
// the date it shows (with the time of day only where it shows one), not
// the running clock behind it.
QString valueOf(Part &part, const QObject *o) {
  const QString value = currentValue(part, o);
  if (!part.date)
    return value;
  const int style = o->property("DateStyle").toInt();
  const QString format = o->property("FormatStr").toString();
  if (!part.shown || part.shown->value != value || part.shown->style != style || part.shown->format != format)
    part.shown = Part::Shown{value, format, datevalue::keptText(value, style, format).value_or(value), style};
  return part.shown->text;
}

QString valueOf(const ElementRow &row, const QObject *o) {
  Part part(row);
  return valueOf(part, o);
}

QString variable(const QString &name) {
  return QLatin1Char('[') + name + QLatin1Char(']');
}

QString cellName(const QString &name, int r, int c) {
  return QStringLiteral("%1.(%2,%3)").arg(name).arg(r).arg(c);
}

QString cellVariable(const QString &name, int r, int c) {
  return variable(cellName(name, r, c));
}

// One assignment line of the text: a text value is written as a literal
// of exactly that text, a number as it stands.
void addLine(TemplateFormula::Text &out, const QString &name, const QString &value, bool number) {
  out.assigned.append({name, value, number});
  ++out.prefixLines;
}

QString prefixText(const TemplateFormula::Text &text) {
  QString out;
  for (const TemplateFormula::Assigned &a : text.assigned)
    out += QLatin1Char('[') + a.name + QStringLiteral("]=") +
           (a.number ? a.value : vbscript::stringLiteral(a.value)) + QLatin1Char('\n');
  return out;
}

void textLine(TemplateFormula::Text &out, const QString &name, const QString &value, bool markLineBreaks) {
  QString v = value;
  // Most values hold no line break; looking for one character is cheap.
  if (markLineBreaks && v.contains(QLatin1Char('\r')))
    v.replace(QStringLiteral("\r\n"), TemplateFormula::lineBreakMarker());
  addLine(out, name, v, false);
}

void numberLine(TemplateFormula::Text &out, const QString &name, const QString &value) {
  if (value.isEmpty())
    addLine(out, name, QStringLiteral("0"), true);
  else if (TemplateFormula::isPlainNumber(value))
    addLine(out, name, value, true);
  else
    textLine(out, name, value, true);
}

// How a grid cell of column c is written; None for a column of no class.
As cellAs(const SGrid &grid, int c) {
  const QString cls = grid.CellClass(c);
  if (cls == grid::kTypeEditBox) {
    const auto code = grid::ColStyle(grid.ColStyle()).find(c, QStringLiteral("15"));
    return (code && *code == QStringLiteral("0")) ? As::Text : As::Number;
  }
  if (cls == grid::kTypeDropDown)
    return As::Text;
  if (cls == grid::kTypeAmount)
    return As::Number;
  return As::None;
}

QString amountCellValue(const QString &value) {
  bool ok = false;
  const double d = value.trimmed().toDouble(&ok);
  return (value.trimmed().isEmpty() || (ok && d == 0.0)) ? QStringLiteral("0") : value;
}

QString decoded(QString text) {
  if (!text.contains(QLatin1Char('&')))
    return text;
  return text.replace(TemplateFormula::lineBreakMarker(), QStringLiteral("\r\n"));
}

QString errorText(const vbscript::Engine &engine, int lineOffset) {
  const auto &e = engine.error();
  return ScriptHost::formulaErrorText(e.line > lineOffset ? e.line - lineOffset : e.line, e.description);
}

// The variable of one grid cell, split: "明细.(2,3)" -> 明细, 2, 3.
struct CellRef {
  QString grid;
  int row = 0, col = 0;
};
std::optional<CellRef> cellRef(const QString &variable) {
  static const QRegularExpression re(QStringLiteral("^(.*)\\.\\((\\d+),(\\d+)\\)$"));
  const auto m = re.match(variable);
  if (!m.hasMatch())
    return std::nullopt;
  return CellRef{m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()};
}

// The assignment lines and the formula as one text. The values go in
// without their lines being parsed, unless a name would break its line.
bool runWhole(vbscript::Engine &engine, const TemplateFormula::Text &text) {
  QVector<QPair<QString, vbscript::Value>> values;
  values.reserve(text.assigned.size());
  for (const TemplateFormula::Assigned &a : text.assigned) {
    if (a.name.contains(QLatin1Char('\n')) || a.name.contains(QLatin1Char('\r')))
      return engine.addCode(prefixText(text) + text.formula);
    values.append({a.name, a.number ? vbscript::numberLiteral(a.value) : vbscript::Value(a.value)});
  }
  return engine.assignThenAddCode(values, text.formula);
}

} // namespace

bool TemplateFormula::isPlainNumber(const QString &value) {
  static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  return re.match(value).hasMatch();
}

TemplateFormula::Text TemplateFormula::build(const QString &formula, const QList<ElementRow> &rows,
                                             const ElementLookup &element) {
  Text out = collect(formula, rows, element);
  out.prefix = prefixText(out);
  return out;
}

namespace {

TemplateFormula::Text collectAs(const QString &formula, std::vector<Part> &parts,
                                const TemplateFormula::ElementLookup &element) {
  TemplateFormula::Text out;
  out.formula = formula;
  out.assigned.reserve(qsizetype(parts.size()));
  for (Part &part : parts) {
    if (part.as == As::None)
      continue;
    const QString &name = part.name;
    QObject *o = elementOf(part, element);
    if (!o)
      continue;
    if (part.as == As::Grid) {
      const auto *grid = qobject_cast<const SGrid *>(o);
      if (!grid)
        continue;
      for (int r = 1; r <= grid->Rows(); ++r) {
        for (int c = 1; c <= grid->Cols(); ++c) {
          const QString value = grid->CellValue(r, c);
          switch (cellAs(*grid, c)) {
          case As::Text:
            textLine(out, cellName(name, r, c), value, true);
            break;
          case As::Number:
            numberLine(out, cellName(name, r, c),
                       grid->CellClass(c) == grid::kTypeAmount ? amountCellValue(value) : value);
            break;
          default:
            continue;
          }
        }
      }
      continue;
    }
    const QString value = valueOf(part, o);
    if (part.as == As::Text)
      textLine(out, name, value, part.markBreaks);
    else
      numberLine(out, name, value);
    if (value.isEmpty() && part.textField) {
      // An empty text field reads as 0 in expressions; "[name]=" stays the
      // variable, so that assigning to it still reaches the element.
      const QString marked = QLatin1Char('[') + name + QStringLiteral("~]");
      out.formula.replace(part.variable, marked);
      out.formula.replace(QStringLiteral("~]="), QStringLiteral("]="));
      out.formula.replace(marked, QStringLiteral("0"));
    }
  }
  return out;
}

} // namespace

TemplateFormula::Text TemplateFormula::collect(const QString &formula, const QList<ElementRow> &rows,
                                               const ElementLookup &element) {
  RowKinds kinds(rows);
  return collectAs(formula, kinds.parts_, element);
}

QString TemplateFormula::evaluate(vbscript::Engine &engine, const QString &formula,
                                  const QList<ElementRow> &rows, const ElementLookup &element,
                                  ErrorLines lines, WriteBack writeBack) {
  if (formula.isEmpty())
    return {};
  RowKinds kinds(rows);
  return evaluate(engine, formula, rows, kinds, element, lines, writeBack);
}

QString TemplateFormula::evaluate(vbscript::Engine &engine, const QString &formula,
                                  const QList<ElementRow> &rows, RowKinds &rowKinds,
                                  const ElementLookup &element, ErrorLines lines, WriteBack writeBack) {
  if (formula.isEmpty())
    return {};
  if (rowKinds.parts_.size() != std::size_t(rows.size()))
    rowKinds = RowKinds(rows);
  std::vector<Part> &parts = rowKinds.parts_;
  const Text text = collectAs(formula, parts, element);
  // What each variable holds before the formula runs, to tell the values it
  // computed from those it only carried.
  QHash<QString, QString> before;
  if (writeBack == WriteBack::Computed) {
    if (!engine.addCode(prefixText(text)))
      return errorText(engine, 0);
    const auto keep = [&](const QString &var) {
      bool ok = true;
      const QString v = engine.evalText(var, &ok);
      if (ok)
        before.insert(var, v);
    };
    for (Part &part : parts) {
      QObject *o = part.as != As::None ? elementOf(part, element) : nullptr;
      if (!o)
        continue;
      if (part.as != As::Grid) {
        keep(part.variable);
        continue;
      }
      if (const auto *grid = qobject_cast<const SGrid *>(o))
        for (int r = 1; r <= grid->Rows(); ++r)
          for (int c = 1; c <= grid->Cols(); ++c)
            if (cellAs(*grid, c) != As::None)
              keep(cellVariable(part.name, r, c));
    }
    if (!engine.addCode(text.formula))
      return errorText(engine, 0);
  } else if (!runWhole(engine, text)) {
    return errorText(engine, lines == ErrorLines::InFormula ? text.prefixLines : 0);
  }
  // The text a variable comes back with; nullopt when the formula left it
  // as it went in (in Computed mode) or it cannot be read (error set).
  bool failed = false;
  const auto result = [&](const QString &var, vbscript::Engine::Global *global) -> std::optional<QString> {
    bool ok = true;
    const QString raw = global ? engine.globalText(*global, &ok) : engine.evalText(var, &ok);
    if (!ok) {
      failed = true;
      return std::nullopt;
    }
    if (writeBack == WriteBack::Computed) {
      const auto was = before.constFind(var);
      if (was != before.constEnd() && *was == raw)
        return std::nullopt;
    }
    return decoded(raw);
  };
  for (Part &part : parts) {
    if (part.as == As::None)
      continue;
    QObject *o = elementOf(part, element);
    if (!o)
      continue;
    if (part.as == As::Grid) {
      auto *grid = qobject_cast<SGrid *>(o);
      if (!grid)
        continue;
      for (int r = 1; r <= grid->Rows(); ++r) {
        for (int c = 1; c <= grid->Cols(); ++c) {
          if (cellAs(*grid, c) == As::None)
            continue; // not written, so nothing to read back
          const auto v = result(cellVariable(part.name, r, c), nullptr);
          if (failed)
            return errorText(engine, 0);
          // A cell computed as 0 keeps what it holds.
          if (v && *v != grid->CellValue(r, c) && *v != QStringLiteral("0"))
            grid->setCellValue(r, c, *v);
        }
      }
      grid->Refresh();
      continue;
    }
    const auto v = result(part.variable, &part.global);
    if (failed)
      return errorText(engine, 0);
    if (v && *v != currentValue(part, o))
      setValue(part, o, *v);
  }
  return {};
}

bool TemplateFormula::run(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                          const ElementLookup &element, ErrorLines lines) {
  RowKinds kinds(rows);
  return run(engine, formula, rows, kinds, element, lines);
}

bool TemplateFormula::run(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                          RowKinds &kinds, const ElementLookup &element, ErrorLines lines) {
  const QString error = evaluate(engine, formula, rows, kinds, element, lines);
  if (!error.isEmpty())
    ui::warn(error);
  return error.isEmpty();
}

QHash<QString, QString> TemplateFormula::inputs(const QString &formula, const QList<ElementRow> &rows,
                                                const ElementLookup &element) {
  QHash<QString, QString> out;
  if (formula.isEmpty())
    return out;
  QHash<QString, const ElementRow *> byName;
  for (const ElementRow &row : rows)
    if (takesPart(row))
      byName.insert(row.name(), &row);
  // A bracketed name that begins a line and is followed by "=" is assigned
  // there; every other one is read.
  static const QRegularExpression names(QStringLiteral("\\[([^\\]\\r\\n]+)\\]"));
  static const QRegularExpression assigned(QStringLiteral("^\\s*$"));
  for (auto it = names.globalMatch(formula); it.hasNext();) {
    const auto m = it.next();
    const qsizetype lineStart =
        m.capturedStart() == 0 ? 0 : formula.lastIndexOf(QLatin1Char('\n'), m.capturedStart() - 1) + 1;
    const QString lead = formula.mid(lineStart, m.capturedStart() - lineStart);
    qsizetype after = m.capturedEnd();
    while (after < formula.size() && (formula.at(after) == u' ' || formula.at(after) == u'\t'))
      ++after;
    if (assigned.match(lead).hasMatch() && after < formula.size() && formula.at(after) == u'=')
      continue;
    const QString var = m.captured(1);
    if (out.contains(var))
      continue;
    if (const ElementRow *row = byName.value(var); row && writtenAs(*row) != As::Grid) {
      if (QObject *o = element(var))
        out.insert(var, valueOf(*row, o));
    } else if (const auto cell = cellRef(var)) {
      const ElementRow *grid = byName.value(cell->grid);
      if (auto *g =
              grid && writtenAs(*grid) == As::Grid ? qobject_cast<SGrid *>(element(cell->grid)) : nullptr)
        out.insert(var, g->CellValue(cell->row, cell->col));
    }
  }
  return out;
}

} // namespace tq::bill
