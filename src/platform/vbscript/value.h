#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstring>
#include <memory>
#include <vector>

namespace tq::vbscript {

class ScriptObject;
struct ArrayData;

// A VBScript Variant. The type codes are VBScript's VarType values.
class Value {
public:
  enum Type {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Byte = 17,
    Array = 8204, // vbArray + vbVariant
  };

  // Numbers are written as whole 8-byte words: a copy reads the word back
  // in one piece, which a narrower write before it would stall.
  Value() = default;
  Value(bool b) : type_(Boolean) { n_.c = b ? 1 : 0; }
  Value(int i) : type_(Long) { n_.c = wordOf(i); }
  Value(double d) : type_(Double) { n_.d = d; }
  Value(const QString &s) : type_(String) { new (&n_.s) QString(s); }
  Value(QString &&s) : type_(String) { new (&n_.s) QString(std::move(s)); }
  Value(const char16_t *s) : type_(String) { new (&n_.s) QString(QString::fromUtf16(s)); }
  Value(const char *) = delete; // would silently become a Boolean
  Value(std::shared_ptr<ScriptObject> o) : type_(Object) {
    new (&n_.o) std::shared_ptr<ScriptObject>(std::move(o));
  }
  Value(std::shared_ptr<ArrayData> a) : type_(Array) { new (&n_.a) std::shared_ptr<ArrayData>(std::move(a)); }

  // Numbers are copied as they are; only texts, objects and arrays have
  // anything to share or free, which keeps the interpreter's many
  // temporaries cheap. Texts and shared pointers do not care where they
  // live, so a move takes the payload as bytes.
  Q_ALWAYS_INLINE Value(const Value &o) : type_(o.type_) {
    if (o.holdsShared())
      constructFrom(o);
    else
      n_.c = o.n_.c;
  }
  Q_ALWAYS_INLINE Value(Value &&o) noexcept : type_(o.type_) { takeBytes(o); }
  Q_ALWAYS_INLINE Value &operator=(const Value &o) {
    if (holdsShared() || o.holdsShared()) {
      assignShared(o);
    } else {
      type_ = o.type_;
      n_.c = o.n_.c;
    }
    return *this;
  }
  Q_ALWAYS_INLINE Value &operator=(Value &&o) noexcept {
    if (holdsShared()) {
      moveAssignShared(o);
    } else {
      type_ = o.type_;
      takeBytes(o);
    }
    return *this;
  }
  Q_ALWAYS_INLINE ~Value() {
    if (holdsShared())
      release();
  }

  static Value null();
  static Value integer(int i) { // VBScript Integer (16 bits)
    Value v;
    v.type_ = Integer;
    v.n_.c = wordOf(i);
    return v;
  }
  static Value byte(int i) {
    Value v;
    v.type_ = Byte;
    v.n_.c = wordOf(i);
    return v;
  }
  static Value single(double d);
  static Value currency(qint64 scaled); // value times 10000
  static Value currencyFromDouble(double d);
  static Value date(double serial);
  static Value dateTime(const QDateTime &dt);
  static Value nothing() { return Value(std::shared_ptr<ScriptObject>()); }

  Type type() const { return type_; }
  bool isEmpty() const { return type_ == Empty; }
  bool isNull() const { return type_ == Null; }
  bool isString() const { return type_ == String; }
  bool isObject() const { return type_ == Object; }
  bool isArray() const { return type_ == Array; }
  bool isNothing() const { return type_ == Object && !n_.o; }
  // Integer, Long, Single, Double, Currency, Byte, Boolean, Date, Empty.
  bool isNumericType() const;

  // Raw accessors; valid only for the matching type.
  bool rawBool() const { return n_.b; }
  qint32 rawInt() const { return n_.i; }
  qint64 rawCurrency() const { return n_.c; }
  double rawDouble() const { return n_.d; }
  const QString &rawString() const { return type_ == String ? n_.s : noText(); }
  const std::shared_ptr<ScriptObject> &object() const { return type_ == Object ? n_.o : noObject(); }
  const std::shared_ptr<ArrayData> &array() const { return type_ == Array ? n_.a : noArray(); }
  // Makes this an Integer (narrow) or a Long in place, without a Value in
  // between.
  Q_ALWAYS_INLINE void setWhole(qint32 i, bool narrow) {
    if (holdsShared())
      release();
    type_ = narrow ? Integer : Long;
    n_.c = wordOf(i);
  }
  // Appends to a String in place (the text grows without being copied
  // when nothing else shares it).
  void appendText(const QString &s) {
    if (type_ == String)
      n_.s += s;
  }

  // Conversions with VBScript's rules; they raise script errors (13 type
  // mismatch, 94 invalid use of Null, 6 overflow).
  double toDouble() const;
  qint32 toLong() const;    // rounds halves to even, as CLng
  qint16 toInteger() const; // CInt
  bool toBool() const;
  QString toString() const; // CStr; Null raises 94
  double toDate() const;    // serial date, CDate
  // Text for concatenation and host read-back: Null and Empty give "".
  QString text() const;

  // The value as a Qt variant for host objects, and back.
  QVariant toVariant() const;
  static Value fromVariant(const QVariant &v);

  // An independent copy of an array (VBScript copies arrays on assignment).
  Value copied() const;

  // Numeric value of a text the way VBScript reads it (IsNumeric, CDbl):
  // blanks around, sign, thousands separators, decimals, exponent, &H/&O.
  static bool parseNumber(const QString &text, double *out);
  // Date serial of a text: "2024-01-31", "2024/1/31", "1/31/2024",
  // "2024年1月31日", with an optional time "13:05[:07]" (and AM/PM).
  static bool parseDate(const QString &text, double *out);
  // The fixed text forms the system stores: "YYYY-MM-DD", "hh:mm:ss" or both.
  static QString dateText(double serial);
  static QString doubleText(double d);
  static QDateTime serialToDateTime(double serial);
  static double dateTimeToSerial(const QDateTime &dt);

private:
  bool holdsShared() const { return type_ == String || type_ == Object || type_ == Array; }
  // For a value of the same type_ whose payload is not yet constructed.
  void constructFrom(const Value &o);
  // Takes o's payload (this has none alive); o is left Empty. A number
  // is one word.
  Q_ALWAYS_INLINE void takeBytes(Value &o) noexcept {
    if (o.holdsShared()) {
      std::memcpy(static_cast<void *>(&n_), static_cast<const void *>(&o.n_), sizeof(n_));
      o.type_ = Empty;
    } else {
      n_.c = o.n_.c;
    }
  }
  // The word whose low half is i, as the union reads it back.
  static qint64 wordOf(qint32 i) { return qint64(quint32(i)); }
  void assignShared(const Value &o);
  void moveAssignShared(Value &o) noexcept;
  void release() noexcept;
  static const QString &noText();
  static const std::shared_ptr<ScriptObject> &noObject();
  static const std::shared_ptr<ArrayData> &noArray();

  Type type_ = Empty;
  union Payload {
    bool b;
    qint32 i;
    qint64 c;
    double d;
    QString s;
    std::shared_ptr<ScriptObject> o;
    std::shared_ptr<ArrayData> a;
    Payload() : c(0) {}
    ~Payload() {}
  } n_;
};

// A VBScript array: any number of dimensions with their own lower and upper
// bounds, stored with the first subscript running fastest so that ReDim
// Preserve of the last dimension keeps every element in place.
struct ArrayData {
  QVector<int> lower;
  QVector<int> upper;
  std::vector<Value> items;
  bool fixed = false; // declared with Dim a(n): ReDim refused

  static std::shared_ptr<ArrayData> make(const QVector<int> &upperBounds);
  static std::shared_ptr<ArrayData> fromList(std::vector<Value> values);
  int dims() const { return int(upper.size()); }
  // The element of the given subscripts; raises 9 when out of range.
  Value &at(const QVector<Value> &subscripts);
};

// Values that host objects and the runtime library implement: member
// access by name (lowercase), the default member under the empty name.
class ScriptObject : public std::enable_shared_from_this<ScriptObject> {
public:
  virtual ~ScriptObject() = default;
  virtual QString typeName() const = 0;
  // Reads a property or calls a method; args may be changed (by-reference).
  virtual Value get(const QString &name, QVector<Value> &args);
  virtual void set(const QString &name, QVector<Value> &args, const Value &value);
  // The items of For Each; false when the object is no collection.
  virtual bool enumerate(std::vector<Value> *items);
  // Identity for "Is": objects that wrap one thing compare equal.
  virtual const void *identity() const { return this; }
  // Whether name is a member (for objects whose members are global names).
  virtual bool hasMember(const QString &) const { return false; }
};

} // namespace tq::vbscript

// Script objects travel through host code as this (a QObject's QVariant
// parameter or property), and come back as the same object.
Q_DECLARE_METATYPE(std::shared_ptr<tq::vbscript::ScriptObject>)
