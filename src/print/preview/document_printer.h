#pragma once

#include "platform/printing/print_setup.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tq {

class CurrentPrinter;
class MyPrintSet;
class PreviewEngine;

// The preview's output stage: chooses the printer, works out where a bill
// lands on the paper, and sends the document to the printer or draws the
// current page for the preview.
//
// Bill pages print on a job of their own: the printer named DeviceName, the
// paper PaperSize and the orientation Orientation are this job's alone and
// never become the printer's stored defaults. The painter starts at the
// corner of the printable area and draws in 1/96-inch units.
class DocumentPrinter {
public:
  explicit DocumentPrinter(PreviewEngine &engine);
  DocumentPrinter(PreviewEngine &engine, CurrentPrinter &printer);
  ~DocumentPrinter();
  DocumentPrinter(const DocumentPrinter &) = delete;
  DocumentPrinter &operator=(const DocumentPrinter &) = delete;

  // Prints the document in the engine's mode; true when it was printed.
  // Bill modes: a name no installed printer carries, or no printer at all,
  // is told to the user and nothing prints; a bill reaching beyond the
  // sheet prints only when the user answers Yes. Report mode prints on the
  // current printer after the print dialog (cancel: false, no message) and
  // never takes the bill variables (DeviceName, Orientation, PaperSize).
  bool PrintDoc();

  // Sets orientation (1 portrait, 2 landscape) and paper number for the next
  // bill job on the printer DeviceName names (without a name: the current
  // printer, else the default one). False when there is no such printer;
  // the job then keeps what it had. An orientation other than 2
  // prints portrait; a paper number naming no paper keeps the printer's
  // default paper.
  bool SetPrintStyle(std::int32_t &OrientationConsts, int Int_PaperSize);

  // Sends the document to the printer; true when every job printed. A job
  // whose painter does not start, that leaves the printer in error or that
  // the print system does not take, is told to the user and ends the
  // printing. A job of many pages shows its progress and may be cancelled:
  // told, nothing of it printed or kept, false. When copies before the job
  // that ended went out, the clerk is told how many, and the print counts
  // as done (true).
  bool DrawPrint();

  // Draws page PageNO at ZoomScale onto a new picture of the page; bill
  // modes show the template's own offsets only.
  QImage DrawPreview();
  // The status pane's zoom text: "显示比例:" and the zoom in whole percent.
  static QString zoomText(double zoom);
  QString zoomText() const;

  // Feed offset of side feed, mm: printer page height less the bill's,
  // all of it ("靠左"), half of it in whole millimetres ("居中"), or none.
  static double sideFeedOffset(double printerPageHeightMm, double pageHeightMm, const QString &position);
  // Sets TopMargin and LeftMargin for printing a bill page on a printer
  // whose page is printerPageHeightMm high (used only in side feed).
  static void placeBill(PreviewEngine &engine, double printerPageHeightMm);
  // The job's sheet in its orientation, mm.
  static QSizeF sheetSize(const printing::PrintSetup &setup);
  // Whether every printed record of a placed bill lies on the sheet; a bill
  // that does not is printed only when the user says so. In side feed the
  // printable area starts printableCornerMm from the sheet's corner (the
  // printer's unprintable border, in the job's orientation); in straight
  // feed the calibration says where it starts.
  static bool fitsSheet(const PreviewEngine &engine, const QSizeF &sheetMm,
                        const QPointF &printableCornerMm = QPointF());

  // Asked as each job starts, once its printer is known and the PDF
  // printer's file named, before anything is written: false ends the
  // printing, told by the check itself (a right taken away meanwhile).
  std::function<bool()> mayStartJob;

  // How long a job of many pages runs before its progress shows, ms.
  int progressDelayMs = 500;

  // The bill job's set-up as it stands.
  const printing::PrintSetup &billJob() const { return billJob_; }
  // The page set-up object of report printing, made on first use.
  MyPrintSet &printSet();

private:
  bool printBillJobs();
  bool printReportJobs();

  PreviewEngine &engine_;
  CurrentPrinter &printer_;
  std::unique_ptr<MyPrintSet> printSet_;
  printing::PrintSetup billJob_;
};

} // namespace tq
