#include "app/startup_prefetch.h"

#include <QFontDatabase>
#include <QStringList>
#include <QSqlDatabase>

#include <fontconfig/fontconfig.h>

#include <future>

namespace tq {

namespace {
// Reading the configuration, then filling Qt's font database from it.
std::shared_future<void> &reading() {
  static std::shared_future<void> f;
  return f;
}
std::future<void> &filling() {
  static std::future<void> f;
  return f;
}
} // namespace

void startFontConfiguration() {
  // Fontconfig keeps the configuration it reads for the whole process; Qt's
  // font database takes it from there when it fills itself.
  reading() = std::async(std::launch::async, [] { FcInit(); }).share();
}

void startFontDatabase() {
  if (!reading().valid())
    return;
  // Qt's font database may be used from any thread; filled once, it serves
  // every thread.
  filling() = std::async(std::launch::async, [configured = reading()] {
    configured.wait();
    (void)QFontDatabase::families();
  });
}

void loadDatabaseDriver() {
  // The plugin stays loaded for the connections made later.
  const QString name = QStringLiteral("tq-driver-load");
  QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  QSqlDatabase::removeDatabase(name);
}

void finishFontConfiguration() {
  if (filling().valid())
    filling().get();
  if (reading().valid())
    reading().wait();
}

} // namespace tq
