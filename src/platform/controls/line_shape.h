#pragma once

#include <QWidget>

namespace tq {

// The plain line control: a line between two points of its container, drawn
// with a border style, width and colour. It covers the box around its end
// points but never takes the mouse: clicks on it fall on the container.
class LineShape : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int X1 READ X1 WRITE setX1)
  Q_PROPERTY(int Y1 READ Y1 WRITE setY1)
  Q_PROPERTY(int X2 READ X2 WRITE setX2)
  Q_PROPERTY(int Y2 READ Y2 WRITE setY2)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)

public:
  explicit LineShape(QWidget *parent = nullptr);

  int X1() const { return x1_; }
  void setX1(int v);
  int Y1() const { return y1_; }
  void setY1(int v);
  int X2() const { return x2_; }
  void setX2(int v);
  int Y2() const { return y2_; }
  void setY2(int v);
  // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int v);
  // A Windows colour value (0x00BBGGRR).
  int BorderColor() const { return borderColor_; }
  void setBorderColor(int v);

  // The pen of a border style, width and colour (shared with the rectangle shape).
  static QPen borderPen(int style, int width, int color);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void place();

  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int borderStyle_ = 1;
  int borderWidth_ = 1;
  int borderColor_ = 0;
};

} // namespace tq
