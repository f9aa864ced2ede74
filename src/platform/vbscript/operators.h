#pragma once

#include "platform/vbscript/value.h"

namespace tq::vbscript {

// VBScript's operators over Variants, with its type promotion, coercions
// and Null propagation.
enum class BinOp {
  Pow,
  Mul,
  Div,
  IntDiv,
  Mod,
  Add,
  Sub,
  Concat,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Is,
  And,
  Or,
  Xor,
  Eqv,
  Imp
};

Value binaryGeneral(BinOp op, const Value &a, const Value &b);

// Eq, Ne, Lt, Gt, Le and Ge, which stand together in BinOp.
constexpr bool isComparison(BinOp op) {
  return op >= BinOp::Eq && op <= BinOp::Ge;
}

// x op y for a comparison operator over whole numbers.
constexpr bool compareWhole(BinOp op, qint64 x, qint64 y) {
  switch (op) {
  case BinOp::Eq:
    return x == y;
  case BinOp::Ne:
    return x != y;
  case BinOp::Lt:
    return x < y;
  case BinOp::Gt:
    return x > y;
  case BinOp::Le:
    return x <= y;
  default: // Ge
    return x >= y;
  }
}

// Integer and Long operands, which a script's counters and sums mostly
// are, take a short way here with the results of the general one.
inline Value binary(BinOp op, const Value &a, const Value &b) {
  const Value::Type ta = a.type();
  const Value::Type tb = b.type();
  if ((ta != Value::Integer && ta != Value::Long) || (tb != Value::Integer && tb != Value::Long))
    return binaryGeneral(op, a, b);
  const qint64 x = a.rawInt();
  const qint64 y = b.rawInt();
  qint64 r = 0;
  switch (op) {
  case BinOp::Add:
    r = x + y;
    break;
  case BinOp::Sub:
    r = x - y;
    break;
  case BinOp::Mul:
    r = x * y;
    break;
  case BinOp::Mod:
    if (y == 0)
      return binaryGeneral(op, a, b); // raises
    r = x % y;
    break;
  case BinOp::IntDiv:
    if (y == 0)
      return binaryGeneral(op, a, b);
    r = x / y;
    break;
  default:
    if (isComparison(op))
      return Value(compareWhole(op, x, y));
    return binaryGeneral(op, a, b);
  }
  // The narrower type that holds the result, as the general way widens.
  if (ta == Value::Integer && tb == Value::Integer && r >= -32768 && r <= 32767)
    return Value::integer(int(r));
  if (r >= -2147483648LL && r <= 2147483647LL)
    return Value(int(r));
  return Value(double(r));
}
Value negate(const Value &a);
Value logicalNot(const Value &a);

// -1, 0, 1 for a < b, a = b, a > b; false when either side is Null.
// textCompare compares strings without case (vbTextCompare).
bool compare(const Value &a, const Value &b, int *result, bool textCompare = false);

// The plain value of a Variant: an object's default member, else itself.
Value plainValue(const Value &v);

} // namespace tq::vbscript
