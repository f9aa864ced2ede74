#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::bill {

// The association schemes of one source template as the scheme editor
// reads and writes them: which templates are associated with it and which
// source element goes into which target element. Elements are stored by
// their 模板明细ID and shown by name.
class AssociationScheme {
public:
  using Pair = QPair<QString, QString>; // source element, target element (names; may be empty)

  AssociationScheme(db::Database &db, const QString &source) : db_(db), source_(source) {}

  QString source() const { return source_; }
  // The associated templates that have a scheme, first written first.
  QStringList associated() const;
  // Every other template, ascending by name.
  QStringList otherTemplates() const;
  bool templateExists(const QString &name) const;
  // The names of a template's elements that can be paired (no lines,
  // rectangles or buttons), ascending.
  QStringList elementNames(const QString &templateName) const;
  // The pairs of the scheme for a target; a name that no longer resolves
  // is empty.
  QList<Pair> pairs(const QString &target) const;

  // A filled pair whose one side is a picture and the other not.
  bool kindsMismatch(const QString &target, const QList<Pair> &pairs) const;
  // Replaces the whole scheme for a target by the filled pairs, in one
  // transaction: the old pairs stay when the new ones cannot be written.
  // Pairs whose names no longer resolve are skipped.
  bool replace(const QString &target, const QList<Pair> &pairs);
  bool remove(const QString &target);
  QString lastError() const { return error_; }

private:
  QString kindOf(const QString &templateName, const QString &element) const;
  qint64 idOf(const QString &templateName, const QString &element) const;

  db::Database &db_;
  QString source_;
  QString error_;
};

} // namespace tq::bill
