#include "platform/vbscript/runtime_objects.h"

#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/operators.h"
#include "platform/vbscript/script_error.h"

#include <QElapsedTimer>

namespace tq::vbscript {

namespace {

void needArgs(const QVector<Value> &args, int n) {
  if (args.size() != n)
    raise(kErrWrongArgs);
}

// A search of a regular expression counts the time it took as well: a
// pattern may scan the rest of the text from every start position, work
// that no count of attempts or backtracking shows.
constexpr qint64 kSearchNanosecondsPerStep = 50;
template <typename Search> Value timed(Search &&search) {
  QElapsedTimer clock;
  clock.start();
  Value result = search();
  chargeScriptWork(clock.nsecsElapsed() / kSearchNanosecondsPerStep);
  return result;
}

// A read-only collection: Count, Item(i) (the default member), For Each.
class ListObject : public ScriptObject {
public:
  ListObject(QString type, std::vector<Value> items) : type_(std::move(type)), items_(std::move(items)) {}
  QString typeName() const override { return type_; }
  Value get(const QString &name, QVector<Value> &args) override {
    if (name == QLatin1String("count") || name == QLatin1String("length")) {
      needArgs(args, 0);
      return Value(int(items_.size()));
    }
    if (name.isEmpty() || name == QLatin1String("item")) {
      needArgs(args, 1);
      const int i = args[0].toLong();
      if (i < 0 || i >= int(items_.size()))
        raise(kErrInvalidCall);
      return items_[size_t(i)];
    }
    raise(kErrNoMember);
  }
  bool enumerate(std::vector<Value> *items) override {
    *items = items_;
    return true;
  }

private:
  QString type_;
  std::vector<Value> items_;
};

// One match: Value (default), FirstIndex, Length, SubMatches.
class MatchObject : public ScriptObject {
public:
  explicit MatchObject(RegExpMatch m) : m_(std::move(m)) {}
  QString typeName() const override { return QStringLiteral("IMatch2"); }
  Value get(const QString &name, QVector<Value> &args) override {
    needArgs(args, 0);
    if (name.isEmpty() || name == QLatin1String("value"))
      return Value(m_.value);
    if (name == QLatin1String("firstindex"))
      return Value(int(m_.firstIndex));
    if (name == QLatin1String("length"))
      return Value(int(m_.value.size()));
    if (name == QLatin1String("submatches")) {
      std::vector<Value> subs;
      // A group that took no part in the match is Empty, not "".
      for (qsizetype g = 0; g < m_.subMatches.size(); ++g)
        subs.push_back(g < m_.took.size() && !m_.took[g] ? Value() : Value(m_.subMatches[g]));
      return Value(std::static_pointer_cast<ScriptObject>(
          std::make_shared<ListObject>(QStringLiteral("ISubMatches"), std::move(subs))));
    }
    raise(kErrNoMember);
  }

private:
  RegExpMatch m_;
};

} // namespace

Value createObject(const QString &progId) {
  const QString id = progId.trimmed().toLower();
  if (id == QLatin1String("vbscript.regexp"))
    return Value(std::static_pointer_cast<ScriptObject>(std::make_shared<RegExpObject>()));
  if (id == QLatin1String("scripting.dictionary"))
    return Value(std::static_pointer_cast<ScriptObject>(std::make_shared<DictionaryObject>()));
  raise(kErrCannotCreate);
}

// ---- RegExp ----

RegExpObject::RegExpObject() {
  // A match attempt costs up to the time of a few dozen statements before it
  // uses up its first limit; backtracking about one statement's time per 8
  // steps.
  re_.setWorkHook([](qint64 backtracks) { chargeScriptWork(backtracks == 0 ? 24 : backtracks / 8); });
}

const RegExp &RegExpObject::checked() const {
  if (!re_.isValid())
    raise(kErrRegExpSyntax);
  return re_;
}

bool RegExpObject::hasMember(const QString &name) const {
  static const QStringList names = {QStringLiteral("pattern"),    QStringLiteral("global"),
                                    QStringLiteral("ignorecase"), QStringLiteral("multiline"),
                                    QStringLiteral("test"),       QStringLiteral("execute"),
                                    QStringLiteral("replace")};
  return names.contains(name);
}

Value RegExpObject::get(const QString &name, QVector<Value> &args) {
  // Searching a text reads it once at least, even where nothing matches.
  if (!args.isEmpty() && args[0].isString())
    chargeScriptWork(args[0].rawString().size() / 16);
  if (name == QLatin1String("pattern")) {
    needArgs(args, 0);
    return Value(re_.pattern());
  }
  if (name == QLatin1String("global")) {
    needArgs(args, 0);
    return Value(re_.global());
  }
  if (name == QLatin1String("ignorecase")) {
    needArgs(args, 0);
    return Value(re_.ignoreCase());
  }
  if (name == QLatin1String("multiline")) {
    needArgs(args, 0);
    return Value(re_.multiline());
  }
  if (name == QLatin1String("test")) {
    needArgs(args, 1);
    return timed([&] { return Value(checked().test(plainValue(args[0]).text())); });
  }
  if (name == QLatin1String("execute")) {
    needArgs(args, 1);
    return timed([&] {
      std::vector<Value> matches;
      for (const RegExpMatch &m : checked().execute(plainValue(args[0]).text()))
        matches.emplace_back(std::static_pointer_cast<ScriptObject>(std::make_shared<MatchObject>(m)));
      return Value(std::static_pointer_cast<ScriptObject>(
          std::make_shared<ListObject>(QStringLiteral("IMatchCollection2"), std::move(matches))));
    });
  }
  if (name == QLatin1String("replace")) {
    needArgs(args, 2);
    // A Boolean replacement is its number (-1 or 0), as VBScript makes it a text.
    const Value with = plainValue(args[1]);
    const QString withText =
        with.type() == Value::Boolean ? QString::number(with.rawBool() ? -1 : 0) : with.text();
    return timed([&] { return Value(checked().replace(plainValue(args[0]).text(), withText)); });
  }
  raise(kErrNoMember);
}

void RegExpObject::set(const QString &name, QVector<Value> &args, const Value &value) {
  needArgs(args, 0);
  if (name == QLatin1String("pattern"))
    re_.setPattern(plainValue(value).text());
  else if (name == QLatin1String("global"))
    re_.setGlobal(plainValue(value).toBool());
  else if (name == QLatin1String("ignorecase"))
    re_.setIgnoreCase(plainValue(value).toBool());
  else if (name == QLatin1String("multiline"))
    re_.setMultiline(plainValue(value).toBool());
  else
    raise(kErrNoMember);
}

// ---- Dictionary ----

QString DictionaryObject::keyOf(const Value &key) const {
  switch (key.type()) {
  case Value::String:
    return QLatin1String("s:") + (textCompare_ ? key.rawString().toLower() : key.rawString());
  case Value::Object:
    return QStringLiteral("o:%1").arg(quintptr(key.object() ? key.object()->identity() : nullptr));
  case Value::Array:
    raise(kErrTypeMismatch);
  case Value::Null:
    return QStringLiteral("null");
  case Value::Empty:
    return QStringLiteral("empty");
  case Value::Date:
    return QLatin1String("d:") + Value::doubleText(key.rawDouble());
  case Value::Boolean:
    return QLatin1String("n:") + (key.rawBool() ? QLatin1String("-1") : QLatin1String("0"));
  default:
    return QLatin1String("n:") + Value::doubleText(key.toDouble());
  }
}

int DictionaryObject::find(const Value &key) const {
  return index_.value(keyOf(key), -1);
}

bool DictionaryObject::insert(const Value &key, const Value &item, int *at) {
  // One look into the index finds the key or makes its place.
  const qsizetype before = index_.size();
  int &place = index_[keyOf(key)];
  if (index_.size() == before) {
    if (at)
      *at = place;
    return false;
  }
  place = int(keys_.size());
  if (at)
    *at = place;
  keys_.push_back(key);
  items_.push_back(item);
  // A new entry is a key text hashed and stored and two values: a
  // dictionary growing by the million costs as much as its statements.
  // Charged once the entry is whole, as the charge may end the run.
  noteScriptMemory(qint64(3 * sizeof(Value)));
  chargeScriptWork(kNewEntrySteps);
  return true;
}

void DictionaryObject::reindex() {
  // Every key is written anew: about a statement's work each.
  chargeScriptWork(qint64(keys_.size()));
  index_.clear();
  for (int i = 0; i < int(keys_.size()); ++i)
    index_.insert(keyOf(keys_[size_t(i)]), i);
}

Value DictionaryObject::get(const QString &name, QVector<Value> &args) {
  if (name == QLatin1String("add")) {
    needArgs(args, 2);
    if (!insert(args[0], args[1].copied()))
      raise(kErrKeyExists);
    return Value();
  }
  if (name == QLatin1String("exists")) {
    needArgs(args, 1);
    return Value(find(args[0]) >= 0);
  }
  if (name.isEmpty() || name == QLatin1String("item")) {
    needArgs(args, 1);
    // Reading a missing key adds it, as VBScript does.
    int i = -1;
    insert(args[0], Value(), &i);
    return items_[size_t(i)];
  }
  if (name == QLatin1String("remove")) {
    needArgs(args, 1);
    const int i = find(args[0]);
    if (i < 0)
      raise(kErrElementNotFound);
    // The later entries move up one place; their keys stay as they are.
    chargeScriptWork(qint64(keys_.size()) / 16);
    index_.remove(keyOf(keys_[size_t(i)]));
    keys_.erase(keys_.begin() + i);
    items_.erase(items_.begin() + i);
    for (auto it = index_.begin(); it != index_.end(); ++it) {
      if (it.value() > i)
        --it.value();
    }
    return Value();
  }
  if (name == QLatin1String("removeall")) {
    needArgs(args, 0);
    clear();
    return Value();
  }
  if (name == QLatin1String("keys") || name == QLatin1String("items")) {
    needArgs(args, 0);
    // A fresh array each time: work and memory of the run.
    chargeScriptWork(qint64(keys_.size()) / Interpreter::kCopiedItemsPerStep);
    reserveScriptMemory(qint64(keys_.size()) * qint64(sizeof(Value)));
    std::vector<Value> copy = name == QLatin1String("keys") ? keys_ : items_;
    return Value(ArrayData::fromList(std::move(copy)));
  }
  if (name == QLatin1String("count")) {
    needArgs(args, 0);
    return Value(int(keys_.size()));
  }
  if (name == QLatin1String("comparemode")) {
    needArgs(args, 0);
    return Value(textCompare_ ? 1 : 0);
  }
  raise(kErrNoMember);
}

void DictionaryObject::set(const QString &name, QVector<Value> &args, const Value &value) {
  if (name.isEmpty() || name == QLatin1String("item")) {
    needArgs(args, 1);
    const Value item = value.copied();
    int i = -1;
    if (!insert(args[0], item, &i))
      items_[size_t(i)] = item;
    return;
  }
  if (name == QLatin1String("key")) {
    needArgs(args, 1);
    const int i = find(args[0]);
    if (i < 0)
      raise(kErrElementNotFound);
    if (find(value) >= 0)
      raise(kErrKeyExists);
    keys_[size_t(i)] = value;
    reindex();
    return;
  }
  if (name == QLatin1String("comparemode")) {
    needArgs(args, 0);
    if (!keys_.empty())
      raise(kErrInvalidCall);
    textCompare_ = value.toLong() == 1;
    return;
  }
  raise(kErrNoMember);
}

void DictionaryObject::clear() {
  keys_.clear();
  items_.clear();
  index_.clear();
}

bool DictionaryObject::enumerate(std::vector<Value> *items) {
  *items = keys_;
  return true;
}

} // namespace tq::vbscript
