#pragma once

#include "elements/element.h"

namespace tq {

class CellSurface;

// The check mark (kind "检查框"): one glyph chosen by the value, such as a
// tick on a pre-printed square. In fill-in mode a click steps the value
// through the glyphs of its glyph string.
class SCheckBox : public Element {
  Q_OBJECT
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(QString CtlStyle READ CtlStyle WRITE setCtlStyle)
  Q_PROPERTY(qint64 hwnd READ hwnd)
  Q_PROPERTY(QString GroupString READ GroupString WRITE setGroupString)

public:
  explicit SCheckBox(QWidget *parent = nullptr);
  ~SCheckBox() override;

  QString Text() const { return text_; }
  void setText(const QString &v);
  QString Value() const { return value_; }
  void setValue(const QString &v);
  QString CtlStyle() const { return ctlStyle_; }
  void setCtlStyle(const QString &v);
  QString GroupString() const { return groupString_; }
  void setGroupString(const QString &v);

  QList<PersistedProperty> persistedProperties() const override;
  CellSurface *drawingSurface() const { return surface_; }

signals:
  void Click();
  void DblClick();
  void CtlGotFocus();
  void CtlClick();
  void CtlLostFocus();
  void Change();
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);
  void Resize();

protected:
  void layOut() override;
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void hoverEntered(int &x, int &y) override;
  void hoverLeft(int &x, int &y) override;
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  bool clickable() const { return Status() == 1 && !ReadOnly() && Enabled(); }
  void paintSurface(QPainter &painter);
  void pointerMove();
  void clicked();

  CellSurface *surface_ = nullptr;
  bool pressed_ = false;
  QString text_;
  QString value_;
  QString ctlStyle_ = QStringLiteral("空√");
  QString groupString_;
};

} // namespace tq
