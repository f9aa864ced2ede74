#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::data {

// A right that a command checks and that is also a group of the rights
// editor's tree (票据查询, 票据设计, 资料表), with the rights of the group.
struct RightGroup {
  QString column;
  QStringList rights;
};
const QList<RightGroup> &rightGroups();

// Gives every user's group columns the value the rights editor writes: 0
// when every right of the group is 0, otherwise -1, so that a user the tree
// shows wholly unticked in a group is refused the group's command too. Only
// rows whose group columns say otherwise are written; columns the account
// set lacks are passed over. False (reason in *error) when the rows cannot
// be read or written.
bool alignGroupRights(db::Database &db, QString *error);

} // namespace tq::data
