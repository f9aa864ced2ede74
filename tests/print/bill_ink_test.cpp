// A cheque with every kind of printed element, printed to the PDF printer:
// the ink lands where the template's rows put it, to 0.05 mm, and the
// template's offset moves every element by exactly the offset.
#include "bill_page_fixture.h"
#include "pdf_words.h"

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

#include <QBuffer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace tq {
namespace {

using test::StoredBill;

// What was measured for one element: where the template puts it and where
// the ink is, mm from the sheet's corner.
struct Placed {
  QString what;
  QPointF stored;
  QPointF inked;
};

class BillInk : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    ui.addPdfFilePrinter(); // the only printer, as on a machine with none installed
    addTemplate(kName, 200, 80);
    PrinterScheme s = PrinterScheme::standard(printing::kPdfPrinterName);
    s.paperNumber = 9;
    ASSERT_TRUE(PrinterSchemes(db()).applyDefault(s));

    const auto print = [](QRectF box, std::function<void(data::TemplateElement &)> more = {}) {
      return [=](data::TemplateElement &e) {
        e.printLeft = box.x();
        e.printTop = box.y();
        e.printWidth = box.width();
        e.printHeight = box.height();
        e.printFont =
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=10");
        if (more)
          more(e);
      };
    };
    // Print positions typed in millimetres, fractions and all.
    addElement(kName, QStringLiteral("收款人"), QStringLiteral("编辑框"), {0, 0, 300, 30},
               print({20.3, 12.7, 70, 8}, [](data::TemplateElement &e) {
                 e.mt[3] = QStringLiteral("0");
                 e.mt[4] = QStringLiteral("0");
                 e.presetData = QStringLiteral("Northwind");
               }));
    addElement(kName, QStringLiteral("用途"), QStringLiteral("下拉框"), {0, 40, 200, 30},
               print({20.6, 26.35, 40, 8}, [](data::TemplateElement &e) {
                 e.mt[4] = QStringLiteral("0");
                 e.mt[5] = QStringLiteral("0");
               }));
    const qint64 date =
        addElement(kName, QStringLiteral("出票日期"), QStringLiteral("日期"), {0, 80, 200, 30},
                   print({100.45, 12.3, 50, 8}, [](data::TemplateElement &e) {
                     e.mt[5] = QStringLiteral("0");
                     e.mt[6] = QStringLiteral("20");
                   }));
    setColumn(date, QStringLiteral("p字符间隔"), QStringLiteral("20,10,10"));
    addElement(kName, QStringLiteral("金额"), QStringLiteral("金额明细"), {0, 120, 220, 60},
               print({100.7, 30.15, 55, 12}, [](data::TemplateElement &e) {
                 e.mt[1] = QStringLiteral("20");
                 e.printCharSpace = 5.1;
               }));
    addElement(kName, QStringLiteral("大写"), QStringLiteral("间隔框"), {0, 190, 200, 30},
               print({20.55, 50.2, 50, 7}, [](data::TemplateElement &e) {
                 e.mt[0] = QStringLiteral("0");
                 e.mt[6] = QStringLiteral("20");
                 e.printCharSpace = 4.3;
               }));
    addElement(kName, QStringLiteral("已付"), QStringLiteral("检查框"), {0, 230, 30, 30},
               print({170.35, 12.45, 6, 6}));
    addElement(kName, QStringLiteral("二维码"), QStringLiteral("二维码"), {0, 270, 100, 100},
               print({160.3, 40.65, 25.4, 25.4}));
    addElement(kName, QStringLiteral("线"), QStringLiteral("直线"), {0, 380, 300, 2},
               print({20.2, 22.45, 140.6, 22.45}));
    addElement(kName, QStringLiteral("框"), QStringLiteral("矩形"), {0, 390, 300, 100},
               print({15.5, 8.55, 170.25, 60.75}));

    bill.head = *data::TemplateHeader::load(db(), kName);
    bill.rows = *readElementRows(db(), kName);
    bill.canvas = std::make_unique<QWidget>();
    bill.canvas->resize(800, 600);
    bill.items = std::make_unique<ControlItems>();
    bill.live = std::make_unique<RowElements>(bill.canvas.get(), bill.items.get());
    bill.live->AddCtl(bill.rows);
    bill.live->control(QStringLiteral("用途"))->setProperty("Text", QStringLiteral("Rent"));
    bill.live->control(QStringLiteral("出票日期"))->setProperty("Text", QStringLiteral("2024,05,17,"));
    bill.live->control(QStringLiteral("金额"))->setProperty("Text", QStringLiteral("    1234500"));
    bill.live->control(QStringLiteral("大写"))->setProperty("Text", QStringLiteral("×31"));
    bill.live->control(QStringLiteral("已付"))->setProperty("Value", QStringLiteral("1")); // "√" of "空√"
    bill.live->control(QStringLiteral("二维码"))->setProperty("Value", QStringLiteral("TQ-2024-0517"));
  }

  // Lays the bill out with the template's offsets, prints it to a PDF file
  // and pairs every element with its ink.
  QList<Placed> printAndMeasure(double offset) {
    TemplatePrintColumns columns;
    columns.moveRight = offset;
    columns.moveDown = offset;
    EXPECT_TRUE(PrinterSchemes(db()).writeTemplateColumns(kName, columns));
    PreviewEngine engine;
    EXPECT_EQ(BillPage(bill, db()).DrawPrt(engine), BillPage::Result::Drawn);
    const QString pdf = folder.file(QStringLiteral("ink-%1.pdf").arg(offset));
    ui.answerSaveFile(pdf);
    CurrentPrinter printer;
    DocumentPrinter out(engine, printer);
    EXPECT_TRUE(out.PrintDoc());

    QList<Placed> placed;
    const QList<test::PdfWord> words = test::pdfWords(pdf);
    QList<bool> used(words.size(), false);
    for (const TextRecord &r : engine.texts()) {
      if (r.Text.trimmed().isEmpty())
        continue;
      // Where the template puts the text: its box's left edge or centre,
      // and its box's top or middle, as the record aligns it.
      const QPointF stored(r.AlignHorizontal == 2 ? r.X + r.Width / 2 : r.X,
                           r.AlignVertical == 2 ? r.y + r.Height / 2 : r.y);
      qsizetype best = -1;
      double bestDistance = 1e9;
      for (qsizetype i = 0; i < words.size(); ++i) {
        const test::PdfWord &w = words[i];
        const QPointF inked(r.AlignHorizontal == 2 ? (w.left + w.right) / 2 : w.left,
                            r.AlignVertical == 2 ? (w.top + w.bottom) / 2 : w.top);
        const double d = std::hypot(inked.x() - stored.x() - offset, inked.y() - stored.y() - offset);
        if (!used[i] && w.text == r.Text && d < bestDistance) {
          best = i;
          bestDistance = d;
        }
      }
      const QString what = r.CtlName + QLatin1Char(' ') + r.Text;
      if (best < 0) {
        ADD_FAILURE() << "no ink for " << what.toStdString();
        continue;
      }
      used[best] = true;
      const test::PdfWord &w = words[best];
      placed.append({what, stored,
                     QPointF(r.AlignHorizontal == 2 ? (w.left + w.right) / 2 : w.left,
                             r.AlignVertical == 2 ? (w.top + w.bottom) / 2 : w.top)});
    }
    const QList<test::PdfShape> shapes = test::pdfShapes(pdf);
    // A picture's ink is a picture or, for a code, filled rectangles whose
    // first (the white ground) covers the whole box.
    const auto shape = [&](const QString &what, bool picture, QRectF stored) {
      const test::PdfShape *best = nullptr;
      for (const test::PdfShape &s : shapes)
        if ((picture ? s.picture || s.filled : !s.picture && !s.filled) &&
            (!best || QLineF(s.box.topLeft(), stored.topLeft() + QPointF(offset, offset)).length() <
                          QLineF(best->box.topLeft(), stored.topLeft() + QPointF(offset, offset)).length()))
          best = &s;
      if (!best) {
        ADD_FAILURE() << "no ink for " << what.toStdString();
        return;
      }
      placed.append({what + QStringLiteral(" (左上)"), stored.topLeft(), best->box.topLeft()});
      placed.append({what + QStringLiteral(" (右下)"), stored.bottomRight(), best->box.bottomRight()});
    };
    for (const PictureRecord &r : engine.pictures())
      shape(r.CtlName, true, QRectF(r.X, r.y, r.Width, r.Height));
    for (const LineRecord &r : engine.lines())
      shape(r.CtlName, false,
            r.Rectangle ? QRectF(r.X1, r.Y1, r.X2, r.Y2) : QRectF(QPointF(r.X1, r.Y1), QPointF(r.X2, r.Y2)));
    for (const CircleRecord &r : engine.circles()) {
      // A circle is centred in its box.
      const QPointF centre((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
      const test::PdfShape *best = nullptr;
      for (const test::PdfShape &s : shapes)
        if (!s.picture && !s.filled &&
            (!best || QLineF(s.box.center(), centre).length() < QLineF(best->box.center(), centre).length()))
          best = &s;
      if (best)
        placed.append({r.CtlName + QStringLiteral(" ○"), centre, best->box.center()});
    }
    return placed;
  }

  static void report(const QList<Placed> &at0, const QList<Placed> &at2) {
    if (qEnvironmentVariableIsEmpty("TQ_INK_TABLE"))
      return;
    std::printf("| element | stored x, y | inked x, y | off by | moved by (2 mm offset) |\n");
    for (qsizetype i = 0; i < at0.size() && i < at2.size(); ++i) {
      const Placed &p = at0[i];
      const QPointF d = p.inked - p.stored;
      const QPointF m = at2[i].inked - p.inked;
      std::printf("| %s | %.3f, %.3f | %.3f, %.3f | %.3f, %.3f | %.3f, %.3f |\n", qPrintable(p.what),
                  p.stored.x(), p.stored.y(), p.inked.x(), p.inked.y(), d.x(), d.y(), m.x(), m.y());
    }
  }

  const QString kName = QStringLiteral("支票");
  StoredBill bill;
};

TEST_F(BillInk, EveryElementLandsWithinTwentiethsOfAMillimetreAndTheOffsetMovesItExactly) {
  const QList<Placed> at0 = printAndMeasure(0);
  const QList<Placed> at2 = printAndMeasure(2);
  report(at0, at2);
  // Every kind reached the paper: text field, drop-down, three date parts,
  // seven digits and the yen sign, three capitals and their seal circle, the
  // check mark, the QR code, the line and the frame.
  EXPECT_GE(at0.size(), 22);
  ASSERT_EQ(at0.size(), at2.size());
  for (qsizetype i = 0; i < at0.size(); ++i) {
    const Placed &p = at0[i];
    SCOPED_TRACE(p.what.toStdString());
    EXPECT_NEAR(p.inked.x(), p.stored.x(), 0.05);
    EXPECT_NEAR(p.inked.y(), p.stored.y(), 0.05);
    ASSERT_EQ(at2[i].what, p.what);
    EXPECT_NEAR(at2[i].inked.x() - p.inked.x(), 2, 0.01);
    EXPECT_NEAR(at2[i].inked.y() - p.inked.y(), 2, 0.01);
  }
}

TEST_F(BillInk, TheBackgroundIsPrintedUnderTheBillOnlyWhenTicked) {
  QImage form(400, 160, QImage::Format_RGB32);
  form.fill(QColor(255, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(form.save(&buffer, "PNG"));
  bill.head.blankBackground = false;
  bill.head.embedded = true;
  bill.head.backgroundPicture = png;
  PreviewEngine engine;
  ASSERT_EQ(BillPage(bill, db()).DrawPrt(engine), BillPage::Result::Drawn);
  EXPECT_TRUE(engine.Background.isNull());

  bill.head.printBackground = true;
  ASSERT_EQ(BillPage(bill, db()).DrawPrt(engine), BillPage::Result::Drawn);
  ASSERT_FALSE(engine.Background.isNull());
  // The preview: the form fills the page and the bill's ink lies on it.
  DocumentPrinter preview(engine);
  const QImage page = preview.DrawPreview();
  EXPECT_EQ(page.pixelColor(3, 3), QColor(255, 0, 0));
  EXPECT_EQ(page.pixelColor(page.width() - 3, page.height() - 3), QColor(255, 0, 0));
  EXPECT_FALSE(test::inkBounds(page, test::isBlack).isNull());

  // Paper: the form at the page's origin and the template's size, the first
  // picture drawn.
  const QString pdf = folder.file(QStringLiteral("form.pdf"));
  ui.answerSaveFile(pdf);
  CurrentPrinter printer;
  DocumentPrinter out(engine, printer);
  ASSERT_TRUE(out.PrintDoc());
  QList<QRectF> pictures;
  for (const test::PdfShape &s : test::pdfShapes(pdf))
    if (s.picture)
      pictures << s.box;
  ASSERT_EQ(pictures.size(), 1); // the form; the QR code is filled rectangles
  EXPECT_NEAR(pictures[0].left(), 0, 0.01);
  EXPECT_NEAR(pictures[0].top(), 0, 0.01);
  EXPECT_NEAR(pictures[0].width(), 200, 0.01);
  EXPECT_NEAR(pictures[0].height(), 80, 0.01);
  EXPECT_FALSE(test::pdfWords(pdf).isEmpty());
}

} // namespace
} // namespace tq
