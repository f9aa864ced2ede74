/*
 * Runs the objects of classes a script defines: it resolves reads, writes and calls by member
 * name, and it controls how such an object dies. Reads and writes try the member variables first
 * and then the property and method tables of the class, with private members hidden unless the
 * object itself is the current one. Procedures run through the interpreter, which is held by plain
 * reference, so entry points test alive_ before relying on it. Objects are freed through a queue
 * per thread, and Class_Terminate runs from there.
 */
#include "platform/vbscript/script_class.h"

#include "platform/vbscript/interpreter.h"

namespace tq::vbscript {

using namespace ast;

namespace {
// Objects whose last reference went while another one was being freed:
// they are freed one after the other instead of inside each other, so
// that a long chain of objects cannot exhaust the stack.
thread_local std::vector<ClassInstance *> tPending;
// True while the outermost deleter on this thread empties the queue; deleters called meanwhile
// only add to it.
thread_local bool tDraining = false;
} // namespace

std::shared_ptr<ClassInstance> ClassInstance::create(Interpreter &in, std::weak_ptr<int> alive,
                                                     std::shared_ptr<const ClassDef> cls) {
  return std::shared_ptr<ClassInstance>(new ClassInstance(in, std::move(alive), std::move(cls)), Deleter());
}

ClassInstance::ClassInstance(Interpreter &in, std::weak_ptr<int> alive, std::shared_ptr<const ClassDef> cls)
    : in_(in), alive_(std::move(alive)), cls_(std::move(cls)) {
  for (const ClassField &f : cls_->fields) {
    fields_.try_emplace(f.name);
    if (f.isPublic)
      publicFields_.insert(f.name);
  }
}

// If A holds the last reference to B, and B to C, deleting A queues B, and B is deleted only after
// A's destructor has returned. The stack depth therefore stays the same for any length of chain.
void ClassInstance::Deleter::operator()(ClassInstance *p) const {
  tPending.push_back(p);
  if (tDraining)
    return;
  tDraining = true;
  while (!tPending.empty()) {
    ClassInstance *next = tPending.back();
    tPending.pop_back();
    finish(next);
  }
  tDraining = false;
}

void ClassInstance::finish(ClassInstance *p) {
  const auto term = p->cls_->methods.find(QStringLiteral("class_terminate"));
  if (p->terminated_ || term == p->cls_->methods.end() || p->alive_.expired()) {
    delete p;
    return;
  }
  // Class_Terminate sees the object as Me: it lives again for that call,
  // and is freed when this reference (or one the call kept) goes.
  p->terminated_ = true;
  // When this reference goes, the deleter queues p a second time; terminated_ is set by then, so
  // that pass deletes it and Class_Terminate cannot run twice.
  std::shared_ptr<ClassInstance> revived(p, Deleter());
  try {
    QVector<Value> none;
    p->in_.callMember(Value(std::static_pointer_cast<ScriptObject>(revived)), *term->second, none);
  } catch (...) {
    // An error in Class_Terminate ends it quietly, as in VBScript.
  }
}

bool ClassInstance::visible(bool isPublic) const {
  return isPublic || in_.currentSelf() == this;
}

// A procedure that is hidden from the running code gives null, just like one that does not exist.
const Procedure *ClassInstance::find(const std::unordered_map<QString, std::shared_ptr<Procedure>> &table,
                                     const QString &name) const {
  const auto it = table.find(name);
  return it != table.end() && visible(it->second->isPublic) ? it->second.get() : nullptr;
}

Value ClassInstance::callMember(const Procedure &proc, QVector<Value> &args) {
  return in_.callMember(Value(shared_from_this()), proc, args);
}

const Procedure *ClassInstance::callable(const QString &name) const {
  if (const Procedure *p = find(cls_->methods, name))
    return p;
  return find(cls_->getters, name);
}

Value *ClassInstance::field(const QString &name) {
  const auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &it->second;
}

void ClassInstance::clearFields() {
  // The values are moved out first because freeing them may run script code that reaches this
  // object; it then finds an empty map, not one half cleared.
  std::unordered_map<QString, Value> old;
  old.swap(fields_);
  old.clear();
}

Value ClassInstance::get(const QString &nameIn, QVector<Value> &args) {
  if (alive_.expired())
    raise(kErrObjectNotSet);
  const QString &name = nameIn.isEmpty() ? cls_->defaultMember : nameIn;
  if (name.isEmpty())
    raise(kErrNoMember);
  if (Value *f = field(name); f && visible(publicFields_.contains(name))) {
    // A copy, so that the object stays alive even if the call below assigns this field anew.
    const Value v = *f;
    if (args.isEmpty())
      return v;
    if (v.isArray())
      return v.array()->at(args);
    if (v.isObject() && v.object())
      return v.object()->get(QString(), args);
    raise(kErrTypeMismatch);
  }
  if (const Procedure *p = find(cls_->getters, name))
    return callMember(*p, args);
  if (const Procedure *p = find(cls_->methods, name))
    return callMember(*p, args);
  raise(kErrNoMember);
}

void ClassInstance::set(const QString &nameIn, QVector<Value> &args, const Value &value) {
  if (alive_.expired())
    raise(kErrObjectNotSet);
  const QString &name = nameIn.isEmpty() ? cls_->defaultMember : nameIn;
  if (name.isEmpty())
    raise(kErrNoMember);
  if (Value *f = field(name); f && visible(publicFields_.contains(name))) {
    if (args.isEmpty()) {
      *f = value.isArray() ? value.copied() : value;
      return;
    }
    if (f->isArray()) {
      // Holds the array during the write: the element replaced may be the last reference to an
      // object whose Class_Terminate assigns this field.
      std::shared_ptr<ArrayData> keep = f->array();
      keep->at(args) = value;
      return;
    }
    if (f->isObject() && f->object()) {
      const Value obj = *f;
      obj.object()->set(QString(), args, value);
      return;
    }
    raise(kErrTypeMismatch);
  }
  // An object goes to Property Set, any other value to Property Let.
  const Procedure *p = value.isObject() ? find(cls_->setters, name) : find(cls_->letters, name);
  if (!p) {
    // The name exists but cannot take this value, as with a property that has only a Get, or an
    // object given to one that has only a Let.
    if (find(cls_->getters, name) || find(cls_->letters, name) || find(cls_->setters, name))
      raise(kErrWrongArgs); // VBScript's "invalid property assignment"
    raise(kErrNoMember);
  }
  // The new value goes last: x.p(1) = 5 calls the procedure with 1 and 5. The caller's own list
  // stays unchanged.
  QVector<Value> all = args;
  all.push_back(value);
  callMember(*p, all);
}

} // namespace tq::vbscript
