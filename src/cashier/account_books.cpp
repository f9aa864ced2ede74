#include "cashier/account_books.h"

#include "cashier/book_output.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"
#include "platform/ui/ui_service.h"
#include "platform/workbook/workbook_writer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tq::cashier {

namespace {

constexpr double kRowHeightTwips = 300;

const QString kCash = QStringLiteral("现金日记账");
const QString kBank = QStringLiteral("银行日记账");
const QString kStatement = QStringLiteral("银行对账单");

// Dates compare as their first ten characters, so that a stored date with
// a time of day still counts on its day.
const QString kDay = QStringLiteral("substr(日期,1,10)");

QString iso(const QDate &d) {
  return d.toString(Qt::ISODate);
}

double num(const QVariant &v) {
  return v.isNull() ? 0.0 : v.toDouble();
}

// An amount to the cent, as the books show it: totals and balances are sums
// of what the rows show, so a stored fraction of a cent (from an import, say)
// cannot make a total or the next period's opening differ from the rows.
double cents(const QVariant &v) {
  return v.isNull() ? 0.0 : parseNumber(amountText(v.toDouble())).value_or(0.0);
}

bool isZero(double v) {
  return std::fabs(v) < 0.005;
}

// An amount as the books show it, empty when 0.
QString amountOrEmpty(double v) {
  return isZero(v) ? QString() : amountText(v);
}

QString dayText(const QVariant &v) {
  return v.isNull() ? QString() : v.toString().left(10);
}

// The database's STR of a number: a leading blank unless negative.
QString strOf(const QVariant &v) {
  const qint64 n = v.toLongLong();
  return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

// 凭证字 " - " 凭证号, empty when either part is missing or the word is empty.
QString voucherText(const QVariant &word, const QVariant &no) {
  if (word.isNull() || no.isNull() || word.toString().isEmpty())
    return {};
  return word.toString() + QStringLiteral(" - ") + strOf(no);
}

QDate monthEnd(const QDate &d) {
  return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

// One row of 出纳凭证 as the books read it.
struct CashRow {
  qint64 id = 0;
  QString window;
  QDate date;
  QVariant word, no;
  QString summary, method, methodNo, maker, remark, audit, posted, ticked;
  double debit = 0, credit = 0;
  bool debitEmpty = true, creditEmpty = true;
  int period = 0; // yyyy * 100 + MM
};

const char *kRowColumns = "ID, 所属窗体, 日期, 凭证字, 凭证号, 摘要, 结算方式, 结算号, 借方金额, 贷方金额, "
                          "制单人, 备注, 审核, 过账, 勾对, 会计期间";

// The rows of one account matching `where` (bound parameters follow the
// account code), ordered by date then ID.
std::optional<QList<CashRow>> fetchRows(db::Database &db, const QString &account, const QString &where,
                                        QVariantList params) {
  params.prepend(account);
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM 出纳凭证 WHERE 账户代码=? %2 ORDER BY %3, ID")
                                  .arg(QString::fromUtf8(kRowColumns), where, kDay),
                              params);
  if (!rows)
    return std::nullopt;
  QList<CashRow> out;
  for (const QVariantList &v : rows->values) {
    CashRow r;
    r.id = v.at(0).toLongLong();
    r.window = v.at(1).toString();
    r.date = QDate::fromString(dayText(v.at(2)), Qt::ISODate);
    r.word = v.at(3);
    r.no = v.at(4);
    r.summary = v.at(5).toString();
    r.method = v.at(6).toString();
    r.methodNo = v.at(7).toString();
    r.debit = cents(v.at(8));
    r.credit = cents(v.at(9));
    r.debitEmpty = isZero(r.debit);
    r.creditEmpty = isZero(r.credit);
    r.maker = v.at(10).toString();
    r.remark = v.at(11).toString();
    r.audit = v.at(12).toString();
    r.posted = v.at(13).toString();
    r.ticked = v.at(14).toString();
    // The row's 会计期间 (yyyy.MM); its date's month where it has none.
    if (!v.at(15).isNull()) {
      const double p = v.at(15).toDouble();
      const int year = int(std::floor(p + 1e-9));
      r.period = year * 100 + int(std::lround((p - year) * 100));
    } else if (r.date.isValid()) {
      r.period = r.date.year() * 100 + r.date.month();
    }
    out << r;
  }
  return out;
}

// An account's movement: the balance its rows before `from` bring to
// `opening`, then the debits and credits from `from` on, and how many rows
// carry each.
struct Movement {
  double opening = 0, debit = 0, credit = 0;
  int debits = 0, credits = 0;
};
Movement movementOf(const QList<CashRow> &rows, const QDate &from, double opening) {
  Movement m;
  m.opening = opening;
  for (const CashRow &r : rows) {
    if (r.date < from) {
      m.opening += r.debit - r.credit;
      continue;
    }
    m.debit += r.debit;
    m.credit += r.credit;
    m.debits += r.debitEmpty ? 0 : 1;
    m.credits += r.creditEmpty ? 0 : 1;
  }
  return m;
}

QDate periodEnd(int period) {
  return monthEnd(QDate(period / 100, period % 100, 1));
}

} // namespace

QDate bookDate(const QString &text) {
  static const QRegularExpression form(
      QStringLiteral("^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*(?:[-/.月]\\s*(?:(\\d{1,2})\\s*日?)?)?"));
  const auto m = form.match(text);
  if (!m.hasMatch())
    return {};
  const int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), day);
}

QString directionOf(double balance) {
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
  if (!isBook())
    return true;
  loaded_ = caption;
  if (!loadColumns())
    return false;
  bool ok = false;
  const QString c = caption;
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
    rows_.clear();
    ui::error(QStringLiteral("读取“") + caption + QStringLiteral("”失败：") + db_.lastError());
  }
  return ok;
}

bool AccountBooks::loadColumns() {
  columns_ << Column{QStringLiteral("ID"), 0, false, QString()};
  const auto rows = db_.select(
      QStringLiteral("SELECT 列名, 列宽, 显示, 数据类型 FROM 列属性 WHERE 所属窗体=? ORDER BY 排序 ASC"),
      {caption});
  if (!rows)
    return false;
  for (const QVariantList &v : rows->values) {
    Column c;
    c.name = v.at(0).toString();
    c.widthTwips = num(v.at(1)) * 15;
    c.shown = v.at(2).toInt() != 0;
    c.type = v.at(3).toString();
    columns_ << c;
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

void AccountBooks::set(Row &row, const QString &name, const QString &value) const {
  if (const int c = columnOf(name))
    row[c - 1] = value;
}

void AccountBooks::setMovement(Row &row, const QStringList &names, double opening, double debit,
                               double credit, int debits, int credits) const {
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
  const Row &r = rows_.at(row);
  return gridColumn >= 1 && gridColumn <= r.size() ? r.at(gridColumn - 1) : QString();
}

qint64 AccountBooks::rowId(int row) const {
  bool ok = false;
  const qint64 id = text(row, 1).toLongLong(&ok);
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
  return colours.value(text);
}

QColor AccountBooks::rowColor(int row) const {
  return summaryColumn_ ? summaryColor(text(row, summaryColumn_)) : QColor();
}

QSet<QString> AccountBooks::toolbar() const {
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
    for (const char16_t *item : {u"新增", u"修改", u"删除", u"审核", u"全部审核", u"过账", u"全部过账",
                                 u"反审核", u"全部反审核", u"反过账", u"全部反过账"})
      s << QString::fromUtf16(item);
  }
  return s;
}

QDate AccountBooks::startDay() {
  const QDate d = periodStart(db_.scalar(QStringLiteral("SELECT 启用期间 FROM 账套设置")).toString());
  return d.isValid() ? d : QDate(1, 1, 1);
}

// ---- Initial data and opening unreconciled items -------------------------

bool AccountBooks::loadInitialData() {
  const auto accounts = db_.select(
      QStringLiteral(
          "SELECT ID, 账户代码, 账户名称, 币别, 开户银行, 银行账号, 日记账启用期初余额, 对账单启用期初余额, "
          "启用日期, 启用 FROM 账户管理 WHERE 账户类别=? ORDER BY ID"),
      {category});
  if (!accounts)
    return false;
  for (const QVariantList &a : accounts->values) {
    Row row = newRow();
    row[0] = a.at(0).toString();
    const QString code = a.at(1).toString();
    const QString start = dayText(a.at(8));
    // Opening items: the account's rows before its own start date.
    const auto sums = db_.select(
        QStringLiteral(
            "SELECT 所属窗体, SUM(借方金额), SUM(贷方金额) FROM 出纳凭证 WHERE 账户代码=? AND %1<? "
            "AND 所属窗体 IN ('银行日记账','银行对账单') GROUP BY 所属窗体")
            .arg(kDay),
        {code, start});
    if (!sums)
      return false;
    double bankIn = 0, bankOut = 0, entIn = 0, entOut = 0;
    for (const QVariantList &s : sums->values) {
      if (s.at(0).toString() == kStatement) {
        bankIn = num(s.at(2));
        bankOut = num(s.at(1));
      } else {
        entIn = num(s.at(1));
        entOut = num(s.at(2));
      }
    }
    const double journal = cents(a.at(6)), statement = cents(a.at(7));
    set(row, QStringLiteral("账户代码"), code);
    set(row, QStringLiteral("账户名称"), a.at(2).toString());
    set(row, QStringLiteral("币别"), a.at(3).toString());
    set(row, QStringLiteral("开户银行"), a.at(4).toString());
    set(row, QStringLiteral("银行账号"), a.at(5).toString());
    set(row, QStringLiteral("日记账启用期初余额"), a.at(6).isNull() ? QString() : amountText(journal));
    set(row, QStringLiteral("对账单启用期初余额"), a.at(7).isNull() ? QString() : amountText(statement));
    set(row, QStringLiteral("银收企未收"), amountOrEmpty(bankIn));
    set(row, QStringLiteral("银付企未付"), amountOrEmpty(bankOut));
    set(row, QStringLiteral("企收银未收"), amountOrEmpty(entIn));
    set(row, QStringLiteral("企付银未付"), amountOrEmpty(entOut));
    set(row, QStringLiteral("日记账调整后余额"), amountText(journal + bankIn - bankOut));
    set(row, QStringLiteral("对账单调整后余额"), amountText(statement + entIn - entOut));
    set(row, QStringLiteral("启用日期"), start);
    set(row, QStringLiteral("启用"), a.at(9).toString());
    rows_ << row;
  }
  redColumn_ = 16;
  return true;
}

bool AccountBooks::loadOpeningItems() {
  const bool bank = caption == QStringLiteral("银行期初未达账");
  const QString start =
      dayText(db_.scalar(QStringLiteral("SELECT 启用日期 FROM 账户管理 WHERE 账户代码=?"), {params.MyAcc}));
  const auto rows = fetchRows(db_, params.MyAcc, QStringLiteral("AND 所属窗体=? AND %1<?").arg(kDay),
                              {bank ? kBank : kStatement, start});
  if (!rows)
    return false;
  for (const CashRow &r : *rows) {
    Row row = newRow();
    row[0] = QString::number(r.id);
    set(row, QStringLiteral("审核"), r.audit);
    set(row, QStringLiteral("过账"), r.posted);
    set(row, QStringLiteral("日期"), iso(r.date));
    set(row, QStringLiteral("凭证字号"), voucherText(r.word, r.no));
    set(row, QStringLiteral("摘要"), r.summary);
    set(row, QStringLiteral("结算方式"), r.method);
    set(row, QStringLiteral("结算号"), r.methodNo);
    set(row, QStringLiteral("借方"), amountOrEmpty(r.debit));
    set(row, QStringLiteral("贷方"), amountOrEmpty(r.credit));
    set(row, QStringLiteral("制单人"), r.maker);
    set(row, QStringLiteral("勾对"), r.ticked);
    rows_ << row;
  }
  redColumn_ = 2;
  return true;
}

// ---- Journals -------------------------------------------------------------

bool AccountBooks::loadJournal() {
  const bool cash = caption == kCash;
  const QDate begin = bookDate(params.BeginDate), end = bookDate(params.EndDate);
  const auto account = db_.select(
      QStringLiteral("SELECT 日记账启用期初余额, 对账单启用期初余额 FROM 账户管理 WHERE 账户代码=?"),
      {params.MyAcc});
  if (!account)
    return false;
  // Rows counted into the opening figure.
  QString where = QStringLiteral("AND 所属窗体=? AND %1<?").arg(kDay);
  QVariantList args = {caption, iso(begin)};
  if (!cash) {
    where += QStringLiteral(" AND %1>=?").arg(kDay);
    args << iso(startDay());
  }
  const auto before = fetchRows(db_, params.MyAcc, where, args);
  // The rows of the range: the cash journal takes every row of the account.
  const auto inRange =
      fetchRows(db_, params.MyAcc,
                (cash ? QString() : QStringLiteral("AND 所属窗体=? ")) +
                    QStringLiteral("AND %1>=? AND %1<=?").arg(kDay),
                cash ? QVariantList{iso(begin), iso(end)} : QVariantList{caption, iso(begin), iso(end)});
  if (!before || !inRange)
    return false;

  struct Line {
    QDate date;
    int kind;
    QString voucher;
    double debit, credit;
    qint64 id;
    QString audit, posted;
    Row row;
  };
  QList<Line> lines;
  auto line = [&](const QDate &date, int kind, const QString &summary) {
    Line l{date, kind, QString(), 0, 0, -1, QString(), QString(), newRow()};
    l.row[0] = QStringLiteral("-1");
    set(l.row, QStringLiteral("日期"), iso(date));
    set(l.row, QStringLiteral("摘要"), summary);
    return l;
  };

  if (!account->isEmpty()) {
    double opening = cash || caption == kBank ? cents(account->value(0, 0)) : -cents(account->value(0, 1));
    for (const CashRow &r : *before)
      opening += r.debit - r.credit;
    Line l = line(begin, 0, begin.day() == 1 ? QStringLiteral("年初余额") : QStringLiteral("期初余额"));
    set(l.row, QStringLiteral("借贷方向"), directionOf(opening));
    set(l.row, QStringLiteral("余额"), isZero(opening) ? QString() : amountText(std::fabs(opening)));
    lines << l;
  }
  const bool details = params.c1 == QStringLiteral("TRUE"), days = params.C2 == QStringLiteral("TRUE"),
             periods = params.C3 == QStringLiteral("TRUE"), years = params.C4 == QStringLiteral("TRUE");
  QMap<QDate, std::pair<double, double>> daySums;
  QMap<int, std::pair<double, double>> periodSums;
  for (const CashRow &r : *inRange) {
    auto &d = daySums[r.date];
    d.first += r.debit;
    d.second += r.credit;
    auto &p = periodSums[r.period];
    p.first += r.debit;
    p.second += r.credit;
    if (!details)
      continue;
    Line l{r.date, 1, voucherText(r.word, r.no), r.debit, r.credit, r.id, r.audit, r.posted, newRow()};
    if (!cash && caption == kStatement)
      l.voucher = r.word.isNull() || r.no.isNull() ? QString()
                                                   : r.word.toString() + QStringLiteral(" - ") + strOf(r.no);
    l.row[0] = QString::number(r.id);
    set(l.row, QStringLiteral("审核"), r.audit);
    set(l.row, QStringLiteral("过账"), r.posted);
    set(l.row, QStringLiteral("勾对"), r.ticked);
    set(l.row, QStringLiteral("日期"), iso(r.date));
    if (caption != kStatement)
      set(l.row, QStringLiteral("凭证字号"), l.voucher);
    set(l.row, QStringLiteral("摘要"), r.summary);
    set(l.row, QStringLiteral("结算方式"), r.method);
    set(l.row, QStringLiteral("结算号"), r.methodNo);
    set(l.row, QStringLiteral("借方金额"), amountOrEmpty(r.debit));
    set(l.row, QStringLiteral("贷方金额"), amountOrEmpty(r.credit));
    set(l.row, QStringLiteral("制单人"), r.maker);
    set(l.row, QStringLiteral("备注"), r.remark);
    lines << l;
  }
  auto total = [&](const QDate &date, int kind, const QString &summary, double debit, double credit,
                   bool keepZero) {
    Line l = line(date, kind, summary);
    l.debit = debit;
    l.credit = credit;
    set(l.row, QStringLiteral("借方金额"), keepZero ? amountText(debit) : amountOrEmpty(debit));
    set(l.row, QStringLiteral("贷方金额"), keepZero ? amountText(credit) : amountOrEmpty(credit));
    lines << l;
  };
  if (days)
    for (auto it = daySums.begin(); it != daySums.end(); ++it)
      total(it.key(), 2, QStringLiteral("本日合计"), it->first, it->second, false);
  if (periods)
    for (auto it = periodSums.begin(); it != periodSums.end(); ++it)
      total(periodEnd(it.key()), 3, QStringLiteral("本期合计"), it->first, it->second, false);
  if (years) {
    // Year to date: from January of the period's own year (a range that
    // runs into the next year starts again at its January).
    for (auto it = periodSums.begin(); it != periodSums.end(); ++it) {
      double debit = 0, credit = 0;
      for (auto p = periodSums.begin(); p != periodSums.end(); ++p)
        if (p.key() / 100 == it.key() / 100 && p.key() <= it.key()) {
          debit += p->first;
          credit += p->second;
        }
      total(periodEnd(it.key()), 4, QStringLiteral("本年累计"), debit, credit, true);
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [&](const Line &a, const Line &b) {
    if (a.date != b.date)
      return a.date < b.date;
    if (a.kind != b.kind)
      return a.kind < b.kind;
    if (a.voucher != b.voucher)
      return a.voucher < b.voucher;
    if (a.debit != b.debit)
      return a.debit < b.debit;
    if (a.credit != b.credit)
      return a.credit < b.credit;
    if (a.id != b.id)
      return a.id < b.id;
    if (a.audit != b.audit)
      return a.audit < b.audit;
    return a.posted < b.posted;
  });
  for (const Line &l : lines)
    rows_ << l.row;

  // The running balance over the rows below the opening row.
  const int sumCol = columnOf(QStringLiteral("摘要")), dCol = columnOf(QStringLiteral("借方金额")),
            cCol = columnOf(QStringLiteral("贷方金额")), dirCol = columnOf(QStringLiteral("借贷方向")),
            balCol = columnOf(QStringLiteral("余额"));
  if (dirCol && balCol) {
    for (int i = 1; i < rows_.size(); ++i) {
      Row &row = rows_[i];
      const Row &above = rows_.at(i - 1);
      // Total rows (ID -1) repeat the balance above; a journal row whose own
      // 摘要 happens to read "本日合计" still moves the balance.
      const QString s = sumCol ? row.at(sumCol - 1) : QString();
      if (row.at(0) == QStringLiteral("-1") &&
          (s == QStringLiteral("本日合计") || s == QStringLiteral("本期合计") ||
           s == QStringLiteral("本年累计"))) {
        row[dirCol - 1] = above.at(dirCol - 1);
        row[balCol - 1] = above.at(balCol - 1);
        continue;
      }
      const double debit = dCol ? parseNumber(row.at(dCol - 1)).value_or(0) : 0;
      const double credit = cCol ? parseNumber(row.at(cCol - 1)).value_or(0) : 0;
      const double prev = parseNumber(above.at(balCol - 1)).value_or(0);
      const QString dir = above.at(dirCol - 1);
      const int sign = dir == QStringLiteral("借") ? 1 : dir == QStringLiteral("贷") ? -1 : 0;
      const double balance = prev * sign + debit - credit;
      row[dirCol - 1] = directionOf(balance);
      row[balCol - 1] = amountText(std::fabs(balance));
    }
    spans_ << HeaderSpan{dirCol, 2, QStringLiteral("余额")};
  }
  if (caption != kCash)
    redColumn_ = 2;
  return true;
}

// ---- Daily and monthly reports --------------------------------------------

bool AccountBooks::loadDailyReport() {
  const bool cashReport = caption == QStringLiteral("现金日报表");
  const bool statement = caption == QStringLiteral("银行对账日报表");
  const QDate day = bookDate(params.BeginDate);
  const auto accounts = db_.select(
      QStringLiteral(
          "SELECT ID, 账户代码, 账户名称, 开户银行, 银行账号, 日记账启用期初余额, 对账单启用期初余额 "
          "FROM 账户管理 WHERE 启用='√' AND 账户类别=? ORDER BY ID"),
      {cashReport ? QStringLiteral("现金") : QStringLiteral("银行存款")});
  if (!accounts)
    return false;
  const QDate start = startDay();
  for (const QVariantList &a : accounts->values) {
    QString where = QStringLiteral("AND %1<=?").arg(kDay);
    QVariantList args = {iso(day)};
    if (!cashReport) {
      where += QStringLiteral(" AND 所属窗体=? AND %1>=?").arg(kDay);
      args << (statement ? kStatement : kBank) << iso(start);
    }
    const auto rows = fetchRows(db_, a.at(1).toString(), where, args);
    if (!rows)
      return false;
    const Movement m = movementOf(*rows, day, statement ? -cents(a.at(6)) : cents(a.at(5)));
    Row row = newRow();
    row[0] = a.at(0).toString();
    set(row, QStringLiteral("账户代码"), a.at(1).toString());
    set(row, QStringLiteral("账户名称"), a.at(2).toString());
    set(row, QStringLiteral("开户银行"), a.at(3).toString());
    set(row, QStringLiteral("银行账号"), a.at(4).toString());
    setMovement(row,
                {QStringLiteral("上日余额"), QStringLiteral("本日借方"), QStringLiteral("本日贷方"),
                 QStringLiteral("本日余额")},
                m.opening, m.debit, m.credit, m.debits, m.credits);
    rows_ << row;
  }
  const int first = columnOf(QStringLiteral("借贷方向1")), second = columnOf(QStringLiteral("借贷方向2"));
  if (first)
    spans_ << HeaderSpan{first, 2, QStringLiteral("上日余额")};
  if (second)
    spans_ << HeaderSpan{second, 2, QStringLiteral("本日余额")};
  return true;
}

bool AccountBooks::loadMonthlyReport() {
  const QDate b = bookDate(params.BeginDate), e = bookDate(params.EndDate);
  const QDate first(b.year(), b.month(), 1);
  const QDate last = monthEnd(e);
  const auto accounts = db_.select(
      QStringLiteral("SELECT 账户代码, 账户名称, 日记账启用期初余额 FROM 账户管理 WHERE 启用='√' AND "
                     "账户代码>=? AND 账户代码<=? ORDER BY 账户代码"),
      {params.MyAcc, params.MyAcc2});
  if (!accounts)
    return false;
  for (const QVariantList &a : accounts->values) {
    const auto rows =
        fetchRows(db_, a.at(0).toString(), QStringLiteral("AND 所属窗体<>'银行对账单' AND %1<=?").arg(kDay),
                  {iso(last)});
    if (!rows)
      return false;
    const Movement m = movementOf(*rows, first, cents(a.at(2)));
    Row row = newRow();
    row[0] = QStringLiteral("0");
    set(row, QStringLiteral("账户代码"), a.at(0).toString());
    set(row, QStringLiteral("账户名称"), a.at(1).toString());
    setMovement(row,
                {QStringLiteral("期初余额"), QStringLiteral("本期借方"), QStringLiteral("本期贷方"),
                 QStringLiteral("期末余额")},
                m.opening, m.debit, m.credit, m.debits, m.credits);
    rows_ << row;
  }
  const int c1 = columnOf(QStringLiteral("借贷方向1")), c2 = columnOf(QStringLiteral("借贷方向2"));
  if (c1)
    spans_ << HeaderSpan{c1, 2, QStringLiteral("期初余额")};
  if (c2)
    spans_ << HeaderSpan{c2, 2, QStringLiteral("期末余额")};
  return true;
}

// ---- Balance-adjustment statement -----------------------------------------

bool AccountBooks::loadAdjustment() {
  const QDate day = bookDate(params.BeginDate);
  const QDate start = startDay();
  const auto account = db_.select(
      QStringLiteral("SELECT 日记账启用期初余额, 对账单启用期初余额 FROM 账户管理 WHERE 账户代码=?"),
      {params.MyAcc});
  const auto rows = fetchRows(
      db_, params.MyAcc, QStringLiteral("AND 所属窗体 IN ('银行日记账','银行对账单') AND %1<=?").arg(kDay),
      {iso(day)});
  if (!account || !rows)
    return false;
  const double journalOpening = account->isEmpty() ? 0 : cents(account->value(0, 0));
  const double statementOpening = account->isEmpty() ? 0 : cents(account->value(0, 1));
  // Both balances in the company's terms: the statement's is the bank's
  // view turned round, signed, so that an overdrawn account reads negative
  // and the adjusted balances stay comparable.
  double journal = journalOpening, bank = statementOpening;
  double entAdd = 0, entDeduct = 0, bankAdd = 0, bankDeduct = 0;
  QList<const CashRow *> entAdds, entDeducts, bankAdds, bankDeducts;
  for (const CashRow &r : *rows) {
    const bool isJournal = r.window == kBank;
    if (r.date >= start) {
      if (isJournal)
        journal += r.debit - r.credit;
      else
        bank += r.credit - r.debit;
    }
    if (!r.ticked.isEmpty())
      continue;
    if (isJournal) {
      bankAdd += r.debit;
      bankDeduct += r.credit;
      if (!r.debitEmpty)
        bankAdds << &r;
      if (!r.creditEmpty)
        bankDeducts << &r;
    } else {
      entAdd += r.credit;
      entDeduct += r.debit;
      if (!r.creditEmpty)
        entAdds << &r;
      if (!r.debitEmpty)
        entDeducts << &r;
    }
  }
  auto summary = [&](const QString &ent, double entAmount, const QString &bankItem, double bankAmount) {
    Row row = newRow();
    row[0] = QStringLiteral("0");
    set(row, QStringLiteral("企业项目"), ent);
    set(row, QStringLiteral("企业金额"), amountText(entAmount));
    set(row, QStringLiteral("银行项目"), bankItem);
    set(row, QStringLiteral("银行金额"), amountText(bankAmount));
    rows_ << row;
  };
  const QString entAddRow = QStringLiteral("加：银行已收企业未收"),
                entDeductRow = QStringLiteral("减：银行已付企业未付");
  const QString bankAddRow = QStringLiteral("加：企业已收银行未收"),
                bankDeductRow = QStringLiteral("减：企业已付银行未付");
  summary(QStringLiteral("银行日记账余额"), journal, QStringLiteral("银行对账单余额"), bank);
  summary(entAddRow, entAdd, bankAddRow, bankAdd);
  summary(entDeductRow, entDeduct, bankDeductRow, bankDeduct);
  summary(QStringLiteral("日记账调整后余额"), journal + entAdd - entDeduct,
          QStringLiteral("对账单调整后余额"), bank + bankAdd - bankDeduct);

  headerRows_ = 2;
  spans_ << HeaderSpan{2, 5, QStringLiteral("企业未达账")} << HeaderSpan{7, 6, QStringLiteral("银行未达账")};
  summaryColumn_ = 2;
  if (params.c1 != QStringLiteral("TRUE") || columnCount() < 12)
    return true;

  auto find = [&](int col, const QString &text) {
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_.at(i).at(col - 1) == text)
        return i;
    return -1;
  };
  auto fillEnterprise = [&](Row &row, const CashRow &r, double amount) {
    set(row, QStringLiteral("企业项目"), r.summary);
    set(row, QStringLiteral("企业日期"), iso(r.date));
    set(row, QStringLiteral("企业结算方式"), r.method);
    set(row, QStringLiteral("企业结算号"), r.methodNo);
    set(row, QStringLiteral("企业金额"), amountText(amount));
  };
  auto fillBank = [&](Row &row, const CashRow &r, double amount) {
    set(row, QStringLiteral("银行项目"), r.summary);
    set(row, QStringLiteral("银行日期"), iso(r.date));
    set(row, QStringLiteral("银行凭证字号"), voucherText(r.word, r.no));
    set(row, QStringLiteral("银行结算方式"), r.method);
    set(row, QStringLiteral("银行结算号"), r.methodNo);
    set(row, QStringLiteral("银行金额"), amountText(amount));
  };
  // Enterprise items go just above their total row; bank items fill the
  // rows beside them first and get rows of their own above their total.
  for (const CashRow *r : entAdds) {
    Row row = newRow();
    fillEnterprise(row, *r, r->credit);
    rows_.insert(find(2, entAddRow), row);
  }
  int at = 1;
  for (const CashRow *r : bankAdds) {
    if (rows_.at(at).at(6) == bankAddRow)
      rows_.insert(at, newRow());
    fillBank(rows_[at], *r, r->debit);
    ++at;
  }
  for (const CashRow *r : entDeducts) {
    Row row = newRow();
    fillEnterprise(row, *r, r->debit);
    rows_.insert(find(2, entDeductRow), row);
  }
  at = find(7, bankAddRow) + 1;
  for (const CashRow *r : bankDeducts) {
    if (rows_.at(at).at(6) == bankDeductRow)
      rows_.insert(at, newRow());
    fillBank(rows_[at], *r, r->credit);
    ++at;
  }
  return true;
}

// ---- Long-outstanding items -----------------------------------------------

bool AccountBooks::loadLongOutstanding() {
  const QDate day = bookDate(params.BeginDate);
  bool ok = false;
  const int days = params.EndDate.trimmed().toInt(&ok);
  const QDate cutOff = day.addDays(-(ok ? days : 0));
  const auto rows = fetchRows(
      db_, params.MyAcc, QStringLiteral("AND 所属窗体=? AND (勾对 IS NULL OR 勾对='') AND %1<?").arg(kDay),
      {params.c1 == QStringLiteral("True") ? kBank : kStatement, iso(cutOff)});
  if (!rows)
    return false;
  for (const CashRow &r : *rows) {
    Row row = newRow();
    row[0] = QStringLiteral("0");
    set(row, QStringLiteral("日期"), iso(r.date));
    set(row, QStringLiteral("摘要"), r.summary);
    set(row, QStringLiteral("结算方式"), r.method);
    set(row, QStringLiteral("结算号"), r.methodNo);
    set(row, QStringLiteral("借方"), amountOrEmpty(r.debit));
    set(row, QStringLiteral("贷方"), amountOrEmpty(r.credit));
    set(row, QStringLiteral("制单人"), r.maker);
    rows_ << row;
  }
  return true;
}

// ---- Column widths, printing and export ----------------------------------

bool AccountBooks::setColumnWidth(int gridColumn, double twips) {
  if (gridColumn < 2 || gridColumn > columnCount())
    return false;
  columns_[gridColumn - 1].widthTwips = twips;
  return db_.exec(QStringLiteral("UPDATE 列属性 SET 列宽=? WHERE 所属窗体=? AND 列名=?"),
                  {twips / 15.0, loaded_, column(gridColumn).name});
}

workbook::ExportTable AccountBooks::exportSheet() const {
  workbook::ExportTable sheet;
  QList<int> shown;
  for (int c = 2; c <= columnCount(); ++c)
    if (columnShown(c))
      shown << c;
  sheet.setHeaderRows(headerRows_, true);
  for (int i = 0; i < shown.size(); ++i) {
    const int c = shown.at(i);
    sheet.setColumnWidth(i, std::floor(column(c).widthTwips / 126));
    sheet.setText(0, i, upperHeader(c));
    if (headerRows_ == 2) {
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
    const int first = int(shown.indexOf(s.first));
    if (first < 0)
      continue;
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
    engine.DrawColHeader(upperHeader(c), float(column(c).widthTwips), 0);
    for (int r = 0; r < rowCount(); ++r)
      engine.DrawCell(text(r, c), r, c - 2, alignment(c), 0);
  }
  ReportPageSetup::PrintSet(engine, printer, db_);
  return true;
}

namespace {

const QString kTick = QStringLiteral("√");
const QString kAccounts = QStringLiteral("出纳初始数据");

QString quoted(const QString &code) {
  return QLatin1Char('"') + code + QLatin1Char('"');
}

bool askOk(const QString &text) {
  return UiService::instance().messageBox(text, MsgButtons::OkCancel, MsgIcon::Question) == MsgAnswer::Ok;
}

// The column and value a mark command writes.
std::optional<std::pair<QString, QString>> markOf(const QString &command) {
  if (command == QStringLiteral("审核"))
    return std::make_pair(QStringLiteral("审核"), kTick);
  if (command == QStringLiteral("过账"))
    return std::make_pair(QStringLiteral("过账"), kTick);
  if (command == QStringLiteral("反审核"))
    return std::make_pair(QStringLiteral("审核"), QString());
  if (command == QStringLiteral("反过账"))
    return std::make_pair(QStringLiteral("过账"), QString());
  return std::nullopt;
}

} // namespace

QString AccountBooks::accountCode(int row) const {
  return text(row, 2).remove(QLatin1Char(' '));
}

bool AccountBooks::mayChange(int row, bool forDelete) {
  if (row < 0 || row >= rowCount())
    return false;
  if (caption == kAccounts) {
    if (text(row, columnOf(QStringLiteral("启用"))) == kTick) {
      ui::warn(forDelete ? QStringLiteral("账户已启用，不能删除！")
                         : QStringLiteral("账户已启用，不能修改！"));
      return false;
    }
    return true;
  }
  if (rowId(row) <= 0)
    return false;
  if (text(row, 2) == kTick) {
    ui::warn(forDelete ? QStringLiteral("凭证已审核，不能删除！") : QStringLiteral("凭证已审核，不能修改！"));
    return false;
  }
  return true;
}

bool AccountBooks::deleteRow(int row) {
  if (!mayChange(row, true))
    return false;
  const qint64 id = rowId(row);
  if (caption == kAccounts) {
    if (!askOk(QStringLiteral("确定删除账户代码为") + quoted(accountCode(row)) +
               QStringLiteral("的账户吗？")))
      return false;
    // The statement holds the guard too: an account enabled meanwhile stays.
    if (!db_.exec(QStringLiteral("DELETE FROM 账户管理 WHERE ID=? AND IFNULL(启用,'')<>'√'"), {id})) {
      ui::error(QStringLiteral("删除失败：") + db_.lastError());
      return false;
    }
    return true;
  }
  if (!askOk(QStringLiteral("确定删除该记录吗？")))
    return false;
  // An audited row is never deleted, whatever the grid showed.
  if (!db_.exec(QStringLiteral("DELETE FROM 出纳凭证 WHERE ID=? AND IFNULL(审核,'')<>'√'"), {id})) {
    ui::error(QStringLiteral("删除失败：") + db_.lastError());
    return false;
  }
  // Audited since the book was read (or in the statement, whose grid shows
  // no 审核): the row stays, and the user is told so.
  if (db_.changes() == 0 &&
      db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE ID=?"), {id}).toInt() > 0) {
    ui::warn(QStringLiteral("凭证已审核，不能删除！"));
    return false;
  }
  return true;
}

bool AccountBooks::enableAccount(int row) {
  if (caption != kAccounts || row < 0 || row >= rowCount())
    return false;
  const int enabled = columnOf(QStringLiteral("启用"));
  const QString code = accountCode(row);
  if (text(row, enabled) == kTick) {
    ui::info(QStringLiteral("账户代码") + quoted(code) + QStringLiteral("已启用！"));
    return false;
  }
  if (category == QStringLiteral("银行存款")) {
    const auto journal = parseNumber(text(row, columnOf(QStringLiteral("日记账调整后余额"))));
    const auto statement = parseNumber(text(row, columnOf(QStringLiteral("对账单调整后余额"))));
    if (journal && statement && std::fabs(*journal - *statement) >= 0.005) {
      ui::warn(QStringLiteral("日记账和对账单调整后余额不平衡，不能启用！"));
      return false;
    }
  }
  if (!db_.exec(QStringLiteral("UPDATE 账户管理 SET 启用='√' WHERE ID=?"), {rowId(row)})) {
    ui::error(QStringLiteral("启用失败：") + db_.lastError());
    return false;
  }
  rows_[row][enabled - 1] = kTick;
  ui::info(QStringLiteral("启用成功！"));
  return true;
}

bool AccountBooks::disableAccount(int row) {
  if (caption != kAccounts || row < 0 || row >= rowCount())
    return false;
  const int enabled = columnOf(QStringLiteral("启用"));
  const QString code = accountCode(row);
  if (text(row, enabled).isEmpty()) {
    ui::info(QStringLiteral("账户代码") + quoted(code) + QStringLiteral("尚未启用！"));
    return false;
  }
  if (!askOk(QStringLiteral("确定停用账户代码") + quoted(code) + QStringLiteral("吗？")))
    return false;
  if (!db_.exec(QStringLiteral("UPDATE 账户管理 SET 启用='' WHERE ID=?"), {rowId(row)})) {
    ui::error(QStringLiteral("停用失败：") + db_.lastError());
    return false;
  }
  rows_[row][enabled - 1].clear();
  ui::info(QStringLiteral("停用成功！"));
  return true;
}

bool AccountBooks::markRow(int row, const QString &command) {
  const auto mark = markOf(command);
  if (!mark || row < 0 || row >= rowCount() || rowId(row) <= 0)
    return false;
  // The column name comes from the fixed table above, never from input.
  if (!db_.exec(QStringLiteral("UPDATE 出纳凭证 SET %1=? WHERE ID=?").arg(mark->first),
                {mark->second, rowId(row)}))
    return false;
  if (caption == kCash || caption == kBank)
    if (const int c = columnOf(mark->first))
      rows_[row][c - 1] = mark->second;
  return true;
}

bool AccountBooks::markAll(const QString &command) {
  if (!markOf(command))
    return false;
  // All rows shown or none.
  db::Transaction tx(db_);
  if (!tx.isActive())
    return false;
  const QList<Row> before = rows_;
  for (int r = 0; r < rowCount(); ++r) {
    if (rowId(r) <= 0)
      continue;
    if (!markRow(r, command)) {
      rows_ = before;
      ui::error(QStringLiteral("操作失败：") + db_.lastError());
      return false;
    }
  }
  if (!tx.commit()) {
    rows_ = before;
    ui::error(QStringLiteral("操作失败：") + db_.lastError());
    return false;
  }
  return true;
}

} // namespace tq::cashier
