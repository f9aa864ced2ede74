// Calls: procedures of the script and of its classes, GetRef's objects,
// the library, named objects and members of host objects, and the
// arguments that go by reference into each.
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/runtime_objects.h"
#include "platform/vbscript/script_class.h"

namespace tq::vbscript {

using namespace ast;

namespace {

// GetRef's result: calling its default member calls the procedure.
class ProcedureRef : public ScriptObject {
public:
  // alive is a weak token that get() tests before it touches in_, because the plain reference does
  // not keep the interpreter alive. proc is shared, so the procedure lives at least as long as
  // this object.
  ProcedureRef(Interpreter &in, std::weak_ptr<int> alive, std::shared_ptr<Procedure> proc)
      : in_(in), alive_(std::move(alive)), proc_(std::move(proc)) {}
  QString typeName() const override { return QStringLiteral("Object"); }
  Value get(const QString &name, QVector<Value> &args) override {
    // Only the default member, whose name is empty, exists here.
    if (!name.isEmpty())
      raise(kErrNoMember);
    if (alive_.expired())
      raise(kErrObjectNotSet);
    return in_.callFromObject(proc_, args);
  }
  // The procedure, when called by code of the engine that made this.
  const std::shared_ptr<Procedure> *procedureFor(const Interpreter &in) const {
    // The addresses are compared: only the engine that made the object may run the procedure
    // directly with argument expressions. For another engine callNamed gets null and goes through
    // get(), which passes plain values.
    return &in == &in_ ? &proc_ : nullptr;
  }

private:
  Interpreter &in_;
  std::weak_ptr<int> alive_;
  std::shared_ptr<Procedure> proc_;
};

} // namespace

// Looks the name up once, in lower case, and shares ownership of the procedure found. If the entry
// in procs_ is replaced later, the object still calls the one it was made with.
Value Interpreter::procedureReference(const QString &name) {
  const auto it = procs_.find(name.toLower());
  if (it == procs_.end())
    raise(kErrInvalidCall);
  return Value(
      std::static_pointer_cast<ScriptObject>(std::make_shared<ProcedureRef>(*this, alive_, it->second)));
}

// Calls with values that are already evaluated. By-reference parameters point straight into args,
// so whatever the procedure assigns to them is there for the caller afterwards.
Value Interpreter::callFromObject(const std::shared_ptr<Procedure> &proc, Args &args) {
  Entry entry(*this);
  return callProcedure(*proc, nullptr, &args);
}

Value Interpreter::callMember(const Value &self, const Procedure &proc, Args &args) {
  Entry entry(*this);
  return callProcedure(proc, nullptr, &args, &self);
}

const ScriptObject *Interpreter::currentSelf() const {
  return current_->selfObject;
}

// Gives null for an object that is not an instance of a script class, which sends evalIndex on to
// the host-object route.
const Procedure *Interpreter::scriptMethod(const Value &obj, const QString &name) const {
  const auto *inst = dynamic_cast<const ClassInstance *>(obj.object().get());
  return inst ? inst->callable(name) : nullptr;
}

// Finds what a bare name means inside a class: getters come before methods, and the result is null
// outside a class procedure. Setters are not looked at.
const Procedure *Interpreter::selfProcedure(const QString &name) const {
  if (!current_->selfObject)
    return nullptr;
  const ClassDef &cls = current_->selfObject->cls();
  if (const auto it = cls.getters.find(name); it != cls.getters.end())
    return it->second.get();
  if (const auto it = cls.methods.find(name); it != cls.methods.end())
    return it->second.get();
  return nullptr;
}

Value Interpreter::newInstance(const NewExpr *n) {
  const auto it = classes_.find(n->name);
  if (it == classes_.end()) {
    // RegExp is VBScript's one built-in class.
    if (n->name == QLatin1String("regexp"))
      return createObject(QStringLiteral("VBScript.RegExp"));
    raise(kErrClassNotDefined);
  }
  chargeSteps(kNewObjectSteps);
  const std::shared_ptr<const ClassDef> cls = it->second; // a redefinition must not free it
  const std::shared_ptr<ClassInstance> obj = ClassInstance::create(*this, alive_, cls);
  for (const ClassField &f : cls->fields) {
    if (!f.isArray)
      continue;
    QVector<int> bounds;
    // Bounds are evaluated in the frame that runs New, since no frame of the class has been
    // entered yet.
    for (const ExprPtr &b : f.bounds)
      bounds << evaluate(b.get()).toLong();
    auto a = ArrayData::make(bounds);
    charge(Value(a));
    // An array declared with bounds is marked fixed; one declared with empty parentheses is not.
    a->fixed = !f.bounds.empty();
    *obj->field(f.name) = Value(a);
  }
  // The list is swept only when its size is a power of two from 64 up, which keeps the cost per
  // new object low. If 60 of 64 entries have expired, 4 stay and the next sweep comes at 64 again;
  // if none have, it comes at 128.
  if (instances_.size() >= 64 && (instances_.size() & (instances_.size() - 1)) == 0)
    std::erase_if(instances_, [](const std::weak_ptr<ClassInstance> &w) { return w.expired(); });
  instances_.push_back(obj);
  Value v(std::static_pointer_cast<ScriptObject>(obj));
  const auto init = cls->methods.find(QStringLiteral("class_initialize"));
  if (init != cls->methods.end()) {
    Args none;
    // The instance is complete before this runs: its arrays are in place and it is listed in
    // instances_. Since no values are passed, an initializer that declares parameters raises
    // kErrWrongArgs.
    callProcedure(*init->second, nullptr, &none, &v);
  }
  return v;
}

namespace {
// Whether a host left an argument as it was given (the same value, not only
// an equal one).
bool untouched(const Value &a, const Value &b) {
  if (a.type() != b.type())
    return false;
  switch (a.type()) {
  case Value::String:
    // QString copies share one buffer, so the same pointer and size mean the host did not assign
    // or edit the string. An equal string in another buffer counts as changed.
    return a.rawString().constData() == b.rawString().constData() &&
           a.rawString().size() == b.rawString().size();
  case Value::Object:
    return a.object() == b.object();
  case Value::Array:
    // Compares identity only: elements changed inside the same array do not make it differ.
    return a.array() == b.array();
  case Value::Boolean:
    return a.rawBool() == b.rawBool();
  case Value::Integer:
  case Value::Long:
  case Value::Byte:
    return a.rawInt() == b.rawInt();
  case Value::Currency:
    return a.rawCurrency() == b.rawCurrency();
  case Value::Single:
  case Value::Double:
  case Value::Date:
    return a.rawDouble() == b.rawDouble();
  default:
    return true;
  }
}
} // namespace

Interpreter::HostArgs Interpreter::evalHostArgs(const std::vector<ExprPtr> &argExprs) {
  HostArgs out;
  out.values.reserve(int(argExprs.size()));
  // Runs parallel to values; an entry that stays null means the argument is not an array element.
  out.elements.assign(argExprs.size(), nullptr);
  for (size_t i = 0; i < argExprs.size(); ++i) {
    const Expr *a = argExprs[i].get();
    if (a->kind == Expr::Index) {
      // An element of an array variable: found once, kept for the way back.
      auto ix = static_cast<const IndexExpr *>(a);
      if (ix->base->kind == Expr::Ident && !ix->args.empty()) {
        const QString &name = static_cast<const IdentExpr *>(ix->base.get())->name;
        // Follows callNamed's order: a local wins, then a procedure of the class, then other
        // variables. If the class has a getter items and there is a global array items, items(1)
        // must call the getter.
        const bool method = current_->selfObject && !current_->locals.count(name) && selfProcedure(name);
        Value *arr = method ? nullptr : findVar(name);
        if (arr && arr->isArray()) {
          // Pinned before the subscripts are evaluated, because they can run script that replaces
          // the array. The pin also keeps the element pointer valid until the values are taken
          // back.
          out.pinned.push_back(arr->array());
          const Args subs = evalArgs(ix->args);
          Value &element = out.pinned.back()->at(subs);
          out.elements[i] = &element;
          out.values.push_back(element);
          continue;
        }
      }
    }
    // A left-out argument reaches a host as an empty Value, whereas callProcedure raises an error
    // for it.
    out.values.push_back(a->kind == Expr::Missing ? Value() : evaluate(a));
  }
  charge(out.values);
  return out;
}

void Interpreter::takeBackHostArgs(const std::vector<ExprPtr> &argExprs, const HostArgs &host,
                                   const Args &given) {
  // A host member hands values back through its by-reference parameters:
  // the variables and array elements passed take them.
  const Args &after = host.values;
  // The host receives the list by non-const reference and may change its length, so all three
  // sizes bound the loop.
  for (int i = 0; i < int(after.size()) && i < int(argExprs.size()) && i < int(given.size()); ++i) {
    // An untouched argument must not be written back. If x was passed as 3 and script run during
    // the call set x to 5, storing the old 3 would undo that.
    if (untouched(given[i], after[i]))
      continue;
    if (Value *element = host.elements[size_t(i)]) {
      *element = after[i];
      continue;
    }
    // Anything else, such as x + 1 or (x), has no variable to receive the value.
    if (argExprs[size_t(i)]->kind != Expr::Ident)
      continue;
    if (Value *var = findVar(static_cast<const IdentExpr *>(argExprs[size_t(i)].get())->name))
      *var = after[i];
  }
}

// Resolves a name in a fixed order: the current class, variables, procedures, named objects,
// constants, library, then members of memberObjects_. The first match wins, and found turns false
// only when all of them fail.
Value Interpreter::callNamed(const QString &name, const std::vector<ExprPtr> &argExprs, bool *found,
                             bool asStatement, const IdentExpr *id) {
  *found = true;
  // A function's own name inside it is its result variable, unless called
  // with arguments (recursion).
  const bool isOwnResult = current_->proc && current_->proc->isFunction && current_->proc->name == name;
  if (current_->selfObject && !(isOwnResult && argExprs.empty()) && !current_->locals.count(name)) {
    if (name == QLatin1String("me")) {
      if (argExprs.empty())
        return current_->self;
      Args args = evalArgs(argExprs);
      return indexValue(current_->self, args);
    }
    if (const Procedure *p = selfProcedure(name)) {
      // A copy, so that the instance stays alive for the whole call.
      const Value self = current_->self;
      return callProcedure(*p, &argExprs, nullptr, &self);
    }
  }
  if (!isOwnResult || argExprs.empty()) {
    if (Value *v = id ? findVarOf(id) : findVar(name)) {
      if (argExprs.empty())
        return *v;
      // GetRef's object called with arguments: they go by reference.
      if (const auto *ref = v->isObject() ? dynamic_cast<const ProcedureRef *>(v->object().get()) : nullptr) {
        if (const auto *proc = ref->procedureFor(*this)) {
          // Evaluating the arguments may reassign the variable that holds the reference, so the
          // procedure needs an owner of its own here.
          const std::shared_ptr<Procedure> keep = *proc;
          return callProcedure(*keep, &argExprs, nullptr);
        }
      }
      Args args = evalArgs(argExprs);
      return indexValue(*v, args);
    }
  }
  const auto p = procs_.find(name);
  if (p != procs_.end()) {
    // Held for the call, as the script may replace this entry in procs_ while the procedure runs.
    std::shared_ptr<Procedure> keep = p->second;
    return callProcedure(*keep, &argExprs, nullptr);
  }
  const auto obj = namedObjects.constFind(name);
  if (obj != namedObjects.constEnd()) {
    if (argExprs.empty())
      return *obj;
    Args args = evalArgs(argExprs);
    return indexValue(*obj, args);
  }
  if (const Value *c = findConstant(name)) {
    if (argExprs.empty())
      return *c;
    Args args = evalArgs(argExprs);
    return indexValue(*c, args);
  }
  if (const Builtin *b = findBuiltin(name)) {
    Args args = evalArgs(argExprs);
    if (args.size() < b->minArgs || args.size() > b->maxArgs)
      raise(kErrWrongArgs);
    qint64 work = b->steps;
    // Zero means a flat cost and also guards the division. With 100 characters per step, a string
    // of 1000 adds 10 steps and one of 99 adds none.
    if (b->charsPerStep != 0) {
      for (const Value &a : args) {
        if (a.isString())
          work += a.rawString().size() / b->charsPerStep;
      }
    }
    chargeSteps(work);
    // Set after the arguments are evaluated, because a library call among them sets this flag too.
    statementCall = asStatement;
    return charged(b->fn(*this, args));
  }
  for (const Value &o : memberObjects_) {
    if (o.object() && o.object()->hasMember(name)) {
      Args args = evalArgs(argExprs);
      return o.object()->get(name, args);
    }
  }
  *found = false;
  return Value();
}

// Takes either argument expressions or ready values, never both. Arguments are bound in the
// caller's scope into a new frame, and only then does that frame become current and the body run.
Value Interpreter::callProcedure(const Procedure &proc, const std::vector<ExprPtr> *argExprs, Args *values,
                                 const Value *self) {
  const size_t given = argExprs ? argExprs->size() : size_t(values->size());
  if (given != proc.params.size())
    raise(kErrWrongArgs);
  chargeSteps(kProcedureCallSteps);
  Nesting nesting(*this);
  Frame frame;
  frame.proc = &proc;
  // A new number for each call, so a variable cached in an identifier by one call is not taken for
  // that of another, even in recursion.
  frame.serial = ++frameSerial_;
  frame.explicitNames = proc.explicitNames;
  if (self) {
    frame.self = *self;
    frame.selfObject = static_cast<ClassInstance *>(self->object().get());
  }
  std::vector<std::shared_ptr<ArrayData>> pinned; // arrays whose elements are passed by reference
  for (size_t i = 0; i < given; ++i) {
    const Param &p = proc.params[i];
    Slot slot;
    if (values) {
      // A by-value parameter gets its own copy; otherwise the slot points into values, which must
      // stay in place until the call ends.
      if (p.byVal)
        slot.own = (*values)[int(i)].copied();
      else
        slot.ref = &(*values)[int(i)];
    } else {
      const Expr *a = (*argExprs)[i].get();
      if (a->kind == Expr::Missing)
        raise(kErrArgNotOptional);
      Value *ref = nullptr;
      if (!p.byVal && a->kind == Expr::Ident) {
        const QString &name = static_cast<const IdentExpr *>(a)->name;
        // A constant gets no reference and is passed as a copy, so the procedure can assign to its
        // parameter without altering the constant.
        const bool isConst = current_->constants.contains(name) || global_.constants.contains(name);
        if (!isConst && !(current_->proc && current_->proc->name == name && !findVar(name))) {
          ref = findVar(name);
          // Without explicit names, an unknown name becomes a new local of the caller, so that the
          // procedure can hand a value back through it. With them, ref stays null and evaluating
          // the name raises the error.
          if (!ref && !procs_.count(name) && !namedObjects.contains(name) && !findBuiltin(name) &&
              !current_->explicitNames) {
            localsChanged(*current_);
            ref = &current_->locals[name].get();
          }
        }
      } else if (!p.byVal && a->kind == Expr::Index) {
        auto ix = static_cast<const IndexExpr *>(a);
        if (ix->base->kind == Expr::Ident) {
          Value *arr = findVar(static_cast<const IdentExpr *>(ix->base.get())->name);
          if (arr && arr->isArray()) {
            pinned.push_back(arr->array());
            Args subs = evalArgs(ix->args);
            ref = &pinned.back()->at(subs);
          }
        }
      }
      if (ref)
        slot.ref = ref;
      else {
        // By-value parameters and expressions without a variable behind them end up here; the slot
        // owns the copy.
        Value v = evaluate(a);
        slot.own = charged(v.copied());
      }
    }
    frame.locals.emplace(p.name, std::move(slot));
  }
  // The result variable. try_emplace leaves a parameter of the same name as it is.
  if (proc.isFunction)
    frame.locals.try_emplace(proc.name);
  // Declared names exist, empty, before the first statement runs, wherever the declaration stands
  // in the body.
  for (const QString &name : proc.dimNames)
    frame.locals.try_emplace(name);
  // Must follow the argument loop, which still resolves names through current_ as the caller's
  // frame.
  FrameSwitch sw(*this, &frame);
  execBlock(proc.body);
  if (!proc.isFunction)
    return Value();
  return frame.locals[proc.name].get();
}

} // namespace tq::vbscript
