#include "elements/row_values.h"

#include "elements/element.h"
#include "elements/element_registry.h"
#include "platform/controls/line_shape.h"
#include "platform/controls/push_button.h"
#include "platform/controls/rectangle_shape.h"
#include "platform/ui/font_text.h"
#include "platform/ui/units.h"

#include <QMetaProperty>
#include <QObject>

#include <cmath>
#include <limits>

namespace tq::rowvalue {

std::optional<double> number(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Bool:
    return v.toDouble();
  default:
    break;
  }
  const QString t = v.toString().trimmed();
  bool ok = false;
  const double d = parseStoredNumber(t, &ok);
  if (!ok || t.isEmpty())
    return std::nullopt;
  return d;
}

std::optional<bool> boolean(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  const QString t = v.toString().trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  if (const auto n = number(v))
    return *n != 0;
  return std::nullopt;
}

std::optional<qint64> integer(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  const QString t = v.toString().trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return -1;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return 0;
  const auto n = number(v);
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

Write write(QObject *target, const char *property, const QVariant &raw) {
  const QMetaObject *mo = target->metaObject();
  const int index = mo->indexOfProperty(property);
  if (index < 0)
    return Write::NoSuchSetting;
  const QMetaProperty p = mo->property(index);
  const auto value = convert(raw, p.metaType().id());
  if (!value || !p.write(target, *value))
    return Write::Bad;
  return Write::Done;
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

QWidget *createControl(const QString &kind, QWidget *canvas, const QString &controlName, short *itemKind,
                       bool *registered) {
  QWidget *w = nullptr;
  if (isLine(kind))
    w = new LineShape(canvas);
  else if (isRectangle(kind))
    w = new RectangleShape(canvas);
  else if (isButton(kind))
    w = new PushButton(canvas);
  else if (const QString cls = ElementRegistry::classForKind(kind); !cls.isEmpty())
    w = ElementRegistry::instance().create(ElementRegistry::fullClassName(cls), canvas, controlName);
  if (w)
    w->setObjectName(controlName);
  if (itemKind)
    *itemKind = isButton(kind) ? 1 : 0;
  if (registered)
    *registered = !isLine(kind) && !isRectangle(kind);
  return w;
}

} // namespace tq::rowvalue
