#include "elements/row_values.h"

#include "elements/amount_date/value_element.h"
#include "elements/element.h"
#include "elements/element_registry.h"
#include "elements/picture_code/s_code.h"
#include "elements/text/combo_box.h"
#include "elements/text/slabel.h"
#include "elements/text/stextbox.h"
#include "platform/controls/line_shape.h"
#include "platform/controls/push_button.h"
#include "platform/controls/rectangle_shape.h"
#include "platform/ui/font_text.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/units.h"

#include <QFont>
#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QSet>

#include <cmath>
#include <limits>

namespace tq::rowvalue {

namespace {

// The number a trimmed text spells. Most stored numbers are short runs of
// digits, read here without the locale's parser (the same value).
std::optional<double> numberOfText(const QString &t) {
  const qsizetype n = t.size();
  if (n > 0 && n <= 15) {
    qsizetype i = t.at(0) == QLatin1Char('-') ? 1 : 0;
    qint64 whole = 0;
    for (qsizetype k = i; k < n; ++k) {
      const char16_t c = t.at(k).unicode();
      if (c < u'0' || c > u'9') {
        i = -1;
        break;
      }
      whole = whole * 10 + (c - u'0');
    }
    if (i >= 0 && n > i)
      return i ? -double(whole) : double(whole);
  }
  bool ok = false;
  const double d = parseStoredNumber(t, &ok);
  if (!ok || t.isEmpty())
    return std::nullopt;
  return d;
}

bool isWord(const QString &t, QLatin1StringView word) {
  return t.size() == word.size() && t.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<double> number(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  if (isNumberType(v) || v.typeId() == QMetaType::Bool)
    return v.toDouble();
  return numberOfText(v.toString().trimmed());
}

std::optional<bool> boolean(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  if (isNumberType(v))
    return v.toDouble() != 0;
  const QString t = v.toString().trimmed();
  if (isWord(t, QLatin1StringView("True")))
    return true;
  if (isWord(t, QLatin1StringView("False")))
    return false;
  if (const auto n = v.typeId() == QMetaType::Bool ? std::optional<double>(v.toDouble()) : numberOfText(t))
    return *n != 0;
  return std::nullopt;
}

std::optional<qint64> integer(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  std::optional<double> n;
  if (isNumberType(v)) {
    n = v.toDouble();
  } else {
    const QString t = v.toString().trimmed();
    if (isWord(t, QLatin1StringView("True")))
      return -1;
    if (isWord(t, QLatin1StringView("False")))
      return 0;
    n = v.typeId() == QMetaType::Bool ? std::optional<double>(v.toDouble()) : numberOfText(t);
  }
  // Beyond what a whole number holds, nothing sensible is meant.
  if (!n || std::abs(*n) > 9.0e18)
    return std::nullopt;
  return qint64(roundHalfEven(*n));
}

std::optional<QVariant> convert(const QVariant &raw, int typeId) {
  if (raw.isNull())
    return std::nullopt;
  switch (typeId) {
  case QMetaType::Bool:
    if (const auto b = boolean(raw))
      return QVariant(*b);
    return std::nullopt;
  case QMetaType::Short:
    if (const auto i = integer(raw);
        i && *i >= std::numeric_limits<short>::min() && *i <= std::numeric_limits<short>::max())
      return QVariant::fromValue(short(*i));
    return std::nullopt;
  case QMetaType::Int:
    // Colours come as unsigned values too (system colours above 2^31).
    if (const auto i = integer(raw);
        i && *i >= std::numeric_limits<int>::min() && *i <= qint64(std::numeric_limits<quint32>::max()))
      return QVariant(int(quint32(*i)));
    return std::nullopt;
  case QMetaType::LongLong:
    if (const auto i = integer(raw))
      return QVariant(*i);
    return std::nullopt;
  case QMetaType::Double:
  case QMetaType::Float:
    if (const auto n = number(raw))
      return QVariant(*n);
    return std::nullopt;
  case QMetaType::QString:
    if (raw.typeId() == QMetaType::Double)
      return QVariant(formatStoredNumber(raw.toDouble()));
    return QVariant(raw.toString());
  case QMetaType::QByteArray:
    return QVariant(raw.toByteArray());
  default:
    return std::nullopt;
  }
}

namespace {

// A form sets the same few dozen properties on every element of a class:
// each class's property is looked up by name once (names are compared, so a
// caller's reused buffer never finds another property), with what writing
// it needs.
using DirectSetter = void (*)(QObject *, const QVariant &);

struct Found {
  int index = -1;   // in the class's whole property list; -1: none
  const char *name; // as the class spells it (it lives as long as the class)
  int typeId = 0;   // the property's own type
  bool writable = false;
  DirectSetter direct = nullptr; // the setter itself, for a setting every element has
};

Element *element(QObject *o) {
  return static_cast<Element *>(o);
}

// The settings every element has, through their own setters: a row writes
// them on every element. The value comes already of the property's type.
DirectSetter elementSetter(const char *name) {
  static const QHash<QByteArray, DirectSetter> setters{
      {"Status", [](QObject *o, const QVariant &v) { element(o)->setStatus(v.toInt()); }},
      {"PrtLeft", [](QObject *o, const QVariant &v) { element(o)->setPrtLeft(v.toDouble()); }},
      {"PrtTop", [](QObject *o, const QVariant &v) { element(o)->setPrtTop(v.toDouble()); }},
      {"PrtWidth", [](QObject *o, const QVariant &v) { element(o)->setPrtWidth(v.toDouble()); }},
      {"PrtHeight", [](QObject *o, const QVariant &v) { element(o)->setPrtHeight(v.toDouble()); }},
      {"PrtFont", [](QObject *o, const QVariant &v) { element(o)->setPrtFont(v.toString()); }},
      {"PrtFontColor", [](QObject *o, const QVariant &v) { element(o)->setPrtFontColor(v.toInt()); }},
      {"RunCode", [](QObject *o, const QVariant &v) { element(o)->setRunCode(v.toString()); }},
      {"ForeColor", [](QObject *o, const QVariant &v) { element(o)->setForeColor(v.toInt()); }},
      {"BackColor", [](QObject *o, const QVariant &v) { element(o)->setBackColor(v.toInt()); }},
      {"BorderStyle", [](QObject *o, const QVariant &v) { element(o)->setBorderStyle(v.toInt()); }},
      {"Font", [](QObject *o, const QVariant &v) { element(o)->setElementFont(v.value<QFont>()); }},
  };
  return setters.value(QByteArray::fromRawData(name, qstrlen(name)));
}

const Found &findProperty(const QMetaObject *mo, const char *property) {
  static QHash<QPair<const QMetaObject *, const char *>, Found> known;
  static const Found none{-1, nullptr, 0, false};
  const QPair<const QMetaObject *, const char *> key(mo, property);
  if (const auto it = known.constFind(key); it != known.cend() && qstrcmp(it->name, property) == 0)
    return *it;
  // A name the class does not declare is asked for on every element built
  // (it is kept as a dynamic property), so that answer is kept too.
  static QSet<QPair<const QMetaObject *, QByteArray>> undeclared;
  if (undeclared.contains({mo, QByteArray::fromRawData(property, qstrlen(property))}))
    return none;
  const int index = mo->indexOfProperty(property);
  if (index < 0) {
    if (undeclared.size() >= 4096)
      undeclared.clear();
    undeclared.insert({mo, QByteArray(property)});
    return none;
  }
  if (known.size() >= 4096)
    known.clear();
  const QMetaProperty p = mo->property(index);
  Found f{index, p.name(), p.metaType().id(), p.isWritable()};
  // Only where the class keeps the element's own property: a kind that
  // declares the name again has a setter of its own.
  if (mo->inherits(&Element::staticMetaObject) &&
      index == Element::staticMetaObject.indexOfProperty(property))
    f.direct = elementSetter(property);
  return *known.insert(key, f);
}

// Hands a value already of the property's own type to its setter, as
// QMetaProperty::write does once it has converted the value.
bool writeConverted(QObject *target, const Found &f, QVariant &value) {
  if (!f.writable)
    return false;
  int status = -1;
  int flags = 0;
  void *argv[] = {value.data(), &value, &status, &flags};
  QMetaObject::metacall(target, QMetaObject::WriteProperty, f.index, argv);
  return status != 0;
}

} // namespace

Write write(QObject *target, const char *property, const QVariant &raw) {
  const QMetaObject *mo = target->metaObject();
  const Found &f = findProperty(mo, property);
  if (f.index < 0)
    return Write::NoSuchSetting;
  auto value = convert(raw, f.typeId);
  if (!value)
    return Write::Bad;
  // A float property takes the double convert() gives through Qt's own
  // conversion.
  if (f.direct && f.writable && value->typeId() == f.typeId) {
    f.direct(target, *value);
    return Write::Done;
  }
  const bool done = value->typeId() == f.typeId ? writeConverted(target, f, *value)
                                                : mo->property(f.index).write(target, *value);
  return done ? Write::Done : Write::Bad;
}

bool set(QObject *target, const char *property, const QVariant &value) {
  const QMetaObject *mo = target->metaObject();
  const Found &f = findProperty(mo, property);
  if (f.index < 0)
    return target->setProperty(property, value); // not declared: QObject keeps it
  if (f.direct && f.writable && value.typeId() == f.typeId) {
    f.direct(target, value);
    return true;
  }
  return mo->property(f.index).write(target, value);
}

namespace {

// The accessors of a class that declares Value itself; an object whose
// Value is declared by C is a C.
struct ValueAccessors {
  const QMetaObject *declaring;
  ValueGetter get;
  ValueSetter set;
};

template <typename C> ValueAccessors accessorsOf() {
  return {&C::staticMetaObject, [](const QObject *o) { return static_cast<const C *>(o)->Value(); },
          [](QObject *o, const QString &v) { static_cast<C *>(o)->setValue(v); }};
}

const ValueAccessors *valueAccessors(const QMetaObject *mo) {
  const int index = mo ? mo->indexOfProperty("Value") : -1;
  if (index < 0)
    return nullptr;
  // The class that declares the Value found: a kind below it that declares
  // its own has accessors the known ones do not call.
  const QMetaObject *declaring = mo;
  while (declaring->superClass() && index < declaring->propertyOffset())
    declaring = declaring->superClass();
  // The amount, spacing-box, check-mark and date kinds share ValueElement's,
  // each setting through its own override.
  static const ValueAccessors known[] = {accessorsOf<STextBox>(), accessorsOf<SLabel>(),
                                         accessorsOf<SComboBox>(), accessorsOf<SCode>(),
                                         accessorsOf<ValueElement>()};
  for (const ValueAccessors &a : known)
    if (a.declaring == declaring)
      return &a;
  return nullptr;
}

} // namespace

ValueSetter valueSetter(const QMetaObject *mo) {
  const ValueAccessors *a = valueAccessors(mo);
  return a ? a->set : nullptr;
}

ValueGetter valueGetter(const QMetaObject *mo) {
  const ValueAccessors *a = valueAccessors(mo);
  return a ? a->get : nullptr;
}

std::optional<QImage> picture(const QVariant &raw) {
  if (raw.isNull())
    return std::nullopt;
  return QImage::fromData(raw.toByteArray());
}

bool embedPicture(QObject *picture, const QVariant &bytes) {
  if (bytes.isNull() || picture->property("FilePath").toString().isEmpty() ||
      picture->property("Embed").toInt() != 1)
    return false;
  picture->setProperty("ImageStream", bytes.toByteArray());
  return true;
}

std::optional<int> dateButtonStyle(const QString &mt10) {
  if (mt10.isEmpty())
    return 0;
  // The element's numbering: 1 the drop button, 2 the spin buttons.
  QString t = mt10;
  t.replace(QStringLiteral("<无>"), QStringLiteral("0"));
  t.replace(QStringLiteral("下拉"), QStringLiteral("1"));
  t.replace(QStringLiteral("上下"), QStringLiteral("2"));
  const auto i = integer(t);
  if (!i || *i < std::numeric_limits<short>::min() || *i > std::numeric_limits<short>::max())
    return std::nullopt;
  return int(*i);
}

bool isLine(const QString &kind) {
  return kind == QStringLiteral("直线");
}
bool isRectangle(const QString &kind) {
  return kind == QStringLiteral("矩形");
}
bool isButton(const QString &kind) {
  return kind == QStringLiteral("按钮");
}

bool isKind(const QString &kind) {
  return isLine(kind) || isRectangle(kind) || isButton(kind) ||
         !ElementRegistry::classForKind(kind).isEmpty();
}

namespace {

// The full name of a kind's element class, put together once for all the
// elements of that kind; empty for a kind that has none.
QString fullClassOfKind(const QString &kind) {
  static QHash<QString, QString> full;
  if (const auto it = full.constFind(kind); it != full.cend())
    return *it;
  if (full.size() >= 64)
    full.clear(); // kinds come from files: not bounded
  const QString cls = ElementRegistry::classForKind(kind);
  return *full.insert(kind, cls.isEmpty() ? QString() : ElementRegistry::fullClassName(cls));
}

} // namespace

QWidget *createControl(const QString &kind, QWidget *canvas, const QString &controlName, short *itemKind,
                       bool *registered) {
  QWidget *w = nullptr;
  if (isLine(kind))
    w = new LineShape(canvas);
  else if (isRectangle(kind))
    w = new RectangleShape(canvas);
  else if (isButton(kind))
    w = new PushButton(canvas);
  else if (const QString cls = fullClassOfKind(kind); !cls.isEmpty())
    w = ElementRegistry::instance().create(cls, canvas, controlName);
  if (w)
    w->setObjectName(controlName);
  if (itemKind)
    *itemKind = isButton(kind) ? 1 : 0;
  if (registered)
    *registered = !isLine(kind) && !isRectangle(kind);
  return w;
}

} // namespace tq::rowvalue
