/*
 * Builds account sets for tests. The first request creates one seed file from the schema, and each
 * call copies it into the caller's folder, so a test can change its copy without touching the
 * seed. The fixture opens such a copy in a folder of its own, with the same password the seed was
 * made with.
 */
#include "support/account_set_fixture.h"

#include "data/account_set_schema.h"
#include "platform/ui/settings.h"
#include "support/temp_folder.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace tq::test {

QString accountSetPassword() {
  return Settings().accountSetPassword;
}

QString makeAccountSet(const TempFolder &folder, const QString &fileName) {
  static QTemporaryDir seedDir;
  // A throw here leaves the static uninitialised, so the next call tries the build again.
  static const QString seed = [] {
    const QString path = seedDir.filePath(QStringLiteral("seed.P17"));
    QString error;
    if (!data::createEmptyAccountSet(path, accountSetPassword(), QDate::currentDate(), &error))
      throw std::runtime_error("cannot build the test account set: " + error.toStdString());
    return path;
  }();
  const QString path = folder.file(fileName);
  // QFile::copy does not overwrite: a second call with the same folder and file name throws.
  if (!QFile::copy(seed, path))
    throw std::runtime_error("cannot copy the test account set");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return path;
}

bool makeShippedProgramFolder(const TempFolder &folder, QString *error) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(TQ_MAKE_ACCOUNT_SET_TOOL), {folder.path()});
  const bool ok =
      tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  if (!ok && error)
    *error = tool.errorString() + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAllStandardError());
  return ok;
}

AccountSetFixture::AccountSetFixture() : folder_(new TempFolder) {
  path_ = makeAccountSet(*folder_);
  if (!db_.open(path_, accountSetPassword()))
    throw std::runtime_error("cannot open the test account set: " + db_.lastError().toStdString());
}

AccountSetFixture::~AccountSetFixture() {
  // Closed before the folder goes, since the open database file lies in it.
  db_.close();
  delete folder_;
}

} // namespace tq::test
