// Writes the empty account set that the program folder ships, and a
// Login.ini naming it. Never replaces either when it is already there: the
// user's account set lives in the same folder.
#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/ui/settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <sqlite3.h>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tq_make_account_set <program folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  const QString accountSet = folder.filePath(tq::data::kShippedAccountSet);
  if (!QFile::exists(accountSet)) {
    const QString password =
        tq::Settings::load(folder.filePath(QStringLiteral("Settings.ini"))).accountSetPassword;
    QString error;
    if (!tq::data::createEmptyAccountSet(accountSet, password, QDate::currentDate(), &error)) {
      std::fprintf(stderr, "cannot write the account set: %s\n", qPrintable(error));
      return 1;
    }
    // Shipped without a mark: each installation's copy gets its own at its
    // first writable open, so no two share one.
    sqlite3 *h = nullptr;
    const bool cleared = sqlite3_open(QFile::encodeName(accountSet).constData(), &h) == SQLITE_OK &&
                         sqlite3_exec(h, "PRAGMA user_version = 0", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (sqlite3_close(h) != SQLITE_OK || !cleared) {
      std::fprintf(stderr, "cannot clear the account set's mark\n");
      QFile::remove(accountSet);
      return 1;
    }
    std::printf("Wrote %s\n", qPrintable(QDir::toNativeSeparators(accountSet)));
  }
  const QString loginIni = folder.filePath(QStringLiteral("Login.ini"));
  if (!QFile::exists(loginIni)) {
    QFile f(loginIni);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write((tq::data::kShippedAccountSet + QStringLiteral("\n")).toUtf8()) < 0) {
      std::fprintf(stderr, "cannot write Login.ini\n");
      return 1;
    }
  }
  return 0;
}
