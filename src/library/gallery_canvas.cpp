#include "library/gallery_canvas.h"

#include "data/names.h"
#include "elements/sdrawpic.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/held_files.h"
#include "platform/db/sql_name.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tq::library {

QList<GalleryEntry> loadGalleryEntries(db::Database &db, const QString &folder) {
  QList<GalleryEntry> out;
  const QString name = db::quoteName(data::col::TemplateName);
  const auto rows = db.select(
      QStringLiteral(
          "SELECT %1, 背景图片, 文件路径, 嵌入, 空白背景, 模板图标 FROM %2 WHERE %3 = ? ORDER BY %1")
          .arg(name, db::quoteName(data::tbl::TemplateHeaders), db::quoteName(data::col::Folder)),
      {folder});
  if (!rows)
    return out;
  for (int i = 0; i < rows->size(); ++i) {
    GalleryEntry e;
    e.name = rows->value(i, 0).toString();
    // An icon left over from a blank page does not stand for a picture page.
    if (db::isYes(rows->value(i, 4))) {
      e.picture.loadFromData(rows->value(i, 5).toByteArray());
      e.enlarge = false;
    } else if (db::isYes(rows->value(i, 3))) {
      e.picture.loadFromData(rows->value(i, 1).toByteArray());
    } else {
      // The path comes from the template (perhaps an imported one): a data
      // file this process holds is never opened, its locks would go.
      const QString path = rows->value(i, 2).toString();
      if (!path.isEmpty() && QFileInfo(path).isFile() && !db::HeldFiles::isHeld(path))
        e.picture.load(path);
    }
    out << e;
  }
  return out;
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
  clipName_ = clip.mid(3);
  clipIsCut_ = clip.startsWith(QStringLiteral("剪切"));
  selected_ = -1;
  hideHover();
  if (selection_)
    selection_->hide();
  redraw();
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

void GalleryCanvas::redraw() {
  // Drawn at the screen's pixel ratio: at a doubled scale the thumbnails and
  // names stay sharp instead of being enlarged from a picture at half size.
  const qreal ratio = devicePixelRatioF();
  drawing_ = QImage(size().expandedTo(QSize(1, 1)) * ratio, QImage::Format_RGB32);
  drawing_.setDevicePixelRatio(ratio);
  drawing_.fill(Qt::white);
  QPainter p(&drawing_);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const int side = cellSide();
  for (int i = 0; i < count() && side > 10; ++i) {
    const QRect cell = cellRect(i);
    const GalleryEntry &e = entries_[i];
    const QRect picBox(cell.left() + 5, cell.top() + 5, side - 10, side - 10);
    QRect nameBox(QPoint(cell.left() + 15, cell.top()), QPoint(cell.right() - 20, cell.bottom() - 10));
    const QRect needed = p.boundingRect(nameBox, Qt::AlignHCenter | Qt::TextWordWrap, e.name);
    nameBox.setTop(nameBox.bottom() - needed.height());
    if (!e.picture.isNull()) {
      const QRect room = picBox.adjusted(0, 0, 0, -needed.height() - 10);
      const bool fits = e.picture.width() <= room.width() && e.picture.height() <= room.height();
      QImage scaled = !e.enlarge && fits ? e.picture
                                         : e.picture.scaled(room.size() * ratio, Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation);
      if (!(!e.enlarge && fits))
        scaled.setDevicePixelRatio(ratio);
      const QSize shown = scaled.deviceIndependentSize().toSize();
      p.drawImage(QRect(QPoint(room.left() + (room.width() - shown.width()) / 2,
                               room.top() + (room.height() - shown.height()) / 2),
                        shown),
                  scaled);
    }
    p.setPen(Qt::black);
    // Names come from data: plain text, wrapped, never markup.
    p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, e.name);
    if (!clipName_.isEmpty() && e.name == clipName_) {
      // The pending cut or copy: a small mark of its kind at the cell's
      // corner, scissors for a cut, two sheets for a copy.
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
  }
  update();
}

void GalleryCanvas::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, drawing_);
}

void GalleryCanvas::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  redraw();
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
