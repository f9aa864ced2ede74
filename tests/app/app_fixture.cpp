/*
 * Builds and dismantles the private surroundings in which an application test runs, and gives
 * tests direct SQL access to account-set files. Set-up points process-wide state (program folder,
 * lock path, program-end handler) at this fixture, and tear-down points it elsewhere before the
 * fixture's members are destroyed. The SQL helpers open a separate connection for each call, so
 * they do not depend on the session.
 */
#include "app/app_fixture.h"

#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "app/single_instance.h"
#include "data/session.h"
#include "elements/element_registry.h"
#include "platform/db/database.h"
#include "platform/ui/program_folder.h"
#include "support/account_set_fixture.h"

#include <QDir>
#include <QFile>

namespace tq::test {

void AppTest::SetUp() {
  // The artwork of the built program, so that windows look as they ship.
  const QString built = qEnvironmentVariable("TQ_PROGRAM_DIR");
  // QFile::copy creates no directories, so Bin has to exist before the artwork is copied.
  QDir().mkpath(folder_.file(QStringLiteral("Bin")));
  if (!built.isEmpty())
    for (const QString &f : QDir(built + QStringLiteral("/Bin")).entryList(QDir::Files))
      QFile::copy(built + QStringLiteral("/Bin/") + f, folder_.file(QStringLiteral("Bin/") + f));
  accountSet_ = makeAccountSet(folder_);
  writeLoginIni(QStringLiteral("账套.P17"));
  ProgramFolder::setPath(folder_.path());
  SingleInstance::setProgramLockPath(folder_.file(QStringLiteral("running.lock")));
  ui_ = std::make_unique<ScriptedUi>();
  MainFrm::setProgramEnd([this] { ++programEnds_; });
}

void AppTest::TearDown() {
  // The windows go while the account set is still open and the scripted dialogs still exist.
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  ui_.reset();
  // The handler from SetUp captures this fixture, so it must be replaced before the fixture is
  // destroyed.
  MainFrm::setProgramEnd([] {});
  SingleInstance::setProgramLockPath(folder_.file(QStringLiteral("unused.lock")));
  ProgramFolder::setPath(QString());
}

void AppTest::expectLoginElements() {
  // A failed ASSERT leaves only this function; callers wrap the call in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  for (const char *cls : {"SComboBox", "STextBox", "SCheckBox"})
    ASSERT_TRUE(ElementRegistry::instance().has(QString::fromLatin1(cls)))
        << cls << " is missing from the element library";
}

void AppTest::execOn(const QString &path, const QString &sql, const QVariantList &params) {
  db::Database db;
  ASSERT_TRUE(db.open(path, accountSetPassword())) << db.lastError().toStdString();
  ASSERT_TRUE(db.exec(sql, params)) << db.lastError().toStdString();
}

QVariant AppTest::scalarOn(const QString &path, const QString &sql, const QVariantList &params) {
  db::Database db;
  // Failure to open does not fail the test here, unlike in execOn: the caller gets an invalid
  // QVariant, which toInt() reads as 0.
  if (!db.open(path, accountSetPassword()))
    return {};
  return db.scalar(sql, params);
}

void AppTest::writeLoginIni(const QString &text) {
  folder_.write(QStringLiteral("Login.ini"), (text + QStringLiteral("\r\n")).toUtf8());
}

} // namespace tq::test
