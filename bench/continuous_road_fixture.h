#pragma once
// What the benchmarks of the clerk's continuous road share: a 转账支票-like
// form of 13 fields (texts, an amount in digit cells, a date in parts), a
// logo kept with the template and a QR code of each record's own, a
// template formula and template code run for every record; its records in
// an account set, and the clocks the road is timed by.
#include "bill/continuous/continuous_print.h"
#include "continuous_fixture.h"
#include "data/names.h"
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

#include <QFile>
#include <QHash>
#include <QRectF>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tq::bench {

// The wall clock and the processor time of all the program's threads.
struct Clocks {
  static qint64 read(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  qint64 wall = read(CLOCK_MONOTONIC), cpu = read(CLOCK_PROCESS_CPUTIME_ID);
  double wallSeconds() const { return (read(CLOCK_MONOTONIC) - wall) / 1e9; }
  double cpuSeconds() const { return (read(CLOCK_PROCESS_CPUTIME_ID) - cpu) / 1e9; }
};
struct Timed {
  double wall = 0, cpu = 0;
};

const QString kForm = QStringLiteral("转账支票");
const QString kRecords = QStringLiteral("票据查询_转账支票");
constexpr int kMostRecords = 30000;

struct Field {
  QString name, kind;
  QRectF box; // mm
};
// 13 printed fields: the formula fills 大写金额 and 附加信息.
inline const QList<Field> &fields() {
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
inline QStringList storedColumns() {
  QStringList c;
  for (const Field &f : fields())
    if (f.name != QStringLiteral("大写金额") && f.name != QStringLiteral("附加信息"))
      c << f.name;
  return c << QStringLiteral("二维码");
}
inline QString stored(int record, const QString &column) {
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

  // `made`, where given, is an account set a road of as many records made
  // before (see keepSet): the road works on a copy of it.
  explicit Road(int records = kMostRecords, const QString &made = {}) {
    // Made before the road, so that it is still there when the road goes.
    printing::FormRegistry::instance();
    QString reason;
    if (made.isEmpty()) {
      file = test::makeAccountSet(folder);
    } else {
      file = folder.file(QStringLiteral("账套.P17"));
      QFile::copy(made, file);
      QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    data::Session::current().openAccountSet(file, &reason);
    // The administrator, who may print bills.
    data::Session::current().setUser(1, data::kAdministrator);
    db::Database &db = data::Session::current().db();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    printer = std::make_unique<CurrentPrinter>();
    if (!made.isEmpty())
      return;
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
    for (int r = 0; r < records; ++r) {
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
  // Keeps a copy of the road's account set, closed and whole, at `path`.
  bool keepSet(const QString &path) {
    data::Session::current().closeAccountSet();
    QFile::remove(path);
    const bool kept = QFile::copy(file, path);
    QString reason;
    data::Session::current().openAccountSet(file, &reason);
    data::Session::current().setUser(1, data::kAdministrator);
    return kept;
  }
};

inline QString recordsSql(int records) {
  return QStringLiteral("SELECT * FROM %1 ORDER BY ID ASC LIMIT %2")
      .arg(db::quoteName(kRecords))
      .arg(records);
}

// The continuous run on the first `records` records, read as the query
// window hands them over, printing on the road's printer.
inline std::unique_ptr<bill::ContinuousPrint> loadedRun(const Road &road, int records) {
  db::Database &db = data::Session::current().db();
  auto print = std::make_unique<bill::ContinuousPrint>(db, kForm, QStringLiteral("票据查询"));
  print->usePrinter(*road.printer);
  print->records().load(db, recordsSql(records), {});
  return print;
}

// The first `records` records' stored columns, read with raw SQLite from
// the account set at `file`, the way a plain program would.
class RawRecords {
public:
  RawRecords(const QString &file, int records) {
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    QStringList quoted;
    for (const QString &c : columns_)
      quoted << db::quoteName(c);
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY ID ASC LIMIT %3")
                               .arg(quoted.join(QLatin1Char(',')), db::quoteName(kRecords))
                               .arg(records)
                               .toUtf8();
    sqlite3_prepare_v2(db_, sql.constData(), -1, &st_, nullptr);
  }
  ~RawRecords() {
    sqlite3_finalize(st_);
    sqlite3_close(db_);
  }
  RawRecords(const RawRecords &) = delete;
  RawRecords &operator=(const RawRecords &) = delete;
  // The next record's values by column; false after the last.
  bool next(QHash<QString, QString> *values) {
    if (sqlite3_step(st_) != SQLITE_ROW)
      return false;
    values->clear();
    for (int c = 0; c < columns_.size(); ++c)
      values->insert(columns_[c],
                     QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st_, c)),
                                       sqlite3_column_bytes(st_, c)));
    return true;
  }

private:
  const QStringList columns_ = storedColumns();
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *st_ = nullptr;
};

// The pieces a field prints as, each handed to piece(box, flags, text): an
// amount digit by digit from the right in its cells, a date in its three
// parts, any other text whole in its box.
template <typename Piece>
void fieldPieces(const Field &f, const QString &text, const QRectF &cell, Piece piece) {
  if (f.kind == QStringLiteral("金额明细")) {
    const double w = cell.width() / 11;
    QString digits = QStringLiteral("￥") + text;
    digits.remove(QLatin1Char('.'));
    for (qsizetype i = digits.size() - 1, k = 10; i >= 0 && k >= 0; --i, --k)
      piece(QRectF(cell.x() + k * w, cell.y(), w, cell.height()), int(Qt::AlignCenter), digits.mid(i, 1));
  } else if (f.kind == QStringLiteral("日期")) {
    const QStringList parts = text.split(QLatin1Char('-'));
    for (qsizetype i = 0; i < parts.size(); ++i)
      piece(QRectF(cell.x() + i * cell.width() / 3, cell.y(), cell.width() / 3, cell.height()),
            int(Qt::AlignCenter), parts[i]);
  } else {
    piece(cell, int(Qt::AlignLeft | Qt::AlignTop), text);
  }
}

// A ratio's median over the iterations as the counter `name`, its least and
// greatest beside it.
inline void spread(benchmark::State &state, const char *name, const std::vector<double> &ratios) {
  state.counters[name] = median(ratios);
  state.counters[std::string(name) + "_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters[std::string(name) + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

} // namespace tq::bench
