#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

namespace tq {

class ElementRow;
class PreviewEngine;

// How a page's elements are laid out, as the bill form and continuous
// printing share it.
struct ElementLayout {
  std::int32_t pageNum = 0;       // the page the draw records go to
  bool gridDigitsByWidth = false; // grid amount digits sized by the horizontal scale
  bool sysFont = false;           // the system font in place of the element's

  // Whether the row's 是否打印 says "1", as a text or a number.
  static bool printed(const ElementRow &row);

  // Lays out every printed row of the template onto the engine's page:
  // lines and rectangles from the row alone, every other kind from the live
  // element that liveElement gives (none: that row prints nothing).
  template <class Rows>
  void layOutPage(const Rows &rows, PreviewEngine &engine,
                  const std::function<QObject *(const QString &name)> &liveElement) const {
    for (const ElementRow &row : rows)
      if (printed(row))
        layOut(row, engine, liveElement);
  }

  void layOut(const ElementRow &row, PreviewEngine &engine,
              const std::function<QObject *(const QString &name)> &liveElement) const;
};

} // namespace tq
