#include "print/preview/page_file.h"

#include "elements/picture_code/module_stretch.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace tq {

namespace {

constexpr std::size_t kImagesKept = 32; // pictures read back (or just written)
constexpr qint64 kImageBytesKept = 16 << 20;
// Pictures kept in memory from this size on are told apart by comparing
// them; few of them fit in memory.
constexpr qint64 kComparedFrom = 256 << 10;
constexpr qint64 kReadAhead = 256 << 10;    // printing reads the pages in order
constexpr quint32 kPageMagic = 0x47505154;  // "TQPG"
constexpr quint32 kImageMagic = 0x4d495154; // "TQIM"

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
  std::int32_t PageNum, image, modules;
  // The picture's shape, by which one made from its modules is made again.
  std::int32_t width, height, dotsPerMeterX, dotsPerMeterY, unused;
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
static_assert(sizeof(TextFixed) == 80 && sizeof(PictureFixed) == 64 && sizeof(LineFixed) == 56 &&
              sizeof(CircleFixed) == 48);

// The seal of a blob: only this program, in this run, writes and reads the
// file, so Qt's hash of the bytes (a few times as quick as checkOf where the
// processor helps) tells a blob cut short or overwritten as well.
quint64 sealOf(const char *data, std::size_t size) {
  return quint64(qHashBits(data, size, size_t(0x5bd1e995u))) ^ (quint64(size) * 0x9e3779b97f4a7c15ull);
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
  // Its length (0xffffffff for a null one) and its characters, the room
  // for both made sure of at once.
  void str(const QString &s) {
    const quint32 length = s.isNull() ? quint32(0xffffffff) : quint32(s.size());
    const qsizetype n = s.size() * qsizetype(sizeof(QChar));
    if (qsizetype(sizeof length) + n > end_ - at_) {
      short_ = true;
      return;
    }
    std::memcpy(at_, &length, sizeof length);
    if (n > 0)
      std::memcpy(at_ + sizeof length, s.constData(), std::size_t(n));
    at_ += qsizetype(sizeof length) + n;
  }
  static qsizetype strBytes(const QString &s) {
    return qsizetype(sizeof(quint32)) + s.size() * qsizetype(sizeof(QChar));
  }
  // A blob counted wrong gets a check that fails: it reads back as unreadable.
  void seal() {
    quint64 h = sealOf(out_.constData() + from_, std::size_t(at_ - (out_.constData() + from_)));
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
  // What is left to read, from where the reader stands.
  qsizetype left() const { return end_ - at_; }
  const char *at() const { return at_; }
  // The blob ends with the check of what stands before it.
  static bool sealed(const char *data, qsizetype size) {
    if (size < qsizetype(sizeof(quint64)))
      return false;
    quint64 h = 0;
    std::memcpy(&h, data + size - sizeof h, sizeof h);
    return h == sealOf(data, std::size_t(size) - sizeof h);
  }

private:
  const char *at_;
  const char *end_;
};

} // namespace

PageFile::PageFile(const QString &in, qint64 heldBytesAllowed)
    : folder(in.isEmpty() ? QDir::tempPath() : in), heldBytesAllowed(heldBytesAllowed) {}

PageFile::~PageFile() {
  writer.reset(); // its thread ends before the file is closed
  if (fd >= 0)
    ::close(fd);
}

QString PageFile::openPath() const {
  // Whoever opens it reads it: every batch queued is there first.
  waitForWrites();
  return opened ? QStringLiteral("/proc/self/fd/%1").arg(fd) : QString();
}

namespace {

// A file in the folder that has no name there: one made unnamed where the
// file system can, else one named and unlinked at once; -1 when neither.
int unnamedFile(const QString &folder) {
  const QByteArray dir = QFile::encodeName(folder);
  const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0)
    return fd;
  QByteArray name = dir + "/tq-pages-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0)
    return -1;
  if (::unlink(name.constData()) != 0) { // it would outlive a kill
    ::close(named);
    return -1;
  }
  return named;
}

} // namespace

bool PageFile::writeOut(QByteArray bytes, qint64 *at) {
  if (refused())
    return false;
  if (!opened) {
    // Made here, not on the writer's thread: a file that cannot be made
    // keeps the first pages in memory too.
    fd = unnamedFile(folder);
    opened = fd >= 0;
    if (!opened) {
      broken = true;
      return false;
    }
  }
  if (!writer)
    writer = std::make_unique<PageFileWriter>(fd);
  *at = end;
  end += bytes.size();
  writer->write(*at, std::move(bytes));
  return true;
}

void PageFile::waitForWrites() const {
  if (writer)
    writer->waitForWrites();
}

const char *PageFile::readIn(Chunk &chunk, qint64 offset, qint64 length) {
  if (offset < 0 || length <= 0 || offset + length > end || !opened)
    return nullptr;
  waitForWrites();
  if (offset >= chunk.at && offset + length <= chunk.at + chunk.bytes.size())
    return chunk.bytes.constData() + (offset - chunk.at);
  // The file holds what came before the first batch it refused; that one
  // and the ones after it are kept in memory.
  const qint64 failedAt = writer ? writer->failedAt() : -1;
  const qint64 good = failedAt >= 0 ? failedAt : end;
  if (offset >= good) {
    qint64 from = 0;
    QByteArray kept = writer->keptAt(offset, length, &from);
    if (kept.isNull())
      return nullptr;
    chunk.bytes = std::move(kept);
    chunk.at = from;
    return chunk.bytes.constData() + (offset - from);
  }
  if (offset + length > good)
    return nullptr;
  const qint64 n = std::min(good - offset, std::max(length, kReadAhead));
  if (!chunk.bytes.isDetached()) // shares a kept batch's bytes, which stay as they are
    chunk.bytes = QByteArray();
  chunk.bytes.resize(qsizetype(n));
  for (qint64 done = 0; done < n;) {
    const ssize_t got = ::pread(fd, chunk.bytes.data() + done, std::size_t(n - done), off_t(offset + done));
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

void PageFile::keepImage(std::int32_t id, const QImage &image) {
  imageCache.emplace_front(id, image);
  imageCacheBytes += image.sizeInBytes();
  while (imageCache.size() > kImagesKept || (imageCache.size() > 1 && imageCacheBytes > kImageBytesKept)) {
    imageCacheBytes -= imageCache.back().second.sizeInBytes();
    imageCache.pop_back();
  }
}

std::int32_t PageFile::imageId(const QImage &image, QByteArray &batch, std::vector<std::int32_t> &fresh,
                               std::vector<std::array<qint64, 2>> &at) {
  if (image.isNull())
    return -1;
  const auto known = imageOfKey.constFind(image.cacheKey());
  if (known != imageOfKey.cend()) {
    keepShared(*known, image);
    return *known;
  }
  const bool heldInMemory = image.colorSpace().isValid() || !image.textKeys().isEmpty();
  // Each line's pixels, without the padding to the line's end, one after
  // another.
  const qsizetype line = (qsizetype(image.width()) * image.depth() + 7) / 8;
  const qsizetype pixelBytes = line * image.height();
  const std::int32_t head[] = {std::int32_t(image.format()), image.width(),         image.height(),
                               std::int32_t(line),           image.dotsPerMeterX(), image.dotsPerMeterY(),
                               image.offset().x(),           image.offset().y()};
  const QList<QRgb> colours = image.colorTable();
  const qsizetype tableBytes = colours.size() * qsizetype(sizeof(QRgb));
  QByteArray packed;
  const char *pixels = reinterpret_cast<const char *>(image.constBits());
  if (!heldInMemory && image.bytesPerLine() != line) {
    packed.resize(pixelBytes);
    for (int y = 0; y < image.height(); ++y)
      std::memcpy(packed.data() + y * line, image.constScanLine(y), std::size_t(line));
    pixels = packed.constData();
  }
  // A code's two colours pack at once, and its key is then worked out from
  // the few packed bytes instead of every pixel.
  QByteArray packedPixels =
      heldInMemory || image.depth() != 32 ? QByteArray() : packTwoColours(pixels, pixelBytes, image.width());
  // A picture drawn anew with the same pixels (a record's picture that is
  // the same on every record) is the one written before. One kept in
  // memory is found by comparing it with those of its shape, which tells a
  // different one within its first lines: no sum over every pixel of a
  // large one (a form's background) that only its own QImage names again.
  const bool compared = !heldInMemory && packedPixels.isEmpty() && image.sizeInBytes() >= kComparedFrom;
  const QByteArray shape = compared ? shapeKey(image) : QByteArray();
  if (!shape.isEmpty())
    for (const std::int32_t kept : heldOfShape.value(shape))
      if (sameContent(held.value(kept), image)) {
        imageOfKey.insert(image.cacheKey(), kept);
        keepShared(kept, image);
        return kept;
      }
  // One to be written compressed, or of a shape written so, is told by its
  // content key.
  const bool fitsHeld = heldBytes + image.sizeInBytes() <= heldBytesAllowed;
  QByteArray content;
  if (!packedPixels.isEmpty())
    content = twoColourKey(image, packedPixels);
  else if (!heldInMemory && (!compared || !fitsHeld || writtenShapes.contains(shape)))
    content = pictureContentKey(image);
  if (!content.isEmpty()) {
    const auto same = imageOfContent.constFind(content);
    if (same != imageOfContent.cend()) {
      imageOfKey.insert(image.cacheKey(), *same);
      keepShared(*same, image);
      return *same;
    }
  }
  // A picture that would have to be compressed (a logo, a photograph) stays
  // in memory while such pictures take little of it: one drawn on every
  // page is held there by the pages anyway, and compressing it would cost
  // more than writing all of them. One the compressor cannot take stays
  // too.
  bool kept = false;
  if (!heldInMemory && packedPixels.isEmpty()) {
    kept = fitsHeld;
    if (!kept)
      packedPixels = compressPixels(pixels, pixelBytes);
  }
  const std::int32_t id = std::int32_t(images.size());
  images.push_back({});
  imageOfKey.insert(image.cacheKey(), id);
  fresh.push_back(id);
  if (packedPixels.isEmpty()) {
    held.insert(id, image);
    heldBytes += image.sizeInBytes();
    if (kept && compared)
      heldOfShape[shape].push_back(id);
    else if (kept)
      imageOfContent.insert(content, id);
    at.push_back({-1, 0});
    return id;
  }
  if (!content.isEmpty())
    imageOfContent.insert(content, id);
  if (compared)
    writtenShapes.insert(shape);
  const qsizetype from = batch.size();
  Writer w(batch, qsizetype(sizeof kImageMagic + sizeof head + sizeof(double) + sizeof(quint32)) +
                      tableBytes + packedPixels.size());
  w.put(kImageMagic);
  w.put(head);
  w.put(double(image.devicePixelRatio()));
  w.put(quint32(colours.size()));
  w.raw(colours.constData(), tableBytes);
  w.raw(packedPixels.constData(), packedPixels.size());
  w.seal();
  at.push_back({from, batch.size() - from});
  keepImage(id, image); // the very picture, while it is recent
  return id;
}

std::array<std::int32_t, 2> PageFile::pictureIds(const PictureRecord &r, QByteArray &batch,
                                                 std::vector<std::int32_t> &fresh,
                                                 std::vector<std::array<qint64, 2>> &at) {
  const std::int32_t modules = imageId(r.Modules, batch, fresh, at);
  // A code's picture that is its modules stretched is written as its
  // modules alone: a record's own code, the most of a page's bytes, is made
  // again from them when it is read.
  if (r.Stretched && modules >= 0)
    return {kStretched, modules};
  return {imageId(pictureOf(r), batch, fresh, at), modules};
}

void PageFile::keepShared(std::int32_t id, const QImage &image) {
  if (shared.contains(id) || sharedBytes + image.sizeInBytes() > kSharedBytesKept)
    return;
  shared.insert(id, image);
  sharedBytes += image.sizeInBytes();
}

QImage PageFile::image(std::int32_t id, bool *ok) {
  if (id < 0)
    return {};
  if (const auto kept = shared.constFind(id); kept != shared.cend())
    return *kept;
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
      QByteArray pixels;
      if (good) {
        const qsizetype packedBytes = r.left();
        pixels = unpackPixels(r.at(), packedBytes);
        good = pixels.size() == line * image.height();
      }
      for (int y = 0; good && y < image.height(); ++y)
        std::memcpy(image.scanLine(y), pixels.constData() + y * line, std::size_t(line));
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

void PageFile::forgetImages(const std::vector<std::int32_t> &fresh) {
  const auto firstFresh = std::int32_t(images.size() - fresh.size());
  for (auto it = imageOfContent.begin(); it != imageOfContent.end();)
    it = *it >= firstFresh ? imageOfContent.erase(it) : std::next(it);
  for (auto it = heldOfShape.begin(); it != heldOfShape.end();) {
    std::erase_if(*it, [&](std::int32_t id) { return id >= firstFresh; });
    it = it->empty() ? heldOfShape.erase(it) : std::next(it);
  }
  for (const std::int32_t id : fresh) {
    if (const auto kept = held.constFind(id); kept != held.cend()) {
      heldBytes -= kept->sizeInBytes();
      held.erase(kept);
    }
    if (const auto kept = shared.constFind(id); kept != shared.cend()) {
      sharedBytes -= kept->sizeInBytes();
      shared.erase(kept);
    }
    std::erase_if(imageCache, [id](const auto &e) { return e.first == id; });
  }
  imageCacheBytes = 0;
  for (const auto &e : imageCache)
    imageCacheBytes += e.second.sizeInBytes();
  for (auto it = imageOfKey.begin(); it != imageOfKey.end();)
    it = *it >= std::int32_t(images.size() - fresh.size()) ? imageOfKey.erase(it) : std::next(it);
  images.resize(images.size() - fresh.size());
}

void encodeSegment(QByteArray &batch, Span<TextRecord> texts, Span<PictureRecord> pictures,
                   Span<LineRecord> lines, Span<CircleRecord> circles,
                   const std::array<std::int32_t, 2> *ids) {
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
  // The resolution a picture is made at, for codes' stretches not made yet.
  QImage made;
  for (qsizetype i = 0; i < pictures.size(); ++i) {
    const PictureRecord &r = pictures[i];
    const std::array<std::int32_t, 2> &id = ids[i];
    const bool unmade = r.Image.isNull() && holdsPicture(r);
    if (unmade && made.isNull())
      made = QImage(1, 1, QImage::Format_RGB32);
    const QImage &shape = unmade ? made : r.Image;
    const QSize size = unmade ? r.StretchedSize : r.Image.size();
    w.put(PictureFixed{r.MoveX, r.MoveY, r.X, r.y, r.Width, r.Height, r.PageNum, id[0], id[1], size.width(),
                       size.height(), shape.dotsPerMeterX(), shape.dotsPerMeterY(), 0});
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

namespace {

// A code's picture made again from its modules, as it was before it was
// written.
QImage stretched(const QImage &modules, const PictureFixed &x, bool *ok) {
  // No larger than a picture can be: a shape that cannot be read back
  // whole takes no memory.
  constexpr std::int32_t kLargest = 32767;
  QImage image;
  if (x.width > 0 && x.height > 0 && x.width <= kLargest && x.height <= kLargest)
    image = stretchModules(modules, QSize(x.width, x.height));
  if (image.isNull()) {
    *ok = false;
    return {};
  }
  image.setDotsPerMeterX(x.dotsPerMeterX);
  image.setDotsPerMeterY(x.dotsPerMeterY);
  return image;
}

} // namespace

std::shared_ptr<SpilledRecords> PageFile::decodeSegment(const char *data, qint64 length,
                                                        const std::array<qsizetype, 4> &want) {
  if (!data || !Reader::sealed(data, length))
    return nullptr;
  Reader r(data, length - qsizetype(sizeof(quint64)));
  quint32 magic = 0;
  std::array<quint32, 4> counts{};
  if (!r.get(magic) || magic != kPageMagic || !r.get(counts))
    return nullptr;
  for (int k = 0; k < 4; ++k)
    if (counts[std::size_t(k)] != quint64(want[std::size_t(k)]))
      return nullptr;
  // A page that left the cache and is held nowhere else lends its room.
  std::shared_ptr<SpilledRecords> records = std::move(spare);
  if (!records)
    records = std::make_shared<SpilledRecords>();
  records->dirty = false;
  bool ok = true;
  records->texts.resize(counts[0]);
  for (qsizetype i = 0; i < records->texts.size(); ++i) {
    TextRecord &t = records->texts[i];
    TextFixed x{};
    ok = ok && r.get(x) && r.str(t.Text, recentAt(0, 0, i)) && r.str(t.FontName, recentAt(0, 1, i)) &&
         r.str(t.CtlName, recentAt(0, 2, i));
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
    ok = ok && r.get(x) && r.str(p.CtlName, recentAt(1, 0, i));
    if (!ok)
      break;
    p.X = x.X, p.y = x.y, p.Width = x.Width, p.Height = x.Height, p.MoveX = x.MoveX, p.MoveY = x.MoveY,
    p.PageNum = x.PageNum;
    p.Modules = image(x.modules, &ok);
    p.Stretched = x.image == kStretched;
    p.Image = p.Stretched ? stretched(p.Modules, x, &ok) : image(x.image, &ok);
    records->imageIds[std::size_t(i)] = {x.image, x.modules};
  }
  records->lines.resize(counts[2]);
  for (qsizetype i = 0; i < records->lines.size(); ++i) {
    LineRecord &l = records->lines[i];
    LineFixed x{};
    ok = ok && r.get(x) && r.str(l.CtlName, recentAt(2, 0, i));
    l.X1 = x.X1, l.Y1 = x.Y1, l.X2 = x.X2, l.Y2 = x.Y2, l.PenColor = x.PenColor, l.PenStyle = x.PenStyle,
    l.PenWidth = x.PenWidth, l.Rectangle = x.Rectangle != 0, l.MoveX = x.MoveX, l.MoveY = x.MoveY,
    l.PageNum = x.PageNum;
  }
  records->circles.resize(counts[3]);
  for (qsizetype i = 0; i < records->circles.size(); ++i) {
    CircleRecord &c = records->circles[i];
    CircleFixed x{};
    ok = ok && r.get(x) && r.str(c.CtlName, recentAt(3, 0, i));
    c.X1 = x.X1, c.Y1 = x.Y1, c.X2 = x.X2, c.Y2 = x.Y2, c.FontSize = x.FontSize, c.FontBold = x.FontBold != 0,
    c.PenColor = x.PenColor, c.MoveX = x.MoveX, c.MoveY = x.MoveY, c.PageNum = x.PageNum;
  }
  if (!ok)
    return nullptr;
  return records;
}

} // namespace tq
