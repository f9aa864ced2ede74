#pragma once

#include "print/preview/draw_records.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tq {

// A record of one page together with its index in its list (its identity).
template <class R> struct IndexedRecord {
  qsizetype index;
  const R &record;
};

// One page's records of one kind, in list order: one or more runs of
// consecutive indices (a page appended in one go is one run).
template <class R> class PageRecordList {
public:
  struct Run {
    const R *records;
    qsizetype first;
    qsizetype count;
  };
  class iterator {
  public:
    iterator(const Run *run, const Run *end) : run_(run), end_(end) { skipEmpty(); }
    IndexedRecord<R> operator*() const { return {run_->first + at_, run_->records[at_]}; }
    iterator &operator++() {
      if (++at_ == run_->count) {
        ++run_;
        at_ = 0;
        skipEmpty();
      }
      return *this;
    }
    bool operator==(const iterator &o) const { return run_ == o.run_ && at_ == o.at_; }

  private:
    void skipEmpty() {
      while (run_ != end_ && run_->count == 0)
        ++run_;
    }
    const Run *run_;
    const Run *end_;
    qsizetype at_ = 0;
  };
  iterator begin() const { return {runs_.cbegin(), runs_.cend()}; }
  iterator end() const { return {runs_.cend(), runs_.cend()}; }
  qsizetype size() const {
    qsizetype n = 0;
    for (const Run &r : runs_)
      n += r.count;
    return n;
  }
  void add(const R *records, qsizetype first, qsizetype count) { runs_.append({records, first, count}); }

private:
  QVarLengthArray<Run, 1> runs_;
};

struct SpilledRecords;
struct PageFile;

// A page's bill records as the page is drawn, printed or checked. It stays
// good until the document's records next change (an append, a shift or
// ClearDim). readable is false when part of the page could not be read back
// from the document's page file: such a page must not be printed.
struct BillPageRecords {
  bool readable = true;
  PageRecordList<TextRecord> texts;
  PageRecordList<PictureRecord> pictures;
  PageRecordList<LineRecord> lines;
  PageRecordList<CircleRecord> circles;
  QVarLengthArray<std::shared_ptr<const SpilledRecords>, 1> held; // pages read back
};

// What the preview window shows, chosen by the caption its caller gives it.
enum class PreviewMode { SingleBill, Continuous, Report };

// The preview and print engine's document and the variables every printing
// caller fills: clear it, set the printer or report variables, append draw
// records, then preview or print. The preview window shows it; the renderers
// draw from it. Records are only ever appended; a record's index in its list
// is its identity (adjust mode remembers a pick by index).
//
// A long run's bill records do not all stay in memory: past a few thousand
// records, the oldest finished pages are written to a temporary file of the
// program's own, which has no name in any folder (gone with the document,
// and with the program however it ends), and read back, exactly as they
// were, when a page is drawn, printed or checked. A short document never
// touches the file. When the file cannot be written the pages stay in
// memory; a page that cannot be read back is reported, never drawn blank.
class PreviewEngine {
public:
  PreviewEngine();
  ~PreviewEngine();
  PreviewEngine(const PreviewEngine &) = delete;
  PreviewEngine &operator=(const PreviewEngine &) = delete;

  static const QString kSingleBillPrefix; // "打印预览 - 单票打印 - "
  static const QString kContinuousPrefix; // "打印预览 - 连续套打 - "
  static const QString kPreviewPrefix;    // "打印预览 - "

  // A caption names single-bill or continuous mode wherever its prefix
  // stands in it; anything else is a report.
  static PreviewMode modeOfCaption(const QString &caption);
  // In the bill modes the template's name follows the 14-character prefix.
  static QString templateNameOfCaption(const QString &caption);

  PreviewMode mode() const { return modeOfCaption(Caption); }

  // The document the preview window shows; its callers fill this one.
  static PreviewEngine &instance();

  // Empties all six lists and the background, sets PageCount and PageNO to 0
  // and drops the adjust-mode pick, which named records of the old lists;
  // every other variable (ModifyNote, printer, margins, report settings)
  // stays.
  void ClearDim();

  // Each appends one record at the end of its list, stored as given: nothing
  // is validated.
  void DrawText(const TextRecord &record);
  void DrawText(TextRecord &&record);
  // A picture keeps its stored position and size, fractions and all: a QR
  // code at 196.4 mm prints at 196.4 mm. A picture with the same pixels as
  // one of the last few appended is kept as that one, so that a picture
  // drawn anew for every record (a logo, a background, a record's code that
  // repeats) is held, written to the page file and printed once.
  // Modules: a code's symbol at one pixel per module (see PictureRecord).
  void DrawPicture(const QImage &Image, float X, float y, float Width, float Height, double MoveX,
                   double MoveY, const QString &CtlName, std::int32_t PageNum, const QImage &Modules = {});
  // A code's picture that is Modules stretched over Size by stretchModules,
  // given by its modules alone: the record is as DrawPicture makes of the
  // stretched picture and Modules, the picture made only when it is read
  // (pictureOf).
  void DrawStretchedPicture(const QImage &Modules, QSize Size, float X, float y, float Width, float Height,
                            double MoveX, double MoveY, const QString &CtlName, std::int32_t PageNum);
  void DrawCircle(float X1, float Y1, float X2, float Y2, float FontSize, bool FontBold,
                  std::int32_t PenColor, double MoveX, double MoveY, const QString &CtlName,
                  std::int32_t PageNum);
  void DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t PenColor, std::int32_t PenStyle,
                std::int32_t PenWidth, bool Rectangle, double MoveX, double MoveY, const QString &CtlName,
                std::int32_t PageNum);
  void DrawCell(const QString &Text, std::int32_t CellRow, std::int32_t CellCol, std::int32_t AlignHorizontal,
                std::int32_t PageNum);
  void DrawColHeader(const QString &Text, float ColWidth, std::int32_t PageNum);

  // The report pagination numbers the pages of the records as they stand;
  // adjust mode shifts bill records; nothing else about a record changes
  // after it was appended.
  void setColHeaderPage(qsizetype index, std::int32_t page) { colHeaders_[index].PageNum = page; }
  void setCellPage(qsizetype index, std::int32_t page) { cells_[index].PageNum = page; }
  // Adjust mode: shifts a record by dx, dy mm. A text moves its X and y; a
  // picture takes the shift into its MoveX and MoveY.
  void shiftText(qsizetype index, float dx, float dy);
  void shiftPicture(qsizetype index, double dx, double dy);

  // A run whose pages are like the ones appended so far (composed of
  // pagesSoFar) makes room for pagesInAll of them at once (its records up to
  // those that stay in memory, its index of pages whole): its lists then
  // never grow by copying, which holds two copies of a long run for a time.
  void reserveForPages(std::int32_t pagesSoFar, std::int32_t pagesInAll);

  // The list report's opening steps in one call, so that no report caller
  // can leave out the account line and print the previous report's:
  // PageCount 1, RowCount, RowHeight, ColHeaderRows 1, AccName, ClearDim,
  // then the title. The caption is the caller's to set.
  void BeginReport(const QString &title, std::int32_t rowCount, float rowHeight, const QString &accName);

  // Every bill record of a list, in order, for checking a document: a
  // short document's own list; a long one's is read back whole (records of
  // a page that cannot be read are missing). The program's own readers go
  // page by page (billPage).
  const QList<TextRecord> texts() const;
  const QList<PictureRecord> pictures() const;
  const QList<LineRecord> lines() const;
  const QList<CircleRecord> circles() const;
  const QList<CellRecord> &cells() const { return cells_; }
  const QList<ColHeaderRecord> &colHeaders() const { return colHeaders_; }

  // One page's bill records, in list order: a page is drawn from its own
  // records, so a long run costs the same per page as a short one.
  BillPageRecords billPage(std::int32_t page) const;
  // The pages that have bill records, in the order their first records came.
  QList<std::int32_t> billPages() const;
  qsizetype textCount() const { return texts_.size() + base_[0]; }
  qsizetype pictureCount() const { return pictures_.size() + base_[1]; }
  // One record by its index (0 <= index < count); a record that cannot be
  // read back comes as a default one.
  TextRecord textAt(qsizetype index) const;
  PictureRecord pictureAt(qsizetype index) const;
  // False once a page of this document could not be read back.
  bool pagesReadable() const { return !unreadable_; }
  // Whether some pages of this document live in its page file, and a path
  // that opens that file while the document holds it (empty before the
  // first spill; the file itself has no name in its folder).
  bool hasSpilledPages() const { return spilled_ > 0; }
  QString pageFileName() const;
  // Records that stay in memory before the oldest finished pages are
  // written out (together, over the four bill lists), and down to how many
  // a spill takes them, and the folder the page file goes in (the system's
  // temporary folder when empty); only for checking the store with small
  // documents.
  void setSpillBounds(qsizetype above, qsizetype downTo, const QString &folder = {});
  // How many pages' places the index of pages holds in memory: a run drawn
  // in page order writes the places of its written pages to the page file
  // too, a block at a time; only for checking the store.
  std::size_t pagePlacesInMemory() const { return segments_.size(); }

  // The caption the caller gives the preview; it chooses the mode.
  QString Caption;
  // Bill modes: the template's background picture when it is printed with
  // the bill, drawn first on every page, at the template page's origin and
  // size; null = none. ClearDim drops it.
  QImage Background;

  // Public variables of the preview, as callers set and read them.
  bool PrintDlg = false; // the print command ran during the current showing
  std::int32_t PageCount = 0;
  std::int32_t PageNO = 0; // current page, 0-based
  bool ModifyNote = false; // adjust mode is on, or positions were nudged
  QString AccName;         // account line of a report's header
  QString DeviceName;
  std::int32_t PaperSize = 0;
  std::int32_t Orientation = 0; // 1 straight feed, 2 side feed
  QString PaperPosition;        // "靠左", "居中", "靠右"
  std::int32_t Copies = 0;
  float PageWidth = 0; // mm
  float PageHeight = 0;
  float PrintLeft = 0; // the printer's measured margins, mm
  float PrintTop = 0;
  float MoveRight = 0; // the template's print offsets, mm
  float MoveDown = 0;
  // Bill modes: offsets added to every x and y, set before each drawing;
  // report mode: the report's margins. All mm.
  float LeftMargin = 0;
  float TopMargin = 0;
  float RightMargin = 0;
  float BottomMargin = 0;
  float DitCount = 0;    // continuous-paper error per page, mm; kept, not applied
  QString GridHeaderStr; // report title
  std::int32_t RowCount = 0;
  float RowHeight = 0; // twips
  std::int32_t ColHeaderRows = 0;

  // State shared by the preview's own parts.
  float ZoomScale = 1; // 1 = actual size; 1 while printing
  // The text or picture record picked in adjust mode; -1 = none. An index
  // past the end of the current lists picks nothing.
  std::int32_t SelTextIndex = -1;
  std::int32_t SelPictureIndex = -1;

private:
  // The records of one page appended one after another: a run of each of
  // the four bill lists. A page appended in one go is one segment.
  // A long run has a segment for every page, so it is kept small: where its
  // first record stands in each list is counted from its block's.
  struct Segment {
    std::array<std::uint32_t, 4> first{}; // its first record in each list, from its block's base
    qint64 offset = -1;                   // where it is in the page file; -1 = in memory
    std::int32_t length = 0;
    std::int32_t page = 0;
  };
  // Consecutive segments, up to kSegmentsPerBlock, whose first records lie
  // within 2^32 of the block's base in every list. In page order, a block
  // whose pages are all in the file goes there too (at), sealed by check.
  struct Block {
    std::size_t firstSegment = 0;
    std::array<qsizetype, 4> base{};
    std::int32_t firstPage = 0;
    qint64 at = -1;
    std::size_t check = 0;
  };
  static_assert(sizeof(Segment) == 32);
  static constexpr std::size_t kSegmentsPerBlock = 1024;
  // The index of a segment's first record in each list (its block's base,
  // and the document unreadable, when a written block cannot be read).
  std::array<qsizetype, 4> firstsOf(std::size_t s) const;
  std::size_t segmentCount() const { return segmentsGone_ + segments_.size(); }
  std::size_t blockOf(std::size_t s) const;
  std::size_t blockSize(std::size_t b) const {
    return (b + 1 < blocks_.size() ? blocks_[b + 1].firstSegment : segmentCount()) - blocks_[b].firstSegment;
  }
  // A block's segments, from memory or read back from the file (a small
  // cache of them); null, and the document unreadable, when they cannot be
  // read. Good until the next block is read.
  const Segment *blockSegments(std::size_t b) const;
  // A segment, wherever it is; false when it cannot be read.
  bool segmentAt(std::size_t s, Segment *out) const;
  // A written page written again, at its new place in the file.
  void movePage(std::size_t s, qint64 offset, std::int32_t length) const;
  // The blocks whose pages are all in the file follow them there; the
  // first page drawn out of order brings them back.
  void writeOutBlocks();
  void bringBackBlocks();
  qsizetype firstOf(std::size_t s, int list) const { return firstsOf(s)[std::size_t(list)]; }
  struct PageChain {
    std::int32_t head = -1;
    std::int32_t tail = -1;
  };

  void openSegment(std::int32_t page);
  // The first segment of a page and the one after a segment on its page;
  // -1 = none, -2 = the index of that page cannot be read.
  std::int32_t firstSegmentOf(std::int32_t page) const;
  std::int32_t nextSegmentOfPage(std::int32_t s) const {
    return inPageOrder_ ? -1 : nextOfPage_[std::size_t(s)];
  }
  qsizetype segmentEnd(std::size_t s, int list) const;
  std::int32_t segmentOf(int list, qsizetype index) const;
  void spillOldPages();
  // A written segment's records, from the cache of pages read back or the
  // file; null when they cannot be read.
  std::shared_ptr<SpilledRecords> readBack(std::int32_t s) const;
  // For a shift: the written segment holding a record (before base_[list]),
  // read back and marked changed, and the record's place in it (*at); null,
  // and the document unreadable, when it cannot be read.
  std::shared_ptr<SpilledRecords> changedSegmentOf(int list, qsizetype index, qsizetype *at);
  // For a shift: the record at a document index, in memory (kept) or on a
  // written segment (its list spilled) marked changed; null when it cannot
  // be read.
  // The record at a document index, from memory (kept) or its written
  // segment (its list spilled); empty, and the document unreadable, when it
  // cannot be read.
  template <class R>
  R recordAt(const QList<R> &kept, int list, QList<R> SpilledRecords::*spilled, qsizetype index) const;
  template <class R>
  R *recordToChange(QList<R> &kept, int list, QList<R> SpilledRecords::*spilled, qsizetype index);
  template <class R> const QList<R> everyRecord(const QList<R> &resident, int list) const;
  // The picture as one of the last few appended holds it when it has the
  // same pixels (*held then true), else the picture itself.
  QImage sharedPicture(const QImage &image, bool *held);
  // The same for modules stretched over size, not made: the picture held
  // when one of the last few has its pixels (null when that one is not made
  // either), else null, the stretch taking its place among them.
  QImage sharedStretch(const QImage &modules, QSize size, bool *held);
  // The last picture record's share of residentWeight_, for bytes of
  // pictures it does not share with earlier records.
  void weighPicture(qsizetype bytes);
  // A recent slot moved to the front, as found.
  void bringToFront(std::size_t at);
  struct RecentPicture;
  // The slot a new recent picture takes, in front of the others.
  RecentPicture &newestSlot();
  // The sum of a recent picture's middle line, worked out for a stretch
  // not made the first time it is asked for.
  static quint64 middleOf(RecentPicture &kept);

  QList<TextRecord> texts_; // from base_[0] on; the ones before are in the file
  QList<PictureRecord> pictures_;
  QList<std::int32_t> pictureWeights_; // each picture record's share of residentWeight_
  QList<LineRecord> lines_;
  QList<CircleRecord> circles_;
  QList<CellRecord> cells_;
  QList<ColHeaderRecord> colHeaders_;
  std::array<qsizetype, 4> base_{};
  mutable std::vector<Segment> segments_; // from segmentsGone_ on; a page changed in adjust mode is
                                          // written again when read
  std::vector<Block> blocks_;
  std::size_t segmentsGone_ = 0; // segments (whole blocks) in the file
  std::size_t blocksGone_ = 0;
  // Pages of written blocks written again since (adjust mode): offset, length.
  mutable QHash<std::int32_t, std::pair<qint64, std::int32_t>> moved_;
  struct CachedBlock {
    std::size_t block = std::size_t(-1);
    std::vector<Segment> segments;
  };
  mutable std::array<CachedBlock, 2> blockCache_; // most recent first
  // The pages of written blocks that could not be brought back: [from, to).
  std::vector<std::array<std::int32_t, 2>> lostPages_;
  qsizetype residentWeight_ = 0; // of the records in memory: a picture weighs its bytes
  // While every segment's page comes after the one before (a run, page by
  // page), each page is one segment and the segments are in page order:
  // a page is found among them, with no index of its own. The first page
  // drawn out of order makes the index of pages' segments.
  bool inPageOrder_ = true;
  QHash<std::int32_t, PageChain> pages_;
  std::vector<std::int32_t> nextOfPage_; // each segment's next on its page
  std::int32_t spilled_ = 0;             // segments before this one are in the file
  qsizetype spillAbove_;
  qsizetype spillDownTo_;
  QString spillFolder_;
  mutable bool unreadable_ = false;
  std::unique_ptr<PageFile> spill_; // the page file, made at the first spill
  static constexpr std::size_t kRecentPictures = 8;
  // A picture held for sharing, with what tells it apart at a glance (a
  // held copy is never changed, so its key stays).
  struct RecentPicture {
    QImage image;
    qint64 key;
    QSize size;
    QImage::Format format;
    quint64 middle; // a sum of its middle line
    // Not null: the picture is these modules stretched over size, not made
    // yet (image null), its middle line's sum worked out only once asked
    // for (middleKnown).
    QImage modules;
    bool middleKnown = true;
  };
  // The recent pictures stay in their slots; only their order (most recent
  // first) moves as they are found and added.
  std::array<RecentPicture, kRecentPictures> recentPictures_{};
  std::array<std::uint8_t, kRecentPictures> recentOrder_{};
  std::size_t recentCount_ = 0;
};

} // namespace tq
