#pragma once

#include <QMetaType>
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

// The stamp for something read to be kept by: nullopt inside a transaction
// of the connection's own, whose changes (a schema change among them) move
// no stamp before they are committed, so that nothing read there is kept.
std::optional<ContentStamp> keepingStamp(Database &db);

// One stretch of reads that make up one answer, such as a window opening:
// while it stands on this thread, the stamps of its connection ask the file
// what others committed only once, at the first stamp taken in it, and take
// that as the file's state for the rest of the stretch. What the connection
// itself changes meanwhile still moves them at once; what others commit
// meanwhile is seen by the first stamp after the stretch (or in the next
// one). A stretch begun inside another asks the file afresh, and so does
// every stamp taken in an event loop run inside the stretch (a message box,
// a dialog): the clerk's time passes there, and others may commit.
class ContentStampSpan {
public:
  explicit ContentStampSpan(Database &db);
  ~ContentStampSpan();
  ContentStampSpan(const ContentStampSpan &) = delete;
  ContentStampSpan &operator=(const ContentStampSpan &) = delete;

private:
  friend std::optional<ContentStamp> contentStamp(Database &db);
  Database *db_;
  ContentStampSpan *outer_;
  int loopLevel_;                       // of this thread's event loops when it began
  QString connection_;                  // the opening of the file it was asked on
  std::optional<qint64> othersVersion_; // as the file said at the first stamp
};

} // namespace tq::db

Q_DECLARE_METATYPE(tq::db::ContentStamp)
