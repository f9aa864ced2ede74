#pragma once

#include "elements/amount_date/cell_element.h"
#include "elements/amount_date/space_cells.h"

#include <QTimer>

namespace tq {

// The spacing box (kind "间隔框"): a row of equal cells, one character each.
// The amount kind shows an amount in capital digits from a chosen highest
// money unit down to a chosen lowest one, with the unit beside each digit and
// a sealing symbol before the highest digit; the code kinds show an ID
// number, a postal code or any code, one character per cell.
class SSpace : public CellElement {
  Q_OBJECT
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(int FixHeight READ FixHeight WRITE setFixHeight)
  Q_PROPERTY(int max READ maxUnit WRITE setMaxUnit)
  Q_PROPERTY(int min READ minUnit WRITE setMinUnit)
  Q_PROPERTY(bool Negative READ Negative WRITE setNegative)
  Q_PROPERTY(int LabelWidth READ LabelWidth WRITE setLabelWidth)
  Q_PROPERTY(int CtlStyle READ CtlStyle WRITE setCtlStyle)
  Q_PROPERTY(int NumberCount READ NumberCount WRITE setNumberCount)
  Q_PROPERTY(QString ProFix READ ProFix WRITE setProFix)
  Q_PROPERTY(bool Seal READ Seal WRITE setSeal)
  Q_PROPERTY(bool ShowLabel READ ShowLabel WRITE setShowLabel)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  // The stored keys of max and min.
  Q_PROPERTY(int Max READ maxUnit WRITE setMaxUnit STORED false)
  Q_PROPERTY(int Min READ minUnit WRITE setMinUnit STORED false)

public:
  explicit SSpace(QWidget *parent = nullptr);

  void setValue(const QString &v) override;
  // Accepted for hosts that set it on every element; it keeps nothing.
  int FixHeight() const { return 0; }
  void setFixHeight(int v);
  int maxUnit() const { return in_.max; }
  void setMaxUnit(int v);
  int minUnit() const { return in_.min; }
  void setMinUnit(int v);
  bool Negative() const { return negative_; }
  void setNegative(bool v);
  int LabelWidth() const { return labelWidth_; }
  void setLabelWidth(int v);
  int CtlStyle() const { return in_.ctlStyle; }
  void setCtlStyle(int v);
  int NumberCount() const { return in_.numberCount; }
  void setNumberCount(int v);
  QString ProFix() const { return in_.proFix; }
  void setProFix(const QString &v);
  bool Seal() const { return in_.seal; }
  void setSeal(bool v);
  bool ShowLabel() const { return showLabel_; }
  void setShowLabel(bool v);

  QList<PersistedProperty> persistedProperties() const override;

  // Where things stand, for hosts and tests.
  int caretPosition() const { return caretPos_; }
  bool caretBlinking() const { return cursorTimer_.isActive(); }
  int cellWidthTwips() const { return cellWidth_; }

protected:
  void layOut() override;
  void paintSurface(QPainter &painter) override;
  void pointerPress(double xTwips) override;
  bool innerFrame() const override;
  bool hoverHeld() const override { return cursorTimer_.isActive(); }
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  int cellCount() const { return spaceCellCount(in_); }
  int caretStep() const;
  void redraw();
  void paintAmountCells(QPainter &painter, const QColor &line, const QColor &ink);
  void paintIdCells(QPainter &painter, const QColor &line, const QColor &ink);
  void paintCodeCells(QPainter &painter, const QColor &line, const QColor &ink);
  void focusIn();
  void focusOut();
  void keyDown(int key);
  void keyPress(QChar c);
  void moveCaretTo(int position);

  QTimer cursorTimer_;
  bool caretShown_ = false;
  bool caretPlaced_ = false;
  int caretPos_ = 0;
  double caretLeft_ = 0; // twips inside the drawing surface
  int cellWidth_ = 0;
  bool orderWarningDue_ = false;

  SpaceCellsInput in_;
  bool negative_ = false;
  int labelWidth_ = 20;
  bool showLabel_ = true;
};

} // namespace tq
