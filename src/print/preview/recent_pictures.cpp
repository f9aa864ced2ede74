#include "elements/picture_code/module_stretch.h"
#include "print/preview/page_pictures.h"
#include "print/preview/preview_engine.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// A sum of a picture's middle line: pictures of one size and format whose
// sums differ differ in that line, where a record's own code differs from
// the last one's.
quint64 middleLineSum(const QImage &image) {
  const std::size_t line = (std::size_t(image.width()) * std::size_t(image.depth()) + 7) / 8;
  return quint64(qHashBits(image.constScanLine(image.height() / 2), line));
}

// The sum of the middle line of modules stretched over size, made alone.
quint64 stretchedMiddleSum(const QImage &modules, QSize size) {
  thread_local std::vector<QRgb> line;
  line.resize(std::size_t(size.width()));
  stretchModulesLine(modules, size, size.height() / 2, line.data());
  return quint64(qHashBits(line.data(), line.size() * sizeof(QRgb)));
}

} // namespace

QImage pictureOf(const PictureRecord &r) {
  if (!r.Image.isNull() || !r.Stretched || r.StretchedSize.isEmpty())
    return r.Image;
  return stretchModules(r.Modules, r.StretchedSize);
}

bool holdsPicture(const PictureRecord &r) {
  return !r.Image.isNull() || (r.Stretched && !r.StretchedSize.isEmpty() && !r.Modules.isNull());
}

void PreviewEngine::bringToFront(std::size_t at) {
  const std::uint8_t slot = recentOrder_[at];
  std::copy_backward(recentOrder_.begin(), recentOrder_.begin() + qsizetype(at),
                     recentOrder_.begin() + qsizetype(at) + 1);
  recentOrder_[0] = slot;
}

PreviewEngine::RecentPicture &PreviewEngine::newestSlot() {
  // In front of the others; the least recent gives up its slot when all
  // are taken.
  const std::uint8_t slot =
      recentCount_ < kRecentPictures ? std::uint8_t(recentCount_++) : recentOrder_[kRecentPictures - 1];
  std::copy_backward(recentOrder_.begin(), recentOrder_.begin() + qsizetype(recentCount_) - 1,
                     recentOrder_.begin() + qsizetype(recentCount_));
  recentOrder_[0] = slot;
  return recentPictures_[slot];
}

QImage PreviewEngine::sharedPicture(const QImage &image, bool *held) {
  *held = false;
  if (image.isNull())
    return image;
  // The one found goes to the front: a picture of every page stays among
  // the recent ones however many pictures of their own the pages add.
  const auto front = [&](std::size_t at) {
    const std::uint8_t slot = recentOrder_[at];
    bringToFront(at);
    *held = true;
    return recentPictures_[slot].image;
  };
  const qint64 key = image.cacheKey();
  for (std::size_t i = 0; i < recentCount_; ++i) {
    const RecentPicture &kept = recentPictures_[recentOrder_[i]];
    if (kept.modules.isNull() && kept.key == key)
      return front(i);
  }
  if (image.colorSpace().isValid() || !image.textKeys().isEmpty())
    return image; // carries more than its pixels: never shared
  // Compared, not hashed whole: a record's own picture (its code) differs
  // from the last ones in its middle line, where a hash reads all of it.
  // Only those of its size and format, and with its middle line, can hold
  // its pixels.
  const QSize size = image.size();
  const QImage::Format format = image.format();
  const quint64 middle = middleLineSum(image);
  for (std::size_t i = 0; i < recentCount_; ++i) {
    RecentPicture &kept = recentPictures_[recentOrder_[i]];
    if (kept.size != size || kept.format != format || middleOf(kept) != middle)
      continue;
    if (!kept.modules.isNull()) {
      // A stretch not made yet, of this picture's size and middle line: it
      // is made now, to be compared (and held, if it is the same).
      kept.image = stretchModules(kept.modules, kept.size);
      kept.key = kept.image.cacheKey();
      kept.modules = QImage();
    }
    if (sameContent(kept.image, image))
      return front(i);
  }
  newestSlot() = {image, key, size, format, middle, QImage(), true};
  return image;
}

quint64 PreviewEngine::middleOf(RecentPicture &kept) {
  if (!kept.middleKnown) {
    kept.middle = stretchedMiddleSum(kept.modules, kept.size);
    kept.middleKnown = true;
  }
  return kept.middle;
}

QImage PreviewEngine::sharedStretch(const QImage &modules, QSize size, bool *held) {
  *held = false;
  // Compared as sharedPicture compares the stretched picture (new, so of no
  // key held, and plain), by its middle line, made alone only for a picture
  // that is not a stretch of modules of its own shape. Where every module
  // column shows in the stretch, two stretches of modules of one shape are
  // alike only with the module lines under their middle lines alike: those
  // lines are compared, with no line made.
  const int row = moduleRowOf(modules, size.height(), size.height() / 2);
  const std::size_t rowBytes = std::size_t(modules.width()) * sizeof(QRgb);
  const bool everyColumn = size.width() >= modules.width();
  quint64 middle = 0;
  bool middleKnown = false;
  const auto ownMiddle = [&] {
    if (!middleKnown) {
      middle = stretchedMiddleSum(modules, size);
      middleKnown = true;
    }
    return middle;
  };
  constexpr QImage::Format format = QImage::Format_RGB32;
  for (std::size_t i = 0; i < recentCount_; ++i) {
    RecentPicture &kept = recentPictures_[recentOrder_[i]];
    if (kept.size != size || kept.format != format)
      continue;
    if (!kept.modules.isNull()) {
      const bool byRow = everyColumn && kept.modules.size() == modules.size();
      if (byRow ? std::memcmp(kept.modules.constScanLine(row), modules.constScanLine(row), rowBytes) != 0
                : middleOf(kept) != ownMiddle())
        continue;
      if (!sameStretch(kept.modules, modules, size))
        continue;
    } else if (kept.middle != ownMiddle() || !sameContent(kept.image, stretchModules(modules, size))) {
      continue;
    }
    bringToFront(i);
    *held = true;
    return kept.image;
  }
  newestSlot() = {QImage(), 0, size, format, middle, modules, middleKnown};
  return {};
}

void PreviewEngine::DrawStretchedPicture(const QImage &Modules, QSize Size, float X, float y, float Width,
                                         float Height, double MoveX, double MoveY, const QString &CtlName,
                                         std::int32_t PageNum) {
  openSegment(PageNum);
  // The picture first, then the modules, as DrawPicture takes them.
  bool imageHeld = false, modulesHeld = false;
  const QImage image = sharedStretch(Modules, Size, &imageHeld);
  pictures_.append({image, X, y, Width, Height, MoveX, MoveY, CtlName, PageNum,
                    sharedPicture(Modules, &modulesHeld), true, image.isNull() ? Size : QSize()});
  // The picture weighs what it will when it is made.
  const qsizetype imageBytes = qsizetype(Size.width()) * qsizetype(sizeof(QRgb)) * Size.height();
  weighPicture((imageHeld ? 0 : imageBytes) + (modulesHeld ? 0 : pictures_.back().Modules.sizeInBytes()));
}

} // namespace tq
