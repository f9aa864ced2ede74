#include "platform/vbscript/qobject_bridge.h"

#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/operators.h"
#include "platform/vbscript/script_error.h"

#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace tq::vbscript {

namespace {

// Members of one class by lowercase name.
struct MemberTable {
  QHash<QString, int> properties;
  QHash<QString, QVector<int>> methods;
  QString defaultMember;
  QString enumerator;
};

// Qt's own classes: not namespaced, "Q" and a capital. Ours live in
// namespaces or are named otherwise.
bool isQtClass(const QMetaObject *mo) {
  const char *n = mo->className();
  return n[0] == 'Q' && n[1] >= 'A' && n[1] <= 'Z' && !std::strstr(n, "::");
}

// Members Qt's classes add that the system names for its windows and
// elements as container members (lowercase).
bool isAllowedQtMember(const QString &lowerName) {
  return lowerName == QLatin1String("visible") || lowerName == QLatin1String("setfocus");
}

// What scripts may reach of a class, decided here alone: the members its
// own classes declare, never those of Qt's classes it derives from (close,
// hide, setStyleSheet, windowTitle, objectName, grab, deleteLater...),
// except the few container members the system names.
const MemberTable &membersOf(const QMetaObject *mo) {
  static QHash<const QMetaObject *, MemberTable> cache;
  auto it = cache.find(mo);
  if (it != cache.end())
    return *it;
  const QMetaObject *qtBase = mo;
  while (qtBase && !isQtClass(qtBase))
    qtBase = qtBase->superClass();
  const int firstOwnProperty = qtBase ? qtBase->propertyCount() : 0;
  const int firstOwnMethod = qtBase ? qtBase->methodCount() : 0;
  MemberTable t;
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QString name = QString::fromLatin1(mo->property(i).name()).toLower();
    if (i >= firstOwnProperty || isAllowedQtMember(name))
      t.properties.insert(name, i);
  }
  for (int i = 0; i < mo->methodCount(); ++i) {
    const QMetaMethod m = mo->method(i);
    if (m.access() != QMetaMethod::Public || m.methodType() == QMetaMethod::Signal ||
        m.methodType() == QMetaMethod::Constructor)
      continue;
    const QString name = QString::fromLatin1(m.name()).toLower();
    if (i >= firstOwnMethod || isAllowedQtMember(name))
      t.methods[name].push_back(i);
  }
  const int d = mo->indexOfClassInfo("DefaultMember");
  if (d >= 0)
    t.defaultMember = QString::fromLatin1(mo->classInfo(d).value()).toLower();
  const int e = mo->indexOfClassInfo("Enumerator");
  if (e >= 0)
    t.enumerator = QString::fromLatin1(mo->classInfo(e).value()).toLower();
  return *cache.insert(mo, t);
}

// The refusal a host member reported during the current call (see
// raiseHostError); script calls run on the thread of their engine.
thread_local std::optional<ScriptError> tHostError;
thread_local int tHostCallDepth = 0;

// Brackets one call into the host: raises the host's refusal once the
// member has returned.
class HostCall {
public:
  HostCall() : saved_(std::move(tHostError)) {
    tHostError.reset();
    ++tHostCallDepth;
  }
  ~HostCall() {
    --tHostCallDepth;
    tHostError = std::move(saved_);
  }
  void check() {
    if (!tHostError)
      return;
    const ScriptError e = *tHostError;
    tHostError.reset();
    throw e;
  }

private:
  std::optional<ScriptError> saved_;
};

// The type of a parameter; by-reference parameters (QVariant&, QString&)
// take the type they refer to.
QMetaType parameterType(const QMetaMethod &m, int i) {
  const QMetaType t = m.parameterMetaType(i);
  if (t.isValid())
    return t;
  QByteArray name = m.parameterTypeName(i);
  if (name.endsWith('&'))
    name.chop(1);
  return QMetaType::fromName(name);
}

bool isByReference(const QMetaMethod &m, int i) {
  const QByteArray name = m.parameterTypeName(i);
  return name.endsWith('&') && !name.startsWith("const ");
}

// A script value as an argument of the given type.
QVariant toParameter(const Value &v, QMetaType type) {
  switch (type.id()) {
  case QMetaType::QVariant:
    return v.toVariant(); // objects too: host objects as QObject*, script objects as themselves
  case QMetaType::QString:
    return plainValue(v).text();
  case QMetaType::Int:
    return int(plainValue(v).toLong());
  case QMetaType::Short:
    return QVariant::fromValue(short(plainValue(v).toInteger()));
  case QMetaType::Double:
    return plainValue(v).toDouble();
  case QMetaType::Float: {
    const double d = plainValue(v).toDouble();
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
      raise(kErrOverflow);
    return float(d);
  }
  case QMetaType::Bool:
    return plainValue(v).isNull() ? false : plainValue(v).toBool();
  case QMetaType::LongLong: {
    // A double beyond 64 bits has no integer to become; 2^63 itself is one too many.
    const double d = plainValue(v).toDouble();
    if (!(d >= -0x1p63 && d < 0x1p63))
      raise(kErrOverflow);
    return qlonglong(d);
  }
  default:
    break;
  }
  if (type.flags() & QMetaType::PointerToQObject) {
    if (!v.isObject())
      raise(kErrTypeMismatch);
    QObject *o = v.object() ? bridgedQObject(*v.object()) : nullptr;
    if (o && type.metaObject() && !o->metaObject()->inherits(type.metaObject()))
      raise(kErrTypeMismatch);
    QVariant var(type);
    *static_cast<QObject **>(var.data()) = o;
    return var;
  }
  QVariant var = plainValue(v).toVariant();
  if (!var.convert(type))
    raise(kErrTypeMismatch);
  return var;
}

// A call into the host goes through the meta-object system and may lay out
// or repaint: it costs several statements.
constexpr qint64 kHostCallSteps = 8;

class QObjectRef : public ScriptObject {
public:
  explicit QObjectRef(QObject *o) : obj_(o) {}

  QObject *target() const {
    if (!obj_)
      raise(kErrObjectRequired); // the host object is gone
    return obj_.data();
  }

  QString typeName() const override {
    if (!obj_)
      return QStringLiteral("Nothing");
    QString n = QString::fromLatin1(obj_->metaObject()->className());
    const qsizetype colons = n.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? n.mid(colons + 2) : n;
  }

  const void *identity() const override { return obj_.data(); }

  bool hasMember(const QString &name) const override {
    if (!obj_)
      return false;
    const MemberTable &t = membersOf(obj_->metaObject());
    return t.properties.contains(name) || t.methods.contains(name);
  }

  Value get(const QString &nameIn, QVector<Value> &args) override {
    chargeScriptWork(kHostCallSteps);
    QObject *o = target();
    const MemberTable &t = membersOf(o->metaObject());
    const QString name = nameIn.isEmpty() ? t.defaultMember : nameIn;
    if (name.isEmpty())
      raise(kErrNoMember);
    if (args.isEmpty() || !t.methods.contains(name)) {
      const auto p = t.properties.constFind(name);
      if (p != t.properties.constEnd()) {
        Value v = Value::fromVariant(o->metaObject()->property(*p).read(o));
        if (args.isEmpty())
          return v;
        if (v.isArray())
          return v.array()->at(args);
        if (v.isObject() && v.object())
          return v.object()->get(QString(), args);
        raise(kErrWrongArgs);
      }
    }
    const auto m = t.methods.constFind(name);
    if (m != t.methods.constEnd())
      return invoke(o, *m, args, nullptr);
    const QVariant dyn = dynamicProperty(o, name);
    if (dyn.isValid() && args.isEmpty())
      return Value::fromVariant(dyn);
    raise(kErrNoMember);
  }

  void set(const QString &nameIn, QVector<Value> &args, const Value &value) override {
    chargeScriptWork(kHostCallSteps);
    QObject *o = target();
    const MemberTable &t = membersOf(o->metaObject());
    const QString name = nameIn.isEmpty() ? t.defaultMember : nameIn;
    if (name.isEmpty())
      raise(kErrNoMember);
    if (args.isEmpty()) {
      const auto p = t.properties.constFind(name);
      // A read-only property may still have a setter method.
      if (p != t.properties.constEnd() && o->metaObject()->property(*p).isWritable()) {
        const QMetaProperty prop = o->metaObject()->property(*p);
        HostCall call;
        if (!prop.write(o, toParameter(value, prop.metaType())))
          raise(kErrTypeMismatch);
        call.check();
        return;
      }
    }
    const auto setter = t.methods.constFind(QStringLiteral("set") + name);
    if (setter != t.methods.constEnd()) {
      invoke(o, *setter, args, &value);
      return;
    }
    if (args.isEmpty()) {
      // A property of an object read through its default member.
      const auto p = t.properties.constFind(name);
      const QVariant dyn = p == t.properties.constEnd() ? dynamicProperty(o, name) : QVariant();
      if (dyn.metaType().flags() & QMetaType::PointerToQObject) {
        // A member that names another object (a form's control): the
        // assignment goes to that object's default member.
        Value target = Value::fromVariant(dyn);
        if (!target.object())
          raise(kErrObjectNotSet);
        QVector<Value> none;
        target.object()->set(QString(), none, value);
        return;
      }
      if (dyn.isValid()) {
        o->setProperty(dynamicName(o, name).constData(), plainValue(value).toVariant());
        return;
      }
    } else if (t.properties.contains(name)) {
      Value holder = Value::fromVariant(o->metaObject()->property(t.properties.value(name)).read(o));
      if (holder.isObject() && holder.object()) {
        holder.object()->set(QString(), args, value);
        return;
      }
    }
    raise(kErrNoMember);
  }

  bool enumerate(std::vector<Value> *items) override {
    QObject *o = target();
    const MemberTable &t = membersOf(o->metaObject());
    if (t.enumerator.isEmpty())
      return false;
    QVector<Value> none;
    Value list = get(t.enumerator, none);
    if (!list.isArray())
      return false;
    *items = list.array()->items;
    return true;
  }

private:
  static QByteArray dynamicName(QObject *o, const QString &lower) {
    // Qt keeps its own bookkeeping in "_q_" properties.
    if (lower.startsWith(QLatin1String("_q_")))
      return QByteArray();
    for (const QByteArray &n : o->dynamicPropertyNames()) {
      if (QString::fromUtf8(n).toLower() == lower)
        return n;
    }
    return QByteArray();
  }

  static QVariant dynamicProperty(QObject *o, const QString &lower) {
    if (const auto *named = dynamic_cast<const NamedObjects *>(o))
      if (QObject *found = named->namedObject(lower))
        return QVariant::fromValue(found);
    const QByteArray n = dynamicName(o, lower);
    return n.isEmpty() ? QVariant() : o->property(n.constData());
  }

  // Calls the overload whose parameter count fits; extra is the assigned
  // value of a setter, passed after args.
  Value invoke(QObject *o, const QVector<int> &candidates, QVector<Value> &args, const Value *extra) {
    const int want = int(args.size()) + (extra ? 1 : 0);
    for (int index : candidates) {
      const QMetaMethod m = o->metaObject()->method(index);
      if (m.parameterCount() != want)
        continue;
      if (want > 10)
        raise(kErrWrongArgs);
      QVariant holders[10];
      QGenericArgument gargs[10];
      for (int i = 0; i < want; ++i) {
        const Value &v = (extra && i == want - 1) ? *extra : args[i];
        const QMetaType type = parameterType(m, i);
        holders[i] = toParameter(v, type);
        if (type.id() == QMetaType::QVariant)
          gargs[i] = QGenericArgument("QVariant", &holders[i]);
        else
          gargs[i] = QGenericArgument(type.name(), holders[i].constData());
      }
      QVariant ret;
      QGenericReturnArgument gret;
      const QMetaType rtype = m.returnMetaType();
      if (rtype.id() == QMetaType::QVariant) {
        gret = QGenericReturnArgument("QVariant", &ret);
      } else if (rtype.isValid() && rtype.id() != QMetaType::Void) {
        ret = QVariant(rtype);
        gret = QGenericReturnArgument(rtype.name(), ret.data());
      }
      HostCall call;
      const bool ok = m.invoke(o, Qt::DirectConnection, gret, gargs[0], gargs[1], gargs[2], gargs[3],
                               gargs[4], gargs[5], gargs[6], gargs[7], gargs[8], gargs[9]);
      if (!ok)
        raise(kErrNoMember);
      call.check();
      // Parameters taken by reference (QVariant&, QString&, ...) hand their
      // new values back.
      for (int i = 0; i < int(args.size()); ++i) {
        if (isByReference(m, i))
          args[i] = Value::fromVariant(holders[i]);
      }
      return Value::fromVariant(ret);
    }
    raise(kErrWrongArgs);
  }

  QPointer<QObject> obj_;
};

} // namespace

Value wrapQObject(QObject *object) {
  if (!object)
    return Value::nothing();
  return Value(std::static_pointer_cast<ScriptObject>(std::make_shared<QObjectRef>(object)));
}

void raiseHostError(int number, const QString &description) {
  if (tHostCallDepth == 0)
    return;
  tHostError = description.isEmpty() ? ScriptError(number) : ScriptError(number, description);
}

QObject *bridgedQObject(const ScriptObject &object) {
  if (auto r = dynamic_cast<const QObjectRef *>(&object))
    return const_cast<QObject *>(static_cast<const QObject *>(r->identity()));
  return nullptr;
}

} // namespace tq::vbscript
