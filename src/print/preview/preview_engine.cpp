#include "print/preview/preview_engine.h"

#include "platform/ui/units.h"

#include <QColorSpace>
#include <QDir>
#include <QTemporaryFile>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>

namespace tq {

const QString PreviewEngine::kSingleBillPrefix = QStringLiteral("打印预览 - 单票打印 - ");
const QString PreviewEngine::kContinuousPrefix = QStringLiteral("打印预览 - 连续套打 - ");
const QString PreviewEngine::kPreviewPrefix = QStringLiteral("打印预览 - ");

PreviewMode PreviewEngine::modeOfCaption(const QString &caption) {
  if (caption.contains(kSingleBillPrefix))
    return PreviewMode::SingleBill;
  if (caption.contains(kContinuousPrefix))
    return PreviewMode::Continuous;
  return PreviewMode::Report;
}

QString PreviewEngine::templateNameOfCaption(const QString &caption) {
  return caption.mid(kSingleBillPrefix.size());
}

// Spilled pages: the records a written segment held, read back. A shift in
// adjust mode changes them here; the segment is written again when it
// leaves the cache.
struct SpilledRecords {
  QList<TextRecord> texts;
  QList<PictureRecord> pictures;
  QList<LineRecord> lines;
  QList<CircleRecord> circles;
  std::vector<std::array<std::int32_t, 2>> imageIds; // Image and Modules of each picture
  bool dirty = false;
};

namespace {

constexpr qsizetype kSpillAbove = 8192; // about 1 MB of a run's records
constexpr qsizetype kSpillDownTo = 4096;
constexpr std::size_t kPagesKept = 8;   // pages read back, kept for the preview
constexpr std::size_t kImagesKept = 32; // pictures read back (or just written)
constexpr qint64 kImageBytesKept = 16 << 20;
constexpr qint64 kReadAhead = 256 << 10;    // printing reads the pages in order
constexpr quint32 kPageMagic = 0x47505154;  // "TQPG"
constexpr quint32 kImageMagic = 0x4d495154; // "TQIM"

// A picture record weighs as much in memory as its pictures' bytes.
qsizetype weightOf(const PictureRecord &r) {
  return 1 + qsizetype((r.Image.sizeInBytes() + r.Modules.sizeInBytes()) / 512);
}

// Fixed parts of the records as they are written: whole fields copied bit
// for bit, laid out without padding.
struct TextFixed {
  double MoveX, MoveY;
  float X, y, Width, Height, FontSize, FontHeight, FontWidth, TextAngle, RowSpace, ColSpace;
  std::int32_t ForeColor, AlignVertical, AlignHorizontal, TextStyle, PageNum, flags;
};
struct PictureFixed {
  double MoveX, MoveY;
  float X, y, Width, Height;
  std::int32_t PageNum, image, modules, unused;
};
struct LineFixed {
  double MoveX, MoveY;
  float X1, Y1, X2, Y2;
  std::int32_t PenColor, PenStyle, PenWidth, PageNum, Rectangle, unused;
};
struct CircleFixed {
  double MoveX, MoveY;
  float X1, Y1, X2, Y2, FontSize;
  std::int32_t PenColor, PageNum, FontBold;
};
static_assert(sizeof(TextFixed) == 80 && sizeof(PictureFixed) == 48 && sizeof(LineFixed) == 56 &&
              sizeof(CircleFixed) == 48);

// A check of a blob's bytes, cheap beside reading them: enough to tell a
// file cut short or overwritten from the one written. Four words at a time,
// in four lanes of their own, so that no step waits for the one before.
quint64 checkOf(const char *data, std::size_t size) {
  quint64 h[4] = {0x9e3779b97f4a7c15ull ^ size, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                  0x27d4eb2f165667c5ull};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) {
      quint64 w;
      std::memcpy(&w, data + i + 8 * std::size_t(k), 8);
      h[k] = (h[k] ^ w) * 0x100000001b3ull + (h[k] >> 29);
    }
  }
  for (; i + 8 <= size; i += 8) {
    quint64 w;
    std::memcpy(&w, data + i, 8);
    h[0] = (h[0] ^ w) * 0x100000001b3ull + (h[0] >> 29);
  }
  for (; i < size; ++i)
    h[0] = (h[0] ^ quint8(data[i])) * 0x100000001b3ull;
  quint64 all = h[0];
  for (int k = 1; k < 4; ++k)
    all = (all ^ h[k]) * 0x100000001b3ull + (all >> 29);
  return all;
}

// Writes one sealed blob at the batch's end, into room made at once for
// its bytes (counted beforehand) and the check after them: no growing, and
// no call per field.
class Writer {
public:
  Writer(QByteArray &out, qsizetype bytes) : out_(out), from_(out.size()) {
    out.resize(from_ + bytes + qsizetype(sizeof(quint64)));
    at_ = out.data() + from_;
    end_ = at_ + bytes;
  }
  template <class T> void put(const T &v) { raw(&v, sizeof v); }
  void raw(const void *data, qsizetype n) {
    if (n <= 0)
      return;
    if (n > end_ - at_) { // counted short: never past the room
      short_ = true;
      return;
    }
    std::memcpy(at_, data, std::size_t(n));
    at_ += n;
  }
  void str(const QString &s) {
    put(s.isNull() ? quint32(0xffffffff) : quint32(s.size()));
    raw(s.constData(), s.size() * qsizetype(sizeof(QChar)));
  }
  static qsizetype strBytes(const QString &s) {
    return qsizetype(sizeof(quint32)) + s.size() * qsizetype(sizeof(QChar));
  }
  // A blob counted wrong gets a check that fails: it reads back as unreadable.
  void seal() {
    quint64 h = checkOf(out_.constData() + from_, std::size_t(at_ - (out_.constData() + from_)));
    if (short_ || at_ != end_)
      h = ~h;
    std::memcpy(end_, &h, sizeof h);
  }

private:
  QByteArray &out_;
  qsizetype from_;
  char *at_;
  char *end_;
  bool short_ = false;
};

class Reader {
public:
  Reader(const char *data, qsizetype size) : at_(data), end_(data + size) {}
  template <class T> bool get(T &v) {
    if (end_ - at_ < qsizetype(sizeof v))
      return false;
    std::memcpy(&v, at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  // recent: the string read last in the same place of a page; the pages
  // of a run are alike, and an equal one is shared rather than made anew.
  bool str(QString &s, QString &recent) {
    quint32 n = 0;
    if (!get(n))
      return false;
    if (n == 0xffffffff) {
      s = QString();
      return true;
    }
    if (qsizetype(n) > (end_ - at_) / qsizetype(sizeof(QChar)))
      return false;
    if (n == 0) {
      s = QStringLiteral(""); // empty, not null: as it was written
      return true;
    }
    if (recent.size() == qsizetype(n) && std::memcmp(recent.constData(), at_, n * sizeof(QChar)) == 0) {
      // A record whose room was lent by the page before mostly holds this
      // very string already: no count to take and give back.
      if (!s.isSharedWith(recent))
        s = recent;
    } else {
      // The lent record's own string, held nowhere else, takes the new
      // characters in its room.
      if (s.isDetached() && s.capacity() >= qsizetype(n))
        s.resize(qsizetype(n));
      else
        s = QString(qsizetype(n), Qt::Uninitialized);
      std::memcpy(static_cast<void *>(s.data()), at_, n * sizeof(QChar));
      recent = s;
    }
    at_ += n * sizeof(QChar);
    return true;
  }
  bool bytes(void *to, qsizetype n) {
    if (n < 0 || end_ - at_ < n)
      return false;
    if (n == 0)
      return true;
    std::memcpy(to, at_, std::size_t(n));
    at_ += n;
    return true;
  }
  // The blob ends with the check of what stands before it.
  static bool sealed(const char *data, qsizetype size) {
    if (size < qsizetype(sizeof(quint64)))
      return false;
    quint64 h = 0;
    std::memcpy(&h, data + size - sizeof h, sizeof h);
    return h == checkOf(data, std::size_t(size) - sizeof h);
  }

private:
  const char *at_;
  const char *end_;
};

} // namespace

// The page file and what goes with it: where each distinct picture was
// written, and small caches of pictures and pages read back.
struct PreviewEngine::Spill {
  explicit Spill(const QString &folder)
      : file((folder.isEmpty() ? QDir::tempPath() : folder) + QStringLiteral("/tq-pages-XXXXXX")) {}
  QTemporaryFile file;
  bool opened = false;
  bool broken = false; // a write failed: this document's pages stay in memory
  qint64 end = 0;      // bytes good in the file
  struct Chunk {       // read ahead, from at
    QByteArray bytes;
    qint64 at = 0;
  };
  Chunk pageChunk;
  Chunk imageChunk; // pictures are read while a page's bytes are in use

  struct ImageEntry {
    qint64 offset = -1; // -1: kept in memory (held)
    qint64 length = 0;
  };
  QHash<qint64, std::int32_t> imageOfKey; // QImage::cacheKey -> id
  std::vector<ImageEntry> images;
  QHash<std::int32_t, QImage> held;                        // pictures whose metadata the file does not keep
  std::vector<std::pair<std::int32_t, QImage>> imageCache; // most recent first
  qint64 imageCacheBytes = 0;
  std::vector<std::pair<std::int32_t, std::shared_ptr<SpilledRecords>>> pageCache; // most recent first
  std::shared_ptr<SpilledRecords> spare;
  // The strings read last for each list, field and place on a page.
  static constexpr std::size_t kPlaces = 64;
  std::array<QString, 4 * 3 * kPlaces> recent;
  QString &recentAt(int list, int field, qsizetype place) {
    return recent[(std::size_t(list) * 3 + std::size_t(field)) * kPlaces + std::size_t(place) % kPlaces];
  }

  bool writeOut(const QByteArray &bytes, qint64 *at) {
    if (broken)
      return false;
    if (!opened) {
      opened = file.open();
      if (!opened) {
        broken = true;
        return false;
      }
      // Only this engine reads the file back, through its descriptor: with
      // no name, nothing of it is left when the program is killed.
      ::unlink(QFile::encodeName(file.fileName()).constData());
    }
    // Straight to the file, in one piece where the system takes it so.
    for (qsizetype done = 0; done < bytes.size();) {
      const ssize_t n = ::pwrite(file.handle(), bytes.constData() + done, std::size_t(bytes.size() - done),
                                 off_t(end + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        broken = true;
        return false;
      }
      done += n;
    }
    *at = end;
    end += bytes.size();
    return true;
  }

  // The bytes [offset, offset + length) of the file, or null; good until
  // the chunk is read into again.
  const char *readIn(Chunk &chunk, qint64 offset, qint64 length) {
    if (offset < 0 || length <= 0 || offset + length > end || !opened)
      return nullptr;
    if (offset >= chunk.at && offset + length <= chunk.at + chunk.bytes.size())
      return chunk.bytes.constData() + (offset - chunk.at);
    const qint64 n = std::min(end - offset, std::max(length, kReadAhead));
    chunk.bytes.resize(qsizetype(n));
    for (qint64 done = 0; done < n;) {
      const ssize_t got =
          ::pread(file.handle(), chunk.bytes.data() + done, std::size_t(n - done), off_t(offset + done));
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0) {
        chunk.bytes.clear();
        return nullptr;
      }
      done += got;
    }
    chunk.at = offset;
    return chunk.bytes.constData();
  }

  void keepImage(std::int32_t id, const QImage &image) {
    imageCache.insert(imageCache.begin(), {id, image});
    imageCacheBytes += image.sizeInBytes();
    while (imageCache.size() > kImagesKept || (imageCache.size() > 1 && imageCacheBytes > kImageBytesKept)) {
      imageCacheBytes -= imageCache.back().second.sizeInBytes();
      imageCache.pop_back();
    }
  }

  // The id of a picture in the batch being written, its bytes appended to
  // the batch the first time.
  std::int32_t imageId(const QImage &image, QByteArray &batch, std::vector<std::int32_t> &fresh,
                       std::vector<std::array<qint64, 2>> &at) {
    if (image.isNull())
      return -1;
    const auto known = imageOfKey.constFind(image.cacheKey());
    if (known != imageOfKey.cend())
      return *known;
    const std::int32_t id = std::int32_t(images.size());
    images.push_back({});
    imageOfKey.insert(image.cacheKey(), id);
    fresh.push_back(id);
    if (image.colorSpace().isValid() || !image.textKeys().isEmpty()) {
      held.insert(id, image);
      at.push_back({-1, 0});
      return id;
    }
    const qsizetype from = batch.size();
    // Each line's pixels, without the padding to the line's end.
    const qsizetype line = (qsizetype(image.width()) * image.depth() + 7) / 8;
    const std::int32_t head[] = {std::int32_t(image.format()), image.width(),         image.height(),
                                 std::int32_t(line),           image.dotsPerMeterX(), image.dotsPerMeterY(),
                                 image.offset().x(),           image.offset().y()};
    const QList<QRgb> colours = image.colorTable();
    const qsizetype tableBytes = colours.size() * qsizetype(sizeof(QRgb));
    Writer w(batch, qsizetype(sizeof kImageMagic + sizeof head + sizeof(double) + sizeof(quint32)) +
                        tableBytes + line * image.height());
    w.put(kImageMagic);
    w.put(head);
    w.put(double(image.devicePixelRatio()));
    w.put(quint32(colours.size()));
    w.raw(colours.constData(), tableBytes);
    for (int y = 0; y < image.height(); ++y)
      w.raw(image.constScanLine(y), line);
    w.seal();
    at.push_back({from, batch.size() - from});
    keepImage(id, image); // the very picture, while it is recent
    return id;
  }

  // A picture back by its id; null with *ok false when it cannot be read.
  QImage image(std::int32_t id, bool *ok) {
    if (id < 0)
      return {};
    for (auto it = imageCache.begin(); it != imageCache.end(); ++it) {
      if (it->first == id) {
        std::rotate(imageCache.begin(), it, it + 1);
        return imageCache.front().second;
      }
    }
    if (std::size_t(id) >= images.size()) {
      *ok = false;
      return {};
    }
    if (images[std::size_t(id)].offset < 0)
      return held.value(id);
    const ImageEntry e = images[std::size_t(id)];
    const char *data = readIn(imageChunk, e.offset, e.length);
    QImage image;
    if (data && Reader::sealed(data, e.length)) {
      Reader r(data, e.length - qsizetype(sizeof(quint64)));
      quint32 magic = 0, colours = 0;
      std::int32_t head[8] = {};
      double ratio = 1;
      if (r.get(magic) && magic == kImageMagic && r.get(head) && r.get(ratio) && r.get(colours) &&
          head[0] > QImage::Format_Invalid && head[0] < QImage::NImageFormats && head[1] > 0 && head[2] > 0 &&
          head[3] > 0) {
        QList<QRgb> table(qsizetype(std::min<quint32>(colours, 256)));
        image = QImage(head[1], head[2], QImage::Format(head[0]));
        const qsizetype line = head[3];
        bool good = !image.isNull() && colours <= 256 && line <= image.bytesPerLine() &&
                    r.bytes(table.data(), table.size() * qsizetype(sizeof(QRgb)));
        for (int y = 0; good && y < image.height(); ++y)
          good = r.bytes(image.scanLine(y), line);
        if (good) {
          if (!table.isEmpty())
            image.setColorTable(table);
          image.setDotsPerMeterX(head[4]);
          image.setDotsPerMeterY(head[5]);
          image.setOffset({head[6], head[7]});
          image.setDevicePixelRatio(ratio);
        } else {
          image = QImage();
        }
      }
    }
    if (image.isNull()) {
      *ok = false;
      return {};
    }
    keepImage(id, image);
    return image;
  }
};

namespace {

// Appends one segment's records to the batch; the pictures' ids are taken
// from ids where the records were read back (their pictures are written).
template <class Texts, class Pictures, class Lines, class Circles>
void encodeSegment(QByteArray &batch, const Texts &texts, const Pictures &pictures, const Lines &lines,
                   const Circles &circles, const std::function<std::array<std::int32_t, 2>(qsizetype)> &ids) {
  qsizetype bytes = qsizetype(sizeof kPageMagic + 4 * sizeof(quint32));
  for (const TextRecord &r : texts)
    bytes += qsizetype(sizeof(TextFixed)) + Writer::strBytes(r.Text) + Writer::strBytes(r.FontName) +
             Writer::strBytes(r.CtlName);
  for (qsizetype i = 0; i < pictures.size(); ++i)
    bytes += qsizetype(sizeof(PictureFixed)) + Writer::strBytes(pictures[i].CtlName);
  for (const LineRecord &r : lines)
    bytes += qsizetype(sizeof(LineFixed)) + Writer::strBytes(r.CtlName);
  for (const CircleRecord &r : circles)
    bytes += qsizetype(sizeof(CircleFixed)) + Writer::strBytes(r.CtlName);
  Writer w(batch, bytes);
  w.put(kPageMagic);
  w.put(std::array<quint32, 4>{quint32(texts.size()), quint32(pictures.size()), quint32(lines.size()),
                               quint32(circles.size())});
  for (const TextRecord &r : texts) {
    const TextFixed f{r.MoveX,
                      r.MoveY,
                      r.X,
                      r.y,
                      r.Width,
                      r.Height,
                      r.FontSize,
                      r.FontHeight,
                      r.FontWidth,
                      r.TextAngle,
                      r.RowSpace,
                      r.ColSpace,
                      r.ForeColor,
                      r.AlignVertical,
                      r.AlignHorizontal,
                      r.TextStyle,
                      r.PageNum,
                      std::int32_t(r.FontBold) | std::int32_t(r.FontItalic) << 1 |
                          std::int32_t(r.FontUnderline) << 2 | std::int32_t(r.FontStrikethru) << 3};
    w.put(f);
    w.str(r.Text);
    w.str(r.FontName);
    w.str(r.CtlName);
  }
  for (qsizetype i = 0; i < pictures.size(); ++i) {
    const PictureRecord &r = pictures[i];
    const std::array<std::int32_t, 2> id = ids(i);
    w.put(PictureFixed{r.MoveX, r.MoveY, r.X, r.y, r.Width, r.Height, r.PageNum, id[0], id[1], 0});
    w.str(r.CtlName);
  }
  for (const LineRecord &r : lines) {
    w.put(LineFixed{r.MoveX, r.MoveY, r.X1, r.Y1, r.X2, r.Y2, r.PenColor, r.PenStyle, r.PenWidth, r.PageNum,
                    std::int32_t(r.Rectangle), 0});
    w.str(r.CtlName);
  }
  for (const CircleRecord &r : circles) {
    w.put(CircleFixed{r.MoveX, r.MoveY, r.X1, r.Y1, r.X2, r.Y2, r.FontSize, r.PenColor, r.PageNum,
                      std::int32_t(r.FontBold)});
    w.str(r.CtlName);
  }
  w.seal();
}

// A view of count records from data, enough for encodeSegment.
template <class R> struct Span {
  const R *data;
  qsizetype n;
  qsizetype size() const { return n; }
  const R &operator[](qsizetype i) const { return data[i]; }
  const R *begin() const { return data; }
  const R *end() const { return data + n; }
};

} // namespace

PreviewEngine::PreviewEngine() : spillAbove_(kSpillAbove), spillDownTo_(kSpillDownTo) {}

PreviewEngine::~PreviewEngine() = default;

void PreviewEngine::setSpillBounds(qsizetype above, qsizetype downTo, const QString &folder) {
  spillFolder_ = folder;
  spillAbove_ = std::max<qsizetype>(above, 1);
  spillDownTo_ = std::clamp<qsizetype>(downTo, 0, spillAbove_);
}

void PreviewEngine::ClearDim() {
  // Given back, not kept for the next document: a list's clear() keeps its
  // storage, and a long run's records would stay with the program.
  texts_ = {};
  pictures_ = {};
  lines_ = {};
  circles_ = {};
  cells_ = {};
  colHeaders_ = {};
  base_ = {};
  segments_ = {};
  pages_ = {};
  spilled_ = 0;
  residentWeight_ = 0;
  unreadable_ = false;
  spill_.reset(); // removes the page file
  Background = QImage();
  PageCount = 0;
  PageNO = 0;
  SelTextIndex = -1;
  SelPictureIndex = -1;
}

PreviewEngine &PreviewEngine::instance() {
  static PreviewEngine engine;
  return engine;
}

qsizetype PreviewEngine::segmentEnd(std::size_t s, int list) const {
  if (s + 1 < segments_.size())
    return segments_[s + 1].first[std::size_t(list)];
  switch (list) {
  case 0:
    return textCount();
  case 1:
    return pictureCount();
  case 2:
    return lines_.size() + base_[2];
  default:
    return circles_.size() + base_[3];
  }
}

std::int32_t PreviewEngine::segmentOf(int list, qsizetype index) const {
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), index,
                                      [list](qsizetype i, const Segment &s) { return i < s.first[list]; });
  return std::int32_t(after - segments_.begin()) - 1;
}

void PreviewEngine::openSegment(std::int32_t page) {
  if (!segments_.empty() && segments_.back().page == page)
    return;
  Segment s;
  s.first = {textCount(), pictureCount(), lines_.size() + base_[2], circles_.size() + base_[3]};
  s.page = page;
  const auto n = std::int32_t(segments_.size());
  segments_.push_back(s);
  PageChain &chain = pages_[page];
  if (chain.tail >= 0)
    segments_[std::size_t(chain.tail)].nextOfPage = n;
  else
    chain.head = n;
  segments_.back().firstOfPage = chain.head == n;
  chain.tail = n;
  // The page before is finished: the oldest pages may go to the file.
  if (residentWeight_ > spillAbove_)
    spillOldPages();
}

void PreviewEngine::spillOldPages() {
  if (spill_ && spill_->broken)
    return;
  const auto last = std::int32_t(segments_.size()) - 1; // the open one stays
  std::int32_t upto = spilled_;
  qsizetype weight = residentWeight_;
  std::array<qsizetype, 4> counts{};
  while (upto < last && weight > spillDownTo_) {
    const Segment &s = segments_[std::size_t(upto)];
    for (int k = 0; k < 4; ++k) {
      const qsizetype n = segmentEnd(std::size_t(upto), k) - s.first[std::size_t(k)];
      counts[std::size_t(k)] += n;
      if (k == 1) {
        for (qsizetype i = 0; i < n; ++i)
          weight -= weightOf(pictures_[s.first[1] - base_[1] + i]);
      } else {
        weight -= n;
      }
    }
    ++upto;
  }
  if (upto == spilled_)
    return;
  if (!spill_)
    spill_ = std::make_unique<Spill>(spillFolder_);
  Spill &f = *spill_;
  QByteArray batch;
  batch.reserve(qsizetype(counts[0] * 160 + counts[1] * 80 + (counts[2] + counts[3]) * 72) + 64);
  std::vector<std::int32_t> fresh;
  std::vector<std::array<qint64, 2>> imageAt;          // place and length in the batch
  std::vector<std::pair<qsizetype, qsizetype>> placed; // each segment's place in the batch
  for (std::int32_t s = spilled_; s < upto; ++s) {
    const Segment &seg = segments_[std::size_t(s)];
    const auto span = [&](const auto &list, int k) {
      using R = std::remove_cvref_t<decltype(list[0])>;
      return Span<R>{list.constData() + (seg.first[std::size_t(k)] - base_[std::size_t(k)]),
                     segmentEnd(std::size_t(s), k) - seg.first[std::size_t(k)]};
    };
    const Span<PictureRecord> pictures = span(pictures_, 1);
    // Pictures first, each distinct one once; the records then name them.
    std::vector<std::array<std::int32_t, 2>> ids(std::size_t(pictures.size()));
    for (qsizetype i = 0; i < pictures.size(); ++i)
      ids[std::size_t(i)] = {f.imageId(pictures[i].Image, batch, fresh, imageAt),
                             f.imageId(pictures[i].Modules, batch, fresh, imageAt)};
    const qsizetype from = batch.size();
    encodeSegment(batch, span(texts_, 0), pictures, span(lines_, 2), span(circles_, 3),
                  [&](qsizetype i) { return ids[std::size_t(i)]; });
    placed.push_back({from, batch.size() - from});
  }
  qint64 at = 0;
  if (batch.size() > std::numeric_limits<std::int32_t>::max() / 2 || !f.writeOut(batch, &at)) {
    // Kept in memory: the pictures named only by this batch are forgotten.
    for (const std::int32_t id : fresh) {
      f.held.remove(id);
      std::erase_if(f.imageCache, [id](const auto &e) { return e.first == id; });
    }
    f.imageCacheBytes = 0;
    for (const auto &e : f.imageCache)
      f.imageCacheBytes += e.second.sizeInBytes();
    for (auto it = f.imageOfKey.begin(); it != f.imageOfKey.end();)
      it = *it >= std::int32_t(f.images.size() - fresh.size()) ? f.imageOfKey.erase(it) : std::next(it);
    f.images.resize(f.images.size() - fresh.size());
    f.broken = true;
    return;
  }
  for (std::size_t i = 0; i < fresh.size(); ++i)
    if (imageAt[i][0] >= 0)
      f.images[std::size_t(fresh[i])] = {at + imageAt[i][0], imageAt[i][1]};
  for (std::int32_t s = spilled_; s < upto; ++s) {
    Segment &seg = segments_[std::size_t(s)];
    seg.offset = at + placed[std::size_t(s - spilled_)].first;
    seg.length = std::int32_t(placed[std::size_t(s - spilled_)].second);
  }
  texts_.remove(0, counts[0]);
  pictures_.remove(0, counts[1]);
  lines_.remove(0, counts[2]);
  circles_.remove(0, counts[3]);
  for (int k = 0; k < 4; ++k)
    base_[std::size_t(k)] += counts[std::size_t(k)];
  spilled_ = upto;
  residentWeight_ = weight;
}

std::shared_ptr<SpilledRecords> PreviewEngine::readBack(std::int32_t s) const {
  if (!spill_)
    return nullptr;
  Spill &f = *spill_;
  for (auto it = f.pageCache.begin(); it != f.pageCache.end(); ++it) {
    if (it->first == s) {
      std::rotate(f.pageCache.begin(), it, it + 1);
      return f.pageCache.front().second;
    }
  }
  const Segment &seg = segments_[std::size_t(s)];
  const char *data = f.readIn(f.pageChunk, seg.offset, seg.length);
  if (!data || !Reader::sealed(data, seg.length))
    return nullptr;
  Reader r(data, seg.length - qsizetype(sizeof(quint64)));
  quint32 magic = 0;
  std::array<quint32, 4> counts{};
  if (!r.get(magic) || magic != kPageMagic || !r.get(counts))
    return nullptr;
  for (int k = 0; k < 4; ++k)
    if (counts[std::size_t(k)] != quint64(segmentEnd(std::size_t(s), k) - seg.first[std::size_t(k)]))
      return nullptr;
  // A page that left the cache and is held nowhere else lends its room.
  std::shared_ptr<SpilledRecords> records = std::move(f.spare);
  if (!records)
    records = std::make_shared<SpilledRecords>();
  records->dirty = false;
  bool ok = true;
  records->texts.resize(counts[0]);
  for (qsizetype i = 0; i < records->texts.size(); ++i) {
    TextRecord &t = records->texts[i];
    TextFixed x{};
    ok = ok && r.get(x) && r.str(t.Text, f.recentAt(0, 0, i)) && r.str(t.FontName, f.recentAt(0, 1, i)) &&
         r.str(t.CtlName, f.recentAt(0, 2, i));
    t.X = x.X, t.y = x.y, t.Width = x.Width, t.Height = x.Height, t.FontSize = x.FontSize;
    t.FontBold = x.flags & 1, t.FontItalic = x.flags & 2, t.FontUnderline = x.flags & 4,
    t.FontStrikethru = x.flags & 8;
    t.FontHeight = x.FontHeight, t.FontWidth = x.FontWidth, t.ForeColor = x.ForeColor,
    t.TextAngle = x.TextAngle;
    t.AlignVertical = x.AlignVertical, t.AlignHorizontal = x.AlignHorizontal, t.TextStyle = x.TextStyle;
    t.RowSpace = x.RowSpace, t.ColSpace = x.ColSpace, t.MoveX = x.MoveX, t.MoveY = x.MoveY,
    t.PageNum = x.PageNum;
  }
  records->pictures.resize(counts[1]);
  records->imageIds.resize(counts[1]);
  for (qsizetype i = 0; i < records->pictures.size(); ++i) {
    PictureRecord &p = records->pictures[i];
    PictureFixed x{};
    ok = ok && r.get(x) && r.str(p.CtlName, f.recentAt(1, 0, i));
    if (!ok)
      break;
    p.X = x.X, p.y = x.y, p.Width = x.Width, p.Height = x.Height, p.MoveX = x.MoveX, p.MoveY = x.MoveY,
    p.PageNum = x.PageNum;
    p.Image = f.image(x.image, &ok);
    p.Modules = f.image(x.modules, &ok);
    records->imageIds[std::size_t(i)] = {x.image, x.modules};
  }
  records->lines.resize(counts[2]);
  for (qsizetype i = 0; i < records->lines.size(); ++i) {
    LineRecord &l = records->lines[i];
    LineFixed x{};
    ok = ok && r.get(x) && r.str(l.CtlName, f.recentAt(2, 0, i));
    l.X1 = x.X1, l.Y1 = x.Y1, l.X2 = x.X2, l.Y2 = x.Y2, l.PenColor = x.PenColor, l.PenStyle = x.PenStyle,
    l.PenWidth = x.PenWidth, l.Rectangle = x.Rectangle != 0, l.MoveX = x.MoveX, l.MoveY = x.MoveY,
    l.PageNum = x.PageNum;
  }
  records->circles.resize(counts[3]);
  for (qsizetype i = 0; i < records->circles.size(); ++i) {
    CircleRecord &c = records->circles[i];
    CircleFixed x{};
    ok = ok && r.get(x) && r.str(c.CtlName, f.recentAt(3, 0, i));
    c.X1 = x.X1, c.Y1 = x.Y1, c.X2 = x.X2, c.Y2 = x.Y2, c.FontSize = x.FontSize, c.FontBold = x.FontBold != 0,
    c.PenColor = x.PenColor, c.MoveX = x.MoveX, c.MoveY = x.MoveY, c.PageNum = x.PageNum;
  }
  if (!ok)
    return nullptr;
  f.pageCache.insert(f.pageCache.begin(), {s, records});
  // The least recent pages leave the cache; one changed in adjust mode is
  // written again first, and stays while it cannot be.
  for (std::size_t i = f.pageCache.size(); i-- > kPagesKept;) {
    const auto &[old, kept] = f.pageCache[i];
    if (kept->dirty) {
      QByteArray bytes;
      encodeSegment(bytes, kept->texts, kept->pictures, kept->lines, kept->circles,
                    [&](qsizetype j) { return kept->imageIds[std::size_t(j)]; });
      qint64 at = 0;
      if (!f.writeOut(bytes, &at))
        continue;
      segments_[std::size_t(old)].offset = at;
      segments_[std::size_t(old)].length = std::int32_t(bytes.size());
    }
    if (f.pageCache[i].second.use_count() == 1)
      f.spare = std::move(f.pageCache[i].second);
    f.pageCache.erase(f.pageCache.begin() + qsizetype(i));
  }
  return records;
}

BillPageRecords PreviewEngine::billPage(std::int32_t page) const {
  BillPageRecords out;
  const auto chain = pages_.constFind(page);
  if (chain == pages_.cend())
    return out;
  for (std::int32_t s = chain->head; s >= 0; s = segments_[std::size_t(s)].nextOfPage) {
    const Segment &seg = segments_[std::size_t(s)];
    const auto count = [&](int k) { return segmentEnd(std::size_t(s), k) - seg.first[std::size_t(k)]; };
    if (s >= spilled_) {
      out.texts.add(texts_.constData() + (seg.first[0] - base_[0]), seg.first[0], count(0));
      out.pictures.add(pictures_.constData() + (seg.first[1] - base_[1]), seg.first[1], count(1));
      out.lines.add(lines_.constData() + (seg.first[2] - base_[2]), seg.first[2], count(2));
      out.circles.add(circles_.constData() + (seg.first[3] - base_[3]), seg.first[3], count(3));
      continue;
    }
    std::shared_ptr<SpilledRecords> back = readBack(s);
    if (!back) {
      out.readable = false;
      unreadable_ = true;
      continue;
    }
    out.texts.add(back->texts.constData(), seg.first[0], back->texts.size());
    out.pictures.add(back->pictures.constData(), seg.first[1], back->pictures.size());
    out.lines.add(back->lines.constData(), seg.first[2], back->lines.size());
    out.circles.add(back->circles.constData(), seg.first[3], back->circles.size());
    out.held.append(std::move(back));
  }
  return out;
}

QString PreviewEngine::pageFileName() const {
  return spill_ && spill_->opened ? QStringLiteral("/proc/self/fd/%1").arg(spill_->file.handle()) : QString();
}

QList<std::int32_t> PreviewEngine::billPages() const {
  QList<std::int32_t> pages;
  for (const Segment &s : segments_)
    if (s.firstOfPage)
      pages.append(s.page);
  return pages;
}

template <class R> const QList<R> PreviewEngine::everyRecord(const QList<R> &resident, int list) const {
  if (spilled_ == 0)
    return resident;
  QList<R> all;
  all.reserve(resident.size() + base_[std::size_t(list)]);
  for (std::int32_t s = 0; s < spilled_; ++s) {
    const std::shared_ptr<SpilledRecords> back = readBack(s);
    if (!back) {
      unreadable_ = true;
      continue;
    }
    if constexpr (std::is_same_v<R, TextRecord>)
      all.append(back->texts);
    else if constexpr (std::is_same_v<R, PictureRecord>)
      all.append(back->pictures);
    else if constexpr (std::is_same_v<R, LineRecord>)
      all.append(back->lines);
    else
      all.append(back->circles);
  }
  all.append(resident);
  return all;
}

const QList<TextRecord> PreviewEngine::texts() const {
  return everyRecord(texts_, 0);
}
const QList<PictureRecord> PreviewEngine::pictures() const {
  return everyRecord(pictures_, 1);
}
const QList<LineRecord> PreviewEngine::lines() const {
  return everyRecord(lines_, 2);
}
const QList<CircleRecord> PreviewEngine::circles() const {
  return everyRecord(circles_, 3);
}

template <class R>
R PreviewEngine::recordAt(const QList<R> &kept, int list, QList<R> SpilledRecords::*spilled,
                          qsizetype index) const {
  if (index >= base_[list])
    return kept.value(index - base_[list]);
  const std::int32_t s = segmentOf(list, index);
  const std::shared_ptr<SpilledRecords> back = s >= 0 ? readBack(s) : nullptr;
  if (!back) {
    unreadable_ = true;
    return {};
  }
  return ((*back).*spilled).value(index - segments_[std::size_t(s)].first[std::size_t(list)]);
}

TextRecord PreviewEngine::textAt(qsizetype index) const {
  return recordAt(texts_, 0, &SpilledRecords::texts, index);
}

PictureRecord PreviewEngine::pictureAt(qsizetype index) const {
  return recordAt(pictures_, 1, &SpilledRecords::pictures, index);
}

std::shared_ptr<SpilledRecords> PreviewEngine::changedSegmentOf(int list, qsizetype index, qsizetype *at) {
  const std::int32_t s = segmentOf(list, index);
  std::shared_ptr<SpilledRecords> back = s >= 0 ? readBack(s) : nullptr;
  if (!back) {
    unreadable_ = true;
    return nullptr;
  }
  back->dirty = true;
  *at = index - segments_[std::size_t(s)].first[list];
  return back;
}

template <class R>
R *PreviewEngine::recordToChange(QList<R> &kept, int list, QList<R> SpilledRecords::*spilled,
                                 qsizetype index) {
  if (index >= base_[list])
    return &kept[index - base_[list]];
  qsizetype at = 0;
  // The segment stays in the cache of pages read back, marked changed.
  const std::shared_ptr<SpilledRecords> back = changedSegmentOf(list, index, &at);
  return back ? &((*back).*spilled)[at] : nullptr;
}

void PreviewEngine::shiftText(qsizetype index, float dx, float dy) {
  if (TextRecord *r = recordToChange(texts_, 0, &SpilledRecords::texts, index)) {
    r->X += dx;
    r->y += dy;
  }
}

void PreviewEngine::shiftPicture(qsizetype index, double dx, double dy) {
  if (PictureRecord *r = recordToChange(pictures_, 1, &SpilledRecords::pictures, index)) {
    r->MoveX += dx;
    r->MoveY += dy;
  }
}

void PreviewEngine::DrawText(const TextRecord &record) {
  openSegment(record.PageNum);
  texts_.append(record);
  ++residentWeight_;
}

void PreviewEngine::DrawPicture(const QImage &Image, float X, float y, float Width, float Height,
                                double MoveX, double MoveY, const QString &CtlName, std::int32_t PageNum,
                                const QImage &Modules) {
  openSegment(PageNum);
  pictures_.append({Image, X, y, Width, Height, MoveX, MoveY, CtlName, PageNum, Modules});
  residentWeight_ += weightOf(pictures_.back());
}

void PreviewEngine::DrawCircle(float X1, float Y1, float X2, float Y2, float FontSize, bool FontBold,
                               std::int32_t PenColor, double MoveX, double MoveY, const QString &CtlName,
                               std::int32_t PageNum) {
  openSegment(PageNum);
  circles_.append({X1, Y1, X2, Y2, FontSize, FontBold, PenColor, MoveX, MoveY, CtlName, PageNum});
  ++residentWeight_;
}

void PreviewEngine::DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t PenColor,
                             std::int32_t PenStyle, std::int32_t PenWidth, bool Rectangle, double MoveX,
                             double MoveY, const QString &CtlName, std::int32_t PageNum) {
  openSegment(PageNum);
  lines_.append({X1, Y1, X2, Y2, PenColor, PenStyle, PenWidth, Rectangle, MoveX, MoveY, CtlName, PageNum});
  ++residentWeight_;
}

void PreviewEngine::DrawCell(const QString &Text, std::int32_t CellRow, std::int32_t CellCol,
                             std::int32_t AlignHorizontal, std::int32_t PageNum) {
  cells_.append({Text, CellRow, CellCol, AlignHorizontal, PageNum});
}

void PreviewEngine::DrawColHeader(const QString &Text, float ColWidth, std::int32_t PageNum) {
  colHeaders_.append({Text, ColWidth, PageNum});
}

void PreviewEngine::reserveForPages(std::int32_t pagesSoFar, std::int32_t pagesInAll) {
  if (pagesSoFar <= 0 || pagesInAll <= pagesSoFar)
    return;
  // Room ahead is never more than the records that stay in memory: past
  // that the oldest pages go to the file, and the lists reuse their room.
  const auto room = [&](auto &list) {
    list.reserve(std::min(spillAbove_ + 1, list.size() * pagesInAll / pagesSoFar));
  };
  room(texts_);
  room(pictures_);
  room(lines_);
  room(circles_);
}

void PreviewEngine::BeginReport(const QString &title, std::int32_t rowCount, float rowHeight,
                                const QString &accName) {
  PageCount = 1;
  RowCount = rowCount;
  RowHeight = rowHeight;
  ColHeaderRows = 1;
  AccName = accName;
  ClearDim();
  GridHeaderStr = title;
}

} // namespace tq
