// The archive library, opened when a downloaded archive is first unpacked (it
// brings ACL, Nettle, bzip2 and XML with it). Should it be missing, no
// archive can be made, and the caller tells the clerk so.
#include <archive.h>
#include <archive_entry.h>

#include "platform/archive/rar_archive.h"
#include "platform/on_demand_library.h"

namespace {
// The name RarArchive also checks with onDemandMissing, so its NoLibrary status speaks of the
// library these calls go to.
constexpr const char *kArchive = tq::RarArchive::kLibrary;
} // namespace

extern "C" {

// On nullptr extract() asks onDemandLoadable whether to report NoLibrary or OutOfMemory.
struct archive *archive_read_new(void) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_new, nullptr);
}

// extract() ignores this result: a format left unregistered shows only once opening or reading
// fails.
int archive_read_support_format_rar(struct archive *a) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_support_format_rar, ARCHIVE_FATAL, a);
}

int archive_read_support_format_rar5(struct archive *a) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_support_format_rar5, ARCHIVE_FATAL, a);
}

int archive_read_open_filename(struct archive *a, const char *filename, size_t block_size) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_open_filename, ARCHIVE_FATAL, a, filename, block_size);
}

// ARCHIVE_FATAL lies below ARCHIVE_WARN and so ends the header loop as a failure; ARCHIVE_EOF
// would pass for an archive read to its end.
int archive_read_next_header(struct archive *a, struct archive_entry **entry) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_next_header, ARCHIVE_FATAL, a, entry);
}

// The fallback must be negative: copyData takes 0 as the end of the data and would report a
// cut-off file as Ok.
la_ssize_t archive_read_data(struct archive *a, void *buffer, size_t size) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_data, ARCHIVE_FATAL, a, buffer, size);
}

int archive_read_free(struct archive *a) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_read_free, ARCHIVE_FATAL, a);
}

// 0 is neither ENOMEM nor EILSEQ, so a failed open becomes CannotOpen.
int archive_errno(struct archive *a) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_errno, 0, a);
}

int archive_format(struct archive *a) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_format, 0, a);
}

// 0 is not AE_IFREG, so the entry is passed over.
__LA_MODE_T archive_entry_filetype(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_filetype, 0, e);
}

const char *archive_entry_hardlink(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_hardlink, nullptr, e);
}

const char *archive_entry_pathname(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_pathname, nullptr, e);
}

// nullptr sends entryName on to archive_entry_pathname, read in the local encoding.
const char *archive_entry_pathname_utf8(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_pathname_utf8, nullptr, e);
}

la_int64_t archive_entry_size(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_size, 0, e);
}

// 0 skips only the early size check; copyData still counts the bytes against the cap.
int archive_entry_size_is_set(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_size_is_set, 0, e);
}

const char *archive_entry_symlink(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_symlink, nullptr, e);
}

int archive_entry_is_encrypted(struct archive_entry *e) {
  TQ_ON_DEMAND_FORWARD(kArchive, archive_entry_is_encrypted, 0, e);
}

} // extern "C"
