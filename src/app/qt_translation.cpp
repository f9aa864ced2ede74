#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tq {

bool installQtTranslation() {
  static QTranslator *installed = nullptr;
  if (installed)
    return true;
  auto *translator = new QTranslator(QCoreApplication::instance());
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  installed = translator;
  return true;
}

void installChineseSystemLocale() {
  // Qt reads the system locale from the environment once, at its first use;
  // the environment goes back at once, so that the C library, which sets its
  // locale from it as the application starts, keeps the desktop's.
  const QByteArray name("LC_ALL");
  const bool had = qEnvironmentVariableIsSet(name.constData());
  const QByteArray before = qgetenv(name.constData());
  qputenv(name.constData(), QByteArrayLiteral("zh_CN.UTF-8"));
  (void)QLocale::system();
  if (had)
    qputenv(name.constData(), before);
  else
    qunsetenv(name.constData());
}

void installChineseLocale() {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace tq
