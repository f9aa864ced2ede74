#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

class QObject;
struct QMetaObject;
class QWidget;

namespace tq {

// How the values stored in element rows are read, shared by every reader of
// those rows (the bill form, the designer's canvas): numbers with "." as the
// point whatever the locale, the words True and False, whole numbers rounded
// half to even, pictures straight from their bytes.
namespace rowvalue {

// The number a stored value spells; nullopt for Null, an empty text or no number.
std::optional<double> number(const QVariant &v);
// A number (0 false, anything else true) or the words True and False.
std::optional<bool> boolean(const QVariant &v);
// A whole number, rounded half to even; True and False count as -1 and 0.
std::optional<qint64> integer(const QVariant &v);
// The stored value converted to a property type; nullopt when it cannot be.
// Int properties also take unsigned colour values up to 2^32 - 1.
std::optional<QVariant> convert(const QVariant &raw, int typeId);

enum class Write { Done, NoSuchSetting, Bad };
// Writes a stored value to a property through the property's own type.
Write write(QObject *target, const char *property, const QVariant &raw);
// QObject::setProperty, with the property found as write() finds it (each
// class's once) instead of by a search of every name at every call.
bool set(QObject *target, const char *property, const QVariant &value);

// An element's own setter of its text Value, for a class whose Value is the
// one a text, value, list or code element declares: a run sets every
// record's values, and this skips the property system's lookup and call
// chain. nullptr for any other class (one that declares Value anew
// included), which is written through its property.
using ValueSetter = void (*)(QObject *, const QString &);
ValueSetter valueSetter(const QMetaObject *mo);

// The picture held by a column's bytes: nullopt for Null, a null image for
// bytes that hold no picture.
std::optional<QImage> picture(const QVariant &raw);

// Hands a picture element the embedded bytes of its row (MImage) straight
// from memory, never through a file: only when it names a picture and is
// set to embed it. False when nothing was handed.
bool embedPicture(QObject *picture, const QVariant &bytes);

// The date element's button of MT10: "<无>" none (0), "下拉" the drop button
// (1), "上下" the spin buttons (2), a number as it is; the empty text is
// none. nullopt when the text is none of these.
std::optional<int> dateButtonStyle(const QString &mt10);

// The control for a row's kind, named controlName, on the canvas: a line, a
// rectangle, a push button or an element of the thirteen kinds; nullptr for
// any other kind. itemKind gets the kind the element collection registers it
// under (1 for a push button, 0 otherwise); lines and rectangles are not
// registered (registered is set false).
QWidget *createControl(const QString &kind, QWidget *canvas, const QString &controlName,
                       short *itemKind = nullptr, bool *registered = nullptr);
// Whether a kind is one a control is made for.
bool isKind(const QString &kind);
bool isLine(const QString &kind);
bool isRectangle(const QString &kind);
bool isButton(const QString &kind);

} // namespace rowvalue
} // namespace tq
