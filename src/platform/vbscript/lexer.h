#pragma once

// Splits a script text into tokens for the parser.

#include "platform/vbscript/script_error.h"
#include "platform/vbscript/value.h"

#include <QSet>

#include <vector>

namespace tq::vbscript::parsing {

enum class Tok {
  End,
  Newline,
  Colon,
  Ident,
  Literal,
  LParen,
  RParen,
  Comma,
  Dot,
  Plus,
  Minus,
  Star,
  Slash,
  Backslash,
  Caret,
  Amp,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge
};

struct Token {
  Tok kind = Tok::End;
  QString text;  // identifier as written
  QString lower; // identifier in lowercase; empty for bracketed names' keyword test
  Value value;
  int line = 1;
  bool spaceBefore = false;
  bool bracketed = false;
};

[[noreturn]] inline void syntaxError(int number, int line) {
  throw ScriptError(number, line);
}

// The tokens of a text, ending in a newline and End; refuses characters
// no token starts with.
std::vector<Token> tokenize(const QString &src, int firstLine = 1);
// The value of a decimal literal's digits: Integer or Long while a whole
// number fits, else Double.
Value decimalLiteral(QStringView text, bool isFloat);

// Words that can never be a variable name.
const QSet<QString> &reservedWords();

} // namespace tq::vbscript::parsing
