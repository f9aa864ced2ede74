/*
 * Checks the PreviewEngine as a store of draw records: what the Draw calls append, what ClearDim
 * and BeginReport reset or keep, and how a caption selects the mode. No printing or painting takes
 * place. Records go in as given and come back through one list per kind, in drawing order.
 * BeginReport clears the previous document itself, so a new report is begun before its headers are
 * drawn.
 */
#include "print/preview/preview_engine.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// Exact float comparison is intended: the values are stored as passed, with no rounding to whole
// units or conversion on the way.
TEST(DrawRecords, PictureGeometryKeepsItsFractions) {
  PreviewEngine engine;
  const QImage picture(4, 4, QImage::Format_RGB32);
  engine.DrawPicture(picture, 10.5f, 11.5f, 12.4f, 196.4f, 0.25, -0.75, QStringLiteral("P"), 2);
  ASSERT_EQ(engine.pictures().size(), 1);
  // r refers into this local list, so the list has to live as long as r is used.
  const QList<PictureRecord> pictures = engine.pictures();
  const PictureRecord &r = pictures.front();
  EXPECT_EQ(r.X, 10.5f);
  EXPECT_EQ(r.y, 11.5f);
  EXPECT_EQ(r.Width, 12.4f);
  EXPECT_EQ(r.Height, 196.4f);
  EXPECT_DOUBLE_EQ(r.MoveX, 0.25);
  EXPECT_DOUBLE_EQ(r.MoveY, -0.75);
  EXPECT_EQ(r.CtlName, QStringLiteral("P"));
  EXPECT_EQ(r.PageNum, 2);
  EXPECT_EQ(r.Image.cacheKey(), picture.cacheKey()); // the caller's picture, not a copy
}

// Values such as an alignment of 7, a page of -3 or a pen width of -2 are stored as they come, so
// code that reads the records has to cope with them.
TEST(DrawRecords, RecordsAreKeptInOrderUnvalidatedAndClearDimStartsEveryListAfresh) {
  PreviewEngine engine;
  engine.DrawText(
      {.Text = QStringLiteral("a"), .FontSize = 10, .TextAngle = 90, .AlignHorizontal = 7, .PageNum = -3});
  // Fields not named in the braces keep the record's defaults.
  engine.DrawText({.Text = QStringLiteral("b")});
  engine.DrawLine(1, 2, 3, 4, 0xFF, 9, -2, true, 5, 6, QStringLiteral("L"), 0);
  engine.DrawCircle(1, 2, 3, 4, 12, true, 0xFF00, 0, 0, QString(), 0);
  engine.DrawColHeader(QStringLiteral("金额"), 1200, 0);
  engine.DrawCell(QStringLiteral("1.00"), 0, 0, 1, 0);
  ASSERT_EQ(engine.texts().size(), 2);
  EXPECT_EQ(engine.texts()[0].Text, QStringLiteral("a"));
  EXPECT_EQ(engine.texts()[0].FontSize, 10.0f);
  EXPECT_EQ(engine.texts()[0].TextAngle, 90.0f);
  EXPECT_EQ(engine.texts()[0].AlignHorizontal, 7);
  EXPECT_EQ(engine.texts()[0].PageNum, -3);
  EXPECT_EQ(engine.texts()[1].Text, QStringLiteral("b"));
  EXPECT_EQ(engine.lines()[0].PenStyle, 9);
  EXPECT_EQ(engine.lines()[0].PenWidth, -2);
  EXPECT_DOUBLE_EQ(engine.lines()[0].MoveX, 5);
  EXPECT_EQ(engine.circles()[0].PenColor, 0xFF00);
  EXPECT_EQ(engine.colHeaders()[0].ColWidth, 1200.0f);
  EXPECT_EQ(engine.cells()[0].AlignHorizontal, 1);

  // Sets fields of both kinds before the clear: page count, page number and selection belong to
  // the document and are reset, while the account line, margin, device and ModifyNote must survive
  // it.
  engine.PageCount = 4;
  engine.PageNO = 3;
  engine.ModifyNote = true;
  engine.AccName = QStringLiteral("账户：现金");
  engine.LeftMargin = 7;
  engine.DeviceName = QStringLiteral("P1");
  engine.SelTextIndex = 1;
  engine.ClearDim();
  EXPECT_TRUE(engine.texts().isEmpty());
  EXPECT_TRUE(engine.pictures().isEmpty());
  EXPECT_TRUE(engine.lines().isEmpty());
  EXPECT_TRUE(engine.circles().isEmpty());
  EXPECT_TRUE(engine.cells().isEmpty());
  EXPECT_TRUE(engine.colHeaders().isEmpty());
  // The old document's storage goes with it (a long run's records would
  // otherwise stay with the program).
  EXPECT_EQ(engine.texts().capacity(), 0);
  EXPECT_EQ(engine.lines().capacity(), 0);
  EXPECT_EQ(engine.cells().capacity(), 0);
  EXPECT_EQ(engine.PageCount, 0);
  EXPECT_EQ(engine.PageNO, 0);
  EXPECT_TRUE(engine.ModifyNote);
  EXPECT_EQ(engine.AccName, QStringLiteral("账户：现金"));
  EXPECT_EQ(engine.LeftMargin, 7.0f);
  EXPECT_EQ(engine.DeviceName, QStringLiteral("P1"));
  EXPECT_EQ(engine.SelTextIndex, -1); // a pick never reaches into another document

  engine.DrawText({.Text = QStringLiteral("c")});
  EXPECT_EQ(engine.texts().size(), 1);
  EXPECT_EQ(engine.texts()[0].Text, QStringLiteral("c"));
  // A run of 1,000 pages like its first has room for them all.
  engine.DrawText({.Text = QStringLiteral("d")});
  engine.DrawLine(1, 2, 3, 4, 0, 0, 1, false, 0, 0, QString(), 0);
  // Room is worked out from the records already drawn: two texts and one line on 1 page, times
  // 1000 pages, need 2000 and 1000 places. Just the capacity grows; the two texts remain the only
  // ones.
  engine.reserveForPages(1, 1000);
  EXPECT_GE(engine.texts().capacity(), 2000);
  EXPECT_GE(engine.lines().capacity(), 1000);
  EXPECT_EQ(engine.texts().size(), 2);
}

// The second call passes an empty account line, which must replace the first one, because ClearDim
// on its own leaves AccName standing.
TEST(DrawRecords, EveryReportStartsWithItsOwnAccountLine) {
  PreviewEngine engine;
  engine.BeginReport(QStringLiteral("现金日记账"), 12, 255, QStringLiteral("账户：现金"));
  // Gives the first report a header, so the empty list at the end shows that the second
  // BeginReport cleared it.
  engine.DrawColHeader(QStringLiteral("日期"), 1200, 0);
  engine.BeginReport(QStringLiteral("出纳记账"), 3, 300, QString());
  EXPECT_EQ(engine.AccName, QString()); // not the previous book's account line
  EXPECT_EQ(engine.GridHeaderStr, QStringLiteral("出纳记账"));
  EXPECT_EQ(engine.RowCount, 3);
  EXPECT_EQ(engine.RowHeight, 300.0f);
  EXPECT_EQ(engine.ColHeaderRows, 1);
  EXPECT_EQ(engine.PageCount, 0); // its own ClearDim; pagination sets the real count
  EXPECT_TRUE(engine.colHeaders().isEmpty());
}

// The mode marker is found anywhere in the caption, so a leading x does not matter, and a caption
// with neither marker, such as 票据查询, falls back to Report.
TEST(DrawRecords, CaptionChoosesTheModeAndNamesTheTemplate) {
  struct Case {
    const char16_t *caption;
    PreviewMode mode;
  } cases[] = {
      {u"打印预览 - 单票打印 - 转账支票", PreviewMode::SingleBill},
      {u"打印预览 - 连续套打 - 转账支票", PreviewMode::Continuous},
      {u"打印预览 - 票据查询 - 转账支票", PreviewMode::Report},
      {u"x打印预览 - 单票打印 - 转账支票", PreviewMode::SingleBill},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PreviewEngine::modeOfCaption(QString::fromUtf16(c.caption)), c.mode)
        << QString::fromUtf16(c.caption).toStdString();
  // The template name is what follows the mode marker, here 转账支票 without the separator before it.
  EXPECT_EQ(PreviewEngine::templateNameOfCaption(QStringLiteral("打印预览 - 单票打印 - 转账支票")),
            QStringLiteral("转账支票"));
}

} // namespace
} // namespace tq
