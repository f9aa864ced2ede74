/*
 * Reads a picture from a file or from bytes and paints it into a box on a QPainter. Both entry
 * points end in draw, which asks PlacePicture for the target rectangle and then applies rotation
 * and shift. Pictures from bytes pass through a small cache in readBytes, while files are read
 * again on every call.
 */
#include "elements/picture_code/load_image.h"

#include "platform/db/held_files.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <deque>

namespace tq::LoadImage {

namespace {

// Nearest whole number, halves to the even neighbour.
int rounded(double v) {
  return static_cast<int>(std::nearbyint(v));
}

double uniform() {
  return QRandomGenerator::global()->generateDouble();
}

// next() stays below 1, so the picture never leaves the box: width 60 in a box of 100 gives x from
// 0 to 39. A picture as large as the box or larger goes to 0.
void randomPlace(int w, int h, int boxWidth, int boxHeight, int &x, int &y,
                 const std::function<double()> &random) {
  const auto next = random ? random : std::function<double()>(uniform);
  x = w < boxWidth ? static_cast<int>(std::floor(next() * (boxWidth - w))) : 0;
  y = h < boxHeight ? static_cast<int>(std::floor(next() * (boxHeight - h))) : 0;
}

void draw(QPainter &target, const QImage &picture, bool streamEntry, int originX, int originY, int boxWidth,
          int boxHeight, int placeMode, int randomPlaceFlag, int zoomPercent, int rotation, int shiftX,
          int shiftY) {
  if (picture.isNull())
    return;
  const QRect place = PlacePicture(picture.size(), originX, originY, boxWidth, boxHeight, placeMode,
                                   randomPlaceFlag, zoomPercent, streamEntry);
  // The transform is combined with the one the painter already has, so save and restore keep it
  // from reaching the caller's later drawing.
  target.save();
  // Turned about the target's corner first, then shifted.
  QTransform turn;
  turn.rotate(rotation);
  target.setWorldTransform(turn * QTransform::fromTranslate(shiftX, shiftY), true);
  target.setRenderHint(QPainter::SmoothPixmapTransform, true);
  target.drawImage(place, picture);
  target.restore();
}

// The pictures read last from bytes, most recent first: a template's
// picture is drawn for the screen and again for paper, and by every run,
// from the same bytes, so it is read once and drawn from memory. A few
// pictures of a few megabytes at most are kept.
struct ReadPicture {
  QByteArray bytes;
  QImage picture;
};
constexpr std::size_t kPicturesKept = 4;
constexpr qint64 kKeptPictureBytes = 4 << 20;

// The list is per thread, so it needs no lock. Pictures that fail to read are not kept and are
// tried again next time.
QImage readBytes(const QByteArray &bytes) {
  thread_local std::deque<ReadPicture> kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    // Shared storage settles the match without comparing contents.
    if (it->bytes.size() == bytes.size() && (it->bytes.isSharedWith(bytes) || it->bytes == bytes)) {
      // Moves the hit to the front and keeps the order of the rest, so pop_back drops the least
      // recently used entry.
      std::rotate(kept.begin(), it, it + 1);
      return kept.front().picture;
    }
  }
  QByteArray data = bytes; // shares the bytes, no copy
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QImage picture = reader.read();
  // The limit applies to the decoded size, not to the length of the bytes.
  if (!picture.isNull() && picture.sizeInBytes() <= kKeptPictureBytes) {
    kept.push_front({bytes, picture});
    if (kept.size() > kPicturesKept)
      kept.pop_back();
  }
  return picture;
}

} // namespace

// Works out the rectangle without drawing. Only the centred Fit and FitNoEnlarge branches add the
// origin. An empty natural size gives an empty rectangle, which also avoids dividing by zero.
QRect PlacePicture(QSize natural, int originX, int originY, int boxWidth, int boxHeight, int placeMode,
                   int randomPlaceFlag, int zoomPercent, bool streamEntry,
                   const std::function<double()> &random) {
  const double iw = natural.width();
  const double ih = natural.height();
  int x = 0, y = 0, w = natural.width(), h = natural.height();
  if (iw <= 0 || ih <= 0)
    return {};
  if (placeMode == Fit) {
    // The smaller ratio keeps the whole picture inside: 200 x 100 in a box of 100 x 100 gives 0.5,
    // so 100 x 50 placed 25 below the origin. A nonzero zoom ignores the ratio and scales the
    // natural size.
    const double r = std::min(boxWidth / iw, boxHeight / ih);
    if (zoomPercent == 0) {
      w = rounded(r * iw);
      h = rounded(r * ih);
    } else {
      // In double: a large picture at a print zoom overflows 32 bits.
      w = rounded(zoomPercent * iw / 100.0);
      h = rounded(zoomPercent * ih / 100.0);
    }
    if (randomPlaceFlag == 0) {
      x = rounded((boxWidth - w) / 2.0 + originX);
      y = rounded((boxHeight - h) / 2.0 + originY);
    } else {
      randomPlace(w, h, boxWidth, boxHeight, x, y, random);
    }
  } else if (placeMode == Stretch) {
    w = boxWidth;
    h = boxHeight;
  } else if (placeMode == NaturalSize) {
    if (randomPlaceFlag == 0) {
      x = natural.width() < boxWidth ? rounded((boxWidth - iw) / 2.0) : 0;
      y = natural.height() < boxHeight ? rounded((boxHeight - ih) / 2.0) : 0;
    } else {
      randomPlace(w, h, boxWidth, boxHeight, x, y, random);
    }
  } else if (placeMode == FitNoEnlarge && streamEntry) {
    // The 1.0 caps the ratio, so small pictures keep their size and are just centred.
    const double r = std::min({boxWidth / iw, boxHeight / ih, 1.0});
    w = rounded(r * iw);
    h = rounded(r * ih);
    x = rounded((boxWidth - w) / 2.0 + originX);
    y = rounded((boxHeight - h) / 2.0 + originY);
  }
  return {x, y, w, h};
}

void DrawImageFile(QPainter &target, const QString &path, int originX, int originY, int boxWidth,
                   int boxHeight, int placeMode, int randomPlaceFlag, int zoomPercent, int rotation,
                   int shiftX, int shiftY) {
  if (db::HeldFiles::isHeld(path))
    return; // a data file the program holds: opening it would drop its locks
  QImageReader reader(path);
  draw(target, reader.read(), false, originX, originY, boxWidth, boxHeight, placeMode, randomPlaceFlag,
       zoomPercent, rotation, shiftX, shiftY);
}

void DrawImageStream(QPainter &target, const QByteArray &bytes, int originX, int originY, int boxWidth,
                     int boxHeight, int placeMode, int randomPlaceFlag, int zoomPercent, int rotation,
                     int shiftX, int shiftY) {
  // Skips the reader and the cache when there is nothing to decode.
  if (bytes.isEmpty())
    return;
  draw(target, readBytes(bytes), true, originX, originY, boxWidth, boxHeight, placeMode, randomPlaceFlag,
       zoomPercent, rotation, shiftX, shiftY);
}

} // namespace tq::LoadImage
