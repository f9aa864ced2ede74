#pragma once

#include "platform/db/database.h"

#include <QString>

namespace tq::test {

class TempFolder;

// The database password test account sets carry (the setting's default).
QString accountSetPassword();

// Makes a fresh copy of the shipped empty account set in the folder and
// returns its path. The file is built from the schema once per test run and
// copied, so each test starts from the same seed.
QString makeAccountSet(const TempFolder &folder, const QString &fileName = QStringLiteral("账套.P17"));

// Runs the build's own tool that writes the shipped account set and the
// Login.ini naming it into the folder, as it does for the program folder.
// False (with the reason) when the tool fails. Tests of what the program
// ships use this, never the program folder, which holds the user's data.
bool makeShippedProgramFolder(const TempFolder &folder, QString *error = nullptr);

// A fresh account set in its own temporary folder, opened.
class AccountSetFixture {
public:
  AccountSetFixture();
  ~AccountSetFixture();
  QString path() const { return path_; }
  db::Database &db() { return db_; }

private:
  TempFolder *folder_;
  QString path_;
  db::Database db_;
};

} // namespace tq::test
