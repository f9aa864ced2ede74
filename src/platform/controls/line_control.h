#pragma once

#include <QPoint>
#include <QWidget>

namespace tq {

// The plain line control: a line between two points of its container, with a
// line style, width and colour. It covers the rectangle its end points span
// (widened by the pen) and lets the mouse through everywhere else.
class LineControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int X1 READ X1 WRITE setX1)
  Q_PROPERTY(int Y1 READ Y1 WRITE setY1)
  Q_PROPERTY(int X2 READ X2 WRITE setX2)
  Q_PROPERTY(int Y2 READ Y2 WRITE setY2)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)

public:
  explicit LineControl(QWidget *parent = nullptr);

  int X1() const { return p1_.x(); }
  void setX1(int v);
  int Y1() const { return p1_.y(); }
  void setY1(int v);
  int X2() const { return p2_.x(); }
  void setX2(int v);
  int Y2() const { return p2_.y(); }
  void setY2(int v);
  // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
  int BorderStyle() const { return style_; }
  void setBorderStyle(int v);
  int BorderWidth() const { return width_; }
  void setBorderWidth(int v);
  // A Windows colour value (0x00BBGGRR).
  int BorderColor() const { return color_; }
  void setBorderColor(int v);

  // The pen style of a line-style number.
  static Qt::PenStyle penStyle(int borderStyle);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void place();
  QPoint p1_, p2_;
  int style_ = 1;
  int width_ = 1;
  int color_ = 0;
};

} // namespace tq
