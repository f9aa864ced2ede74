#pragma once

#include "bill/continuous/continuous_print.h"
#include "platform/db/schema.h"
#include "platform/printing/paper_forms.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "support/template_rows_fixture.h"

#include <memory>

namespace tq::test {

// A template of 200 x 80 mm with a payee, an amount and a serial field, a
// record table of the query mode with `records` rows, and a PDF printer
// "Bills" that is the current printer.
class ContinuousFixture : public TemplateRowsFixture {
protected:
  static inline const QString T = QStringLiteral("进账单");
  static inline const QString Table = QStringLiteral("票据查询_进账单");

  void SetUp() override {
    TemplateRowsFixture::SetUp();
    printing::FormRegistry::instance().clear();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    printer = std::make_unique<CurrentPrinter>();
    addTemplate(T, 200, 80);
    text(QStringLiteral("收款人"), {20, 20, 300, 24}, {20, 10, 80, 8});
    ASSERT_TRUE(db::createTable(
        db(), db::TableDef(Table, {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                   {QStringLiteral("收款人"), db::textType(255)},
                                   {QStringLiteral("备注"), db::textType(255)}})))
        << db().lastError().toStdString();
  }
  void TearDown() override {
    print.reset();
    printing::FormRegistry::instance().clear();
    TemplateRowsFixture::TearDown();
  }

  // A text field printed in Liberation Sans 11 at a box in mm.
  qint64 text(const QString &name, QRect screen, QRectF box,
              const std::function<void(data::TemplateElement &)> &more = {}) {
    return addElement(T, name, QStringLiteral("编辑框"), screen, [&](data::TemplateElement &e) {
      e.printLeft = box.x();
      e.printTop = box.y();
      e.printWidth = box.width();
      e.printHeight = box.height();
      e.printFont =
          QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=11");
      e.mt[0] = QStringLiteral("0"); // plain text
      e.mt[3] = QStringLiteral("0"); // top
      e.mt[4] = QStringLiteral("0"); // left
      if (more)
        more(e);
    });
  }

  void addRecords(const QStringList &payees) {
    for (const QString &p : payees)
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" (\"收款人\") VALUES (?)").arg(Table), {p}));
  }

  // The window's working state over every record, in ID order.
  bill::ContinuousPrint &open(const QString &mode = QStringLiteral("票据查询")) {
    print = std::make_unique<bill::ContinuousPrint>(db(), T, mode);
    print->usePrinter(*printer);
    QString reason;
    EXPECT_TRUE(print->records().load(db(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY ID ASC").arg(Table),
                                      {}, &reason))
        << reason.toStdString();
    EXPECT_TRUE(print->readTemplateRow());
    return *print;
  }

  PreviewEngine &engine() { return PreviewEngine::instance(); }

  // The texts of one page's records, in the order they were added.
  QStringList pageTexts(int page) {
    QStringList out;
    for (const TextRecord &r : engine().texts())
      if (r.PageNum == page)
        out << r.Text;
    return out;
  }

  std::unique_ptr<CurrentPrinter> printer;
  std::unique_ptr<bill::ContinuousPrint> print;
};

} // namespace tq::test
