#pragma once

#include <QString>

namespace tq::bill {

// What the bill window sees of the query window while both are open: the
// query window registers itself here while it is loaded. The bill window
// reads its caption (mode, " - ", template name) to learn which template's
// records it shows and in which mode.
class QueryWindowLink {
public:
  virtual ~QueryWindowLink();
  virtual QString caption() const = 0;

  // The query window that is loaded now; nullptr when none is.
  static QueryWindowLink *current();
  static void setCurrent(QueryWindowLink *link);
  // Clears the registration only when it is still this link's.
  static void clear(QueryWindowLink *link);

  // The mode of a caption (its first four characters) and its template name
  // (from character 8 on).
  static QString modeOf(const QString &caption) { return caption.left(4); }
  static QString templateOf(const QString &caption) { return caption.mid(7); }
};

} // namespace tq::bill
