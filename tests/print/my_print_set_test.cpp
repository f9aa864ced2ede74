/*
 * Checks how a print settings object and the current printer keep their values in order and take
 * over what the user picks in the page setup and print dialogs. A scripted UI plays the dialogs: a
 * test queues an answer, calls the Show method, then reads the results and, in places, what the
 * dialog was opened with. Page setup answers give margins to the settings object, and printer,
 * paper and orientation to the current printer. Print dialog answers give the settings object its
 * page range and copies. Where a test needs printers, it adds them before it builds the current
 * printer.
 */
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "support/scripted_ui.h"

#include <QPageSize>
#include <gtest/gtest.h>

namespace tq {
namespace {

// The four page values in the order they must keep, min <= from <= to <= max. The case table fills
// them by position, so the order of the fields matters.
struct Pages {
  int min, from, to, max;
  bool operator==(const Pages &) const = default;
};

// Lets a failed comparison print as 0<=1<=2<=3 instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Pages &p) {
  return os << p.min << "<=" << p.from << "<=" << p.to << "<=" << p.max;
}

Pages pagesOf(const MyPrintSet &s) {
  return {s.min(), s.FromPage(), s.ToPage(), s.max()};
}

TEST(MyPrintSet, WritingAPageValueKeepsMinFromToMaxInOrderTheWrittenOneWinning) {
  test::ScriptedUi ui;
  CurrentPrinter printer;
  struct Case {
    const char *what;
    Pages before;
    void (MyPrintSet::*write)(int);
    int value;
    Pages after;
  };
  // The written value stays and pushes only those on the wrong side of it. FromPage 4 on {0, 1, 2,
  // 3} lifts ToPage and max to 4 and leaves min at 0. A negative value is taken as 0.
  const QList<Case> cases = {
      {"ToPage 5 on a new set", {0, 0, 0, 0}, &MyPrintSet::setToPage, 5, {0, 0, 5, 5}},
      {"FromPage 4 over ToPage 2, max 3", {0, 1, 2, 3}, &MyPrintSet::setFromPage, 4, {0, 4, 4, 4}},
      {"max 2 under FromPage 3, ToPage 5", {0, 3, 5, 5}, &MyPrintSet::setMax, 2, {0, 2, 2, 2}},
      {"min -3 is 0", {1, 2, 3, 4}, &MyPrintSet::setMin, -3, {0, 2, 3, 4}},
      {"min 3 raises the rest", {0, 1, 2, 9}, &MyPrintSet::setMin, 3, {3, 3, 3, 9}},
      {"ToPage 1 lowers FromPage and min", {2, 3, 4, 5}, &MyPrintSet::setToPage, 1, {1, 1, 1, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MyPrintSet s(printer);
    s.setMax(c.before.max);
    s.setMin(c.before.min);
    s.setToPage(c.before.to);
    s.setFromPage(c.before.from);
    // Each of the four writes can move the other values too, so the start is confirmed before the
    // write under test.
    ASSERT_EQ(pagesOf(s), c.before);
    (s.*c.write)(c.value);
    EXPECT_EQ(pagesOf(s), c.after);
  }
}

TEST(MyPrintSet, MarginsAreWholeMillimetresHalvesToEvenAlsoAsThePageSetUpReturnsThem) {
  test::ScriptedUi ui;
  ui.addPdfPrinter(QStringLiteral("PDF"), QStringLiteral("/dev/null"));
  CurrentPrinter printer;
  MyPrintSet s(printer);
  // A tie goes to the even neighbour: 12.5 gives 12 but 13.5 gives 14, and -0.5 gives 0.
  s.setLeftMargin(12.5f);
  s.setRightMargin(13.5f);
  s.setTopMargin(7.4f);
  s.setBottomMargin(-0.5f);
  EXPECT_EQ(s.LeftMargin(), 12.0f);
  EXPECT_EQ(s.RightMargin(), 14.0f);
  EXPECT_EQ(s.TopMargin(), 7.0f);
  EXPECT_EQ(s.BottomMargin(), 0.0f);

  // The dialog opens on the margins and the current printer.
  printing::PrintSetup back = printer.setup();
  // The order is left, top, right, bottom. The right margin ties only once it is in hundredths:
  // 20.499 becomes 2050, which is 20.5 mm and goes to the even 20. 19.5 goes up to 20 and 20.5
  // down to 20.
  back.marginsMm = QMarginsF(19.5, 20.5, 20.499, 0.004); // hundredths 1950, 2050, 2050, 0
  back.orientation = QPageLayout::Landscape;
  back.paper = QPageSize(QPageSize::A5);
  ui.answerPageSetup(back);
  ASSERT_TRUE(s.ShowPageSet());
  EXPECT_EQ(ui.shown()[0].setup.marginsMm, QMarginsF(12, 7, 14, 0));
  EXPECT_EQ(ui.shown()[0].setup.printer, QStringLiteral("PDF"));
  EXPECT_EQ(s.LeftMargin(), 20.0f);
  EXPECT_EQ(s.TopMargin(), 20.0f);
  EXPECT_EQ(s.RightMargin(), 20.0f);
  EXPECT_EQ(s.BottomMargin(), 0.0f);
  EXPECT_EQ(s.Flags, MyPrintSet::PSD_MARGINS | MyPrintSet::PSD_INHUNDREDTHSOFMILLIMETERS);
  // 2 is landscape, and paper number 11 below is A5, both taken from the accepted answer.
  EXPECT_EQ(printer.Orientation(), 2);
  EXPECT_EQ(printer.PaperSize(), 11);

  // Cancel changes nothing.
  ui.answerPageSetup(std::nullopt);
  EXPECT_FALSE(s.ShowPageSet());
  EXPECT_EQ(s.LeftMargin(), 20.0f);
  EXPECT_EQ(printer.PaperSize(), 11);
}

TEST(MyPrintSet, TheChosenPrinterIsFoundByItsWholeNameAndTakesWhatItCan) {
  test::ScriptedUi ui;
  // Two decoys surround this name: one continues it with a suffix, the other is its first 31
  // characters. Matching by prefix or by a shortened name could pick either of them.
  const QString longName = QStringLiteral("Accounting Office Laser Printer Floor 2A"); // 40 characters
  ASSERT_EQ(longName.size(), 40);
  ui.addPdfPrinter(QStringLiteral("PDF"), QStringLiteral("/dev/null"));
  // A printer whose name begins like the chosen one, listed after it.
  ui.addPdfPrinter(longName + QStringLiteral(" (copy)"), QStringLiteral("/dev/null"), false);
  printing::PrinterInfo small{longName, false, {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5)}, {}};
  ui.addPrinter(small);
  ui.addPdfPrinter(longName.left(31), QStringLiteral("/dev/null"), false);
  CurrentPrinter printer;
  ASSERT_EQ(printer.DeviceName(), QStringLiteral("PDF"));
  MyPrintSet s(printer);

  printing::PrintSetup choice = printer.setup();
  choice.printer = longName;
  choice.copies = 3;
  choice.duplex = printing::Duplex::LongSide;
  choice.orientation = QPageLayout::Landscape;
  // One refused value must not hold back the rest: copies, duplex and orientation of the same
  // answer still arrive.
  choice.paper = QPageSize(QPageSize::A3); // this printer has none
  ui.answerPageSetup(choice);
  ASSERT_TRUE(s.ShowPageSet());
  EXPECT_EQ(printer.DeviceName(), longName);
  EXPECT_EQ(printer.Copies(), 3);
  EXPECT_EQ(printer.duplex(), printing::Duplex::LongSide);
  EXPECT_EQ(printer.Orientation(), 2);
  EXPECT_EQ(printer.PaperSize(), 9); // A3 refused: the paper stays

  // A name no installed printer has leaves the current printer.
  choice.printer = QStringLiteral("Gone");
  choice.paper = QPageSize(QPageSize::A5);
  ui.answerPageSetup(choice);
  ASSERT_TRUE(s.ShowPageSet());
  EXPECT_EQ(printer.DeviceName(), longName);
  EXPECT_EQ(printer.PaperSize(), 11);
}

TEST(MyPrintSet, ThePrintDialogOffersTheDocumentsPagesAndKeepsTheChoiceWithinThem) {
  test::ScriptedUi ui;
  ui.addPdfPrinter(QStringLiteral("PDF"), QStringLiteral("/dev/null"));
  CurrentPrinter printer;
  MyPrintSet s(printer);
  s.Flags = MyPrintSet::PD_NOSELECTION | MyPrintSet::PD_DISABLEPRINTTOFILE;

  // A long document first, then a short one: the short one offers its own pages only.
  s.setDocumentPages(12);
  printing::PrintSetup choice = printer.setup();
  // A range of 0 to 0 comes back as the whole document, 1 to 12, with PD_PAGENUMS clear.
  choice.fromPage = 0; // all pages
  choice.toPage = 0;
  choice.copies = 2;
  ui.answerPrint(choice);
  ASSERT_TRUE(s.ShowPrinter());
  EXPECT_EQ(pagesOf(s), (Pages{1, 1, 12, 12}));
  EXPECT_EQ(s.Copies(), 2);
  EXPECT_EQ(s.Flags & MyPrintSet::PD_PAGENUMS, 0);

  // Setting a new document length also resets the range, so the 12 pages of the earlier document
  // don't linger.
  s.setDocumentPages(3);
  EXPECT_EQ(pagesOf(s), (Pages{1, 1, 3, 3}));
  choice.fromPage = 2;
  // Past the last page, so ToPage is cut to 3 while FromPage 2 stands. A chosen range also sets
  // PD_PAGENUMS.
  choice.toPage = 9;
  choice.copies = 1;
  ui.answerPrint(choice);
  ASSERT_TRUE(s.ShowPrinter());
  const printing::PrintSetup &shown = ui.shown()[1].setup;
  EXPECT_EQ(shown.minPage, 1);
  EXPECT_EQ(shown.maxPage, 3);
  EXPECT_FALSE(shown.offerSelection);
  EXPECT_FALSE(shown.offerPrintToFile);
  EXPECT_EQ(s.FromPage(), 2);
  EXPECT_EQ(s.ToPage(), 3);
  EXPECT_NE(s.Flags & MyPrintSet::PD_PAGENUMS, 0);

  // Cancel: False, or the error when asked for; nothing changes.
  ui.answerPrint(std::nullopt);
  EXPECT_FALSE(s.ShowPrinter());
  // With this set, the same Cancel raises PrintDialogCancelled instead of returning false.
  s.CancelError = true;
  ui.answerPrint(std::nullopt);
  try {
    s.ShowPrinter();
    // Without this line a call that returned normally would pass unnoticed.
    ADD_FAILURE() << "no error raised";
  } catch (const PrintDialogCancelled &e) {
    EXPECT_EQ(e.number, 32755);
    EXPECT_EQ(e.description, QStringLiteral("Cancel."));
  }
  // These are the values of the last accepted answer; neither Cancel touched them.
  EXPECT_EQ(s.Copies(), 1);
  EXPECT_EQ(s.FromPage(), 2);
}

TEST(CurrentPrinter, WithoutAnInstalledPrinterItStillHoldsPaperAndOrientation) {
  test::ScriptedUi ui;
  CurrentPrinter printer;
  EXPECT_TRUE(printer.DeviceName().isEmpty());
  EXPECT_EQ(printer.PaperSize(), 9);
  // A twip is 1/1440 inch, so A4's 210 mm gives 210 / 25.4 * 1440 = 11905.5.
  EXPECT_NEAR(printer.sheetWidthTwips(), 11905.5, 0.1);
  EXPECT_TRUE(printer.setPaperSize(8));
  EXPECT_TRUE(printer.setOrientation(2));
  // Paper 8 is A3, and landscape swaps its sides: the width is now 420 mm, 23811.0 twips, and the
  // height 297 mm, 16837.8 twips.
  EXPECT_NEAR(printer.sheetWidthTwips(), 23811.0, 0.1);
  EXPECT_NEAR(printer.sheetHeightTwips(), 16837.8, 0.1);
  // A refused value returns false and leaves the earlier one, as the last two checks confirm.
  EXPECT_FALSE(printer.setPaperSize(999));
  EXPECT_FALSE(printer.setOrientation(3));
  EXPECT_FALSE(printer.select(QStringLiteral("PDF")));
  EXPECT_EQ(printer.PaperSize(), 8);
  EXPECT_EQ(printer.Orientation(), 2);
}

} // namespace
} // namespace tq
