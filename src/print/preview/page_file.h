#pragma once

#include "print/preview/draw_records.h"
#include "print/preview/page_file_writer.h"
#include "print/preview/page_pictures.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tq {

// The records a written page held, read back. A shift in adjust mode
// changes them here; the page is written again when it leaves the cache.
struct SpilledRecords {
  QList<TextRecord> texts;
  QList<PictureRecord> pictures;
  QList<LineRecord> lines;
  QList<CircleRecord> circles;
  std::vector<std::array<std::int32_t, 2>> imageIds; // Image and Modules of each picture
  bool dirty = false;
};

// A view of count records from data, as a page's records are written.
template <class R> struct Span {
  const R *data;
  qsizetype n;
  qsizetype size() const { return n; }
  const R &operator[](qsizetype i) const { return data[i]; }
  const R *begin() const { return data; }
  const R *end() const { return data + n; }
};
template <class R> Span<R> spanOf(const QList<R> &list) {
  return {list.constData(), list.size()};
}

// Appends one page's records to the batch as one sealed blob; the pictures
// are named by their ids in the file, ids[i] (Image, Modules) for
// pictures[i]. A code's stretch not made yet is written at the resolution
// a picture is made at.
void encodeSegment(QByteArray &batch, Span<TextRecord> texts, Span<PictureRecord> pictures,
                   Span<LineRecord> lines, Span<CircleRecord> circles,
                   const std::array<std::int32_t, 2> *ids);

// The temporary file a long run's finished pages go to, and what goes with
// it: where each distinct picture was written, and small caches of the
// pictures and pages read back. Made at a document's first spill, gone with
// the document. Only this program reads it back, so it never has a name in
// its folder: nothing stays behind when the program is killed.
struct PageFile {
  // heldBytesAllowed: how much memory pictures kept uncompressed may take.
  PageFile(const QString &folder, qint64 heldBytesAllowed);
  ~PageFile();
  PageFile(const PageFile &) = delete;
  PageFile &operator=(const PageFile &) = delete;
  // A path that opens the file while it is open (through /proc), every
  // write queued done first; empty before.
  QString openPath() const;

  static constexpr std::size_t kPagesKept = 8; // pages read back, kept for the preview

  QString folder;
  int fd = -1;
  bool opened = false;
  bool broken = false; // a write could not be queued: this document's pages stay in memory
  // Writes the batches queued, from the first one on.
  std::unique_ptr<PageFileWriter> writer;
  // Whether the file takes no more: broken, or a batch queued was refused
  // (and is kept in memory).
  bool refused() const { return broken || (writer && writer->failedAt() >= 0); }
  qint64 end = 0; // bytes the file has, or will have once the writes queued are done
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
  QHash<qint64, std::int32_t> imageOfKey;         // QImage::cacheKey -> id
  QHash<QByteArray, std::int32_t> imageOfContent; // a picture's shape and sums of its pixels -> id
  std::vector<ImageEntry> images;
  // Pictures the file does not keep: their metadata it cannot hold, or kept
  // uncompressed in memory up to heldBytesAllowed.
  QHash<std::int32_t, QImage> held;
  // The pictures kept in memory and compared by their pixels, by shape; the
  // shapes of pictures written compressed, which are told by content key.
  QHash<QByteArray, std::vector<std::int32_t>> heldOfShape;
  QSet<QByteArray> writtenShapes;
  qint64 heldBytes = 0;
  qint64 heldBytesAllowed = 0;
  // Pictures that more than one page names (a logo, a background) stay in
  // memory, up to a bound, so that every page read back gets the very
  // picture the pages in memory hold: printed, it is one image of the file.
  static constexpr qint64 kSharedBytesKept = 64 << 20;
  QHash<std::int32_t, QImage> shared;
  qint64 sharedBytes = 0;
  void keepShared(std::int32_t id, const QImage &image);
  std::deque<std::pair<std::int32_t, QImage>> imageCache; // most recent first
  qint64 imageCacheBytes = 0;
  std::vector<std::pair<std::int32_t, std::shared_ptr<SpilledRecords>>> pageCache; // most recent first
  std::shared_ptr<SpilledRecords> spare;
  // The strings read last for each list, field and place on a page.
  static constexpr std::size_t kPlaces = 64;
  std::array<QString, 4 * 3 * kPlaces> recent;
  QString &recentAt(int list, int field, qsizetype place) {
    return recent[(std::size_t(list) * 3 + std::size_t(field)) * kPlaces + std::size_t(place) % kPlaces];
  }

  // Queues the bytes to go at the file's end; *at is where they start. The
  // writer's thread writes them; one it cannot write it keeps in memory,
  // where readIn finds it, and the file takes no more (refused). False,
  // nothing queued, once the file is refused or cannot be made.
  bool writeOut(QByteArray bytes, qint64 *at);
  // Returns once every write queued is done (or kept in memory).
  void waitForWrites() const;
  // The bytes [offset, offset + length) of the file, or null; good until
  // the chunk is read into again. Waits for the writes queued.
  const char *readIn(Chunk &chunk, qint64 offset, qint64 length);
  void keepImage(std::int32_t id, const QImage &image);
  // The ids of a picture record's Image and Modules in the batch being
  // written, as imageId gives them; Image's is kStretched where the
  // Modules stretched over its size give it back.
  static constexpr std::int32_t kStretched = -2;
  std::array<std::int32_t, 2> pictureIds(const PictureRecord &r, QByteArray &batch,
                                         std::vector<std::int32_t> &fresh,
                                         std::vector<std::array<qint64, 2>> &at);
  // The id of a picture in the batch being written, its bytes appended to
  // the batch the first time (fresh gets its id, at its place and length
  // in the batch).
  std::int32_t imageId(const QImage &image, QByteArray &batch, std::vector<std::int32_t> &fresh,
                       std::vector<std::array<qint64, 2>> &at);
  // A batch that could not be written: the pictures it named first are
  // forgotten.
  void forgetImages(const std::vector<std::int32_t> &fresh);
  // A picture back by its id; null with *ok false when it cannot be read.
  QImage image(std::int32_t id, bool *ok);
  // A written page's records from its bytes, which must hold counts records
  // of each list; null when they do not read back whole.
  std::shared_ptr<SpilledRecords> decodeSegment(const char *data, qint64 length,
                                                const std::array<qsizetype, 4> &want);
};

} // namespace tq
