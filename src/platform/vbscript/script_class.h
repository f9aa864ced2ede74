#pragma once

#include "platform/vbscript/ast.h"

#include <QSet>

#include <unordered_map>

namespace tq::vbscript {

class Interpreter;

// An object of a class the script defines (New Name). Code of the class
// reaches every member; code outside it only the public ones. Its
// Class_Terminate runs when the last reference goes, unless the engine has
// ended by then.
class ClassInstance : public ScriptObject {
public:
  // A fresh object with Empty members (fixed arrays are made by the
  // interpreter, which also runs Class_Initialize).
  static std::shared_ptr<ClassInstance> create(Interpreter &in, std::weak_ptr<int> alive,
                                               std::shared_ptr<const ast::ClassDef> cls);

  QString typeName() const override { return cls_->display; }
  Value get(const QString &name, QVector<Value> &args) override;
  void set(const QString &name, QVector<Value> &args, const Value &value) override;

  const ast::ClassDef &cls() const { return *cls_; }
  // The method or property read that code running now may call by this
  // name, or null (for calls that bind arguments by reference).
  const ast::Procedure *callable(const QString &name) const;
  // A member variable by lowercase name, public or not; null when none.
  Value *field(const QString &name);
  // Empties the member variables: the engine's end breaks cycles so.
  void clearFields();

private:
  struct Deleter {
    void operator()(ClassInstance *p) const;
  };
  ClassInstance(Interpreter &in, std::weak_ptr<int> alive, std::shared_ptr<const ast::ClassDef> cls);
  static void finish(ClassInstance *p);
  bool visible(bool isPublic) const;
  Value callMember(const ast::Procedure &proc, QVector<Value> &args);
  const ast::Procedure *find(const std::unordered_map<QString, std::shared_ptr<ast::Procedure>> &table,
                             const QString &name) const;

  Interpreter &in_;
  std::weak_ptr<int> alive_;
  std::shared_ptr<const ast::ClassDef> cls_;
  std::unordered_map<QString, Value> fields_;
  QSet<QString> publicFields_;
  bool terminated_ = false;
};

} // namespace tq::vbscript
