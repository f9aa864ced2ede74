#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
class QWidget;

namespace tq {
class SComboBox;
}

namespace tq::db {
class Database;
}

namespace tq::bill {

class BillHost;

// Elements linked to a column of a user data table ([资料表_<table>]) and the
// groups they form: the elements of one template with equal 关联表名 and 分组.
// A drop-down list is filled from its table, and a choice or a picked row
// fills the whole group. Groups are read afresh from 模板明细表 every time,
// so changes made in the designer or the data-table window count at once.
class DataTableLinks {
public:
  static QString linkMissingText() { return QStringLiteral("关联数据表名或列名不存在,请检查！"); }
  static QString treeWithoutRootText() { return QStringLiteral("下拉框为树型结构,请设置根目录关联列名！"); }

  // Both settings name something ("<无>" and the empty text name nothing).
  static bool isLinked(const QVariant &table, const QVariant &column);
  // 资料总表 describes the column of the table.
  static bool isListed(db::Database &db, const QString &table, const QString &column);

  // One member of a group as 模板明细表 holds it.
  struct Member {
    QString name;   // 控件名称
    QString kind;   // M控件类型
    QString column; // 关联列名
  };
  // The group of a table and group name in a template, in element order;
  // `leaveOut` names an element left out of it.
  static QList<Member> group(db::Database &db, const QString &templateName, const QString &table,
                             const QVariant &groupName, const QString &leaveOut = QString());

  // Refills a drop-down list as it opens: from its data table (a flat list
  // or a two-level tree, narrowed to the typed text, sorted) or from its
  // fixed item lines.
  static void DropDownOpen(db::Database &db, SComboBox &combo);

  // After a choice with a data-table row's ID: fills the other members of
  // the element's group from that row. False when the item was a fixed
  // line (ID 0): nothing is filled and the element's code does not run.
  static bool DropDownClose(BillHost &host, db::Database &db, const QString &elementName, SComboBox &combo,
                            qint64 id);

  // The picture button: picks a row in the data-table window and fills the
  // whole group from it. False when the element's code must not run (a
  // fixed-line list, or a link the catalogue does not know).
  static bool DropDownPicClick(BillHost &host, db::Database &db, SComboBox &combo, QWidget *parent);

  // Writes one row's columns into the members that take a value; members
  // whose column the catalogue does not list for the table stay as they
  // are. A drop-down member gets the row's ID when setIdClick says so.
  static void fillMembers(BillHost &host, db::Database &db, const QString &table,
                          const QList<Member> &members, qint64 id, bool setIdClick);

  // Whether an element kind shows a value that a data-table column can hold.
  static bool holdsValue(const QString &kind);
};

} // namespace tq::bill
