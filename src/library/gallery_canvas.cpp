#include "library/gallery_canvas.h"

#include "data/names.h"
#include "elements/sdrawpic.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/held_files.h"
#include "platform/db/sql_name.h"
#include "platform/ui/quick_png.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace tq::library {

QList<GalleryEntry> loadGalleryEntries(db::Database &db, const QString &folder) {
  QList<GalleryEntry> out;
  const QString name = db::quoteName(data::col::TemplateName);
  const auto rows =
      db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                    .arg(name, db::quoteName(data::tbl::TemplateHeaders), db::quoteName(data::col::Folder)),
                {folder});
  if (!rows)
    return out;
  out.reserve(rows->size());
  for (int i = 0; i < rows->size(); ++i)
    out << GalleryEntry{.name = rows->value(i, 0).toString()};
  return out;
}

namespace {

// Decoded no larger than it shows where the format allows.
QImage readPicture(QImageReader &reader, QSize room) {
  const QSize full = reader.size();
  if (full.isValid() && room.isValid() && (full.width() > room.width() || full.height() > room.height()))
    reader.setScaledSize(full.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  return reader.read();
}

// Scanned forms are mostly PNG: those are inflated whole, much faster than
// Qt's reader does; any other picture is read by it.
QImage readPicture(QByteArray bytes, QSize room) {
  if (const std::optional<QImage> quick = decodePngToFit(bytes, room))
    return *quick;
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  return readPicture(reader, room);
}

// A background file larger than this is read by Qt's reader a row at a
// time, never held whole.
constexpr qint64 kWholeFileLimit = qint64(16) << 20;

} // namespace

GalleryPicture loadGalleryPicture(db::Database &db, const QString &folder, const QString &name, QSize room) {
  const QString headers = db::quoteName(data::tbl::TemplateHeaders);
  const QString where = QStringLiteral("WHERE %1 = ? AND %2 = ?")
                            .arg(db::quoteName(data::col::TemplateName), db::quoteName(data::col::Folder));
  const auto row = db.select(QStringLiteral("SELECT 空白背景, 嵌入, 文件路径 FROM %1 %2").arg(headers, where),
                             {name, folder});
  if (!row || row->size() == 0)
    return {};
  // An icon left over from a blank page does not stand for a picture page.
  const bool blank = db::isYes(row->value(0, 0));
  if (!blank && !db::isYes(row->value(0, 1))) {
    const QString path = row->value(0, 2).toString();
    // The path comes from the template (perhaps an imported one): a data
    // file this process holds is never opened, its locks would go.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || db::HeldFiles::isHeld(path))
      return {};
    if (info.size() <= kWholeFileLimit) {
      QFile file(path);
      if (file.open(QIODevice::ReadOnly) && looksLikePng(file.peek(8)))
        return {readPicture(file.readAll(), room)};
    }
    QImageReader reader(path);
    return {readPicture(reader, room)};
  }
  const QVariant bytes =
      db.scalar(QStringLiteral("SELECT %1 FROM %2 %3")
                    .arg(db::quoteName(blank ? QStringLiteral("模板图标") : QStringLiteral("背景图片")),
                         headers, where),
                {name, folder});
  return {readPicture(bytes.toByteArray(), room), !blank};
}

GalleryCanvas::GalleryCanvas(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DrawPic"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GalleryCanvas::setFrames(SDrawPic *hover, SDrawPic *selection) {
  hover_ = hover;
  selection_ = selection;
  for (SDrawPic *f : {hover_, selection_}) {
    // The frames show the cell below them and let the canvas take the mouse.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->hide();
  }
}

void GalleryCanvas::setEntries(const QList<GalleryEntry> &entries, const QString &clip,
                               const QString &select) {
  entries_ = entries;
  thumbnails_.clear();
  clipName_ = clip.mid(3);
  clipIsCut_ = clip.startsWith(QStringLiteral("剪切"));
  selected_ = -1;
  hideHover();
  if (selection_)
    selection_->hide();
  update();
  for (int i = 0; i < count(); ++i)
    if (!select.isEmpty() && entries_[i].name == select) {
      selectIndex(i);
      break;
    }
}

QRect GalleryCanvas::cellRect(int index) const {
  const int w = width();
  const int r = index / kColumns, c = index % kColumns;
  const int left = c * w / kColumns, top = r * w / kColumns;
  return QRect(QPoint(left, top), QPoint((c + 1) * w / kColumns - 1, (r + 1) * w / kColumns - 1));
}

int GalleryCanvas::indexAt(const QPoint &pos) const {
  const int w = width();
  if (w < kColumns || pos.x() < 0 || pos.y() < 0 || pos.x() >= w)
    return -1;
  // Column and row from the same width the drawing uses, so a cell's last
  // pixel belongs to it and not to its neighbour.
  const int c = std::min(kColumns - 1, pos.x() * kColumns / w);
  const int r = pos.y() * kColumns / w;
  const int index = r * kColumns + c;
  return index < count() ? index : -1;
}

void GalleryCanvas::selectIndex(int index) {
  selected_ = index;
  if (!selection_)
    return;
  if (index < 0) {
    selection_->hide();
    return;
  }
  placeFrame(selection_, index);
  selection_->DrawBlue();
  if (hover_ && hover_->isVisible() && hover_->geometry() == selection_->geometry())
    hover_->hide();
}

void GalleryCanvas::hideHover() {
  if (hover_)
    hover_->hide();
}

void GalleryCanvas::placeFrame(SDrawPic *frame, int index) {
  const int side = cellSide();
  const QRect cell = cellRect(index);
  frame->setGeometry(cell.left(), cell.top(), side, side);
  frame->show();
  frame->raise();
}

const QImage &GalleryCanvas::thumbnail(int index, QSize room) {
  if (thumbnailsSide_ != cellSide() || thumbnailsRatio_ != devicePixelRatioF()) {
    thumbnails_.clear();
    thumbnailsRatio_ = devicePixelRatioF();
    thumbnailsSide_ = cellSide();
  }
  auto kept = thumbnails_.find(index);
  if (kept != thumbnails_.end())
    return *kept;
  const GalleryEntry &e = entries_[index];
  // Read and scaled at the screen's pixel ratio: at a doubled scale the
  // thumbnails stay sharp instead of being enlarged from a picture at half
  // size.
  const qreal ratio = devicePixelRatioF();
  const GalleryPicture read =
      !e.picture.isNull() || !loader_ ? GalleryPicture{e.picture, e.enlarge} : loader_(e, room * ratio);
  const QImage &picture = read.image;
  QImage scaled;
  if (!picture.isNull()) {
    const bool fits = picture.width() <= room.width() && picture.height() <= room.height();
    if (!read.enlarge && fits) {
      scaled = picture;
    } else {
      scaled = picture.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      scaled.setDevicePixelRatio(ratio);
    }
  }
  return *thumbnails_.insert(index, scaled);
}

// Thumbnails are kept for the cells that show and a few screens around
// them, so scrolling back and forth reads no picture again while a folder
// of thousands never holds them all.
void GalleryCanvas::forgetThumbnailsBeyond(int first, int last) {
  const int shown = last - first + 1;
  if (thumbnails_.size() <= 4 * shown)
    return;
  for (auto it = thumbnails_.begin(); it != thumbnails_.end();)
    it = it.key() < first - shown || it.key() > last + shown ? thumbnails_.erase(it) : std::next(it);
}

void GalleryCanvas::drawCell(QPainter &p, int index) {
  const int side = cellSide();
  const QRect cell = cellRect(index);
  const GalleryEntry &e = entries_[index];
  const QRect picBox(cell.left() + 5, cell.top() + 5, side - 10, side - 10);
  QRect nameBox(QPoint(cell.left() + 15, cell.top()), QPoint(cell.right() - 20, cell.bottom() - 10));
  const QRect needed = p.boundingRect(nameBox, Qt::AlignHCenter | Qt::TextWordWrap, e.name);
  nameBox.setTop(nameBox.bottom() - needed.height());
  const QRect room = picBox.adjusted(0, 0, 0, -needed.height() - 10);
  if (room.width() > 0 && room.height() > 0) {
    const QImage &scaled = thumbnail(index, room.size());
    if (!scaled.isNull()) {
      const QSize shown = scaled.deviceIndependentSize().toSize();
      p.drawImage(QRect(QPoint(room.left() + (room.width() - shown.width()) / 2,
                               room.top() + (room.height() - shown.height()) / 2),
                        shown),
                  scaled);
    }
  }
  p.setPen(Qt::black);
  // Names come from data: plain text, wrapped, never markup.
  p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, e.name);
  if (!clipName_.isEmpty() && e.name == clipName_)
    drawClipMark(p, cell);
}

// The pending cut or copy: a small mark of its kind at the cell's corner,
// scissors for a cut, two sheets for a copy.
void GalleryCanvas::drawClipMark(QPainter &p, const QRect &cell) const {
  const QRect mark(cell.left() + 5, cell.top() + 5, 16, 16);
  p.fillRect(mark, QColor(255, 255, 255));
  if (clipIsCut_) {
    // Two crossed blades over two finger rings.
    const QPoint o = mark.topLeft();
    p.setPen(QPen(QColor(cutMarkColour()), 1.5));
    p.drawLine(o + QPoint(4, 1), o + QPoint(10, 10));
    p.drawLine(o + QPoint(12, 1), o + QPoint(6, 10));
    p.drawEllipse(QRect(o + QPoint(2, 10), QSize(5, 5)));
    p.drawEllipse(QRect(o + QPoint(9, 10), QSize(5, 5)));
  } else {
    p.setPen(QPen(QColor(copyMarkColour()), 1));
    p.drawRect(mark.adjusted(2, 2, -6, -6));
    p.fillRect(mark.adjusted(6, 6, -2, -2), Qt::white);
    p.drawRect(mark.adjusted(6, 6, -2, -2));
  }
}

void GalleryCanvas::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  p.fillRect(event->rect(), Qt::white);
  const int side = cellSide();
  if (side <= 10 || count() == 0)
    return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Only the rows the exposed area crosses: the canvas is as tall as all of
  // them, the screen shows a few.
  const QRect shown = event->rect();
  const int firstRow = std::max(0, shown.top() * kColumns / width());
  const int lastRow = std::min(rowCount() - 1, shown.bottom() * kColumns / width());
  const int first = firstRow * kColumns;
  const int last = std::min(count() - 1, (lastRow + 1) * kColumns - 1);
  for (int i = first; i <= last; ++i)
    if (cellRect(i).intersects(shown))
      drawCell(p, i);
  forgetThumbnailsBeyond(first, last);
}

void GalleryCanvas::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  update();
  if (selected_ >= 0)
    selectIndex(selected_);
}

void GalleryCanvas::mousePressEvent(QMouseEvent *event) {
  const int index = indexAt(event->position().toPoint());
  if (index < 0) {
    selectIndex(-1);
    emit deselected();
    return;
  }
  selectIndex(index);
  emit selected(index / kColumns, index % kColumns, entries_[index].name);
}

void GalleryCanvas::mouseMoveEvent(QMouseEvent *event) {
  setFocus();
  const int index = indexAt(event->position().toPoint());
  setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!hover_)
    return;
  if (index < 0 || index == selected_) {
    hover_->hide();
    return;
  }
  placeFrame(hover_, index);
  hover_->DrawGrey();
}

void GalleryCanvas::mouseDoubleClickEvent(QMouseEvent *event) {
  const int index = indexAt(event->position().toPoint());
  if (index >= 0 && index == selected_)
    emit activated(entries_[index].name);
}

void GalleryCanvas::keyPressEvent(QKeyEvent *event) {
  // The gallery holds the focus while the pointer is over it: the arrow
  // keys scroll it a row at a time.
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    emit scrollRows(event->key() == Qt::Key_Up ? -1 : 1);
    return;
  }
  QWidget::keyPressEvent(event);
}

void GalleryCanvas::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  hideHover();
}

} // namespace tq::library
