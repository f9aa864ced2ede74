#include "app/startup_prefetch.h"

#include <QSqlDatabase>

#include <fontconfig/fontconfig.h>

#include <future>

namespace tq {

namespace {
std::future<void> &reading() {
  static std::future<void> f;
  return f;
}
} // namespace

void startFontConfiguration() {
  // Fontconfig keeps the configuration it reads for the whole process; Qt's
  // font database takes it from there when it fills itself.
  reading() = std::async(std::launch::async, [] { FcInit(); });
}

void loadDatabaseDriver() {
  // The plugin stays loaded for the connections made later.
  const QString name = QStringLiteral("tq-driver-load");
  QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  QSqlDatabase::removeDatabase(name);
}

void finishFontConfiguration() {
  if (reading().valid())
    reading().get();
}

} // namespace tq
