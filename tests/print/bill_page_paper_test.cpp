#include "bill_page_fixture.h"
#include "pdf_words.h"

#include "elements/control_items.h"
#include "elements/element_row.h"
#include "elements/row_elements.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "print/composition/bill_page.h"
#include "print/composition/bill_page_source.h"
#include "print/preview/current_printer.h"
#include "print/preview/document_printer.h"
#include "print/preview/preview_engine.h"
#include "print/settings/printer_schemes.h"
#include "stored_bill.h"
#include "support/template_rows_fixture.h"

#include <QPrinter>
#include <QWidget>

#include <memory>

namespace tq {
namespace {

using test::StoredBill;

// A cheque laid out, looked at in the preview and printed: where the words
// land on paper is where the records put them.
class BillPagePaper : public test::TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    const QString name = QStringLiteral("支票");
    addTemplate(name, 180, 80);
    PrinterScheme s = PrinterScheme::standard(QStringLiteral("Bills"));
    s.paperNumber = 9;
    ASSERT_TRUE(PrinterSchemes(db()).applyDefault(s));

    const auto print = [](QRectF box, std::function<void(data::TemplateElement &)> more = {}) {
      return [=](data::TemplateElement &e) {
        e.printLeft = box.x();
        e.printTop = box.y();
        e.printWidth = box.width();
        e.printHeight = box.height();
        e.printFont =
            QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=11");
        if (more)
          more(e);
      };
    };
    addElement(name, QStringLiteral("收款人"), QStringLiteral("编辑框"), {0, 0, 300, 30},
               print({20, 12, 80, 8}, [](data::TemplateElement &e) {
                 e.mt[3] = QStringLiteral("0");
                 e.mt[4] = QStringLiteral("0");
                 e.presetData = QStringLiteral("Northwind");
               }));
    const qint64 date = addElement(name, QStringLiteral("出票日期"), QStringLiteral("日期"), {0, 40, 200, 30},
                                   print({100, 12, 50, 8}, [](data::TemplateElement &e) {
                                     e.mt[5] = QStringLiteral("0");
                                     e.mt[6] = QStringLiteral("20");
                                   }));
    setColumn(date, QStringLiteral("p字符间隔"), QStringLiteral("20,10,10"));
    addElement(name, QStringLiteral("金额"), QStringLiteral("金额明细"), {0, 80, 220, 60},
               print({100, 30, 55, 12}, [](data::TemplateElement &e) {
                 e.mt[1] = QStringLiteral("20");
                 e.printCharSpace = 5;
               }));
    addElement(name, QStringLiteral("大写"), QStringLiteral("间隔框"), {0, 150, 200, 30},
               print({20, 50, 50, 7}, [](data::TemplateElement &e) {
                 e.mt[0] = QStringLiteral("0");
                 e.mt[6] = QStringLiteral("20");
                 e.printCharSpace = 4;
               }));
    addElement(name, QStringLiteral("线"), QStringLiteral("直线"), {0, 190, 300, 2},
               print({20, 22, 140, 22}));
    addMore(name, print);

    bill.head = *data::TemplateHeader::load(db(), name);
    bill.rows = *readElementRows(db(), name);
    bill.canvas = std::make_unique<QWidget>();
    bill.canvas->resize(800, 400);
    bill.items = std::make_unique<ControlItems>();
    bill.live = std::make_unique<RowElements>(bill.canvas.get(), bill.items.get());
    bill.live->AddCtl(bill.rows);
    bill.live->control(QStringLiteral("出票日期"))->setProperty("Text", QStringLiteral("2024,05,17,"));
    bill.live->control(QStringLiteral("金额"))->setProperty("Text", QStringLiteral("    1234500"));
    bill.live->control(QStringLiteral("大写"))->setProperty("Text", QStringLiteral("×31"));
    ASSERT_EQ(BillPage(bill, db()).DrawPrt(engine), BillPage::Result::Drawn);
  }
  using PrintBox = std::function<std::function<void(data::TemplateElement &)>(
      QRectF, std::function<void(data::TemplateElement &)>)>;
  // Prints the cheque on the PDF printer: where the records' millimetres
  // start on paper, and the words there.
  void print(QPointF *shift, QList<test::PdfWord> *words) {
    CurrentPrinter printer;
    DocumentPrinter out(engine, printer);
    ASSERT_TRUE(out.PrintDoc());
    ASSERT_EQ(ui.printJobs().size(), 1u);
    const auto &job = ui.printJobs().front();
    const QPointF origin =
        printing::pdfDialogPrinter(job.setup)->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    *shift = origin + QPointF(engine.LeftMargin, engine.TopMargin);
    *words = test::pdfWords(job.outputPath);
  }
  // Elements a test adds to the cheque.
  virtual void addMore(const QString &, const PrintBox &) {}

  StoredBill bill;
  PreviewEngine engine;
};

TEST_F(BillPagePaper, ThePreviewShowsTheRecordsAndThePaperCarriesThemWhereTheyLie) {
  // The preview picture at actual size.
  QImage page = test::renderPage(engine, false, engine.PageWidth, engine.PageHeight);
  if (const QByteArray dir = qgetenv("TQ_GRAB_DIR"); !dir.isEmpty())
    page.save(QString::fromLocal8Bit(dir) + QStringLiteral("/bill_page_preview.png"));
  const QRect ink = test::inkBounds(page);
  // Ink from the payee's left edge (20 mm) to the amount's last digit
  // (100 + 10 x 5 + 5 mm).
  EXPECT_NEAR(ink.left(), BillPageRenderer::px(20), 4);
  EXPECT_NEAR(ink.right(), BillPageRenderer::px(155), 8);

  QPointF shift;
  QList<test::PdfWord> words;
  ASSERT_NO_FATAL_FAILURE(print(&shift, &words));

  const auto find = [&](const QString &text, double nearX) -> const test::PdfWord * {
    const test::PdfWord *best = nullptr;
    for (const test::PdfWord &w : words)
      if (w.text == text && (!best || std::abs(w.left - nearX) < std::abs(best->left - nearX)))
        best = &w;
    return best;
  };
  // Every record's text is on paper, centred where its box is centred
  // (the payee is left-aligned, so its left edge counts).
  for (const TextRecord &r : engine.texts()) {
    if (r.Text.trimmed().isEmpty())
      continue;
    SCOPED_TRACE(r.CtlName.toStdString() + " " + r.Text.toStdString());
    const double boxLeft = shift.x() + r.X;
    const test::PdfWord *w = find(r.Text, boxLeft);
    ASSERT_TRUE(w);
    if (r.AlignHorizontal == 0)
      EXPECT_NEAR(w->left, boxLeft, 0.6);
    else
      EXPECT_NEAR((w->left + w->right) / 2, boxLeft + r.Width / 2, 0.6);
    EXPECT_NEAR((w->top + w->bottom) / 2, shift.y() + r.y + r.Height / 2, r.AlignVertical == 2 ? 1.2 : 6);
  }
  // The date parts themselves: 100, 125 and 140 mm across.
  const test::PdfWord *year = find(QStringLiteral("2024"), shift.x() + 100);
  const test::PdfWord *month = find(QStringLiteral("05"), shift.x() + 125);
  ASSERT_TRUE(year && month);
  EXPECT_NEAR((month->left + month->right) / 2 - (year->left + year->right) / 2, 25 + 5 - 10, 0.6);
}

// Long notes in boxes two lines high, wrapped at the box's width: on paper
// as in the preview, only the lines that lie whole in the box are printed,
// whatever the box's vertical alignment, and nothing prints over the
// fields below or above.
class LongNotes : public BillPagePaper {
protected:
  void addMore(const QString &name, const PrintBox &print) override {
    for (int align = 0; align < 3; ++align)
      addElement(name, QStringLiteral("备注%1").arg(align), QStringLiteral("编辑框"), {0, 200 + 40 * align, 300, 30},
                 print(box(align), [align](data::TemplateElement &e) {
                   e.mt[3] = QString::number(align);
                   e.mt[4] = QStringLiteral("0");
                   e.presetData = QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india "
                                                 "juliet kilo lima mike november oscar papa quebec romeo");
                 }));
  }
  static QRectF box(int align) { return QRectF(20 + 55 * align, 65, 45, 10); }
};

TEST_F(LongNotes, PrintOnlyTheLinesThatLieInTheirBoxes) {
  QPointF shift;
  QList<test::PdfWord> words;
  ASSERT_NO_FATAL_FAILURE(print(&shift, &words));
  const QImage page = test::renderPage(engine, false, engine.PageWidth, engine.PageHeight);
  if (const QByteArray dir = qgetenv("TQ_GRAB_DIR"); !dir.isEmpty())
    page.save(QString::fromLocal8Bit(dir) + QStringLiteral("/long_notes_preview.png"));
  for (int align = 0; align < 3; ++align) {
    SCOPED_TRACE(align);
    const QRectF b = box(align).translated(shift);
    QList<double> lineTops;
    for (const test::PdfWord &w : words) {
      if (w.left < b.left() - 0.5 || w.left > b.right() || w.top < shift.y() + 59)
        continue; // not this note's
      EXPECT_GE(w.top, b.top() - 0.3) << w.text.toStdString();
      EXPECT_LE(w.bottom, b.bottom() + 0.3) << w.text.toStdString();
      if (!lineTops.contains(w.top))
        lineTops << w.top;
    }
    // Two lines of 11 points fit 10 mm from the top or the bottom; centred,
    // those that lie whole in the box.
    if (align == 2)
      EXPECT_GE(lineTops.size(), 1);
    else
      EXPECT_EQ(lineTops.size(), 2);
    // The preview carries no ink below or above the box either.
    const int from = int(BillPageRenderer::px(59 + engine.TopMargin));
    const QRect shown(int(BillPageRenderer::px(box(align).left() + engine.LeftMargin)), from,
                      int(BillPageRenderer::px(box(align).width())), page.height() - from);
    const QRect ink = test::inkBounds(page.copy(shown));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top() + from, BillPageRenderer::px(box(align).top() + engine.TopMargin) - 2);
    EXPECT_LE(ink.bottom() + from, BillPageRenderer::px(box(align).bottom() + engine.TopMargin) + 2);
  }
}

} // namespace
} // namespace tq
