#pragma once

#include "platform/printing/print_setup.h"

#include <QString>

namespace tq {

// The printer list reports print on, and whose paper and orientation the
// report page set-up and the page set-up dialogs change: the program's
// current printer. It starts as the default installed printer on A4
// portrait. Settings the printer cannot take are refused and leave it as it
// was.
class CurrentPrinter {
public:
  // The program's current printer, made at first use.
  static CurrentPrinter &instance();

  // The default installed printer (through the UI service), or no printer
  // when none is installed.
  CurrentPrinter();

  QString DeviceName() const { return setup_.printer; }
  // Makes the installed printer of exactly this name current, keeping
  // paper, orientation, copies and duplex where it can take them; false
  // (and nothing changed) when no installed printer has that name.
  bool select(const QString &deviceName);

  // Windows paper number of the current paper (9 = A4).
  int PaperSize() const;
  // False when the number names no paper or the printer has no such paper.
  bool setPaperSize(int number);
  // 1 portrait, 2 landscape.
  int Orientation() const;
  bool setOrientation(int orientation);
  int Copies() const { return setup_.copies; }
  bool setCopies(int copies);
  printing::Duplex duplex() const { return setup_.duplex; }
  void setDuplex(printing::Duplex duplex) { setup_.duplex = duplex; }

  // The whole sheet in the current paper and orientation, in twips.
  double sheetWidthTwips() const;
  double sheetHeightTwips() const;

  // What a dialog or a print job opens on: printer, paper, orientation,
  // copies and duplex.
  const printing::PrintSetup &setup() const { return setup_; }

private:
  bool takes(const QPageSize &paper) const;

  printing::PrintSetup setup_;
  QList<QPageSize> papers_; // the printer's papers; empty = any standard paper
};

} // namespace tq
