#pragma once
// What the continuous-printing benchmarks share: an account set with a 200 x
// 80 mm bill template of six printed elements (texts, an amount in digit
// cells, a date in parts) and its records, optionally with the template's
// own picture (a logo drawn in every page's corner, the same on every
// record) and a QR code of each record's own; a PDF printer "Bills" as the
// current printer.
#include "data/session.h"
#include "data/template_rows.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/printing/paper_forms.h"
#include "print/preview/current_printer.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq::bench {

inline const QString kTemplate = QStringLiteral("进账单");
inline const QString kTable = QStringLiteral("票据查询_进账单");

struct PrintedElement {
  QString name, kind;
  QRectF box; // mm
};
inline const QList<PrintedElement> &printedElements() {
  static const QList<PrintedElement> e{
      {QStringLiteral("收款人"), QStringLiteral("编辑框"), {20, 10, 80, 8}},
      {QStringLiteral("账号"), QStringLiteral("编辑框"), {20, 20, 80, 8}},
      {QStringLiteral("开户行"), QStringLiteral("编辑框"), {20, 30, 80, 8}},
      {QStringLiteral("用途"), QStringLiteral("编辑框"), {20, 40, 120, 8}},
      {QStringLiteral("金额"), QStringLiteral("金额明细"), {120, 10, 60, 10}},
      {QStringLiteral("日期"), QStringLiteral("日期"), {120, 30, 60, 8}},
  };
  return e;
}

inline QString recordField(int record, int column) {
  switch (column) {
  case 0:
    return QStringLiteral("Payee%1").arg(record);
  case 1:
    return QStringLiteral("6222%1").arg(record, 8, 10, QLatin1Char('0'));
  case 2:
    return QStringLiteral("Branch%1").arg(record % 17);
  case 3:
    return QStringLiteral("Goods%1").arg(record % 23);
  case 4:
    return QString::number(1000 + record * 37.25, 'f', 2);
  default:
    return QStringLiteral("2024-05-%1").arg(1 + record % 28, 2, 10, QLatin1Char('0'));
  }
}

// The logo: a drawn picture kept with the template, as PNG bytes.
inline QByteArray logoPng() {
  QImage logo(400, 192, QImage::Format_RGB32);
  QPainter p(&logo);
  QLinearGradient g(0, 0, 400, 192);
  g.setColorAt(0, QColor(20, 60, 160));
  g.setColorAt(1, QColor(240, 200, 40));
  p.fillRect(logo.rect(), g);
  p.setPen(Qt::white);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 48, QFont::Bold));
  p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("TQ Bank"));
  p.end();
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  logo.save(&out, "PNG");
  return png;
}

// A printed field of a bench form: its screen box `top` down, its print box
// and font, and the settings its kind prints with.
inline data::TemplateElement printedField(const QString &form, const QString &name, const QString &kind,
                                          const QRectF &box, int top, int pointSize) {
  data::TemplateElement e;
  e.templateName = form;
  e.name = name;
  e.kind = kind;
  e.left = 10;
  e.top = top;
  e.width = int(box.width() * 4);
  e.height = int(box.height() * 4);
  e.printLeft = box.x();
  e.printTop = box.y();
  e.printWidth = box.width();
  e.printHeight = box.height();
  e.printFont =
      QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=Arial,Size=%1")
          .arg(pointSize);
  if (kind == QStringLiteral("金额明细")) {
    e.mt = {QStringLiteral("￥"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("11")};
    e.printCharSpace = 5;
  } else if (kind == QStringLiteral("日期")) {
    e.mt = {QStringLiteral("20"), QString(), QStringLiteral("yyyy-MM-dd"), QString(), QString(),
            QStringLiteral("0")};
  } else {
    e.mt = {QStringLiteral("0"), QString(), QString(), QStringLiteral("0"), QStringLiteral("0")};
  }
  return e;
}

// An element of a bench form at a screen box and a print box.
inline data::TemplateElement placedElement(const QString &form, const QString &name, const QString &kind,
                                           const QRect &screen, const QRectF &print) {
  data::TemplateElement e;
  e.templateName = form;
  e.name = name;
  e.kind = kind;
  e.left = screen.x();
  e.top = screen.y();
  e.width = screen.width();
  e.height = screen.height();
  e.printLeft = print.x();
  e.printTop = print.y();
  e.printWidth = print.width();
  e.printHeight = print.height();
  return e;
}

// The logo of a bench form, kept with the template and fitted to its box.
inline data::TemplateElement logoElement(const QString &form, const QRectF &print) {
  data::TemplateElement e =
      placedElement(form, QStringLiteral("标志"), QStringLiteral("图片"), QRect(400, 10, 100, 48), print);
  e.mt[0] = QStringLiteral("嵌入图片");
  e.mt[1] = QStringLiteral("0"); // fit
  e.mt[4] = QStringLiteral("1"); // kept with the template
  e.image = logoPng();
  return e;
}

struct ContinuousFixture {
  struct Options {
    int records = 10000;
    bool picture = false; // the template's logo, 25 x 12 mm, drawn at 15 times its screen size
    bool code = false;    // a QR code of each record's own
  };
  test::TempFolder folder;
  // TQ_BENCH_KEEP names a folder that receives the PDF files.
  static void keep(const QString &pdf, const QString &name) {
    const QString dir = qEnvironmentVariable("TQ_BENCH_KEEP");
    if (!dir.isEmpty()) {
      QFile::remove(dir + QLatin1Char('/') + name);
      QFile::copy(pdf, dir + QLatin1Char('/') + name);
    }
  }
  test::ScriptedUi ui;
  std::unique_ptr<CurrentPrinter> printer;
  explicit ContinuousFixture(Options o) {
    QString reason;
    data::Session::current().openAccountSet(test::makeAccountSet(folder), &reason);
    db::Database &db = data::Session::current().db();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    printer = std::make_unique<CurrentPrinter>();
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = kTemplate;
    h.blankBackground = true;
    h.pageWidth = 200;
    h.pageHeight = 80;
    h.save(db);
    QList<db::ColumnDef> columns{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)}};
    int y = 0;
    for (const PrintedElement &p : printedElements()) {
      printedField(kTemplate, p.name, p.kind, p.box, y += 40, 11).save(db);
      columns << db::ColumnDef{p.name, db::textType(255)};
    }
    if (o.picture) // 1,500 x 720 pixels on paper
      logoElement(kTemplate, QRectF(170, 60, 25, 12)).save(db);
    if (o.code) {
      data::TemplateElement e = placedElement(kTemplate, QStringLiteral("二维码"), QStringLiteral("二维码"),
                                              QRect(400, 80, 80, 80), QRectF(150, 50, 20, 20));
      e.save(db);
      columns << db::ColumnDef{e.name, db::textType(255)};
    }
    db::createTable(db, db::TableDef(kTable, columns));
    QStringList names, marks;
    for (const PrintedElement &p : printedElements()) {
      names << db::quoteName(p.name);
      marks << QStringLiteral("?");
    }
    if (o.code) {
      names << db::quoteName(QStringLiteral("二维码"));
      marks << QStringLiteral("?");
    }
    db::Transaction t(db);
    for (int r = 0; r < o.records; ++r) {
      QVariantList values;
      for (int c = 0; c < printedElements().size(); ++c)
        values << recordField(r, c);
      if (o.code)
        values << QStringLiteral("TQ-BILL-%1").arg(r, 6, 10, QLatin1Char('0'));
      db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(db::quoteName(kTable), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              values);
    }
    t.commit();
  }
  ~ContinuousFixture() {
    printing::FormRegistry::instance().clear();
    data::Session::current().closeAccountSet();
  }
};

// A field of /proc/self/status, in kB; -1 when it cannot be read.
inline std::int64_t statusKb(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// Forgets the peak so far (VmHWM) and gives back what the allocator holds
// unused; *resident is the resident size from which the next step counts.
// False where the kernel keeps the peak.
inline bool resetPeak(std::int64_t *resident) {
  malloc_trim(0);
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  const bool reset = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
  refs.close();
  *resident = statusKb("VmRSS:");
  return reset;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace tq::bench
