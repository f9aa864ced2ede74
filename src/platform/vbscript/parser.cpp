// Reading a script: its procedures, classes and statements (expressions
// are read in parser_expressions.cpp, tokens made in lexer.cpp).
#include "platform/vbscript/parser.h"

#include "platform/vbscript/parser_internal.h"

namespace tq::vbscript {

using namespace ast;

namespace parsing {

// Sorts top-level code into procedures, classes and statements. procedure() and classDef() consume
// their own statement end, which is why endOfStatement() follows only statement().
Program Parser::program() {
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
  // A procedure may not take a name declared, or another procedure's, in
  // the same text; the later of the two is the error.
  QHash<QString, int> procLines;
  for (const auto &p : prog.procedures) {
    int other = topDeclared_.value(p->name, 0);
    if (const auto it = procLines.constFind(p->name); it != procLines.constEnd())
      other = *it;
    if (other != 0)
      syntaxError(kErrNameRedefined, std::max(other, p->line));
    procLines.insert(p->name, p->line);
  }
  // The names are moved out of the parser, so a Parser serves for one program only.
  prog.dimNames = std::move(topDimNames_);
  return prog;
}

ExprPtr Parser::expressionOnly() {
  while (at(Tok::Newline))
    ++pos_;
  ExprPtr e = expression();
  // The tokens of a text end in a newline before End, so this must be skipped even when the text
  // has a single line.
  while (at(Tok::Newline))
    ++pos_;
  if (!at(Tok::End))
    syntaxError(kErrExpectedEndOfStatement, cur().line);
  return e;
}

// Expects to stand at a procedure's first word, as isProcStart() reports. Reads the heading, the
// body and the closing End line including its statement end, so callers must not ask for another.
std::shared_ptr<Procedure> Parser::procedure() {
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
  // Property Get returns a value just as a Function does. The test for a property relies on the
  // property kinds standing last in the enum, beginning with PropertyGet.
  proc->isFunction = proc->kind == Procedure::Function || proc->kind == Procedure::PropertyGet;
  const bool isProperty = proc->kind >= Procedure::PropertyGet;
  // A default member is one that can be read or called, so Property Let and Set are refused.
  if (proc->isDefault && (proc->kind == Procedure::PropertyLet || proc->kind == Procedure::PropertySet))
    syntaxError(kErrSyntax, cur().line);
  // Steps over the last keyword of the heading: Sub, Function or, after Property, the Get, Let or
  // Set.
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
        // Empty parentheses after a parameter's name are accepted but leave no trace in the Param.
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
  if ((proc->kind == Procedure::PropertyLet || proc->kind == Procedure::PropertySet) && proc->params.empty())
    syntaxError(kErrSyntax, proc->line);
  endOfStatement();
  // 0 means outside any procedure, 1 Sub, 2 Function, 3 Property. It must be set before the
  // parameters are declared, since declare() picks its scope by it, and statementBody() checks
  // Exit against it.
  inProc_ = isProperty ? 3 : (proc->isFunction ? 2 : 1);
  dimNames_.clear();
  procDeclared_.clear();
  // Parameters share the scope of the body's names, so a Dim that repeats a parameter is a
  // redefinition. They are not added to dimNames_.
  for (const Param &p : proc->params)
    declare(p.name, proc->line);
  // Inner blocks consume their own End lines, so the first "end" seen at this level closes the
  // procedure.
  proc->body = block({"end"});
  proc->dimNames = std::move(dimNames_);
  // A moved-from list has no guaranteed content, so it is cleared before anything else uses it.
  dimNames_.clear();
  // Going back to 0 rather than to a saved value is enough, because block() refuses a procedure
  // inside a procedure.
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
std::shared_ptr<ClassDef> Parser::classDef() {
  ++pos_;
  auto cls = std::make_shared<ClassDef>();
  cls->name = name(&cls->display);
  endOfStatement();
  // Lets procedure() accept Default while the members are read.
  inClass_ = true;
  while (true) {
    skipSeparators();
    if (at(Tok::End))
      syntaxError(kErrExpectedEnd, cur().line);
    if (atWord("end"))
      break;
    if (isProcStart()) {
      std::shared_ptr<Procedure> p = procedure();
      // Subs and Functions share one table, while each kind of property has its own.
      auto &table = p->kind == Procedure::PropertyGet   ? cls->getters
                    : p->kind == Procedure::PropertyLet ? cls->letters
                    : p->kind == Procedure::PropertySet ? cls->setters
                                                        : cls->methods;
      // Property Get, Let and Set may share one name, but only once each. A Sub or Function may
      // share its name with no other member.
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
    // Fields are public unless Private is written; a Dim after Public or Private is optional.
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
      f.isArray = arrayBounds(f.bounds);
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
  // Fields are checked against the other members only once the class is complete, so a clash is
  // found whichever of the two was written first.
  for (const ClassField &f : cls->fields) {
    if (cls->methods.count(f.name) || cls->getters.count(f.name) || cls->letters.count(f.name) ||
        cls->setters.count(f.name))
      syntaxError(kErrNameRedefined, cur().line);
  }
  return cls;
}

// Statements up to a line that begins with one of the given words.
StmtList Parser::block(std::initializer_list<const char *> until) {
  // The closing word is left for the caller to consume. At the end of the text the list is
  // returned without an error, and the caller's expectWord() then reports the missing word.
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
      // A procedure written inside a top-level loop is not part of that loop, so the depths are
      // zeroed while it is read; otherwise its Exit For or Exit Do would be taken to leave the
      // outer loop.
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

StmtPtr Parser::statement() {
  const int line = cur().line;
  // Nesting deep enough to endanger the stack is refused.
  if (++blockDepth_ > 100)
    syntaxError(kErrSyntax, line);
  StmtPtr s = statementBody();
  --blockDepth_;
  // Set here for every kind of statement, to the line of its first word even if the statement
  // spans many lines.
  s->line = line;
  return s;
}

StmtPtr Parser::statementBody() {
  // A leading dot names a member of the object of a surrounding With.
  if (at(Tok::Dot))
    return assignOrCall();
  if (!at(Tok::Ident))
    syntaxError(kErrExpectedStatement, cur().line);
  // A bracketed name is never a keyword, so [if] = 1 is an assignment.
  if (cur().bracketed)
    return assignOrCall();
  const QString w = cur().lower;
  // Public and Private declare variables just as Dim does, unless Const follows; that case is
  // handled further down.
  if (w == QLatin1String("dim") ||
      ((w == QLatin1String("private") || w == QLatin1String("public")) && !peekWord(1, "const"))) {
    ++pos_;
    auto d = dim(Stmt::Dim);
    // Names are gathered for the whole procedure or text, however deep in blocks the Dim stands.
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
    // Read with postfix() and not expression(), which would take the equals sign as a comparison.
    a->target = postfix(true);
    expect(Tok::Eq, kErrExpectedEquals);
    a->value = expression();
    return a;
  }
  // Let is merely stepped over; the rest is read as if it were not there.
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
    // Exit is checked while parsing: a loop of that kind must be open, or the word must match the
    // kind of procedure being read.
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
      // Only a literal with the value 0 may follow GoTo, so no label can be named.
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
  // Reserved words that begin a statement have been handled above; any other one cannot stand
  // here.
  if (reservedWords().contains(w))
    syntaxError(kErrExpectedStatement, cur().line);
  return assignOrCall();
}

// The first equals sign after the target makes an assignment and later ones belong to the value: a
// = b = c assigns the result of comparing b with c.
StmtPtr Parser::assignOrCall() {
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

std::vector<ExprPtr> Parser::argumentList(bool inParens) {
  std::vector<ExprPtr> args;
  while (true) {
    // An omitted argument is kept as a Missing entry so that the others keep their positions: f 1,
    // , 3 yields three arguments. With inParens, an immediate closing parenthesis also yields one
    // Missing, so callers must deal with empty parentheses first. The closing parenthesis itself
    // is not consumed.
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

// An optional "(b1, b2, ...)" after a declared name: true when it stood
// there (empty parentheses declare a dynamic array).
bool Parser::arrayBounds(std::vector<ExprPtr> &bounds) {
  if (!at(Tok::LParen))
    return false;
  ++pos_;
  if (!at(Tok::RParen)) {
    while (true) {
      bounds.push_back(expression());
      if (!at(Tok::Comma))
        break;
      ++pos_;
    }
  }
  expect(Tok::RParen, kErrExpectedRParen);
  return true;
}

StmtPtr Parser::dim(Stmt::Kind kind) {
  auto d = std::make_unique<DimStmt>(kind);
  while (true) {
    DimItem item;
    const int line = cur().line;
    item.name = name();
    // ReDim does not declare, since it may resize an array that already has a Dim.
    if (kind == Stmt::Dim)
      declare(item.name, line);
    item.isArray = arrayBounds(item.bounds);
    // A ReDim needs at least one bound, so both ReDim a and ReDim a() are refused.
    if (kind == Stmt::ReDim && item.bounds.empty())
      syntaxError(kErrExpectedExpression, cur().line);
    d->items.push_back(std::move(item));
    if (!at(Tok::Comma))
      break;
    ++pos_;
  }
  return d;
}

void Parser::declare(const QString &lowerName, int line) {
  // There are just two scopes, the text and the current procedure. A local name may repeat a
  // top-level one, but two Dims of one name in different branches of an If collide.
  QHash<QString, int> &scope = inProc_ ? procDeclared_ : topDeclared_;
  if (scope.contains(lowerName))
    syntaxError(kErrNameRedefined, line);
  scope.insert(lowerName, line);
}

StmtPtr Parser::constant() {
  expectWord("const", kErrSyntax);
  auto c = std::make_unique<ConstStmt>();
  while (true) {
    const int line = cur().line;
    QString n = name();
    // Constants take part in the check for repeated names but are not added to the Dim names.
    declare(n, line);
    expect(Tok::Eq, kErrExpectedEquals);
    c->items.emplace_back(n, expression());
    if (!at(Tok::Comma))
      break;
    ++pos_;
  }
  return c;
}

StmtPtr Parser::ifStatement() {
  ++pos_;
  auto s = std::make_unique<IfStmt>();
  ExprPtr cond = expression();
  expectWord("then", kErrExpectedThen);
  // What follows Then decides the form: a line end opens a block closed by End If, anything else
  // makes a single-line If.
  if (!at(Tok::Newline) && !at(Tok::End)) {
    // Single-line If: statements up to the line end, an optional Else.
    ++singleLineIf_;
    StmtList body = inlineStatements();
    s->branches.emplace_back(std::move(cond), std::move(body));
    // An Else belongs to the innermost If: in If a Then If b Then c Else d, the inner call takes
    // the Else before the outer one looks for it.
    if (atWord("else")) {
      ++pos_;
      s->elseBody = inlineStatements();
    }
    // A count and not a flag, because an inner single-line If can end while the outer one is still
    // being read.
    --singleLineIf_;
    // A single-line If may be closed by End If but need not be.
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
    // After Else only End closes the block, so no further ElseIf or Else is accepted as a branch.
    s->elseBody = block({"end"});
  }
  expectWord("end", kErrExpectedEnd);
  expectWord("if", kErrExpectedIf);
  return s;
}

StmtList Parser::inlineStatements() {
  StmtList list;
  while (true) {
    // Only colons are skipped, not newlines, because a newline ends the single-line If.
    while (at(Tok::Colon))
      ++pos_;
    if (at(Tok::Newline) || at(Tok::End) || atWord("else") || (atWord("end") && peekWord(1, "if")))
      return list;
    list.push_back(statement());
    endOfStatement();
  }
}

StmtPtr Parser::selectStatement() {
  ++pos_;
  expectWord("case", kErrExpectedCase);
  auto s = std::make_unique<SelectStmt>();
  s->subject = expression();
  endOfStatement();
  // Allows blank lines between the heading and the first Case.
  skipSeparators();
  while (atWord("case")) {
    ++pos_;
    if (atWord("else")) {
      ++pos_;
      s->hasElse = true;
      s->elseBody = block({"end"});
      // Case Else must come last, as End Select is expected straight after its body.
      break;
    }
    CaseClause clause;
    // One Case may mix several forms: Case 1, 3 To 5, Is > 10 yields three items.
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
        // Whether an item is a value or a range shows only after its first expression has been
        // read.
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
    // Stops at the next Case or at End without consuming it; the loop condition then tells which
    // it was.
    clause.body = block({"case", "end"});
    s->cases.push_back(std::move(clause));
  }
  expectWord("end", kErrExpectedEnd);
  expectWord("select", kErrExpectedSelect);
  return s;
}

StmtPtr Parser::forStatement() {
  ++pos_;
  if (atWord("each")) {
    ++pos_;
    auto s = std::make_unique<ForEachStmt>();
    s->var = identOnly();
    expectWord("in", kErrExpectedIn);
    s->collection = expression();
    // Raised only around the body, so the collection is read at the outer depth.
    ++forDepth_;
    s->body = block({"next"});
    --forDepth_;
    expectWord("next", kErrExpectedNext);
    // A name after Next is skipped without being compared to the loop variable. A word that
    // atStatementEnd() already counts as the end is left for the caller.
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
  // Without a Step, s->step stays null, and whoever runs the loop must allow for that.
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

// Accepts a bare name only, so a loop variable cannot be a member or an array element.
ExprPtr Parser::identOnly() {
  auto id = std::make_unique<IdentExpr>();
  id->line = cur().line;
  id->name = name(&id->display);
  return id;
}

StmtPtr Parser::doStatement() {
  ++pos_;
  auto s = std::make_unique<DoStmt>();
  // The condition may stand at the head or at the foot. With neither, test stays None and the loop
  // can end only from inside its body.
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
    // A condition after Loop is refused if the head already had one.
    if (s->test != DoStmt::None)
      syntaxError(kErrExpectedEndOfStatement, cur().line);
    s->test = atWord("while") ? DoStmt::PostWhile : DoStmt::PostUntil;
    ++pos_;
    s->cond = expression();
  }
  return s;
}

} // namespace parsing

Program parseProgram(const QString &text, int firstLine) {
  return parsing::Parser(text, firstLine).program();
}

ExprPtr parseExpression(const QString &text) {
  return parsing::Parser(text).expressionOnly();
}

// Unlike the function of this name in parsing, which throws, this one returns the error. Parsing
// stops at the first error, so at most one is reported, and exceptions other than ScriptError pass
// through.
std::optional<ScriptError> syntaxError(const QString &text) {
  try {
    parseProgram(text);
  } catch (const ScriptError &e) {
    return e;
  }
  return std::nullopt;
}

} // namespace tq::vbscript
