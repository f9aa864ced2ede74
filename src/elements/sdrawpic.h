#pragma once

#include "elements/property_bag.h"

#include <QImage>
#include <QWidget>

namespace tq {

// A thin rounded frame laid over a gallery thumbnail: grey under the mouse,
// blue on the selected one. Only the frame line shows; the rest of the
// control lets the thumbnail beneath show through.
class SDrawPic : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)

public:
  static constexpr int kGrey = 0xBAC7C9;  // RGB(201, 199, 186)
  static constexpr int kBlue = 14001492;  // RGB(84, 165, 213)

  explicit SDrawPic(QWidget *parent = nullptr);

  Q_INVOKABLE void DrawGrey();
  Q_INVOKABLE void DrawBlue();
  Q_INVOKABLE QVariant Clear();
  Q_INVOKABLE void Cls();
  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int v);

  const QImage &drawing() const { return drawing_; }

  void WriteProperties(PropertyBag &bag) const;
  void ReadProperties(const PropertyBag &bag);

signals:
  void MouseDown(short &Button, short &Shift, float &X, float &y);
  void MouseMove(short &Button, short &Shift, float &X, float &y);
  void MouseUp(short &Button, short &Shift, float &X, float &y);
  void PropertyChanged(const QString &name);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void drawFrame(int winColor);
  void clearSurface();
  void applyMask();
  void raiseMouse(int kind, QMouseEvent *event);

  QImage drawing_;
  int mousePointer_ = 1;
};

// A tool tip for one control (the balloon tool tip of the system). Create
// puts the texts on the control; the window system shows them on hover.
class clsTooptip {
public:
  bool Create();
  void setParentControl(QWidget *control) { parent_ = control; }
  QWidget *ParentControl() const { return parent_; }
  void setToolTipTitle(const QString &title);
  void setToolTipText(const QString &text);

private:
  void apply();
  QWidget *parent_ = nullptr;
  QString title_, text_;
  bool created_ = false;
};

} // namespace tq
