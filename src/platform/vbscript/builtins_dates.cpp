// The library's dates and times: the clock, parts of a date, date
// arithmetic, serials and formats.
#include "platform/ui/ui_service.h"
#include "platform/vbscript/builtins_internal.h"

#include <QLocale>

#include <cmath>

namespace tq::vbscript::library {

namespace {

// Accepts whatever toDate can convert, not only dates; a value it refuses raises its error from
// here.
QDateTime dt(const Value &v) {
  return Value::serialToDateTime(v.toDate());
}
Value dateOf(const QDate &d, const QTime &t = QTime(0, 0)) {
  return Value::dateTime(QDateTime(d, t));
}

Value fnDate(Interpreter &, Args &) {
  return dateOf(ui::today());
}
Value fnTime(Interpreter &, Args &) {
  // A time is a fraction of a day: 06:00:00 is 21600 / 86400, or 0.25. The time is rebuilt from
  // hour, minute and second so that milliseconds do not get into the result.
  const QTime t = ui::now().time();
  return Value::date(QTime(0, 0).secsTo(QTime(t.hour(), t.minute(), t.second())) / 86400.0);
}
Value fnNow(Interpreter &, Args &) {
  // The clock is read once, so the date and the time belong to the same moment even around
  // midnight. Milliseconds are dropped, as in Time.
  const QDateTime n = ui::now();
  return dateOf(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()));
}

// Seconds since midnight, with hundredths, as a Single.
Value fnTimer(Interpreter &, Args &) {
  const QTime t = ui::now().time();
  // The first division is between whole numbers and cuts the milliseconds down to hundredths:
  // 3723456 becomes 372345 and then 3723.45.
  return Value::single(QTime(0, 0).msecsTo(t) / 10 / 100.0);
}

template <int Part> Value datePartOf(Interpreter &, Args &a) {
  // Part picks the field, from 0 for the year to 5 for the second, and must agree with the rows in
  // addDateFunctions. A Null date gives Null, not an error.
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  const QDateTime d = dt(v);
  switch (Part) {
  case 0:
    return Value::integer(d.date().year());
  case 1:
    return Value::integer(d.date().month());
  case 2:
    return Value::integer(d.date().day());
  case 3:
    return Value::integer(d.time().hour());
  case 4:
    return Value::integer(d.time().minute());
  default:
    return Value::integer(d.time().second());
  }
}

// Weekday with VBScript's numbering: 1 for the first day of the week
// (Sunday unless firstDay says otherwise).
int weekdayOf(const QDate &d, int firstDay) {
  // Checked here as well as in Weekday because DateDiff and DatePart pass on the script's number
  // unchecked. 0 stands for the system's first day, which is taken as Sunday.
  if (firstDay < 0 || firstDay > 7)
    raise(kErrInvalidCall);
  if (firstDay == 0)
    firstDay = 1;
  // Qt counts from Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and the addition
  // makes it 1.
  const int sundayBased = d.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
  // Adding 7 keeps the difference from going negative. For a Sunday in a week that starts on
  // Monday, (1 - 2 + 7) % 7 + 1 gives 7.
  return (sundayBased - firstDay + 7) % 7 + 1;
}

Value fnWeekday(Interpreter &, Args &a) {
  // The first day of the week is checked even when the date is Null.
  const int firstDay = lng(a, 1, 1);
  if (firstDay < 0 || firstDay > 7)
    raise(kErrInvalidCall);
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  return Value::integer(weekdayOf(dt(v).date(), firstDay));
}

Value fnWeekdayName(Interpreter &in, Args &a) {
  static const char16_t *names[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
  static const char *english[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
  const int n = arg(a, 0).toLong();
  const bool abbrev = given(a, 1) && arg(a, 1).toBool();
  int first = lng(a, 2, 1);
  if (first == 0)
    first = 1;
  // Both numbers have to be within 1 to 7 before they are combined, which keeps the index below
  // between 0 and 6.
  if (n < 1 || n > 7 || first < 1 || first > 7)
    raise(kErrInvalidCall);
  // The number counts from the chosen first day, while the name lists start on Sunday. For day 1
  // of a week that starts on Monday (2), (0 + 1) % 7 gives 1, the entry for Monday.
  const int index = (n - 1 + first - 1) % 7;
  if (in.locale == 1033) {
    const QString day = QString::fromLatin1(english[index]);
    return Value(abbrev ? day.left(3) : day);
  }
  const QString day = QString::fromUtf16(names[index]);
  // The Chinese short form is the bare character and the long form puts 星期 before it; English
  // shortens to three letters instead.
  return Value(abbrev ? day : QStringLiteral("星期") + day);
}

Value fnMonthName(Interpreter &in, Args &a) {
  static const char *english[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  static const char16_t *names[] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                    u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
  // A Null in either place raises an error here, before the conversions below.
  refuseNull(a, {0, 1});
  const int n = arg(a, 0).toLong();
  if (n < 1 || n > 12)
    raise(kErrInvalidCall);
  const bool abbrev = given(a, 1) && arg(a, 1).toBool();
  if (in.locale == 1033) {
    const QString name = QString::fromLatin1(english[n - 1]);
    return Value(abbrev ? name.left(3) : name);
  }
  // The Chinese short form is written with digits, so month 3 is 3月 when shortened and 三月 in full.
  return Value(abbrev ? QStringLiteral("%1月").arg(n) : QString::fromUtf16(names[n - 1]));
}

QDateTime addInterval(const QString &interval, double n, const QDateTime &d) {
  const QString i = interval.toLower();
  // No count beyond these keeps a date within the years 100 to 9999 (the
  // most, in seconds, is about 3.2e11); refusing them first keeps the
  // arithmetic below in range.
  if (!(std::fabs(n) < 1e12))
    raise(kErrInvalidCall);
  // The fraction is cut off towards zero: 1.9 counts as 1 and -1.9 as -1.
  const qint64 k = qint64(std::trunc(n));
  const bool calendar = i == QLatin1String("yyyy") || i == QLatin1String("q") || i == QLatin1String("m");
  // Years, quarters and months are passed to Qt as int. This limit keeps the casts below in range,
  // also after the multiplication by 3 for quarters.
  if (calendar && std::abs(k) > 1'000'000)
    raise(kErrInvalidCall);
  if (i == QLatin1String("yyyy"))
    return QDateTime(d.date().addYears(int(k)), d.time());
  if (i == QLatin1String("q"))
    return QDateTime(d.date().addMonths(int(k * 3)), d.time());
  // Qt moves a day the target month lacks to that month's last one: January 31 plus one month is
  // the end of February. Quarters and years behave the same way.
  if (i == QLatin1String("m"))
    return QDateTime(d.date().addMonths(int(k)), d.time());
  // Day of the year, day and weekday all add single days; only "ww" adds weeks.
  if (i == QLatin1String("y") || i == QLatin1String("d") || i == QLatin1String("w"))
    return d.addDays(k);
  if (i == QLatin1String("ww"))
    return d.addDays(k * 7);
  // With a count below 1e12 the product stays under 3.6e15, far within 64 bits.
  if (i == QLatin1String("h"))
    return d.addSecs(k * 3600);
  if (i == QLatin1String("n"))
    return d.addSecs(k * 60);
  if (i == QLatin1String("s"))
    return d.addSecs(k);
  raise(kErrInvalidCall);
}

Value fnDateAdd(Interpreter &, Args &a) {
  // The interval and the count must be there; a Null date gives Null.
  refuseNull(a, {0, 1});
  // The interval text and the count are converted before the date is looked at, so a count that is
  // no number fails even when the date is Null. An unknown interval, however, goes unnoticed with
  // a Null date, as addInterval is then not called.
  const QString interval = str(a, 0);
  const double count = arg(a, 1).toDouble();
  const Value date = arg(a, 2);
  if (date.isNull())
    return date;
  const QDateTime r = addInterval(interval, count, dt(date));
  // Qt reports a date it cannot represent as invalid and does not throw, so it has to be caught
  // here before it is turned into a serial.
  if (!r.isValid())
    raise(kErrInvalidCall);
  return Value::dateTime(r);
}

// Gives the number of whole units up to a serial; DateDiff subtracts two of these, so it counts
// boundaries crossed, and from 10:59 to 11:01 is one hour. The small addition makes up for
// fractions a double cannot hold exactly, which could leave a full hour just under its whole
// number.
qint64 floorDiv(double x, double unit) {
  return qint64(std::floor(x * unit + 1e-9));
}

Value fnDateDiff(Interpreter &, Args &a) {
  // This comes before the interval is examined, so a Null date gives Null even with an unknown
  // interval.
  if (anyNull(a, {1, 2}))
    return Value::null();
  const QString i = str(a, 0).toLower();
  const double s1 = arg(a, 1).toDate();
  const double s2 = arg(a, 2).toDate();
  const QDate d1 = Value::serialToDateTime(s1).date();
  const QDate d2 = Value::serialToDateTime(s2).date();
  qint64 r = 0;
  // Years, quarters and months compare calendar numbers and not elapsed time: from December 31,
  // 2023 to January 1, 2024 each of the three gives 1. For quarters that is 1 * 4 + 0 - 3.
  if (i == QLatin1String("yyyy"))
    r = d2.year() - d1.year();
  else if (i == QLatin1String("q"))
    r = (d2.year() - d1.year()) * 4 + (d2.month() - 1) / 3 - (d1.month() - 1) / 3;
  else if (i == QLatin1String("m"))
    r = (d2.year() - d1.year()) * 12 + d2.month() - d1.month();
  else if (i == QLatin1String("y") || i == QLatin1String("d"))
    r = d1.daysTo(d2);
  else if (i == QLatin1String("w"))
    r = d1.daysTo(d2) / 7;
  else if (i == QLatin1String("ww")) {
    // Counts first days of the week between the two dates.
    const int first = lng(a, 3, 1) == 0 ? 1 : lng(a, 3, 1);
    // Both dates go back to the first day of their week, so the distance is a multiple of 7. From
    // a Saturday to the next day, with weeks starting on Sunday, this gives 7 / 7 = 1, whereas "w"
    // gives 1 / 7 = 0. A first day outside 0 to 7 is refused by weekdayOf.
    const QDate w1 = d1.addDays(-(weekdayOf(d1, first) - 1));
    const QDate w2 = d2.addDays(-(weekdayOf(d2, first) - 1));
    r = w1.daysTo(w2) / 7;
  } else if (i == QLatin1String("h"))
    r = floorDiv(s2, 24) - floorDiv(s1, 24);
  else if (i == QLatin1String("n"))
    r = floorDiv(s2, 1440) - floorDiv(s1, 1440);
  else if (i == QLatin1String("s"))
    r = qint64(std::llround(s2 * 86400)) - qint64(std::llround(s1 * 86400));
  else
    raise(kErrInvalidCall);
  // Seconds outgrow 32 bits after about 68 years; such a result is returned as a double so that it
  // is not cut off.
  if (r < -2147483648LL || r > 2147483647LL)
    return Value(double(r));
  return Value(int(r));
}

Value fnDatePart(Interpreter &, Args &a) {
  if (anyNull(a, {1}))
    return Value::null();
  const QString i = str(a, 0).toLower();
  const QDateTime d = dt(arg(a, 1));
  const int first = lng(a, 2, 1);
  if (i == QLatin1String("yyyy"))
    return Value(d.date().year());
  // Whole-number division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
  if (i == QLatin1String("q"))
    return Value((d.date().month() - 1) / 3 + 1);
  if (i == QLatin1String("m"))
    return Value(d.date().month());
  if (i == QLatin1String("y"))
    return Value(d.date().dayOfYear());
  if (i == QLatin1String("d"))
    return Value(d.date().day());
  if (i == QLatin1String("w"))
    return Value(weekdayOf(d.date(), first));
  if (i == QLatin1String("ww")) {
    // Week 1 is the week of January 1.
    const QDate jan1(d.date().year(), 1, 1);
    // The first week may begin in the year before. January 1, 2024 is a Monday, so with Sunday
    // first the week starts on December 31, and January 7 is 7 / 7 + 1 = week 2.
    const QDate w0 = jan1.addDays(-(weekdayOf(jan1, first == 0 ? 1 : first) - 1));
    return Value(int(w0.daysTo(d.date()) / 7 + 1));
  }
  if (i == QLatin1String("h"))
    return Value(d.time().hour());
  if (i == QLatin1String("n"))
    return Value(d.time().minute());
  if (i == QLatin1String("s"))
    return Value(d.time().second());
  raise(kErrInvalidCall);
}

Value fnDateSerial(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1, 2}))
    raise(kErrInvalidNull);
  int y = arg(a, 0).toInteger();
  const int m = arg(a, 1).toInteger();
  const int d = arg(a, 2).toInteger();
  // Two-digit years are given a century: 29 becomes 2029 and 30 becomes 1930. Negative years and
  // 100 or more stay as they are for the check below.
  if (y >= 0 && y < 30)
    y += 2000;
  else if (y >= 30 && y < 100)
    y += 1900;
  if (y < 100 || y > 9999)
    raise(kErrInvalidCall);
  // Month and day are offsets from January 1, so values out of range carry over. DateSerial(2024,
  // 14, 0) goes 13 months on to February 1, 2025 and one day back to January 31. Months come
  // first, while the day is still 1 and exists in every month.
  const QDate r = QDate(y, 1, 1).addMonths(m - 1).addDays(d - 1);
  if (!r.isValid())
    raise(kErrInvalidCall);
  return dateOf(r);
}

Value fnTimeSerial(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1, 2}))
    raise(kErrInvalidNull);
  // The parts are simply added up in seconds, so they may be negative or beyond 59: one hour and
  // -30 minutes is 1800 seconds, or 00:30.
  const double secs = arg(a, 0).toInteger() * 3600.0 + arg(a, 1).toInteger() * 60.0 + arg(a, 2).toInteger();
  // Rounding down leaves a fraction that is never negative. For -6 hours, days is -1 and frac is
  // 0.75, and the result -1.75 means 18:00 on the day before day zero.
  const double days = std::floor(secs / 86400.0);
  const double frac = (secs - days * 86400.0) / 86400.0;
  // Negative serials keep their time of day as a positive fraction.
  return Value::date(days >= 0 ? days + frac : days - frac);
}

Value fnDateValue(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  // Only the date is kept; dateOf fills in midnight.
  return dateOf(dt(arg(a, 0)).date());
}

Value fnTimeValue(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  const QTime t = dt(arg(a, 0)).time();
  // The day is dropped and the time becomes a fraction of one, counted in whole seconds, so noon
  // gives 0.5.
  return Value::date(QTime(0, 0).secsTo(t) / 86400.0);
}

Value fnFormatDateTime(Interpreter &in, Args &a) {
  // Null is an error here, unlike in DateValue and TimeValue, which return it.
  if (a[0].isNull())
    raise(kErrTypeMismatch);
  const double serial = arg(a, 0).toDate();
  const QDateTime d = Value::serialToDateTime(serial);
  // The numbers are those of vbGeneralDate (0) to vbShortTime (4), and any other is refused. The
  // general format works from the serial itself, the rest from the date and time taken from it.
  // Only the long date depends on the locale: Monday, January 1, 2024 in English, otherwise
  // 2024年1月1日 without leading zeros.
  switch (lng(a, 1, 0)) {
  case 0:
    return Value(Value::dateText(serial));
  case 1:
    if (in.locale == 1033)
      return Value(QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(d.date(), QStringLiteral("dddd, MMMM d, yyyy")));
    return Value(
        QStringLiteral("%1年%2月%3日").arg(d.date().year()).arg(d.date().month()).arg(d.date().day()));
  case 2:
    return Value(d.date().toString(QStringLiteral("yyyy-MM-dd")));
  case 3:
    return Value(d.time().toString(QStringLiteral("HH:mm:ss")));
  case 4:
    return Value(d.time().toString(QStringLiteral("HH:mm")));
  default:
    raise(kErrInvalidCall);
  }
}

} // namespace

void addDateFunctions(Table &t) {
  // The number in datePartOf<...> has to match the case in its switch. The four functions that
  // read the clock, Date, Time, Now and Timer, carry kClockSteps, and a new one of that kind
  // belongs with them.
  const Entries entries = {
      {QStringLiteral("date"), {fnDate, 0, 0, kClockSteps}},
      {QStringLiteral("time"), {fnTime, 0, 0, kClockSteps}},
      {QStringLiteral("now"), {fnNow, 0, 0, kClockSteps}},
      {QStringLiteral("year"), {datePartOf<0>, 1, 1}},
      {QStringLiteral("month"), {datePartOf<1>, 1, 1}},
      {QStringLiteral("day"), {datePartOf<2>, 1, 1}},
      {QStringLiteral("hour"), {datePartOf<3>, 1, 1}},
      {QStringLiteral("minute"), {datePartOf<4>, 1, 1}},
      {QStringLiteral("second"), {datePartOf<5>, 1, 1}},
      {QStringLiteral("weekday"), {fnWeekday, 1, 2}},
      {QStringLiteral("weekdayname"), {fnWeekdayName, 1, 3, 6}},
      {QStringLiteral("monthname"), {fnMonthName, 1, 2, 6}},
      {QStringLiteral("dateadd"), {fnDateAdd, 3, 3}},
      {QStringLiteral("datediff"), {fnDateDiff, 3, 5}},
      {QStringLiteral("datepart"), {fnDatePart, 2, 4, 20}},
      {QStringLiteral("dateserial"), {fnDateSerial, 3, 3}},
      {QStringLiteral("timeserial"), {fnTimeSerial, 3, 3}},
      {QStringLiteral("datevalue"), {fnDateValue, 1, 1, 60}},
      {QStringLiteral("timevalue"), {fnTimeValue, 1, 1, 40}},
      {QStringLiteral("formatdatetime"), {fnFormatDateTime, 1, 2, 100}},
      {QStringLiteral("timer"), {fnTimer, 0, 0, kClockSteps}},
  };
  addEach(t, entries);
}

} // namespace tq::vbscript::library
