/*
 * Holds the one registered query window state as a plain, unowned pointer and judges whether its
 * grid lists a template's bills. The destructor withdraws the state, so current() does not outlive
 * it.
 */
#include "data/query_window_state.h"

#include "data/names.h"

namespace tq::data {

namespace {
QueryWindowState *g_current = nullptr;
}

QueryWindowState::~QueryWindowState() {
  clear(this);
}

bool QueryWindowState::listsRecordsOf(const QString &name) const {
  const QString m = mode();
  // For "A" the table must be 票据查询_A, in any letter case; an empty name never matches.
  return !name.isEmpty() && templateName() == name &&
         (m == QStringLiteral("票据查询") || m == QStringLiteral("票据管理")) &&
         tableName().compare(tbl::QueryPrefix + name, Qt::CaseInsensitive) == 0;
}

QueryWindowState *QueryWindowState::current() {
  return g_current;
}

void QueryWindowState::setCurrent(QueryWindowState *state) {
  g_current = state;
}

void QueryWindowState::clear(QueryWindowState *state) {
  if (g_current == state)
    g_current = nullptr;
}

} // namespace tq::data
