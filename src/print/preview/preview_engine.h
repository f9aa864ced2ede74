#pragma once

#include "print/preview/draw_records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

namespace tq {

// What the preview window shows, chosen by the caption its caller gives it.
enum class PreviewMode { SingleBill, Continuous, Report };

// The preview and print engine's document and the variables every printing
// caller fills: clear it, set the printer or report variables, append draw
// records, then preview or print. The preview window shows it; the renderers
// draw from it. Records are only ever appended; a record's index in its list
// is its identity (adjust mode remembers a pick by index).
class PreviewEngine {
public:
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
  // A picture keeps its stored position and size, fractions and all: a QR
  // code at 196.4 mm prints at 196.4 mm.
  // Modules: a code's symbol at one pixel per module (see PictureRecord).
  void DrawPicture(const QImage &Image, float X, float y, float Width, float Height, double MoveX,
                   double MoveY, const QString &CtlName, std::int32_t PageNum, const QImage &Modules = {});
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
  // pagesSoFar) makes room for pagesInAll of them at once: its lists then
  // never grow by copying, which holds two copies of a long run for a time.
  void reserveForPages(std::int32_t pagesSoFar, std::int32_t pagesInAll);

  // The list report's opening steps in one call, so that no report caller
  // can leave out the account line and print the previous report's:
  // PageCount 1, RowCount, RowHeight, ColHeaderRows 1, AccName, ClearDim,
  // then the title. The caption is the caller's to set.
  void BeginReport(const QString &title, std::int32_t rowCount, float rowHeight, const QString &accName);

  const QList<TextRecord> &texts() const { return texts_; }
  const QList<PictureRecord> &pictures() const { return pictures_; }
  const QList<LineRecord> &lines() const { return lines_; }
  const QList<CircleRecord> &circles() const { return circles_; }
  const QList<CellRecord> &cells() const { return cells_; }
  const QList<ColHeaderRecord> &colHeaders() const { return colHeaders_; }

  // The indices of one page's bill records, in list order: a page is drawn
  // from its own records, so a long run costs the same per page as a short
  // one.
  const QList<qsizetype> &textsOnPage(std::int32_t page) const { return onPage(textPages_, page); }
  const QList<qsizetype> &picturesOnPage(std::int32_t page) const { return onPage(picturePages_, page); }
  const QList<qsizetype> &linesOnPage(std::int32_t page) const { return onPage(linePages_, page); }
  const QList<qsizetype> &circlesOnPage(std::int32_t page) const { return onPage(circlePages_, page); }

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
  using PageIndex = QHash<std::int32_t, QList<qsizetype>>;
  static const QList<qsizetype> &onPage(const PageIndex &index, std::int32_t page);

  QList<TextRecord> texts_;
  QList<PictureRecord> pictures_;
  QList<LineRecord> lines_;
  QList<CircleRecord> circles_;
  QList<CellRecord> cells_;
  QList<ColHeaderRecord> colHeaders_;
  PageIndex textPages_;
  PageIndex picturePages_;
  PageIndex linePages_;
  PageIndex circlePages_;
};

} // namespace tq
