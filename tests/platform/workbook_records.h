#pragma once

// Workbooks made record by record, for what our writer never writes.
#include "platform/workbook/compound_file.h"
#include "support/temp_folder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace tq::workbook::records {

struct Rec {
  quint16 type;
  QByteArray data;
};

inline QByteArray le(std::initializer_list<int> words16) {
  QByteArray b;
  for (int w : words16) {
    b.append(char(w & 0xFF));
    b.append(char((w >> 8) & 0xFF));
  }
  return b;
}
inline QByteArray le32(quint32 v) {
  return le({int(v & 0xFFFF), int(v >> 16)});
}
inline QByteArray le64(double v) {
  QByteArray b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}

// Globals, then one sheet whose entry (the record of type 0x0085) gets the
// sheet's stream position plus shift.
inline QByteArray recordStream(const std::vector<Rec> &globals, const std::vector<Rec> &sheet,
                               int shift = 0) {
  QByteArray g, sh;
  qsizetype entry = -1;
  for (const Rec &r : globals) {
    g += le({r.type, int(r.data.size())});
    if (r.type == 0x0085)
      entry = g.size();
    g += r.data;
  }
  for (const Rec &r : sheet)
    sh += le({r.type, int(r.data.size())}) + r.data;
  if (entry >= 0)
    g.replace(entry, 4, le32(quint32(g.size() + shift)));
  return g + sh;
}

inline QString writeCompound(const tq::test::TempFolder &folder, const QByteArray &stream,
                             const QString &name) {
  QByteArray file;
  EXPECT_FALSE(CompoundFile::build(stream, name, file));
  return folder.write(QStringLiteral("records.xls"), file);
}

} // namespace tq::workbook::records
