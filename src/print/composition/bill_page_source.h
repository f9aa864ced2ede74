#pragma once

#include "data/template_rows.h"
#include "elements/element_row.h"

#include <QList>
#include <QString>

class QObject;

namespace tq {

// What the bill page reads from a filled bill: the bill window hands itself
// over through this, so that printing never needs the window class. Live
// elements are reached by their members' names (Text, PrtLeft, PrtFont ...),
// whatever their class.
class BillPageSource {
public:
  virtual ~BillPageSource() = default;

  virtual QString templateName() const = 0;
  // The template header the bill keeps (页宽, 页高, 进纸位置).
  virtual const data::TemplateHeader &header() const = 0;
  // The template's element rows, in the order the bill holds them.
  virtual const QList<ElementRow> &elementRows() const = 0;
  // The live element of an element name; nullptr when there is none.
  virtual QObject *liveElement(const QString &elementName) const = 0;
  // Whether the font "MingLiU" is installed.
  virtual bool SysFont() const = 0;
  // True when a required element is empty; the user has then been told.
  virtual bool CheckDate() = 0;
};

} // namespace tq
