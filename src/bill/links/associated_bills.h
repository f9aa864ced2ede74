#pragma once

#include "platform/controls/command_bars.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::bill {

class BillHost;

// Associated bills: a scheme of 关联方案 pairs elements of a source template
// with elements of an associated template. From a bill on the source the
// user opens a second bill on the associated template whose paired elements
// already hold the source values; a drop-down chosen from a data-table row
// brings the whole row along.
//
// The hand-over (rsnewdata) is a list of records, one per pair, each a map
// with the keys Name, and where set, Value, ID_Click and MImage.
class AssociatedBills {
public:
  static constexpr int kEntryId = 2201;

  // The associated templates of a source, in the order their schemes were
  // first written.
  static QStringList associatedTemplates(db::Database &db, const QString &source);
  // The same; nullopt when they cannot be read.
  static std::optional<QStringList> readAssociatedTemplates(db::Database &db, const QString &source);
  // Entries for the 生成票据 lists: each carries its template in its data,
  // so that a template named like a command never runs that command.
  static QList<CommandItem> menuEntries(const QStringList &templates);

  // The hand-over for a new bill on `target` from the live bill; nullopt
  // when a paired picture file is missing (the user has been told).
  static std::optional<QVariantList> handOver(BillHost &host, db::Database &db, const QString &target);

  // Fills a new bill's elements from the hand-over, record by record; a
  // later record overwrites what an earlier one set.
  static void fill(BillHost &host, db::Database &db, const QVariantList &records);

  static QString missingPictureText(const QString &element) {
    return QStringLiteral("\"%1\"图片路径出错，请检查！").arg(element);
  }
  static QString missingTemplateText(const QString &name) {
    return QStringLiteral("票据模板\"%1\"不存在！").arg(name);
  }
};

} // namespace tq::bill
