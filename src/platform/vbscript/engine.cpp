/*
 * Gives a host program one object through which to load and run script code on an Interpreter of
 * its own. Calls that may run script go through guarded, which turns a script error or lack of
 * memory into a false result and keeps the error in error_. Each engine starts with the step and
 * memory budgets of the settings file. globalText takes a short cut past evaluation by remembering
 * where a variable stands, and a serial number tells whose variable that is.
 */
#include "platform/vbscript/engine.h"

#include "platform/ui/settings.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/qobject_bridge.h"

#include <QSettings>

#include <atomic>

namespace tq::vbscript {

qint64 Engine::configuredStepBudget() {
  // [Scripts] StepBudget in Settings.ini, read once.
  static const qint64 budget = [] {
    QSettings ini(Settings::defaultPath(), QSettings::IniFormat);
    bool ok = false;
    const qint64 v = ini.value(QStringLiteral("Scripts/StepBudget")).toLongLong(&ok);
    // A missing, unreadable, zero or negative entry gives the default.
    return ok && v > 0 ? v : kDefaultStepBudget;
  }();
  return budget;
}

qint64 Engine::configuredMemoryBudget() {
  // [Scripts] MemoryBudgetMB in Settings.ini, read once.
  static const qint64 budget = [] {
    QSettings ini(Settings::defaultPath(), QSettings::IniFormat);
    bool ok = false;
    const qint64 mb = ini.value(QStringLiteral("Scripts/MemoryBudgetMB")).toLongLong(&ok);
    // The cap of 2^20 MB keeps the shift to bytes at 2^40 or less, far inside qint64.
    return ok && mb > 0 && mb <= (qint64(1) << 20) ? mb << 20 : kDefaultMemoryBudget;
  }();
  return budget;
}

namespace {
// Counted up before use, so the first engine gets 1; atomic, so engines made on several threads
// differ.
std::atomic<quint64> engineSerials{0};
}

Engine::Engine() : in_(std::make_unique<Interpreter>()), serial_(++engineSerials) {
  in_->stepBudget = configuredStepBudget();
  in_->memoryBudget = configuredMemoryBudget();
}

// Defined here because unique_ptr needs the full Interpreter to delete it.
Engine::~Engine() = default;

void Engine::addObject(const QString &name, QObject *object, bool addMembers) {
  in_->addNamedObject(name, wrapQObject(object), addMembers);
}

void Engine::addObject(const QString &name, std::shared_ptr<ScriptObject> object, bool addMembers) {
  in_->addNamedObject(name, Value(std::move(object)), addMembers);
}

template <typename F> bool Engine::guarded(F &&body) {
  ScriptError failure;
  bool ok = true;
  {
    Interpreter::Entry entry(*in_);
    try {
      body();
    } catch (const ScriptError &e) {
      failure = e;
      ok = false;
    } catch (const std::bad_alloc &) {
      failure = ScriptError(7);
      ok = false;
    }
  }
  // errorKept_ records that error_ holds a failure, so a success builds a new ScriptError only
  // when there is an old one to clear.
  if (!ok)
    error_ = failure;
  else if (errorKept_)
    error_ = ScriptError();
  errorKept_ = !ok;
  return ok;
}

bool Engine::addCode(const QString &text) {
  return guarded([&] { in_->addCode(text); });
}

bool Engine::assignThenAddCode(const QVector<QPair<QString, Value>> &values, const QString &text) {
  return guarded([&] { in_->assignThenRun(values, text); });
}

bool Engine::executeStatement(const QString &text) {
  return addCode(text);
}

bool Engine::eval(const QString &expression, Value *result) {
  Value r;
  const bool ok = guarded([&] { r = in_->eval(expression); });
  // On failure the caller gets an Empty value, and not what was in result before.
  if (result)
    *result = ok ? r : Value();
  return ok;
}

QString Engine::evalText(const QString &expression, bool *ok) {
  Value r;
  QString text;
  bool good = eval(expression, &r);
  if (good) {
    // Guarded a second time, since an object's default value runs code and may fail after eval
    // succeeded.
    good = guarded([&] { text = r.isObject() ? plainValue(r).text() : r.text(); });
  }
  if (ok)
    *ok = good;
  return text;
}

QString Engine::globalText(Global &g, bool *ok) {
  // The serial, unlike an address, is not reused, so a slot remembered from an engine since
  // destroyed is dropped and looked up anew.
  if (g.engine_ != serial_) {
    g.engine_ = serial_;
    g.slot_ = nullptr;
  }
  // A global variable is never removed while the engine lives, so where it
  // stands stays valid; before it exists the name may mean something else.
  if (!g.slot_)
    g.slot_ = in_->globalVariable(g.lower_);
  // Objects (their default value runs code) and arrays go the long way.
  if (!g.slot_ || g.slot_->isObject() || g.slot_->isArray())
    return evalText(QLatin1Char('[') + g.name_ + QLatin1Char(']'), ok);
  // A text is itself: nothing to convert, nothing that can fail.
  if (g.slot_->isString()) {
    if (errorKept_)
      error_ = ScriptError();
    errorKept_ = false;
    if (ok)
      *ok = true;
    return g.slot_->rawString();
  }
  QString text;
  const bool good = guarded([&] { text = g.slot_->text(); });
  if (ok)
    *ok = good;
  return text;
}

bool Engine::run(const QString &name, QVector<Value> &args, Value *result) {
  Value r;
  const bool ok = guarded([&] { r = in_->run(name, args); });
  if (result)
    *result = ok ? r : Value();
  return ok;
}

bool Engine::run(const QString &name, Value *result) {
  QVector<Value> none;
  return run(name, none, result);
}

bool Engine::run(const Procedure &procedure, Value *result) {
  QVector<Value> none;
  Value r;
  // The name is already in lower case, so the conversion is spared.
  const bool ok = guarded([&] { r = in_->runLowercase(procedure.lower_, none); });
  if (result)
    *result = ok ? r : Value();
  return ok;
}

bool Engine::hasProcedure(const QString &name) const {
  return in_->procedure(name.toLower()) != nullptr;
}

void Engine::setStepBudget(qint64 steps) {
  // Zero or less goes back to the configured budget.
  in_->stepBudget = steps > 0 ? steps : configuredStepBudget();
}

qint64 Engine::stepBudget() const {
  return in_->stepBudget;
}

void Engine::setMemoryBudget(qint64 bytes) {
  in_->memoryBudget = bytes > 0 ? bytes : configuredMemoryBudget();
}

qint64 Engine::memoryBudget() const {
  return in_->memoryBudget;
}

} // namespace tq::vbscript
