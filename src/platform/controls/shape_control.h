#pragma once

#include <QWidget>

namespace tq {

// The plain shape control as templates use it: a rectangle outline with a
// line style, width and colour and an unfilled interior, through which the
// mouse reaches what lies beneath.
class ShapeControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)

public:
  explicit ShapeControl(QWidget *parent = nullptr);

  // Line styles as for LineControl.
  int BorderStyle() const { return style_; }
  void setBorderStyle(int v);
  int BorderWidth() const { return width_; }
  void setBorderWidth(int v);
  int BorderColor() const { return color_; }
  void setBorderColor(int v);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int style_ = 1;
  int width_ = 1;
  int color_ = 0;
};

} // namespace tq
