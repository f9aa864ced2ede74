// Evaluating expressions: names and the variables they find, indexes,
// members and operators.
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/script_class.h"

namespace tq::vbscript {

using namespace ast;

// Searches the current frame, then the fields of the current instance, then the globals. The
// pointer leads to the stored value itself, so writing through it changes the variable; for a
// by-reference parameter that is the caller's.
Value *Interpreter::findVar(const QString &name) {
  if (current_ != &global_) {
    auto it = current_->locals.find(name);
    if (it != current_->locals.end())
      return &it->second.get();
    if (current_->selfObject) {
      if (Value *f = current_->selfObject->field(name))
        return f;
    }
  }
  auto it = global_.locals.find(name);
  if (it != global_.locals.end())
    return &it->second.get();
  return nullptr;
}

Value *Interpreter::varForWrite(const QString &name, int line) {
  // A local hides a global constant: with a local Limit, assigning to Limit inside the procedure
  // is allowed even if a global constant Limit exists.
  const bool isConst =
      (current_ != &global_ && current_->constants.contains(name)) ||
      (global_.constants.contains(name) && (current_ == &global_ || !current_->locals.count(name)));
  if (isConst)
    throw ScriptError(kErrIllegalAssign, line);
  if (Value *v = findVar(name))
    return v;
  // Reached only when no variable has the name, so a variable that shares a procedure's name can
  // still be assigned.
  if (procs_.count(name) || namedObjects.contains(name))
    throw ScriptError(kErrIllegalAssign, line);
  if (current_->explicitNames)
    throw ScriptError(kErrUndefinedVar, line);
  // The new variable belongs to the current frame, so an undeclared name assigned in a procedure
  // does not become global.
  localsChanged(*current_);
  return &current_->locals[name].get();
}

Value *Interpreter::findVarOf(const IdentExpr *id) {
  // A remembered slot counts only for the same call and the same scope epoch. Failed searches are
  // not remembered, as the name may gain a variable later.
  if (id->slotFrame == current_->serial && id->slotEpoch == scopeEpoch_)
    return id->slot;
  Value *v = findVar(id->name);
  if (v) {
    id->slot = v;
    id->slotFrame = current_->serial;
    id->slotEpoch = scopeEpoch_;
    // Reading does not check for constants, so the first write still has to go through
    // varForWrite.
    id->slotWritable = false;
  }
  return v;
}

Value *Interpreter::varForWriteOf(const IdentExpr *id) {
  if (id->slotWritable && id->slotFrame == current_->serial && id->slotEpoch == scopeEpoch_)
    return id->slot;
  Value *v = varForWrite(id->name, id->line);
  id->slot = v;
  id->slotFrame = current_->serial;
  id->slotEpoch = scopeEpoch_; // after varForWrite, which may have made the variable
  id->slotWritable = true;
  return v;
}

Value Interpreter::withObject() {
  if (current_->withStack.empty())
    raise(kErrObjectRequired);
  return current_->withStack.back();
}

// Tells a value that is no object from an object variable that holds nothing, with an error for
// each. Callers may then use object() without a null check.
Value Interpreter::objectOf(const Expr *e) {
  Value v = evaluate(e);
  if (!v.isObject())
    raise(kErrObjectRequired);
  if (!v.object())
    raise(kErrObjectNotSet);
  return v;
}

Args Interpreter::evalArgs(const std::vector<ExprPtr> &args) {
  Args out;
  out.reserve(int(args.size()));
  for (const ExprPtr &a : args)
    out.push_back(a->kind == Expr::Missing ? Value() : evaluate(a.get()));
  charge(out);
  return out;
}

// An array takes the arguments as subscripts and an object passes them to its default member,
// named by the empty string. Without arguments a value that is no object comes back whole; with
// them, a plain value such as a number raises a type mismatch.
Value Interpreter::indexValue(const Value &v, Args &args) {
  if (args.isEmpty() && !v.isObject())
    return v;
  if (v.isArray())
    return v.array()->at(args);
  if (v.isObject()) {
    if (!v.object())
      raise(kErrObjectNotSet);
    return v.object()->get(QString(), args);
  }
  if (args.isEmpty())
    return v;
  raise(kErrTypeMismatch);
}

Value Interpreter::evalIdent(const IdentExpr *id) {
  // A variable the name found before and still finds: no search.
  if (knownVariable(id))
    return *id->slot;
  steps_ += kLookupSteps;
  static const std::vector<ExprPtr> none;
  bool found = false;
  Value v = callNamed(id->name, none, &found, false, id);
  // Without explicit names, reading an unknown name gives an empty value and creates no variable.
  if (!found && current_->explicitNames)
    throw ScriptError(kErrUndefinedVar, id->line);
  return v;
}

Value Interpreter::evalMember(const MemberExpr *m) {
  steps_ += kMemberSteps;
  Value obj = m->object ? objectOf(m->object.get()) : withObject();
  Args none;
  return charged(obj.object()->get(m->name, none));
}

Value Interpreter::evalIndex(const IndexExpr *ix) {
  steps_ += kLookupSteps;
  const Expr *base = ix->base.get();
  if (base->kind == Expr::Ident) {
    bool found = false;
    Value v = callNamed(static_cast<const IdentExpr *>(base)->name, ix->args, &found);
    // An unknown name followed by parentheses is an error even where explicit names are not
    // required.
    if (!found)
      raise(kErrTypeMismatch);
    return v;
  }
  if (base->kind == Expr::Member) {
    auto m = static_cast<const MemberExpr *>(base);
    steps_ += kMemberSteps;
    Value obj = m->object ? objectOf(m->object.get()) : withObject();
    // When the counts differ, as in obj.Items(2) where Items takes no parameters, the call goes on
    // to get() and may end up indexing the result instead.
    if (const Procedure *p = scriptMethod(obj, m->name); p && p->params.size() == ix->args.size())
      return charged(callProcedure(*p, &ix->args, nullptr, &obj)); // arguments by reference
    HostArgs host = evalHostArgs(ix->args);
    Args &args = host.values;
    if (args.isEmpty())
      return charged(obj.object()->get(m->name, args));
    try {
      // A snapshot taken before the call, which takeBackHostArgs needs to tell what the host
      // changed.
      const Args given = args;
      Value result = obj.object()->get(m->name, args);
      takeBackHostArgs(ix->args, host, given);
      return charged(std::move(result));
    } catch (const ScriptError &e) {
      // Only a wrong argument count leads to the second try. It reuses the values already
      // evaluated, so side effects in the arguments happen once.
      if (e.number != kErrWrongArgs)
        throw;
    }
    // A member without parameters: the arguments index what it returns,
    // as in Matches(0).SubMatches(1).
    Args none;
    return indexValue(obj.object()->get(m->name, none), args);
  }
  Value v = evaluate(base);
  Args args = evalArgs(ix->args);
  return indexValue(v, args);
}

Value Interpreter::evaluate(const Expr *e) {
  switch (e->kind) {
  case Expr::Literal:
    return static_cast<const LiteralExpr *>(e)->value;
  case Expr::Ident:
    if (knownVariable(e))
      return *static_cast<const IdentExpr *>(e)->slot;
    return evalIdent(static_cast<const IdentExpr *>(e));
  case Expr::Member:
    return evalMember(static_cast<const MemberExpr *>(e));
  case Expr::Index:
    return evalIndex(static_cast<const IndexExpr *>(e));
  case Expr::Paren:
    return evaluate(static_cast<const ParenExpr *>(e)->inner.get());
  case Expr::Unary: {
    auto u = static_cast<const UnaryExpr *>(e);
    const Value v = evaluate(u->operand.get());
    chargeOperator();
    return u->isNot ? logicalNot(v) : negate(v);
  }
  case Expr::Binary: {
    auto b = static_cast<const BinaryExpr *>(e);
    // Tries plain 32-bit arithmetic first. If that fails, the general path below evaluates the
    // expression from the start, which is possible because the attempt reads variables and numbers
    // but runs no script.
    if (b->whole == BinaryExpr::WholeArithmetic) {
      const quint64 w = wholeValue(b);
      if (isWhole(w))
        return wholeResult(w);
    } else if (b->whole == BinaryExpr::WholeComparison) {
      const quint64 wx = wholeOperand(b->lhs.get());
      const quint64 wy = isWhole(wx) ? wholeOperand(b->rhs.get()) : kNotWhole;
      if (isWhole(wy)) {
        chargeOperator();
        // The casts drop the Integer mark in bit 32, so an Integer and a Long compare by value
        // alone.
        return Value(compareWhole(b->op, qint32(quint32(wx)), qint32(quint32(wy))));
      }
    }
    // Literals and variables are read where they are. A variable on the
    // left is read in place only when nothing on the right can change it
    // (a literal or a variable, no call).
    if (const Value *r = inPlace(b->rhs.get())) {
      if (const Value *l = inPlace(b->lhs.get()))
        return binaryCharged(b->op, *l, *r);
    }
    const Value l = evaluate(b->lhs.get());
    // Looked at after the left side ran: it may have changed scopes.
    if (const Value *r = inPlace(b->rhs.get()))
      return binaryCharged(b->op, l, *r);
    const Value r = evaluate(b->rhs.get());
    return binaryCharged(b->op, l, r);
  }
  case Expr::Missing:
    return Value();
  case Expr::New:
    return newInstance(static_cast<const NewExpr *>(e));
  }
  return Value();
}

namespace {

// x op y as binary() gives it for whole numbers (Integer when both were
// and the result fits, else Long), packed as Interpreter::wholeValue's
// result; kNotWhole beyond 32 bits (binary() makes a Double) or where an
// error is due. Quotients and remainders in 32 bits: the 64-bit division
// costs several times as much.
Q_ALWAYS_INLINE quint64 wholeArithmetic(WholeStep::Op op, quint64 wx, quint64 wy) {
  // The low 32 bits hold the number and bit 32 marks an Integer. Integer -1 is thus 0x1FFFFFFFF,
  // which still differs from kNotWhole with all 64 bits set.
  constexpr quint64 kNarrow = quint64(1) << 32;
  constexpr quint64 kNotWhole = ~quint64(0);
  const qint32 x = qint32(quint32(wx));
  const qint32 y = qint32(quint32(wy));
  qint64 r = 0;
  switch (op) {
  case WholeStep::Add:
    r = qint64(x) + y;
    break;
  case WholeStep::Sub:
    r = qint64(x) - y;
    break;
  case WholeStep::Mul:
    r = qint64(x) * y;
    break;
  case WholeStep::Mod:
    if (y == 0)
      return kNotWhole;
    // The lowest 32-bit number divided by -1 overflows in C++, for the remainder as well, so -1
    // never reaches the operator. Other signs truncate toward zero: -7 Mod 2 gives -1.
    r = y == -1 ? 0 : x % y;
    break;
  default: // IntDiv
    if (y == 0)
      return kNotWhole;
    // Negated in 64 bits: -2147483648 gives 2147483648, which the range check below turns into
    // kNotWhole.
    r = y == -1 ? -qint64(x) : x / y;
    break;
  }
  if (r != qint64(qint32(r)))
    return kNotWhole;
  // Two Integers 100 * 200 give 20000 and stay Integer, while 300 * 200 gives 60000, past 16 bits,
  // and becomes a Long. One Long operand is enough to make the result Long.
  const bool narrow = (wx & wy & kNarrow) && r == qint64(qint16(r));
  return quint64(quint32(qint32(r))) | (narrow ? kNarrow : 0);
}

} // namespace

quint64 Interpreter::wholeValue(const Expr *e) const {
  if (e->kind == Expr::Paren)
    return wholeOperand(static_cast<const ParenExpr *>(e)->inner.get());
  if (e->kind != Expr::Binary)
    return kNotWhole; // a name not known as a variable, or anything else
  auto b = static_cast<const BinaryExpr *>(e);
  if (b->whole != BinaryExpr::WholeArithmetic)
    return kNotWhole;
  // The prepared step list replaces the recursion below when there is one.
  if (!b->wholeCode.empty())
    return wholeCode(b->wholeCode);
  chargeOperator();
  const quint64 wx = wholeOperand(b->lhs.get());
  if (!isWhole(wx))
    return kNotWhole;
  const quint64 wy = wholeOperand(b->rhs.get());
  if (!isWhole(wy))
    return kNotWhole;
  return wholeArithmetic(WholeStep::of(b->op), wx, wy);
}

Q_ALWAYS_INLINE quint64 Interpreter::wholeSide(const WholeStep::Side &side) const {
  if (side.kind == WholeStep::Number)
    return side.number;
  // A name without a valid remembered slot is not searched here; the general path does that.
  if (!knownName(side.name))
    return kNotWhole;
  const Value &held = *side.name->slot;
  const Value::Type t = held.type();
  if (t == Value::Integer)
    return quint64(quint32(held.rawInt())) | kNarrow;
  if (t == Value::Long)
    return quint64(quint32(held.rawInt()));
  // Other types, Byte and Boolean included, are left to the general path.
  return kNotWhole;
}

// Runs the steps as a small stack machine: each takes its sides from numbers, variables or held
// results and pushes its own. The list must not need more than kWholeStack results held at once.
quint64 Interpreter::wholeCode(const std::vector<WholeStep> &code) const {
  // Every operator costs a step, as chargeOperator() counts them.
  quint64 held[BinaryExpr::kWholeStack];
  int top = 0;
  qint64 operators = 0;
  quint64 w = kNotWhole;
  for (const WholeStep &s : code) {
    // The right side is popped first because it was pushed last. For (a + b) * (c - d), the sum is
    // held first and the difference second, so the multiplication pops the difference, then the
    // sum.
    const quint64 wy = s.rhs.kind == WholeStep::Held ? held[--top] : wholeSide(s.rhs);
    const quint64 wx = s.lhs.kind == WholeStep::Held ? held[--top] : wholeSide(s.lhs);
    ++operators;
    w = isWhole(wx) && isWhole(wy) ? wholeArithmetic(s.op, wx, wy) : kNotWhole;
    if (!isWhole(w))
      break;
    held[top++] = w;
  }
  // Added once after the loop, also when it stopped early; the operator that failed is counted.
  steps_ += operators;
  return w;
}

} // namespace tq::vbscript
