// Reading expressions, lowest precedence first.
#include "platform/vbscript/parser_internal.h"

namespace tq::vbscript::parsing {

using namespace ast;

namespace {

constexpr int kMaxExprDepth = 200;
// Chains such as 1 + 1 + ... or a.b.b... build trees as tall as they are
// long without nesting in the text; the evaluator walks them recursively.
constexpr int kMaxTreeHeight = 1000;

// Gives e the height over its tallest child; refuses trees too tall to walk.
void grow(Expr &e, int childHeight) {
  e.height = childHeight + 1;
  if (e.height > kMaxTreeHeight)
    throw ScriptError(kErrSyntax, QStringLiteral("表达式过于复杂"), e.line);
}

int heightOf(const ExprPtr &e) {
  return e ? e->height : 0;
}

int levelOf(const Token &t, BinOp *op) {
  if (t.kind == Tok::Ident && !t.bracketed) {
    static const struct {
      const char *w;
      BinOp op;
      int level;
    } words[] = {{"imp", BinOp::Imp, 0}, {"eqv", BinOp::Eqv, 1}, {"xor", BinOp::Xor, 2}, {"or", BinOp::Or, 3},
                 {"and", BinOp::And, 4}, {"is", BinOp::Is, 6},   {"mod", BinOp::Mod, 9}};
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

// An operand of whole-number arithmetic as far as the text shows: a name
// (whether it holds a whole number is seen when it runs), a whole-number
// literal, such arithmetic, or one of these in parentheses.
bool wholeOperand(const Expr *e) {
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

// Operand e of whole-number arithmetic, written out flat: a literal or a
// name goes into side; arithmetic below hands its code over to code (and
// side stays Held).
void flatOperand(Expr *e, WholeStep::Side &side, std::vector<WholeStep> &code) {
  while (e->kind == Expr::Paren)
    e = static_cast<ParenExpr *>(e)->inner.get();
  switch (e->kind) {
  case Expr::Ident:
    side.kind = WholeStep::Name;
    side.name = static_cast<const IdentExpr *>(e);
    return;
  case Expr::Literal: {
    const Value &v = static_cast<const LiteralExpr *>(e)->value;
    side.kind = WholeStep::Number;
    side.number = quint64(quint32(v.rawInt())) | (v.type() == Value::Integer ? quint64(1) << 32 : 0);
    return;
  }
  case Expr::Binary: {
    std::vector<WholeStep> &below = static_cast<BinaryExpr *>(e)->wholeCode;
    if (code.empty())
      code = std::move(below);
    else
      code.insert(code.end(), below.begin(), below.end());
    below = {};
    return;
  }
  default:
    return;
  }
}

// Whether flatOperand takes e (the code of arithmetic below stays where it
// is otherwise).
bool flattens(const Expr *e) {
  while (e->kind == Expr::Paren)
    e = static_cast<const ParenExpr *>(e)->inner.get();
  return e->kind == Expr::Ident || e->kind == Expr::Literal ||
         (e->kind == Expr::Binary && !static_cast<const BinaryExpr *>(e)->wholeCode.empty());
}

// Writes b's whole-number arithmetic out flat (see BinaryExpr::wholeCode).
void flattenWhole(BinaryExpr &b) {
  if (!flattens(b.lhs.get()) || !flattens(b.rhs.get()))
    return;
  std::vector<WholeStep> code;
  WholeStep s;
  flatOperand(b.lhs.get(), s.lhs, code);
  flatOperand(b.rhs.get(), s.rhs, code);
  s.op = WholeStep::of(b.op);
  code.push_back(s);
  int held = 0;
  for (const WholeStep &w : code) {
    held += 1 - (w.lhs.kind == WholeStep::Held) - (w.rhs.kind == WholeStep::Held);
    if (held > BinaryExpr::kWholeStack)
      return;
  }
  b.wholeCode = std::move(code);
}

void markWhole(BinaryExpr &b) {
  if (!wholeOperand(b.lhs.get()) || !wholeOperand(b.rhs.get()))
    return;
  switch (b.op) {
  case BinOp::Add:
  case BinOp::Sub:
  case BinOp::Mul:
  case BinOp::IntDiv:
  case BinOp::Mod:
    b.whole = BinaryExpr::WholeArithmetic;
    flattenWhole(b);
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

} // namespace

ExprPtr Parser::expression() {
  if (++depth_ > kMaxExprDepth)
    syntaxError(kErrSyntax, cur().line); // nesting deep enough to endanger the stack
  ExprPtr e = binaryLevel(0);
  --depth_;
  return e;
}

// Levels: 0 Imp, 1 Eqv, 2 Xor, 3 Or, 4 And, 5 Not, 6 comparisons,
// 7 &, 8 + -, 9 Mod, 10 \, 11 * /, 12 ^ over operands that may carry
// their own sign: as in VBScript, -3 ^ 2 is (-3) ^ 2.
ExprPtr Parser::binaryLevel(int level) {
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

ExprPtr Parser::signedOperand() {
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

ExprPtr Parser::power() {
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
ExprPtr Parser::postfix(bool statementStart) {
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

} // namespace tq::vbscript::parsing
