#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace tq {

// A template's page on the screen (BackPic of the bill form and of the
// designer): a background colour with the form picture stretched over the
// whole of it, and the container of every element laid on the page.
class PageCanvas : public QWidget {
  Q_OBJECT

public:
  explicit PageCanvas(QWidget *parent = nullptr);

  void setPicture(const QImage &picture);
  const QImage &picture() const { return picture_; }
  // The picture goes; the background colour stays.
  void clearPicture();
  void setBackColor(const QColor &colour);
  QColor backColor() const { return back_; }
  // The picture as the page shows it at its present size; null without one.
  QPixmap drawing() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage picture_;
  QColor back_ = Qt::white;
};

} // namespace tq
