// Template scripts and formulas are outside input: whatever the text, the
// engine must end in a result or a script error, within its step budget.
//
// An input starting with "=" is an expression (a formula read back);
// anything else is added as code, then its procedure Main (if any) is run
// and the name x evaluated, as the bill window does with its templates.
#include "fuzz_support.h"

#include "platform/vbscript/engine.h"

#include <QMap>
#include <QObject>
#include <QVariant>

using tq::vbscript::Engine;
using tq::vbscript::Value;

namespace {

// A host object with members of every parameter type the bridge converts.
class Host : public QObject {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_CLASSINFO("Enumerator", "All")
  Q_PROPERTY(QString Value MEMBER value)
  Q_PROPERTY(int Count MEMBER count)
  Q_PROPERTY(double Amount MEMBER amount)
  Q_PROPERTY(qlonglong Big MEMBER big)
  Q_PROPERTY(bool Flag MEMBER flag)
  Q_PROPERTY(QObject *Child READ child)
public:
  explicit Host(Engine *engine, bool withChild = true) : engine_(engine) {
    if (withChild) {
      child_ = new Host(engine, false);
      child_->setParent(this);
      child_->setObjectName(QStringLiteral("金额_Name"));
    }
  }
  QObject *child() const { return child_; }
  Q_INVOKABLE int Add(int a, int b) const { return int((long long)a + b); }
  Q_INVOKABLE QString Join(const QString &a, const QString &b = QStringLiteral("-")) const { return a + b; }
  Q_INVOKABLE double Half(double d) const { return d / 2; }
  Q_INVOKABLE float Single(float f) const { return f; }
  Q_INVOKABLE qlonglong Wide(qlonglong v) const { return v; }
  Q_INVOKABLE short Small(short v) const { return v; }
  Q_INVOKABLE bool Not(bool b) const { return !b; }
  Q_INVOKABLE QVariant Echo(const QVariant &v) const { return v; }
  Q_INVOKABLE QObject *Item(const QString &name) const {
    return child_ && child_->objectName().compare(name, Qt::CaseInsensitive) == 0 ? child_ : nullptr;
  }
  Q_INVOKABLE QString CellValue(int row, int col) const { return cells_.value(qMakePair(row, col)); }
  Q_INVOKABLE void setCellValue(int row, int col, const QString &v) {
    if (cells_.size() < 1000)
      cells_[qMakePair(row, col)] = v;
  }
  Q_INVOKABLE QVariantList All() const {
    QVariantList l;
    if (child_)
      l << QVariant::fromValue<QObject *>(child_);
    l << 1 << QStringLiteral("a");
    return l;
  }
  // Re-enters the engine that runs the script calling it.
  Q_INVOKABLE bool MyCode(const QString &code, const QString &proc) {
    return engine_->addCode(code) && (proc.isEmpty() || engine_->run(proc));
  }

  QString value;
  int count = 0;
  double amount = 0;
  qlonglong big = 0;
  bool flag = false;

private:
  Engine *engine_;
  Host *child_ = nullptr;
  QMap<QPair<int, int>, QString> cells_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 64 * 1024)
    return 0;
  const QString text = tq::fuzz::textOf(data, size);
  Engine e;
  // A small budget keeps runs short; TQ_FUZZ_STEP_BUDGET replays an input
  // under another (the program's default is 10,000,000).
  static const qint64 budget = qEnvironmentVariableIntValue("TQ_FUZZ_STEP_BUDGET") > 0
                                   ? qEnvironmentVariableIntValue("TQ_FUZZ_STEP_BUDGET")
                                   : 50'000;
  e.setStepBudget(budget);
  // A smaller memory budget than the program's keeps runs light and its
  // checks often in play.
  e.setMemoryBudget(qint64(64) << 20);
  Host host(&e);
  e.addObject(QStringLiteral("My"), &host);
  e.addObject(QStringLiteral("Form"), &host, true);
  Value v;
  // Only the budgets set overBudget, and then with their own numbers.
  const auto checkError = [&e] {
    const int n = e.error().number;
    if (e.error().overBudget && n != tq::vbscript::kErrStepBudget && n != tq::vbscript::kErrOutOfMemory)
      std::abort();
  };
  if (text.startsWith(u'=')) {
    if (!e.eval(text.mid(1), &v) && e.error().number == 0)
      std::abort(); // a failure must say why
    checkError();
    return 0;
  }
  if (e.addCode(text)) {
    if (e.error().number != 0)
      std::abort();
    if (e.hasProcedure(QStringLiteral("Main"))) {
      QVector<Value> args{Value(1), Value(QStringLiteral("a"))};
      e.run(QStringLiteral("Main"), args);
    }
  } else if (e.error().number == 0) {
    std::abort();
  }
  checkError();
  (void)e.evalText(QStringLiteral("x"));
  return 0;
}

#include "vbscript_fuzz.moc"
