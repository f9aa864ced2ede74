#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tq::test {

// Writes RAR 4 archives with stored (uncompressed) entries, enough for
// tests to hand the program archives as the template service sends them,
// and hostile ones: links, folders, encrypted entries, names with "..".
class Rar4Writer {
public:
  enum class Kind { File, Folder, Symlink };
  struct Entry {
    QString name;
    QByteArray data; // a link's target for Symlink
    Kind kind = Kind::File;
    bool encrypted = false;
  };

  Rar4Writer &add(const Entry &entry);
  Rar4Writer &addFile(const QString &name, const QByteArray &data) { return add({name, data}); }
  QByteArray bytes() const;

  // The bytes a stored archive adds around its entries' data: its fixed
  // blocks and one file header per entry with a name of nameBytes bytes.
  static int overhead(const QList<int> &nameBytes);

  static quint32 crc32(const QByteArray &bytes);

private:
  QList<Entry> entries_;
};

} // namespace tq::test
