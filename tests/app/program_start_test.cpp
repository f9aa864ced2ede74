// The program as it ships, started as a clerk starts it: its start reads
// ahead on threads of its own (the running-copy lock, the fonts, the
// pictures, the account set), and must still come up in the login window
// on its account set, and refuse a second copy without touching the set.
#include "platform/db/file_use_lock.h"
#include "platform/ui/program_folder.h"
#include "support/account_set_fixture.h"
#include "support/temp_folder.h"
#include "support/wait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace tq {
namespace {

class ProgramStart : public ::testing::Test {
protected:
  void SetUp() override {
    program = ProgramFolder::companionFile(QStringLiteral("talvorquorvex"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    accountSet = test::makeAccountSet(folder);
    folder.write(QStringLiteral("Login.ini"), "账套.P17\r\n");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    for (QProcess *p : {&first, &second})
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
  }
  void start(QProcess &p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TQ_PROGRAM_DIR"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
  }
  // Whether a running copy holds the account set open.
  bool setInUse() const {
    db::FileUseLock alone;
    return !alone.lock(accountSet, db::FileUseLock::Exclusive);
  }

  test::TempFolder folder, runtime;
  QString program, accountSet;
  QProcess first, second;
};

TEST_F(ProgramStart, ComesUpOnItsAccountSetAndASecondCopyLeavesTheSetAlone) {
  start(first);
  EXPECT_TRUE(test::waitUntil([&] { return setInUse(); }, 20000))
      << first.readAllStandardError().toStdString();
  ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

  // The second copy waits on its message; the first one's use of the set
  // is all there is: with the first gone, nothing holds the set.
  start(second);
  EXPECT_FALSE(second.waitForFinished(2000)); // its "已经运行了！" box waits for the clerk
  first.kill();
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_FALSE(setInUse());
  EXPECT_EQ(second.state(), QProcess::Running);
}

} // namespace
} // namespace tq
