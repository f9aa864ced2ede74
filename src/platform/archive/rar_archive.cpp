#include "platform/archive/rar_archive.h"

#include "platform/on_demand_library.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace tq {

namespace {

struct ArchiveCloser {
  void operator()(archive *a) const { archive_read_free(a); }
};

QString entryName(archive_entry *e) {
  if (const char *u = archive_entry_pathname_utf8(e))
    return QString::fromUtf8(u);
  if (const char *p = archive_entry_pathname(e))
    return QString::fromLocal8Bit(p);
  return {};
}

bool isRegularFile(archive_entry *e) {
  return archive_entry_filetype(e) == AE_IFREG && !archive_entry_hardlink(e) && !archive_entry_symlink(e);
}

// The current entry's data to the destination the caller chose, never to
// the entry's own name.
RarArchive::Status copyData(archive *a, const QString &destination, qint64 sizeCap) {
  using Status = RarArchive::Status;
  QFile out(destination);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return Status::WriteFailed;
  qint64 total = 0;
  char buffer[16384];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0)
      return Status::Damaged;
    total += n;
    if (total > sizeCap)
      return Status::TooLarge;
    if (out.write(buffer, n) != n)
      return Status::WriteFailed;
  }
  out.close();
  return out.error() == QFile::NoError ? Status::Ok : Status::WriteFailed;
}

} // namespace

bool RarArchive::isUnsafeName(const QString &name) {
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n[1] == QLatin1Char(':')))
    return true;
  const QStringList parts = n.split(QLatin1Char('/'));
  return parts.contains(QStringLiteral(".."));
}

RarArchive::Status RarArchive::extractEntry(const QString &archivePath, const QString &suffix,
                                            const QString &destination, qint64 sizeCap) {
  const Status status = extract(archivePath, suffix, destination, sizeCap);
  // A library of another build fails the calls it lacks as a damaged or
  // unknown archive would: it is the library that is told.
  if (status != Status::Ok && !platform::onDemandMissing(kLibrary).isEmpty()) {
    QFile::remove(destination);
    return Status::NoLibrary;
  }
  return status;
}

RarArchive::Status RarArchive::extract(const QString &archivePath, const QString &suffix,
                                       const QString &destination, qint64 sizeCap) {
  QFile::remove(destination);
  const QFileInfo info(archivePath);
  if (!info.isFile() || !info.isReadable())
    return Status::CannotOpen;

  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  if (!a)
    return platform::onDemandLoadable(kLibrary) ? Status::OutOfMemory : Status::NoLibrary;
  // RAR only: anything else is not what the service sends.
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  // Opening already reads far enough to know the format.
  if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 16384) != ARCHIVE_OK) {
    const int e = archive_errno(a.get());
    if (e == ENOMEM)
      return Status::OutOfMemory;
    // libarchive reports a format it does not know as EILSEQ on Linux.
    return e == EILSEQ ? Status::NotRar : Status::CannotOpen;
  }

  // Every header is read, also after the entry was taken: an archive that
  // holds a hostile or encrypted entry anywhere is refused whole.
  bool first = true;
  bool taken = false;
  Status status = Status::Ok;
  for (;;) {
    archive_entry *e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF)
      break;
    if (r < ARCHIVE_WARN) {
      if (archive_errno(a.get()) == ENOMEM)
        status = Status::OutOfMemory;
      else if (first)
        status = archive_format(a.get()) == 0 ? Status::NotRar : Status::HeaderMissing;
      else
        status = Status::Damaged;
      break;
    }
    first = false;
    const QString name = entryName(e);
    if (isUnsafeName(name)) {
      status = Status::UnsafeName;
      break;
    }
    if (archive_entry_is_encrypted(e)) {
      status = Status::Encrypted;
      break;
    }
    if (taken || !isRegularFile(e) || !name.endsWith(suffix, Qt::CaseInsensitive))
      continue;
    if (archive_entry_size_is_set(e) && archive_entry_size(e) > sizeCap) {
      status = Status::TooLarge;
      break;
    }
    status = copyData(a.get(), destination, sizeCap);
    if (status != Status::Ok)
      break;
    taken = true;
  }
  if (status == Status::Ok && !taken)
    status = Status::NoEntry;
  if (status != Status::Ok)
    QFile::remove(destination);
  return status;
}

} // namespace tq
