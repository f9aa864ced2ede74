/*
 * Answers a bill window's repeated template reads from function-local caches that last until the
 * program ends, looked up by template name; the loader is passed along so that the read itself can
 * be repeated.
 */
#include "bill/kept_reads.h"

#include "bill/links/associated_bills.h"
#include "data/kept_by_stamp.h"

namespace tq::bill::kept {

std::optional<data::TemplateHeader> header(db::Database &db, const QString &templateName) {
  static data::KeptByStamp<data::TemplateHeader> kept;
  return kept.read(db, templateName, [&] { return data::TemplateHeader::load(db, templateName); });
}

std::optional<QStringList> associatedTemplates(db::Database &db, const QString &source) {
  static data::KeptByStamp<QStringList> kept;
  return kept.read(db, source, [&] { return AssociatedBills::readAssociatedTemplates(db, source); });
}

} // namespace tq::bill::kept
