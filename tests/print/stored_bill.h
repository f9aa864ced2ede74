#pragma once

#include "elements/control_items.h"
#include "elements/element_row.h"
#include "elements/row_elements.h"
#include "print/composition/bill_page_source.h"

#include <QWidget>

#include <memory>

namespace tq::test {

// A bill as stored: its template's header and element rows, with the live
// elements the print tests fill and lay out.
class StoredBill : public BillPageSource {
public:
  QString templateName() const override { return head.name; }
  const data::TemplateHeader &header() const override { return head; }
  const QList<ElementRow> &elementRows() const override { return rows; }
  QObject *liveElement(const QString &elementName) const override { return live->control(elementName); }
  bool SysFont() const override { return false; }
  bool CheckDate() override { return false; }

  data::TemplateHeader head;
  QList<ElementRow> rows;
  std::unique_ptr<QWidget> canvas;
  std::unique_ptr<ControlItems> items;
  std::unique_ptr<RowElements> live;
};

} // namespace tq::test
