#pragma once

// The parser's state and its steps, shared by the files that read
// statements and expressions.

#include "platform/vbscript/ast.h"
#include "platform/vbscript/lexer.h"

#include <QHash>

namespace tq::vbscript::parsing {

class Parser {
public:
  explicit Parser(const QString &text, int firstLine = 1) : toks_(tokenize(text, firstLine)) {}

  ast::Program program();
  ast::ExprPtr expressionOnly();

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

  // Declarations and statements.
  std::shared_ptr<ast::Procedure> procedure();
  std::shared_ptr<ast::ClassDef> classDef();
  ast::StmtList block(std::initializer_list<const char *> until);
  ast::StmtPtr statement();
  ast::StmtPtr statementBody();
  ast::StmtPtr assignOrCall();
  std::vector<ast::ExprPtr> argumentList(bool inParens);
  ast::StmtPtr dim(ast::Stmt::Kind kind);
  ast::StmtPtr constant();
  ast::StmtPtr ifStatement();
  ast::StmtList inlineStatements();
  ast::StmtPtr selectStatement();
  ast::StmtPtr forStatement();
  ast::ExprPtr identOnly();
  ast::StmtPtr doStatement();

  // Expressions, lowest precedence first.
  bool arrayBounds(std::vector<ast::ExprPtr> &bounds);
  ast::ExprPtr expression();
  ast::ExprPtr binaryLevel(int level);
  ast::ExprPtr signedOperand();
  ast::ExprPtr power();
  ast::ExprPtr postfix(bool statementStart);

  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
  int blockDepth_ = 0;
  int singleLineIf_ = 0;
  int forDepth_ = 0;
  int doDepth_ = 0;
  int inProc_ = 0; // 1 in a Sub, 2 in a Function, 3 in a Property
  bool inClass_ = false;
  std::vector<QString> dimNames_;    // of the procedure being read
  std::vector<QString> topDimNames_; // of the top-level code
  // Names declared by Dim, Const and parameters, with their lines: of the
  // procedure being read and of the top-level code. Declaring one twice in
  // a scope is an error of the text.
  QHash<QString, int> procDeclared_;
  QHash<QString, int> topDeclared_;
  void declare(const QString &lowerName, int line);
  std::vector<std::shared_ptr<ast::Procedure>> nested_; // defined inside top-level blocks
};

} // namespace tq::vbscript::parsing
