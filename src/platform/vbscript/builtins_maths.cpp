// The library's arithmetic: signs and rounding, roots, logarithms and
// angles, VBScript's own random numbers, colours.
#include "platform/ui/number_format.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/builtins_internal.h"

#include <bit>
#include <cmath>

namespace tq::vbscript::library {

namespace {

// Keeps the argument's type where it can: a negative whole number or Currency goes to negate, a
// Single or Date stays one, and text or a Double comes back as a Double. Null passes through and
// Empty counts as Integer 0.
Value fnAbs(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  switch (v.type()) {
  case Value::Null:
    return v;
  case Value::Empty:
    return Value::integer(0);
  case Value::Integer:
  case Value::Long:
  case Value::Boolean:
  case Value::Byte:
  case Value::Currency:
    // False is not below zero, so it takes the second branch and becomes Integer 0 instead of
    // staying a Boolean.
    return v.toDouble() < 0 ? negate(v)
                            : (v.type() == Value::Boolean ? Value::integer(v.rawBool() ? 1 : 0) : v);
  case Value::Single:
    return Value::single(std::fabs(v.rawDouble()));
  case Value::Date:
    return Value::date(std::fabs(v.rawDouble()));
  default:
    return Value(std::fabs(v.toDouble()));
  }
}

Value fnSgn(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    raise(kErrInvalidNull);
  const double d = v.toDouble();
  return Value::integer(d > 0 ? 1 : (d < 0 ? -1 : 0));
}

// A Null number is returned before the digits are looked at; a negative digit count is refused
// even for whole numbers, which otherwise come back unchanged.
Value fnRound(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  const int digits = lng(a, 1, 0);
  if (digits < 0)
    raise(kErrInvalidCall);
  if (v.type() == Value::Integer || v.type() == Value::Long || v.type() == Value::Byte)
    return v;
  // Halves go to the even digit on the decimal form, as VBScript's Round:
  // Round(2.5) = 2, Round(0.125, 2) = 0.12, Round(2.675, 2) = 2.68.
  const double d = v.toDouble();
  const std::optional<QString> text =
      roundDecimalText(decimalTextOf(d), std::min(digits, 15), Rounding::HalfEven);
  const double r = text ? text->toDouble() : d;
  switch (v.type()) {
  case Value::Boolean:
    return v;
  case Value::Empty:
    return Value::integer(int(r));
  case Value::Currency:
    return Value::currencyFromDouble(r);
  case Value::Single:
    return Value::single(r);
  default:
    // A negative zero compares equal to 0, so what is left of -0.4 is handed on as plain 0.
    return Value(r == 0 ? 0.0 : r);
  }
}

double num(const Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    raise(kErrInvalidNull);
  return v.toDouble();
}
// Turns an infinite or undefined result into the overflow error: Exp(710) is beyond the largest
// Double and raises.
Value checkedDouble(double d) {
  if (!std::isfinite(d))
    raise(kErrOverflow);
  return Value(d);
}
Value fnSqr(Interpreter &, Args &a) {
  const double d = num(a);
  if (d < 0)
    raise(kErrInvalidCall);
  return Value(std::sqrt(d));
}
Value fnExp(Interpreter &, Args &a) {
  return checkedDouble(std::exp(num(a)));
}
Value fnLog(Interpreter &, Args &a) {
  const double d = num(a);
  if (d <= 0)
    raise(kErrInvalidCall);
  return Value(std::log(d));
}
Value fnSin(Interpreter &, Args &a) {
  return Value(std::sin(num(a)));
}
Value fnCos(Interpreter &, Args &a) {
  return Value(std::cos(num(a)));
}
Value fnTan(Interpreter &, Args &a) {
  return checkedDouble(std::tan(num(a)));
}
Value fnAtn(Interpreter &, Args &a) {
  return Value(std::atan(num(a)));
}

// Rnd and Randomize as VBScript computes them, so that a template that
// seeds them gets VBScript's numbers: a 24-bit linear congruential
// generator; Rnd(n < 0) seeds from n's Single bits, Randomize n changes the
// middle 16 bits of the seed from n's Double bits.
Value fnRnd(Interpreter &in, Args &a) {
  // The seed belongs to the interpreter, so each one runs its own sequence; the reference makes
  // the changes below last between calls.
  quint32 &rndSeed = in.rndSeed;
  const double n = given(a, 0) ? arg(a, 0).toDouble() : 1;
  if (n < 0) {
    const quint32 bits = std::bit_cast<quint32>(float(n));
    // The top byte is added to the low bits before the cut to 24: for -1 the bits 0xBF800000 give
    // 0xBF8000BF, hence the seed 0x8000BF.
    rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
  }
  // Zero skips the step and repeats the last number. The product may wrap at 32 bits, which leaves
  // the low 24 bits right.
  if (n != 0)
    rndSeed = (rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
  return Value::single(rndSeed / 16777216.0);
}
Value fnRandomize(Interpreter &in, Args &a) {
  if (!in.statementCall)
    raise(kErrTypeMismatch); // a statement, not a function
  quint32 &rndSeed = in.rndSeed;
  double n = 0;
  if (given(a, 0)) {
    n = arg(a, 0).toDouble();
  } else {
    // Only this branch reads the clock. The difference is right as long as the table entry of
    // randomize keeps the default step count.
    chargeScriptWork(kClockSteps - Builtin{}.steps);           // the call itself is charged already
    n = float(QTime(0, 0).msecsTo(ui::now().time()) / 1000.0); // Timer, as VBScript seeds
  }
  const quint32 hi = quint32(std::bit_cast<quint64>(n) >> 32);
  // Randomize 1 has the high half 0x3FF00000, so mixed is 0x3FF0. The seed's lowest byte survives,
  // so the sequence also depends on what ran before; calling Rnd with a negative number first
  // makes it repeatable.
  const quint32 mixed = ((hi & 0xFFFF) ^ (hi >> 16)) & 0xFFFF;
  rndSeed = (rndSeed & 0xFF0000FF) | (mixed << 8);
  return Value();
}

// Shared by Int and Fix, which pass floor or trunc as f. Whole numbers and Null are returned
// untouched, Currency, Single and Date keep their type, and a Boolean becomes Integer -1 or 0.
Value rounded(const Value &v, double (*f)(double)) {
  switch (v.type()) {
  case Value::Null:
  case Value::Integer:
  case Value::Long:
  case Value::Byte:
    return v;
  case Value::Empty:
    return Value::integer(0);
  case Value::Boolean:
    return Value::integer(v.rawBool() ? -1 : 0);
  case Value::Currency:
    return Value::currencyFromDouble(f(v.toDouble()));
  case Value::Single:
    return Value::single(f(v.rawDouble()));
  case Value::Date:
    return Value::date(f(v.rawDouble()));
  default:
    return Value(f(v.toDouble()));
  }
}
// Rounds down, so Int(-2.5) is -3 where Fix gives -2.
Value fnInt(Interpreter &, Args &a) {
  return rounded(arg(a, 0), [](double d) { return std::floor(d); });
}
Value fnFix(Interpreter &, Args &a) {
  return rounded(arg(a, 0), [](double d) { return std::trunc(d); });
}

Value fnRgb(Interpreter &, Args &a) {
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const int v = arg(a, i).toLong();
    if (v < 0)
      raise(kErrInvalidCall);
    // Parts above 255 are cut to 255, so one cannot spill into the next: RGB(255, 300, 0) is 255 +
    // 255 * 256 = 65535.
    parts[i] = std::min(v, 255);
  }
  return Value(parts[0] + parts[1] * 256 + parts[2] * 65536);
}

} // namespace

void addMathFunctions(Table &t) {
  const Entries entries = {
      {QStringLiteral("abs"), {fnAbs, 1, 1}},         {QStringLiteral("sgn"), {fnSgn, 1, 1}},
      {QStringLiteral("round"), {fnRound, 1, 2, 50}}, {QStringLiteral("sqr"), {fnSqr, 1, 1}},
      {QStringLiteral("exp"), {fnExp, 1, 1}},         {QStringLiteral("log"), {fnLog, 1, 1}},
      {QStringLiteral("sin"), {fnSin, 1, 1}},         {QStringLiteral("cos"), {fnCos, 1, 1}},
      {QStringLiteral("tan"), {fnTan, 1, 1}},         {QStringLiteral("atn"), {fnAtn, 1, 1}},
      {QStringLiteral("rnd"), {fnRnd, 0, 1}},         {QStringLiteral("randomize"), {fnRandomize, 0, 1}},
      {QStringLiteral("int"), {fnInt, 1, 1}},         {QStringLiteral("fix"), {fnFix, 1, 1}},
      {QStringLiteral("rgb"), {fnRgb, 3, 3}},
  };
  addEach(t, entries);
}

} // namespace tq::vbscript::library
