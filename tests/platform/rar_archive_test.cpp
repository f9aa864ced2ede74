// The downloaded template archive: one regular template entry copied to a
// fixed place, hostile archives refused whole.
#include "platform/archive/rar_archive.h"
#include "platform/on_demand_library.h"
#include "platform/workbook/compound_file.h"
#include "support/rar4_writer.h"
#include "support/temp_folder.h"

#include <QFile>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace tq {
namespace {

using test::Rar4Writer;
using Status = RarArchive::Status;
using Kind = Rar4Writer::Kind;

struct Case {
  const char *what;
  QList<Rar4Writer::Entry> entries;
  Status status;
  QByteArray expected; // what lands at the destination on success
};

TEST(RarArchive, TakesTheOneRegularTemplateEntryAndRefusesHostileArchives) {
  const QByteArray tpl("template bytes\x00\x01\xFF", 17);
  const QList<Case> cases = {
      {"any name, suffix without case", {{"模板/票据.t16", tpl}}, Status::Ok, tpl},
      {"first of two template entries", {{"a.T16", "first"}, {"b.T16", "second"}}, Status::Ok, "first"},
      {"folders and other files passed over",
       {{"dir.T16", {}, Kind::Folder}, {"readme.txt", "x"}, {"t.T16", tpl}},
       Status::Ok,
       tpl},
      {"a link is never taken", {{"x.T16", "/etc/passwd", Kind::Symlink}}, Status::NoEntry, {}},
      {"no template entry", {{"readme.txt", "x"}}, Status::NoEntry, {}},
      {"climbing name", {{"../x.T16", tpl}}, Status::UnsafeName, {}},
      {"climbing name after the template",
       {{"t.T16", tpl}, {"a\\..\\..\\b.txt", "x"}},
       Status::UnsafeName,
       {}},
      {"absolute name", {{"/tmp/x.T16", tpl}}, Status::UnsafeName, {}},
      {"encrypted entry", {{"x.T16", tpl, Kind::File, true}}, Status::Encrypted, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    Rar4Writer w;
    for (const auto &e : c.entries)
      w.add(e);
    const QString archive = dir.write(QStringLiteral("Tmp.rar"), w.bytes());
    const QString dest = dir.file(QStringLiteral("Tmp.T16"));
    // A stale file at the destination never passes for the entry.
    ASSERT_FALSE(dir.write(QStringLiteral("Tmp.T16"), "stale").isEmpty());
    EXPECT_EQ(RarArchive::extractEntry(archive, QStringLiteral(".T16"), dest), c.status);
    if (c.status == Status::Ok)
      EXPECT_EQ(test::fileBytes(dest), c.expected);
    else
      EXPECT_FALSE(QFile::exists(dest));
    // Nothing was written under any name the archive gives.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.T16"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("t.T16"))));
  }
}

TEST(RarArchive, BrokenMissingAndOversizeArchives) {
  test::TempFolder dir;
  const QString dest = dir.file(QStringLiteral("out.T16"));
  const QByteArray good = Rar4Writer().addFile(QStringLiteral("t.T16"), QByteArray(100, 'z')).bytes();

  EXPECT_EQ(RarArchive::extractEntry(dir.file(QStringLiteral("none.rar")), QStringLiteral(".T16"), dest),
            Status::CannotOpen);
  EXPECT_EQ(RarArchive::extractEntry(dir.write(QStringLiteral("page.rar"), "<html>404</html>"),
                                     QStringLiteral(".T16"), dest),
            Status::NotRar);
  // The first entry's header damaged (its CRC no longer matches).
  QByteArray badHeader = good;
  badHeader[7 + 13 + 5] = char(badHeader[7 + 13 + 5] ^ 0x01);
  EXPECT_EQ(RarArchive::extractEntry(dir.write(QStringLiteral("head.rar"), badHeader), QStringLiteral(".T16"),
                                     dest),
            Status::HeaderMissing);
  // The entry's data cut short.
  EXPECT_EQ(RarArchive::extractEntry(dir.write(QStringLiteral("cut.rar"), good.left(good.size() - 40)),
                                     QStringLiteral(".T16"), dest),
            Status::Damaged);
  EXPECT_FALSE(QFile::exists(dest));
  const QString archive = dir.write(QStringLiteral("good.rar"), good);
  EXPECT_EQ(RarArchive::extractEntry(archive, QStringLiteral(".T16"), dest, 99), Status::TooLarge);
  EXPECT_FALSE(QFile::exists(dest));
  EXPECT_EQ(RarArchive::extractEntry(archive, QStringLiteral(".T16"), dest, 100), Status::Ok);
  EXPECT_EQ(test::fileBytes(dest).size(), 100);
}

// Run in a process of its own whose loader finds broken copies of the
// archive and compound-file libraries first: each part that needs one
// names the library it is missing.
void withoutTheLibraries(const QString &archive, const QString &dest) {
  const bool rarNamed = RarArchive::extractEntry(archive, QStringLiteral(".T16"), dest) == Status::NoLibrary;
  QByteArray file;
  const workbook::Error e =
      workbook::CompoundFile::build(QByteArray(600, 'x'), QStringLiteral("Workbook"), file);
  const bool gsfNamed =
      e.message == QStringLiteral("生成 Excel 文件的程序库 libgsf-1.so.114 无法载入，请安装 libgsf-1-114。");
  std::exit(rarNamed && gsfNamed ? 0 : 1);
}

TEST(RarArchiveDeathTest, AMissingLibraryIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempFolder dir;
  dir.write(QStringLiteral("lib/libarchive.so.13"), QByteArray());
  dir.write(QStringLiteral("lib/libgsf-1.so.114"), QByteArray());
  const QString archive =
      dir.write(QStringLiteral("t.rar"), Rar4Writer().addFile(QStringLiteral("t.T16"), "x").bytes());
  const QByteArray before = qgetenv("LD_LIBRARY_PATH");
  qputenv("LD_LIBRARY_PATH", QFile::encodeName(dir.file(QStringLiteral("lib"))));
  EXPECT_EXIT(withoutTheLibraries(archive, dir.file(QStringLiteral("out.T16"))), ::testing::ExitedWithCode(0),
              "");
  if (before.isNull())
    qunsetenv("LD_LIBRARY_PATH");
  else
    qputenv("LD_LIBRARY_PATH", before);
}

// Run in a process of its own whose loader finds, under the libraries'
// names, a library of another kind: it loads but has none of their
// functions. Each part that needs one names the library and what it lacks.
void withHollowLibraries(const QString &archive, const QString &dest) {
  const bool rarNamed =
      RarArchive::extractEntry(archive, QStringLiteral(".T16"), dest) == Status::NoLibrary &&
      !QFile::exists(dest);
  const QString rarTold = platform::onDemandTrouble(RarArchive::kLibrary, QStringLiteral("解压模板"),
                                                    QStringLiteral("libarchive13"));
  QByteArray file;
  const workbook::Error e =
      workbook::CompoundFile::build(QByteArray(600, 'x'), QStringLiteral("Workbook"), file);
  const bool told = rarTold.startsWith(QStringLiteral(
                        "解压模板的程序库 libarchive.so.13 缺少本系统要用的函数（archive_read_new")) &&
                    e.message.startsWith(
                        QStringLiteral("生成 Excel 文件的程序库 libgsf-1.so.114 缺少本系统要用的函数（")) &&
                    e.message.contains(QStringLiteral("gsf_outfile_msole_new")) &&
                    e.message.endsWith(QStringLiteral("请重新安装 libgsf-1-114。"));
  std::exit(rarNamed && told ? 0 : 1);
}

TEST(RarArchiveDeathTest, ALibraryLackingFunctionsIsNamedWithWhatItLacks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // zlib, which the program links, stands in as a library of another kind.
  Dl_info zlib{};
  ASSERT_NE(::dladdr(reinterpret_cast<void *>(&zlibVersion), &zlib), 0);
  const QByteArray hollow = test::fileBytes(QFile::decodeName(zlib.dli_fname));
  ASSERT_FALSE(hollow.isEmpty());
  test::TempFolder dir;
  dir.write(QStringLiteral("lib/libarchive.so.13"), hollow);
  dir.write(QStringLiteral("lib/libgsf-1.so.114"), hollow);
  const QString archive =
      dir.write(QStringLiteral("t.rar"), Rar4Writer().addFile(QStringLiteral("t.T16"), "x").bytes());
  const QByteArray before = qgetenv("LD_LIBRARY_PATH");
  qputenv("LD_LIBRARY_PATH", QFile::encodeName(dir.file(QStringLiteral("lib"))));
  EXPECT_EXIT(withHollowLibraries(archive, dir.file(QStringLiteral("out.T16"))), ::testing::ExitedWithCode(0),
              "");
  if (before.isNull())
    qunsetenv("LD_LIBRARY_PATH");
  else
    qputenv("LD_LIBRARY_PATH", before);
}

} // namespace
} // namespace tq
