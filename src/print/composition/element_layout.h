#pragma once

#include "print/composition/layout_step.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

namespace tq {

class ElementRow;
class PreviewEngine;

// How a page's elements are laid out, as the bill form and continuous
// printing share it.
struct ElementLayout {
  using LiveElement = std::function<QObject *(const QString &name)>;

  std::int32_t pageNum = 0;       // the page the draw records go to
  bool gridDigitsByWidth = false; // grid amount digits sized by the horizontal scale
  bool sysFont = false;           // the system font in place of the element's

  // Whether the row's 是否打印 says "1", as a text or a number.
  static bool printed(const ElementRow &row) { return RowSettings::printed(row); }

  // Lays out every printed row of the template onto the engine's page:
  // lines and rectangles from the row alone, every other kind from the live
  // element that liveElement gives (none: that row prints nothing).
  void layOutPage(const QList<ElementRow> &rows, PreviewEngine &engine, const LiveElement &liveElement) const;
};

// A template's printed rows made ready for laying out page after page: each
// row's settings read and its live element found once. A page then reads
// from the elements only what a record may change (texts, print boxes and
// fonts, pictures). The elements must stay those liveElement gave: one
// that is gone prints nothing.
class PagePlan {
public:
  PagePlan(const QList<ElementRow> &rows, const ElementLayout::LiveElement &liveElement,
           const ElementLayout &how);

  void layOutPage(PreviewEngine &engine, std::int32_t pageNum) const;
  // Whether every element found is still there: a script may build the
  // canvas's elements anew in the middle of a run.
  bool standing() const;

private:
  struct Row {
    Row(RowSettings s, QObject *e)
        : settings(std::move(s)), element(e), members(e ? LiveMembers(*e) : LiveMembers()) {}
    RowSettings settings;
    QPointer<QObject> element; // null for lines and rectangles
    LiveMembers members;
    // The print font text read last and what it says: a run's elements
    // mostly keep theirs from page to page.
    mutable QString fontText;
    mutable PrtFontParts font;
    mutable bool fontRead = false;
  };
  void layOut(const Row &row, PreviewEngine &engine, std::int32_t pageNum) const;

  ElementLayout how_;
  std::vector<Row> rows_;
};

} // namespace tq
