// The clerk's wait for a continuous run's preview: from 预览 in the
// continuous-print window to the preview window with its first page shown.
// A 转账支票-like form of 13 fields (texts, an amount in digit cells, a date
// in parts), a logo kept with the template and a QR code of each record's
// own; a template formula and template code run for every record. The road
// counts the records read from the record table, the window, the job in its
// progress dialog (formula, code, composition, the page file) and the
// preview shown and painted.
//
// The floor does the same work by hand: the same rows read with raw SQLite,
// the formula's two texts worked out in C++, the same QR encoder, each page
// kept in memory as what it draws (no page file, no text laid out), and
// the first page drawn with raw QPainter with the logo and the code.
// "ratio" is the median road over the median floor; "paired_ratio" the
// median of each road over the floor measured beside it; "interp_ratio"
// the same against the floor with the formula and the template code run by
// our engine for each record, as text, as a plain host would; "ms/record"
// should not grow with the run. Times are the thread's processor time.
#include "bench_support.h"
#include "bill/continuous/continuous_print.h"
#include "bill/continuous/frm_bill_continuous_print.h"
#include "continuous_fixture.h"
#include "data/names.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "elements/picture_code/codes/qr_code.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/printing/paper_forms.h"
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"
#include "print/preview/current_printer.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace tq;

namespace {

using bench::CpuTimer;
using bench::median;

const QString kForm = QStringLiteral("转账支票");
const QString kRecords = QStringLiteral("票据查询_转账支票");
constexpr int kMostRecords = 30000;

struct Field {
  QString name, kind;
  QRectF box; // mm
};
// 13 printed fields: the formula fills 大写金额 and 附加信息.
const QList<Field> &fields() {
  static const QList<Field> f{
      {QStringLiteral("出票日期"), QStringLiteral("日期"), {30, 8, 60, 7}},
      {QStringLiteral("付款行名称"), QStringLiteral("编辑框"), {130, 8, 70, 7}},
      {QStringLiteral("出票人账号"), QStringLiteral("编辑框"), {130, 16, 70, 7}},
      {QStringLiteral("收款人"), QStringLiteral("编辑框"), {30, 16, 80, 7}},
      {QStringLiteral("金额"), QStringLiteral("金额明细"), {140, 26, 60, 9}},
      {QStringLiteral("大写金额"), QStringLiteral("编辑框"), {30, 26, 100, 9}},
      {QStringLiteral("用途"), QStringLiteral("编辑框"), {30, 38, 80, 7}},
      {QStringLiteral("密码"), QStringLiteral("编辑框"), {130, 38, 70, 7}},
      {QStringLiteral("行号"), QStringLiteral("编辑框"), {130, 46, 70, 7}},
      {QStringLiteral("附加信息"), QStringLiteral("编辑框"), {30, 46, 90, 7}},
      {QStringLiteral("出票人全称"), QStringLiteral("编辑框"), {30, 54, 90, 7}},
      {QStringLiteral("支票号码"), QStringLiteral("编辑框"), {170, 2, 40, 6}},
      {QStringLiteral("复核"), QStringLiteral("编辑框"), {30, 62, 40, 7}},
  };
  return f;
}
// The columns the records hold: the fields less the two the formula fills,
// then the QR code's.
QStringList storedColumns() {
  QStringList c;
  for (const Field &f : fields())
    if (f.name != QStringLiteral("大写金额") && f.name != QStringLiteral("附加信息"))
      c << f.name;
  return c << QStringLiteral("二维码");
}
QString stored(int record, const QString &column) {
  if (column == QStringLiteral("出票日期"))
    return QStringLiteral("2024-05-%1").arg(1 + record % 28, 2, 10, QLatin1Char('0'));
  if (column == QStringLiteral("金额"))
    return QString::number(1000 + record * 37.25, 'f', 2);
  if (column == QStringLiteral("出票人账号"))
    return QStringLiteral("6222%1").arg(record, 12, 10, QLatin1Char('0'));
  if (column == QStringLiteral("支票号码"))
    return QStringLiteral("No.%1").arg(10000000 + record);
  if (column == QStringLiteral("二维码"))
    return QStringLiteral("TQ-BILL-%1-%2")
        .arg(record, 6, 10, QLatin1Char('0'))
        .arg(1000 + record * 37.25, 0, 'f', 2);
  if (column == QStringLiteral("收款人"))
    return QStringLiteral("收款单位%1有限公司").arg(record);
  if (column == QStringLiteral("用途"))
    return QStringLiteral("货款%1").arg(record % 23);
  return column + QString::number(record % 97);
}
const QString kFormula = QStringLiteral("[大写金额]=\"人民币\" & [金额] & \"元整\"\n"
                                        "[附加信息]=[收款人] & \"/\" & [用途]");
const QString kCode =
    QStringLiteral("Sub BeforePrint()\r\n  Dim n\r\n  n = Len([收款人]) + 1\r\nEnd Sub\r\n");

struct Road {
  test::TempFolder folder;
  test::ScriptedUi ui;
  std::unique_ptr<CurrentPrinter> printer;
  QString file;

  Road() {
    QString reason;
    file = test::makeAccountSet(folder);
    data::Session::current().openAccountSet(file, &reason);
    // The administrator, who may print bills.
    data::Session::current().setUser(1, data::kAdministrator);
    db::Database &db = data::Session::current().db();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    printer = std::make_unique<CurrentPrinter>();
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = kForm;
    h.blankBackground = true;
    h.pageWidth = 210;
    h.pageHeight = 80;
    h.formula = kFormula;
    h.code = kCode;
    h.save(db);
    int y = 0;
    for (const Field &f : fields())
      bench::printedField(kForm, f.name, f.kind, f.box, y += 30, 10).save(db);
    bench::logoElement(kForm, QRectF(5, 2, 20, 10)).save(db);
    bench::placedElement(kForm, QStringLiteral("二维码"), QStringLiteral("二维码"), QRect(400, 80, 80, 80),
                         QRectF(180, 50, 20, 20))
        .save(db);

    QList<db::ColumnDef> columns{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)}};
    QStringList names, marks;
    for (const QString &c : storedColumns()) {
      columns << db::ColumnDef{c, db::textType(255)};
      names << db::quoteName(c);
      marks << QStringLiteral("?");
    }
    db::createTable(db, db::TableDef(kRecords, columns));
    db::Transaction t(db);
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(db::quoteName(kRecords), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (int r = 0; r < kMostRecords; ++r) {
      QVariantList values;
      for (const QString &c : storedColumns())
        values << stored(r, c);
      db.exec(insert, values);
    }
    t.commit();
  }
  ~Road() {
    printing::FormRegistry::instance().clear();
    data::Session::current().closeAccountSet();
  }
};

Road &road() {
  static Road r;
  return r;
}

QString recordsSql(int records) {
  return QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC LIMIT %2")
      .arg(db::quoteName(kRecords))
      .arg(records);
}

// The road: the records read, the window, 预览 with its progress dialog,
// then the preview shown with its first page painted.
double roadSeconds(int records, int *pages) {
  db::Database &db = data::Session::current().db();
  CpuTimer timer;
  timer.start();
  auto print = std::make_unique<bill::ContinuousPrint>(db, kForm, QStringLiteral("票据查询"));
  print->usePrinter(*road().printer);
  print->records().load(db, recordsSql(records), {});
  bill::FrmBill_ContinuousPrint window(std::move(print), {}, false);
  window.show();
  QApplication::processEvents();
  window.showPreview = [&] {
    FrmPreview preview(PreviewEngine::instance(), db, &window);
    preview.show();
    QApplication::processEvents();
    preview.repaint(); // the first page shown, painted
    *pages = PreviewEngine::instance().PageCount;
    preview.close();
  };
  window.BtnPrint_Click();
  const double seconds = timer.nsecsElapsed() / 1e9;
  window.reject();
  return seconds;
}

// The formula's two texts, worked out in C++ or, for the interpreting
// floor, by our engine: each record's values written as assignment lines
// before the formula, parsed and run, the results read back, and the
// template code's BeforePrint run, as a host without the program would.
class FormulaStandIn {
public:
  explicit FormulaStandIn(bool interpret) : interpret_(interpret) {
    if (interpret_)
      engine_.addCode(kCode);
  }
  void compute(QHash<QString, QString> &v) {
    if (!interpret_) {
      v.insert(QStringLiteral("大写金额"),
               QStringLiteral("人民币") + v[QStringLiteral("金额")] + QStringLiteral("元整"));
      v.insert(QStringLiteral("附加信息"),
               v[QStringLiteral("收款人")] + QLatin1Char('/') + v[QStringLiteral("用途")]);
      return;
    }
    QString text;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
      text += QLatin1Char('[') + it.key() + QStringLiteral("]=") + vbscript::stringLiteral(it.value()) +
              QLatin1Char('\n');
    engine_.addCode(text + kFormula);
    for (const QString &name : {QStringLiteral("大写金额"), QStringLiteral("附加信息")})
      v.insert(name, engine_.evalText(QLatin1Char('[') + name + QLatin1Char(']')));
    engine_.run(QStringLiteral("BeforePrint"));
  }

private:
  bool interpret_;
  vbscript::Engine engine_;
};

// The floor: raw SQLite, the same QR encoder, raw QPainter.
double floorSeconds(int records, const QImage &logo, bool interpret = false) {
  CpuTimer timer;
  timer.start();
  sqlite3 *db = nullptr;
  sqlite3_open_v2(QFile::encodeName(road().file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QStringList columns = storedColumns();
  QStringList quoted;
  for (const QString &c : columns)
    quoted << db::quoteName(c);
  const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY ID ASC LIMIT %3")
                             .arg(quoted.join(QLatin1Char(',')), db::quoteName(kRecords))
                             .arg(records)
                             .toUtf8();
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  // Each page as what it draws, the page file's stand-in: the texts in
  // their boxes and the page's own code; the logo is the same on all.
  struct Item {
    QRectF box;
    QString text;
    int flags;
  };
  struct Page {
    std::vector<Item> items;
    QImage code;
  };
  std::vector<Page> pages;
  pages.reserve(std::size_t(records));
  tq::clsQRCode qr;
  FormulaStandIn formula(interpret);
  const double dots = 96 / 25.4; // per mm, a page at 100 %
  const auto at = [dots](const QRectF &mm) {
    return QRectF(mm.x() * dots, mm.y() * dots, mm.width() * dots, mm.height() * dots);
  };
  QHash<QString, QRectF> box;
  for (const Field &f : fields())
    box.insert(f.name, at(f.box));
  while (sqlite3_step(st) == SQLITE_ROW) {
    QHash<QString, QString> v;
    for (int c = 0; c < columns.size(); ++c)
      v.insert(columns[c], QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                             sqlite3_column_bytes(st, c)));
    formula.compute(v);
    const QByteArray code = v[QStringLiteral("二维码")].toUtf8();
    Page &page = pages.emplace_back();
    page.code = qr.EncodeToPicture(code, int(code.size()), 0, 2, -1, 2);
    page.items.reserve(32);
    for (const Field &f : fields()) {
      const QString &text = v[f.name];
      const QRectF cell = box[f.name];
      if (f.kind == QStringLiteral("金额明细")) {
        // Digit by digit from the right, as the cells print.
        const double w = cell.width() / 11;
        QString digits = QStringLiteral("￥") + text;
        digits.remove(QLatin1Char('.'));
        for (qsizetype i = digits.size() - 1, k = 10; i >= 0 && k >= 0; --i, --k)
          page.items.push_back(
              {QRectF(cell.x() + k * w, cell.y(), w, cell.height()), digits.mid(i, 1), Qt::AlignCenter});
      } else if (f.kind == QStringLiteral("日期")) {
        const QStringList parts = text.split(QLatin1Char('-'));
        for (qsizetype i = 0; i < parts.size(); ++i)
          page.items.push_back(
              {QRectF(cell.x() + i * cell.width() / 3, cell.y(), cell.width() / 3, cell.height()), parts[i],
               Qt::AlignCenter});
      } else {
        page.items.push_back({cell, text, Qt::AlignLeft | Qt::AlignTop});
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The first page drawn, as the preview shows it.
  QImage first(int(210 * dots), int(80 * dots), QImage::Format_RGB32);
  first.fill(Qt::white);
  QPainter p(&first);
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(10);
  p.setFont(font);
  if (!pages.empty()) {
    p.drawImage(at({5, 2, 20, 10}), logo);
    p.drawImage(at({180, 50, 20, 20}), pages.front().code);
    for (const Item &item : pages.front().items)
      p.drawText(item.box, item.flags, item.text);
  }
  p.end();
  return timer.nsecsElapsed() / 1e9;
}

void BM_ContinuousPreviewRoad(benchmark::State &state) {
  road();
  const int records = int(state.range(0));
  QImage logo;
  logo.loadFromData(bench::logoPng());
  std::vector<double> roads, floors, paired, interpreting;
  int iteration = 0;
  for (auto _ : state) {
    const bool floorFirst = iteration++ % 2 == 1;
    const double floorBefore = floorFirst ? floorSeconds(records, logo) : 0;
    int pages = 0;
    roads.push_back(roadSeconds(records, &pages));
    if (pages != records) {
      state.SkipWithError("the preview did not show every record");
      break;
    }
    state.SetIterationTime(roads.back());
    floors.push_back(floorFirst ? floorBefore : floorSeconds(records, logo));
    paired.push_back(roads.back() / floors.back());
    interpreting.push_back(roads.back() / floorSeconds(records, logo, true));
  }
  const double run = median(roads), floor = median(floors);
  state.counters["ms/record"] = 1000 * run / records;
  state.counters["floor_ms/record"] = 1000 * floor / records;
  state.counters["ratio"] = run / floor;
  state.counters["paired_ratio"] = median(paired);
  state.counters["paired_min"] = *std::min_element(paired.begin(), paired.end());
  state.counters["paired_max"] = *std::max_element(paired.begin(), paired.end());
  // Against a floor that interprets the formula and the code with our
  // engine instead of working the texts out in C++.
  state.counters["interp_ratio"] = median(interpreting);
  state.counters["interp_min"] = *std::min_element(interpreting.begin(), interpreting.end());
  state.counters["interp_max"] = *std::max_element(interpreting.begin(), interpreting.end());
}
BENCHMARK(BM_ContinuousPreviewRoad)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(kMostRecords)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv) {
  return bench::runWidgetBenchmarks(argc, argv, [] { PreviewEngine::instance().ClearDim(); });
}
