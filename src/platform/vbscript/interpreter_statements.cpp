// Running statements: blocks, assignments and the statement kinds.
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/script_class.h"

namespace tq::vbscript {

using namespace ast;

// Whole-number arithmetic into a variable assigned before, the statement
// loops repeat most: worked out and stored in the variable's place without
// a Value in between. False when the statement is no such assignment (or
// its operands turn out otherwise); nothing has happened then.
inline bool Interpreter::assignWhole(const AssignStmt *a) {
  // Each test up to the store leaves the target untouched when it fails, so a caller can go on and
  // run the same statement the general way.
  if (a->value->kind != Expr::Binary)
    return false;
  auto b = static_cast<const BinaryExpr *>(a->value.get());
  if (b->whole != BinaryExpr::WholeArithmetic || a->isSet || !writableVariable(a->target.get()))
    return false;
  // A tree already turned into wholeCode is run from that code; otherwise wholeValue works through
  // the expression itself.
  const quint64 w = b->wholeCode.empty() ? wholeValue(b) : wholeCode(b->wholeCode);
  Value &slot = *static_cast<const IdentExpr *>(a->target.get())->slot;
  if (!isWhole(w) || slot.isObject() || slot.isArray()) // nothing to free, nothing to call
    return false;
  // The low 32 bits of w are the number, and the kNarrow bit says whether it is stored as Integer
  // or as Long.
  slot.setWhole(qint32(quint32(w)), (w & kNarrow) != 0);
  return true;
}

// Runs the statements in order and hands the first flow other than Normal to the caller, so an
// Exit leaves nested blocks until a loop or procedure takes it. Errors are caught for each
// statement, which is what lets a block go on after a failed one.
Interpreter::Flow Interpreter::execBlock(const StmtList &list) {
  for (const StmtPtr &s : list) {
    // The step is counted outside the try, so an error raised by the counting itself is not
    // swallowed by this block's handler.
    step(s->line);
    try {
      if (s->kind == Stmt::Assign && assignWhole(static_cast<const AssignStmt *>(s.get())))
        continue;
      const Flow f = exec(s.get());
      if (f != Flow::Normal)
        return f;
    } catch (ScriptError &e) {
      if (e.line == 0)
        e.line = s->line;
      // Under resumeNext the loop goes on with the statement after the failed one in this same
      // list. A failure inside an If body therefore resumes within that body, while a failure in
      // the If condition is caught by the enclosing block and skips the whole If. Fatal errors
      // pass through in either case.
      if (e.fatal || !current_->resumeNext)
        throw;
      err_->fill(e);
      // A swallowed error costs extra steps, so a loop of failing statements still uses up its
      // allowance.
      chargeSteps(kSwallowedErrorSteps);
    }
  }
  return Flow::Normal;
}

// Runs one statement by its kind. Only Exit creates a flow other than Normal; blocks and loops
// pass it on or consume it.
Interpreter::Flow Interpreter::exec(const Stmt *s) {
  switch (s->kind) {
  case Stmt::Assign: {
    auto a = static_cast<const AssignStmt *>(s);
    // Concatenations are kept out of this short way so that they reach appendInPlace below.
    if (!a->isSet &&
        !(a->value->kind == Expr::Binary &&
          static_cast<const BinaryExpr *>(a->value.get())->op == BinOp::Concat) &&
        writableVariable(a->target.get())) {
      // A plain value into a variable assigned before: straight into its
      // place.
      if (assignWhole(a))
        return Flow::Normal;
      Value v = evaluate(a->value.get());
      // The variable is checked a second time because evaluating the right side can run script
      // code that changes it. Objects and arrays go through assign, which takes an object's plain
      // value and copies an array.
      if (!v.isObject() && !v.isArray() && writableVariable(a->target.get())) {
        *static_cast<const IdentExpr *>(a->target.get())->slot = std::move(v);
        return Flow::Normal;
      }
      assign(a->target.get(), std::move(v), false);
      return Flow::Normal;
    }
    if (!a->isSet && appendInPlace(a))
      return Flow::Normal;
    // The right side is evaluated before assign looks at the target, so in a(i) = f() the call
    // runs before i is read.
    assign(a->target.get(), evaluate(a->value.get()), a->isSet);
    return Flow::Normal;
  }
  case Stmt::Call: {
    auto c = static_cast<const CallStmt *>(s);
    const Expr *t = c->target.get();
    // A statement without a separate argument list is either a bare name, a name followed by
    // brackets, or some other expression run for its effect.
    if (!c->hasArgs) {
      if (t->kind == Expr::Ident) {
        // Calling a name that is nothing at all is an error, not a no-op.
        static const std::vector<ExprPtr> none;
        bool found = false;
        callNamed(static_cast<const IdentExpr *>(t)->name, none, &found, true);
        if (!found)
          raise(kErrTypeMismatch);
        return Flow::Normal;
      }
      // Name(x) standing alone parses as an index, but as a statement it is a call, so the index
      // arguments are passed on as call arguments.
      if (t->kind == Expr::Index && static_cast<const IndexExpr *>(t)->base->kind == Expr::Ident) {
        auto ix = static_cast<const IndexExpr *>(t);
        bool found = false;
        callNamed(static_cast<const IdentExpr *>(ix->base.get())->name, ix->args, &found, true);
        if (!found)
          raise(kErrTypeMismatch);
        return Flow::Normal;
      }
      evaluate(t);
      return Flow::Normal;
    }
    if (t->kind == Expr::Ident) {
      bool found = false;
      callNamed(static_cast<const IdentExpr *>(t)->name, c->args, &found, true);
      if (!found)
        raise(kErrTypeMismatch);
      return Flow::Normal;
    }
    // A method of a script class is tried first, because its procedure takes the argument
    // expressions themselves. Other objects get evaluated values.
    if (t->kind == Expr::Member) {
      auto m = static_cast<const MemberExpr *>(t);
      Value obj = m->object ? objectOf(m->object.get()) : withObject();
      if (const Procedure *p = scriptMethod(obj, m->name)) {
        callProcedure(*p, &c->args, nullptr, &obj); // arguments by reference
        return Flow::Normal;
      }
      HostArgs host = evalHostArgs(c->args);
      // This copy is made before the call, so takeBackHostArgs has both the values as they were
      // passed and the set the object was given.
      const Args given = host.values;
      obj.object()->get(m->name, host.values);
      takeBackHostArgs(c->args, host, given);
      return Flow::Normal;
    }
    // With any other target the expression is evaluated first, then the arguments are applied to
    // its value; the result is dropped.
    Value v = evaluate(t);
    Args args = evalArgs(c->args);
    indexValue(v, args);
    return Flow::Normal;
  }
  case Stmt::Dim:
    dim(static_cast<const DimStmt *>(s));
    return Flow::Normal;
  case Stmt::ReDim:
    redim(static_cast<const DimStmt *>(s));
    return Flow::Normal;
  case Stmt::Const: {
    for (const auto &[name, expr] : static_cast<const ConstStmt *>(s)->items) {
      // Items are stored one by one, so in Const A = 1, B = A + 1 the second is worked out with A
      // already in place.
      Value v = evaluate(expr.get());
      Frame &f = current_->proc ? *current_ : global_;
      f.locals[name].get() = v;
      // The name is entered in constants as well as in locals: the value alone does not show that
      // it must not be written. appendInPlace looks at this set too.
      f.constants.insert(name);
      localsChanged(f);
    }
    return Flow::Normal;
  }
  case Stmt::Erase: {
    for (const QString &name : static_cast<const EraseStmt *>(s)->names) {
      Value *v = findVar(name);
      if (!v || !v->isArray())
        raise(kErrTypeMismatch);
      ArrayData &a = *v->array();
      // A fixed array keeps its bounds and gets empty elements. A dynamic one is replaced by an
      // array without dimensions and needs a ReDim before it has elements again.
      if (a.fixed) {
        for (Value &item : a.items)
          item = Value();
      } else {
        *v = Value(ArrayData::make({}));
      }
    }
    return Flow::Normal;
  }
  case Stmt::If: {
    auto i = static_cast<const IfStmt *>(s);
    // Conditions are evaluated in order and only until one holds. Null counts as false, so it
    // moves on to the next branch rather than raising an error.
    for (const auto &[cond, body] : i->branches) {
      const Value c = evaluate(cond.get());
      if (!c.isNull() && c.toBool())
        return execBlock(body);
    }
    return execBlock(i->elseBody);
  }
  case Stmt::Select: {
    auto sel = static_cast<const SelectStmt *>(s);
    // The subject is evaluated once, before any case. The first matching item decides, and later
    // case expressions are not evaluated.
    const Value subject = plainValue(evaluate(sel->subject.get()));
    for (const CaseClause &clause : sel->cases) {
      for (const CaseItem &item : clause.items) {
        if (caseMatches(subject, item))
          return execBlock(clause.body);
      }
    }
    return execBlock(sel->elseBody);
  }
  case Stmt::For: {
    auto f = static_cast<const ForStmt *>(s);
    // Both bounds and the step are read once, before the counter is set, so changing their
    // variables in the body does not alter the loop.
    const Value from = plainValue(evaluate(f->from.get()));
    const Value to = plainValue(evaluate(f->to.get()));
    const Value stepBy = f->step ? plainValue(evaluate(f->step.get())) : Value::integer(1);
    if (from.isNull() || to.isNull() || stepBy.isNull())
      raise(kErrInvalidNull);
    // The results are dropped; the calls matter for a conversion error, which then comes before
    // the counter is touched.
    from.toDouble();
    to.toDouble();
    // A step of 0 counts as upward, so such a loop ends only when the body moves the counter past
    // the bound or leaves.
    const bool down = stepBy.toDouble() < 0;
    assign(f->var.get(), from, false);
    // The counter is read afresh on each pass because the body may assign it. The test comes
    // before the body and the addition after it, so For i = 1 To 3 runs with 1, 2 and 3 and leaves
    // i at 4, while a start already past the bound runs nothing.
    while (true) {
      step(s->line);
      const Value *now = inPlace(f->var.get());
      int c = 0;
      // Whole-number counters, the usual ones, compare without a call.
      if (now && (now->type() == Value::Long || now->type() == Value::Integer) &&
          (to.type() == Value::Long || to.type() == Value::Integer)) {
        c = now->rawInt() < to.rawInt() ? -1 : (now->rawInt() > to.rawInt() ? 1 : 0);
      } else {
        Value held;
        compare(operandRef(f->var.get(), held), to, &c);
      }
      if (down ? c < 0 : c > 0)
        break;
      const Flow flow = execBlock(f->body);
      if (flow == Flow::ExitFor)
        break;
      // Exit Do inside this loop belongs to a loop further out, so it ends this one and travels
      // on, as leaving the procedure does.
      if (flow == Flow::ExitProc || flow == Flow::ExitDo)
        return flow;
      if (writableVariable(f->var.get())) {
        // The counter where it is, as the assignment below would.
        Value &counter = *static_cast<const IdentExpr *>(f->var.get())->slot;
        const Value::Type ct = counter.type();
        const Value::Type st = stepBy.type();
        if ((ct == Value::Integer || ct == Value::Long) && (st == Value::Integer || st == Value::Long)) {
          // The usual counter, as binary() adds whole numbers.
          const qint64 next = qint64(counter.rawInt()) + stepBy.rawInt();
          // The sum is made in 64 bits, so passing the 32-bit range is seen here: 2147483647 + 1
          // does not fit and is left to binary().
          if (next == qint64(qint32(next))) {
            // The result stays Integer only if counter and step both are and the sum fits 16 bits:
            // 5 + 1 stays Integer, 32767 + 1 becomes Long 32768.
            counter.setWhole(qint32(next),
                             ct == Value::Integer && st == Value::Integer && next == qint16(next));
            continue;
          }
        }
        // An object as counter has to go through assign below, which reduces values and calls
        // properties, and must not be overwritten in its place.
        if (!counter.isObject()) {
          counter = binary(BinOp::Add, counter, stepBy);
          continue;
        }
      }
      Value counter;
      assign(f->var.get(), binary(BinOp::Add, operandRef(f->var.get(), counter), stepBy), false);
    }
    return Flow::Normal;
  }
  case Stmt::ForEach: {
    auto f = static_cast<const ForEachStmt *>(s);
    const Value coll = evaluate(f->collection.get());
    // The elements are gathered before the first pass, so the body can change the array or
    // collection without disturbing the walk.
    std::vector<Value> items;
    if (coll.isArray()) {
      // The loop walks a copy of the array: that is work and memory.
      chargeCopy(coll);
      reserveMemory(qint64(coll.array()->items.size()) * qint64(sizeof(Value)));
      items = coll.array()->items;
    } else if (coll.isObject()) {
      if (!coll.object())
        raise(kErrObjectNotSet);
      if (!coll.object()->enumerate(&items))
        raise(kErrNotCollection);
      // Whole division: a collection with fewer than kItemsPerStep elements adds nothing here, but
      // each pass below still counts a step.
      chargeSteps(qint64(items.size()) / kItemsPerStep);
    } else {
      raise(kErrNotCollection);
    }
    for (const Value &item : items) {
      step(s->line);
      // An object element is assigned as Set would, keeping the reference; without that flag
      // assign would reduce it to its plain value.
      assign(f->var.get(), item, item.isObject());
      const Flow flow = execBlock(f->body);
      if (flow == Flow::ExitFor)
        break;
      if (flow == Flow::ExitProc || flow == Flow::ExitDo)
        return flow;
    }
    return Flow::Normal;
  }
  case Stmt::Do: {
    auto d = static_cast<const DoStmt *>(s);
    // Tells whether to go on, not whether the condition is true: While goes on when it holds,
    // Until when it does not. Null counts as false, so Until Null keeps looping. A Do without a
    // condition matches none of the four kinds tested below, so this is not called for it.
    auto test = [&]() {
      const Value c = evaluate(d->cond.get());
      const bool truth = !c.isNull() && c.toBool();
      return (d->test == DoStmt::PreWhile || d->test == DoStmt::PostWhile) ? truth : !truth;
    };
    while (true) {
      step(s->line);
      if ((d->test == DoStmt::PreWhile || d->test == DoStmt::PreUntil) && !test())
        break;
      const Flow flow = execBlock(d->body);
      if (flow == Flow::ExitDo)
        break;
      if (flow == Flow::ExitProc || flow == Flow::ExitFor)
        return flow;
      if ((d->test == DoStmt::PostWhile || d->test == DoStmt::PostUntil) && !test())
        break;
    }
    return Flow::Normal;
  }
  case Stmt::While: {
    auto w = static_cast<const WhileStmt *>(s);
    while (true) {
      step(s->line);
      const Value c = evaluate(w->cond.get());
      if (c.isNull() || !c.toBool())
        break;
      const Flow flow = execBlock(w->body);
      // This loop consumes no flow of its own: an Exit Do or Exit For in its body ends it and also
      // the matching loop around it.
      if (flow != Flow::Normal)
        return flow;
    }
    return Flow::Normal;
  }
  case Stmt::Exit:
    switch (static_cast<const ExitStmt *>(s)->what) {
    case ExitStmt::Do:
      return Flow::ExitDo;
    case ExitStmt::For:
      return Flow::ExitFor;
    default:
      return Flow::ExitProc;
    }
  case Stmt::With: {
    auto w = static_cast<const WithStmt *>(s);
    // The object is evaluated once and stays on the frame's stack for the whole body, so nested
    // With blocks see the innermost one.
    current_->withStack.push_back(objectOf(w->object.get()));
    Flow flow = Flow::Normal;
    try {
      flow = execBlock(w->body);
    } catch (...) {
      // An enclosing block may swallow the error and carry on in the same frame; without this pop,
      // later members with a leading dot would use the wrong object.
      current_->withStack.pop_back();
      throw;
    }
    current_->withStack.pop_back();
    return flow;
  }
  case Stmt::OnError:
    // Both forms clear the stored error. The setting belongs to the current frame and is read by
    // execBlock when an error arrives.
    current_->resumeNext = static_cast<const OnErrorStmt *>(s)->resumeNext;
    err_->clear();
    return Flow::Normal;
  case Stmt::OptionExplicit:
  case Stmt::Nop:
    return Flow::Normal;
  }
  return Flow::Normal;
}

// Tests one item of a Case list. A comparison without a result, as when compare returns false, is
// no match.
bool Interpreter::caseMatches(const Value &subject, const CaseItem &item) {
  int c = 0;
  switch (item.kind) {
  case CaseItem::Equal:
    return compare(subject, evaluate(item.a.get()), &c) && c == 0;
  case CaseItem::Range: {
    int d = 0;
    // The upper bound is evaluated only if the subject reaches the lower one: for Case 5 To 10 and
    // a subject of 3 the second expression is not run.
    return compare(subject, evaluate(item.a.get()), &c) && c >= 0 &&
           compare(subject, evaluate(item.b.get()), &d) && d <= 0;
  }
  case CaseItem::Is: {
    const Value r = binary(item.op, subject, evaluate(item.a.get()));
    return !r.isNull() && r.toBool();
  }
  }
  return false;
}

// Declares names in the running procedure's frame, or in the global one outside a procedure.
void Interpreter::dim(const DimStmt *d) {
  Frame &f = current_->proc ? *current_ : global_;
  localsChanged(f);
  for (const DimItem &item : d->items) {
    if (item.isArray && !item.bounds.empty()) {
      QVector<int> bounds;
      for (const ExprPtr &b : item.bounds)
        bounds << evaluate(b.get()).toLong();
      auto a = ArrayData::make(bounds);
      // The array is charged before it is stored, so a refused charge leaves the variable as it
      // was.
      charge(Value(a));
      // This mark makes redim refuse the array and makes Erase empty its elements instead of
      // dropping them.
      a->fixed = true;
      f.locals[item.name].get() = Value(a);
    } else if (item.isArray) {
      Value &v = f.locals[item.name].get();
      // Dim a() run again keeps an array that is already there, whereas the form with bounds above
      // builds a new one each time.
      if (!v.isArray())
        v = Value(ArrayData::make({}));
    } else {
      // An existing variable keeps its value, so a Dim inside a loop does not reset it on each
      // pass.
      f.locals.try_emplace(item.name);
    }
  }
}

void Interpreter::redim(const DimStmt *d) {
  for (const DimItem &item : d->items) {
    // The bounds are evaluated before the variable is looked up, since they may run script code
    // and v must still point to the right place afterwards.
    QVector<int> bounds;
    for (const ExprPtr &b : item.bounds)
      bounds << evaluate(b.get()).toLong();
    Value *v = findVar(item.name);
    // ReDim of an unknown name declares it in the current frame.
    if (!v) {
      Frame &f = current_->proc ? *current_ : global_;
      v = &f.locals[item.name].get();
      localsChanged(f);
    }
    if (v->isArray() && v->array()->fixed)
      raise(kErrFixedArray);
    auto fresh = ArrayData::make(bounds);
    charge(Value(fresh));
    if (d->preserve && v->isArray() && v->array()->dims() > 0) {
      const ArrayData &old = *v->array();
      if (old.dims() != fresh->dims())
        raise(kErrSubscript);
      // Preserve may change only the last bound: (2, 3) to (2, 5) is accepted, (2, 3) to (4, 3) is
      // not. The copy below goes by flat position and relies on the other bounds being equal.
      for (int k = 0; k + 1 < old.dims(); ++k) {
        if (old.upper[k] != fresh->upper[k])
          raise(kErrSubscript);
      }
      // Growing copies all old elements and leaves the rest as made; shrinking drops the tail.
      // Going from a(9) to a(4) copies 5 of 10 elements.
      const size_t n = std::min(old.items.size(), fresh->items.size());
      chargeSteps(qint64(n) / 4); // copying an element costs more than reading it
      for (size_t i = 0; i < n; ++i)
        fresh->items[i] = old.items[i];
    }
    *v = Value(fresh);
  }
}

// Stores a value into any kind of target. The value is first brought into the form the target may
// hold, then the target's kind decides between a variable, an array element and an object's
// property.
void Interpreter::assign(const Expr *target, Value value, bool isSet) {
  if (isSet) {
    if (!value.isObject())
      throw ScriptError(kErrObjectRequired, target->line);
  } else if (value.isObject()) {
    value = plainValue(value);
  }
  // Arrays are values in the script: without this copy two variables would share elements, and a
  // change through one would show in the other.
  if (value.isArray())
    value = value.copied();
  switch (target->kind) {
  case Expr::Ident: {
    const QString &name = static_cast<const IdentExpr *>(target)->name;
    // Inside a class, a property of it is assigned through its Let or Set.
    if (current_->selfObject && !current_->locals.count(name) && !current_->selfObject->field(name)) {
      const ClassDef &cls = current_->selfObject->cls();
      if (cls.letters.count(name) || cls.setters.count(name)) {
        // This copy of self holds a reference to the object while its property procedure runs.
        const Value self = current_->self;
        Args none;
        self.object()->set(name, none, value);
        return;
      }
    }
    // Member objects are asked only when no variable has the name, and the first one that knows
    // the member takes the value.
    if (!memberObjects_.empty() && !findVarOf(static_cast<const IdentExpr *>(target))) {
      for (const Value &o : memberObjects_) {
        if (o.object() && o.object()->hasMember(name)) {
          Args none;
          o.object()->set(name, none, value);
          return;
        }
      }
    }
  }
    *varForWriteOf(static_cast<const IdentExpr *>(target)) = std::move(value);
    return;
  case Expr::Member: {
    auto m = static_cast<const MemberExpr *>(target);
    steps_ += kMemberSteps;
    // A member without an object before the dot refers to the innermost With block.
    Value obj = m->object ? objectOf(m->object.get()) : withObject();
    Args none;
    obj.object()->set(m->name, none, value);
    return;
  }
  case Expr::Index: {
    auto ix = static_cast<const IndexExpr *>(target);
    steps_ += kLookupSteps;
    const Expr *base = ix->base.get();
    if (base->kind == Expr::Ident) {
      const QString &name = static_cast<const IdentExpr *>(base)->name;
      Value *v = findVar(name);
      // Mid is treated as a statement only if neither a variable nor a script procedure has that
      // name.
      if (!v && name == QLatin1String("mid") && !procs_.count(name)) {
        midStatement(ix, value);
        return;
      }
      if (!v) {
        const auto obj = namedObjects.constFind(name);
        if (obj == namedObjects.constEnd())
          raise(kErrTypeMismatch);
        Args args = evalArgs(ix->args);
        obj->object()->set(QString(), args, value);
        return;
      }
      Args args = evalArgs(ix->args);
      if (v->isArray()) {
        // Overwriting an element can release its old object; this extra reference keeps the array
        // alive until the store is done.
        std::shared_ptr<ArrayData> keep = v->array();
        keep->at(args) = std::move(value);
        return;
      }
      if (v->isObject() && v->object()) {
        // The object is held by a copy, so it survives even if setting its default property
        // replaces the variable.
        Value obj = *v;
        obj.object()->set(QString(), args, value);
        return;
      }
      raise(kErrTypeMismatch);
    }
    if (base->kind == Expr::Member) {
      auto m = static_cast<const MemberExpr *>(base);
      Value obj = m->object ? objectOf(m->object.get()) : withObject();
      Args args = evalArgs(ix->args);
      obj.object()->set(m->name, args, value);
      return;
    }
    // Any other base, such as the result of a call, must give an object, whose default property
    // then takes the value.
    Value obj = evaluate(base);
    if (!obj.isObject() || !obj.object())
      raise(kErrTypeMismatch);
    Args args = evalArgs(ix->args);
    obj.object()->set(QString(), args, value);
    return;
  }
  default:
    throw ScriptError(kErrIllegalAssign, target->line);
  }
}

// s = s & a & b …: appends to the text of s where it is, instead of
// copying the whole text at every step of a loop that builds it. Returns
// false (nothing done) when the statement is no such append.
bool Interpreter::appendInPlace(const AssignStmt *a) {
  if (a->target->kind != Expr::Ident || a->value->kind != Expr::Binary)
    return false;
  const QString &target = static_cast<const IdentExpr *>(a->target.get())->name;
  // Most concatenations build a new text: only one that starts from the
  // variable itself is worth taking apart.
  const Expr *first = a->value.get();
  // Concatenation nests to the left, so s & a & b is (s & a) & b and its starting operand is found
  // by following the left sides.
  while (first->kind == Expr::Binary && static_cast<const BinaryExpr *>(first)->op == BinOp::Concat)
    first = static_cast<const BinaryExpr *>(first)->lhs.get();
  if (first->kind != Expr::Ident || static_cast<const IdentExpr *>(first)->name != target)
    return false;
  std::vector<const Expr *> parts; // the appended operands, last first
  const Expr *e = a->value.get();
  while (e->kind == Expr::Binary && static_cast<const BinaryExpr *>(e)->op == BinOp::Concat) {
    parts.push_back(static_cast<const BinaryExpr *>(e)->rhs.get());
    e = static_cast<const BinaryExpr *>(e)->lhs.get();
  }
  const QString &name = static_cast<const IdentExpr *>(a->target.get())->name;
  if (parts.empty() || e->kind != Expr::Ident || static_cast<const IdentExpr *>(e)->name != name)
    return false;
  const bool local = current_ != &global_ && current_->locals.count(name);
  if (!local && current_->selfObject && !current_->selfObject->field(name))
    return false; // maybe a property of the class
  // Constants take the general way, where the write is dealt with.
  if ((current_ != &global_ && current_->constants.contains(name)) ||
      (!local && global_.constants.contains(name)))
    return false;
  Value *var = findVar(name);
  // Only a variable that already holds text is appended to; an empty or numeric one needs the
  // ordinary conversion.
  if (!var || !var->isString())
    return false;
  // The text as it was: the operands may change the variable.
  QString before = var->rawString();
  QString tail;
  // The parts were gathered from the right, so they are walked backwards: for s & "c" & "d" the
  // list is d, c and the tail becomes cd. The variable stays unchanged meanwhile, so an operand
  // that reads s sees the old text.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    const Value v = plainValue(evaluate(*it));
    if (v.isArray())
      raise(kErrTypeMismatch);
    charge(v);
    tail += v.text();
    if (before.size() + tail.size() > kMaxStringLength)
      raise(kErrStringSpace);
  }
  Value *now = findVar(name);
  // While before shares the text, a write to the variable has to move it to another buffer, so the
  // same address and length prove it unchanged. If an operand did change it, the result is still
  // the old text plus the tail, as in an ordinary evaluation from left to right.
  if (now == var && var->isString() && var->rawString().constData() == before.constData() &&
      var->rawString().size() == before.size()) {
    before = QString(); // the variable holds the only reference again
    var->appendText(tail);
  } else {
    *varForWrite(name, a->line) = Value(before + tail);
  }
  return true;
}

// Mid(var, start[, length]) = text: overwrites characters of the variable
// in place; the variable keeps its length.
void Interpreter::midStatement(const IndexExpr *target, const Value &value) {
  if (target->args.size() < 2 || target->args.size() > 3 || target->args[0]->kind == Expr::Missing)
    raise(kErrWrongArgs);
  const Expr *var = target->args[0].get();
  const Value current = charged(evaluate(var)); // the text is copied
  const Value startValue = evaluate(target->args[1].get());
  const Value lengthValue = target->args.size() > 2 ? evaluate(target->args[2].get()) : Value();
  if (current.isNull() || value.isNull() || startValue.isNull() || lengthValue.isNull())
    raise(kErrInvalidNull);
  QString text = current.toString();
  const QString with = value.toString();
  const int start = startValue.toLong();
  // Positions count from 1 and must lie within the text, so an empty text fails for every start.
  if (start < 1 || start > text.size())
    raise(kErrInvalidCall);
  // The count is limited by the new text and by the room left: for abcdef, start 5 and XYZ it is
  // min(3, 2) = 2, giving abcdXY.
  qsizetype count = std::min(with.size(), text.size() - (start - 1));
  if (!lengthValue.isEmpty()) {
    const int length = lengthValue.toLong();
    if (length < 0)
      raise(kErrInvalidCall);
    count = std::min<qsizetype>(count, length);
  }
  text.replace(start - 1, count, with.left(count));
  // Writing goes through assign, so the first argument may also be an array element or a property;
  // its index expressions are evaluated again there.
  assign(var, Value(text), false);
}

} // namespace tq::vbscript
