#include "platform/ui/settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tq
