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

void installChineseLocale() {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace tq
