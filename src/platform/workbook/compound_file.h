#pragma once

#include "platform/workbook/workbook.h"

#include <QByteArray>
#include <QStringList>

namespace tq::workbook {

// OLE2 compound files ("structured storage"), as far as workbooks need
// them: one stream out of a file, one stream into a new file.
class CompoundFile {
public:
  // Finds the first of names among the streams at the top of the file and
  // returns its bytes. Every sector number, chain and size is checked
  // against the file, so a damaged file gives an error, never a read
  // outside it.
  static Error readStream(const QByteArray &file, const QStringList &names, QByteArray &stream,
                          QString *foundName = nullptr);

  // A new compound file holding one stream (libgsf's OLE2 writer).
  static Error build(const QByteArray &stream, const QString &name, QByteArray &file);
};

} // namespace tq::workbook
