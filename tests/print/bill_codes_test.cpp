// Barcodes and QR codes printed to the PDF printer read back with an
// independent decoder (zbarimg) from renderings of the file at the
// resolutions of common printers.
#include "elements/control_items.h"
#include "elements/element_row.h"
#include "elements/row_elements.h"
#include "platform/printing/pdf_printer.h"
#include "print/composition/bill_page.h"
#include "print/composition/bill_page_source.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"
#include "stored_bill.h"
#include "support/template_rows_fixture.h"

#include <QImage>
#include <QProcess>
#include <QWidget>

#include <memory>

namespace tq {
namespace {

using test::StoredBill;

// One code element: its settings, its value, what a reader must read, its
// size on the screen and its print box in millimetres.
struct Code {
  const char *name;
  int codeType; // 0 QR, 1 barcode
  int style;    // 0 Code 128, 1 Code 39, 2 EAN-13
  const char *value;
  const char *read;
  QSize screen;
  QRectF print;
};

// Screen sizes as clerks draw them: a narrow bar is one or two pixels.
const Code kCodes[] = {
    {"一二八", 1, 0, "TQ2024", "TQ2024", {230, 70}, {20.3, 10.45, 40, 15}},
    {"长码", 1, 0, "TQ-2024-0517", "TQ-2024-0517", {300, 70}, {120.4, 45.3, 60, 15}},
    // Code 39 with its check character, which the reader hands on as data.
    {"三九", 1, 1, "TQ24", "TQ24I", {210, 70}, {20.55, 35.2, 45, 15}},
    {"商品", 1, 2, "690123456789", "6901234567892", {230, 80}, {20.15, 57.35, 40, 18}},
    {"二维", 0, 0, "TQ-2024-0517", "TQ-2024-0517", {100, 100}, {120.3, 10.65, 25.4, 25.4}},
};

QString run(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000))
    return QStringLiteral("<%1 did not finish>").arg(program);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class BillCodes : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    ui.addPdfFilePrinter();
    addTemplate(kName, 200, 80);
    PrinterScheme s = PrinterScheme::standard(printing::kPdfPrinterName);
    s.paperNumber = 9;
    ASSERT_TRUE(PrinterSchemes(db()).applyDefault(s));
    int y = 0;
    for (const Code &c : kCodes) {
      addElement(kName, QString::fromUtf8(c.name), QStringLiteral("二维码"), QRect(QPoint(0, y), c.screen),
                 [&](data::TemplateElement &e) {
                   e.mt[0] = QString::number(c.codeType);
                   e.mt[2] = QString::number(c.style);
                   e.presetData = QString::fromUtf8(c.value);
                   e.printLeft = c.print.x();
                   e.printTop = c.print.y();
                   e.printWidth = c.print.width();
                   e.printHeight = c.print.height();
                 });
      y += c.screen.height() + 10;
    }
    bill.head = *data::TemplateHeader::load(db(), kName);
    bill.rows = *readElementRows(db(), kName);
    bill.canvas = std::make_unique<QWidget>();
    bill.canvas->resize(800, 600);
    bill.items = std::make_unique<ControlItems>();
    bill.live = std::make_unique<RowElements>(bill.canvas.get(), bill.items.get());
    bill.live->AddCtl(bill.rows);
  }

  const QString kName = QStringLiteral("货单");
  StoredBill bill;
};

TEST_F(BillCodes, EveryCodeOnPaperReadsAt300600And1200Dpi) {
  PreviewEngine engine;
  ASSERT_EQ(BillPage(bill, db()).DrawPrt(engine), BillPage::Result::Drawn);
  const QString pdf = folder.file(QStringLiteral("codes.pdf"));
  ui.answerSaveFile(pdf);
  CurrentPrinter printer;
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());

  for (int dpi : {300, 600, 1200}) {
    for (const Code &c : kCodes) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi " + c.name);
      // Each code alone, with 5 mm of paper around it.
      const auto dots = [&](double mm) { return QString::number(qRound(mm / 25.4 * dpi)); };
      const QString image = folder.file(QStringLiteral("code-%1-%2").arg(dpi).arg(QString::fromUtf8(c.name)));
      run(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), QStringLiteral("-x"), dots(c.print.x() - 5), QStringLiteral("-y"),
           dots(c.print.y() - 5), QStringLiteral("-W"), dots(c.print.width() + 10), QStringLiteral("-H"),
           dots(c.print.height() + 10), pdf, image});
      EXPECT_EQ(
          run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), image + ".png"}),
          QString::fromUtf8(c.read));
    }
  }
}

// A reader corrects a few wrong modules, so reading is not enough: every
// module of the QR symbol is printed in its own colour, in its own cell.
TEST_F(BillCodes, TheQrCodeOnPaperIsItsSymbolModuleForModule) {
  PreviewEngine engine;
  ASSERT_EQ(BillPage(bill, db()).DrawPrt(engine), BillPage::Result::Drawn);
  QImage symbol;
  for (const PictureRecord &p : engine.pictures())
    if (p.CtlName == QStringLiteral("二维"))
      symbol = p.Modules.convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(symbol.isNull());
  const QString pdf = folder.file(QStringLiteral("qr.pdf"));
  ui.answerSaveFile(pdf);
  CurrentPrinter printer;
  ASSERT_TRUE(DocumentPrinter(engine, printer).PrintDoc());

  // The symbol's dark modules reach from one finder pattern to the others:
  // their bounds on paper and in the symbol give each module's cell.
  const auto darkBounds = [](const QImage &image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128)
          bounds |= QRect(x, y, 1, 1);
    return bounds;
  };
  const Code &qr = kCodes[4];
  const int dpi = 600;
  const auto dots = [&](double mm) { return QString::number(qRound(mm / 25.4 * dpi)); };
  const QString image = folder.file(QStringLiteral("qr"));
  run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
       QStringLiteral("-singlefile"), QStringLiteral("-x"), dots(qr.print.x() - 5), QStringLiteral("-y"),
       dots(qr.print.y() - 5), QStringLiteral("-W"), dots(qr.print.width() + 10), QStringLiteral("-H"),
       dots(qr.print.height() + 10), pdf, image});
  const QImage paper(image + QStringLiteral(".png"));
  ASSERT_FALSE(paper.isNull());
  const QRect modules = darkBounds(symbol);
  const QRect printed = darkBounds(paper);
  ASSERT_FALSE(modules.isEmpty());
  ASSERT_FALSE(printed.isEmpty());
  const double pitchX = double(printed.width()) / modules.width();
  const double pitchY = double(printed.height()) / modules.height();
  EXPECT_NEAR(pitchX, qr.print.width() / symbol.width() / 25.4 * dpi, 1);
  int wrong = 0;
  QString first;
  for (int y = modules.top(); y <= modules.bottom(); ++y)
    for (int x = modules.left(); x <= modules.right(); ++x) {
      const QPoint centre(printed.left() + qRound((x - modules.left() + 0.5) * pitchX),
                          printed.top() + qRound((y - modules.top() + 0.5) * pitchY));
      const bool dark = qGray(symbol.pixel(x, y)) < 128;
      if ((qGray(paper.pixel(centre)) < 128) != dark && wrong++ == 0)
        first = QStringLiteral("%1,%2").arg(x).arg(y);
    }
  EXPECT_EQ(wrong, 0) << "first at module " << first.toStdString();
}

} // namespace
} // namespace tq
