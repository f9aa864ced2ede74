// The Err object: the error a script handles, raises and clears.
#include "platform/vbscript/interpreter.h"

namespace tq::vbscript {

namespace {
// The number Err.Raise gives: VBScript's own errors wrapped as HRESULTs
// and the common system ones become their VBScript numbers; other
// positive numbers beyond 16 bits are an invalid call.
int raisedNumber(int n) {
  const quint32 u = quint32(n);
  if ((u >> 16) == 0x800A)
    return int(u & 0xFFFF);
  switch (u) {
  case 0x8007000E: // E_OUTOFMEMORY
    return 7;
  case 0x80070057: // E_INVALIDARG
    return 5;
  case 0x80004001: // E_NOTIMPL
    return 445;
  case 0x80004002: // E_NOINTERFACE
    return 430;
  case 0x80020003: // DISP_E_MEMBERNOTFOUND
  case 0x80020006: // DISP_E_UNKNOWNNAME
    return 438;
  case 0x80020005: // DISP_E_TYPEMISMATCH
    return 13;
  case 0x8002000A: // DISP_E_OVERFLOW
    return 6;
  case 0x8002000B: // DISP_E_BADINDEX
    return 9;
  case 0x8002000E: // DISP_E_BADPARAMCOUNT
    return 450;
  case 0x8002000F: // DISP_E_PARAMNOTOPTIONAL
    return 449;
  case 0x80020012: // DISP_E_DIVBYZERO
    return 11;
  default:
    break;
  }
  if (n > 0xFFFF)
    return kErrInvalidCall;
  return n;
}
} // namespace

Value ErrObject::get(const QString &name, QVector<Value> &args) {
  if (name.isEmpty() || name == QLatin1String("number"))
    return Value(number);
  if (name == QLatin1String("description"))
    return Value(description);
  if (name == QLatin1String("source"))
    return Value(source);
  if (name == QLatin1String("helpfile"))
    return Value(helpFile);
  if (name == QLatin1String("helpcontext"))
    return Value(helpContext);
  if (name == QLatin1String("clear")) {
    clear();
    return Value();
  }
  if (name == QLatin1String("raise")) {
    if (args.isEmpty() || args[0].isEmpty())
      raise(kErrWrongArgs);
    const int n = raisedNumber(args[0].toLong());
    if (n == 0)
      raise(kErrInvalidCall);
    // What the call leaves out stays as the Err object has it.
    ScriptError e(n);
    if (args.size() > 1 && !args[1].isEmpty())
      e.source = args[1].text();
    else
      e.source = source;
    if (args.size() > 2 && !args[2].isEmpty())
      e.description = args[2].text();
    else if (!description.isEmpty())
      e.description = description;
    e.helpFile = args.size() > 3 && !args[3].isEmpty() ? args[3].text() : helpFile;
    e.helpContext = args.size() > 4 && !args[4].isEmpty() ? args[4].toLong() : helpContext;
    throw e;
  }
  raise(kErrNoMember);
}

void ErrObject::set(const QString &name, QVector<Value> &args, const Value &value) {
  if (!args.isEmpty())
    raise(kErrWrongArgs);
  if (name.isEmpty() || name == QLatin1String("number"))
    number = value.toLong();
  else if (name == QLatin1String("description"))
    description = value.text();
  else if (name == QLatin1String("source"))
    source = value.text();
  else if (name == QLatin1String("helpfile"))
    helpFile = value.text();
  else if (name == QLatin1String("helpcontext"))
    helpContext = value.toLong();
  else
    raise(kErrNoMember);
}

void ErrObject::clear() {
  number = 0;
  description.clear();
  source.clear();
  helpFile.clear();
  helpContext = 0;
}

void ErrObject::fill(const ScriptError &e) {
  number = e.number;
  description = e.description;
  source = e.source.isEmpty() ? QStringLiteral("Microsoft VBScript 运行时错误") : e.source;
  helpFile = e.helpFile;
  helpContext = e.helpContext;
}

} // namespace tq::vbscript
