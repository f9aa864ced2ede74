#pragma once

#include "platform/workbook/workbook.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace tq::workbook {

// OLE2 compound files ("structured storage"), as far as workbooks need
// them: one stream out of a file, one stream into a new file.
class CompoundFile {
public:
  // Finds the first of names among the streams at the top of the open
  // file and returns its bytes, reading only its sectors and the tables
  // that lead to them. Every sector number, chain and size is checked
  // against the file, so a damaged file gives an error, never a read
  // outside it.
  static Error readStream(QFile &file, const QStringList &names, QByteArray &stream,
                          QString *foundName = nullptr);

  // A new compound file holding one stream (libgsf's OLE2 writer), in
  // memory or written into an open file from its start.
  static Error build(const QByteArray &stream, const QString &name, QByteArray &file);
  static Error build(const QByteArray &stream, const QString &name, int fd);

  // The OLE2 writer's library, opened on the first workbook written.
  static constexpr char kLibrary[] = "libgsf-1.so.114";
};

} // namespace tq::workbook
