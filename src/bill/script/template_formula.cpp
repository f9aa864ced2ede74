#include "bill/script/template_formula.h"

#include "bill/script/element_value.h"
#include "bill/script/script_host.h"
#include "elements/amount_date/date_value.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/element_registry.h"
#include "elements/grid/col_style.h"
#include "elements/grid/sgrid.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>

#include <optional>
#include <utility>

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
        breaksLine(name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))), global(name) {}
  As as;
  QString name, variable, controlName;
  bool date, textField, markBreaks, breaksLine;
  QPointer<QObject> element;
  quint64 pass = 0; // the evaluation that found element
  // Set once element takes another name (while it is watched).
  struct NameWatch {
    NameWatch() = default;
    NameWatch(NameWatch &&o) noexcept
        : connection(std::exchange(o.connection, {})), renamed(std::move(o.renamed)) {}
    NameWatch &operator=(NameWatch &&) = delete;
    ~NameWatch() { QObject::disconnect(connection); }
    void watch(QObject *o) {
      QObject::disconnect(connection);
      renamed = std::make_shared<bool>(false);
      connection = QObject::connect(o, &QObject::objectNameChanged, [flag = renamed] { *flag = true; });
    }
    bool holds() const { return connection && !*renamed; }
    QMetaObject::Connection connection;
    std::shared_ptr<bool> renamed;
  } names;
  ElementValue value;
  vbscript::Engine::Global global;
  // A date element's shown texts by its value, for the style and format
  // they were worked out with: a run's bills often carry the same few days.
  struct Shown {
    int style = 0;
    QString format;
    QHash<QString, QString> texts;
  };
  std::optional<Shown> shown;
  // A grid's cell variables, row by row, for the rows and columns they were
  // named for.
  struct Cell {
    explicit Cell(const QString &name)
        : name(name), variable(QLatin1Char('[') + name + QLatin1Char(']')), global(name) {}
    QString name, variable;
    vbscript::Engine::Global global;
  };
  std::vector<Cell> cells;
  int cellRows = 0, cellCols = 0;
};

struct TemplateFormula::RowKinds::Kept {
  QVector<QPair<QString, vbscript::Value>> values;
  bool rewriteKnown = false;
  QString rewrittenFrom;
  std::vector<std::size_t> emptied;
  QString rewritten;
};

TemplateFormula::RowKinds::RowKinds(const QList<ElementRow> &rows) : RowKinds(rows, true) {}

TemplateFormula::RowKinds::RowKinds(const QList<ElementRow> &rows, bool watched)
    : watched_(watched), kept_(std::make_unique<Kept>()) {
  parts_.reserve(std::size_t(rows.size()));
  for (const ElementRow &row : rows) {
    const Part &part = parts_.emplace_back(row);
    namesBreakLines_ |= part.as != As::None && part.breaksLine;
  }
}

TemplateFormula::RowKinds::~RowKinds() = default;
TemplateFormula::RowKinds::RowKinds(RowKinds &&) noexcept = default;
TemplateFormula::RowKinds &TemplateFormula::RowKinds::operator=(RowKinds &&) noexcept = default;

namespace {

using Part = TemplateFormula::RowKinds::Part;
using Kept = TemplateFormula::RowKinds::Kept;

// The row's element: the one found before while it lives under its control
// name, else the lookup's. A watched element tells when it takes another
// name; within one evaluation (pass) an element found stays the row's while
// it lives: nothing renames a live element, and a script that rebuilds the
// elements deletes the old ones.
QObject *elementOf(Part &part, const TemplateFormula::ElementLookup &element, bool watched,
                   quint64 pass = 0) {
  if (part.element && ((watched && part.names.holds()) || (pass != 0 && part.pass == pass)))
    return part.element;
  part.pass = pass;
  if (part.element && part.element->objectName() == part.controlName) {
    if (watched)
      part.names.watch(part.element);
    return part.element;
  }
  QObject *o = element(part.name);
  part.element = o;
  if (watched && o)
    part.names.watch(o);
  return o;
}

// A new pass for each evaluation.
quint64 nextPass() {
  static quint64 passes = 0;
  return ++passes;
}

// What an element's variable starts from: its value; for a date element
// the date it shows (with the time of day only where it shows one), not
// the running clock behind it.
QString valueOf(Part &part, const QObject *o) {
  QString value = part.value.read(o);
  if (!part.date)
    return value;
  int style = 0;
  QString format;
  if (o->metaObject() == &SDateBox::staticMetaObject) {
    const auto *box = static_cast<const SDateBox *>(o);
    style = box->DateStyle();
    format = box->FormatStr();
  } else {
    style = o->property("DateStyle").toInt();
    format = o->property("FormatStr").toString();
  }
  if (!part.shown || part.shown->style != style || part.shown->format != format)
    part.shown = Part::Shown{style, format, {}};
  QHash<QString, QString> &texts = part.shown->texts;
  if (const auto it = texts.constFind(value); it != texts.cend())
    return *it;
  constexpr qsizetype kShownTexts = 512;
  if (texts.size() >= kShownTexts)
    texts.clear();
  const QString shown = datevalue::keptText(value, style, format).value_or(value);
  return *texts.insert(value, shown);
}

QString valueOf(const ElementRow &row, const QObject *o) {
  Part part(row);
  return valueOf(part, o);
}

QString cellName(const QString &name, int r, int c) {
  return QStringLiteral("%1.(%2,%3)").arg(name).arg(r).arg(c);
}

// The grid's cell variables, named once for its rows and columns.
std::vector<Part::Cell> &cellsOf(Part &part, int rows, int cols) {
  rows = qMax(rows, 0);
  cols = qMax(cols, 0);
  if (part.cellRows != rows || part.cellCols != cols) {
    part.cells.clear();
    part.cells.reserve(std::size_t(rows) * std::size_t(cols));
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c)
        part.cells.emplace_back(cellName(part.name, r, c));
    part.cellRows = rows;
    part.cellCols = cols;
  }
  return part.cells;
}

// The assignment lines as text and what they assign, for the texts the
// formula shows or runs as written.
struct WrittenLines {
  TemplateFormula::Text &out;
  void text(const QString &name, const QString &value) {
    out.assigned.append({name, value, false});
    ++out.prefixLines;
  }
  void number(const QString &name, const QString &value) {
    out.assigned.append({name, value, true});
    ++out.prefixLines;
  }
};

// The assignment lines as the values they give, handed to the engine
// without being written out; the room of the last evaluation's lines is
// taken again, line by line.
struct ValueLines {
  QVector<QPair<QString, vbscript::Value>> &values;
  qsizetype lines = 0;
  void text(const QString &name, const QString &value) { put(name, vbscript::Value(value)); }
  void number(const QString &name, const QString &value) {
    static const vbscript::Value zero = vbscript::numberLiteral(u"0");
    put(name, value.size() == 1 && value.at(0) == u'0' ? zero : vbscript::numberLiteral(value));
  }
  void put(const QString &name, vbscript::Value value) {
    if (lines < values.size()) {
      QPair<QString, vbscript::Value> &line = values[lines];
      if (!line.first.isSharedWith(name))
        line.first = name;
      line.second = std::move(value);
    } else {
      values.append({name, std::move(value)});
    }
    ++lines;
  }
  // Lets go of the lines the last evaluation had beyond these.
  void end() { values.resize(lines); }
};

QString prefixText(const TemplateFormula::Text &text) {
  QString out;
  for (const TemplateFormula::Assigned &a : text.assigned)
    out += QLatin1Char('[') + a.name + QStringLiteral("]=") +
           (a.number ? a.value : vbscript::stringLiteral(a.value)) + QLatin1Char('\n');
  return out;
}

// One line of a text: a text value is taken as exactly that text, its line
// break pairs as the marker.
template <typename Lines>
void textLine(Lines &out, const QString &name, const QString &value, bool markLineBreaks) {
  // Most values hold no line break; looking for one character is cheap.
  if (!markLineBreaks || !value.contains(QLatin1Char('\r'))) {
    out.text(name, value);
    return;
  }
  QString v = value;
  v.replace(QStringLiteral("\r\n"), TemplateFormula::lineBreakMarker());
  out.text(name, v);
}

template <typename Lines> void numberLine(Lines &out, const QString &name, const QString &value) {
  if (value.isEmpty()) {
    out.number(name, QStringLiteral("0"));
    return;
  }
  // Full-width digits are the number the field shows, and so is a number
  // with blanks or line breaks around it (an older row's "4" and Enter).
  if (const QString number = halfWidthNumber(value).trimmed(); TemplateFormula::isPlainNumber(number))
    out.number(name, number);
  else
    textLine(out, name, value, true);
}

// How the cells of one grid column are written; As::None for a column of
// no class.
struct ColumnAs {
  As as = As::None;
  bool amount = false;
};
std::vector<ColumnAs> columnsOf(const SGrid &grid) {
  const int cols = qMax(grid.Cols(), 0);
  std::vector<ColumnAs> out(std::size_t(cols) + 1);
  const grid::ColStyle style(grid.ColStyle());
  for (int c = 1; c <= cols; ++c) {
    const QString cls = grid.CellClass(c);
    if (cls == grid::kTypeEditBox) {
      const auto code = style.find(c, QStringLiteral("15"));
      out[std::size_t(c)].as = (code && *code == QStringLiteral("0")) ? As::Text : As::Number;
    } else if (cls == grid::kTypeDropDown) {
      out[std::size_t(c)].as = As::Text;
    } else if (cls == grid::kTypeAmount) {
      out[std::size_t(c)] = {As::Number, true};
    }
  }
  return out;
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

// The formula as the empty text fields rewrite it, in the order they came:
// each reads as 0 in expressions, while "[name]=" stays the variable, so
// that assigning to it still reaches the element.
QString rewrittenFor(const QString &formula, const std::vector<Part> &parts,
                     const std::vector<std::size_t> &emptied) {
  QString out = formula;
  for (const std::size_t i : emptied) {
    const Part &part = parts[i];
    const QString marked = QLatin1Char('[') + part.name + QStringLiteral("~]");
    out.replace(part.variable, marked);
    out.replace(QStringLiteral("~]="), QStringLiteral("]="));
    out.replace(marked, QStringLiteral("0"));
  }
  return out;
}

// Writes the lines of every taking-part element and returns the formula as
// the empty text fields rewrite it (kept, when given, remembers the last
// rewriting: the same fields stay empty record after record).
template <typename Lines>
QString collectInto(Lines &out, const QString &formula, std::vector<Part> &parts,
                    const TemplateFormula::ElementLookup &element, Kept *kept, bool watched,
                    quint64 pass = 0) {
  std::vector<std::size_t> emptied;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Part &part = parts[i];
    if (part.as == As::None)
      continue;
    QObject *o = elementOf(part, element, watched, pass);
    if (!o)
      continue;
    if (part.as == As::Grid) {
      const auto *grid = qobject_cast<const SGrid *>(o);
      if (!grid)
        continue;
      const std::vector<ColumnAs> columns = columnsOf(*grid);
      const int rows = grid->Rows(), cols = int(columns.size()) - 1;
      const std::vector<Part::Cell> &cells = cellsOf(part, rows, cols);
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
          const ColumnAs &column = columns[std::size_t(c)];
          if (column.as == As::None)
            continue;
          const QString &name = cells[std::size_t(r - 1) * std::size_t(cols) + std::size_t(c - 1)].name;
          const QString value = grid->CellValue(r, c);
          if (column.as == As::Text)
            textLine(out, name, value, true);
          else
            numberLine(out, name, column.amount ? amountCellValue(value) : value);
        }
      }
      continue;
    }
    const QString value = valueOf(part, o);
    if (part.as == As::Text)
      textLine(out, part.name, value, part.markBreaks);
    else
      numberLine(out, part.name, value);
    if (value.isEmpty() && part.textField)
      emptied.push_back(i);
  }
  if (emptied.empty())
    return formula;
  if (!kept)
    return rewrittenFor(formula, parts, emptied);
  if (!kept->rewriteKnown || kept->emptied != emptied || kept->rewrittenFrom != formula) {
    kept->rewritten = rewrittenFor(formula, parts, emptied);
    kept->rewrittenFrom = formula;
    kept->emptied = std::move(emptied);
    kept->rewriteKnown = true;
  }
  return kept->rewritten;
}

TemplateFormula::Text collectAs(const QString &formula, std::vector<Part> &parts,
                                const TemplateFormula::ElementLookup &element, bool watched) {
  TemplateFormula::Text out;
  out.assigned.reserve(qsizetype(parts.size()));
  WrittenLines lines{out};
  out.formula = collectInto(lines, formula, parts, element, nullptr, watched);
  return out;
}

} // namespace

bool TemplateFormula::isPlainNumber(const QString &value) {
  // The pattern's own alphabet is read by hand; anything else (and a
  // value ending in a line feed, which "$" lets through) by the pattern.
  bool digits = false, point = false, plain = !value.isEmpty();
  for (qsizetype i = 0; plain && i < value.size(); ++i) {
    const char16_t c = value.at(i).unicode();
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if (c == u'.' && !point)
      point = true;
    else if (!(c == u'-' && i == 0))
      plain = false;
  }
  if (plain)
    return digits;
  static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  return re.match(value).hasMatch();
}

TemplateFormula::Text TemplateFormula::build(const QString &formula, const QList<ElementRow> &rows,
                                             const ElementLookup &element) {
  Text out = collect(formula, rows, element);
  out.prefix = prefixText(out);
  return out;
}

TemplateFormula::Text TemplateFormula::collect(const QString &formula, const QList<ElementRow> &rows,
                                               const ElementLookup &element) {
  RowKinds kinds(rows, false);
  return collectAs(formula, kinds.parts_, element, false);
}

QString TemplateFormula::evaluate(vbscript::Engine &engine, const QString &formula,
                                  const QList<ElementRow> &rows, const ElementLookup &element,
                                  ErrorLines lines, WriteBack writeBack) {
  if (formula.isEmpty())
    return {};
  RowKinds kinds(rows, false);
  return evaluate(engine, formula, rows, kinds, element, lines, writeBack);
}

QString TemplateFormula::evaluate(vbscript::Engine &engine, const QString &formula,
                                  const QList<ElementRow> &rows, RowKinds &rowKinds,
                                  const ElementLookup &element, ErrorLines lines, WriteBack writeBack) {
  if (formula.isEmpty())
    return {};
  if (rowKinds.parts_.size() != std::size_t(rows.size()))
    rowKinds = RowKinds(rows, rowKinds.watched_);
  std::vector<Part> &parts = rowKinds.parts_;
  const bool watched = rowKinds.watched_;
  const quint64 pass = nextPass();
  // What each variable holds before the formula runs, to tell the values it
  // computed from those it only carried.
  QHash<QString, QString> before;
  if (writeBack == WriteBack::Computed) {
    const Text text = collectAs(formula, parts, element, watched);
    if (!engine.addCode(prefixText(text)))
      return errorText(engine, 0);
    const auto keep = [&](const QString &var) {
      bool ok = true;
      const QString v = engine.evalText(var, &ok);
      if (ok)
        before.insert(var, v);
    };
    for (Part &part : parts) {
      QObject *o = part.as != As::None ? elementOf(part, element, watched) : nullptr;
      if (!o)
        continue;
      if (part.as != As::Grid) {
        keep(part.variable);
        continue;
      }
      if (const auto *grid = qobject_cast<const SGrid *>(o)) {
        const std::vector<ColumnAs> columns = columnsOf(*grid);
        const int rows = grid->Rows(), cols = int(columns.size()) - 1;
        const std::vector<Part::Cell> &cells = cellsOf(part, rows, cols);
        for (int r = 1; r <= rows; ++r)
          for (int c = 1; c <= cols; ++c)
            if (columns[std::size_t(c)].as != As::None)
              keep(cells[std::size_t(r - 1) * std::size_t(cols) + std::size_t(c - 1)].variable);
      }
    }
    if (!engine.addCode(text.formula))
      return errorText(engine, 0);
  } else if (rowKinds.namesBreakLines_) {
    // A name that would break its line goes in written, as it always did.
    const Text text = collectAs(formula, parts, element, watched);
    if (!engine.addCode(prefixText(text) + text.formula))
      return errorText(engine, lines == ErrorLines::InFormula ? text.prefixLines : 0);
  } else {
    Kept &kept = *rowKinds.kept_;
    ValueLines values{kept.values};
    const QString text = collectInto(values, formula, parts, element, &kept, watched, pass);
    values.end();
    if (!engine.assignThenAddCode(kept.values, text))
      return errorText(engine, lines == ErrorLines::InFormula ? int(kept.values.size()) : 0);
  }
  // The text a variable comes back with; nullopt when the formula left it
  // as it went in (in Computed mode) or it cannot be read (error set).
  bool failed = false;
  const auto result = [&](const QString &var, vbscript::Engine::Global &global) -> std::optional<QString> {
    bool ok = true;
    const QString raw = engine.globalText(global, &ok);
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
    QObject *o = elementOf(part, element, watched, pass);
    if (!o)
      continue;
    if (part.as == As::Grid) {
      auto *grid = qobject_cast<SGrid *>(o);
      if (!grid)
        continue;
      const std::vector<ColumnAs> columns = columnsOf(*grid);
      const int rows = grid->Rows(), cols = int(columns.size()) - 1;
      std::vector<Part::Cell> &cells = cellsOf(part, rows, cols);
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
          if (columns[std::size_t(c)].as == As::None)
            continue; // not written, so nothing to read back
          Part::Cell &cell = cells[std::size_t(r - 1) * std::size_t(cols) + std::size_t(c - 1)];
          const auto v = result(cell.variable, cell.global);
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
    const auto v = result(part.variable, part.global);
    if (failed)
      return errorText(engine, 0);
    if (v && *v != part.value.read(o))
      part.value.write(o, *v);
  }
  return {};
}

bool TemplateFormula::run(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                          const ElementLookup &element, ErrorLines lines) {
  RowKinds kinds(rows, false);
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
