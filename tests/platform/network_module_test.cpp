// The network module: the build's module is found from a program of the
// build and gives its client; a missing or foreign module is refused with a
// reason the clerk can act on; the program itself starts without Qt's
// network library.
#include "platform/net/http_client.h"
#include "platform/ui/program_folder.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace tq {
namespace {

TEST(NetworkModule, TheBuildsModuleIsFoundAndGivesOneClient) {
  const QString path = net::modulePath();
  EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/lib/libtq_network.so"))) << path.toStdString();
  QString error;
  net::HttpClient *const client = net::httpClient(&error);
  ASSERT_NE(client, nullptr) << error.toStdString();
  EXPECT_EQ(net::httpClient(), client);
}

TEST(NetworkModule, AMissingOrForeignModuleIsRefusedWithItsPath) {
  test::TempFolder dir;
  Dl_info qtCore{};
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&qVersion), &qtCore), 0);
  const struct {
    const char *what;
    QString path;
  } cases[] = {
      {"missing", dir.file(QStringLiteral("lib/libtq_network.so"))},
      {"not a library", dir.write(QStringLiteral("lib/libtq_network.so"), "not a library")},
      {"a library without the client", QString::fromLocal8Bit(qtCore.dli_fname)},
  };
  for (const auto &c : cases) {
    QString error;
    EXPECT_EQ(net::loadHttpClient(c.path, &error), nullptr) << c.what;
    EXPECT_TRUE(error.contains(QStringLiteral("网络模块"))) << c.what;
    EXPECT_TRUE(error.contains(QFileInfo(c.path).absoluteFilePath())) << c.what;
    EXPECT_TRUE(error.contains(QStringLiteral("请重新安装本程序"))) << c.what;
  }
}

TEST(NetworkModule, TheProgramStartsWithoutTheNetworkLibrary) {
  const QString program = ProgramFolder::companionFile(QStringLiteral("talvorquorvex"));
  ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {program});
  ASSERT_TRUE(ldd.waitForFinished(30000));
  const QByteArray libraries = ldd.readAllStandardOutput();
  ASSERT_TRUE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
  EXPECT_FALSE(libraries.contains("libQt6Network")) << libraries.toStdString();
}

} // namespace
} // namespace tq
