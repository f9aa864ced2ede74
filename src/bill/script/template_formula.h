#pragma once

#include "elements/element_row.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace tq::vbscript {
class Engine;
}

namespace tq::bill {

// The template formula: VBScript that computes element values from others,
// with element values as bracketed variables ("[金额]", a grid cell
// "[明细.(1,2)]"). An evaluation writes every taking-part element's value into
// the script as an assignment line, adds those lines followed by the formula
// to the engine, then reads every variable back into its element where the
// text differs.
//
// Values are written as literals that no value can break out of (quotes
// doubled, line breaks and control characters coded); a line break pair of a
// text still reaches the formula as the marker "&vbCrLf&", which turns back
// into a line break when read back. Names holding "]" cannot be written as a
// variable and never take part.
class TemplateFormula {
public:
  using ElementLookup = std::function<QObject *(const QString &elementName)>;

  // The marker a text's line break pair stands as inside the formula.
  static QString lineBreakMarker() { return QStringLiteral("&vbCrLf&"); }

  // One variable the assignment lines set: its name without brackets and
  // the value, a number as written or the text of a text literal.
  struct Assigned {
    QString name;
    QString value;
    bool number = false;
  };
  struct Text {
    QString prefix;           // the assignment lines, each ended by a line feed
    QList<Assigned> assigned; // what they assign, line by line
    QString formula;          // the formula after the empty-text-field rule
    int prefixLines = 0;
  };
  // Builds the text an evaluation adds, from the elements' current values.
  static Text build(const QString &formula, const QList<ElementRow> &rows, const ElementLookup &element);
  // The same without the assignment lines' text (prefix stays empty).
  static Text collect(const QString &formula, const QList<ElementRow> &rows, const ElementLookup &element);

  // Where the line of a formula error is counted from: the formula's own
  // first line (the bill form), or the first assignment line of the whole
  // script text (continuous printing).
  enum class ErrorLines { InFormula, InScript };

  // Which elements an evaluation writes back: every one whose variable's
  // text differs from its value (a Null number comes back as "0", "5.50" as
  // "5.5"), or only those whose variable the formula itself changed, so
  // that a bill keeps every value the formula did not compute.
  enum class WriteBack { Differing, Computed };

  // How each row takes part in an evaluation, worked out once for rows that
  // stand unchanged: a run evaluates the same rows for every record. With
  // each row it keeps what an evaluation found for it: the element (while
  // it lives under its control name), where its Value member stands and the
  // script variable it comes back in.
  class RowKinds {
  public:
    // The elements found are kept with their rows, each watched for taking
    // another name.
    explicit RowKinds(const QList<ElementRow> &rows);
    ~RowKinds();
    RowKinds(RowKinds &&) noexcept;
    RowKinds &operator=(RowKinds &&) noexcept;

    struct Part;
    // What one evaluation leaves for the next: the values it handed to the
    // engine (their room reused) and the formula as the empty-text-field
    // rule last rewrote it.
    struct Kept;

  private:
    friend class TemplateFormula;
    // For one evaluation: nothing is watched, each element's name is looked
    // at where it is used.
    RowKinds(const QList<ElementRow> &rows, bool watched);
    std::vector<Part> parts_;
    bool watched_ = true;
    // Whether a name of the rows would break its assignment line: such
    // rows go in as written lines.
    bool namesBreakLines_ = false;
    std::unique_ptr<Kept> kept_;
  };

  // One evaluation. Does nothing for an empty formula. On an error it stops
  // and returns "模板公式第<line>行…"; values written back before the error
  // keep their new values. The empty text when it ran through.
  static QString evaluate(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                          const ElementLookup &element, ErrorLines lines = ErrorLines::InFormula,
                          WriteBack writeBack = WriteBack::Differing);
  // The same with the rows' kinds worked out before (for these rows: other
  // rows are worked out afresh).
  static QString evaluate(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                          RowKinds &kinds, const ElementLookup &element, ErrorLines lines,
                          WriteBack writeBack = WriteBack::Differing);
  // The same, showing the error; false after one.
  static bool run(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                  const ElementLookup &element, ErrorLines lines = ErrorLines::InFormula);
  static bool run(vbscript::Engine &engine, const QString &formula, const QList<ElementRow> &rows,
                  RowKinds &kinds, const ElementLookup &element, ErrorLines lines);

  // The values of the element variables the formula reads (every bracketed
  // name but the one a line assigns to), by variable: a clerk's change of
  // one of them is what makes the formula worth running on a stored bill.
  static QHash<QString, QString> inputs(const QString &formula, const QList<ElementRow> &rows,
                                        const ElementLookup &element);

  // Whether a value is written as a number: an optional minus sign, digits
  // and at most one decimal point.
  static bool isPlainNumber(const QString &value);
};

} // namespace tq::bill
