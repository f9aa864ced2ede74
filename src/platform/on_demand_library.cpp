#include "platform/on_demand_library.h"

#include <QHash>
#include <QStringList>

#include <dlfcn.h>
#include <mutex>

namespace tq::platform {

namespace {

// Functions asked of an opened library that it lacks, by library.
struct Missing {
  std::mutex mutex;
  QHash<QByteArray, QStringList> bySoname;
};

Missing &missing() {
  static Missing m;
  return m;
}

} // namespace

void *onDemandSymbol(const char *soname, const char *symbol) {
  // Opening a library already loaded only counts it again; the handle is
  // never closed, as the calls resolved through it stay in use.
  void *const handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return nullptr;
  void *const found = dlsym(handle, symbol);
  if (!found) {
    Missing &m = missing();
    const std::lock_guard<std::mutex> lock(m.mutex);
    QStringList &names = m.bySoname[QByteArray(soname)];
    if (!names.contains(QLatin1String(symbol)))
      names << QLatin1String(symbol);
  }
  return found;
}

bool onDemandLoadable(const char *soname) {
  return dlopen(soname, RTLD_NOW | RTLD_LOCAL) != nullptr;
}

QString onDemandMissing(const char *soname) {
  Missing &m = missing();
  const std::lock_guard<std::mutex> lock(m.mutex);
  return m.bySoname.value(QByteArray(soname)).join(QStringLiteral("、"));
}

QString onDemandTrouble(const char *soname, const QString &purpose, const QString &package) {
  if (!onDemandLoadable(soname))
    return QStringLiteral("%1的程序库 %2 无法载入，请安装 %3。").arg(purpose, QLatin1String(soname), package);
  if (const QString lacking = onDemandMissing(soname); !lacking.isEmpty())
    return QStringLiteral("%1的程序库 %2 缺少本系统要用的函数（%3），可能不是所需的版本，请重新安装 %4。")
        .arg(purpose, QLatin1String(soname), lacking, package);
  return {};
}

} // namespace tq::platform
