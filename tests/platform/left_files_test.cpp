// Whole-file writes: the target is replaced only by a file whole on disk,
// and what writers killed midway left beside it goes at the next write.
#include "platform/db/file_error.h"
#include "platform/db/left_files.h"
#include "platform/printing/pdf_printer.h"
#include "platform/workbook/workbook_writer.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <functional>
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

// Every writer takes the name the clerk confirmed as it stands: a folder or
// a name too long for the disk is told as such, a name just short enough is
// written (its hidden file shortened), and a link there is replaced by the
// file, never written through to what it points at.
TEST(LeftFiles, EveryWriterTakesTheConfirmedNameAsItStands) {
  const struct Writer {
    const char *what;
    std::function<QString(const QString &)> write; // why it failed; empty when written
  } writers[] = {
      {"whole file (workbook, backup, export)",
       [](const QString &path) {
         const db::WriteFailure failed = db::writeWholeFile(path, "new", 3);
         return failed ? db::fileErrorText(failed.err, failed.where) : QString();
       }},
      {"PDF file",
       [](const QString &path) {
         printing::PdfFilePrinter printer(printing::PrintSetup{}, path, QStringLiteral("票据"));
         QPainter painter(&printer);
         painter.drawText(QPointF(100, 100), QStringLiteral("new"));
         painter.end();
         return printer.finish();
       }},
  };
  for (const Writer &w : writers) {
    SCOPED_TRACE(w.what);
    test::TempFolder folder;
    const QString other = folder.write(QStringLiteral("别的文件"), "kept");

    const QString dir = folder.file(QStringLiteral("目录.pdf"));
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(w.write(dir).startsWith(QStringLiteral("“%1”是一个文件夹").arg(dir)))
        << w.write(dir).toStdString();

    const QString tooLong = folder.file(QString(252, u'a') + QStringLiteral(".pdf")); // 256 bytes
    EXPECT_TRUE(w.write(tooLong).startsWith(QStringLiteral("“%1”的名字太长").arg(tooLong)))
        << w.write(tooLong).toStdString();

    const QString nearLimit = folder.file(QString(82, u'长') + QStringLiteral(".pdf")); // 250 bytes
    EXPECT_EQ(w.write(nearLimit).toStdString(), "");
    EXPECT_TRUE(QFileInfo(nearLimit).isFile());

    const QString link = folder.file(QStringLiteral("链接.pdf"));
    ASSERT_TRUE(QFile::link(other, link));
    EXPECT_EQ(w.write(link).toStdString(), "");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(link).isFile());
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("kept"));
    EXPECT_EQ(hiddenFiles(folder.path()), QStringList());
  }
}

} // namespace
} // namespace tq
