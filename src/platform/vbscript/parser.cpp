#include "platform/vbscript/parser.h"

#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/script_error.h"

#include <QSet>

namespace tq::vbscript {

using namespace ast;

namespace {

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

constexpr int kMaxExprDepth = 200;
// Chains such as 1 + 1 + ... or a.b.b... build trees as tall as they are
// long without nesting in the text; the evaluator walks them recursively.
constexpr int kMaxTreeHeight = 1000;

[[noreturn]] void syntaxError(int number, int line) {
  throw ScriptError(number, line);
}

// Gives e the height over its tallest child; refuses trees too tall to walk.
void grow(Expr &e, int childHeight) {
  e.height = childHeight + 1;
  if (e.height > kMaxTreeHeight)
    throw ScriptError(kErrSyntax, QStringLiteral("表达式过于复杂"), e.line);
}

int heightOf(const ExprPtr &e) {
  return e ? e->height : 0;
}

bool isIdentStart(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c.unicode() > 127 && c.isLetter());
}

bool isIdentChar(QChar c) {
  return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

std::vector<Token> tokenize(const QString &src) {
  std::vector<Token> out;
  const qsizetype n = src.size();
  qsizetype i = 0;
  int line = 1;
  bool space = false;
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
    if (c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xFEFF)) {
      ++i;
      space = true;
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n')
        ++i;
      ++i;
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
        i = j + 1;
        ++line;
        space = true;
        continue;
      }
      syntaxError(kErrInvalidCharacter, line);
    }
    if (c == u'\'') {
      skipToLineEnd();
      continue;
    }
    if (c == u'"') {
      QString s;
      ++i;
      bool closed = false;
      while (i < n) {
        if (src[i] == u'"') {
          if (i + 1 < n && src[i + 1] == u'"') {
            s += u'"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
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
      if (j >= n || src[j] != u'#' || !Value::parseDate(src.mid(start, j - start), &serial))
        syntaxError(kErrSyntax, line);
      push(Tok::Literal);
      out.back().value = Value::date(serial);
      i = j + 1;
      continue;
    }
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
      if (bits >= -32768 && bits <= 32767)
        out.back().value = Value::integer(bits);
      else
        out.back().value = Value(bits);
      i = j;
      continue;
    }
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
        if (k < n && src[k] >= u'0' && src[k] <= u'9') {
          isFloat = true;
          j = k;
          while (j < n && src[j] >= u'0' && src[j] <= u'9')
            ++j;
        }
      }
      if (j < n && isIdentStart(src[j]))
        syntaxError(kErrExpectedEndOfStatement, line);
      const double d = src.mid(i, j - i).toDouble();
      push(Tok::Literal);
      if (!isFloat && d <= 32767)
        out.back().value = Value::integer(int(d));
      else if (!isFloat && d <= 2147483647.0)
        out.back().value = Value(int(d));
      else
        out.back().value = Value(d);
      i = j;
      continue;
    }
    if (isIdentStart(c)) {
      qsizetype j = i;
      while (j < n && isIdentChar(src[j]))
        ++j;
      const QString word = src.mid(i, j - i);
      const QString lower = word.toLower();
      if (lower == QLatin1String("rem") &&
          (out.empty() || out.back().kind == Tok::Newline || out.back().kind == Tok::Colon)) {
        i = j;
        skipToLineEnd();
        continue;
      }
      push(Tok::Ident);
      out.back().text = word;
      out.back().lower = lower;
      i = j;
      continue;
    }
    Tok k = Tok::End;
    qsizetype len = 1;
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
  push(Tok::Newline);
  push(Tok::End);
  return out;
}

// Words that can never be a variable name.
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

class Parser {
public:
  explicit Parser(const QString &text) : toks_(tokenize(text)) {}

  Program program() {
    Program prog;
    while (true) {
      skipSeparators();
      if (at(Tok::End))
        break;
      if (isProcStart()) {
        prog.procedures.push_back(procedure());
        continue;
      }
      if (atWord("class")) {
        prog.classes.push_back(classDef());
        continue;
      }
      prog.statements.push_back(statement());
      endOfStatement();
    }
    // Procedures written inside blocks of top-level code are defined all the same.
    for (auto &p : nested_)
      prog.procedures.push_back(std::move(p));
    prog.dimNames = std::move(topDimNames_);
    return prog;
  }

  ExprPtr expressionOnly() {
    while (at(Tok::Newline))
      ++pos_;
    ExprPtr e = expression();
    while (at(Tok::Newline))
      ++pos_;
    if (!at(Tok::End))
      syntaxError(kErrExpectedEndOfStatement, cur().line);
    return e;
  }

private:
  const Token &cur() const { return toks_[pos_]; }
  const Token &peek(int k = 1) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
  bool at(Tok k) const { return cur().kind == k; }
  bool atWord(const char *w) const {
    return cur().kind == Tok::Ident && !cur().bracketed && cur().lower == QLatin1String(w);
  }
  bool peekWord(int k, const char *w) const {
    const Token &t = peek(k);
    return t.kind == Tok::Ident && !t.bracketed && t.lower == QLatin1String(w);
  }
  void expectWord(const char *w, int err) {
    if (!atWord(w))
      syntaxError(err, cur().line);
    ++pos_;
  }
  void expect(Tok k, int err) {
    if (!at(k))
      syntaxError(err, cur().line);
    ++pos_;
  }
  bool atStatementEnd() const {
    return at(Tok::Newline) || at(Tok::Colon) || at(Tok::End) || (singleLineIf_ > 0 && atWord("else"));
  }
  void endOfStatement() {
    if (!atStatementEnd())
      syntaxError(kErrExpectedEndOfStatement, cur().line);
  }
  void skipSeparators() {
    while (at(Tok::Newline) || at(Tok::Colon))
      ++pos_;
  }
  QString name(QString *display = nullptr) {
    if (!at(Tok::Ident) || (!cur().bracketed && reservedWords().contains(cur().lower)))
      syntaxError(kErrExpectedIdent, cur().line);
    if (display)
      *display = cur().text;
    return toks_[pos_++].lower;
  }
  bool isProcStart() const {
    size_t k = 0;
    if (atWord("public") || atWord("private"))
      k = 1;
    if (peekWord(int(k), "default"))
      ++k;
    return peekWord(int(k), "sub") || peekWord(int(k), "function") ||
           (inClass_ && peekWord(int(k), "property"));
  }

  std::shared_ptr<Procedure> procedure() {
    auto proc = std::make_shared<Procedure>();
    if (atWord("public") || atWord("private")) {
      proc->isPublic = atWord("public");
      ++pos_;
    }
    if (atWord("default")) {
      // Only a public member of a class may be its default.
      if (!inClass_ || !proc->isPublic)
        syntaxError(kErrSyntax, cur().line);
      proc->isDefault = true;
      ++pos_;
    }
    proc->line = cur().line;
    if (atWord("property")) {
      ++pos_;
      if (atWord("get"))
        proc->kind = Procedure::PropertyGet;
      else if (atWord("let"))
        proc->kind = Procedure::PropertyLet;
      else if (atWord("set"))
        proc->kind = Procedure::PropertySet;
      else
        syntaxError(kErrSyntax, cur().line);
    } else if (atWord("function")) {
      proc->kind = Procedure::Function;
    }
    proc->isFunction = proc->kind == Procedure::Function || proc->kind == Procedure::PropertyGet;
    const bool isProperty = proc->kind >= Procedure::PropertyGet;
    if (proc->isDefault && (proc->kind == Procedure::PropertyLet || proc->kind == Procedure::PropertySet))
      syntaxError(kErrSyntax, cur().line);
    ++pos_;
    proc->name = name(&proc->display);
    if (at(Tok::LParen)) {
      ++pos_;
      if (!at(Tok::RParen)) {
        while (true) {
          Param p;
          if (atWord("byval")) {
            p.byVal = true;
            ++pos_;
          } else if (atWord("byref")) {
            ++pos_;
          }
          p.name = name();
          if (at(Tok::LParen)) {
            ++pos_;
            expect(Tok::RParen, kErrExpectedRParen);
          }
          proc->params.push_back(p);
          if (!at(Tok::Comma))
            break;
          ++pos_;
        }
      }
      expect(Tok::RParen, kErrExpectedRParen);
    }
    // Property Let and Set take the assigned value as their last parameter.
    if ((proc->kind == Procedure::PropertyLet || proc->kind == Procedure::PropertySet) &&
        proc->params.empty())
      syntaxError(kErrSyntax, proc->line);
    endOfStatement();
    inProc_ = isProperty ? 3 : (proc->isFunction ? 2 : 1);
    dimNames_.clear();
    proc->body = block({"end"});
    proc->dimNames = std::move(dimNames_);
    dimNames_.clear();
    inProc_ = 0;
    expectWord("end", kErrExpectedEnd);
    if (isProperty)
      expectWord("property", kErrSyntax);
    else
      expectWord(proc->isFunction ? "function" : "sub",
                 proc->isFunction ? kErrExpectedFunction : kErrExpectedSub);
    endOfStatement();
    return proc;
  }

  // Class Name … End Class: member variables and procedures.
  std::shared_ptr<ClassDef> classDef() {
    ++pos_;
    auto cls = std::make_shared<ClassDef>();
    cls->name = name(&cls->display);
    endOfStatement();
    inClass_ = true;
    while (true) {
      skipSeparators();
      if (at(Tok::End))
        syntaxError(kErrExpectedEnd, cur().line);
      if (atWord("end"))
        break;
      if (isProcStart()) {
        std::shared_ptr<Procedure> p = procedure();
        auto &table = p->kind == Procedure::PropertyGet   ? cls->getters
                      : p->kind == Procedure::PropertyLet ? cls->letters
                      : p->kind == Procedure::PropertySet ? cls->setters
                                                          : cls->methods;
        const bool taken =
            table.count(p->name) ||
            (p->kind <= Procedure::Function
                 ? (cls->getters.count(p->name) || cls->letters.count(p->name) || cls->setters.count(p->name))
                 : cls->methods.count(p->name));
        if (taken || (p->isDefault && !cls->defaultMember.isEmpty()))
          syntaxError(kErrNameRedefined, p->line);
        if (p->isDefault)
          cls->defaultMember = p->name;
        table[p->name] = p;
        continue;
      }
      bool isPublic = true;
      if (atWord("public") || atWord("private")) {
        isPublic = atWord("public");
        ++pos_;
        if (atWord("dim"))
          ++pos_;
      } else if (atWord("dim")) {
        ++pos_;
      } else {
        syntaxError(kErrExpectedStatement, cur().line);
      }
      while (true) {
        ClassField f;
        f.isPublic = isPublic;
        f.name = name();
        if (at(Tok::LParen)) {
          ++pos_;
          f.isArray = true;
          if (!at(Tok::RParen)) {
            while (true) {
              f.bounds.push_back(expression());
              if (!at(Tok::Comma))
                break;
              ++pos_;
            }
          }
          expect(Tok::RParen, kErrExpectedRParen);
        }
        for (const ClassField &other : cls->fields) {
          if (other.name == f.name)
            syntaxError(kErrNameRedefined, cur().line);
        }
        cls->fields.push_back(std::move(f));
        if (!at(Tok::Comma))
          break;
        ++pos_;
      }
      endOfStatement();
    }
    inClass_ = false;
    expectWord("end", kErrExpectedEnd);
    expectWord("class", kErrSyntax);
    endOfStatement();
    for (const ClassField &f : cls->fields) {
      if (cls->methods.count(f.name) || cls->getters.count(f.name) || cls->letters.count(f.name) ||
          cls->setters.count(f.name))
        syntaxError(kErrNameRedefined, cur().line);
    }
    return cls;
  }

  // Statements up to a line that begins with one of the given words.
  StmtList block(std::initializer_list<const char *> until) {
    StmtList list;
    while (true) {
      skipSeparators();
      if (at(Tok::End))
        return list;
      for (const char *w : until) {
        if (atWord(w))
          return list;
      }
      if (isProcStart()) {
        if (inProc_)
          syntaxError(kErrSyntax, cur().line);
        const int savedFor = forDepth_, savedDo = doDepth_;
        forDepth_ = doDepth_ = 0;
        nested_.push_back(procedure());
        forDepth_ = savedFor;
        doDepth_ = savedDo;
        continue;
      }
      list.push_back(statement());
      endOfStatement();
    }
  }

  StmtPtr statement() {
    const int line = cur().line;
    // Nesting deep enough to endanger the stack is refused.
    if (++blockDepth_ > 100)
      syntaxError(kErrSyntax, line);
    StmtPtr s = statementBody();
    --blockDepth_;
    s->line = line;
    return s;
  }

  StmtPtr statementBody() {
    if (at(Tok::Dot))
      return assignOrCall();
    if (!at(Tok::Ident))
      syntaxError(kErrExpectedStatement, cur().line);
    if (cur().bracketed)
      return assignOrCall();
    const QString w = cur().lower;
    if (w == QLatin1String("dim") ||
        ((w == QLatin1String("private") || w == QLatin1String("public")) && !peekWord(1, "const"))) {
      ++pos_;
      auto d = dim(Stmt::Dim);
      for (const DimItem &item : static_cast<DimStmt *>(d.get())->items)
        (inProc_ ? dimNames_ : topDimNames_).push_back(item.name);
      return d;
    }
    if (w == QLatin1String("stop")) {
      ++pos_;
      return std::make_unique<Stmt>(Stmt::Nop);
    }
    if (w == QLatin1String("private") || w == QLatin1String("public")) {
      ++pos_;
      return constant();
    }
    if (w == QLatin1String("const"))
      return constant();
    if (w == QLatin1String("redim")) {
      ++pos_;
      bool preserve = false;
      if (atWord("preserve")) {
        preserve = true;
        ++pos_;
      }
      auto d = dim(Stmt::ReDim);
      static_cast<DimStmt *>(d.get())->preserve = preserve;
      return d;
    }
    if (w == QLatin1String("set")) {
      ++pos_;
      auto a = std::make_unique<AssignStmt>();
      a->isSet = true;
      a->target = postfix(true);
      expect(Tok::Eq, kErrExpectedEquals);
      a->value = expression();
      return a;
    }
    if (w == QLatin1String("let")) {
      ++pos_;
      return assignOrCall();
    }
    if (w == QLatin1String("call")) {
      ++pos_;
      auto c = std::make_unique<CallStmt>();
      c->target = postfix(false);
      return c;
    }
    if (w == QLatin1String("if"))
      return ifStatement();
    if (w == QLatin1String("select"))
      return selectStatement();
    if (w == QLatin1String("for"))
      return forStatement();
    if (w == QLatin1String("do"))
      return doStatement();
    if (w == QLatin1String("while")) {
      ++pos_;
      auto s = std::make_unique<WhileStmt>();
      s->cond = expression();
      ++doDepth_;
      s->body = block({"wend"});
      --doDepth_;
      expectWord("wend", kErrExpectedWend);
      return s;
    }
    if (w == QLatin1String("exit")) {
      ++pos_;
      auto s = std::make_unique<ExitStmt>();
      if (atWord("do") && doDepth_ > 0)
        s->what = ExitStmt::Do;
      else if (atWord("for") && forDepth_ > 0)
        s->what = ExitStmt::For;
      else if ((atWord("sub") && inProc_ == 1) || (atWord("function") && inProc_ == 2) ||
               (atWord("property") && inProc_ == 3))
        s->what = ExitStmt::Proc;
      else
        syntaxError(kErrInvalidExit, cur().line);
      ++pos_;
      return s;
    }
    if (w == QLatin1String("with")) {
      ++pos_;
      auto s = std::make_unique<WithStmt>();
      s->object = expression();
      s->body = block({"end"});
      expectWord("end", kErrExpectedEnd);
      expectWord("with", kErrExpectedWith);
      return s;
    }
    if (w == QLatin1String("on")) {
      ++pos_;
      expectWord("error", kErrSyntax);
      auto s = std::make_unique<OnErrorStmt>();
      if (atWord("resume")) {
        ++pos_;
        expectWord("next", kErrSyntax);
        s->resumeNext = true;
      } else {
        expectWord("goto", kErrSyntax);
        if (!at(Tok::Literal) || s->resumeNext || cur().value.toDouble() != 0)
          syntaxError(kErrSyntax, cur().line);
        ++pos_;
      }
      return s;
    }
    if (w == QLatin1String("erase")) {
      ++pos_;
      auto s = std::make_unique<EraseStmt>();
      while (true) {
        s->names.push_back(name());
        if (!at(Tok::Comma))
          break;
        ++pos_;
      }
      return s;
    }
    if (w == QLatin1String("option")) {
      ++pos_;
      expectWord("explicit", kErrSyntax);
      return std::make_unique<Stmt>(Stmt::OptionExplicit);
    }
    if (reservedWords().contains(w))
      syntaxError(kErrExpectedStatement, cur().line);
    return assignOrCall();
  }

  StmtPtr assignOrCall() {
    ExprPtr target = postfix(true);
    if (at(Tok::Eq)) {
      ++pos_;
      auto a = std::make_unique<AssignStmt>();
      a->target = std::move(target);
      a->value = expression();
      return a;
    }
    auto c = std::make_unique<CallStmt>();
    c->target = std::move(target);
    if (!atStatementEnd()) {
      c->hasArgs = true;
      c->args = argumentList(false);
    }
    return c;
  }

  std::vector<ExprPtr> argumentList(bool inParens) {
    std::vector<ExprPtr> args;
    while (true) {
      if (at(Tok::Comma) || (inParens && at(Tok::RParen))) {
        auto m = std::make_unique<Expr>(Expr::Missing);
        m->line = cur().line;
        args.push_back(std::move(m));
      } else {
        args.push_back(expression());
      }
      if (!at(Tok::Comma))
        break;
      ++pos_;
    }
    return args;
  }

  StmtPtr dim(Stmt::Kind kind) {
    auto d = std::make_unique<DimStmt>(kind);
    while (true) {
      DimItem item;
      item.name = name();
      if (at(Tok::LParen)) {
        ++pos_;
        item.isArray = true;
        if (!at(Tok::RParen)) {
          while (true) {
            item.bounds.push_back(expression());
            if (!at(Tok::Comma))
              break;
            ++pos_;
          }
        }
        expect(Tok::RParen, kErrExpectedRParen);
      }
      if (kind == Stmt::ReDim && item.bounds.empty())
        syntaxError(kErrExpectedExpression, cur().line);
      d->items.push_back(std::move(item));
      if (!at(Tok::Comma))
        break;
      ++pos_;
    }
    return d;
  }

  StmtPtr constant() {
    expectWord("const", kErrSyntax);
    auto c = std::make_unique<ConstStmt>();
    while (true) {
      QString n = name();
      expect(Tok::Eq, kErrExpectedEquals);
      c->items.emplace_back(n, expression());
      if (!at(Tok::Comma))
        break;
      ++pos_;
    }
    return c;
  }

  StmtPtr ifStatement() {
    ++pos_;
    auto s = std::make_unique<IfStmt>();
    ExprPtr cond = expression();
    expectWord("then", kErrExpectedThen);
    if (!at(Tok::Newline) && !at(Tok::End)) {
      // Single-line If: statements up to the line end, an optional Else.
      ++singleLineIf_;
      StmtList body = inlineStatements();
      s->branches.emplace_back(std::move(cond), std::move(body));
      if (atWord("else")) {
        ++pos_;
        s->elseBody = inlineStatements();
      }
      --singleLineIf_;
      if (atWord("end") && peekWord(1, "if"))
        pos_ += 2;
      return s;
    }
    StmtList body = block({"elseif", "else", "end"});
    s->branches.emplace_back(std::move(cond), std::move(body));
    while (atWord("elseif")) {
      ++pos_;
      ExprPtr c = expression();
      expectWord("then", kErrExpectedThen);
      StmtList b = block({"elseif", "else", "end"});
      s->branches.emplace_back(std::move(c), std::move(b));
    }
    if (atWord("else")) {
      ++pos_;
      s->elseBody = block({"end"});
    }
    expectWord("end", kErrExpectedEnd);
    expectWord("if", kErrExpectedIf);
    return s;
  }

  StmtList inlineStatements() {
    StmtList list;
    while (true) {
      while (at(Tok::Colon))
        ++pos_;
      if (at(Tok::Newline) || at(Tok::End) || atWord("else") || (atWord("end") && peekWord(1, "if")))
        return list;
      list.push_back(statement());
      endOfStatement();
    }
  }

  StmtPtr selectStatement() {
    ++pos_;
    expectWord("case", kErrExpectedCase);
    auto s = std::make_unique<SelectStmt>();
    s->subject = expression();
    endOfStatement();
    skipSeparators();
    while (atWord("case")) {
      ++pos_;
      if (atWord("else")) {
        ++pos_;
        s->hasElse = true;
        s->elseBody = block({"end"});
        break;
      }
      CaseClause clause;
      while (true) {
        CaseItem item;
        if (atWord("is")) {
          ++pos_;
          item.kind = CaseItem::Is;
          switch (cur().kind) {
          case Tok::Eq:
            item.op = BinOp::Eq;
            break;
          case Tok::Ne:
            item.op = BinOp::Ne;
            break;
          case Tok::Lt:
            item.op = BinOp::Lt;
            break;
          case Tok::Gt:
            item.op = BinOp::Gt;
            break;
          case Tok::Le:
            item.op = BinOp::Le;
            break;
          case Tok::Ge:
            item.op = BinOp::Ge;
            break;
          default:
            syntaxError(kErrSyntax, cur().line);
          }
          ++pos_;
          item.a = expression();
        } else {
          item.a = expression();
          if (atWord("to")) {
            ++pos_;
            item.kind = CaseItem::Range;
            item.b = expression();
          }
        }
        clause.items.push_back(std::move(item));
        if (!at(Tok::Comma))
          break;
        ++pos_;
      }
      clause.body = block({"case", "end"});
      s->cases.push_back(std::move(clause));
    }
    expectWord("end", kErrExpectedEnd);
    expectWord("select", kErrExpectedSelect);
    return s;
  }

  StmtPtr forStatement() {
    ++pos_;
    if (atWord("each")) {
      ++pos_;
      auto s = std::make_unique<ForEachStmt>();
      s->var = identOnly();
      expectWord("in", kErrExpectedIn);
      s->collection = expression();
      ++forDepth_;
      s->body = block({"next"});
      --forDepth_;
      expectWord("next", kErrExpectedNext);
      if (at(Tok::Ident) && !atStatementEnd())
        ++pos_;
      return s;
    }
    auto s = std::make_unique<ForStmt>();
    s->var = identOnly();
    expect(Tok::Eq, kErrExpectedEquals);
    s->from = expression();
    expectWord("to", kErrExpectedTo);
    s->to = expression();
    if (atWord("step")) {
      ++pos_;
      s->step = expression();
    }
    ++forDepth_;
    s->body = block({"next"});
    --forDepth_;
    expectWord("next", kErrExpectedNext);
    if (at(Tok::Ident) && !atStatementEnd())
      ++pos_;
    return s;
  }

  ExprPtr identOnly() {
    auto id = std::make_unique<IdentExpr>();
    id->line = cur().line;
    id->name = name(&id->display);
    return id;
  }

  StmtPtr doStatement() {
    ++pos_;
    auto s = std::make_unique<DoStmt>();
    if (atWord("while") || atWord("until")) {
      s->test = atWord("while") ? DoStmt::PreWhile : DoStmt::PreUntil;
      ++pos_;
      s->cond = expression();
    }
    ++doDepth_;
    s->body = block({"loop"});
    --doDepth_;
    expectWord("loop", kErrExpectedLoop);
    if (atWord("while") || atWord("until")) {
      if (s->test != DoStmt::None)
        syntaxError(kErrExpectedEndOfStatement, cur().line);
      s->test = atWord("while") ? DoStmt::PostWhile : DoStmt::PostUntil;
      ++pos_;
      s->cond = expression();
    }
    return s;
  }

  // ---- expressions, lowest precedence first ----

  ExprPtr expression() {
    if (++depth_ > kMaxExprDepth)
      syntaxError(kErrSyntax, cur().line); // nesting deep enough to endanger the stack
    ExprPtr e = binaryLevel(0);
    --depth_;
    return e;
  }

  static int levelOf(const Token &t, BinOp *op) {
    if (t.kind == Tok::Ident && !t.bracketed) {
      static const struct {
        const char *w;
        BinOp op;
        int level;
      } words[] = {{"imp", BinOp::Imp, 0}, {"eqv", BinOp::Eqv, 1}, {"xor", BinOp::Xor, 2},
                   {"or", BinOp::Or, 3},   {"and", BinOp::And, 4}, {"is", BinOp::Is, 6},
                   {"mod", BinOp::Mod, 9}};
      for (const auto &w : words) {
        if (t.lower == QLatin1String(w.w)) {
          *op = w.op;
          return w.level;
        }
      }
      return -1;
    }
    switch (t.kind) {
    case Tok::Eq:
      *op = BinOp::Eq;
      return 6;
    case Tok::Ne:
      *op = BinOp::Ne;
      return 6;
    case Tok::Lt:
      *op = BinOp::Lt;
      return 6;
    case Tok::Gt:
      *op = BinOp::Gt;
      return 6;
    case Tok::Le:
      *op = BinOp::Le;
      return 6;
    case Tok::Ge:
      *op = BinOp::Ge;
      return 6;
    case Tok::Amp:
      *op = BinOp::Concat;
      return 7;
    case Tok::Plus:
      *op = BinOp::Add;
      return 8;
    case Tok::Minus:
      *op = BinOp::Sub;
      return 8;
    case Tok::Backslash:
      *op = BinOp::IntDiv;
      return 10;
    case Tok::Star:
      *op = BinOp::Mul;
      return 11;
    case Tok::Slash:
      *op = BinOp::Div;
      return 11;
    default:
      return -1;
    }
  }

  // Levels: 0 Imp, 1 Eqv, 2 Xor, 3 Or, 4 And, 5 Not, 6 comparisons,
  // 7 &, 8 + -, 9 Mod, 10 \, 11 * /, 12 ^ over operands that may carry
  // their own sign: as in VBScript, -3 ^ 2 is (-3) ^ 2.
  ExprPtr binaryLevel(int level) {
    if (level == 5) {
      if (atWord("not")) {
        auto u = std::make_unique<UnaryExpr>();
        u->line = cur().line;
        ++pos_;
        u->isNot = true;
        if (++depth_ > kMaxExprDepth)
          syntaxError(kErrSyntax, u->line);
        u->operand = binaryLevel(5);
        --depth_;
        grow(*u, heightOf(u->operand));
        return u;
      }
      return binaryLevel(6);
    }
    if (level == 12)
      return power();
    ExprPtr lhs = binaryLevel(level + 1);
    while (true) {
      BinOp op = BinOp::Add;
      const int l = levelOf(cur(), &op);
      if (l != level)
        return lhs;
      auto b = std::make_unique<BinaryExpr>();
      b->line = cur().line;
      ++pos_;
      b->op = op;
      b->lhs = std::move(lhs);
      b->rhs = binaryLevel(level + 1);
      grow(*b, std::max(heightOf(b->lhs), heightOf(b->rhs)));
      markWhole(*b);
      lhs = std::move(b);
    }
  }

  // An operand of whole-number arithmetic as far as the text shows: a name
  // (whether it holds a whole number is seen when it runs), a whole-number
  // literal, such arithmetic, or one of these in parentheses.
  static bool wholeOperand(const Expr *e) {
    switch (e->kind) {
    case Expr::Ident:
      return true;
    case Expr::Literal: {
      const Value::Type t = static_cast<const LiteralExpr *>(e)->value.type();
      return t == Value::Integer || t == Value::Long;
    }
    case Expr::Paren:
      return wholeOperand(static_cast<const ParenExpr *>(e)->inner.get());
    case Expr::Binary:
      return static_cast<const BinaryExpr *>(e)->whole == BinaryExpr::WholeArithmetic;
    default:
      return false;
    }
  }
  static void markWhole(BinaryExpr &b) {
    if (!wholeOperand(b.lhs.get()) || !wholeOperand(b.rhs.get()))
      return;
    switch (b.op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul:
    case BinOp::IntDiv:
    case BinOp::Mod:
      b.whole = BinaryExpr::WholeArithmetic;
      break;
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
      b.whole = BinaryExpr::WholeComparison;
      break;
    default:
      break;
    }
  }

  ExprPtr signedOperand() {
    if (at(Tok::Minus) || at(Tok::Plus)) {
      const bool minus = at(Tok::Minus);
      const int line = cur().line;
      ++pos_;
      if (++depth_ > kMaxExprDepth)
        syntaxError(kErrSyntax, line);
      ExprPtr operand = signedOperand();
      --depth_;
      if (!minus)
        return operand;
      auto u = std::make_unique<UnaryExpr>();
      u->line = line;
      u->operand = std::move(operand);
      grow(*u, heightOf(u->operand));
      return u;
    }
    return postfix(false);
  }

  ExprPtr power() {
    ExprPtr lhs = signedOperand();
    while (at(Tok::Caret)) {
      auto b = std::make_unique<BinaryExpr>();
      b->line = cur().line;
      ++pos_;
      b->op = BinOp::Pow;
      b->lhs = std::move(lhs);
      b->rhs = signedOperand();
      grow(*b, std::max(heightOf(b->lhs), heightOf(b->rhs)));
      lhs = std::move(b);
    }
    return lhs;
  }

  // A primary with its member accesses and argument lists. At the start of
  // a statement "Name (x)" with a blank stops before the parenthesis: the
  // parenthesis then belongs to an argument written without call brackets.
  ExprPtr postfix(bool statementStart) {
    const Token &t = cur();
    const int line = t.line;
    ExprPtr e;
    if (t.kind == Tok::Literal) {
      auto l = std::make_unique<LiteralExpr>();
      l->value = t.value;
      ++pos_;
      e = std::move(l);
    } else if (t.kind == Tok::LParen) {
      ++pos_;
      auto p = std::make_unique<ParenExpr>();
      p->inner = expression();
      expect(Tok::RParen, kErrExpectedRParen);
      p->line = line;
      grow(*p, heightOf(p->inner));
      e = std::move(p);
    } else if (t.kind == Tok::Dot) {
      ++pos_;
      auto m = std::make_unique<MemberExpr>();
      if (!at(Tok::Ident))
        syntaxError(kErrExpectedIdent, cur().line);
      m->name = cur().lower;
      ++pos_;
      e = std::move(m);
    } else if (t.kind == Tok::Ident) {
      if (!t.bracketed) {
        const QString &w = t.lower;
        Value lit;
        bool isLit = true;
        if (w == QLatin1String("true"))
          lit = Value(true);
        else if (w == QLatin1String("false"))
          lit = Value(false);
        else if (w == QLatin1String("empty"))
          lit = Value();
        else if (w == QLatin1String("null"))
          lit = Value::null();
        else if (w == QLatin1String("nothing"))
          lit = Value::nothing();
        else
          isLit = false;
        if (isLit) {
          auto l = std::make_unique<LiteralExpr>();
          l->value = lit;
          l->line = line;
          ++pos_;
          return l;
        }
        if (w == QLatin1String("new")) {
          ++pos_;
          auto n = std::make_unique<NewExpr>();
          n->line = line;
          n->name = name(&n->display);
          return n;
        }
        if (reservedWords().contains(w))
          syntaxError(kErrExpectedExpression, t.line);
      }
      auto id = std::make_unique<IdentExpr>();
      id->name = t.lower;
      id->display = t.text;
      ++pos_;
      e = std::move(id);
    } else {
      syntaxError(kErrExpectedExpression, t.line);
    }
    e->line = line;
    while (true) {
      if (at(Tok::LParen) && e->kind != Expr::Literal && e->kind != Expr::Paren) {
        if (statementStart && cur().spaceBefore)
          return e;
        ++pos_;
        auto ix = std::make_unique<IndexExpr>();
        ix->line = line;
        if (!at(Tok::RParen))
          ix->args = argumentList(true);
        expect(Tok::RParen, kErrExpectedRParen);
        int tallest = heightOf(e);
        for (const ExprPtr &a : ix->args)
          tallest = std::max(tallest, heightOf(a));
        ix->base = std::move(e);
        grow(*ix, tallest);
        e = std::move(ix);
      } else if (at(Tok::Dot) && !cur().spaceBefore && e->kind != Expr::Literal) {
        ++pos_;
        if (!at(Tok::Ident))
          syntaxError(kErrExpectedIdent, cur().line);
        auto m = std::make_unique<MemberExpr>();
        m->line = line;
        m->name = cur().lower;
        ++pos_;
        grow(*m, heightOf(e));
        m->object = std::move(e);
        e = std::move(m);
      } else {
        return e;
      }
    }
  }

  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
  int blockDepth_ = 0;
  int singleLineIf_ = 0;
  int forDepth_ = 0;
  int doDepth_ = 0;
  int inProc_ = 0; // 1 in a Sub, 2 in a Function, 3 in a Property
  bool inClass_ = false;
  std::vector<QString> dimNames_;                  // of the procedure being read
  std::vector<QString> topDimNames_;               // of the top-level code
  std::vector<std::shared_ptr<Procedure>> nested_; // defined inside top-level blocks
};

} // namespace

Program parseProgram(const QString &text) {
  return Parser(text).program();
}

ExprPtr parseExpression(const QString &text) {
  return Parser(text).expressionOnly();
}

} // namespace tq::vbscript
