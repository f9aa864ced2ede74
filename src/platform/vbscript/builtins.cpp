// The runtime library: VBScript's built-in functions and constants. It is
// pure: dates come from the UI service's clock, message and input boxes
// from its dialogs, and CreateObject makes only harmless objects. Here are
// the table of names, the constants, arrays, dialogs and the functions of
// the engine itself; builtins_*.cpp hold the other families.
#include "platform/ui/ui_service.h"
#include "platform/vbscript/builtins_internal.h"
#include "platform/vbscript/runtime_objects.h"

namespace tq::vbscript {

namespace library {

namespace {

// ---- arrays ----

Value fnArray(Interpreter &, Args &a) {
  // The elements keep the order of the arguments. A call without arguments is allowed by the table
  // and hands an empty list to fromList.
  std::vector<Value> items;
  for (const Value &v : a)
    items.push_back(v.copied());
  return Value(ArrayData::fromList(std::move(items)));
}

// UBound and LBound share this and differ only in the side they read. Scripts count dimensions
// from 1 while upper and lower are indexed from 0, so UBound(a, 2) reads upper[1]. Without a
// second argument the first dimension is meant.
Value bound(Args &a, bool upper) {
  if (!a[0].isArray())
    raise(kErrTypeMismatch);
  const ArrayData &arr = *a[0].array();
  const int dim = lng(a, 1, 1);
  // This must stand before the indexing below. An array without dimensions is refused here too,
  // since even the default of 1 is more than its 0.
  if (dim < 1 || dim > arr.dims())
    raise(kErrSubscript);
  return Value(upper ? arr.upper[dim - 1] : arr.lower[dim - 1]);
}
Value fnUBound(Interpreter &, Args &a) {
  return bound(a, true);
}
Value fnLBound(Interpreter &, Args &a) {
  return bound(a, false);
}

// ---- dialogs ----

Value fnMsgBox(Interpreter &, Args &a) {
  const QString prompt = arg(a, 0).text();
  const int flags = lng(a, 1, 0);
  const QString title = given(a, 2) ? str(a, 2) : QString();
  MsgButtons buttons = MsgButtons::Ok;
  // The low three bits choose the buttons and the next three the icon. For 36, which is 32 + 4, 36
  // & 7 gives 4 (Yes and No) and 36 & 0x70 gives 32 (the question mark). The values 6 and 7 keep
  // the plain OK button.
  switch (flags & 7) {
  case 1:
    buttons = MsgButtons::OkCancel;
    break;
  case 2:
    buttons = MsgButtons::AbortRetryIgnore;
    break;
  case 3:
    buttons = MsgButtons::YesNoCancel;
    break;
  case 4:
    buttons = MsgButtons::YesNo;
    break;
  case 5:
    buttons = MsgButtons::RetryCancel;
    break;
  default:
    break;
  }
  MsgIcon icon = MsgIcon::None;
  // Masked this way, only multiples of 16 up to 112 can arrive, and 80, 96 and 112 show no icon.
  // The flags for the default button (256 to 768) and for modality (4096) lie outside both masks
  // and change nothing here.
  switch (flags & 0x70) {
  case 16:
    icon = MsgIcon::Critical;
    break;
  case 32:
    icon = MsgIcon::Question;
    break;
  case 48:
    icon = MsgIcon::Exclamation;
    break;
  case 64:
    icon = MsgIcon::Information;
    break;
  default:
    break;
  }
  // The numbers are those constants() defines as vbOK to vbNo, so scripts can compare the result
  // with these names; the two lists have to stay in step.
  switch (UiService::instance().messageBox(prompt, buttons, icon, title)) {
  case MsgAnswer::Ok:
    return Value::integer(1);
  case MsgAnswer::Cancel:
    return Value::integer(2);
  case MsgAnswer::Abort:
    return Value::integer(3);
  case MsgAnswer::Retry:
    return Value::integer(4);
  case MsgAnswer::Ignore:
    return Value::integer(5);
  case MsgAnswer::Yes:
    return Value::integer(6);
  case MsgAnswer::No:
    return Value::integer(7);
  }
  // Reached only for an answer outside the cases above; it counts as Cancel.
  return Value::integer(2);
}

// The prompt, title and default text are the arguments read; the table admits up to seven, and
// those after the third have no effect. When the dialog gives no result, the script gets a string
// value and no error.
Value fnInputBox(Interpreter &, Args &a) {
  const std::optional<QString> r =
      UiService::instance().inputBox(arg(a, 0).text(), given(a, 1) ? str(a, 1) : QString(), arg(a, 2).text());
  return Value(r ? *r : QString());
}

// ---- the engine itself ----

Value fnEval(Interpreter &in, Args &a) {
  // The text is worked out against the frame that is current at the call, and the value it gives
  // is the function's result.
  return in.eval(str(a, 0), in.currentFrame());
}
Value fnExecute(Interpreter &in, Args &a) {
  // The flag is all that separates Execute from ExecuteGlobal, which passes true. Statements have
  // no result, so both return a default Value.
  in.execute(str(a, 0), false);
  return Value();
}
Value fnExecuteGlobal(Interpreter &in, Args &a) {
  in.execute(str(a, 0), true);
  return Value();
}
Value fnErr(Interpreter &in, Args &) {
  return in.errValue();
}
Value fnCreateObject(Interpreter &in, Args &a) {
  // If createObject raises, the line after it is not reached, so the interpreter is told only of
  // objects that were really made. The optional second argument is accepted but not read.
  Value v = createObject(str(a, 0));
  in.trackCreated(v);
  return v;
}
Value fnGetObject(Interpreter &, Args &) {
  // Every call ends in this error, whatever the arguments. As raise does not come back, no value
  // has to be returned.
  raise(kErrCannotCreate);
}
Value fnGetRef(Interpreter &in, Args &a) {
  return in.procedureReference(str(a, 0));
}
Value fnScriptEngine(Interpreter &, Args &) {
  return Value(u"VBScript");
}
Value fnScriptEngineMajorVersion(Interpreter &, Args &) {
  return Value(5);
}
Value fnScriptEngineMinorVersion(Interpreter &, Args &) {
  return Value(8);
}
Value fnScriptEngineBuildVersion(Interpreter &, Args &) {
  return Value(16384);
}

// The locales scripts may choose; 0 is the system's own (Chinese).
int localeOf(const Value &v) {
  // Names are matched without regard to case or surrounding blanks, so " EN-US " gives 1033. A
  // string that holds a number, such as "1033", goes on to the numeric path below.
  if (v.isString()) {
    const QString tag = v.rawString().trimmed().toLower();
    if (tag == QLatin1String("zh-cn") || tag == QLatin1String("zh"))
      return 2052;
    if (tag == QLatin1String("en-us") || tag == QLatin1String("en"))
      return 1033;
    // The parsed number itself is not used. The test makes text that is neither a known name nor a
    // number end in the invalid-call error, before toLong gets to see it.
    double d = 0;
    if (!Value::parseNumber(tag, &d))
      raise(kErrInvalidCall);
  }
  const int id = v.toLong();
  if (id == 0)
    return 2052;
  // Only 2052 and 1033 get past this point. Functions that depend on the locale test for 1033 and
  // treat anything else as Chinese, so a further locale would need changes there as well.
  if (id != 2052 && id != 1033)
    raise(kErrInvalidCall);
  return id;
}
Value fnGetLocale(Interpreter &in, Args &) {
  return Value(in.locale);
}
Value fnSetLocale(Interpreter &in, Args &a) {
  // The old locale is the result, so it is read before the change. If localeOf refuses the
  // argument, the assignment does not happen and the locale stays as it was. Without an argument
  // it goes back to 2052.
  const int before = in.locale;
  in.locale = a.isEmpty() ? 2052 : localeOf(arg(a, 0));
  return Value(before);
}

} // namespace

void addOtherFunctions(Table &t) {
  // A row holds the name, the function and the fewest and most arguments. The functions lean on
  // that minimum: bound(), for one, reads a[0] without looking at the size. Names must be
  // lowercase, because findBuiltin compares them as they stand.
  const Entries entries = {
      {QStringLiteral("array"), {fnArray, 0, 1000, 10}},
      {QStringLiteral("ubound"), {fnUBound, 1, 2}},
      {QStringLiteral("lbound"), {fnLBound, 1, 2}},
      {QStringLiteral("msgbox"), {fnMsgBox, 1, 5}},
      {QStringLiteral("inputbox"), {fnInputBox, 1, 7}},
      {QStringLiteral("eval"), {fnEval, 1, 1}},
      {QStringLiteral("execute"), {fnExecute, 1, 1}},
      {QStringLiteral("executeglobal"), {fnExecuteGlobal, 1, 1}},
      {QStringLiteral("err"), {fnErr, 0, 0}},
      {QStringLiteral("createobject"), {fnCreateObject, 1, 2, 20}},
      {QStringLiteral("getobject"), {fnGetObject, 0, 2}},
      {QStringLiteral("getref"), {fnGetRef, 1, 1}},
      {QStringLiteral("scriptengine"), {fnScriptEngine, 0, 0}},
      {QStringLiteral("scriptenginemajorversion"), {fnScriptEngineMajorVersion, 0, 0}},
      {QStringLiteral("scriptengineminorversion"), {fnScriptEngineMinorVersion, 0, 0}},
      {QStringLiteral("scriptenginebuildversion"), {fnScriptEngineBuildVersion, 0, 0}},
      {QStringLiteral("getlocale"), {fnGetLocale, 0, 0}},
      {QStringLiteral("setlocale"), {fnSetLocale, 0, 1}},
  };
  addEach(t, entries);
}

namespace {

const Table &table() {
  // Built once, on the first lookup, and not changed afterwards, which is what lets findBuiltin
  // hand out pointers into it. A new family of functions has to be added to this list to be found.
  static const Table t = [] {
    Table t;
    t.reserve(128);
    addTextFunctions(t);
    addConversionFunctions(t);
    addMathFunctions(t);
    addDateFunctions(t);
    addOtherFunctions(t);
    return t;
  }();
  return t;
}

const QHash<QString, Value> &constants() {
  static const QHash<QString, Value> c = [] {
    QHash<QString, Value> m;
    // The three helpers differ in the type they store: i makes an Integer as CInt does, l goes
    // through the int constructor as CLng does, and s makes a string. All of them fold the name to
    // lowercase for findConstant.
    auto i = [&m](const char *name, int v) {
      m.insert(QString::fromLatin1(name).toLower(), Value::integer(v));
    };
    auto l = [&m](const char *name, int v) { m.insert(QString::fromLatin1(name).toLower(), Value(v)); };
    auto s = [&m](const char *name, const QString &v) {
      m.insert(QString::fromLatin1(name).toLower(), Value(v));
    };
    s("vbCrLf", QStringLiteral("\r\n"));
    s("vbNewLine", QStringLiteral("\r\n"));
    s("vbCr", QStringLiteral("\r"));
    s("vbLf", QStringLiteral("\n"));
    s("vbTab", QStringLiteral("\t"));
    s("vbFormFeed", QStringLiteral("\f"));
    s("vbVerticalTab", QStringLiteral("\v"));
    s("vbNullString", QString());
    // Made from a single QChar, so the string has a length of 1 and really contains the zero
    // character.
    s("vbNullChar", QString(QChar(0)));
    const struct {
      const char *name;
      int value;
    } ints[] = {{"vbOKOnly", 0},
                {"vbOKCancel", 1},
                {"vbAbortRetryIgnore", 2},
                {"vbYesNoCancel", 3},
                {"vbYesNo", 4},
                {"vbRetryCancel", 5},
                {"vbCritical", 16},
                {"vbQuestion", 32},
                {"vbExclamation", 48},
                {"vbInformation", 64},
                {"vbDefaultButton1", 0},
                {"vbDefaultButton2", 256},
                {"vbDefaultButton3", 512},
                {"vbDefaultButton4", 768},
                {"vbApplicationModal", 0},
                {"vbSystemModal", 4096},
                {"vbOK", 1},
                {"vbCancel", 2},
                {"vbAbort", 3},
                {"vbRetry", 4},
                {"vbIgnore", 5},
                {"vbYes", 6},
                {"vbNo", 7},
                {"vbBinaryCompare", 0},
                {"vbTextCompare", 1},
                {"vbDatabaseCompare", 2},
                {"vbEmpty", 0},
                {"vbNull", 1},
                {"vbInteger", 2},
                {"vbLong", 3},
                {"vbSingle", 4},
                {"vbDouble", 5},
                {"vbCurrency", 6},
                {"vbDate", 7},
                {"vbString", 8},
                {"vbObject", 9},
                {"vbError", 10},
                {"vbBoolean", 11},
                {"vbVariant", 12},
                {"vbDataObject", 13},
                {"vbDecimal", 14},
                {"vbByte", 17},
                {"vbArray", 8192},
                {"vbUseSystemDayOfWeek", 0},
                {"vbSunday", 1},
                {"vbMonday", 2},
                {"vbTuesday", 3},
                {"vbWednesday", 4},
                {"vbThursday", 5},
                {"vbFriday", 6},
                {"vbSaturday", 7},
                {"vbUseSystem", 0},
                {"vbFirstJan1", 1},
                {"vbFirstFourDays", 2},
                {"vbFirstFullWeek", 3},
                {"vbGeneralDate", 0},
                {"vbLongDate", 1},
                {"vbShortDate", 2},
                {"vbLongTime", 3},
                {"vbShortTime", 4},
                {"vbTrue", -1},
                {"vbFalse", 0},
                {"vbUseDefault", -2}};
    for (const auto &e : ints)
      i(e.name, e.value);
    // Colours keep red in the lowest byte and blue in the third, so yellow, red plus green, is
    // 0xFFFF. Most exceed 32767, the largest Integer, and therefore the group goes through l.
    l("vbBlack", 0);
    l("vbRed", 0xFF);
    l("vbGreen", 0xFF00);
    l("vbBlue", 0xFF0000);
    l("vbYellow", 0xFFFF);
    l("vbMagenta", 0xFF00FF);
    l("vbCyan", 0xFFFF00);
    l("vbWhite", 0xFFFFFF);
    // The literal is larger than the largest int, so the cast wraps it to -2147221504. A script's
    // vbObjectError + 1 is then -2147221503.
    l("vbObjectError", int(0x80040000u));
    l("vbMsgBoxHelpButton", 0x4000);
    l("vbMsgBoxSetForeground", 0x10000);
    l("vbMsgBoxRight", 0x80000);
    l("vbMsgBoxRtlReading", 0x100000);
    return m;
  }();
  return c;
}

} // namespace

} // namespace library

// The caller has to fold the name first: "MsgBox" is not found, "msgbox" is. Null means that there
// is no such function. The pointer leads into the static table, so it must not be freed and can be
// kept.
const Builtin *findBuiltin(const QString &lowerName) {
  const auto &t = library::table();
  const auto it = t.constFind(lowerName);
  return it == t.constEnd() ? nullptr : &*it;
}

// Works as findBuiltin does, on the table of constants: lowercase name in, null when unknown, and
// a pointer the caller does not own.
const Value *findConstant(const QString &lowerName) {
  const auto &c = library::constants();
  const auto it = c.constFind(lowerName);
  return it == c.constEnd() ? nullptr : &*it;
}

} // namespace tq::vbscript
