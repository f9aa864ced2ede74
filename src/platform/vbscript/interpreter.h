#pragma once

// The engine's inside: scopes, the tree walker and the runtime library's
// access to them. Not for hosts (they use engine.h).

#include "platform/vbscript/ast.h"
#include "platform/vbscript/script_error.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <unordered_map>

namespace tq::vbscript {

class Interpreter;
class ErrObject;
class ClassInstance;

// Counts work of library code that loops without statements (matches of a
// regular expression, parts of a split) against the budget of the script
// running on this thread; raises the budget error when it is spent. Does
// nothing outside a script run.
void chargeScriptWork(qint64 steps);
// Memory of the script running on this thread: reserveScriptMemory before
// allocating bytes raises the memory budget error when they would not fit;
// noteScriptMemory after building something of about that size lets the
// budget look again soon. Both do nothing outside a script run.
void reserveScriptMemory(qint64 bytes);
void noteScriptMemory(qint64 bytes);

using Args = QVector<Value>;

// A function of the runtime library. Arguments arrive evaluated; a missing
// optional argument is absent (args.size() is smaller), one left out
// between commas arrives as Empty. steps is what a call costs the step
// budget besides the lookup of its name, so that a step stands for about
// the same time whatever the script calls; a function whose work grows
// with its texts costs one more step per charsPerStep characters of its
// text arguments (0: none).
struct Builtin {
  Value (*fn)(Interpreter &, Args &);
  int minArgs;
  int maxArgs;
  int steps = 4;
  int charsPerStep = 0;
};

const Builtin *findBuiltin(const QString &lowerName);
// The vb… constants and the like; null when name is none.
const Value *findConstant(const QString &lowerName);

// A variable of a scope; a by-reference parameter points at the caller's.
struct Slot {
  Value own;
  Value *ref = nullptr;
  Value &get() { return ref ? *ref : own; }
};

struct Frame {
  std::unordered_map<QString, Slot> locals;
  QSet<QString> constants;
  const ast::Procedure *proc = nullptr; // null for top-level code
  quint64 serial = 1;                   // unique per call; 1 for the global frame
  // The object whose procedure runs (Me), else Nothing and null.
  Value self;
  ClassInstance *selfObject = nullptr;
  bool resumeNext = false;
  bool explicitNames = false;
  std::vector<Value> withStack;
};

class Interpreter {
public:
  Interpreter();
  ~Interpreter();

  // Entry points; they throw ScriptError.
  void addCode(const QString &text);
  Value eval(const QString &expression, Frame *scope = nullptr);
  Value run(const QString &name, Args &args);
  // The same for a name already in lowercase.
  Value runLowercase(const QString &lowerName, Args &args);
  // Execute / ExecuteGlobal: statements in the current or the global scope.
  void execute(const QString &text, bool global);
  // As addCode of the text "[name]=<value>" line by line, followed by text:
  // the values go in as the literals would give them, and text, its lines
  // counted on after the assignments, is parsed once for every call with it.
  void assignThenRun(const QVector<QPair<QString, Value>> &values, const QString &text);

  // Guards an entry from the host: resets the step count for outermost
  // calls and records the error the call ends with.
  struct Entry {
    explicit Entry(Interpreter &in);
    ~Entry();
    Interpreter &in;
    Interpreter *outer; // the engine running on this thread before
  };

  // Counts steps of work against the budget of the current run.
  void chargeSteps(qint64 steps);
  // The memory budget: the heap a run may add to what the program held
  // when its outermost call began. Measured from the allocator every so
  // many steps or bytes noted, and before each large allocation; the start
  // is measured at the first of these, so short calls cost nothing.
  void reserveMemory(qint64 bytes);
  void noteMemory(qint64 bytes);
  void checkMemory(qint64 extra);
  // Work of handling values: one step per so many characters of a text or
  // elements of an array.
  static constexpr qsizetype kCharsPerStep = 128;
  static constexpr qsizetype kItemsPerStep = 16;
  // Copying an array (assignment, ByVal, For Each, Keys) costs more per
  // element than reading it: one step per so many elements copied, at
  // every level of arrays held in arrays, and some for each array made.
  static constexpr qsizetype kCopiedItemsPerStep = 1;
  static constexpr qint64 kStepsPerArrayCopied = 4;
  // An error thrown and swallowed by On Error Resume Next costs about as
  // much as this many statements.
  static constexpr qint64 kSwallowedErrorSteps = 200;
  // Looking up a name that is no known variable, indexing, reading a member:
  // each costs this many steps besides what it calls.
  static constexpr qint64 kLookupSteps = 2;
  // A member of an object read, written or called.
  static constexpr qint64 kMemberSteps = 4;
  // A call of a procedure of the script: its frame and arguments.
  static constexpr qint64 kProcedureCallSteps = 8;
  // A new object of a script class.
  static constexpr qint64 kNewObjectSteps = 20;
  // For a copy of the array's top level only (Value::copied charges its
  // own work).
  void chargeCopy(const Value &v);
  // Parsing a text for Execute, ExecuteGlobal and Eval.
  void chargeParse(const QString &text);

  void addNamedObject(const QString &name, const Value &object, bool addMembers);
  const ast::Procedure *procedure(const QString &lowerName) const;
  // The global variable of a lowercase name; null when there is none.
  const Value *globalVariable(const QString &lowerName) const {
    const auto it = global_.locals.find(lowerName);
    return it == global_.locals.end() ? nullptr : &it->second.own;
  }

  Frame *currentFrame() { return current_; }
  Frame &globalFrame() { return global_; }
  ErrObject &err() { return *err_; }
  Value errValue() const;

  // Remembers an object CreateObject made. A dictionary may come to hold
  // itself (d.Add "me", d), which reference counting never frees; the
  // engine empties the ones still alive when it ends.
  void trackCreated(const Value &object);

  // GetRef: an object whose default member calls the procedure.
  Value procedureReference(const QString &name);
  // Calls a procedure for an object of the script (GetRef, a class
  // instance) on behalf of whoever holds it, maybe the host.
  Value callFromObject(const std::shared_ptr<ast::Procedure> &proc, Args &args);
  // Runs a procedure of a class for the object self.
  Value callMember(const Value &self, const ast::Procedure &proc, Args &args);
  // The object whose class code runs now (private members are open to it).
  const ScriptObject *currentSelf() const;

  qint64 stepBudget = 10'000'000;
  qint64 memoryBudget = qint64(256) << 20;
  int maxCallDepth = 1000;
  // SetLocale: 2052 (Chinese, PRC) or 1033 (English, United States).
  int locale = 2052;
  // Rnd's generator; each engine starts where VBScript starts.
  quint32 rndSeed = 0x50000;
  // Set while a library function runs as a statement of its own ("Randomize",
  // "Call CInt(1)"), clear when it runs inside an expression.
  bool statementCall = false;
  QHash<QString, Value> namedObjects; // lowercase name -> object

private:
  friend class Evaluator;
  enum class Flow { Normal, ExitDo, ExitFor, ExitProc };

  Flow execBlock(const ast::StmtList &list);
  bool assignWhole(const ast::AssignStmt *a);
  Flow exec(const ast::Stmt *s);
  // One step of the budget: a statement or a loop round.
  void step(int line) {
    if (++steps_ > stepBudget || steps_ >= nextMemoryCheck_)
      stepChecks(line);
  }
  void stepChecks(int line);
  // Counts the work of handling a value against the step budget: one step
  // per kCharsPerStep characters of a text and per kItemsPerStep elements
  // of an array, so that a few statements over huge texts or arrays cannot
  // run far past the budget.
  void charge(const Value &v) {
    // Numbers cost nothing beyond their step. String and Array share a bit
    // that no number type has, so numbers leave after one test.
    static_assert((Value::String & 8) != 0 && (Value::Array & 8) != 0 && (Value::Integer & 8) == 0 &&
                  (Value::Long & 8) == 0 && (Value::Double & 8) == 0);
    if ((v.type() & 8) && (v.isString() || v.isArray()))
      chargeHeld(v);
  }
  void chargeHeld(const Value &v);
  void charge(const Args &args);
  Value charged(Value v) {
    charge(v);
    return v;
  }

  Value evaluate(const ast::Expr *e);
  Value evalIndex(const ast::IndexExpr *ix);
  Value evalIdent(const ast::IdentExpr *id);
  Value evalMember(const ast::MemberExpr *m);
  Value objectOf(const ast::Expr *e); // evaluates to an object or raises
  Value withObject();
  Args evalArgs(const std::vector<ast::ExprPtr> &args);
  // The arguments of a call into a host member; for each one that is an
  // element of an array variable, that element (kept alive by pinned).
  struct HostArgs {
    Args values;
    std::vector<Value *> elements;
    std::vector<std::shared_ptr<ArrayData>> pinned;
  };
  HostArgs evalHostArgs(const std::vector<ast::ExprPtr> &argExprs);
  // Writes what the member handed back through by-reference parameters
  // into the variables and elements passed (given: the values before).
  void takeBackHostArgs(const std::vector<ast::ExprPtr> &argExprs, const HostArgs &host, const Args &given);
  Value callNamed(const QString &name, const std::vector<ast::ExprPtr> &args, bool *found,
                  bool asStatement = false, const ast::IdentExpr *id = nullptr);
  // findVar and varForWrite for a name of the code, remembering what they
  // found in it.
  Value *findVarOf(const ast::IdentExpr *id);
  // The value of an operand: a variable found before is read where it is,
  // anything else is evaluated into tmp.
  const Value &operandRef(const ast::Expr *e, Value &tmp) {
    // Objects are copied: reading their default value runs code that may
    // assign the variable, and the copy keeps the object alive meanwhile.
    if (knownVariable(e) && !static_cast<const ast::IdentExpr *>(e)->slot->isObject())
      return *static_cast<const ast::IdentExpr *>(e)->slot;
    tmp = evaluate(e);
    return tmp;
  }
  // The value of a literal or of a variable found before that holds no
  // object, where it is; else null.
  const Value *inPlace(const ast::Expr *e) const {
    if (e->kind == ast::Expr::Literal)
      return &static_cast<const ast::LiteralExpr *>(e)->value;
    if (knownVariable(e) && !static_cast<const ast::IdentExpr *>(e)->slot->isObject())
      return static_cast<const ast::IdentExpr *>(e)->slot;
    return nullptr;
  }
  // Whole-number arithmetic over variables and literals, the bulk of loop
  // counters and sums, worked out without a Value at every step: false when
  // an operand is no variable holding an Integer or Long, nor such a
  // literal, or when the result would leave 32 bits or need an error; the
  // caller then evaluates it the general way (reading variables does
  // nothing, so nothing runs twice). The result comes packed in one word:
  // the value in the low 32 bits, kNarrow set for an Integer, or kNotWhole.
  static constexpr quint64 kNarrow = quint64(1) << 32;
  static constexpr quint64 kNotWhole = ~quint64(0);
  static bool isWhole(quint64 w) { return (w >> 33) == 0; }
  static Value wholeResult(quint64 w) {
    return (w & kNarrow) ? Value::integer(qint32(quint32(w))) : Value(int(qint32(quint32(w))));
  }
  quint64 wholeValue(const ast::Expr *e) const;
  // The same for arithmetic written out flat.
  quint64 wholeCode(const std::vector<ast::WholeStep> &code) const;
  quint64 wholeSide(const ast::WholeStep::Side &side) const;
  // The same for an operand: variables and literals here, without a call.
  Q_ALWAYS_INLINE quint64 wholeOperand(const ast::Expr *e) const {
    const Value *held = nullptr;
    if (e->kind == ast::Expr::Literal)
      held = &static_cast<const ast::LiteralExpr *>(e)->value;
    else if (knownVariable(e))
      held = static_cast<const ast::IdentExpr *>(e)->slot;
    else
      return wholeValue(e);
    const Value::Type t = held->type();
    if (t == Value::Integer)
      return quint64(quint32(held->rawInt())) | kNarrow;
    if (t == Value::Long)
      return quint64(quint32(held->rawInt()));
    return kNotWhole;
  }
  // Every operator costs a step (two on values that are not whole numbers
  // worked out in place); the statement's step looks at the budget.
  void chargeOperator() const { ++steps_; }
  Value binaryCharged(BinOp op, const Value &l, const Value &r) {
    steps_ += 2;
    charge(l);
    charge(r);
    Value result = binary(op, l, r);
    charge(result);
    return result;
  }
  // A name of the code that was found as a variable of the running frame
  // and still is one (reading it calls nothing).
  bool knownVariable(const ast::Expr *e) const {
    return e->kind == ast::Expr::Ident && knownName(static_cast<const ast::IdentExpr *>(e));
  }
  bool knownName(const ast::IdentExpr *id) const {
    return id->slotFrame == plainSerial_ && id->slotEpoch == scopeEpoch_;
  }
  // Makes next the running frame; restores the one before when it ends.
  struct FrameSwitch {
    FrameSwitch(Interpreter &in, Frame *next);
    ~FrameSwitch();
    Interpreter &in;
    Frame *saved;
  };
  void enterFrame(Frame *f) {
    current_ = f;
    plainSerial_ = f->selfObject ? kNoSerial : f->serial;
  }
  static constexpr quint64 kNoSerial = ~quint64(0);
  // A name of the code that an assignment found as a variable of the
  // running frame and still finds (assigning it calls nothing).
  bool writableVariable(const ast::Expr *e) const {
    return knownVariable(e) && static_cast<const ast::IdentExpr *>(e)->slotWritable;
  }
  Value *varForWriteOf(const ast::IdentExpr *id);
  // A scope gained a name: what names found before may be hidden now.
  void scopesChanged() { ++scopeEpoch_; }
  // Frame f gained a name. A procedure's new local hides names only for
  // lookups in that frame, so only its own finds are forgotten (it takes a
  // new serial): a Dim in template code run for every record keeps the
  // global code's names found.
  void localsChanged(Frame &f) {
    if (&f == &global_) {
      scopesChanged();
      return;
    }
    f.serial = ++frameSerial_;
    if (current_ == &f)
      enterFrame(&f);
  }
  Value callProcedure(const ast::Procedure &proc, const std::vector<ast::ExprPtr> *argExprs, Args *values,
                      const Value *self = nullptr);
  Value newInstance(const ast::NewExpr *n);
  // A procedure of the running object's class by name (methods and
  // property reads), or null.
  const ast::Procedure *selfProcedure(const QString &name) const;
  // The procedure obj.name calls when obj is an object of a script class.
  const ast::Procedure *scriptMethod(const Value &obj, const QString &name) const;
  Value indexValue(const Value &v, Args &args);
  Value *findVar(const QString &name);
  Value *varForWrite(const QString &name, int line);
  void assign(const ast::Expr *target, Value value, bool isSet);
  void midStatement(const ast::IndexExpr *target, const Value &value);
  bool appendInPlace(const ast::AssignStmt *a);
  void redim(const ast::DimStmt *d);
  void dim(const ast::DimStmt *d);
  bool caseMatches(const Value &subject, const ast::CaseItem &item);
  void defineProcedures(ast::Program &prog);
  // Procedure calls, Execute and Eval nest one level each; too deep (by
  // count or by the host stack used) is error 28.
  void enterNesting();
  struct Nesting {
    explicit Nesting(Interpreter &in) : in(in) { in.enterNesting(); }
    ~Nesting() { --in.callDepth_; }
    Interpreter &in;
  };
  // before runs first, under the declarations and options of prog.
  void runTopLevel(ast::Program &prog, const ast::StmtList *before = nullptr,
                   const QVector<QPair<QString, Value>> *values = nullptr);
  // Runs the assignment statements of assignments() with the values as
  // their literals, straight from where the values stand.
  void assignValues(const ast::StmtList &statements, const QVector<QPair<QString, Value>> &values);
  std::shared_ptr<ast::Program> keptProgram(const QString &text, int firstLine);
  std::shared_ptr<ast::StmtList> assignments(const QVector<QPair<QString, Value>> &values);

  // Texts parsed for repeated runs, and expressions evaluated; both are
  // deterministic in their text, and a run only reads its tree.
  struct KeptProgram {
    QString text;
    int firstLine = 1;
    std::shared_ptr<ast::Program> prog;
  };
  std::vector<KeptProgram> keptPrograms_;
  QHash<QString, std::shared_ptr<const ast::Expr>> keptExpressions_;
  static constexpr std::size_t kKeptPrograms = 16;
  static constexpr qsizetype kKeptTextChars = 64 * 1024;
  static constexpr qsizetype kKeptExpressions = 512;
  // The assignment statements of the names assignThenRun had last.
  QStringList assignedNames_;
  std::shared_ptr<ast::StmtList> assignments_;

  Frame global_;
  Frame *current_ = &global_;
  // The running frame's serial when reading its variables calls nothing
  // (no object's code runs in it), else kNoSerial.
  quint64 plainSerial_ = 1;
  std::unordered_map<QString, std::shared_ptr<ast::Procedure>> procs_;
  std::unordered_map<QString, std::shared_ptr<const ast::ClassDef>> classes_;
  std::vector<std::weak_ptr<ClassInstance>> instances_;
  std::vector<Value> memberObjects_;
  std::vector<std::weak_ptr<ScriptObject>> created_;
  std::shared_ptr<ErrObject> err_;
  // Objects that call back into the engine hold this weakly: once the
  // engine is gone, they refuse instead of touching freed memory.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Script recursion may use this much of the host's stack, counted from
  // the outermost entry.
  static constexpr std::uintptr_t kStackLimit = 2 * 1024 * 1024;
  std::uintptr_t stackBase_ = 0;
  // Counted by const code too (operators worked out in place).
  mutable qint64 steps_ = 0;
  qint64 heapBase_ = 0;
  qint64 notedBytes_ = 0;
  qint64 nextMemoryCheck_ = 0;
  int entryDepth_ = 0;
  quint64 frameSerial_ = 1;
  quint64 scopeEpoch_ = 1;
  int callDepth_ = 0;
};

// The Err object: Number (its default member), Description, Source,
// Raise and Clear.
class ErrObject : public ScriptObject {
public:
  QString typeName() const override { return QStringLiteral("Object"); }
  Value get(const QString &name, QVector<Value> &args) override;
  void set(const QString &name, QVector<Value> &args, const Value &value) override;
  void clear();
  void fill(const ScriptError &e);

  int number = 0;
  QString description;
  QString source;
  QString helpFile;
  int helpContext = 0;
};

} // namespace tq::vbscript
