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

Value binary(BinOp op, const Value &a, const Value &b);
Value negate(const Value &a);
Value logicalNot(const Value &a);

// -1, 0, 1 for a < b, a = b, a > b; false when either side is Null.
// textCompare compares strings without case (vbTextCompare).
bool compare(const Value &a, const Value &b, int *result, bool textCompare = false);

// The plain value of a Variant: an object's default member, else itself.
Value plainValue(const Value &v);

} // namespace tq::vbscript
