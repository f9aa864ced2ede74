#include "elements/picture_code/s_image.h"

#include "elements/element_registry.h"
#include "elements/picture_code/load_image.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>

#include <cmath>

namespace tq {

SImage::SImage(QWidget *parent) : PictureElement(parent) {
  setForeColor(0);
  setElementFont(containerFont());
}

void SImage::setFilePath(const QString &v) {
  filePath_ = v;
  markChanged("FilePath");
}
void SImage::setEmbed(int v) {
  embed_ = v;
  markChanged("Embed");
}
void SImage::setScaleMethod(int v) {
  scaleMethod_ = v;
  markChanged("ScaleMethod");
}
void SImage::setImageStream(const QByteArray &v) {
  imageStream_ = v;
  markChanged("ImageStream");
}
void SImage::setScaleRate(int v) {
  scaleRate_ = v;
  markChanged("ScaleRate");
}
void SImage::setScaleLocal(int v) {
  scaleLocal_ = v;
  markChanged("ScaleLocal");
}
void SImage::setRotate(int v) {
  rotate_ = v;
  markChanged("Rotate");
}
void SImage::setSetX(int v) {
  setX_ = v;
  markChanged("SetX");
}
void SImage::setSetY(int v) {
  setY_ = v;
  markChanged("SetY");
}

QColor SImage::clearColor() const {
  return fromWinColor(BackColor());
}

bool SImage::pathMissing() const {
  // Only a regular file is a picture file; a folder or a device is not.
  return !filePath_.isEmpty() && filePath_ != embeddedPath() && !QFileInfo(filePath_).isFile();
}

void SImage::reportMissingPath() {
  // Once for each path: a print run reads the picture of every page.
  if (reportedPath_ == filePath_)
    return;
  reportedPath_ = filePath_;
  UiService::instance().messageBox(missingPathText(), MsgButtons::Ok, MsgIcon::Exclamation);
}

void SImage::drawMissingPath(QImage &target) const {
  QPainter painter(&target);
  painter.setFont(Font());
  painter.setPen(fromWinColor(ForeColor()));
  painter.drawText(QRect(QPoint(0, 0), target.size()), Qt::AlignCenter | Qt::TextWordWrap, missingPathText());
}

void SImage::drawPicture(QImage &target, int zoom, bool copyBackground) {
  // The container's picture shows through a surface that is left clear.
  target.fill(copyBackground && BackStyle() == 0 ? QColor(Qt::transparent) : clearColor());
  if (pathMissing()) {
    // Shown where the picture would be: every redraw (a record loaded, the
    // next record) would otherwise ask for a click.
    drawMissingPath(target);
    return;
  }
  const bool fromFile = !filePath_.isEmpty() && filePath_ != embeddedPath();
  if (!fromFile && filePath_.isEmpty() && imageStream_.isEmpty()) {
    target.fill(clearColor());
    return;
  }
  if (!fromFile && imageStream_.isEmpty())
    return;
  QPainter painter(&target);
  if (fromFile)
    LoadImage::DrawImageFile(painter, filePath_, 0, 0, target.width(), target.height(), scaleMethod_,
                             scaleLocal_, zoom, rotate_, setX_, setY_);
  else
    LoadImage::DrawImageStream(painter, imageStream_, 0, 0, target.width(), target.height(), scaleMethod_,
                               scaleLocal_, zoom, rotate_, setX_, setY_);
}

void SImage::layOut() {
  if (!placeSurface())
    return;
  PicSource()->picture = QImage();
  const QSize size = surfaceSize();
  PicSource()->setImage(
      QImage(qMax(1, size.width()), qMax(1, size.height()), QImage::Format_ARGB32_Premultiplied));
  QImage &image = PicSource()->drawing();
  drawPicture(image, scaleRate_, true);
  PicSource()->update();
}

QImage SImage::Image() {
  const QSize size = surfaceSize();
  if (size.isEmpty())
    return {};
  int scale = 1;
  if (scaleMethod_ == LoadImage::Fit) {
    // 15 times as wide and high, unless that would take an unreasonable
    // amount of memory for a large element.
    scale = kPrintScale;
    while (scale > 1 && qint64(size.width()) * scale * qint64(size.height()) * scale > kMaxPrintPixels)
      --scale;
  }
  // Paper gets no picture and no warning text; the one printing is told.
  if (pathMissing()) {
    reportMissingPath();
    return {};
  }
  reportedPath_.clear();
  PrintInputs in;
  in.size = size;
  in.scale = scale;
  in.scaleMethod = scaleMethod_;
  in.scaleRate = scaleRate_;
  in.rotate = rotate_;
  in.setX = setX_;
  in.setY = setY_;
  in.clear = clearColor().rgba();
  in.path = filePath_;
  if (!filePath_.isEmpty() && filePath_ != embeddedPath()) {
    const QFileInfo file(filePath_);
    in.fileSize = file.size();
    in.modified = file.lastModified().toMSecsSinceEpoch();
  } else {
    in.stream = imageStream_;
  }
  // A picture placed at random is placed anew every time.
  const bool sameAgain = scaleLocal_ == 0 && !printPicture_.isNull() && in == printInputs_;
  if (sameAgain)
    return printPicture_;
  // The picture drawn last by any element: each run builds its elements
  // anew, and the logo its first page asks for is the one the run before
  // drew. Drawing it again would take a fresh picture of up to 15 times the
  // element's pixels each run.
  static QMutex lastLock;
  static PrintInputs lastInputs;
  static QImage lastPicture;
  if (scaleLocal_ == 0) {
    QMutexLocker locked(&lastLock);
    if (!lastPicture.isNull() && in == lastInputs) {
      printInputs_ = std::move(in);
      printPicture_ = lastPicture;
      return printPicture_;
    }
  }
  QImage result(size * scale, QImage::Format_RGB32);
  drawPicture(result, scaleRate_ * scale, false);
  if (scaleLocal_ == 0) {
    printInputs_ = std::move(in);
    printPicture_ = result;
    QMutexLocker locked(&lastLock);
    lastInputs = printInputs_;
    lastPicture = result;
  }
  return result;
}

QList<Element::PersistedProperty> SImage::persistedProperties() const {
  QList<PersistedProperty> list{
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("ForeColor"), 0},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("FilePath"), QString()},
      {QStringLiteral("Embed"), 0},
      {QStringLiteral("ScaleMethod"), 0},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("BackStyle"), 0},
      {QStringLiteral("ImageStream"), QByteArray()},
      {QStringLiteral("ScaleRate"), 0},
      {QStringLiteral("ScaleLocal"), 0},
  };
  list += printPlacement();
  list += QList<PersistedProperty>{
      {QStringLiteral("RunCode"), QString()},
      {QStringLiteral("Rotate"), 0},
      {QStringLiteral("SetX"), 0},
      {QStringLiteral("SetY"), 0},
      {QStringLiteral("Picture"), QImage()},
  };
  return list;
}

TQ_REGISTER_ELEMENT(SImage)

} // namespace tq
