/*
 * Holds one shared pointer to the registered link; a dying link clears it only when it still
 * points to that link.
 */
#include "bill/query_window_link.h"

namespace tq::bill {

static QueryWindowLink *g_current = nullptr;

QueryWindowLink::~QueryWindowLink() {
  clear(this);
}

QueryWindowLink *QueryWindowLink::current() {
  return g_current;
}

void QueryWindowLink::setCurrent(QueryWindowLink *link) {
  g_current = link;
}

void QueryWindowLink::clear(QueryWindowLink *link) {
  if (g_current == link)
    g_current = nullptr;
}

} // namespace tq::bill
