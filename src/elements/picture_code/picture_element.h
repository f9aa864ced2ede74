#pragma once

#include "elements/element.h"

#include <QImage>

namespace tq {

class PictureElement;

// The inner drawing surface (PicSource): shows its image at (0, 0) and passes
// its mouse events on to the element in its own coordinates.
class PictureSurface : public QWidget {
  Q_OBJECT
public:
  explicit PictureSurface(PictureElement *owner);
  // What has been drawn, at the surface's size. Symbols stretched over the
  // surface are made here, the first time they are read or painted.
  const QImage &image() const;
  // The image to draw on; a stretch owed is made first.
  QImage &drawing();
  // Replaces what has been drawn, dropping any stretch owed.
  void setImage(const QImage &image);
  // Shows symbol stretched over size (as stretchModules makes it), made only
  // when it is read or painted: a continuous run hands each record's code on
  // by its modules and seldom shows it.
  void stretchOver(const QImage &symbol, QSize size);
  // The symbol and size of a stretch not made yet; a null symbol when there
  // is none.
  const QImage &owedSymbol() const { return owedSymbol_; }
  QSize owedSize() const { return owedSize_; }

  QImage picture; // the surface's picture, shown under the drawing

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  PictureElement *owner_;
  mutable QImage image_;
  mutable QImage owedSymbol_;
  QSize owedSize_;
};

// What the picture element and the code element share: the two frames, the
// drawing surface inset by the border, the hover frame and the events.
class PictureElement : public Element {
  Q_OBJECT
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)
  Q_PROPERTY(qint64 hwnd READ hwnd)

public:
  static constexpr int kDisabledFrameColor = 0xBAC7C9; // RGB(201, 199, 186)

  explicit PictureElement(QWidget *parent = nullptr);

  QImage Picture() const { return surface_->picture; }
  void setPicture(const QImage &picture);
  // Clears the drawing surface and removes its picture.
  Q_INVOKABLE void Cls();

  PictureSurface *PicSource() const { return surface_; }

signals:
  void Click();
  void DblClick();
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);
  void Resize();

protected:
  // Places the drawing surface inside the border; false when the element is
  // under 4 pixels either way and draws nothing.
  bool placeSurface();
  QSize surfaceSize() const;
  // The colour the surface is cleared to.
  virtual QColor clearColor() const = 0;
  virtual bool raisesDblClick() const { return false; }
  void clearSurface(const QColor &colour);

  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void hoverEntered(int &x, int &y) override;
  void hoverLeft(int &x, int &y) override;

private:
  friend class PictureSurface;
  void surfaceMouse(MouseKind kind, QMouseEvent *event);
  void surfaceDoubleClick();

  PictureSurface *surface_;
  bool tooSmall_ = true;
};

} // namespace tq
