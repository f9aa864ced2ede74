// What reading a workbook costs follows what the workbook holds, not the
// bounds it is checked against nor where its cells lie.
#include "platform/workbook/workbook_reader.h"
#include "platform/workbook/workbook_stream.h"
#include "support/sanitizer.h"
#include "support/temp_folder.h"
#include "workbook_records.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tq::workbook;
using namespace tq::workbook::records;

namespace {

// A BIFF8 workbook of one sheet holding the cells given.
QByteArray oneSheet(const std::vector<Rec> &cells) {
  const std::vector<Rec> globals{{0x0809, le({0x0600, 0x0005, 0, 0, 0, 0, 0, 0})},
                                 {0x0085, le32(0) + QByteArray("\x00\x00\x01\x00S", 5)},
                                 {0x000A, {}}};
  std::vector<Rec> sheet{{0x0809, le({0x0600, 0x0010, 0, 0, 0, 0, 0, 0})}};
  sheet.insert(sheet.end(), cells.begin(), cells.end());
  sheet.push_back({0x000A, {}});
  return recordStream(globals, sheet);
}

// The rows and columns the rebuilt sheet declares to freexl, which keeps
// a cell for each of them.
std::pair<quint32, int> declaredSize(const QByteArray &clean) {
  for (qsizetype at = 0; at + 4 <= clean.size();) {
    const int type = quint8(clean[at]) | quint8(clean[at + 1]) << 8;
    const int size = quint8(clean[at + 2]) | quint8(clean[at + 3]) << 8;
    if (type == 0x0200) {
      const char *d = clean.constData() + at + 4;
      const auto u16 = [d](int k) { return quint32(quint8(d[k]) | quint8(d[k + 1]) << 8); };
      return {u16(4) | u16(6) << 16, int(u16(10))};
    }
    at += 4 + size;
  }
  return {0, 0};
}

TEST(WorkbookCostTest, CellsFarApartCostWhatTheyHoldNotTheirRectangle) {
  // Two numbers at the far corners of nearly the whole cell area, a text
  // between them, and a row of 300 numbers.
  std::vector<Rec> cells{{0x0203, le({0, 0, 15}) + le64(1)},
                         {0x0204, le({7, 3, 15, 2}) + QByteArray("\x00"
                                                                 "ab",
                                                                 3)},
                         {0x0203, le({15000, 255, 15}) + le64(2)}};
  for (int c = 0; c < 256; ++c)
    cells.push_back({0x0203, le({9, c, 15}) + le64(c)});
  QByteArray clean;
  WorkbookStream::Layout layout;
  ASSERT_FALSE(WorkbookStream::rebuild(oneSheet(cells), clean, layout));
  EXPECT_EQ(declaredSize(clean), std::make_pair(quint32(2), 256)); // 258 numbers, packed
  ASSERT_EQ(layout.numbers.size(), 1u);
  EXPECT_EQ(layout.numbers[0].size(), 258u);
  EXPECT_EQ(layout.numbers[0].back(), quint32(15000) << 8 | 255);

  tq::test::TempFolder folder;
  const auto result =
      WorkbookReader::read(writeCompound(folder, oneSheet(cells), QStringLiteral("Workbook")));
  ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
  const Sheet &s = result.workbook.sheets.at(0);
  EXPECT_EQ(s.cell(0, 0), Cell::number(1));
  EXPECT_EQ(s.text(7, 3), QStringLiteral("ab"));
  EXPECT_EQ(s.cell(9, 200), Cell::number(200));
  EXPECT_EQ(s.cell(15000, 255), Cell::number(2));
  EXPECT_EQ(s.rowCount(), 15001);
}

TEST(WorkbookCostTest, ASmallWorkbookIsReadInLittleMoreMemoryThanItHolds) {
  if (tq::test::underAsan())
    GTEST_SKIP() << "no address-space limit beside the sanitizer's shadow";
  tq::test::TempFolder folder;
  const QString path = writeCompound(folder, oneSheet({{0x0203, le({0, 0, 15}) + le64(1)}}), "Workbook");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The address space this process has, and 64 MB more.
    QFile status(QStringLiteral("/proc/self/status"));
    long kib = 0;
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
          kib = line.mid(7).trimmed().split(' ').value(0).toLong();
    const rlim_t limit = rlim_t(kib + 64 * 1024) * 1024;
    const rlimit cap{limit, limit};
    if (kib == 0 || setrlimit(RLIMIT_AS, &cap) != 0)
      _exit(2);
    const auto r = WorkbookReader::read(path);
    _exit(r.ok() && r.workbook.sheets.at(0).cell(0, 0) == Cell::number(1) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
