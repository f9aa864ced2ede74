#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace tq::printing {

enum class Duplex { None, LongSide, ShortSide };

// What the print and page set-up dialogs show and return, and what a print
// job is started with. Lengths in millimetres.
struct PrintSetup {
  QString printer; // device name; empty = the default printer
  int copies = 1;
  // The page range the print dialog shows and returns; 0 and 0 = all pages.
  int fromPage = 0;
  int toPage = 0;
  // The pages the print dialog lets the user choose from.
  int minPage = 1;
  int maxPage = 1;
  QPageSize paper; // invalid = the printer's default paper
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF marginsMm; // page set-up margins
  Duplex duplex = Duplex::None;
  // False: drawing starts at the printable area's corner, as on a printer's
  // device context; true: at the paper's corner.
  bool fullPage = false;
  // Print dialog choices the caller may switch off.
  bool offerSelection = false;
  bool offerPrintToFile = false;

  bool operator==(const PrintSetup &) const = default;
};

// One installed printer.
struct PrinterInfo {
  QString name;
  bool isDefault = false;
  QList<QPageSize> paperSizes;
  QPageSize defaultPaper;
};

// The first printer of the list whose name equals name exactly; nullptr when none.
const PrinterInfo *findPrinter(const QList<PrinterInfo> &printers, const QString &name);
// The default printer of the list (the first when none says so); nullptr when empty.
const PrinterInfo *defaultPrinter(const QList<PrinterInfo> &printers);

} // namespace tq::printing
