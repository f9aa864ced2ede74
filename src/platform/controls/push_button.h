#pragma once

#include <QImage>
#include <QToolButton>

namespace tq {

// The component pack's push button as templates place it: a caption, an
// optional picture and how the two are arranged.
class PushButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(int TextImageRelation READ TextImageRelation WRITE setTextImageRelation)
  Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)

public:
  explicit PushButton(QWidget *parent = nullptr);

  QString Caption() const { return text(); }
  void setCaption(const QString &v) { setText(v); }
  // 0 text over the picture, 1 picture above the text, 2 text above the
  // picture, 3 picture before the text, 4 text before the picture.
  int TextImageRelation() const { return relation_; }
  void setTextImageRelation(int v);
  QImage Picture() const { return picture_; }
  void setPicture(const QImage &v);

private:
  int relation_ = 3;
  QImage picture_;
};

} // namespace tq
