#pragma once

#include <QString>

namespace tq::bill {

// What the bill window sees of the query window while both are open: the
// query window registers itself here while it is loaded. The bill window
// asks it which template's records it shows and in which mode.
class QueryWindowLink {
public:
  virtual ~QueryWindowLink();
  // The caption form (mode, " - ", template name).
  virtual QString caption() const = 0;
  // The mode ("票据查询", "票据管理", ...) and template; a link that knows
  // only its caption answers from that.
  virtual QString mode() const { return modeOf(caption()); }
  virtual QString templateName() const { return templateOf(caption()); }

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
