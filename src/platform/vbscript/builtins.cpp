#include "platform/vbscript/interpreter.h"

namespace tq::vbscript {

namespace {

Value fnErr(Interpreter &in, Args &) { return in.errValue(); }

Value fnCStr(Interpreter &, Args &a) { return Value(a[0].isObject() ? plainValue(a[0]).toString() : a[0].toString()); }

Value fnIsEmpty(Interpreter &, Args &a) { return Value(a[0].isEmpty()); }
Value fnIsNull(Interpreter &, Args &a) { return Value(a[0].isNull()); }
Value bound(Args &a, bool upper) {
  if (!a[0].isArray())
    raise(kErrTypeMismatch);
  const ArrayData &arr = *a[0].array();
  const int dim = a.size() > 1 ? a[1].toLong() : 1;
  if (dim < 1 || dim > arr.dims())
    raise(kErrSubscript);
  return Value(upper ? arr.upper[dim - 1] : arr.lower[dim - 1]);
}
Value fnUBound(Interpreter &, Args &a) { return bound(a, true); }
Value fnLBound(Interpreter &, Args &a) { return bound(a, false); }

Value fnCrLf(Interpreter &, Args &) { return Value(QStringLiteral("\r\n")); }

const QHash<QString, Builtin> &table() {
  static const QHash<QString, Builtin> t = {
      {QStringLiteral("err"), {fnErr, 0, 0}},
      {QStringLiteral("cstr"), {fnCStr, 1, 1}},
      {QStringLiteral("vbcrlf"), {fnCrLf, 0, 0}},
      {QStringLiteral("isempty"), {fnIsEmpty, 1, 1}},
      {QStringLiteral("isnull"), {fnIsNull, 1, 1}},
      {QStringLiteral("ubound"), {fnUBound, 1, 2}},
      {QStringLiteral("lbound"), {fnLBound, 1, 2}},
  };
  return t;
}

} // namespace

const Builtin *findBuiltin(const QString &lowerName) {
  const auto &t = table();
  const auto it = t.constFind(lowerName);
  return it == t.constEnd() ? nullptr : &*it;
}

} // namespace tq::vbscript
