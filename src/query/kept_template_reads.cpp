#include "query/kept_template_reads.h"

#include "data/kept_by_stamp.h"
#include "platform/db/database.h"

#include <optional>

namespace tq::query::kept {

namespace {

TemplateReads readAll(db::Database &db, const QString &templateName, bool *ok) {
  TemplateReads r;
  bool read[4] = {};
  r.elements = GridLayoutBuilder::readElements(db, templateName, &read[0]);
  r.header = GridLayoutBuilder::readHeader(db, templateName, &read[1]);
  r.classification = QueryBuilder::classificationElements(db, templateName, &read[2]);
  r.sortRows = QueryBuilder::readSortRows(db, templateName, &read[3]);
  *ok = read[0] && read[1] && read[2] && read[3];
  return r;
}

} // namespace

TemplateReads templateReads(db::Database &db, const QString &templateName) {
  static data::KeptByStamp<TemplateReads> kept;
  bool ok = false;
  // A read that did not go through all of it is used as it came, as before,
  // and never kept as the template's.
  TemplateReads fresh;
  const std::optional<TemplateReads> got = kept.read(db, templateName, [&]() -> std::optional<TemplateReads> {
    fresh = readAll(db, templateName, &ok);
    if (!ok)
      return std::nullopt;
    return fresh;
  });
  return got ? *got : fresh;
}

} // namespace tq::query::kept
