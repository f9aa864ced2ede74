#pragma once

#include "elements/property_bag.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace tq {

// The designer's selection overlay: focus rectangles, grab handles and
// padlocks drawn over the canvas. Only what Draw painted belongs to the
// overlay; every other pixel lets the canvas and its elements show through
// and take the mouse.
class SFrame : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)

public:
  struct FrameItem {
    short FrameStyle = -1; // -1 not drawn, 0 current element, 1 other selected
    bool Locked = false;
    short Left = 0, Top = 0, Width = 0, Height = 0; // a line: start x, y, end x, y
    bool LineStyle = false;
    bool operator==(const FrameItem &) const = default;
  };
  // A box with its right and bottom edges exclusive, in canvas pixels.
  struct Box {
    int l, t, r, b;
    bool operator==(const Box &o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
  };

  explicit SFrame(QWidget *parent = nullptr);

  Q_INVOKABLE QVariant AddItem(short FrameStyle, bool Locked, short Left, short Top, short Width,
                               short Height, bool LineStyle);
  Q_INVOKABLE QVariant Clear();
  Q_INVOKABLE void Draw();
  Q_INVOKABLE void Cls();
  // The items to draw at the next Draw, in place of those there: what stays
  // the same in the same place is not drawn again.
  void setItems(const QList<FrameItem> &items) { items_ = items; }

  // The pointer shape of a MousePointer number (1 arrow, 2 cross, 5 move,
  // 6 to 9 the two-headed arrows, ...).
  static Qt::CursorShape cursorFor(int pointer);

  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int v);

  const QList<FrameItem> &items() const { return items_; }
  const QImage &drawing() const { return drawing_; }
  // Whether a pixel of the overlay is painted (and so takes the mouse).
  bool isPainted(int x, int y) const;

  // The grab handles of an unlocked item, and the shackle and body of a
  // locked one, in drawing order.
  static QList<Box> handleBoxes(const FrameItem &item);
  static QPair<Box, Box> padlockBoxes(const FrameItem &item);

  void WriteProperties(PropertyBag &bag) const;
  void ReadProperties(const PropertyBag &bag);

signals:
  void MouseDown(short &Button, short &Shift, float &X, float &y);
  void MouseMove(short &Button, short &Shift, float &X, float &y);
  void MouseUp(short &Button, short &Shift, float &X, float &y);
  void PropertyChanged(const QString &name);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  class Dirty;
  void clearDrawing();
  void applyMask();
  void invertFocusRect(const Box &box, const Dirty *within = nullptr);
  void drawItem(QPainter &p, const FrameItem &item);
  // Every pixel an item may paint lies in one of these boxes.
  static QList<Box> markBoxes(const FrameItem &item);
  // Draws again only where the list differs from the one drawn last.
  bool drawChanges();
  void setMaskFromMarks();
  void showUncovered(const QRegion &before);
  void raiseMouse(int kind, QMouseEvent *event);

  QList<FrameItem> items_;
  QImage drawing_;
  QImage overlay_; // the drawing with its surface see-through, as painted
  bool overlayStale_ = true;
  // The list the drawing and the mask show, while they show it.
  QList<FrameItem> drawn_;
  bool drawnValid_ = false;
  int mousePointer_ = 1;
};

} // namespace tq
