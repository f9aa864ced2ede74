/*
 * Tests how Settings loads from and saves to an INI file, and how SmallFile bounds what it reads.
 * The Settings tests go from a missing file, through one that sets a few keys, to a saved copy
 * loaded again. HostileFiles builds paths that block, never end or are huge; one test hands them
 * to SmallFile directly, another to Settings, and both check the elapsed time.
 */
#include "platform/ui/settings.h"
#include "platform/ui/small_file.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tq {
namespace {

TEST(Settings, MissingFileGivesDefaults) {
  test::TempFolder dir;
  const Settings s = Settings::load(dir.file("Settings.ini"));
  EXPECT_EQ(s.accountSetPassword, QStringLiteral("46093827c"));
  EXPECT_EQ(s.exportPassword, QStringLiteral("46093827c"));
  EXPECT_EQ(s.barcodeEncoding, QStringLiteral("GB18030"));
  EXPECT_FALSE(s.homePage.isEmpty());
  EXPECT_FALSE(s.templateService.isEmpty());
  EXPECT_FALSE(s.calculatorCommand().isEmpty());
}

TEST(Settings, FileOverridesWhatItHolds) {
  test::TempFolder dir;
  // The calculator text is escaped twice: the file holds "\"my calc\" --mode \"a b\"", the INI
  // value becomes "my calc" --mode "a b", and splitting that gives three arguments with the quoted
  // spaces kept.
  const QString path =
      dir.write("Settings.ini", "[Security]\nExportPassword=导出\n"
                                "[Programs]\nCalculator=\"\\\"my calc\\\" --mode \\\"a b\\\"\"\n"
                                "[Web]\nHomePage=https://example.com/\n");
  const Settings s = Settings::load(path);
  EXPECT_EQ(s.exportPassword, QStringLiteral("导出"));
  EXPECT_EQ(s.accountSetPassword, QStringLiteral("46093827c")); // not in the file
  EXPECT_EQ(s.homePage, QStringLiteral("https://example.com/"));
  EXPECT_EQ(s.calculatorCommand(),
            (QStringList{QStringLiteral("my calc"), QStringLiteral("--mode"), QStringLiteral("a b")}));
}

TEST(Settings, SaveAndLoadAgain) {
  test::TempFolder dir;
  Settings s;
  s.accountSetPassword = QStringLiteral("新密码");
  s.barcodeEncoding = QStringLiteral("UTF-8");
  ASSERT_TRUE(s.save(dir.file("Settings.ini")));
  const Settings back = Settings::load(dir.file("Settings.ini"));
  EXPECT_EQ(back.accountSetPassword, QStringLiteral("新密码"));
  EXPECT_EQ(back.barcodeEncoding, QStringLiteral("UTF-8"));
  EXPECT_EQ(back.exportPassword, s.exportPassword);
}

// Files where a settings file should be: a FIFO, an endless device behind a
// symlink, a folder and a file far beyond the limit, each read at once.
struct HostileFiles {
  // Must stay the first member: the initialisers below call dir, and members are initialised in
  // declaration order.
  test::TempFolder dir;
  QString fifo = dir.file("fifo.ini");
  QString zero = dir.file("zero.ini");
  QString folder = dir.path();
  QString huge = dir.file("huge.ini");
  HostileFiles() {
    // Opening a FIFO for reading normally blocks until a writer appears, and no writer is ever
    // started here.
    EXPECT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    QFile f(huge);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Web]\nHomePage=x");
    // The cast to qint64 comes before the shift because 3 << 30 does not fit a 32-bit int.
    EXPECT_TRUE(f.resize(qint64(3) << 30)); // sparse: 3 GB of zeros without a newline
  }
};

TEST(SmallFile, ReadsOnlyRegularFilesAndNoMoreThanAsked) {
  HostileFiles h;
  QElapsedTimer clock;
  clock.start();
  for (const QString &path : {h.fifo, h.zero, h.folder, h.dir.file("missing.ini")}) {
    EXPECT_FALSE(SmallFile::readHead(path, 100)) << path.toStdString();
    EXPECT_FALSE(SmallFile::readWhole(path, 100)) << path.toStdString();
  }
  EXPECT_EQ(SmallFile::readHead(h.huge, 5), QByteArray("[Web]"));
  EXPECT_FALSE(SmallFile::readWhole(h.huge, 1 << 20));
  const QString link = h.dir.file("link.ini");
  QFile::link(h.dir.write("real.ini", "abc"), link); // a symlink to a regular file is fine
  EXPECT_EQ(SmallFile::readWhole(link, 3), QByteArray("abc"));
  // Three bytes pass a limit of 3; a limit of 2 gives no result rather than the first two bytes.
  EXPECT_FALSE(SmallFile::readWhole(link, 2));
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(Settings, AFileThatIsNoSmallRegularFileGivesDefaultsAndIsNotRewritten) {
  HostileFiles h;
  QElapsedTimer clock;
  clock.start();
  for (const QString &path : {h.fifo, h.zero, h.huge}) {
    // The huge file starts with HomePage=x, so equality with the default shows that nothing was
    // taken from its head.
    EXPECT_EQ(Settings::load(path).homePage, Settings().homePage) << path.toStdString();
    EXPECT_FALSE(Settings().save(path)) << path.toStdString();
  }
  EXPECT_LT(clock.elapsed(), 2000);
}

} // namespace
} // namespace tq
