/*
 * Splits script source into tokens in a single pass from left to right. Each token carries its
 * line and whether a blank came before it; literals already hold their finished value, and numbers
 * take the smallest fitting type. Names and reserved words come out alike as identifiers, with the
 * reserved ones listed in a separate set for lookup. Text that fits no token is reported through
 * syntaxError at the current line. The order of the tests in the main loop matters, since several
 * characters can begin more than one kind of token.
 */
#include "platform/vbscript/lexer.h"

#include "platform/vbscript/interpreter.h"

#include <charconv>

namespace tq::vbscript::parsing {

namespace {

// Letters beyond ASCII may start a name, but digits and the underscore may not; a leading
// underscore is left to line continuation.
bool isIdentStart(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c.unicode() > 127 && c.isLetter());
}

bool isIdentChar(QChar c) {
  return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

namespace {

// The nearest double, as Qt reads it but without its locale machinery: a
// formula's numbers are read for every record.
double readDouble(QStringView text) {
  char ascii[64];
  const qsizetype n = text.size();
  // Texts of up to 63 characters fit the buffer; longer ones go straight to the Qt conversion at
  // the end.
  if (n < qsizetype(sizeof ascii)) {
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i) {
      plain = text[i].unicode() < 128;
      ascii[i] = char(text[i].unicode());
    }
    double d = 0;
    if (plain) {
      const auto read = std::from_chars(ascii, ascii + n, d);
      // The fast result counts only if the whole text was read without error. Otherwise, as for a
      // number out of range, Qt decides.
      if (read.ec == std::errc() && read.ptr == ascii + n)
        return d;
    }
  }
  return text.toDouble();
}

} // namespace

// Picks the type by size: 32767 is Integer, 32768 Long, 2147483648 Double. A point or exponent
// makes it Double whatever its size, so 5.0 is not an Integer. The text has no sign, since a minus
// is a token of its own.
Value decimalLiteral(QStringView text, bool isFloat) {
  const double d = readDouble(text);
  if (!isFloat && d <= 32767)
    return Value::integer(int(d));
  if (!isFloat && d <= 2147483647.0)
    return Value(int(d));
  return Value(d);
}

std::vector<Token> tokenize(const QString &src, int firstLine) {
  std::vector<Token> out;
  const qsizetype n = src.size();
  qsizetype i = 0;
  int line = firstLine;
  bool space = false;
  // Adds a token of kind k with the current line and takes over the blank seen before it; callers
  // then fill in text or value through out.back(). Memory is reserved in portions, at 4096 tokens,
  // 8192 and so on, so that short sources skip that call.
  auto push = [&](Tok k) {
    // Tokens and the tree built from them take memory of the run.
    if (out.size() != 0 && (out.size() & 4095) == 0)
      reserveScriptMemory(4096 * qint64(2 * sizeof(Token)));
    Token t;
    t.kind = k;
    t.line = line;
    t.spaceBefore = space;
    out.push_back(std::move(t));
    space = false;
  };
  auto skipToLineEnd = [&]() {
    while (i < n && src[i] != u'\n' && src[i] != u'\r')
      ++i;
  };
  while (i < n) {
    const QChar c = src[i];
    // The ideographic space and the byte order mark count as blanks too.
    if (c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xFEFF)) {
      ++i;
      space = true;
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      // CR followed by LF is one line end, so lines are not counted twice; a lone CR also ends a
      // line.
      if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n')
        ++i;
      ++i;
      // The token is added before the count goes up, so it bears the number of the line it ends.
      push(Tok::Newline);
      ++line;
      continue;
    }
    if (c == u'_') {
      // " _" at a line end continues the statement on the next line.
      qsizetype j = i + 1;
      while (j < n && (src[j] == u' ' || src[j] == u'\t'))
        ++j;
      if (j >= n || src[j] == u'\r' || src[j] == u'\n') {
        if (j < n && src[j] == u'\r' && j + 1 < n && src[j + 1] == u'\n')
          ++j;
        // No Newline token is made, which is what joins the two lines into one statement. The line
        // still counts, so later errors show the right place.
        i = j + 1;
        ++line;
        space = true;
        continue;
      }
      syntaxError(kErrInvalidCharacter, line);
    }
    if (c == u'\'') {
      // Stops in front of the line break, so the comment's line still yields its Newline token.
      skipToLineEnd();
      continue;
    }
    if (c == u'"') {
      QString s;
      ++i;
      bool closed = false;
      while (i < n) {
        if (src[i] == u'"') {
          // Two quotes in a row stand for one inside the text: "a""b" gives a"b.
          if (i + 1 < n && src[i + 1] == u'"') {
            s += u'"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        // A text may not run over a line end; the break leaves closed false and leads to the error
        // below.
        if (src[i] == u'\n' || src[i] == u'\r')
          break;
        s += src[i++];
      }
      if (!closed)
        syntaxError(kErrUnterminatedString, line);
      push(Tok::Literal);
      out.back().value = Value(s);
      continue;
    }
    // Between brackets any characters up to the closing one form a name, including blanks. The
    // bracketed mark tells such a name from the same word written plainly.
    if (c == u'[') {
      const qsizetype start = i + 1;
      qsizetype j = start;
      while (j < n && src[j] != u']' && src[j] != u'\n' && src[j] != u'\r')
        ++j;
      if (j >= n || src[j] != u']')
        syntaxError(kErrExpectedRBracket, line);
      push(Tok::Ident);
      out.back().text = src.mid(start, j - start);
      out.back().lower = out.back().text.toLower();
      out.back().bracketed = true;
      i = j + 1;
      continue;
    }
    if (c == u'#') {
      const qsizetype start = i + 1;
      qsizetype j = start;
      while (j < n && src[j] != u'#' && src[j] != u'\n' && src[j] != u'\r')
        ++j;
      double serial = 0;
      // Both a missing closing # and a text that is no date end in the same error, and serial is
      // used only after parseDate succeeded.
      if (j >= n || src[j] != u'#' || !Value::parseDate(src.mid(start, j - start), &serial))
        syntaxError(kErrSyntax, line);
      push(Tok::Literal);
      out.back().value = Value::date(serial);
      i = j + 1;
      continue;
    }
    // This has to come before the operators, where a lone & becomes Amp.
    if (c == u'&' && i + 1 < n &&
        (src[i + 1] == u'H' || src[i + 1] == u'h' || src[i + 1] == u'O' || src[i + 1] == u'o')) {
      const bool hex = src[i + 1] == u'H' || src[i + 1] == u'h';
      qsizetype j = i + 2;
      while (j < n && (hex ? isxdigit(src[j].toLatin1()) : (src[j] >= u'0' && src[j] <= u'7')) &&
             src[j].unicode() < 128)
        ++j;
      const QString digits = src.mid(i + 2, j - i - 2);
      bool ok = false;
      const qulonglong v = digits.toULongLong(&ok, hex ? 16 : 8);
      // A prefix without digits fails the conversion, and anything above 32 bits is refused here,
      // so the casts below lose no digits.
      if (!ok || v > 0xFFFFFFFFULL)
        syntaxError(kErrInvalidNumber, line);
      bool longSuffix = false;
      if (j < n && src[j] == u'&') {
        longSuffix = true;
        ++j;
      }
      // Up to four hex digits' worth read as 16 bits, more (or with the
      // trailing "&") as 32; the value then takes the smallest type it
      // fits, as a decimal literal does: &HFFFF is Integer -1, &HFFFF& Long
      // 65535, &HFFFFFFFF& Integer -1.
      const int bits = !longSuffix && v <= 0xFFFF ? int(qint16(quint16(v))) : int(qint32(quint32(v)));
      push(Tok::Literal);
      // Octal goes the same way: &O17 is Integer 15. For hex, &H8000 is Integer -32768 and &H10000
      // is Long 65536.
      if (bits >= -32768 && bits <= 32767)
        out.back().value = Value::integer(bits);
      else
        out.back().value = Value(bits);
      i = j;
      continue;
    }
    // A point directly after a name is member access, so a.5 does not start a number at the point,
    // while .5 after a blank or an operator does.
    if ((c >= u'0' && c <= u'9') || (c == u'.' && i + 1 < n && src[i + 1] >= u'0' && src[i + 1] <= u'9' &&
                                     (out.empty() || out.back().kind != Tok::Ident || space))) {
      qsizetype j = i;
      bool isFloat = false;
      while (j < n && src[j] >= u'0' && src[j] <= u'9')
        ++j;
      if (j < n && src[j] == u'.') {
        isFloat = true;
        ++j;
        while (j < n && src[j] >= u'0' && src[j] <= u'9')
          ++j;
      }
      if (j < n && (src[j] == u'e' || src[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < n && (src[k] == u'+' || src[k] == u'-'))
          ++k;
        // The e belongs to the number only if a digit follows, after an optional sign: 1e+5 is
        // read whole. In 1e the e is left over and raises the error below.
        if (k < n && src[k] >= u'0' && src[k] <= u'9') {
          isFloat = true;
          j = k;
          while (j < n && src[j] >= u'0' && src[j] <= u'9')
            ++j;
        }
      }
      // A letter right after the digits is an error, so 12abc is not split into a number and a
      // name.
      if (j < n && isIdentStart(src[j]))
        syntaxError(kErrExpectedEndOfStatement, line);
      push(Tok::Literal);
      out.back().value = decimalLiteral(QStringView(src).mid(i, j - i), isFloat);
      i = j;
      continue;
    }
    if (isIdentStart(c)) {
      qsizetype j = i;
      while (j < n && isIdentChar(src[j]))
        ++j;
      const QString word = src.mid(i, j - i);
      const QString lower = word.toLower();
      // Rem is a comment only at the start of a statement, that is at the beginning, after a line
      // end or after a colon.
      if (lower == QLatin1String("rem") &&
          (out.empty() || out.back().kind == Tok::Newline || out.back().kind == Tok::Colon)) {
        i = j;
        skipToLineEnd();
        continue;
      }
      push(Tok::Ident);
      out.back().text = word;
      // Both spellings are kept: text as written, lower for comparing names without regard to
      // case.
      out.back().lower = lower;
      i = j;
      continue;
    }
    Tok k = Tok::End;
    qsizetype len = 1;
    // At the end of the source this is a null character, so the tests for two-character operators
    // simply fail.
    const QChar d = i + 1 < n ? src[i + 1] : QChar();
    switch (c.unicode()) {
    case u':':
      k = Tok::Colon;
      break;
    case u'(':
      k = Tok::LParen;
      break;
    case u')':
      k = Tok::RParen;
      break;
    case u',':
      k = Tok::Comma;
      break;
    case u'.':
      k = Tok::Dot;
      break;
    case u'+':
      k = Tok::Plus;
      break;
    case u'-':
      k = Tok::Minus;
      break;
    case u'*':
      k = Tok::Star;
      break;
    case u'/':
      k = Tok::Slash;
      break;
    case u'\\':
      k = Tok::Backslash;
      break;
    case u'^':
      k = Tok::Caret;
      break;
    case u'&':
      k = Tok::Amp;
      break;
    case u'=':
      k = Tok::Eq;
      break;
    case u'<':
      // The longer operators are tried first, otherwise <> would come out as Lt and Gt.
      if (d == u'>') {
        k = Tok::Ne;
        len = 2;
      } else if (d == u'=') {
        k = Tok::Le;
        len = 2;
      } else {
        k = Tok::Lt;
      }
      break;
    case u'>':
      if (d == u'=') {
        k = Tok::Ge;
        len = 2;
      } else {
        k = Tok::Gt;
      }
      break;
    default:
      syntaxError(kErrInvalidCharacter, line);
    }
    push(k);
    i += len;
  }
  // A closing line end is added even if the source has one, so the last statement is always
  // terminated. An empty source gives just Newline and End.
  push(Tok::Newline);
  push(Tok::End);
  return out;
}

// The set is built on the first call and shared afterwards. Its words are lower case, so a lookup
// needs the token's lower text.
const QSet<QString> &reservedWords() {
  static const QSet<QString> words = {
      QStringLiteral("and"),     QStringLiteral("byref"),    QStringLiteral("byval"),
      QStringLiteral("call"),    QStringLiteral("case"),     QStringLiteral("class"),
      QStringLiteral("const"),   QStringLiteral("dim"),      QStringLiteral("do"),
      QStringLiteral("each"),    QStringLiteral("else"),     QStringLiteral("elseif"),
      QStringLiteral("empty"),   QStringLiteral("end"),      QStringLiteral("eqv"),
      QStringLiteral("erase"),   QStringLiteral("exit"),     QStringLiteral("false"),
      QStringLiteral("for"),     QStringLiteral("function"), QStringLiteral("goto"),
      QStringLiteral("if"),      QStringLiteral("imp"),      QStringLiteral("in"),
      QStringLiteral("is"),      QStringLiteral("loop"),     QStringLiteral("mod"),
      QStringLiteral("new"),     QStringLiteral("next"),     QStringLiteral("not"),
      QStringLiteral("nothing"), QStringLiteral("null"),     QStringLiteral("on"),
      QStringLiteral("option"),  QStringLiteral("or"),       QStringLiteral("private"),
      QStringLiteral("public"),  QStringLiteral("redim"),    QStringLiteral("select"),
      QStringLiteral("set"),     QStringLiteral("sub"),      QStringLiteral("then"),
      QStringLiteral("to"),      QStringLiteral("true"),     QStringLiteral("until"),
      QStringLiteral("wend"),    QStringLiteral("while"),    QStringLiteral("with"),
      QStringLiteral("xor"),
  };
  return words;
}

} // namespace tq::vbscript::parsing
