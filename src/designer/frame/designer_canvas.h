#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace tq::designer {

// The canvas (the template page): a background colour with a drawing that
// stays until it is cleared, and the container of every element control.
class DesignerCanvas : public QWidget {
  Q_OBJECT

public:
  explicit DesignerCanvas(QWidget *parent = nullptr);

  // Everything drawn goes; the background colour stays.
  void clearDrawing();
  // Draws the picture stretched to exactly the canvas size.
  void drawStretched(const QImage &picture);
  void setBackgroundColor(const QColor &color);
  QColor backgroundColor() const { return background_; }
  const QPixmap &drawing() const { return drawing_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPixmap drawing_;
  QColor background_ = Qt::white;
};

} // namespace tq::designer
