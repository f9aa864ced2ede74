#pragma once

#include "elements/amount_date/space_cells.h"
#include "elements/element.h"

#include <QTimer>

namespace tq {

class CellSurface;

// The spacing box (kind "间隔框"): a row of equal cells, one character each.
// The amount kind shows an amount in capital digits from a chosen highest
// money unit down to a chosen lowest one, with the unit beside each digit and
// a sealing symbol before the highest digit; the code kinds show an ID
// number, a postal code or any code, one character per cell.
class SSpace : public Element {
  Q_OBJECT
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(int FixHeight READ FixHeight WRITE setFixHeight)
  Q_PROPERTY(int max READ maxUnit WRITE setMaxUnit)
  Q_PROPERTY(int min READ minUnit WRITE setMinUnit)
  Q_PROPERTY(bool Negative READ Negative WRITE setNegative)
  Q_PROPERTY(int LabelWidth READ LabelWidth WRITE setLabelWidth)
  Q_PROPERTY(qint64 hwnd READ hwnd)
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
  ~SSpace() override;

  QString Text() const { return text_; }
  void setText(const QString &v);
  QString Value() const { return value_; }
  void setValue(const QString &v);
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
  CellSurface *drawingSurface() const { return surface_; }

signals:
  void Click();
  void DblClick();
  void CtlGotFocus();
  void CtlLostFocus();
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);
  void Resize();
  void Change();

protected:
  void layOut() override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  bool hoverHeld() const override { return cursorTimer_.isActive(); }
  void hoverEntered(int &x, int &y) override;
  void hoverLeft(int &x, int &y) override;
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  int cellCount() const { return spaceCellCount(in_); }
  bool takesInput() const { return Status() != 0 && Enabled() && !ReadOnly(); }
  int caretStep() const;
  void redraw();
  void paintSurface(QPainter &painter);
  void paintAmountCells(QPainter &painter, const QColor &line, const QColor &ink);
  void paintIdCells(QPainter &painter, const QColor &line, const QColor &ink);
  void paintCodeCells(QPainter &painter, const QColor &line, const QColor &ink);
  void pointerMove();
  void pointerPress(double xTwips);
  void focusIn();
  void focusOut();
  void keyDown(int key);
  void keyPress(QChar c);
  void moveCaretTo(int position);

  CellSurface *surface_ = nullptr;
  QTimer cursorTimer_;
  bool caretShown_ = false;
  bool caretPlaced_ = false;
  int caretPos_ = 0;
  double caretLeft_ = 0; // twips inside the drawing surface
  int cellWidth_ = 0;
  bool orderWarningDue_ = false;

  SpaceCellsInput in_;
  QString text_;
  QString value_;
  bool negative_ = false;
  int labelWidth_ = 20;
  bool showLabel_ = true;
};

} // namespace tq
