#pragma once

#include "platform/vbscript/operators.h"
#include "platform/vbscript/value.h"

#include <memory>
#include <unordered_map>
#include <vector>

// The syntax tree the parser builds and the interpreter walks.
namespace tq::vbscript::ast {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

struct Expr {
  enum Kind { Literal, Ident, Member, Index, Paren, Unary, Binary, Missing, New };
  Kind kind;
  int line = 0;
  // Levels of the tree below and with this node; the parser keeps it small
  // so that walking and freeing the tree cannot exhaust the stack.
  int height = 1;
  explicit Expr(Kind k) : kind(k) {}
  virtual ~Expr() = default;
};

struct LiteralExpr : Expr {
  Value value;
  LiteralExpr() : Expr(Literal) {}
};

// A plain name; name is lowercase, display keeps the spelling.
struct IdentExpr : Expr {
  QString name;
  QString display;
  // The variable the name found last, valid for the frame of that serial
  // while no scope has gained a name since (the interpreter's epoch);
  // writable once an assignment has found it.
  mutable Value *slot = nullptr;
  mutable quint64 slotFrame = 0;
  mutable quint64 slotEpoch = 0;
  mutable bool slotWritable = false;
  IdentExpr() : Expr(Ident) {}
};

// object.name; object is null inside With for ".name".
struct MemberExpr : Expr {
  ExprPtr object;
  QString name;
  MemberExpr() : Expr(Member) {}
};

// base(args): array element, call or default member.
struct IndexExpr : Expr {
  ExprPtr base;
  std::vector<ExprPtr> args;
  IndexExpr() : Expr(Index) {}
};

// (expr): kept so that a parenthesised argument goes by value.
struct ParenExpr : Expr {
  ExprPtr inner;
  ParenExpr() : Expr(Paren) {}
};

struct UnaryExpr : Expr {
  bool isNot = false; // else minus
  ExprPtr operand;
  UnaryExpr() : Expr(Unary) {}
};

// One operator of whole-number arithmetic written out flat: each operand a
// literal, a name, or (Held) the result of an operator before it, the
// latest first.
struct WholeStep {
  enum Op : quint8 { Add, Sub, Mul, IntDiv, Mod };
  enum Operand : quint8 { Number, Name, Held };
  struct Side {
    Operand kind = Held;
    quint64 number = 0; // Number: packed as the interpreter's whole values
    const IdentExpr *name = nullptr;
  };
  Op op = Add;
  Side lhs, rhs;
  // The step of one of +, -, *, \ and Mod.
  static Op of(BinOp op) {
    switch (op) {
    case BinOp::Add:
      return Add;
    case BinOp::Sub:
      return Sub;
    case BinOp::Mul:
      return Mul;
    case BinOp::Mod:
      return Mod;
    default:
      return IntDiv;
    }
  }
};

struct BinaryExpr : Expr {
  // What the interpreter may try without building Values: arithmetic (+, -,
  // *, \, Mod) or a comparison of variables, whole-number literals and such
  // arithmetic.
  enum Whole : quint8 { NotWhole, WholeArithmetic, WholeComparison };
  BinOp op;
  Whole whole = NotWhole;
  ExprPtr lhs, rhs;
  // The outermost whole-number arithmetic of a tree, written out flat so
  // that working it out walks one array instead of the nodes (which keep
  // theirs empty). Empty too where it would hold more than kWholeStack
  // results at once.
  static constexpr int kWholeStack = 16;
  std::vector<WholeStep> wholeCode;
  BinaryExpr() : Expr(Binary) {}
};

// New ClassName.
struct NewExpr : Expr {
  QString name; // lowercase
  QString display;
  NewExpr() : Expr(New) {}
};

struct Stmt {
  enum Kind {
    Assign,
    Call,
    Dim,
    ReDim,
    Const,
    Erase,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    Exit,
    With,
    OnError,
    OptionExplicit,
    Nop // Stop: there is no debugger to stop in
  };
  Kind kind;
  int line = 0;
  explicit Stmt(Kind k) : kind(k) {}
  virtual ~Stmt() = default;
};

struct AssignStmt : Stmt {
  bool isSet = false;
  ExprPtr target, value;
  AssignStmt() : Stmt(Assign) {}
};

// A procedure call as a statement: target alone ("Foo", "obj.M(1)") or
// with arguments written without parentheses.
struct CallStmt : Stmt {
  ExprPtr target;
  std::vector<ExprPtr> args;
  bool hasArgs = false;
  CallStmt() : Stmt(Call) {}
};

struct DimItem {
  QString name;
  bool isArray = false;
  std::vector<ExprPtr> bounds; // empty with isArray: a dynamic array
};

struct DimStmt : Stmt {
  std::vector<DimItem> items;
  bool preserve = false; // ReDim Preserve
  explicit DimStmt(Kind k) : Stmt(k) {}
};

struct ConstStmt : Stmt {
  std::vector<std::pair<QString, ExprPtr>> items;
  ConstStmt() : Stmt(Const) {}
};

struct EraseStmt : Stmt {
  std::vector<QString> names;
  EraseStmt() : Stmt(Erase) {}
};

struct IfStmt : Stmt {
  std::vector<std::pair<ExprPtr, StmtList>> branches;
  StmtList elseBody;
  IfStmt() : Stmt(If) {}
};

struct CaseItem {
  enum Kind { Equal, Range, Is } kind = Equal;
  BinOp op = BinOp::Eq; // for Is
  ExprPtr a, b;
};

struct CaseClause {
  std::vector<CaseItem> items;
  StmtList body;
};

struct SelectStmt : Stmt {
  ExprPtr subject;
  std::vector<CaseClause> cases;
  bool hasElse = false;
  StmtList elseBody;
  SelectStmt() : Stmt(Select) {}
};

struct ForStmt : Stmt {
  ExprPtr var;
  ExprPtr from, to, step;
  StmtList body;
  ForStmt() : Stmt(For) {}
};

struct ForEachStmt : Stmt {
  ExprPtr var;
  ExprPtr collection;
  StmtList body;
  ForEachStmt() : Stmt(ForEach) {}
};

struct DoStmt : Stmt {
  enum Test { None, PreWhile, PreUntil, PostWhile, PostUntil } test = None;
  ExprPtr cond;
  StmtList body;
  DoStmt() : Stmt(Do) {}
};

struct WhileStmt : Stmt {
  ExprPtr cond;
  StmtList body;
  WhileStmt() : Stmt(While) {}
};

struct ExitStmt : Stmt {
  enum What { Do, For, Proc } what = Proc;
  ExitStmt() : Stmt(Exit) {}
};

struct WithStmt : Stmt {
  ExprPtr object;
  StmtList body;
  WithStmt() : Stmt(With) {}
};

struct OnErrorStmt : Stmt {
  bool resumeNext = false;
  OnErrorStmt() : Stmt(OnError) {}
};

struct Param {
  QString name;
  bool byVal = false;
};

struct Procedure {
  enum Kind { Sub, Function, PropertyGet, PropertyLet, PropertySet };
  QString name; // lowercase
  QString display;
  Kind kind = Sub;
  bool isFunction = false; // has a result under its name (Function, Property Get)
  bool isPublic = true;    // of a class member
  bool isDefault = false;
  std::vector<Param> params;
  StmtList body;
  // Names its Dim statements declare: they are local from the first line of
  // the procedure on, also above the Dim.
  std::vector<QString> dimNames;
  int line = 0;
  bool explicitNames = false; // its text has Option Explicit
};

// A member variable of a class; with bounds a fixed array.
struct ClassField {
  QString name;
  bool isPublic = true;
  bool isArray = false;
  std::vector<ExprPtr> bounds;
};

// Class … End Class.
struct ClassDef {
  QString name; // lowercase
  QString display;
  std::vector<ClassField> fields;
  // Subs and Functions, and the three kinds of property procedures.
  std::unordered_map<QString, std::shared_ptr<Procedure>> methods, getters, letters, setters;
  QString defaultMember; // empty when the class has none
};

// The result of parsing one text: its procedures, classes and top-level
// statements.
struct Program {
  std::vector<std::shared_ptr<Procedure>> procedures;
  std::vector<std::shared_ptr<ClassDef>> classes;
  StmtList statements;
  // Names the top-level Dim statements declare: global from the first
  // statement of the text on.
  std::vector<QString> dimNames;
};

} // namespace tq::vbscript::ast
