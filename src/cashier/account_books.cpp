/*
 * Loads one cashier book or report into columns and text rows, then answers what the grid,
 * printing and export ask about them. AddTable resets the loaded state, reads the column layout
 * and hands over to the loader picked by caption, so it must run before the column and row
 * accessors have anything to work on. The caption is copied into loaded_ at that point, and
 * printing, export and width changes go by this copy, so they stay with the loaded book when the
 * public caption changes. Grid columns count from 1 while the lists behind them count from 0,
 * hence the many steps of one.
 */
#include "cashier/account_books.h"

#include "cashier/book_output.h"
#include "cashier/books/book_rows.h"
#include "cashier/ledger.h"
#include "cashier/whole_amounts.h"
#include "platform/db/database.h"
#include "platform/ui/ui_service.h"
#include "platform/workbook/workbook_writer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"

#include <QMap>
#include <QRegularExpression>

#include <cmath>

namespace tq::cashier {

using namespace books;

namespace {

// In twips, 20 to a point, so a printed row is 15 points high.
constexpr double kRowHeightTwips = 300;

} // namespace

QDate bookDate(const QString &text) {
  // The pattern has no end anchor, so a time after the day is ignored. Year and month are
  // required; the day group stays empty for texts such as "2024年3月".
  static const QRegularExpression form(
      QStringLiteral("^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*(?:[-/.月]\\s*(?:(\\d{1,2})\\s*日?)?)?"));
  const auto m = form.match(text);
  if (!m.hasMatch())
    return {};
  const int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
  // A month or day out of range, such as month 13, matches the pattern but gives an invalid QDate,
  // so callers need only test isValid().
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), day);
}

QString directionOf(double balance) {
  // Tested before the sign, so a remainder that isZero accepts gets no direction.
  if (isZero(balance))
    return QStringLiteral("平");
  return balance > 0 ? QStringLiteral("借") : QStringLiteral("贷");
}

const QStringList &AccountBooks::bookCaptions() {
  static const QStringList captions = {QStringLiteral("出纳初始数据"),
                                       QStringLiteral("银行期初未达账"),
                                       QStringLiteral("企业期初未达账"),
                                       kCash,
                                       kBank,
                                       kStatement,
                                       QStringLiteral("现金日报表"),
                                       QStringLiteral("银行存款日报表"),
                                       QStringLiteral("银行对账日报表"),
                                       QStringLiteral("资金月报表"),
                                       QStringLiteral("银行存款余额调节表"),
                                       QStringLiteral("长期未达账")};
  return captions;
}

bool AccountBooks::AddTable() {
  columns_.clear();
  rows_.clear();
  spans_.clear();
  headerRows_ = 1;
  summaryColumn_ = 0;
  redColumn_ = 0;
  loaded_.clear();
  // A caption outside bookCaptions() counts as success with nothing loaded; loaded_ stays empty,
  // and toolbar() and operations() then go by the caption.
  if (!isBook())
    return true;
  loaded_ = caption;
  if (!loadColumns())
    return false;
  bool ok = false;
  const QString c = caption;
  // The last branch takes whatever caption is left, here 长期未达账. A caption added to bookCaptions()
  // without a branch of its own would be loaded as that report. The 日报表 suffix covers the three
  // daily reports.
  if (c == QStringLiteral("出纳初始数据"))
    ok = loadInitialData();
  else if (c == QStringLiteral("银行期初未达账") || c == QStringLiteral("企业期初未达账"))
    ok = loadOpeningItems();
  else if (c == kCash || c == kBank || c == kStatement)
    ok = loadJournal();
  else if (c.endsWith(QStringLiteral("日报表")))
    ok = loadDailyReport();
  else if (c == QStringLiteral("资金月报表"))
    ok = loadMonthlyReport();
  else if (c == QStringLiteral("银行存款余额调节表"))
    ok = loadAdjustment();
  else
    ok = loadLongOutstanding();
  if (!ok) {
    // Rows read before the failure are dropped, so a partly loaded book is never shown; the
    // columns stay.
    rows_.clear();
    ui::error(QStringLiteral("读取“") + caption + QStringLiteral("”失败：") + db_.lastError());
  }
  return ok;
}

bool AccountBooks::loadColumns() {
  // The ID goes in ahead of the 列属性 rows, because text(), rowId() and columnShown() rely on it
  // being grid column 1.
  columns_ << Column{QStringLiteral("ID"), 0, false, QString()};
  const auto rows = db_.select(
      QStringLiteral("SELECT 列名, 列宽, 显示, 数据类型 FROM 列属性 WHERE 所属窗体=? ORDER BY 排序 ASC"),
      {caption});
  if (!rows)
    return false;
  for (const QVariantList &v : rows->values) {
    Column c;
    c.name = v.at(0).toString();
    // The stored width is multiplied by 15 to get twips, so 80 becomes 1200; setColumnWidth
    // divides by the same factor.
    c.widthTwips = num(v.at(1)) * 15;
    c.shown = v.at(2).toInt() != 0;
    c.type = v.at(3).toString();
    columns_ << c;
    // The size after the append is the column's number counted from 1: when 摘要 is the third layout
    // row, it becomes grid column 4. 0 stands for no such column, and the first match is kept.
    if (c.name == QStringLiteral("摘要") && summaryColumn_ == 0)
      summaryColumn_ = int(columns_.size());
  }
  return true;
}

int AccountBooks::columnOf(const QString &name) const {
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_.at(i).name == name)
      return i + 1;
  return 0;
}

// A value whose column is missing from the layout is dropped silently, so loaders can fill in
// names without checking. The row must already have one entry per column, as newRow() makes it.
void AccountBooks::set(Row &row, const QString &name, const QString &value) const {
  if (const int c = columnOf(name))
    row[c - 1] = value;
}

void AccountBooks::setMovement(Row &row, const QStringList &names, double opening, double debit,
                               double credit, int debits, int credits) const {
  // Balances are signed, debit positive. An opening of 100 with 50 debit and 180 credit closes at
  // -30, which is shown as 贷 and 30. The names list needs four entries, and counts of zero are
  // left blank.
  const double closing = opening + debit - credit;
  set(row, QStringLiteral("借贷方向1"), directionOf(opening));
  set(row, names.at(0), amountOrEmpty(std::fabs(opening)));
  set(row, names.at(1), amountOrEmpty(debit));
  set(row, names.at(2), amountOrEmpty(credit));
  set(row, QStringLiteral("借贷方向2"), directionOf(closing));
  set(row, names.at(3), amountOrEmpty(std::fabs(closing)));
  set(row, QStringLiteral("借方笔数"), debits ? QString::number(debits) : QString());
  set(row, QStringLiteral("贷方笔数"), credits ? QString::number(credits) : QString());
}

QString AccountBooks::text(int row, int gridColumn) const {
  // Only the column is checked here; the row must lie within rowCount().
  const Row &r = rows_.at(row);
  return gridColumn >= 1 && gridColumn <= r.size() ? r.at(gridColumn - 1) : QString();
}

qint64 AccountBooks::rowId(int row) const {
  bool ok = false;
  const qint64 id = text(row, 1).toLongLong(&ok);
  // A row whose ID cell is blank or not a number gives 0.
  return ok ? id : 0;
}

int AccountBooks::alignment(int gridColumn) const {
  const QString &t = column(gridColumn).type;
  if (t == QStringLiteral("实数") || t == QStringLiteral("整数"))
    return 1;
  if (t == QStringLiteral("日期") || t == QStringLiteral("是/否"))
    return 2;
  return 0;
}

bool AccountBooks::columnShown(int gridColumn) const {
  if (gridColumn <= 1 || gridColumn > columnCount())
    return false;
  // These numbers are grid positions, so they depend on the 排序 order of 列属性. For these columns the
  // category alone decides and the stored 显示 flag is ignored; column 7 still follows its flag.
  if (loaded_ == QStringLiteral("出纳初始数据") &&
      (gridColumn == 5 || gridColumn == 6 || (gridColumn >= 8 && gridColumn <= 14)))
    return category != QStringLiteral("现金");
  return column(gridColumn).shown;
}

QString AccountBooks::upperHeader(int gridColumn) const {
  for (const HeaderSpan &s : spans_)
    if (s.first == gridColumn)
      return s.caption;
  return column(gridColumn).name;
}

QString AccountBooks::lowerHeader(int gridColumn) const {
  QString t = column(gridColumn).name;
  // Only under a two-row header are the words 企业 and 银行 taken out; with a single row the full name
  // is kept.
  if (headerRows_ == 2)
    t.remove(QStringLiteral("企业")).remove(QStringLiteral("银行"));
  return t;
}

QColor AccountBooks::summaryColor(const QString &text) {
  static const QMap<QString, QColor> colours = {
      {QStringLiteral("期初余额"), QColor(241, 245, 240)},
      {QStringLiteral("年初余额"), QColor(241, 245, 240)},
      {QStringLiteral("银行日记账余额"), QColor(241, 245, 240)},
      {QStringLiteral("本日合计"), QColor(250, 244, 239)},
      {QStringLiteral("加：银行已收企业未收"), QColor(250, 244, 239)},
      {QStringLiteral("减：银行已付企业未付"), QColor(250, 244, 239)},
      {QStringLiteral("本期合计"), QColor(255, 255, 218)},
      {QStringLiteral("日记账调整后余额"), QColor(255, 255, 218)},
      {QStringLiteral("本年累计"), QColor(222, 239, 199)}};
  // The whole text must match a key; any other text yields a default QColor, which is invalid and
  // means no colour.
  return colours.value(text);
}

QColor AccountBooks::rowColor(int row) const {
  return summaryColumn_ ? summaryColor(text(row, summaryColumn_)) : QColor();
}

QSet<QString> AccountBooks::toolbar() const {
  // Once a book is loaded its own commands count, even if the caption has since been changed.
  const QString c = loaded_.isEmpty() ? caption : loaded_;
  QSet<QString> s;
  if (c == QStringLiteral("出纳初始数据")) {
    s = {QStringLiteral("新增"),   QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("启用"),
         QStringLiteral("停用"),   QStringLiteral("打印"), QStringLiteral("预览"), QStringLiteral("导出"),
         QStringLiteral("列属性"), QStringLiteral("退出")};
    if (category == QStringLiteral("银行存款"))
      s << QStringLiteral("企业未达") << QStringLiteral("银行未达");
  } else if (c == QStringLiteral("银行期初未达账") || c == QStringLiteral("企业期初未达账")) {
    s = {QStringLiteral("新增"), QStringLiteral("修改"),   QStringLiteral("删除"),
         QStringLiteral("打印"), QStringLiteral("预览"),   QStringLiteral("导出"),
         QStringLiteral("过滤"), QStringLiteral("列属性"), QStringLiteral("退出")};
  } else if (c == kCash || c == kBank || c == kStatement) {
    s = {QStringLiteral("新增"), QStringLiteral("修改"),   QStringLiteral("删除"), QStringLiteral("审核"),
         QStringLiteral("过账"), QStringLiteral("打印"),   QStringLiteral("预览"), QStringLiteral("导出"),
         QStringLiteral("过滤"), QStringLiteral("列属性"), QStringLiteral("退出")};
  } else if (bookCaptions().contains(c)) {
    // The reports offer no editing commands; since 修改 is missing here, offersModify() is false for
    // them.
    s = {QStringLiteral("打印"), QStringLiteral("预览"),   QStringLiteral("导出"),
         QStringLiteral("过滤"), QStringLiteral("列属性"), QStringLiteral("退出")};
  }
  return s;
}

QSet<QString> AccountBooks::operations() const {
  const QString c = loaded_.isEmpty() ? caption : loaded_;
  QSet<QString> s;
  if (c == QStringLiteral("出纳初始数据")) {
    s = {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("启用"),
         QStringLiteral("停用")};
    if (category == QStringLiteral("银行存款"))
      s << QStringLiteral("企业未达") << QStringLiteral("银行未达");
  } else if (c == QStringLiteral("银行期初未达账") || c == QStringLiteral("企业期初未达账")) {
    s = {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")};
  } else if (c == kCash || c == kBank || c == kStatement) {
    // The batch commands starting with 全部 and the reversing ones appear only in this set, not in
    // toolbar().
    for (const char16_t *item : {u"新增", u"修改", u"删除", u"审核", u"全部审核", u"过账", u"全部过账",
                                 u"反审核", u"全部反审核", u"反过账", u"全部反过账"})
      s << QString::fromUtf16(item);
  }
  return s;
}

QDate AccountBooks::startDay() {
  const QDate d = periodStart(db_.scalar(QStringLiteral("SELECT 启用期间 FROM 账套设置")).toString());
  // Without a valid starting period the earliest date of year 1 stands in, so callers always get a
  // valid day.
  return d.isValid() ? d : QDate(1, 1, 1);
}

// ---- Column widths, printing and export ----------------------------------

bool AccountBooks::setColumnWidth(int gridColumn, double twips) {
  // Column 1 is refused because the ID has no 列属性 row to update.
  if (gridColumn < 2 || gridColumn > columnCount())
    return false;
  columns_[gridColumn - 1].widthTwips = twips;
  return db_.exec(QStringLiteral("UPDATE 列属性 SET 列宽=? WHERE 所属窗体=? AND 列名=?"),
                  {twips / 15.0, loaded_, column(gridColumn).name});
}

workbook::ExportTable AccountBooks::exportSheet() const {
  workbook::ExportTable sheet;
  // Maps sheet columns, from 0, to grid columns, so hidden columns leave no gap in the export.
  QList<int> shown;
  for (int c = 2; c <= columnCount(); ++c)
    if (columnShown(c))
      shown << c;
  sheet.setHeaderRows(headerRows_, true);
  for (int i = 0; i < shown.size(); ++i) {
    const int c = shown.at(i);
    // Rounded down to a whole number: 1200 twips give 9.
    sheet.setColumnWidth(i, std::floor(column(c).widthTwips / 126));
    sheet.setText(0, i, upperHeader(c));
    if (headerRows_ == 2) {
      // For the first column of a span this starts from the merged caption, not the column's name,
      // so a caption 企业未达账 becomes 项目 in the second row.
      QString lower = upperHeader(c);
      lower.remove(QStringLiteral("企业"))
          .remove(QStringLiteral("银行"))
          .replace(QStringLiteral("未达账"), QStringLiteral("项目"));
      sheet.setText(1, i, lower);
    }
    for (int r = 0; r < rowCount(); ++r) {
      const QString t = text(r, c);
      if (!t.isEmpty())
        sheet.setText(r + headerRows_, i, t);
    }
  }
  // Merged header cells over the exported columns they cover.
  for (const HeaderSpan &s : spans_) {
    // The merged caption is written only in the span's first column, so a span whose first column
    // is hidden is skipped.
    const int first = int(shown.indexOf(s.first));
    if (first < 0)
      continue;
    // Counts only the exported columns of the span; a two-column span with one hidden leaves a
    // single cell and needs no merge.
    int count = 0;
    for (int c = s.first; c < s.first + s.count; ++c)
      count += shown.contains(c) ? 1 : 0;
    if (count > 1)
      sheet.addMergedRange({0, first, 1, count});
  }
  return sheet;
}

bool AccountBooks::exportToExcel() {
  return exportSheetToFile(exportSheet(), loaded_);
}

bool AccountBooks::pageSetup(MyPrintSet &dialog) {
  return reportPageSetup(dialog, db_, loaded_);
}

bool AccountBooks::drawGrid(PreviewEngine &engine, CurrentPrinter &printer) {
  if (rows_.isEmpty()) {
    ui::info(QStringLiteral("没发现可打印的内容！"));
    return false;
  }
  engine.Caption = PreviewEngine::kPreviewPrefix + loaded_;
  engine.BeginReport(loaded_, rowCount(), float(kRowHeightTwips), QStringLiteral("账户：") + params.AccName);
  // Every column but the ID, hidden ones included.
  for (int c = 2; c <= columnCount(); ++c) {
    // Hidden columns are passed on with their stored width; only shown amount columns are measured
    // against their texts, which has to happen before the header is drawn with that width.
    double width = column(c).widthTwips;
    // Amounts print whole, as the screen widens their columns to show them.
    if (alignment(c) == 1 && columnShown(c)) {
      QStringList texts;
      for (int r = 0; r < rowCount(); ++r)
        texts << text(r, c);
      width = printedWidthWhole(width, texts);
    }
    engine.DrawColHeader(upperHeader(c), float(width), 0);
    // Report columns count from 0 and leave out the ID, so grid column 2 is drawn as column 0.
    for (int r = 0; r < rowCount(); ++r)
      engine.DrawCell(text(r, c), r, c - 2, alignment(c), 0);
  }
  ReportPageSetup::PrintSet(engine, printer, db_);
  return true;
}

} // namespace tq::cashier
