#include "print/preview/preview_engine.h"

#include "platform/ui/units.h"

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

void PreviewEngine::ClearDim() {
  // Given back, not kept for the next document: a list's clear() keeps its
  // storage, and a long run's records would stay with the program.
  texts_ = {};
  pictures_ = {};
  lines_ = {};
  circles_ = {};
  cells_ = {};
  colHeaders_ = {};
  textPages_.clear();
  picturePages_.clear();
  linePages_.clear();
  circlePages_.clear();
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

void PreviewEngine::shiftText(qsizetype index, float dx, float dy) {
  texts_[index].X += dx;
  texts_[index].y += dy;
}

void PreviewEngine::shiftPicture(qsizetype index, double dx, double dy) {
  pictures_[index].MoveX += dx;
  pictures_[index].MoveY += dy;
}

const QList<qsizetype> &PreviewEngine::onPage(const PageIndex &index, std::int32_t page) {
  static const QList<qsizetype> none;
  const auto it = index.constFind(page);
  return it == index.cend() ? none : *it;
}

void PreviewEngine::DrawText(const TextRecord &record) {
  textPages_[record.PageNum].append(texts_.size());
  texts_.append(record);
}

void PreviewEngine::DrawPicture(const QImage &Image, float X, float y, float Width, float Height,
                                double MoveX, double MoveY, const QString &CtlName, std::int32_t PageNum,
                                const QImage &Modules) {
  picturePages_[PageNum].append(pictures_.size());
  pictures_.append({Image, X, y, Width, Height, MoveX, MoveY, CtlName, PageNum, Modules});
}

void PreviewEngine::DrawCircle(float X1, float Y1, float X2, float Y2, float FontSize, bool FontBold,
                               std::int32_t PenColor, double MoveX, double MoveY, const QString &CtlName,
                               std::int32_t PageNum) {
  circlePages_[PageNum].append(circles_.size());
  circles_.append({X1, Y1, X2, Y2, FontSize, FontBold, PenColor, MoveX, MoveY, CtlName, PageNum});
}

void PreviewEngine::DrawLine(float X1, float Y1, float X2, float Y2, std::int32_t PenColor,
                             std::int32_t PenStyle, std::int32_t PenWidth, bool Rectangle, double MoveX,
                             double MoveY, const QString &CtlName, std::int32_t PageNum) {
  linePages_[PageNum].append(lines_.size());
  lines_.append({X1, Y1, X2, Y2, PenColor, PenStyle, PenWidth, Rectangle, MoveX, MoveY, CtlName, PageNum});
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
  const auto room = [&](auto &list) { list.reserve(list.size() * pagesInAll / pagesSoFar); };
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
