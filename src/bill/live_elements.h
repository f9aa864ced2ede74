#pragma once

#include "bill/element_row.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tq {
class ControlItems;
class Element;
} // namespace tq

namespace tq::bill {

// Builds the live elements of a bill from its element rows: one control per
// row on the canvas, named 控件名称 + "_Name", in fill-in mode, given the
// settings of its row and registered in the element collection; then the
// stacking order stored with the rows is applied.
//
// A row is the template's own data and may carry a Null or a value its
// setting cannot take: that one setting is skipped and noted, and the bill
// still builds. A row whose 控件名称 is empty or already taken is skipped
// whole and noted likewise, so that no element can be reached under
// another's name.
class LiveElements {
public:
  struct Problem {
    QString element;  // 控件名称 of the row
    qint64 rowId = 0; // 模板明细ID
    QString column;   // the column whose value was skipped; empty for a skipped row
    QString reason;   // the text shown for it
  };

  LiveElements(QWidget *canvas, ControlItems *items);

  // Builds every row, walking them from the last to the first (so that an
  // earlier row lies above a later one unless the stacking order says
  // otherwise), then runs the stacking pass from the first row to the last.
  void AddCtl(const QList<ElementRow> &rows);

  // The control built for an element, by its element name; nullptr when none.
  QWidget *control(const QString &elementName) const;
  // Every control built, in the order of creation.
  QList<QWidget *> controls() const;
  const QList<Problem> &problems() const { return problems_; }
  // One message for every problem noted, or an empty text when there is none.
  QString problemsMessage() const;

  // A text field's continuous serial number, asked for after its settings
  // and before it is placed; none by default.
  std::function<void(Element *, const ElementRow &)> serialNumber;
  // Whether a picture file exists (tests stand in their own).
  std::function<bool(const QString &)> fileExists;

  // The text of the warning for a picture file that does not exist.
  static QString missingPictureText() { return QStringLiteral("图片路径出错，请检查！"); }

private:
  friend class RowSetter;
  void buildRow(const ElementRow &row);
  void note(const ElementRow &row, const QString &column, const QString &reason);
  void registerControl(QObject *control, short kind);
  static bool isKind(const QString &kind);

  QWidget *canvas_;
  ControlItems *items_;
  QList<QPointer<QWidget>> controls_;
  QList<Problem> problems_;
};

} // namespace tq::bill
