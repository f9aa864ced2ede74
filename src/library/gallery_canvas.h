#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace tq::db {
class Database;
}

namespace tq {
class SDrawPic;
}

namespace tq::library {

// One thumbnail: the template's name and its picture, at hand or read when
// its cell first shows (neither: name only).
struct GalleryEntry {
  QString name{};
  QImage picture{};
  bool enlarge = true; // an icon is only ever made smaller
};

// A picture read for a cell, and whether it may be shown larger.
struct GalleryPicture {
  QImage image{};
  bool enlarge = true;
};

// The folder's templates by name. Nothing else of their rows is read here:
// a folder of thousands reads the rest only for the cells that show.
QList<GalleryEntry> loadGalleryEntries(db::Database &db, const QString &folder);
// The picture the template shows: a blank page its icon (never enlarged);
// a picture page its embedded background, else its background file. Null
// when it has none, or its file is gone or is a data file this process
// holds. Read no larger than `room` (device pixels) where the format allows.
GalleryPicture loadGalleryPicture(db::Database &db, const QString &folder, const QString &name, QSize room);

// The gallery's canvas: square cells four to a row, each with the picture
// above the wrapped name. It is as tall as its rows but paints only the
// cells that show, keeping the thumbnails of those near them; a click
// selects (blue frame), the pointer shows a grey hover frame, a double-click
// on the selection activates it.
class GalleryCanvas : public QWidget {
  Q_OBJECT
public:
  static constexpr int kColumns = 4;
  // The colours of the pending cut's and copy's marks.
  static QRgb cutMarkColour() { return qRgb(200, 60, 40); }
  static QRgb copyMarkColour() { return qRgb(40, 90, 200); }

  // Reads the picture of an entry that has none at hand, for a room of a
  // size in device pixels.
  using PictureLoader = std::function<GalleryPicture(const GalleryEntry &, QSize room)>;

  explicit GalleryCanvas(QWidget *parent = nullptr);
  void setFrames(SDrawPic *hover, SDrawPic *selection);
  void setPictureLoader(PictureLoader loader) { loader_ = std::move(loader); }

  // Replaces the thumbnails; the template of `clip`, the pending cut or
  // copy ("剪切|" or "复制|" and the name, or empty), gets the mark of its
  // kind, `select` the selection (nothing when it is not among them).
  void setEntries(const QList<GalleryEntry> &entries, const QString &clip, const QString &select);
  int count() const { return int(entries_.size()); }
  const QList<GalleryEntry> &entries() const { return entries_; }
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
  // How many thumbnails are kept now (those near the cells that showed).
  int keptThumbnails() const { return int(thumbnails_.size()); }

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
  void drawCell(QPainter &p, int index);
  void drawClipMark(QPainter &p, const QRect &cell) const;
  const QImage &thumbnail(int index, QSize room);
  void forgetThumbnailsBeyond(int first, int last);
  void placeFrame(SDrawPic *frame, int index);

  QList<GalleryEntry> entries_;
  QString clipName_;
  bool clipIsCut_ = false;
  PictureLoader loader_;
  QHash<int, QImage> thumbnails_; // scaled to their room, by index
  qreal thumbnailsRatio_ = 1;     // the screen pixel ratio they were scaled at
  int thumbnailsSide_ = 0;        // the cell side they were scaled for
  int selected_ = -1;
  SDrawPic *hover_ = nullptr;
  SDrawPic *selection_ = nullptr;
};

} // namespace tq::library
