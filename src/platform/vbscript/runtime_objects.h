#pragma once

#include "platform/vbscript/regexp.h"
#include "platform/vbscript/value.h"

#include <QHash>

namespace tq::vbscript {

// The objects CreateObject may make. Nothing else can be created: scripts
// come from templates, and the engine gives them no file, shell, process or
// network object.
Value createObject(const QString &progId);

// VBScript.RegExp.
class RegExpObject : public ScriptObject {
public:
  RegExpObject();
  QString typeName() const override { return QStringLiteral("IRegExp2"); }
  Value get(const QString &name, QVector<Value> &args) override;
  void set(const QString &name, QVector<Value> &args, const Value &value) override;
  bool hasMember(const QString &name) const override;

private:
  const RegExp &checked() const;
  RegExp re_;
};

// Scripting.Dictionary: keys in insertion order, text keys compared with
// or without case by CompareMode.
class DictionaryObject : public ScriptObject {
public:
  QString typeName() const override { return QStringLiteral("Dictionary"); }
  Value get(const QString &name, QVector<Value> &args) override;
  void set(const QString &name, QVector<Value> &args, const Value &value) override;
  bool enumerate(std::vector<Value> *items) override;
  // Forgets every key and item (RemoveAll).
  void clear();

private:
  QString keyOf(const Value &key) const;
  int find(const Value &key) const;
  // Adds the key with its item unless it is there; *at: the key's place.
  bool insert(const Value &key, const Value &item, int *at = nullptr);
  void reindex();

  static constexpr qint64 kNewEntrySteps = 20;

  std::vector<Value> keys_;
  std::vector<Value> items_;
  QHash<QString, int> index_;
  bool textCompare_ = false;
};

} // namespace tq::vbscript
