#include "platform/vbscript/interpreter.h"

#include "platform/vbscript/runtime_objects.h"
#include "platform/vbscript/script_class.h"

#include "platform/vbscript/parser.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_VBSCRIPT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TQ_VBSCRIPT_ASAN)
#define TQ_VBSCRIPT_ASAN 1
#endif
#ifdef TQ_VBSCRIPT_ASAN
// The sanitizer's allocator keeps its own books (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tq::vbscript {

using namespace ast;

namespace {

// Bytes the program has taken from the heap and not given back.
qint64 liveHeapBytes() {
#ifdef TQ_VBSCRIPT_ASAN
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 mi = mallinfo2();
  return qint64(mi.uordblks + mi.hblkhd);
#endif
}

// How often the heap is measured: every so many steps or bytes noted.
constexpr qint64 kStepsPerMemoryCheck = 65536;
constexpr qint64 kBytesPerMemoryCheck = qint64(4) << 20;

bool isOptionExplicit(const Program &prog) {
  for (const StmtPtr &s : prog.statements) {
    if (s->kind == Stmt::OptionExplicit)
      return true;
  }
  return false;
}

// GetRef's result: calling its default member calls the procedure.
class ProcedureRef : public ScriptObject {
public:
  ProcedureRef(Interpreter &in, std::weak_ptr<int> alive, std::shared_ptr<Procedure> proc)
      : in_(in), alive_(std::move(alive)), proc_(std::move(proc)) {}
  QString typeName() const override { return QStringLiteral("Object"); }
  Value get(const QString &name, QVector<Value> &args) override {
    if (!name.isEmpty())
      raise(kErrNoMember);
    if (alive_.expired())
      raise(kErrObjectNotSet);
    return in_.callFromObject(proc_, args);
  }
  // The procedure, when called by code of the engine that made this.
  const std::shared_ptr<Procedure> *procedureFor(const Interpreter &in) const {
    return &in == &in_ ? &proc_ : nullptr;
  }

private:
  Interpreter &in_;
  std::weak_ptr<int> alive_;
  std::shared_ptr<Procedure> proc_;
};

} // namespace

// ---- Err ----

namespace {
// The number Err.Raise gives: VBScript's own errors wrapped as HRESULTs
// and the common system ones become their VBScript numbers; other
// positive numbers beyond 16 bits are an invalid call.
int raisedNumber(int n) {
  const quint32 u = quint32(n);
  if ((u >> 16) == 0x800A)
    return int(u & 0xFFFF);
  switch (u) {
  case 0x8007000E: // E_OUTOFMEMORY
    return 7;
  case 0x80070057: // E_INVALIDARG
    return 5;
  case 0x80004001: // E_NOTIMPL
    return 445;
  case 0x80004002: // E_NOINTERFACE
    return 430;
  case 0x80020003: // DISP_E_MEMBERNOTFOUND
  case 0x80020006: // DISP_E_UNKNOWNNAME
    return 438;
  case 0x80020005: // DISP_E_TYPEMISMATCH
    return 13;
  case 0x8002000A: // DISP_E_OVERFLOW
    return 6;
  case 0x8002000B: // DISP_E_BADINDEX
    return 9;
  case 0x8002000E: // DISP_E_BADPARAMCOUNT
    return 450;
  case 0x8002000F: // DISP_E_PARAMNOTOPTIONAL
    return 449;
  case 0x80020012: // DISP_E_DIVBYZERO
    return 11;
  default:
    break;
  }
  if (n > 0xFFFF)
    return kErrInvalidCall;
  return n;
}
} // namespace

Value ErrObject::get(const QString &name, QVector<Value> &args) {
  if (name.isEmpty() || name == QLatin1String("number"))
    return Value(number);
  if (name == QLatin1String("description"))
    return Value(description);
  if (name == QLatin1String("source"))
    return Value(source);
  if (name == QLatin1String("helpfile"))
    return Value(helpFile);
  if (name == QLatin1String("helpcontext"))
    return Value(helpContext);
  if (name == QLatin1String("clear")) {
    clear();
    return Value();
  }
  if (name == QLatin1String("raise")) {
    if (args.isEmpty() || args[0].isEmpty())
      raise(kErrWrongArgs);
    const int n = raisedNumber(args[0].toLong());
    if (n == 0)
      raise(kErrInvalidCall);
    // What the call leaves out stays as the Err object has it.
    ScriptError e(n);
    if (args.size() > 1 && !args[1].isEmpty())
      e.source = args[1].text();
    else
      e.source = source;
    if (args.size() > 2 && !args[2].isEmpty())
      e.description = args[2].text();
    else if (!description.isEmpty())
      e.description = description;
    e.helpFile = args.size() > 3 && !args[3].isEmpty() ? args[3].text() : helpFile;
    e.helpContext = args.size() > 4 && !args[4].isEmpty() ? args[4].toLong() : helpContext;
    throw e;
  }
  raise(kErrNoMember);
}

void ErrObject::set(const QString &name, QVector<Value> &args, const Value &value) {
  if (!args.isEmpty())
    raise(kErrWrongArgs);
  if (name.isEmpty() || name == QLatin1String("number"))
    number = value.toLong();
  else if (name == QLatin1String("description"))
    description = value.text();
  else if (name == QLatin1String("source"))
    source = value.text();
  else if (name == QLatin1String("helpfile"))
    helpFile = value.text();
  else if (name == QLatin1String("helpcontext"))
    helpContext = value.toLong();
  else
    raise(kErrNoMember);
}

void ErrObject::clear() {
  number = 0;
  description.clear();
  source.clear();
  helpFile.clear();
  helpContext = 0;
}

void ErrObject::fill(const ScriptError &e) {
  number = e.number;
  description = e.description;
  source = e.source.isEmpty() ? QStringLiteral("Microsoft VBScript 运行时错误") : e.source;
  helpFile = e.helpFile;
  helpContext = e.helpContext;
}

// ---- interpreter ----

Interpreter::Interpreter() : err_(std::make_shared<ErrObject>()) {}

Interpreter::FrameSwitch::FrameSwitch(Interpreter &in, Frame *next) : in(in), saved(in.current_) {
  in.enterFrame(next);
}

Interpreter::FrameSwitch::~FrameSwitch() {
  in.enterFrame(saved);
}

Interpreter::~Interpreter() {
  // Objects the script still holds end with it: their Class_Terminate runs
  // while the engine can still run it (an error there ends only that one).
  try {
    Entry entry(*this);
    for (int pass = 0; pass < 4 && !global_.locals.empty(); ++pass) {
      scopesChanged();
      auto old = std::move(global_.locals);
      global_.locals.clear();
      old.clear();
    }
  } catch (...) {
  }
  // From here objects refuse calls; the ones still alive hold each other
  // (a cycle), and emptying them frees them.
  alive_.reset();
  for (const auto &w : instances_) {
    if (const auto o = w.lock())
      o->clearFields();
  }
  for (const auto &w : created_) {
    if (const auto o = w.lock())
      static_cast<DictionaryObject *>(o.get())->clear();
  }
}

void Interpreter::trackCreated(const Value &object) {
  if (!object.isObject() || !dynamic_cast<DictionaryObject *>(object.object().get()))
    return;
  // Dropping the expired ones whenever the list doubles keeps it in
  // proportion to the dictionaries alive.
  if (created_.size() >= 64 && (created_.size() & (created_.size() - 1)) == 0)
    std::erase_if(created_, [](const std::weak_ptr<ScriptObject> &w) { return w.expired(); });
  created_.push_back(object.object());
}

namespace {
// The engine whose run is on this thread's stack, innermost first.
thread_local Interpreter *tRunning = nullptr;
} // namespace

void chargeScriptWork(qint64 steps) {
  if (tRunning)
    tRunning->chargeSteps(steps);
}

void reserveScriptMemory(qint64 bytes) {
  if (tRunning)
    tRunning->reserveMemory(bytes);
}

void noteScriptMemory(qint64 bytes) {
  if (tRunning)
    tRunning->noteMemory(bytes);
}

Interpreter::Entry::Entry(Interpreter &in) : in(in), outer(tRunning) {
  tRunning = &in;
  if (in.entryDepth_++ == 0) {
    in.steps_ = 0;
    in.stackBase_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    in.heapBase_ = -1; // measured when first needed: short calls never measure
    in.notedBytes_ = 0;
    in.nextMemoryCheck_ = kStepsPerMemoryCheck;
  }
}

Interpreter::Entry::~Entry() {
  --in.entryDepth_;
  tRunning = outer;
}

Value Interpreter::errValue() const {
  return Value(std::static_pointer_cast<ScriptObject>(err_));
}

void Interpreter::addNamedObject(const QString &name, const Value &object, bool addMembers) {
  namedObjects.insert(name.toLower(), object);
  if (addMembers)
    memberObjects_.push_back(object);
}

const Procedure *Interpreter::procedure(const QString &lowerName) const {
  const auto it = procs_.find(lowerName);
  return it == procs_.end() ? nullptr : it->second.get();
}

void Interpreter::defineProcedures(Program &prog) {
  const bool explicitNames = isOptionExplicit(prog);
  for (auto &p : prog.procedures) {
    p->explicitNames = explicitNames;
    procs_[p->name] = p; // the last definition of a name wins
  }
  for (auto &c : prog.classes) {
    for (auto *table : {&c->methods, &c->getters, &c->letters, &c->setters}) {
      for (auto &[name, p] : *table)
        p->explicitNames = explicitNames;
    }
    classes_[c->name] = c;
  }
}

void Interpreter::runTopLevel(Program &prog) {
  FrameSwitch sw(*this, &global_);
  const bool savedExplicit = global_.explicitNames;
  const bool savedResume = global_.resumeNext;
  global_.explicitNames = isOptionExplicit(prog);
  global_.resumeNext = false;
  bool declared = false;
  for (const QString &name : prog.dimNames)
    declared |= global_.locals.try_emplace(name).second;
  if (declared)
    scopesChanged();
  try {
    execBlock(prog.statements);
  } catch (...) {
    global_.explicitNames = savedExplicit;
    global_.resumeNext = savedResume;
    throw;
  }
  global_.explicitNames = savedExplicit;
  global_.resumeNext = savedResume;
}

void Interpreter::addCode(const QString &text) {
  Program prog = parseProgram(text);
  defineProcedures(prog);
  runTopLevel(prog);
}

void Interpreter::enterNesting() {
  // The frame address, not a local's: sanitizers may move locals off the stack.
  const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (callDepth_ >= maxCallDepth || (here < stackBase_ && stackBase_ - here > kStackLimit))
    raise(kErrStackOverflow);
  ++callDepth_;
}

void Interpreter::execute(const QString &text, bool global) {
  // Execute nests like a call: a text that executes itself must end in
  // error 28, not in a stack overflow.
  Nesting nesting(*this);
  chargeParse(text);
  Program prog = parseProgram(text);
  defineProcedures(prog);
  if (global || current_ == &global_) {
    runTopLevel(prog);
    return;
  }
  execBlock(prog.statements);
}

Value Interpreter::eval(const QString &expression, Frame *scope) {
  Nesting nesting(*this);
  chargeParse(expression);
  ExprPtr e = parseExpression(expression);
  FrameSwitch sw(*this, scope ? scope : &global_);
  return evaluate(e.get());
}

Value Interpreter::run(const QString &name, Args &args) {
  const auto it = procs_.find(name.toLower());
  if (it == procs_.end())
    raise(kErrUndefinedProc);
  std::shared_ptr<Procedure> keep = it->second; // a redefinition while it runs must not free it
  return callProcedure(*keep, nullptr, &args);
}

Value Interpreter::procedureReference(const QString &name) {
  const auto it = procs_.find(name.toLower());
  if (it == procs_.end())
    raise(kErrInvalidCall);
  return Value(
      std::static_pointer_cast<ScriptObject>(std::make_shared<ProcedureRef>(*this, alive_, it->second)));
}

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

const Procedure *Interpreter::scriptMethod(const Value &obj, const QString &name) const {
  const auto *inst = dynamic_cast<const ClassInstance *>(obj.object().get());
  return inst ? inst->callable(name) : nullptr;
}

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
  chargeSteps(1);
  const std::shared_ptr<const ClassDef> cls = it->second; // a redefinition must not free it
  const std::shared_ptr<ClassInstance> obj = ClassInstance::create(*this, alive_, cls);
  for (const ClassField &f : cls->fields) {
    if (!f.isArray)
      continue;
    QVector<int> bounds;
    for (const ExprPtr &b : f.bounds)
      bounds << evaluate(b.get()).toLong();
    auto a = ArrayData::make(bounds);
    charge(Value(a));
    a->fixed = !f.bounds.empty();
    *obj->field(f.name) = Value(a);
  }
  if (instances_.size() >= 64 && (instances_.size() & (instances_.size() - 1)) == 0)
    std::erase_if(instances_, [](const std::weak_ptr<ClassInstance> &w) { return w.expired(); });
  instances_.push_back(obj);
  Value v(std::static_pointer_cast<ScriptObject>(obj));
  const auto init = cls->methods.find(QStringLiteral("class_initialize"));
  if (init != cls->methods.end()) {
    Args none;
    callProcedure(*init->second, nullptr, &none, &v);
  }
  return v;
}

void Interpreter::stepChecks(int line) {
  if (steps_ > stepBudget) {
    ScriptError e(kErrStepBudget, line);
    e.fatal = true;
    e.overBudget = true;
    throw e;
  }
  if (steps_ >= nextMemoryCheck_)
    checkMemory(0);
}

void Interpreter::reserveMemory(qint64 bytes) {
  // Small pieces are measured together with what follows them.
  if (bytes < kBytesPerMemoryCheck / 4)
    noteMemory(bytes);
  else
    checkMemory(bytes);
}

void Interpreter::noteMemory(qint64 bytes) {
  notedBytes_ += bytes;
  if (notedBytes_ >= kBytesPerMemoryCheck)
    checkMemory(0);
}

void Interpreter::checkMemory(qint64 extra) {
  const qint64 noted = notedBytes_;
  notedBytes_ = 0;
  nextMemoryCheck_ = steps_ + kStepsPerMemoryCheck;
  if (entryDepth_ == 0)
    return;
  const qint64 live = liveHeapBytes();
  if (heapBase_ < 0) // about what the program held when the run began
    heapBase_ = std::max<qint64>(0, live - noted);
  // Room for what may come before the next look keeps the run under the
  // budget, not just past it.
  if (live - heapBase_ + extra + kBytesPerMemoryCheck > memoryBudget) {
    ScriptError e(kErrOutOfMemory, QStringLiteral("脚本占用的内存超出限制"));
    e.fatal = true;
    e.overBudget = true;
    throw e;
  }
}

void Interpreter::chargeHeld(const Value &v) {
  qsizetype work = 0;
  if (v.type() == Value::String) {
    work = v.rawString().size() / kCharsPerStep;
    noteMemory(v.rawString().size() * qint64(sizeof(QChar)));
  } else if (v.isArray() && v.array()) {
    work = qsizetype(v.array()->items.size()) / kItemsPerStep;
  }
  if (work != 0)
    chargeSteps(work);
}

void Interpreter::chargeSteps(qint64 steps) {
  steps_ += steps;
  if (steps_ > stepBudget) {
    ScriptError e(kErrStepBudget, 0);
    e.fatal = true;
    e.overBudget = true;
    throw e;
  }
  if (steps_ >= nextMemoryCheck_)
    checkMemory(0);
}

void Interpreter::chargeParse(const QString &text) {
  // Reading a text costs more than a statement, and a character costs far
  // more than copying it: a script that executes texts in a loop pays for
  // it.
  chargeSteps(30 + text.size() / 8);
}

void Interpreter::chargeCopy(const Value &v) {
  if (v.isArray() && v.array())
    chargeSteps(qint64(v.array()->items.size()) / kCopiedItemsPerStep);
}

void Interpreter::charge(const Args &args) {
  for (const Value &a : args)
    charge(a);
}

// Whole-number arithmetic into a variable assigned before, the statement
// loops repeat most: worked out and stored in the variable's place without
// a Value in between. False when the statement is no such assignment (or
// its operands turn out otherwise); nothing has happened then.
inline bool Interpreter::assignWhole(const AssignStmt *a) {
  if (a->isSet || a->value->kind != Expr::Binary ||
      static_cast<const BinaryExpr *>(a->value.get())->whole != BinaryExpr::WholeArithmetic ||
      !writableVariable(a->target.get()))
    return false;
  const quint64 w = wholeValue(a->value.get());
  Value &slot = *static_cast<const IdentExpr *>(a->target.get())->slot;
  if (!isWhole(w) || slot.isObject() || slot.isArray()) // nothing to free, nothing to call
    return false;
  slot = wholeResult(w);
  return true;
}

Interpreter::Flow Interpreter::execBlock(const StmtList &list) {
  for (const StmtPtr &s : list) {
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
      if (e.fatal || !current_->resumeNext)
        throw;
      err_->fill(e);
      chargeSteps(kSwallowedErrorSteps);
    }
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::exec(const Stmt *s) {
  switch (s->kind) {
  case Stmt::Assign: {
    auto a = static_cast<const AssignStmt *>(s);
    if (!a->isSet &&
        !(a->value->kind == Expr::Binary &&
          static_cast<const BinaryExpr *>(a->value.get())->op == BinOp::Concat) &&
        writableVariable(a->target.get())) {
      // A plain value into a variable assigned before: straight into its
      // place.
      if (assignWhole(a))
        return Flow::Normal;
      Value v = evaluate(a->value.get());
      if (!v.isObject() && !v.isArray() && writableVariable(a->target.get())) {
        *static_cast<const IdentExpr *>(a->target.get())->slot = std::move(v);
        return Flow::Normal;
      }
      assign(a->target.get(), std::move(v), false);
      return Flow::Normal;
    }
    if (!a->isSet && appendInPlace(a))
      return Flow::Normal;
    assign(a->target.get(), evaluate(a->value.get()), a->isSet);
    return Flow::Normal;
  }
  case Stmt::Call: {
    auto c = static_cast<const CallStmt *>(s);
    const Expr *t = c->target.get();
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
    if (t->kind == Expr::Member) {
      auto m = static_cast<const MemberExpr *>(t);
      Value obj = m->object ? objectOf(m->object.get()) : withObject();
      if (const Procedure *p = scriptMethod(obj, m->name)) {
        callProcedure(*p, &c->args, nullptr, &obj); // arguments by reference
        return Flow::Normal;
      }
      HostArgs host = evalHostArgs(c->args);
      const Args given = host.values;
      obj.object()->get(m->name, host.values);
      takeBackHostArgs(c->args, host, given);
      return Flow::Normal;
    }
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
      Value v = evaluate(expr.get());
      Frame &f = current_->proc ? *current_ : global_;
      f.locals[name].get() = v;
      f.constants.insert(name);
      scopesChanged();
    }
    return Flow::Normal;
  }
  case Stmt::Erase: {
    for (const QString &name : static_cast<const EraseStmt *>(s)->names) {
      Value *v = findVar(name);
      if (!v || !v->isArray())
        raise(kErrTypeMismatch);
      ArrayData &a = *v->array();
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
    for (const auto &[cond, body] : i->branches) {
      const Value c = evaluate(cond.get());
      if (!c.isNull() && c.toBool())
        return execBlock(body);
    }
    return execBlock(i->elseBody);
  }
  case Stmt::Select: {
    auto sel = static_cast<const SelectStmt *>(s);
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
    const Value from = plainValue(evaluate(f->from.get()));
    const Value to = plainValue(evaluate(f->to.get()));
    const Value stepBy = f->step ? plainValue(evaluate(f->step.get())) : Value::integer(1);
    if (from.isNull() || to.isNull() || stepBy.isNull())
      raise(kErrInvalidNull);
    from.toDouble();
    to.toDouble();
    const bool down = stepBy.toDouble() < 0;
    assign(f->var.get(), from, false);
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
          if (ct == Value::Integer && st == Value::Integer && next >= -32768 && next <= 32767) {
            counter = Value::integer(int(next));
            continue;
          }
          if (next >= -2147483648LL && next <= 2147483647LL) {
            counter = Value(int(next));
            continue;
          }
        }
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
      chargeSteps(qint64(items.size()) / kItemsPerStep);
    } else {
      raise(kErrNotCollection);
    }
    for (const Value &item : items) {
      step(s->line);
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
    current_->withStack.push_back(objectOf(w->object.get()));
    Flow flow = Flow::Normal;
    try {
      flow = execBlock(w->body);
    } catch (...) {
      current_->withStack.pop_back();
      throw;
    }
    current_->withStack.pop_back();
    return flow;
  }
  case Stmt::OnError:
    current_->resumeNext = static_cast<const OnErrorStmt *>(s)->resumeNext;
    err_->clear();
    return Flow::Normal;
  case Stmt::OptionExplicit:
  case Stmt::Nop:
    return Flow::Normal;
  }
  return Flow::Normal;
}

bool Interpreter::caseMatches(const Value &subject, const CaseItem &item) {
  int c = 0;
  switch (item.kind) {
  case CaseItem::Equal:
    return compare(subject, evaluate(item.a.get()), &c) && c == 0;
  case CaseItem::Range: {
    int d = 0;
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

void Interpreter::dim(const DimStmt *d) {
  Frame &f = current_->proc ? *current_ : global_;
  scopesChanged();
  for (const DimItem &item : d->items) {
    if (item.isArray && !item.bounds.empty()) {
      QVector<int> bounds;
      for (const ExprPtr &b : item.bounds)
        bounds << evaluate(b.get()).toLong();
      auto a = ArrayData::make(bounds);
      charge(Value(a));
      a->fixed = true;
      f.locals[item.name].get() = Value(a);
    } else if (item.isArray) {
      Value &v = f.locals[item.name].get();
      if (!v.isArray())
        v = Value(ArrayData::make({}));
    } else {
      f.locals.try_emplace(item.name);
    }
  }
}

void Interpreter::redim(const DimStmt *d) {
  for (const DimItem &item : d->items) {
    QVector<int> bounds;
    for (const ExprPtr &b : item.bounds)
      bounds << evaluate(b.get()).toLong();
    Value *v = findVar(item.name);
    if (!v) {
      Frame &f = current_->proc ? *current_ : global_;
      v = &f.locals[item.name].get();
      scopesChanged();
    }
    if (v->isArray() && v->array()->fixed)
      raise(kErrFixedArray);
    auto fresh = ArrayData::make(bounds);
    charge(Value(fresh));
    if (d->preserve && v->isArray() && v->array()->dims() > 0) {
      const ArrayData &old = *v->array();
      if (old.dims() != fresh->dims())
        raise(kErrSubscript);
      for (int k = 0; k + 1 < old.dims(); ++k) {
        if (old.upper[k] != fresh->upper[k])
          raise(kErrSubscript);
      }
      const size_t n = std::min(old.items.size(), fresh->items.size());
      for (size_t i = 0; i < n; ++i)
        fresh->items[i] = old.items[i];
    }
    *v = Value(fresh);
  }
}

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
  const bool isConst =
      (current_ != &global_ && current_->constants.contains(name)) ||
      (global_.constants.contains(name) && (current_ == &global_ || !current_->locals.count(name)));
  if (isConst)
    throw ScriptError(kErrIllegalAssign, line);
  if (Value *v = findVar(name))
    return v;
  if (procs_.count(name) || namedObjects.contains(name))
    throw ScriptError(kErrIllegalAssign, line);
  if (current_->explicitNames)
    throw ScriptError(kErrUndefinedVar, line);
  scopesChanged();
  return &current_->locals[name].get();
}

Value *Interpreter::findVarOf(const IdentExpr *id) {
  if (id->slotFrame == current_->serial && id->slotEpoch == scopeEpoch_)
    return id->slot;
  Value *v = findVar(id->name);
  if (v) {
    id->slot = v;
    id->slotFrame = current_->serial;
    id->slotEpoch = scopeEpoch_;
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

Value Interpreter::objectOf(const Expr *e) {
  Value v = evaluate(e);
  if (!v.isObject())
    raise(kErrObjectRequired);
  if (!v.object())
    raise(kErrObjectNotSet);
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
    return a.rawString().constData() == b.rawString().constData() &&
           a.rawString().size() == b.rawString().size();
  case Value::Object:
    return a.object() == b.object();
  case Value::Array:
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
  out.elements.assign(argExprs.size(), nullptr);
  for (size_t i = 0; i < argExprs.size(); ++i) {
    const Expr *a = argExprs[i].get();
    if (a->kind == Expr::Index) {
      // An element of an array variable: found once, kept for the way back.
      auto ix = static_cast<const IndexExpr *>(a);
      if (ix->base->kind == Expr::Ident && !ix->args.empty()) {
        const QString &name = static_cast<const IdentExpr *>(ix->base.get())->name;
        const bool method = current_->selfObject && !current_->locals.count(name) && selfProcedure(name);
        Value *arr = method ? nullptr : findVar(name);
        if (arr && arr->isArray()) {
          out.pinned.push_back(arr->array());
          const Args subs = evalArgs(ix->args);
          Value &element = out.pinned.back()->at(subs);
          out.elements[i] = &element;
          out.values.push_back(element);
          continue;
        }
      }
    }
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
  for (int i = 0; i < int(after.size()) && i < int(argExprs.size()) && i < int(given.size()); ++i) {
    if (untouched(given[i], after[i]))
      continue;
    if (Value *element = host.elements[size_t(i)]) {
      *element = after[i];
      continue;
    }
    if (argExprs[size_t(i)]->kind != Expr::Ident)
      continue;
    if (Value *var = findVar(static_cast<const IdentExpr *>(argExprs[size_t(i)].get())->name))
      *var = after[i];
  }
}

Args Interpreter::evalArgs(const std::vector<ExprPtr> &args) {
  Args out;
  out.reserve(int(args.size()));
  for (const ExprPtr &a : args)
    out.push_back(a->kind == Expr::Missing ? Value() : evaluate(a.get()));
  charge(out);
  return out;
}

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

Value Interpreter::evalIdent(const IdentExpr *id) {
  // A variable the name found before and still finds: no search.
  if (knownVariable(id))
    return *id->slot;
  static const std::vector<ExprPtr> none;
  bool found = false;
  Value v = callNamed(id->name, none, &found, false, id);
  if (!found && current_->explicitNames)
    throw ScriptError(kErrUndefinedVar, id->line);
  return v;
}

Value Interpreter::evalMember(const MemberExpr *m) {
  Value obj = m->object ? objectOf(m->object.get()) : withObject();
  Args none;
  return charged(obj.object()->get(m->name, none));
}

Value Interpreter::evalIndex(const IndexExpr *ix) {
  const Expr *base = ix->base.get();
  if (base->kind == Expr::Ident) {
    bool found = false;
    Value v = callNamed(static_cast<const IdentExpr *>(base)->name, ix->args, &found);
    if (!found)
      raise(kErrTypeMismatch);
    return v;
  }
  if (base->kind == Expr::Member) {
    auto m = static_cast<const MemberExpr *>(base);
    Value obj = m->object ? objectOf(m->object.get()) : withObject();
    if (const Procedure *p = scriptMethod(obj, m->name); p && p->params.size() == ix->args.size())
      return charged(callProcedure(*p, &ix->args, nullptr, &obj)); // arguments by reference
    HostArgs host = evalHostArgs(ix->args);
    Args &args = host.values;
    if (args.isEmpty())
      return charged(obj.object()->get(m->name, args));
    try {
      const Args given = args;
      Value result = obj.object()->get(m->name, args);
      takeBackHostArgs(ix->args, host, given);
      return charged(std::move(result));
    } catch (const ScriptError &e) {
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
    return u->isNot ? logicalNot(v) : negate(v);
  }
  case Expr::Binary: {
    auto b = static_cast<const BinaryExpr *>(e);
    if (b->whole == BinaryExpr::WholeArithmetic) {
      const quint64 w = wholeValue(b);
      if (isWhole(w))
        return wholeResult(w);
    } else if (b->whole == BinaryExpr::WholeComparison) {
      const quint64 wx = wholeOperand(b->lhs.get());
      const quint64 wy = isWhole(wx) ? wholeOperand(b->rhs.get()) : kNotWhole;
      if (isWhole(wy)) {
        const qint32 x = qint32(quint32(wx));
        const qint32 y = qint32(quint32(wy));
        switch (b->op) {
        case BinOp::Eq:
          return Value(x == y);
        case BinOp::Ne:
          return Value(x != y);
        case BinOp::Lt:
          return Value(x < y);
        case BinOp::Gt:
          return Value(x > y);
        case BinOp::Le:
          return Value(x <= y);
        default:
          return Value(x >= y);
        }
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

quint64 Interpreter::wholeValue(const Expr *e) const {
  if (e->kind == Expr::Paren)
    return wholeOperand(static_cast<const ParenExpr *>(e)->inner.get());
  if (e->kind != Expr::Binary)
    return kNotWhole; // a name not known as a variable, or anything else
  {
    auto b = static_cast<const BinaryExpr *>(e);
    if (b->whole != BinaryExpr::WholeArithmetic)
      return kNotWhole;
    const quint64 wx = wholeOperand(b->lhs.get());
    if (!isWhole(wx))
      return kNotWhole;
    const quint64 wy = wholeOperand(b->rhs.get());
    if (!isWhole(wy))
      return kNotWhole;
    const qint32 x = qint32(quint32(wx));
    const qint32 y = qint32(quint32(wy));
    qint64 r = 0;
    switch (b->op) {
    case BinOp::Add:
      r = qint64(x) + y;
      break;
    case BinOp::Sub:
      r = qint64(x) - y;
      break;
    case BinOp::Mul:
      r = qint64(x) * y;
      break;
    case BinOp::Mod:
      if (y == 0)
        return kNotWhole;
      r = qint64(x) % y;
      break;
    default: // IntDiv
      if (y == 0)
        return kNotWhole;
      r = qint64(x) / y;
      break;
    }
    // The types binary() gives: Integer when both were and the result
    // fits, else Long; beyond 32 bits the general way makes a Double.
    if (r != qint64(qint32(r)))
      return kNotWhole;
    const bool narrow = (wx & wy & kNarrow) && r == qint64(qint16(r));
    return quint64(quint32(qint32(r))) | (narrow ? kNarrow : 0);
  }
}

void Interpreter::assign(const Expr *target, Value value, bool isSet) {
  if (isSet) {
    if (!value.isObject())
      throw ScriptError(kErrObjectRequired, target->line);
  } else if (value.isObject()) {
    value = plainValue(value);
  }
  if (value.isArray())
    value = value.copied();
  switch (target->kind) {
  case Expr::Ident: {
    const QString &name = static_cast<const IdentExpr *>(target)->name;
    // Inside a class, a property of it is assigned through its Let or Set.
    if (current_->selfObject && !current_->locals.count(name) && !current_->selfObject->field(name)) {
      const ClassDef &cls = current_->selfObject->cls();
      if (cls.letters.count(name) || cls.setters.count(name)) {
        const Value self = current_->self;
        Args none;
        self.object()->set(name, none, value);
        return;
      }
    }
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
    Value obj = m->object ? objectOf(m->object.get()) : withObject();
    Args none;
    obj.object()->set(m->name, none, value);
    return;
  }
  case Expr::Index: {
    auto ix = static_cast<const IndexExpr *>(target);
    const Expr *base = ix->base.get();
    if (base->kind == Expr::Ident) {
      const QString &name = static_cast<const IdentExpr *>(base)->name;
      Value *v = findVar(name);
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
        std::shared_ptr<ArrayData> keep = v->array();
        keep->at(args) = std::move(value);
        return;
      }
      if (v->isObject() && v->object()) {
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
  if ((current_ != &global_ && current_->constants.contains(name)) ||
      (!local && global_.constants.contains(name)))
    return false;
  Value *var = findVar(name);
  if (!var || !var->isString())
    return false;
  // The text as it was: the operands may change the variable.
  QString before = var->rawString();
  QString tail;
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
  const Value current = evaluate(var);
  const Value startValue = evaluate(target->args[1].get());
  const Value lengthValue = target->args.size() > 2 ? evaluate(target->args[2].get()) : Value();
  if (current.isNull() || value.isNull() || startValue.isNull() || lengthValue.isNull())
    raise(kErrInvalidNull);
  QString text = current.toString();
  const QString with = value.toString();
  const int start = startValue.toLong();
  if (start < 1 || start > text.size())
    raise(kErrInvalidCall);
  qsizetype count = std::min(with.size(), text.size() - (start - 1));
  if (!lengthValue.isEmpty()) {
    const int length = lengthValue.toLong();
    if (length < 0)
      raise(kErrInvalidCall);
    count = std::min<qsizetype>(count, length);
  }
  text.replace(start - 1, count, with.left(count));
  assign(var, Value(text), false);
}

Value Interpreter::callProcedure(const Procedure &proc, const std::vector<ExprPtr> *argExprs, Args *values,
                                 const Value *self) {
  const size_t given = argExprs ? argExprs->size() : size_t(values->size());
  if (given != proc.params.size())
    raise(kErrWrongArgs);
  Nesting nesting(*this);
  Frame frame;
  frame.proc = &proc;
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
        const bool isConst = current_->constants.contains(name) || global_.constants.contains(name);
        if (!isConst && !(current_->proc && current_->proc->name == name && !findVar(name))) {
          ref = findVar(name);
          if (!ref && !procs_.count(name) && !namedObjects.contains(name) && !findBuiltin(name) &&
              !current_->explicitNames) {
            scopesChanged();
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
        Value v = evaluate(a);
        slot.own = charged(v.copied());
      }
    }
    frame.locals.emplace(p.name, std::move(slot));
  }
  if (proc.isFunction)
    frame.locals.try_emplace(proc.name);
  for (const QString &name : proc.dimNames)
    frame.locals.try_emplace(name);
  FrameSwitch sw(*this, &frame);
  execBlock(proc.body);
  if (!proc.isFunction)
    return Value();
  return frame.locals[proc.name].get();
}

} // namespace tq::vbscript
