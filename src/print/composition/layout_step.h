#pragma once

#include "print/composition/print_font_parts.h"
#include "print/preview/draw_records.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

class QObject;

namespace tq {

class ElementRow;
class PreviewEngine;

// One element's turn in laying out a bill page: its row, its live element,
// its print font, and the document the records go to. The kind layouts
// read settings through it so that every kind reads them alike.
class LayoutStep {
public:
  LayoutStep(const ElementRow &row, QObject &element, const PrtFontParts &font, PreviewEngine &engine,
             bool sysFont)
      : row(row), element(element), font(font), engine(engine), sysFont(sysFont) {}

  // A row setting as a number: a number as stored, or a text read with "."
  // as the point; nullopt for Null, an empty text or words.
  std::optional<double> number(const QString &column) const;
  // A row setting as a whole number (halves to even); `otherwise` when it
  // holds none.
  int integer(const QString &column, int otherwise = 0) const;
  // Whether a row setting is Null or an empty text.
  bool blank(const QString &column) const;

  // Members of the live element.
  QString text(const char *member) const;
  // The element's Text as it shows at rest. The Tab that commits the last
  // edit before printing puts the next element into editing, where a text
  // field shows its raw value and amount cells drop their money sign and
  // seals; the bill carries what the element shows when it is not edited.
  QString shownText() const;
  double real(const char *member) const;
  QVariant member(const char *name) const;

  // A text record carrying the element's print font, colour and name, the
  // step's page, no shift, no angle, top-left, wrapping, no spacing.
  TextRecord textRecord(const QString &text, double x, double y, double width, double height) const;

  QString name() const;

  const ElementRow &row;
  QObject &element;
  const PrtFontParts &font;
  PreviewEngine &engine;
  const bool sysFont;
  // The page the element's records go to (a continuous run has one page
  // per record; a single bill only page 0).
  std::int32_t pageNum = 0;
  // Whether the digit cells of a grid's amount column take their width from
  // the grid's horizontal print scale rather than its vertical one.
  bool gridDigitsByWidth = false;

private:
  // An element's colour and name, read once for all the records it makes
  // (a digit cell each).
  mutable std::optional<std::int32_t> foreColor_;
  mutable std::optional<QString> name_;
};

} // namespace tq
