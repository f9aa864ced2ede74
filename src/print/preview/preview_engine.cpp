/*
 * Collects the draw records of a print document and, once a run grows long, moves its oldest
 * finished pages to a page file from which they can still be read. Text, picture, circle and line
 * calls go through openSegment, which starts a segment when the page changes and may call
 * spillOldPages. That writes segments out, drops their records and raises base_ by as many, so a
 * record keeps its document index. Readers take an index at or past base_ from the list, and an
 * earlier one through segmentOf and readBack. ClearDim must come first, or new records join the
 * old ones.
 */
#include "print/preview/preview_engine.h"

#include "elements/picture_code/module_stretch.h"
#include "platform/ui/units.h"
#include "print/preview/page_file.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tq {

const QString PreviewEngine::kSingleBillPrefix = QStringLiteral("打印预览 - 单票打印 - ");
const QString PreviewEngine::kContinuousPrefix = QStringLiteral("打印预览 - 连续套打 - ");
const QString PreviewEngine::kPreviewPrefix = QStringLiteral("打印预览 - ");

// A caption with only kPreviewPrefix falls through to Report. That shorter text also begins both
// bill prefixes, so testing for it could not tell the modes apart.
PreviewMode PreviewEngine::modeOfCaption(const QString &caption) {
  if (caption.contains(kSingleBillPrefix))
    return PreviewMode::SingleBill;
  if (caption.contains(kContinuousPrefix))
    return PreviewMode::Continuous;
  return PreviewMode::Report;
}

QString PreviewEngine::templateNameOfCaption(const QString &caption) {
  // Both bill prefixes are 14 characters long (4 + 3 + 4 + 3), so one size serves both modes. A
  // change to either text that alters its length would cut names in the wrong place. A caption of
  // 14 characters or fewer gives an empty name.
  return caption.mid(kSingleBillPrefix.size());
}

namespace {

constexpr qsizetype kSpillAbove = 8192; // about 1 MB of a run's records
// The gap between the two bounds makes a spill write about half of the resident weight in one
// batch. With equal bounds, a long run would spill again at nearly each new page.
constexpr qsizetype kSpillDownTo = 4096;

} // namespace

PreviewEngine::PreviewEngine() : spillAbove_(kSpillAbove), spillDownTo_(kSpillDownTo) {}

// Defined here because the header only forward-declares PageFile, and the unique_ptr member needs
// the full type to destroy it.
PreviewEngine::~PreviewEngine() = default;

// Out-of-range bounds are corrected, not refused: (0, 5) becomes 1 and 1. The folder is read when
// the page file is made, so a call after the first spill does not move the file in use.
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
  pictureWeights_ = {};
  lines_ = {};
  circles_ = {};
  cells_ = {};
  colHeaders_ = {};
  base_ = {};
  segments_ = {};
  blocks_ = {};
  segmentsGone_ = 0;
  blocksGone_ = 0;
  moved_ = {};
  // The reset cache entries carry block number -1. Entries kept from the old document could
  // otherwise answer for blocks of the new one that have the same numbers.
  blockCache_ = {};
  lostPages_ = {};
  inPageOrder_ = true;
  pages_ = {};
  nextOfPage_ = {};
  spilled_ = 0;
  residentWeight_ = 0;
  unreadable_ = false;
  spill_.reset(); // the page file goes with it
  recentPictures_ = {};
  recentCount_ = 0;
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

// One past the segment's last record in a list, as a document index. Segments lie back to back, so
// this is where the next one starts; the newest segment ends at the list's whole count, written
// records included.
qsizetype PreviewEngine::segmentEnd(std::size_t s, int list) const {
  if (s + 1 < segmentCount())
    return firstOf(s + 1, list);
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

// Needs at least one block. The first block starts at segment 0, so the search finds a block after
// the beginning and the subtraction cannot go below 0.
std::size_t PreviewEngine::blockOf(std::size_t s) const {
  // Most look-ups are of the newest pages, in the last block.
  if (blocks_.back().firstSegment <= s)
    return blocks_.size() - 1;
  return std::size_t(std::upper_bound(blocks_.begin(), blocks_.end(), s,
                                      [](std::size_t i, const Block &b) { return i < b.firstSegment; }) -
                     blocks_.begin()) -
         1;
}

// Offsets and lengths in a block read from the file may be out of date, because a page written
// again is noted in moved_ alone. Callers that use the block directly may rely on first and page;
// segmentAt adds the newer place. A pointer to segments in memory lasts until segments_ changes.
const PreviewEngine::Segment *PreviewEngine::blockSegments(std::size_t b) const {
  const Block &block = blocks_[b];
  if (b >= blocksGone_)
    return segments_.data() + (block.firstSegment - segmentsGone_);
  if (blockCache_[0].block == b)
    return blockCache_[0].segments.data();
  // The swap serves both outcomes. If the other entry is the wanted block, it is now in front; if
  // neither is, the less recent entry is in front and gets overwritten, while the more recent one
  // is kept behind it.
  std::swap(blockCache_[0], blockCache_[1]);
  if (blockCache_[0].block == b)
    return blockCache_[0].segments.data();
  const std::size_t n = blockSize(b);
  const qint64 bytes = qint64(n * sizeof(Segment));
  const char *data = spill_ ? spill_->readIn(spill_->pageChunk, block.at, bytes) : nullptr;
  // The hash is compared with the one taken before the block was written, so damaged bytes count
  // as a failed read and do not become page places.
  if (!data || qHashBits(data, std::size_t(bytes)) != block.check) {
    unreadable_ = true;
    return nullptr;
  }
  CachedBlock &into = blockCache_[0];
  into.block = b;
  into.segments.resize(n);
  std::memcpy(static_cast<void *>(into.segments.data()), data, std::size_t(bytes));
  return into.segments.data();
}

bool PreviewEngine::segmentAt(std::size_t s, Segment *out) const {
  if (s >= segmentsGone_) {
    *out = segments_[s - segmentsGone_];
    return true;
  }
  const std::size_t b = blockOf(s);
  const Segment *in = blockSegments(b);
  if (!in)
    return false;
  *out = in[s - blocks_[b].firstSegment];
  const auto moved = moved_.constFind(std::int32_t(s));
  if (moved != moved_.cend()) {
    out->offset = moved->first;
    out->length = moved->second;
  }
  return true;
}

// A block already in the file is left as written, since its check covers the old bytes; the new
// place goes into moved_ instead. Const because readBack calls it while reading, hence the mutable
// segments_ and moved_.
void PreviewEngine::movePage(std::size_t s, qint64 offset, std::int32_t length) const {
  if (s >= segmentsGone_) {
    segments_[s - segmentsGone_].offset = offset;
    segments_[s - segmentsGone_].length = length;
  } else {
    moved_.insert(std::int32_t(s), {offset, length});
  }
}

// Adds the segment's small offsets to its block's base: with a base of 70000 texts and an offset
// of 25, its first text is 70025.
std::array<qsizetype, 4> PreviewEngine::firstsOf(std::size_t s) const {
  const Block &block = blocks_[blockOf(s)];
  std::array<qsizetype, 4> first = block.base;
  Segment seg;
  if (s == block.firstSegment || !segmentAt(s, &seg))
    return first; // a block's first segment starts at its base
  for (std::size_t k = 0; k < 4; ++k)
    first[k] += qsizetype(seg.first[k]);
  return first;
}

std::int32_t PreviewEngine::segmentOf(int list, qsizetype index) const {
  // The last segment whose first record is at or before the index: in the
  // last block whose base is.
  const auto after =
      std::upper_bound(blocks_.begin(), blocks_.end(), index,
                       [&](qsizetype i, const Block &b) { return i < b.base[std::size_t(list)]; });
  if (after == blocks_.begin())
    return -1;
  const auto b = std::size_t(after - blocks_.begin()) - 1;
  const Segment *in = blockSegments(b);
  if (!in)
    return -1;
  const qsizetype at = index - blocks_[b].base[std::size_t(list)];
  // Segments without records in this list share their start with the next one, so the search takes
  // the last match. With starts 0, 3, 3, 7 and place 5, low ends at 3 and the result is the
  // block's segment 2; segment 1 is empty in this list. Each block's first segment starts at 0, so
  // low ends at 1 or more.
  std::size_t low = 0, high = blockSize(b);
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (qsizetype(in[mid].first[std::size_t(list)]) <= at)
      low = mid + 1;
    else
      high = mid;
  }
  return std::int32_t(blocks_[b].firstSegment + low) - 1;
}

// Must run before the record is appended, because it stores the current list counts as the new
// segment's start. More records for the same page extend the open segment, so a page drawn without
// a break stays one segment. The last block is never written out, so segments_ is empty only
// before the first record.
void PreviewEngine::openSegment(std::int32_t page) {
  if (!segments_.empty() && segments_.back().page == page)
    return;
  const std::array<qsizetype, 4> first{textCount(), pictureCount(), lines_.size() + base_[2],
                                       circles_.size() + base_[3]};
  const auto n = std::int32_t(segmentCount());
  const auto far = [&](const Block &b) {
    for (std::size_t k = 0; k < 4; ++k)
      if (first[k] - b.base[k] > qsizetype(std::numeric_limits<std::uint32_t>::max()))
        return true;
    return false;
  };
  // A new block also starts when a list has grown too far from the base, since the offsets stored
  // below are 32 bits wide and would wrap.
  if (blocks_.empty() || segmentCount() - blocks_.back().firstSegment >= kSegmentsPerBlock ||
      far(blocks_.back()))
    blocks_.push_back({segmentCount(), first, page});
  Segment s;
  for (std::size_t k = 0; k < 4; ++k)
    s.first[k] = std::uint32_t(first[k] - blocks_.back().base[k]);
  s.page = page;
  // The first step back to a lower page ends the ordered state until ClearDim. The written blocks
  // must return first, because the loop below reads each segment from segments_ by its document
  // number. Up to here pages were strictly rising, so each one starts as a chain of a single
  // segment.
  if (inPageOrder_ && n > 0 && page < segments_.back().page) {
    bringBackBlocks();
    inPageOrder_ = false;
    pages_.reserve(n + 1);
    nextOfPage_.assign(std::size_t(n), -1);
    for (std::int32_t i = 0; i < n; ++i)
      pages_.insert(segments_[std::size_t(i)].page, {i, i});
  }
  segments_.push_back(s);
  if (!inPageOrder_) {
    nextOfPage_.push_back(-1);
    // Appends segment n to its page's chain. For pages 1, 2, 1, page 1 has head 0 and tail 2, and
    // nextOfPage_[0] is 2. A page not seen before gets an entry with tail -1 and so takes n as its
    // head as well.
    PageChain &chain = pages_[page];
    if (chain.tail >= 0)
      nextOfPage_[std::size_t(chain.tail)] = n;
    else
      chain.head = n;
    chain.tail = n;
  }
  // The page before is finished: the oldest pages may go to the file.
  if (residentWeight_ > spillAbove_)
    spillOldPages();
}

// Chooses the oldest segments until the weight is down to spillDownTo_, encodes them into one
// batch, writes it, and only then changes the lists and the index. With the default bounds and 100
// texts a page, opening the 83rd page finds 8200 and writes 42 pages, leaving 4000.
void PreviewEngine::spillOldPages() {
  if (spill_ && spill_->refused())
    return;
  const auto last = std::int32_t(segmentCount()) - 1; // the open one stays
  std::int32_t upto = spilled_;
  qsizetype weight = residentWeight_;
  std::array<qsizetype, 4> counts{};
  // Where each segment's records start, and after them where the next
  // one's do: each segment's place is looked up once.
  std::vector<std::array<qsizetype, 4>> firsts;
  if (upto < last)
    firsts.push_back(firstsOf(std::size_t(upto)));
  while (upto < last && weight > spillDownTo_) {
    // The next segment is there: the open one comes after this one.
    const std::array<qsizetype, 4> first = firsts.back();
    const std::array<qsizetype, 4> next = firstsOf(std::size_t(upto) + 1);
    for (std::size_t k = 0; k < 4; ++k) {
      const qsizetype n = next[k] - first[k];
      counts[k] += n;
      // A picture record's weight varies, so its stored share is taken off; records of the other
      // lists count 1 each.
      if (k == 1) {
        for (qsizetype i = 0; i < n; ++i)
          weight -= pictureWeights_[first[1] - base_[1] + i];
      } else {
        weight -= n;
      }
    }
    firsts.push_back(next);
    ++upto;
  }
  if (upto == spilled_)
    return;
  if (!spill_)
    // Pictures kept uncompressed may take four times the records' memory
    // (16 MB as a run's records are bounded).
    spill_ = std::make_unique<PageFile>(spillFolder_, qint64(spillAbove_) * 512 * 4);
  PageFile &f = *spill_;
  QByteArray batch;
  batch.reserve(qsizetype(counts[0] * 160 + counts[1] * 80 + (counts[2] + counts[3]) * 72) + 64);
  std::vector<std::int32_t> fresh;
  std::vector<std::array<qint64, 2>> imageAt;          // place and length in the batch
  std::vector<std::pair<qsizetype, qsizetype>> placed; // each segment's place in the batch
  placed.reserve(std::size_t(upto - spilled_));
  std::vector<std::array<std::int32_t, 2>> ids; // of a segment's pictures
  for (std::int32_t s = spilled_; s < upto; ++s) {
    const std::array<qsizetype, 4> &first = firsts[std::size_t(s - spilled_)];
    const std::array<qsizetype, 4> &next = firsts[std::size_t(s - spilled_) + 1];
    const auto span = [&](const auto &list, std::size_t k) {
      using R = std::remove_cvref_t<decltype(list[0])>;
      // Views straight into the lists: nothing may be appended or removed until the batch is
      // encoded.
      return Span<R>{list.constData() + (first[k] - base_[k]), next[k] - first[k]};
    };
    const Span<PictureRecord> pictures = span(pictures_, 1);
    // Pictures first, each distinct one once; the records then name them.
    ids.resize(std::size_t(pictures.size()));
    for (qsizetype i = 0; i < pictures.size(); ++i)
      ids[std::size_t(i)] = f.pictureIds(pictures[i], batch, fresh, imageAt);
    // Taken after the pictures went into the batch, so a segment's place covers its records alone.
    const qsizetype from = batch.size();
    encodeSegment(batch, span(texts_, 0), pictures, span(lines_, 2), span(circles_, 3), ids.data());
    placed.push_back({from, batch.size() - from});
  }
  qint64 at = 0;
  // The size limit also keeps each segment's length within the 32 bits that hold it. Nothing has
  // left the lists at this point, so giving up here loses no record.
  if (batch.size() > std::numeric_limits<std::int32_t>::max() / 2 || !f.writeOut(std::move(batch), &at)) {
    // Kept in memory: the pictures named only by this batch are forgotten.
    f.forgetImages(fresh);
    f.broken = true;
    return;
  }
  // Places in the batch become places in the file: a batch written at 5000 with a picture at 120
  // puts that picture at 5120.
  for (std::size_t i = 0; i < fresh.size(); ++i)
    if (imageAt[i][0] >= 0)
      f.images[std::size_t(fresh[i])] = {at + imageAt[i][0], imageAt[i][1]};
  for (std::int32_t s = spilled_; s < upto; ++s) {
    Segment &seg = segments_[std::size_t(s) - segmentsGone_];
    seg.offset = at + placed[std::size_t(s - spilled_)].first;
    seg.length = std::int32_t(placed[std::size_t(s - spilled_)].second);
  }
  // These removals and the rise of base_ must stay in step, since a resident record is found at
  // index minus base_. After 4200 texts leave, base_[0] is 4200 and text 4200 is texts_[0].
  texts_.remove(0, counts[0]);
  pictures_.remove(0, counts[1]);
  lines_.remove(0, counts[2]);
  circles_.remove(0, counts[3]);
  pictureWeights_.remove(0, counts[1]);
  for (int k = 0; k < 4; ++k)
    base_[std::size_t(k)] += counts[std::size_t(k)];
  spilled_ = upto;
  residentWeight_ = weight;
  writeOutBlocks();
}

void PreviewEngine::writeOutBlocks() {
  // Out of page order, every segment's page stays at hand for the index of
  // pages.
  if (!inPageOrder_ || !spill_)
    return;
  // A block may go once the next block starts at or before spilled_, which means that all its
  // segments have places in the file. Keeping the last block here means openSegment can still look
  // at the newest segment. It also keeps segmentsGone_ from passing spilled_, as spillOldPages
  // needs when it fills in new places.
  while (blocksGone_ + 1 < blocks_.size() && blocks_[blocksGone_ + 1].firstSegment <= std::size_t(spilled_)) {
    Block &block = blocks_[blocksGone_];
    const std::size_t n = blockSize(blocksGone_);
    QByteArray bytes(reinterpret_cast<const char *>(segments_.data()), qsizetype(n * sizeof(Segment)));
    // Hashed before the write, because the bytes are moved away into it.
    const std::size_t check = qHashBits(bytes.constData(), std::size_t(bytes.size()));
    qint64 at = 0;
    if (!spill_->writeOut(std::move(bytes), &at))
      return; // it stays in memory
    block.at = at;
    block.check = check;
    segments_.erase(segments_.begin(), segments_.begin() + qsizetype(n));
    segmentsGone_ += n;
    ++blocksGone_;
  }
}

// Rebuilds segments_ from segment 0 on: written blocks first, then the newer places from moved_,
// then the segments still in memory. Afterwards a segment's number is its position in segments_
// again.
void PreviewEngine::bringBackBlocks() {
  if (blocksGone_ == 0)
    return;
  std::vector<Segment> all;
  all.reserve(segmentCount() + 1);
  for (std::size_t b = 0; b < blocksGone_; ++b) {
    const std::size_t n = blockSize(b);
    if (const Segment *in = blockSegments(b)) {
      all.insert(all.end(), in, in + n);
      continue;
    }
    // Lost: its pages read as unreadable ones (the document already is).
    Segment lost;
    lost.page = blocks_[b].firstPage;
    // Placeholders of the same number keep the later segments at their positions. Their offset of
    // -1 makes readBack return null for them.
    all.insert(all.end(), n, lost);
    lostPages_.push_back({blocks_[b].firstPage, blocks_[b + 1].firstPage});
  }
  for (auto it = moved_.cbegin(); it != moved_.cend(); ++it) {
    all[std::size_t(it.key())].offset = it->first;
    all[std::size_t(it.key())].length = it->second;
  }
  all.insert(all.end(), segments_.begin(), segments_.end());
  segments_ = std::move(all);
  segmentsGone_ = 0;
  blocksGone_ = 0;
  moved_ = {};
  blockCache_ = {};
}

std::shared_ptr<SpilledRecords> PreviewEngine::readBack(std::int32_t s) const {
  if (!spill_)
    return nullptr;
  PageFile &f = *spill_;
  for (auto it = f.pageCache.begin(); it != f.pageCache.end(); ++it) {
    if (it->first == s) {
      // A hit moves to the front and the ones before it step back: with c wanted, a, b, c becomes
      // c, a, b. The end of the cache thus holds the least recently used pages.
      std::rotate(f.pageCache.begin(), it, it + 1);
      return f.pageCache.front().second;
    }
  }
  Segment seg;
  if (!segmentAt(std::size_t(s), &seg) || seg.offset < 0)
    return nullptr;
  const std::array<qsizetype, 4> first = firstsOf(std::size_t(s));
  std::array<qsizetype, 4> counts{};
  // The record counts are not stored with the segment; they come from the distance to the next
  // segment's start. A written segment has a next one, because the open segment is not spilled.
  for (int k = 0; k < 4; ++k)
    counts[std::size_t(k)] = segmentEnd(std::size_t(s), k) - first[std::size_t(k)];
  std::shared_ptr<SpilledRecords> records =
      f.decodeSegment(f.readIn(f.pageChunk, seg.offset, seg.length), seg.length, counts);
  if (!records)
    return nullptr;
  f.pageCache.insert(f.pageCache.begin(), {s, records});
  // The least recent pages leave the cache; one changed in adjust mode is
  // written again first, and stays while it cannot be.
  for (std::size_t i = f.pageCache.size(); i-- > PageFile::kPagesKept;) {
    const auto &[old, kept] = f.pageCache[i];
    // A shifted page exists in its changed form only here, so dropping it unwritten would lose the
    // shift. Shifts touch positions and not pixels, so the picture ids kept with the page are used
    // again and no picture is written a second time.
    if (kept->dirty) {
      QByteArray bytes;
      encodeSegment(bytes, spanOf(kept->texts), spanOf(kept->pictures), spanOf(kept->lines),
                    spanOf(kept->circles), kept->imageIds.data());
      qint64 at = 0;
      const auto length = std::int32_t(bytes.size());
      if (!f.writeOut(std::move(bytes), &at))
        continue;
      movePage(std::size_t(old), at, length);
    }
    // A count of 1 means no page result still uses these records, so the object can be set aside
    // as the spare. A page still in use is just erased from the cache, and its holder keeps it
    // alive.
    if (f.pageCache[i].second.use_count() == 1)
      f.spare = std::move(f.pageCache[i].second);
    f.pageCache.erase(f.pageCache.begin() + qsizetype(i));
  }
  return records;
}

std::int32_t PreviewEngine::firstSegmentOf(std::int32_t page) const {
  if (!inPageOrder_) {
    const auto chain = pages_.constFind(page);
    return chain == pages_.cend() ? -1 : chain->head;
  }
  // In page order a block's first page says where a page is.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), page,
                                      [](std::int32_t p, const Block &b) { return p < b.firstPage; });
  if (after == blocks_.begin())
    return -1;
  const auto b = std::size_t(after - blocks_.begin()) - 1;
  const Segment *in = blockSegments(b);
  if (!in)
    return -2;
  const Segment *end = in + blockSize(b);
  const Segment *at =
      std::lower_bound(in, end, page, [](const Segment &s, std::int32_t p) { return s.page < p; });
  return at != end && at->page == page ? std::int32_t(blocks_[b].firstSegment + std::size_t(at - in)) : -1;
}

// Follows the page's segments, pointing into the lists for those in memory and into records read
// back for the others. A part that fails is left out and readable turns false, so the caller may
// receive the rest of the page.
BillPageRecords PreviewEngine::billPage(std::int32_t page) const {
  BillPageRecords out;
  const std::int32_t head = firstSegmentOf(page);
  if (head == -2 ||
      std::any_of(lostPages_.begin(), lostPages_.end(),
                  [&](const std::array<std::int32_t, 2> &r) { return page >= r[0] && page < r[1]; }))
    out.readable = false;
  for (std::int32_t s = head; s >= 0; s = nextSegmentOfPage(s)) {
    const std::array<qsizetype, 4> first = firstsOf(std::size_t(s));
    const auto count = [&](int k) { return segmentEnd(std::size_t(s), k) - first[std::size_t(k)]; };
    if (s >= spilled_) {
      out.texts.add(texts_.constData() + (first[0] - base_[0]), first[0], count(0));
      out.pictures.add(pictures_.constData() + (first[1] - base_[1]), first[1], count(1));
      out.lines.add(lines_.constData() + (first[2] - base_[2]), first[2], count(2));
      out.circles.add(circles_.constData() + (first[3] - base_[3]), first[3], count(3));
      continue;
    }
    std::shared_ptr<SpilledRecords> back = readBack(s);
    if (!back) {
      out.readable = false;
      unreadable_ = true;
      continue;
    }
    out.texts.add(back->texts.constData(), first[0], back->texts.size());
    out.pictures.add(back->pictures.constData(), first[1], back->pictures.size());
    out.lines.add(back->lines.constData(), first[2], back->lines.size());
    out.circles.add(back->circles.constData(), first[3], back->circles.size());
    // The run pointers just added point into these records. Holding them keeps the pointers good
    // when a later read pushes the page out of the cache.
    out.held.append(std::move(back));
  }
  return out;
}

QString PreviewEngine::pageFileName() const {
  return spill_ ? spill_->openPath() : QString();
}

QList<std::int32_t> PreviewEngine::billPages() const {
  QList<std::int32_t> pages;
  Segment seg;
  // In page order each segment is a page of its own; otherwise a page counts only at the head of
  // its chain, so one drawn in several parts is listed once.
  for (std::size_t s = 0; s < segmentCount(); ++s)
    if (segmentAt(s, &seg) && (inPageOrder_ || pages_.value(seg.page).head == std::int32_t(s)))
      pages.append(seg.page);
  return pages;
}

template <class R> const QList<R> PreviewEngine::everyRecord(const QList<R> &resident, int list) const {
  // With nothing written out, the result shares the resident list's storage through Qt's implicit
  // sharing and copies no records.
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
  QList<PictureRecord> all = everyRecord(pictures_, 1);
  const auto unmade = [](const PictureRecord &r) { return r.Image.isNull() && holdsPicture(r); };
  // Looks through const iterators first, because the loop below is a writing one and would detach,
  // and so copy, a list still shared with pictures_.
  if (std::any_of(all.cbegin(), all.cend(), unmade))
    for (PictureRecord &r : all)
      r.Image = pictureOf(r);
  return all;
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
  // An index past the end gives a default record, since value() checks the range.
  if (index >= base_[list])
    return kept.value(index - base_[list]);
  const std::int32_t s = segmentOf(list, index);
  const std::shared_ptr<SpilledRecords> back = s >= 0 ? readBack(s) : nullptr;
  if (!back) {
    unreadable_ = true;
    return {};
  }
  return ((*back).*spilled).value(index - firstOf(std::size_t(s), list));
}

TextRecord PreviewEngine::textAt(qsizetype index) const {
  return recordAt(texts_, 0, &SpilledRecords::texts, index);
}

PictureRecord PreviewEngine::pictureAt(qsizetype index) const {
  PictureRecord r = recordAt(pictures_, 1, &SpilledRecords::pictures, index);
  r.Image = pictureOf(r);
  return r;
}

std::shared_ptr<SpilledRecords> PreviewEngine::changedSegmentOf(int list, qsizetype index, qsizetype *at) {
  const std::int32_t s = segmentOf(list, index);
  std::shared_ptr<SpilledRecords> back = s >= 0 ? readBack(s) : nullptr;
  if (!back) {
    unreadable_ = true;
    return nullptr;
  }
  // Marked before the caller changes the record; readBack writes a marked page again when it is
  // due to leave the cache.
  back->dirty = true;
  *at = index - firstOf(std::size_t(s), list);
  return back;
}

// Precondition: the index is below the list's count, since the list access here is not
// range-checked as value() is. The pointer is for immediate use: an append can move a resident
// record, and a later read can push a written page out of the cache.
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

// When the record's page cannot be read back the shift is dropped, and pagesReadable() then
// reports false.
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
  // Comes before the append so that the record falls in its own page's segment; the other way
  // round it would count as part of the page before. The weight added last is seen when the next
  // page opens.
  openSegment(record.PageNum);
  texts_.append(record);
  ++residentWeight_;
}

void PreviewEngine::DrawText(TextRecord &&record) {
  openSegment(record.PageNum);
  texts_.append(std::move(record));
  ++residentWeight_;
}

void PreviewEngine::DrawPicture(const QImage &Image, float X, float y, float Width, float Height,
                                double MoveX, double MoveY, const QString &CtlName, std::int32_t PageNum,
                                const QImage &Modules) {
  openSegment(PageNum);
  bool imageHeld = false, modulesHeld = false;
  const bool stretched = !Modules.isNull() && stretchesModules(Image, Modules);
  pictures_.append({sharedPicture(Image, &imageHeld), X, y, Width, Height, MoveX, MoveY, CtlName, PageNum,
                    sharedPicture(Modules, &modulesHeld), stretched});
  // A record weighs as much in memory as its pictures' bytes, but a picture
  // an earlier record holds (a logo on every page) takes no more of it.
  const PictureRecord &r = pictures_.back();
  weighPicture((imageHeld ? 0 : r.Image.sizeInBytes()) + (modulesHeld ? 0 : r.Modules.sizeInBytes()));
}

// One unit for the record and one for each full 512 bytes of pictures new to it: 102400 bytes
// weigh 201, a repeated logo 1. The share is stored because a spill must take off exactly what was
// added, and whether the picture was shared at the time cannot be told from the record later.
void PreviewEngine::weighPicture(qsizetype bytes) {
  const auto weight =
      std::int32_t(std::min<qsizetype>(1 + bytes / 512, std::numeric_limits<std::int32_t>::max()));
  pictureWeights_.append(weight);
  residentWeight_ += weight;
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
  // Cells and column headers open no segment and add no weight, so they stay in memory, and their
  // page numbers can be set afterwards through setCellPage and setColHeaderPage.
  cells_.append({Text, CellRow, CellCol, AlignHorizontal, PageNum});
}

void PreviewEngine::DrawColHeader(const QString &Text, float ColWidth, std::int32_t PageNum) {
  colHeaders_.append({Text, ColWidth, PageNum});
}

void PreviewEngine::reserveForPages(std::int32_t pagesSoFar, std::int32_t pagesInAll) {
  // Also keeps the divisions below from dividing by zero.
  if (pagesSoFar <= 0 || pagesInAll <= pagesSoFar)
    return;
  // Room ahead is never more than the records that stay in memory: past
  // that the oldest pages go to the file, and the lists reuse their room.
  const auto room = [&](auto &list) {
    // Multiplies before dividing, so the integer division does not round the rate per page first.
    // With 300 texts after 10 of 1000 pages the estimate is 30000, cut to 8193 by the default
    // bound; the extra one is the record that takes a list past it.
    list.reserve(std::min(spillAbove_ + 1, list.size() * pagesInAll / pagesSoFar));
  };
  room(texts_);
  room(pictures_);
  room(pictureWeights_);
  room(lines_);
  room(circles_);
  // The pages' index can grow by a segment a page for the whole run (out of
  // page order, or with no page file to write its blocks to): made at once,
  // it is never copied while it grows, which holds it twice for a time.
  segments_.reserve(std::size_t(qint64(segments_.size()) * pagesInAll / pagesSoFar));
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
