// The PDF printer on a disk that fills up: a job whose file the disk cut
// short is told as failed and never takes the old file's place.
#include "platform/db/file_error.h"
#include "platform/printing/pdf_printer.h"
#include "platform/printing/printers.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace tq {
namespace {

const QByteArray kOld = QByteArrayLiteral("%PDF-1.4 the old file, whole\n%%EOF\n");

// A job of pages that do not compress: each a picture of noise. The reason
// the job ended with (empty: it is whole and in place).
QString printNoise(const QString &path, int pages) {
  printing::PrintSetup setup;
  setup.paper = QPageSize(QPageSize::A4); // fractions of a point: the boxes are put right at the end
  printing::PdfFilePrinter printer(setup, path, QStringLiteral("票据"));
  QPainter painter(&printer);
  if (!painter.isActive())
    return QStringLiteral("<no painter>");
  QRandomGenerator noise(17);
  for (int p = 0; p < pages; ++p) {
    if (p > 0)
      printer.newPage();
    QImage picture(160, 160, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, noise.generate() | 0xff000000u);
    painter.drawImage(QRectF(200, 200, 2000, 2000), picture);
    painter.drawText(QPointF(200, 2600), QStringLiteral("第 %1 页").arg(p + 1));
  }
  return printing::endPrintJob(painter, printer);
}

QStringList besides(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The disk fills while the job writes its pages, or only when the file is
// written again with its exact page size (room for the job once, not
// twice): told, the old file stays, nothing is left beside it. With room
// for both the job takes the old file's place.
TEST(PdfPrinterOnAFullDisk, AJobTheDiskCutShortIsToldAndTheOldFileStays) {
  constexpr int kPages = 12;
  qint64 job = 0;
  {
    test::TempFolder roomy;
    const QString path = roomy.file(QStringLiteral("票据.pdf"));
    ASSERT_EQ(printNoise(path, kPages), QString());
    job = QFileInfo(path).size();
    ASSERT_GT(job, 200 * 1024);
  }
  struct Case {
    const char *name;
    qint64 room; // beside the old file
    bool whole;
  };
  const Case cases[] = {
      {"the pages", job / 2, false},
      {"the exact page size", job + job / 2, false},
      {"room for both", 3 * job, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 size = ((kOld.size() + c.room) / 4096 + 2) * 4096;
    test::SmallDisk disk(size);
    if (!disk.wholeDisk() && c.room > job)
      continue; // a file-size limit bounds each file, never two together
    const QString path = disk.file(QStringLiteral("票据.pdf"));
    {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      ASSERT_EQ(old.write(kOld), kOld.size());
    }
    QString reason;
    {
      const test::SmallDisk::FileSizeLimit limit(disk);
      reason = printNoise(path, kPages);
    }
    if (c.whole) {
      EXPECT_EQ(reason, QString());
      EXPECT_TRUE(printing::isWholePdf(path));
      EXPECT_GE(QFileInfo(path).size(), job);
    } else {
      EXPECT_TRUE(reason.contains(QStringLiteral("没有完整写入"))) << reason.toStdString();
      EXPECT_EQ(test::fileBytes(path), kOld);
    }
    EXPECT_EQ(besides(disk.path()), QStringList{QStringLiteral("票据.pdf")});
  }
}

// A folder that takes no file (a read-only disk; for a user other than
// root, a folder without the right to write): the job is refused before
// it begins, naming the clerk's file and the true cause, never a full disk;
// the old file stays and nothing is left beside it.
TEST(PdfPrinterOnAFullDisk, AFolderThatTakesNoFileIsToldWithTheClerksFile) {
  test::SmallDisk disk(1 << 20);
  const QString path = disk.file(QStringLiteral("票据.pdf"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.write(kOld), kOld.size());
  }
  int cause = 0;
  if (disk.wholeDisk()) {
    ASSERT_TRUE(disk.makeReadOnly());
    cause = EROFS;
  } else if (::geteuid() != 0) {
    ASSERT_TRUE(QFile::setPermissions(disk.path(), QFile::ReadOwner | QFile::ExeOwner));
    cause = EACCES;
  } else {
    GTEST_SKIP() << "a folder root cannot write needs a disk of its own";
  }
  const QString told =
      db::cannotWriteText(path, cause) + QStringLiteral("，原有的文件没有改动，请另选文件名后重新打印");
  {
    printing::PdfFilePrinter printer(printing::PrintSetup{}, path, QStringLiteral("票据"));
    EXPECT_EQ(printing::jobRefusal(printer), told);
    QPainter painter;
    EXPECT_FALSE(painter.begin(&printer));
    EXPECT_EQ(printing::endPrintJob(painter, printer), told);
  }
  EXPECT_TRUE(told.contains(QStringLiteral("票据.pdf")));
  EXPECT_FALSE(told.contains(QStringLiteral("磁盘可能已满")));
  EXPECT_EQ(test::fileBytes(path), kOld);
  EXPECT_EQ(besides(disk.path()), QStringList{QStringLiteral("票据.pdf")});
  QFile::setPermissions(disk.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// A file is whole only with its end: a PDF cut anywhere near its end, even
// just before the last line, is not.
TEST(PdfPrinterOnAFullDisk, OnlyAPdfWithItsWholeEndIsTakenForWhole) {
  test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("票据.pdf"));
  ASSERT_EQ(printNoise(path, 1), QString());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray whole = f.readAll();
  ASSERT_TRUE(printing::isWholePdf(path));
  const qsizetype eof = whole.lastIndexOf("%%EOF");
  ASSERT_GT(eof, 0);
  const struct {
    const char *what;
    QByteArray bytes;
  } cut[] = {
      {"without its last line", whole.left(eof)},
      {"in its last line", whole.left(eof + 2)},
      {"in the cross-reference offset", whole.left(whole.lastIndexOf("startxref") + 12)},
      {"half", whole.left(whole.size() / 2)},
  };
  for (const auto &c : cut) {
    const QString part = folder.write(QStringLiteral("cut.pdf"), c.bytes);
    EXPECT_FALSE(printing::isWholePdf(part)) << c.what;
  }
}

} // namespace
} // namespace tq
