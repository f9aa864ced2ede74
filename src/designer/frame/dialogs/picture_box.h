#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>

namespace tq::designer {

// A picture viewer of the properties dialog: shows picture bytes fitted into
// the box keeping their proportions, centred on the box's back colour.
class PictureBox : public QWidget {
public:
  explicit PictureBox(const QColor &back, QWidget *parent = nullptr);
  // Shows the picture held in bytes; empty or unreadable bytes empty the box.
  void showBytes(const QByteArray &bytes);
  void clear();
  bool isEmpty() const { return image_.isNull(); }
  std::function<void()> onDoubleClick;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  QColor back_;
  QImage image_;
};

} // namespace tq::designer
