#include "platform/net/http_client.h"

#include "platform/ui/program_folder.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tq::net {

namespace {
const QString kModule = QStringLiteral("libtq_network.so");
} // namespace

QString modulePath() {
  const QString inLib = ProgramFolder::companionFile(QStringLiteral("lib/") + kModule);
  if (QFileInfo::exists(inLib))
    return inLib;
  const QString beside = ProgramFolder::companionFile(kModule);
  return QFileInfo::exists(beside) ? beside : inLib;
}

HttpClient *loadHttpClient(const QString &path, QString *error) {
  auto fail = [&](const QString &text) -> HttpClient * {
    if (error)
      *error = text;
    return nullptr;
  };
  // A path with a slash: dlopen takes that file and searches nowhere else.
  const QString file = QFileInfo(path).absoluteFilePath();
  if (!QFileInfo(file).isFile())
    return fail(QStringLiteral("找不到程序的网络模块 %1，无法连接网络。请重新安装本程序。").arg(file));
  // The handle stays open: the client lives as long as the program.
  void *const handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  auto *const client = handle ? reinterpret_cast<ClientFunction *>(dlsym(handle, kClientSymbol)) : nullptr;
  HttpClient *const made = client ? client() : nullptr;
  if (!made)
    return fail(QStringLiteral("程序的网络模块 %1 无法载入或与本程序不符，无法连接网络。请重新安装本程序。")
                    .arg(file));
  return made;
}

HttpClient *httpClient(QString *error) {
  static HttpClient *client = nullptr;
  static QString reason;
  // A module that could not be opened is tried again next time: it may
  // have been put back in the meantime.
  if (!client)
    client = loadHttpClient(modulePath(), &reason);
  if (!client && error)
    *error = reason;
  return client;
}

} // namespace tq::net
