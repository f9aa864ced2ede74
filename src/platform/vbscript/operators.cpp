/*
 * Evaluates the script language's operators on values whose types are known only at run time.
 * binaryGeneral() settles Is and Concat first, as these treat objects and Null by rules of their
 * own, then replaces objects by their default values and passes the operands on to comparison,
 * bitwise logic or arithmetic. Arithmetic ranks both operand types, computes in 64-bit integers,
 * raw currency or doubles, and then fits the result to a type that can hold it. No state is kept
 * between calls, and errors leave through raise().
 */
#include "platform/vbscript/operators.h"

#include "platform/vbscript/script_error.h"

#include <cmath>

namespace tq::vbscript {

namespace {

// Rank of a numeric result type; the wider operand decides.
enum Rank { RByte = 1, RInteger, RLong, RSingle, RCurrency, RDouble, RDate };

// Empty and Boolean count as Integer and a text counts as Double, so a text operand makes the
// result a Double unless the other side is a Date.
Rank rankOf(const Value &v) {
  switch (v.type()) {
  case Value::Byte:
    return RByte;
  case Value::Empty:
  case Value::Boolean:
  case Value::Integer:
    return RInteger;
  case Value::Long:
    return RLong;
  case Value::Single:
    return RSingle;
  case Value::Currency:
    return RCurrency;
  case Value::Date:
    return RDate;
  case Value::String:
    return RDouble;
  case Value::Array:
    raise(kErrTypeMismatch);
  default:
    return RDouble;
  }
}

bool isWhole(Value::Type t) {
  return t == Value::Integer || t == Value::Long;
}

// Starts at the rank's own type and widens until the result fits: Bytes 200 + 100 give the Integer
// 300, Integers 200 * 200 give the Long 40000, and anything beyond a Long becomes a Double.
inline Value fitInteger(qint64 r, Rank rank) {
  if (rank == RByte && r >= 0 && r <= 255)
    return Value::byte(int(r));
  if (rank <= RInteger && r >= -32768 && r <= 32767)
    return Value::integer(int(r));
  if (r >= -2147483648LL && r <= 2147483647LL)
    return Value(int(r));
  return Value(double(r));
}

Value fitDouble(double d, Rank rank) {
  if (!std::isfinite(d))
    raise(kErrOverflow);
  switch (rank) {
  case RSingle:
    // A result too large for a Single stays a Double instead of raising an overflow.
    if (std::fabs(d) <= 3.402823466e38)
      return Value::single(d);
    return Value(d);
  case RCurrency:
    return Value::currencyFromDouble(d);
  case RDate:
    return Value::date(d);
  default:
    return Value(d);
  }
}

// +, - or * (any other operator multiplies) in the type the ranks chose.
template <typename T> T addSubMul(BinOp op, T x, T y) {
  return op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
}

Value arith(BinOp op, const Value &a, const Value &b) {
  Rank rank = std::max(rankOf(a), rankOf(b));
  // A Date plus or minus a number stays a Date, but the difference of two Dates is a plain number,
  // and so is any product with a Date.
  if (rank == RDate) {
    if (op == BinOp::Sub && a.type() == Value::Date && b.type() == Value::Date)
      rank = RDouble;
    else if (op == BinOp::Mul)
      rank = RDouble;
  }
  if (rank <= RLong) {
    // Widened first: two Longs may overflow a Long, which fitInteger tells.
    return fitInteger(addSubMul<qint64>(op, a.toLong(), b.toLong()), rank);
  }
  // Sums and differences of two Currency values work on the raw integers, which avoids rounding
  // through a double. Products take the double way below.
  if (rank == RCurrency && a.type() == Value::Currency && b.type() == Value::Currency && op != BinOp::Mul) {
    const qint64 r = op == BinOp::Add ? a.rawCurrency() + b.rawCurrency() : a.rawCurrency() - b.rawCurrency();
    return Value::currency(r);
  }
  return fitDouble(addSubMul(op, a.toDouble(), b.toDouble()), rank);
}

// Operand of a logical operator: -1 (True) or a number; Null stays Null.
bool logicalOperand(const Value &v, qint64 *out, bool *isBool) {
  if (v.isNull())
    return false;
  // isBool is only ever cleared here, so after both operands have passed it is still true only if
  // each was Boolean or Null. The text "true" counts as -1 but clears it, which makes the result a
  // number.
  if (v.type() == Value::Boolean) {
    *out = v.rawBool() ? -1 : 0;
    return true;
  }
  *isBool = false;
  if (v.isString()) {
    if (v.rawString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
      *out = -1;
      return true;
    }
    if (v.rawString().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
      *out = 0;
      return true;
    }
  }
  *out = v.toLong();
  return true;
}

Value logical(BinOp op, const Value &a, const Value &b) {
  qint64 x = 0, y = 0;
  bool isBool = true;
  const bool ha = logicalOperand(a, &x, &isBool);
  const bool hb = logicalOperand(b, &y, &isBool);
  // Gives a Boolean for purely Boolean operands, an Integer when both sides are small types, and a
  // Long otherwise. True And 3 is -1 & 3, the Integer 3.
  auto make = [&](qint64 r) -> Value {
    if (isBool)
      return Value(r != 0);
    const bool small = (a.type() == Value::Integer || a.type() == Value::Boolean || a.type() == Value::Byte ||
                        a.isEmpty() || a.isNull()) &&
                       (b.type() == Value::Integer || b.type() == Value::Boolean || b.type() == Value::Byte ||
                        b.isEmpty() || b.isNull());
    return small ? Value::integer(int(qint16(r))) : Value(int(qint32(r)));
  };
  if (!ha || !hb) {
    // Null's three-valued logic: only a known operand can decide.
    const qint64 known = ha ? x : (hb ? y : 1);
    const bool oneKnown = ha || hb;
    // Zero And anything is 0, and -1 Or anything is -1, so the Null cannot change these. 5 And
    // Null depends on the unknown bits and stays Null.
    if (op == BinOp::And && oneKnown && known == 0)
      return make(0);
    if (op == BinOp::Or && oneKnown && known == -1)
      return make(-1);
    // x Imp y is ~x | y, which is -1 whenever x is 0 or y is -1, whatever the Null side might be.
    if (op == BinOp::Imp && ha && !hb && x == 0)
      return make(-1);
    if (op == BinOp::Imp && hb && !ha && y == -1)
      return make(-1);
    return Value::null();
  }
  switch (op) {
  case BinOp::And:
    return make(x & y);
  case BinOp::Or:
    return make(x | y);
  case BinOp::Xor:
    return make(x ^ y);
  case BinOp::Eqv:
    return make(~(x ^ y));
  // Imp lands here: 5 Imp 3 is ~5 | 3, that is -6 | 3 = -5.
  default:
    return make(~x | y);
  }
}

} // namespace

namespace {
// The operand itself, or an object's default value kept in tmp: values that
// are no object are not copied.
const Value &operand(const Value &v, Value &tmp) {
  // The returned reference may point at v or at tmp, so both must outlive it, and two operands
  // need a tmp each.
  if (!v.isObject())
    return v;
  tmp = plainValue(v);
  return tmp;
}
} // namespace

Value plainValue(const Value &v) {
  if (!v.isObject())
    return v;
  if (!v.object())
    raise(kErrObjectNotSet);
  QVector<Value> none;
  Value r = v.object()->get(QString(), none);
  // The default is followed one step only; a default that is itself an object is refused.
  if (r.isObject())
    raise(kErrTypeMismatch);
  return r;
}

bool compare(const Value &av, const Value &bv, int *result, bool textCompare) {
  if (isWhole(av.type()) && isWhole(bv.type())) {
    *result = av.rawInt() < bv.rawInt() ? -1 : (av.rawInt() > bv.rawInt() ? 1 : 0);
    return true;
  }
  Value ta, tb;
  const Value &a = operand(av, ta);
  const Value &b = operand(bv, tb);
  // Null is tested before arrays, so Null against an array returns false rather than raising.
  // *result is not written then.
  if (a.isNull() || b.isNull())
    return false;
  if (a.isArray() || b.isArray())
    raise(kErrTypeMismatch);
  auto cmpNum = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
  auto cmpStr = [textCompare](const QString &x, const QString &y) {
    const int c = x.compare(y, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  if (a.isString() && b.isString()) {
    *result = cmpStr(a.rawString(), b.rawString());
    return true;
  }
  // r is worked out as number against text and turned round at the end if the text was on the
  // left. For "10" against 9, cmpNum(9, 10) is -1, so the result is 1.
  if (a.isString() || b.isString()) {
    const Value &s = a.isString() ? a : b;
    const Value &n = a.isString() ? b : a;
    int r = 0;
    // Against a text, Empty compares as an empty text and not as zero.
    if (n.isEmpty()) {
      r = cmpStr(QString(), s.rawString());
    } else {
      double d = 0;
      if (Value::parseNumber(s.rawString(), &d))
        r = cmpNum(n.toDouble(), d);
      else
        r = -1; // a number sorts before a text that is no number
    }
    *result = a.isString() ? -r : r;
    return true;
  }
  if (a.type() == Value::Currency && b.type() == Value::Currency) {
    *result = a.rawCurrency() < b.rawCurrency() ? -1 : (a.rawCurrency() > b.rawCurrency() ? 1 : 0);
    return true;
  }
  // A Single against a Double compares at the Single's precision, so that
  // CSng(0.1) = 0.1.
  if ((a.type() == Value::Single && b.type() == Value::Double) ||
      (a.type() == Value::Double && b.type() == Value::Single)) {
    *result = cmpNum(float(a.rawDouble()), float(b.rawDouble()));
    return true;
  }
  *result = cmpNum(a.toDouble(), b.toDouble());
  return true;
}

Value negate(const Value &av) {
  const Value a = plainValue(av);
  switch (a.type()) {
  case Value::Null:
    return a;
  case Value::Empty:
    return Value::integer(0);
  case Value::Boolean:
  case Value::Integer:
  case Value::Byte:
    // Ranked as Integer even for a Byte, whose negative no Byte could hold. The negative of -32768
    // does not fit an Integer and becomes the Long 32768.
    return fitInteger(-qint64(a.toLong()), RInteger);
  case Value::Long:
    return fitInteger(-qint64(a.rawInt()), RLong);
  case Value::Currency:
    return Value::currency(-a.rawCurrency());
  case Value::Single:
    return Value::single(-a.rawDouble());
  case Value::Date:
    return Value::date(-a.rawDouble());
  default:
    return Value(-a.toDouble());
  }
}

Value logicalNot(const Value &av) {
  const Value a = plainValue(av);
  if (a.isNull())
    return a;
  if (a.type() == Value::Boolean)
    return Value(!a.rawBool());
  qint64 x = 0;
  bool isBool = true;
  logicalOperand(a, &x, &isBool);
  if (isBool)
    return Value(x == 0);
  // Not flips every bit, so Not 5 is -6. Small types give an Integer; others, texts included, give
  // a Long.
  if (a.type() == Value::Integer || a.type() == Value::Byte || a.isEmpty())
    return Value::integer(int(qint16(~x)));
  return Value(int(qint32(~x)));
}

Value binaryGeneral(BinOp op, const Value &av, const Value &bv) {
  if (op == BinOp::Is) {
    if (!av.isObject() || !bv.isObject())
      raise(kErrObjectRequired);
    // Two references are the same if their identities match. Unset references both yield nullptr
    // and so count as equal.
    const void *x = av.object() ? av.object()->identity() : nullptr;
    const void *y = bv.object() ? bv.object()->identity() : nullptr;
    return Value(x == y);
  }
  if (op == BinOp::Concat) {
    // Texts are read where they stand; only objects give a value of their own.
    Value ta, tb;
    const Value &a = av.isObject() ? (ta = plainValue(av)) : av;
    const Value &b = bv.isObject() ? (tb = plainValue(bv)) : bv;
    // Only two Nulls give Null; a single Null is turned into text and joined.
    if (a.isNull() && b.isNull())
      return a;
    if (a.isArray() || b.isArray())
      raise(kErrTypeMismatch);
    const QString x = a.isString() ? QString() : a.text();
    const QString y = b.isString() ? QString() : b.text();
    const QString &left = a.isString() ? a.rawString() : x;
    const QString &right = b.isString() ? b.rawString() : y;
    // Checked before joining, so that an oversized text is never built.
    if (left.size() + right.size() > kMaxStringLength)
      raise(kErrStringSpace);
    return Value(left + right);
  }
  Value ta, tb;
  const Value &a = operand(av, ta);
  const Value &b = operand(bv, tb);
  switch (op) {
  case BinOp::Eq:
  case BinOp::Ne:
  case BinOp::Lt:
  case BinOp::Gt:
  case BinOp::Le:
  case BinOp::Ge: {
    int c = 0;
    // textCompare keeps its default here, so the comparison operators tell upper from lower case.
    if (!compare(a, b, &c))
      return Value::null();
    switch (op) {
    case BinOp::Eq:
      return Value(c == 0);
    case BinOp::Ne:
      return Value(c != 0);
    case BinOp::Lt:
      return Value(c < 0);
    case BinOp::Gt:
      return Value(c > 0);
    case BinOp::Le:
      return Value(c <= 0);
    default:
      return Value(c >= 0);
    }
  }
  case BinOp::And:
  case BinOp::Or:
  case BinOp::Xor:
  case BinOp::Eqv:
  case BinOp::Imp:
    return logical(op, a, b);
  default:
    break;
  }
  // Null makes any arithmetic Null. The logical operators had to branch off earlier because a
  // known operand can decide them.
  if (a.isNull() || b.isNull())
    return Value::null();
  switch (op) {
  case BinOp::Add:
    // Plus joins only when both sides are texts: "1" + "2" is "12", while "1" + 2 goes on to
    // arith() and is added as numbers.
    if (a.isString() && b.isString()) {
      if (a.rawString().size() + b.rawString().size() > kMaxStringLength)
        raise(kErrStringSpace);
      return Value(a.rawString() + b.rawString());
    }
    if (a.isEmpty() && b.isEmpty())
      return Value::integer(0);
    if (a.isEmpty() && b.isString())
      return b;
    if (b.isEmpty() && a.isString())
      return a;
    return arith(op, a, b);
  case BinOp::Sub:
  case BinOp::Mul:
    return arith(op, a, b);
  case BinOp::Div: {
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (y == 0)
      raise(x == 0 ? kErrOverflow : kErrDivByZero);
    const Rank rank = std::max(rankOf(a), rankOf(b));
    // Whole operands divide as doubles too, so 7 / 2 is 3.5. Only Currency and Single keep their
    // type; a Date gives a Double.
    return fitDouble(x / y, rank == RCurrency ? RCurrency : (rank == RSingle ? RSingle : RDouble));
  }
  case BinOp::IntDiv:
  case BinOp::Mod: {
    const Rank rank = std::max(rankOf(a), rankOf(b));
    const qint64 x = a.toLong();
    const qint64 y = b.toLong();
    if (y == 0)
      raise(kErrDivByZero);
    const qint64 r = op == BinOp::IntDiv ? x / y : x % y;
    return fitInteger(r, rank <= RInteger ? rank : RLong);
  }
  case BinOp::Pow: {
    const double x = a.toDouble();
    const double y = b.toDouble();
    // A negative base with a fractional exponent has no real result, and zero to a negative power
    // is infinite. Both are raised here as invalid calls, before fitDouble() could report an
    // overflow.
    if (x < 0 && y != std::trunc(y))
      raise(kErrInvalidCall);
    if (x == 0 && y < 0)
      raise(kErrInvalidCall);
    return fitDouble(std::pow(x, y), RDouble);
  }
  default:
    raise(kErrTypeMismatch);
  }
}

} // namespace tq::vbscript
