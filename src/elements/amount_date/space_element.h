#pragma once

#include "elements/amount_date/space_cells.h"
#include "elements/amount_date/value_element.h"

namespace tq {

// The spacing box (kind "间隔框"): a row of equal cells, one character each.
// The amount kind shows an amount in capital digits from a chosen highest
// money unit down to a chosen lowest one, with the unit beside each digit and
// a sealing symbol before the highest digit; the code kinds show an ID
// number, a postal code or any code, one character per cell.
class SSpace : public DigitCellElement {
  Q_OBJECT
  Q_PROPERTY(int FixHeight READ FixHeight WRITE setFixHeight)
  Q_PROPERTY(int LabelWidth READ LabelWidth WRITE setLabelWidth)
  Q_PROPERTY(int CtlStyle READ CtlStyle WRITE setCtlStyle)
  Q_PROPERTY(int NumberCount READ NumberCount WRITE setNumberCount)
  Q_PROPERTY(QString ProFix READ ProFix WRITE setProFix)
  Q_PROPERTY(bool Seal READ Seal WRITE setSeal)
  Q_PROPERTY(bool ShowLabel READ ShowLabel WRITE setShowLabel)

public:
  explicit SSpace(QWidget *parent = nullptr);

  void setValue(const QString &v) override;
  // Accepted for hosts that set it on every element; it keeps nothing.
  int FixHeight() const { return 0; }
  void setFixHeight(int v);
  int LabelWidth() const { return labelWidth_; }
  void setLabelWidth(int v) { setMember(labelWidth_, v, "LabelWidth"); }
  int CtlStyle() const { return ctlStyle_; }
  void setCtlStyle(int v) { setMember(ctlStyle_, v, "CtlStyle"); }
  int NumberCount() const { return numberCount_; }
  void setNumberCount(int v) { setMember(numberCount_, v, "NumberCount"); }
  QString ProFix() const { return proFix_; }
  void setProFix(const QString &v) { setMember(proFix_, v, "ProFix"); }
  bool Seal() const { return seal_; }
  void setSeal(bool v) { setMember(seal_, v, "Seal"); }
  bool ShowLabel() const { return showLabel_; }
  void setShowLabel(bool v) { setMember(showLabel_, v, "ShowLabel"); }

  // What the cells are built from.
  SpaceCellsInput cellsInput() const;

  QList<PersistedProperty> persistedProperties() const override;

  // Where things stand, for hosts and tests.
  int caretPosition() const { return caretPos_; }

protected:
  void layOut() override;
  void paintSurface(QPainter &painter) override;
  void pointerPress(double xTwips) override;
  bool innerFrame() const override;
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  int cellCount() const { return spaceCellCount(cellsInput()); }
  int caretStep() const;
  void paintAmountCells(QPainter &painter, const QColor &line, const QColor &ink);
  void paintIdCells(QPainter &painter, const QColor &line, const QColor &ink);
  void paintCodeCells(QPainter &painter, const QColor &line, const QColor &ink);
  void keyDown(int key) override;
  void keyPress(QChar c) override;
  void focusIn() override;
  void focusOut() override;
  void moveCaretTo(int position);

  QString entryText_; // the cells as focus in left them
  bool entered_ = false;
  bool caretPlaced_ = false;
  int caretPos_ = 0;
  double caretLeft_ = 0; // twips inside the drawing surface

  int ctlStyle_ = SpaceAmount;
  int numberCount_ = 6;
  QString proFix_ = QStringLiteral("×");
  bool seal_ = true;
  int labelWidth_ = 20;
  bool showLabel_ = true;
};

} // namespace tq
