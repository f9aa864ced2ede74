#pragma once

#include <QWidget>

namespace tq {

// The plain rectangle-shape control: an unfilled rectangle drawn inside its
// own box with a border style, width and colour. It never takes the mouse:
// clicks on it fall on the container.
class RectangleShape : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)

public:
  explicit RectangleShape(QWidget *parent = nullptr);

  // As the line control's styles (0 transparent, 1 solid, 2 dash ...).
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int v);
  int BorderColor() const { return borderColor_; }
  void setBorderColor(int v);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int borderStyle_ = 1;
  int borderWidth_ = 1;
  int borderColor_ = 0;
};

} // namespace tq
