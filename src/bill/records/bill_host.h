#pragma once

#include "elements/element_row.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QObject;

namespace tq::bill {

// What the bill records need of the bill form: its template, element rows
// and live elements, its ties to the query window and the steps it runs
// around a save. The bill form provides it; the records keep no window code.
class BillHost {
public:
  virtual ~BillHost();

  virtual QString hostTemplate() const = 0;
  virtual const QList<ElementRow> &hostRows() const = 0;
  // The live element of an element name; nullptr when there is none.
  virtual QObject *hostElement(const QString &elementName) const = 0;
  // The form shows a record of the query window / in bill management.
  virtual bool hostBatchPrt() const = 0;
  virtual bool hostSqlForm() const = 0;
  // The ID of the stored record the form shows; 0 for a new bill.
  virtual qint64 hostRecordId() const = 0;
  virtual void setHostRecordId(qint64 id) = 0;

  // Runs a procedure of the template code; true when it cancelled.
  virtual bool runTemplateEvent(const QString &procedure) = 0;
  // Lets the focused element commit its input (the Tab key stroke).
  virtual void commitInput() = 0;
  virtual void hostSetNavButtons() = 0;
  virtual void hostRunFormula() = 0;
  virtual bool hostSave() = 0;
  virtual void clearModified() = 0;
  // Draws the bill number and status stamp.
  virtual void showStamp(const QString &number, const QString &status) = 0;

  // What the form read, for a save to tell whether another user changed it
  // since: the template's shape (names, kinds, record columns) when the form
  // opened, and the stored record as it was loaded (column -> value).
  // The shape is worked out from what the form read when a save first asks
  // for it; empty when the form read nothing.
  QByteArray openedTemplateStamp() const {
    if (openedShape_) {
      openedStamp_ = openedShape_();
      openedShape_ = nullptr;
    }
    return openedStamp_;
  }
  void setOpenedTemplateStamp(std::function<QByteArray()> shape) {
    openedStamp_.clear();
    openedShape_ = std::move(shape);
  }
  qint64 loadedRecordId = 0;
  QVariantMap loadedRecord;
  // What each element showed once the record was loaded or last stored
  // (element name -> RecordLoad::shownValue): an element that still shows
  // it was not edited, and a save over the record leaves its column alone.
  QHash<QString, QVariant> loadedShown;
  // The last save that went through added a row (false: it overwrote one).
  bool lastSaveAdded = false;

private:
  mutable QByteArray openedStamp_;
  mutable std::function<QByteArray()> openedShape_;
};

} // namespace tq::bill
