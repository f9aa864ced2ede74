#pragma once

#include <QString>

#include <optional>

namespace tq::db {

class Database;

// Stands equal while what one connection reads from its file stands
// unchanged. Any change the connection makes (rows, schema), any commit by
// another connection or program to the file it holds, and another
// connection (another file, the same file opened again) all make it differ.
struct ContentStamp {
  QString connection;       // unique to one opening of a file
  qint64 othersVersion = 0; // moves with commits by other connections
  unsigned fileVersion = 0; // moves with every change to the main file
  qint64 ownChanges = 0;    // rows this connection changed anywhere
  bool operator==(const ContentStamp &) const = default;
};

// nullopt when the connection is closed or cannot say.
std::optional<ContentStamp> contentStamp(Database &db);

} // namespace tq::db
