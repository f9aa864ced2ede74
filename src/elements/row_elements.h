#pragma once

#include "elements/element_row.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tq {

class ControlItems;
class Element;

// Turns a template's element rows into controls on a canvas: one control per
// row, named 控件名称 + "_Name", given the settings of its row by the one map
// of columns to properties that every reader of element rows shares (the
// bill form, the designer's canvas, continuous printing), and registered in
// the element collection; then the stacking order stored with the rows is
// applied. The Tab key visits the controls by their TAB.
//
// A row is the template's own data and may carry a Null or a value its
// setting cannot take: that one setting is skipped and noted, and the
// canvas still builds. A row whose 控件名称 is empty or already taken is skipped
// whole and noted likewise, so that no element can be reached under
// another's name.
class RowElements {
public:
  struct Problem {
    QString element;  // 控件名称 of the row
    qint64 rowId = 0; // 模板明细ID
    QString column;   // the column whose value was skipped; empty for a skipped row
    QString reason;   // the text shown for it
  };

  RowElements(QWidget *canvas, ControlItems *items);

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

  // The Status every element gets before its colours and values: 1 is
  // fill-in mode (a bill), any other value design mode.
  int status = 1;
  // Whether text fields, drop-down lists and check marks whose MT13 is 1
  // take the value remembered in MT14 (a bill does).
  bool rememberedValues = true;
  // A text field's continuous serial number, asked for after its settings
  // and before it is placed; none by default.
  std::function<void(Element *, const ElementRow &)> serialNumber;
  // Whether a picture file exists (tests stand in their own).
  std::function<bool(const QString &)> fileExists;
  // Tells the user that a picture row names a file that does not exist; a
  // warning with missingPictureText() by default.
  std::function<void()> missingPicture;

  // The text of the warning for a picture file that does not exist.
  static QString missingPictureText() { return QStringLiteral("图片路径出错，请检查！"); }

private:
  friend class RowSetter;
  void buildRow(const ElementRow &row);
  void note(const ElementRow &row, const QString &column, const QString &reason);
  void registerControl(QObject *control, short kind);

  QWidget *canvas_;
  ControlItems *items_;
  QList<QPointer<QWidget>> controls_;
  // The first control made under each control name: forms look their
  // elements up by name all the time.
  QHash<QString, QPointer<QWidget>> byName_;
  QList<Problem> problems_;
};

} // namespace tq
