#pragma once

#include <QString>

namespace tq::query {

// The six ways the query window lists records, named by the request's mode.
enum class QueryMode {
  None,          // a caption that names no mode: the window lists nothing
  Query,         // "票据查询": the template's record table
  Batch,         // "批量套打": the template's batch-printing table
  Manage,        // "票据管理": the record table with the bill statuses
  SingleSummary, // "单票汇总": a summary over one template
  LinkedQuery,   // "多票联查": a query across templates
  LinkedSummary, // "多票汇总": a summary of a linked query
};

// The mode a mode text names ("票据查询", ...); None for any other text.
QueryMode queryModeNamed(const QString &mode);
// The same from the system's caption form, for callers that only hold that:
// the mode is the caption's first four characters; the template name the
// caption from its eighth character on (mode, " - ", name).
QueryMode queryModeOf(const QString &caption);
QString templateOfCaption(const QString &caption);
QString modeText(QueryMode mode);

// The modes that list a template's record table (filter, tree and sort apply).
inline bool listsTable(QueryMode m) {
  return m == QueryMode::Query || m == QueryMode::Batch || m == QueryMode::Manage;
}
// The modes that show a summary or linked query handed over in MySum.
inline bool showsSum(QueryMode m) {
  return m == QueryMode::SingleSummary || m == QueryMode::LinkedQuery || m == QueryMode::LinkedSummary;
}

} // namespace tq::query
