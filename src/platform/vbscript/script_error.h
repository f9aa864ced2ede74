#pragma once

#include <QString>

namespace tq::vbscript {

// VBScript error numbers the engine raises itself.
enum ErrorNumber {
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrFixedArray = 10,
  kErrDivByZero = 11,
  kErrTypeMismatch = 13,
  kErrStringSpace = 14,
  kErrStackOverflow = 28,
  kErrUndefinedProc = 35,
  kErrObjectNotSet = 91,
  kErrForNotInit = 92,
  kErrInvalidNull = 94,
  kErrObjectRequired = 424,
  kErrCannotCreate = 429,
  kErrNoMember = 438,
  kErrNotCollection = 451,
  kErrArgNotOptional = 449,
  kErrWrongArgs = 450,
  kErrKeyExists = 457,
  kErrUnsupportedType = 458,
  kErrUndefinedVar = 500,
  kErrClassNotDefined = 506,
  kErrIllegalAssign = 501,
  kErrSyntax = 1002,
  kErrExpectedColon = 1003,
  kErrExpectedLParen = 1005,
  kErrExpectedRParen = 1006,
  kErrExpectedRBracket = 1007,
  kErrExpectedIdent = 1010,
  kErrExpectedEquals = 1011,
  kErrExpectedIf = 1012,
  kErrExpectedTo = 1013,
  kErrExpectedEnd = 1014,
  kErrExpectedFunction = 1015,
  kErrExpectedSub = 1016,
  kErrExpectedThen = 1017,
  kErrExpectedWend = 1018,
  kErrExpectedLoop = 1019,
  kErrExpectedNext = 1020,
  kErrExpectedCase = 1021,
  kErrExpectedSelect = 1022,
  kErrExpectedExpression = 1023,
  kErrExpectedStatement = 1024,
  kErrExpectedEndOfStatement = 1025,
  kErrExpectedInteger = 1026,
  kErrExpectedWhileUntil = 1027,
  kErrExpectedWith = 1029,
  kErrInvalidNumber = 1031,
  kErrInvalidCharacter = 1032,
  kErrUnterminatedString = 1033,
  kErrInvalidExit = 1039,
  kErrNameRedefined = 1041,
  kErrExpectedIn = 1046,
  kErrRegExpObject = 5016,
  kErrRegExpSyntax = 5017,
  kErrElementNotFound = 32811,
  // Our own: the run took more steps than the engine's budget allows.
  kErrStepBudget = 32767,
};

// The longest text a script may build; beyond it error 14 rather than
// exhausting the memory of the program.
constexpr qsizetype kMaxStringLength = qsizetype(1) << 26;

// The users' description of an error number (Chinese, as the system shows
// them); an unknown number gives a generic text.
QString errorDescription(int number);

// A script error in flight or the last error of an engine call. line counts
// from 1 over the whole text handed to the engine in that call; 0 when the
// error has no line (raised by the host between statements).
struct ScriptError {
  int number = 0;
  QString description;
  QString source;
  QString helpFile;
  int helpContext = 0;
  int line = 0;
  int column = 0;
  // Errors that On Error Resume Next must not swallow (the budgets).
  bool fatal = false;
  // The run was ended by the engine's step or memory budget. Only the
  // engine sets it: a script raising the same number (Err.Raise 32767)
  // leaves it false.
  bool overBudget = false;

  ScriptError() = default;
  ScriptError(int n, int ln = 0) : number(n), description(errorDescription(n)), line(ln) {}
  ScriptError(int n, const QString &desc, int ln = 0) : number(n), description(desc), line(ln) {}
};

// The message a failing template formula shows: its line and the error.
QString formulaErrorText(int line, const QString &description);

[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, const QString &description);

} // namespace tq::vbscript
