// Whole-file writes: the target is replaced only by a file whole on disk,
// and what writers killed midway left beside it goes at the next write.
#include "platform/db/file_error.h"
#include "platform/db/left_files.h"
#include "platform/workbook/workbook_writer.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

namespace tq {
namespace {

QStringList hiddenFiles(const QString &folder) {
  QStringList out;
  for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name.startsWith(QLatin1Char('.')))
      out << name;
  return out;
}

TEST(LeftFiles, AnExportRemovesWhatKilledExportsLeftAndLeavesNothingOfItsOwn) {
  test::TempFolder folder;
  const QString target = folder.file(QStringLiteral("导出.xls"));
  // As exports killed midway left them, with earlier versions' 8 hex digits
  // and with today's 32.
  folder.write(QStringLiteral(".导出.xls.0123abcd.tmp"), "cut");
  folder.write(QStringLiteral(".导出.xls.0123456789abcdef0123456789abcdef.tmp"), "cut");
  const QString kept = folder.write(QStringLiteral(".别的.xls.tmp"), "not ours");
  workbook::Workbook book;
  book.sheets.resize(1);
  ASSERT_FALSE(workbook::WorkbookWriter::write(book, target));
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(hiddenFiles(folder.path()), QStringList{QStringLiteral(".别的.xls.tmp")});
  EXPECT_TRUE(QFile::exists(kept));
}

TEST(LeftFiles, AWriteThatCannotBeMadeSaysWhyAndWhereInChinese) {
  test::TempFolder folder;
  const QString into = folder.file(QStringLiteral("没有的文件夹/导出.xls"));
  const db::WriteFailure failed = db::writeWholeFile(into, "x", 1);
  EXPECT_EQ(failed.err, ENOENT);
  EXPECT_EQ(failed.where, folder.file(QStringLiteral("没有的文件夹")));
  workbook::Workbook book;
  book.sheets.resize(1);
  const workbook::Error e = workbook::WorkbookWriter::write(book, into);
  EXPECT_EQ(e.message, QStringLiteral("“%1”不存在。").arg(folder.file(QStringLiteral("没有的文件夹"))));
}

} // namespace
} // namespace tq
