#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace tq::bill {

// The bill's canvas (BackPic): the template page with its background picture
// stretched over it, or a blank page in the background colour. Every live
// element lies on it.
class BillCanvas : public QWidget {
  Q_OBJECT

public:
  explicit BillCanvas(QWidget *parent = nullptr);

  // Clears the picture and the colour.
  void Cls();
  void setPicture(const QImage &picture);
  const QImage &picture() const { return picture_; }
  void setBackColor(const QColor &colour);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage picture_;
  QColor back_ = Qt::white;
};

} // namespace tq::bill
