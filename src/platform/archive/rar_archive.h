#pragma once

#include <QString>

namespace tq {

// Reads the one template file that a downloaded RAR archive carries, in
// place of the UnRAR library. The names inside the archive come from the
// internet: none is ever used as a path. The one regular entry whose name
// ends in the wanted suffix is copied to a destination the caller names;
// folders and links are passed over, and an archive with an encrypted entry,
// an entry that climbs out of its folder, or an entry above the size cap is
// refused whole.
class RarArchive {
public:
  enum class Status {
    Ok,
    OutOfMemory,   // no memory for the archive
    HeaderMissing, // the archive's first header cannot be read
    NotRar,        // not a RAR archive
    CannotOpen,    // the file cannot be opened
    Damaged,       // an entry's header or data is damaged
    NoEntry,       // no regular entry with the wanted suffix
    Encrypted,     // an entry is encrypted (no password is ever given)
    UnsafeName,    // an entry's name is absolute or holds ".."
    TooLarge,      // the entry is larger than the cap
    WriteFailed,   // the destination cannot be written
    NoLibrary,     // the archive library cannot be loaded, or lacks functions
  };

  // The archive library, opened on the first archive.
  static constexpr char kLibrary[] = "libarchive.so.13";

  // The largest template file taken from an archive.
  static constexpr qint64 kDefaultSizeCap = 64 * 1024 * 1024;

  // Copies the first regular entry of archivePath whose name ends in
  // suffix (letter case not counting) to destination, replacing it. On a
  // failure the destination does not exist.
  static Status extractEntry(const QString &archivePath, const QString &suffix, const QString &destination,
                             qint64 sizeCap = kDefaultSizeCap);

  // Whether a name, as an archive states it, is absolute or climbs out of
  // its folder ("..", with either kind of slash).
  static bool isUnsafeName(const QString &name);

private:
  static Status extract(const QString &archivePath, const QString &suffix, const QString &destination,
                        qint64 sizeCap);
};

} // namespace tq
