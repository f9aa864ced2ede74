#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

namespace tq::db {
class Database;
}

namespace tq {
class SDrawPic;
}

namespace tq::library {

// One thumbnail: the template's name and its picture (null: name only).
struct GalleryEntry {
  QString name;
  QImage picture;
  bool enlarge = true; // an icon is only ever made smaller
};

// The folder's templates by name, with the picture each shows: a blank page
// its icon; a picture page its embedded background, else its background
// file when that exists; otherwise the name only.
QList<GalleryEntry> loadGalleryEntries(db::Database &db, const QString &folder);

// The gallery's canvas: square cells four to a row, each with the picture
// above the wrapped name. It keeps its drawing and repaints from it; a
// click selects (blue frame), the pointer shows a grey hover frame, a
// double-click on the selection activates it.
class GalleryCanvas : public QWidget {
  Q_OBJECT
public:
  static constexpr int kColumns = 4;
  // The colours of the pending cut's and copy's marks.
  static QRgb cutMarkColour() { return qRgb(200, 60, 40); }
  static QRgb copyMarkColour() { return qRgb(40, 90, 200); }

  explicit GalleryCanvas(QWidget *parent = nullptr);
  void setFrames(SDrawPic *hover, SDrawPic *selection);

  // Replaces the thumbnails; the template of `clip`, the pending cut or
  // copy ("剪切|" or "复制|" and the name, or empty), gets the mark of its
  // kind, `select` the selection (nothing when it is not among them).
  void setEntries(const QList<GalleryEntry> &entries, const QString &clip, const QString &select);
  int count() const { return int(entries_.size()); }
  QString nameAt(int index) const { return entries_.value(index).name; }

  // Cell geometry for the current width.
  int cellSide() const { return width() / kColumns; }
  QRect cellRect(int index) const;
  // The thumbnail under the point; -1 for none.
  int indexAt(const QPoint &pos) const;
  int rowCount() const { return (count() + kColumns - 1) / kColumns; }

  int selectedIndex() const { return selected_; }
  void selectIndex(int index);
  void hideHover();

signals:
  void selected(int row, int column, const QString &name);
  void deselected();
  void activated(const QString &name);
  // Up (-1) or Down (1) while the gallery has the focus.
  void scrollRows(int rows);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void redraw();
  void placeFrame(SDrawPic *frame, int index);

  QList<GalleryEntry> entries_;
  QString clipName_;
  bool clipIsCut_ = false;
  QImage drawing_;
  int selected_ = -1;
  SDrawPic *hover_ = nullptr;
  SDrawPic *selection_ = nullptr;
};

} // namespace tq::library
