#pragma once

#include "platform/vbscript/script_error.h"
#include "platform/vbscript/value.h"

#include <QObject>
#include <QPair>
#include <QVariant>

#include <memory>

namespace tq::vbscript {

class Interpreter;

// A VBScript engine with one global module, as a window hosts it: host
// objects are added by name, texts are added (their procedures defined,
// their top-level statements run at once), procedures are run by name and
// expressions evaluated. Scripts come from templates, that is from outside:
// they reach only the objects added here and the runtime library, and every
// call runs under a step budget.
//
// Every call returns false on failure and leaves the error (number,
// description, line counted over the text of that call) in error().
// Calls may nest: a host method called from a script may add code and run
// procedures of the same engine.
class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;

  // Makes object reachable under name. With addMembers its properties and
  // methods are also global names. The engine does not own the object.
  void addObject(const QString &name, QObject *object, bool addMembers = false);
  void addObject(const QString &name, std::shared_ptr<ScriptObject> object, bool addMembers = false);

  // Parses the whole text first (a syntax error adds nothing), then defines
  // or replaces its procedures and runs its top-level statements.
  bool addCode(const QString &text);
  // The same as addCode of one assignment line "[name]=literal" for each
  // value (a literal giving exactly that value), followed by text; values
  // go in without being written out and parsed, and text is parsed once
  // for the calls that bring it again, so that a host can run the same
  // text over many values.
  bool assignThenAddCode(const QVector<QPair<QString, Value>> &values, const QString &text);
  // Runs one statement text in the global scope (same rules as addCode).
  bool executeStatement(const QString &text);
  // Evaluates an expression in the global scope.
  bool eval(const QString &expression, Value *result);
  // Convenience for hosts: the value as text ("" on failure or Null).
  QString evalText(const QString &expression, bool *ok = nullptr);

  // A global variable that a host reads back after every run of the same
  // text: found once it exists, then read where it stands.
  class Global {
  public:
    explicit Global(const QString &name) : name_(name), lower_(name.toLower()) {}
    const QString &name() const { return name_; }

  private:
    friend class Engine;
    QString name_, lower_;
    const Value *slot_ = nullptr;
    quint64 engine_ = 0; // the engine the slot belongs to
  };
  // What evalText("[name]") gives for the variable's name.
  QString globalText(Global &variable, bool *ok = nullptr);
  // Runs a procedure; by-reference parameters write back into args.
  bool run(const QString &name, QVector<Value> &args, Value *result = nullptr);
  bool run(const QString &name, Value *result = nullptr);
  // A procedure a host runs again and again (an event of template code),
  // its name made ready for the lookup once.
  class Procedure {
  public:
    explicit Procedure(const QString &name) : name_(name), lower_(name.toLower()) {}
    const QString &name() const { return name_; }

  private:
    friend class Engine;
    QString name_, lower_;
  };
  bool run(const Procedure &procedure, Value *result = nullptr);
  bool hasProcedure(const QString &name) const;

  // The error of the last call that failed; number 0 after a call that
  // succeeded.
  const ScriptError &error() const { return error_; }

  // Statements and loop rounds one outermost call may take (handling a long
  // text or a big array, a regexp's backtracking, a host call or a parse
  // counts as several); exceeding it is error 32767 with error().overBudget
  // set, which On Error Resume Next does not swallow. New
  // engines take [Scripts] StepBudget from Settings.ini, else the default
  // (about a second of work).
  void setStepBudget(qint64 steps);
  qint64 stepBudget() const;
  static constexpr qint64 kDefaultStepBudget = 10'000'000;
  static qint64 configuredStepBudget();

  // Memory one outermost call may add to the program's heap (arrays,
  // texts, dictionaries, parsed code); exceeding it is error 7 with
  // error().overBudget set, which On Error Resume Next does not swallow.
  // New engines take [Scripts] MemoryBudgetMB from Settings.ini, else the
  // default.
  void setMemoryBudget(qint64 bytes);
  qint64 memoryBudget() const;
  static constexpr qint64 kDefaultMemoryBudget = qint64(256) << 20;
  static qint64 configuredMemoryBudget();

private:
  template <typename F> bool guarded(F &&body);

  std::unique_ptr<Interpreter> in_;
  ScriptError error_;
  // error_ holds a failure (whatever its number): a success clears it.
  bool errorKept_ = false;
  // Never the same for two engines, even at the same address.
  const quint64 serial_;
};

} // namespace tq::vbscript
