#pragma once

#include "platform/printing/print_setup.h"

#include <QString>

#include <cstdint>

namespace tq {

class CurrentPrinter;

// Raised by ShowPrinter when the user cancels and CancelError is set.
struct PrintDialogCancelled {
  std::int32_t number = 32755;
  QString description = QStringLiteral("Cancel.");
};

// The page set-up and print dialogs around the current printer: a caller
// sets margins, a page range and flags, shows a dialog and reads back what
// the user chose. The chosen printer becomes the current printer and takes
// the chosen copies, duplex, orientation and paper. Dialogs show through the
// UI service, over the active window.
class MyPrintSet {
public:
  // Print dialog flags.
  static constexpr std::int32_t PD_PAGENUMS = 0x2;
  static constexpr std::int32_t PD_NOSELECTION = 0x4;
  static constexpr std::int32_t PD_DISABLEPRINTTOFILE = 0x80000;
  // Page set-up dialog flags.
  static constexpr std::int32_t PSD_MARGINS = 0x2;
  static constexpr std::int32_t PSD_INHUNDREDTHSOFMILLIMETERS = 0x8;

  explicit MyPrintSet(CurrentPrinter &printer);
  // On the program's current printer.
  MyPrintSet();

  CurrentPrinter &printer() const { return printer_; }

  // Print dialog flags on input; after a confirmed dialog, what it returned.
  std::int32_t Flags = 0;
  // Cancelling the print dialog throws PrintDialogCancelled.
  bool CancelError = false;

  // Margins in whole millimetres: a written value is rounded to the nearest
  // whole number, halves to the even one.
  float LeftMargin() const { return left_; }
  void setLeftMargin(float tt);
  float TopMargin() const { return top_; }
  void setTopMargin(float tt);
  float RightMargin() const { return right_; }
  void setRightMargin(float tt);
  float BottomMargin() const { return bottom_; }
  void setBottomMargin(float tt);

  // Page values, kept in the order min <= FromPage <= ToPage <= max: a
  // negative value is stored as 0, and the others give way to the one written.
  int min() const { return min_; }
  void setMin(int intNewValue);
  int FromPage() const { return from_; }
  void setFromPage(int intNewValue);
  int ToPage() const { return to_; }
  void setToPage(int intNewValue);
  int max() const { return max_; }
  void setMax(int intNewValue);
  // A document of pageCount pages: the print dialog offers pages 1 to
  // pageCount and opens on all of them. Set before every print dialog, so
  // that a longer earlier document never widens the range.
  void setDocumentPages(int pageCount);

  int Copies() const { return copies_; }

  // The page set-up dialog on the margins and the current printer; true when
  // confirmed. Margins come back in hundredths of a millimetre and are kept
  // as whole millimetres.
  bool ShowPageSet();
  // The print dialog on the page range 1..max; true when confirmed. The
  // chosen pages are kept within 1..max.
  bool ShowPrinter();

private:
  // The dialog's printer, copies, duplex, orientation and paper onto the
  // current printer, each skipped when the printer refuses it.
  void takeChoice(const printing::PrintSetup &choice);
  // Sets min (0), from (1), to (2) or max (3), the others kept in order.
  void setInRange(int place, int v);

  CurrentPrinter &printer_;
  float left_ = 0;
  float top_ = 0;
  float right_ = 0;
  float bottom_ = 0;
  int min_ = 0;
  int from_ = 0;
  int to_ = 0;
  int max_ = 0;
  int copies_ = 1;
};

} // namespace tq
