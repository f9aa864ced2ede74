// The engine's entry points and lifetime, the procedures and classes a
// text defines, and the step and memory budgets of a run.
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

} // namespace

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

void Interpreter::runTopLevel(Program &prog, const StmtList *before,
                              const QVector<QPair<QString, Value>> *values) {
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
    if (values)
      assignValues(*before, *values);
    if (!before || values || execBlock(*before) == Flow::Normal)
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
  // Hosts add the same code again and again (a template's code before
  // each record): its tree is kept.
  const std::shared_ptr<Program> prog = keptProgram(text, 1);
  defineProcedures(*prog);
  runTopLevel(*prog);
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
  std::shared_ptr<const Expr> e = keptExpressions_.value(expression);
  if (!e) {
    e = parseExpression(expression);
    if (keptExpressions_.size() >= kKeptExpressions)
      keptExpressions_.clear();
    keptExpressions_.insert(expression, e);
  }
  FrameSwitch sw(*this, scope ? scope : &global_);
  return evaluate(e.get());
}

std::shared_ptr<Program> Interpreter::keptProgram(const QString &text, int firstLine) {
  for (const KeptProgram &k : keptPrograms_)
    if (k.firstLine == firstLine && k.text == text)
      return k.prog;
  auto prog = std::make_shared<Program>(parseProgram(text, firstLine));
  if (text.size() > kKeptTextChars)
    return prog;
  if (keptPrograms_.size() >= kKeptPrograms)
    keptPrograms_.clear();
  keptPrograms_.push_back({text, firstLine, prog});
  return prog;
}

std::shared_ptr<StmtList> Interpreter::assignments(const QVector<QPair<QString, Value>> &values) {
  bool same = assignedNames_.size() == values.size();
  for (qsizetype i = 0; same && i < values.size(); ++i)
    same = assignedNames_[i] == values[i].first;
  if (!same || !assignments_ || assignments_.use_count() > 1) {
    // A new list: a run of the old one may still be under way.
    assignedNames_.clear();
    assignments_ = std::make_shared<StmtList>();
    for (qsizetype i = 0; i < values.size(); ++i) {
      const int line = int(i) + 1;
      auto target = std::make_unique<IdentExpr>();
      target->line = line;
      target->name = values[i].first.toLower();
      target->display = values[i].first;
      auto value = std::make_unique<LiteralExpr>();
      value->line = line;
      auto a = std::make_unique<AssignStmt>();
      a->line = line;
      a->target = std::move(target);
      a->value = std::move(value);
      assignments_->push_back(std::move(a));
      assignedNames_ << values[i].first;
    }
  }
  return assignments_;
}

void Interpreter::assignValues(const StmtList &statements, const QVector<QPair<QString, Value>> &values) {
  // As execBlock runs these statements with the values as their literals:
  // one step each, the line on an error, no On Error Resume Next yet.
  for (qsizetype i = 0; i < values.size(); ++i) {
    const auto *a = static_cast<const AssignStmt *>(statements[std::size_t(i)].get());
    step(a->line);
    const Value &v = values[i].second;
    try {
      if (!v.isObject() && !v.isArray() && writableVariable(a->target.get()))
        *static_cast<const IdentExpr *>(a->target.get())->slot = v;
      else
        assign(a->target.get(), v, false);
    } catch (ScriptError &e) {
      if (e.line == 0)
        e.line = a->line;
      throw;
    }
  }
}

void Interpreter::assignThenRun(const QVector<QPair<QString, Value>> &values, const QString &text) {
  // Parsed first: a syntax error assigns nothing.
  const std::shared_ptr<Program> prog = keptProgram(text, int(values.size()) + 1);
  const std::shared_ptr<StmtList> before = assignments(values);
  defineProcedures(*prog);
  runTopLevel(*prog, before.get(), &values);
}

Value Interpreter::run(const QString &name, Args &args) {
  return runLowercase(name.toLower(), args);
}

Value Interpreter::runLowercase(const QString &lowerName, Args &args) {
  const auto it = procs_.find(lowerName);
  if (it == procs_.end())
    raise(kErrUndefinedProc);
  std::shared_ptr<Procedure> keep = it->second; // a redefinition while it runs must not free it
  return callProcedure(*keep, nullptr, &args);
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
  // Reading a text costs more than a statement, and a character (its token
  // and its part of the tree) about as much as a few steps: a script that
  // executes texts in a loop pays for it.
  chargeSteps(60 + text.size() * 3);
}

void Interpreter::chargeCopy(const Value &v) {
  if (v.isArray() && v.array())
    chargeSteps(qint64(v.array()->items.size()) / kCopiedItemsPerStep);
}

void Interpreter::charge(const Args &args) {
  for (const Value &a : args)
    charge(a);
}

} // namespace tq::vbscript
