#pragma once

#include "query/grid_layout.h"
#include "query/query_builder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::query::kept {

// What each listing of a template reads of it besides its records: the
// elements and the template's row (the grid's columns, widths, frozen
// columns and row height), the classification elements and the saved sort.
struct TemplateReads {
  QList<ElementColumn> elements;
  LayoutHeader header;
  QStringList classification;
  QList<SortRow> sortRows;
};

// Read once and kept while what the connection reads stands unchanged
// (data/kept_by_stamp.h): a listing repeated with another filter reads them
// no more. The tables' columns are kept as data::keptColumnNames.
TemplateReads templateReads(db::Database &db, const QString &templateName);

} // namespace tq::query::kept
