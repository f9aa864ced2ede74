// Two running copies on one account set, in two real processes: one holds
// it open as the program does and saves all the time, the other restores a
// backup onto it, makes a new account set over it or opens it too. Whatever
// users, links and names are involved, the replacement is refused or no
// save that was told success is lost.
#include "admin/account_set_backup.h"
#include "admin/admin_commands.h"
#include "admin/new_account_set.h"
#include "admin_fixture.h"
#include "data/names.h"
#include "platform/db/file_error.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/journal_mode.h"
#include "support/child_files.h"
#include "support/small_disk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tq;

namespace {

const QString kBackedUpCompany = QStringLiteral("备份里的公司");
const QString kNewCompany = QStringLiteral("新公司");

using test::env;
using test::writeText;

// A child's result, or what says that it left none.
QString readText(const QString &path) {
  return test::readText(path, QStringLiteral("(no result)"));
}

QString refused(const QString &why) {
  return QStringLiteral("refused: ") + why;
}

// A child runs as the user "uid:gid" and under the umask it is given.
void becomeTheUserAsked() {
  const QStringList as = env("TQ_SHARED_AS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  if (as.size() == 2) {
    ASSERT_EQ(::setgroups(0, nullptr), 0);
    ASSERT_EQ(::setgid(gid_t(as[1].toUInt())), 0);
    ASSERT_EQ(::setuid(uid_t(as[0].toUInt())), 0);
  }
  if (!env("TQ_SHARED_UMASK").isEmpty())
    ::umask(mode_t(env("TQ_SHARED_UMASK").toUInt(nullptr, 8)));
}

// ---- the two copies, each run in a child process; skipped in an ordinary run

TEST(SharedSetChild, HoldsAndSaves) {
  const QString path = env("TQ_SHARED_HOLD");
  if (path.isEmpty())
    GTEST_SKIP() << "runs only as a child of the shared account-set test";
  const QString ready = env("TQ_SHARED_READY");
  const QString result = env("TQ_SHARED_RESULT");
  becomeTheUserAsked();
  data::Session &session = data::Session::current();
  QString why;
  if (!session.openAccountSet(path, &why)) {
    writeText(result, refused(why));
    writeText(ready, {});
    return;
  }
  db::Database &d = session.db();
  ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE [资料表_另一个] (ID INTEGER PRIMARY KEY, v TEXT)")));
  // Counts the saves it was told had succeeded; a failed one ends the
  // saving (its message is reported), not the holding. Ready once the
  // first save is made (or has failed).
  int saved = 0;
  QString failure;
  while (!QFileInfo::exists(env("TQ_SHARED_STOP"))) {
    if (failure.isEmpty()) {
      if (d.exec(QStringLiteral("INSERT INTO [资料表_另一个] (v) VALUES ('saved')")))
        ++saved;
      else {
        failure = d.lastError();
        writeText(env("TQ_SHARED_STOPPED"), {});
      }
      if (saved + !failure.isEmpty() == 1)
        writeText(ready, {});
    }
    QThread::msleep(5);
  }
  session.closeAccountSet();
  writeText(result, QString::number(saved) + (failure.isEmpty() ? QString() : QLatin1Char('|') + failure));
}

TEST(SharedSetChild, Replaces) {
  const QString action = env("TQ_SHARED_ACTION");
  if (action.isEmpty())
    GTEST_SKIP() << "runs only as a child of the shared account-set test";
  becomeTheUserAsked();
  const QString target = env("TQ_SHARED_TARGET");
  const QString password = test::accountSetPassword();
  QString error;
  bool done = false;
  if (action == QStringLiteral("restore")) {
    done = admin::restoreBackup(env("TQ_SHARED_BACKUP"), target, password, &error) ==
           admin::RestoreResult::Restored;
  } else if (action == QStringLiteral("new")) {
    db::Database source;
    ASSERT_TRUE(source.open(env("TQ_SHARED_SOURCE"), password)) << source.lastError().toStdString();
    admin::NewAccountSet fresh(source);
    done = fresh.create(target, kNewCompany, QStringLiteral("2024年05月"), password, &error);
  } else if (action == QStringLiteral("compact")) {
    done = data::Session::current().openAccountSet(target, &error) && admin::compactOpenSet(&error);
    data::Session::current().closeAccountSet();
  } else if (action == QStringLiteral("save")) {
    // Twenty saves, each told success, are all in the file afterwards.
    done = data::Session::current().openAccountSet(target, &error);
    db::Database &d = data::Session::current().db();
    int told = 0, before = 0;
    if (done && d.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [资料表_二十] (v TEXT)"))) {
      before = d.scalar(QStringLiteral("SELECT count(*) FROM [资料表_二十]")).toInt();
      for (int i = 0; i < 20; ++i)
        told += d.exec(QStringLiteral("INSERT INTO [资料表_二十] VALUES ('x')")) ? 1 : 0;
    }
    data::Session::current().closeAccountSet();
    db::Database check;
    const int kept = done && check.open(target, password)
                         ? check.scalar(QStringLiteral("SELECT count(*) FROM [资料表_二十]")).toInt() - before
                         : 0;
    if (done && (told != 20 || kept != 20))
      error = QStringLiteral("told %1, kept %2").arg(told).arg(kept);
    done = done && told == 20 && kept == 20;
  } else {
    done = data::Session::current().openAccountSet(target, &error);
    data::Session::current().closeAccountSet();
  }
  writeText(env("TQ_SHARED_RESULT"), done ? QStringLiteral("done") : refused(error));
}

// ---- the table ------------------------------------------------------------------

// The holder as nobody under umask 077, the replacer as yet another user.
const QString kNobody = QStringLiteral("65534:65534");
const QString kOtherUser = QStringLiteral("65533:65533");

struct Row {
  const char *name;
  const char *action; // restore, new or open
  bool otherUsers;
  QString replacerName; // the name the replacer uses; the holder opens 账套.P17
  // Run before the holder starts and while it holds the set.
  std::function<void(const QString &folder)> before, whileHeld;
  // The holder's refusal, if it is refused; the replacer's outcome while
  // the set is held, and once the holder has closed it.
  std::function<QString(const QString &folder)> holderRefusal;
  std::function<QString(const QString &folder)> whileHeldOutcome, afterwardsOutcome;
  // Where the holder's file is once it has closed it; why its saves
  // stopped, if they did.
  QString holderFileAfterwards = QStringLiteral("账套.P17");
  std::function<QString(const QString &folder)> holderStop = nullptr;
  // The set is bind-mounted at 别处/挂载.P17 before the holder starts.
  bool bindMount = false;
  // The holder opens this name instead of 账套.P17.
  QString holderName = QStringLiteral("账套.P17");
  // The shared folder is mounted twice through FUSE (bindfs), at
  // ../挂载一 and ../挂载二, before the holder starts.
  bool fuseMounts = false;
  // The shared folder is the upper folder of an overlay mounted at ../叠加
  // (a container's view of a host folder) before the holder starts.
  bool overlay = false;
};

void PrintTo(const Row &row, std::ostream *os) {
  *os << row.name;
}

const QString kSet = QStringLiteral("账套.P17");
const QString kSecond = QStringLiteral("第二个名字.P17");
const QString kLink = QStringLiteral("别处/链接.P17");
const QString kRenamed = QStringLiteral("改名.P17");
const QString kMoved = QStringLiteral("别处/账套.P17");
const QString kMounted = QStringLiteral("别处/挂载.P17");
const QString kMerged = QStringLiteral("../叠加/账套.P17");

QString inUse(const QString &) {
  return refused(db::FileUseLock::inUseMessage());
}
QString inUseWhole(const QString &) {
  return refused(db::FileUseLock::inUseWholeMessage());
}
QString hardLinks(const QString &) {
  return refused(db::FileUseLock::hardLinksMessage());
}
QString otherName(const QString &) {
  return refused(db::FileUseLock::otherNameMessage());
}
QString cannotOpenTheSet(const QString &folder) {
  return refused(db::FileUseLock::cannotLockMessage(folder + QLatin1Char('/') + kSet, EACCES));
}
QString mountPointBusy(const QString &folder) {
  return refused(QStringLiteral("无法写入目标文件：") +
                 db::fileErrorText(EBUSY, folder + QLatin1Char('/') + kMounted) + QStringLiteral("。"));
}
QString movedAway(const QString &folder) {
  return db::Database::movedMessage(folder + QLatin1Char('/') + kSet);
}
QString otherFile(const QString &) {
  return refused(db::FileUseLock::otherFileMessage());
}
QString refusedFuse(const QString &folder, const QString &name) {
  return refused(db::refusedFileSystemMessage(db::fileSystemOfType(0x65735546UL),
                                              db::FileUseLock::realPath(folder + QLatin1Char('/') + name)));
}
QString fuseForTheReplacer(const QString &folder) {
  return refusedFuse(folder, QStringLiteral("../挂载二/账套.P17"));
}
QString fuseForTheHolder(const QString &folder) {
  return refusedFuse(folder, QStringLiteral("../挂载一/账套.P17"));
}
QString done(const QString &) {
  return QStringLiteral("done");
}

void secondName(const QString &folder) {
  ASSERT_EQ(::link(QFile::encodeName(folder + QLatin1Char('/') + kSet).constData(),
                   QFile::encodeName(folder + QLatin1Char('/') + kSecond).constData()),
            0);
}

void makeElsewhere(const QString &folder) {
  ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("别处")));
  ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/别处")).constData(), 0777), 0);
}

void linkElsewhere(const QString &folder) {
  makeElsewhere(folder);
  ASSERT_TRUE(QFile::link(folder + QLatin1Char('/') + kSet, folder + QLatin1Char('/') + kLink));
}

// What a clean-up of hidden files does.
void deleteHiddenFiles(const QString &folder) {
  for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (name.startsWith(QLatin1Char('.'))) {
      ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + name));
    }
  }
}

// A file manager renames or moves the file alone.
void renameTheSet(const QString &folder) {
  ASSERT_TRUE(QFile::rename(folder + QLatin1Char('/') + kSet, folder + QLatin1Char('/') + kRenamed));
}
void moveTheSet(const QString &folder) {
  makeElsewhere(folder);
  ASSERT_TRUE(QFile::rename(folder + QLatin1Char('/') + kSet, folder + QLatin1Char('/') + kMoved));
}

// A file manager pastes another sound set over the held one.
void moveAnotherSetOntoIt(const QString &folder) {
  const QString other = folder + QStringLiteral("/搬来.P17");
  ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/源.P17"), other));
  ASSERT_EQ(std::rename(QFile::encodeName(other).constData(),
                        QFile::encodeName(folder + QLatin1Char('/') + kSet).constData()),
            0);
}

// A set an older version left in WAL; SQLite's files beside it deleted
// while it is held.
void leftInWal(const QString &folder) {
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(folder + QLatin1Char('/') + kSet).constData(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
}
void deleteWalFiles(const QString &folder) {
  for (const char *suffix : {"-shm", "-wal"})
    QFile::remove(folder + QLatin1Char('/') + kSet + QLatin1String(suffix));
}

// Only its owner, the holder, may open the set.
void onlyTheHolderMayOpen(const QString &folder) {
  const QByteArray set = QFile::encodeName(folder + QLatin1Char('/') + kSet);
  ASSERT_EQ(::chown(set.constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(set.constData(), 0600), 0);
}

const Row kRows[] = {
    {"OtherUsersUmask077LockThenRestore", "restore", true, kSet, nullptr, nullptr, nullptr, inUse, done},
    {"OtherUsersUmask077LockThenNewAccountSet", "new", true, kSet, nullptr, nullptr, nullptr, inUse, done},
    {"SetOnlyTheHolderMayOpenThenRestore", "restore", true, kSet, onlyTheHolderMayOpen, nullptr, nullptr,
     cannotOpenTheSet, cannotOpenTheSet},
    {"HiddenFilesDeletedWhileHeldThenRestore", "restore", false, kSet, nullptr, deleteHiddenFiles, nullptr,
     inUse, done},
    {"RenamedWhileHeldThenRestoreOntoTheNewName", "restore", false, kRenamed, nullptr, renameTheSet, nullptr,
     inUse, done, kRenamed, movedAway},
    {"MovedWhileHeldThenRestoreOntoItsNewPlace", "restore", false, kMoved, nullptr, moveTheSet, nullptr,
     inUse, done, kMoved, movedAway},
    {"BindMountedThenOpenedThroughTheMount", "open", false, kMounted, nullptr, nullptr, nullptr, otherName,
     done, kSet, nullptr, true},
    {"BindMountedThenRestoreOntoTheMount", "restore", false, kMounted, nullptr, nullptr, nullptr, inUse,
     mountPointBusy, kSet, nullptr, true},
    {"HardLinkMadeWhileHeldThenNewAccountSetOverIt", "new", false, kSecond, nullptr, secondName, nullptr,
     hardLinks, hardLinks},
    {"HardLinkMadeWhileHeldThenRestoreOntoIt", "restore", false, kSecond, nullptr, secondName, nullptr,
     hardLinks, hardLinks},
    {"HardLinkMadeWhileHeldThenOpenedThroughIt", "open", false, kSecond, nullptr, secondName, nullptr,
     hardLinks, hardLinks},
    {"SetReachedThroughALinkThenRestoreOntoTheLink", "restore", false, kLink, linkElsewhere, nullptr, nullptr,
     inUse, done},
    {"CompactedByAnotherCopyWhileHeld", "compact", false, kSet, nullptr, nullptr, nullptr, inUseWhole, done},
    {"LeftInWalThenItsFilesDeletedWhileHeldThenSavedByAnotherCopy", "save", false, kSet, leftInWal,
     deleteWalFiles, nullptr, done, done},
    {"AnotherSetMovedOntoTheHeldNameThenOpened", "open", false, kSet, nullptr, moveAnotherSetOntoIt, nullptr,
     otherFile, done, QString(), movedAway},
    {"TwoFuseMountsOfTheFolderThenSavedThroughBoth", "save", false, QStringLiteral("../挂载二/账套.P17"),
     nullptr, nullptr, fuseForTheHolder, fuseForTheReplacer, fuseForTheReplacer, kSet, nullptr, false,
     QStringLiteral("../挂载一/账套.P17"), true},
    {"AFuseMountOfTheFolderThenSavedThroughItWhileHeldHere", "save", false,
     QStringLiteral("../挂载二/账套.P17"), nullptr, nullptr, nullptr, fuseForTheReplacer, fuseForTheReplacer,
     kSet, nullptr, false, kSet, true},
    // The merged and the upper name of one file meet one lock, both ways round.
    {"OverlayMergedNameHeldThenSavedThroughTheUpperName", "save", false, kSet, nullptr, nullptr, nullptr,
     otherName, done, kSet, nullptr, false, kMerged, false, true},
    {"OverlayUpperNameHeldThenSavedThroughTheMergedName", "save", false, kMerged, nullptr, nullptr, nullptr,
     otherName, done, kSet, nullptr, false, kSet, false, true},
    {"OverlayMergedNameHeldThenRestoreThroughTheUpperName", "restore", false, kSet, nullptr, nullptr, nullptr,
     inUse, done, kSet, nullptr, false, kMerged, false, true},
    {"OverlayUpperNameHeldThenRestoreThroughTheMergedName", "restore", false, kMerged, nullptr, nullptr,
     nullptr, inUse, done, kSet, nullptr, false, kSet, false, true},
};

// A bind mount of a file, undone when the test ends.
struct BindMount {
  QString at;
  bool mounted = false;
  BindMount(const QString &file, const QString &onto) : at(onto) {
    QFile(onto).open(QIODevice::WriteOnly);
    mounted = test::privateMounts() &&
              QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), file, onto}) == 0;
  }
  ~BindMount() {
    if (mounted)
      QProcess::execute(QStringLiteral("umount"), {at});
  }
};

struct SharedAccountSetTest : ::testing::TestWithParam<Row> {
  test::TempFolder folder;
  QString shared = folder.file(QStringLiteral("共用"));
  QString source;
  QString backup = shared + QStringLiteral("/备份.B17");

  static void everyoneMayWrite(const QString &path, mode_t mode = 0666) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
  }

  void SetUp() override {
    // A folder everyone may write, account sets everyone may write.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("共用")));
    everyoneMayWrite(folder.path(), 0755);
    everyoneMayWrite(shared, 0777);
    source = test::makeAccountSet(folder, QStringLiteral("共用/源.P17"));
    everyoneMayWrite(source);
    {
      db::Database d;
      ASSERT_TRUE(d.open(source, test::accountSetPassword()));
      ASSERT_TRUE(d.exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                             .arg(db::quoteName(data::tbl::Settings), db::quoteName(data::col::Company)),
                         {kBackedUpCompany}));
      QString error;
      ASSERT_TRUE(admin::writeBackup(d, backup, &error)) << error.toStdString();
    }
    everyoneMayWrite(backup);
    everyoneMayWrite(test::makeAccountSet(folder, QStringLiteral("共用/账套.P17")));
  }

  // Starts this test program as a child in the role of `test`.
  void start(QProcess &child, const QString &test, const QMap<QString, QString> &vars) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
      e.insert(it.key(), it.value());
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A holder waits for a file that a killed test never writes: it goes with the test.
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    ASSERT_TRUE(child.waitForStarted());
  }

  void finish(QProcess &child) {
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
  }

  // Runs the replacing copy to its end; what it reports.
  QString replace(const Row &row, const QString &name) {
    const QString result = shared + QStringLiteral("/replaced-") + name;
    QProcess child;
    start(child, QStringLiteral("SharedSetChild.Replaces"),
          {{QStringLiteral("TQ_SHARED_ACTION"), QString::fromLatin1(row.action)},
           {QStringLiteral("TQ_SHARED_AS"), row.otherUsers ? kOtherUser : QString()},
           {QStringLiteral("TQ_SHARED_TARGET"), shared + QLatin1Char('/') + row.replacerName},
           {QStringLiteral("TQ_SHARED_BACKUP"), backup},
           {QStringLiteral("TQ_SHARED_SOURCE"), source},
           {QStringLiteral("TQ_SHARED_RESULT"), result}});
    finish(child);
    return readText(result);
  }

  QString company(const QString &path) {
    db::Database d;
    EXPECT_TRUE(d.open(path, test::accountSetPassword()));
    return d
        .scalar(QStringLiteral("SELECT %1 FROM %2")
                    .arg(db::quoteName(data::col::Company), db::quoteName(data::tbl::Settings)))
        .toString();
  }
};

TEST_P(SharedAccountSetTest, TheReplacementIsRefusedOrNoSaveToldSuccessIsLost) {
  const Row &row = GetParam();
  if ((row.otherUsers || row.bindMount || row.overlay) && ::geteuid() != 0)
    GTEST_SKIP() << "acting as other users and mounting need root";
  if (row.before)
    row.before(shared);
  std::optional<BindMount> mount;
  if (row.bindMount) {
    makeElsewhere(shared);
    mount.emplace(shared + QLatin1Char('/') + kSet, shared + QLatin1Char('/') + kMounted);
    if (!mount->mounted)
      GTEST_SKIP() << "bind mounts are not allowed here";
  }
  // Two FUSE mounts of the shared folder, as two desktops reach a share.
  std::optional<test::FuseMount> first, second;
  if (row.fuseMounts) {
    first.emplace(shared, folder.file(QStringLiteral("挂载一")));
    second.emplace(shared, folder.file(QStringLiteral("挂载二")));
    if (!first->why().isEmpty() || !second->why().isEmpty())
      GTEST_SKIP() << (first->why() + second->why()).toStdString();
  }
  std::optional<test::OverlayMount> overlay;
  if (row.overlay) {
    overlay.emplace(shared, folder.file(QStringLiteral("叠加")));
    if (!overlay->why().isEmpty())
      GTEST_SKIP() << overlay->why().toStdString();
  }
  const QString holderPath = shared + QLatin1Char('/') + row.holderName;
  const QString ready = shared + QStringLiteral("/ready");
  const QString stop = shared + QStringLiteral("/stop");
  const QString held = shared + QStringLiteral("/held");
  const QString stopped = shared + QStringLiteral("/stopped");

  QProcess holder;
  start(holder, QStringLiteral("SharedSetChild.HoldsAndSaves"),
        {{QStringLiteral("TQ_SHARED_HOLD"), holderPath},
         {QStringLiteral("TQ_SHARED_AS"), row.otherUsers ? kNobody : QString()},
         {QStringLiteral("TQ_SHARED_UMASK"), row.otherUsers ? QStringLiteral("077") : QString()},
         {QStringLiteral("TQ_SHARED_READY"), ready},
         {QStringLiteral("TQ_SHARED_STOP"), stop},
         {QStringLiteral("TQ_SHARED_STOPPED"), stopped},
         {QStringLiteral("TQ_SHARED_RESULT"), held}});
  for (int i = 0; i < 600 && !QFileInfo::exists(ready); ++i) {
    ASSERT_EQ(holder.state(), QProcess::Running) << holder.readAll().toStdString();
    QThread::msleep(50);
  }
  ASSERT_TRUE(QFileInfo::exists(ready));
  if (row.whileHeld)
    row.whileHeld(shared);
  const QString whileHeld = replace(row, QStringLiteral("while-held"));
  // A holder whose file left its name is stopped by its next save; on a
  // loaded machine that save may come only after the replacer has ended.
  if (row.holderStop)
    for (int i = 0; i < 600 && !QFileInfo::exists(stopped) && holder.state() == QProcess::Running; ++i)
      QThread::msleep(50);
  writeText(stop, {});
  finish(holder);

  // The twenty saves told success while the set was held are still in the
  // file once every copy has closed it.
  if (std::string_view(row.action) == "save" && whileHeld == QStringLiteral("done")) {
    db::Database d;
    ASSERT_TRUE(d.open(shared + QLatin1Char('/') + kSet, test::accountSetPassword()));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [资料表_二十]")).toInt(), 20);
  }
  const QString holderOutcome = readText(held);
  if (row.holderRefusal) {
    EXPECT_EQ(holderOutcome.toStdString(), row.holderRefusal(shared).toStdString());
  } else {
    // Every save the holder was told had succeeded is in the file, wherever
    // it went; a file that left its name stopped the saves with a message.
    bool ok = false;
    const int saved = holderOutcome.section(QLatin1Char('|'), 0, 0).toInt(&ok);
    ASSERT_TRUE(ok) << holderOutcome.toStdString();
    EXPECT_EQ(holderOutcome.section(QLatin1Char('|'), 1).toStdString(),
              (row.holderStop ? row.holderStop(shared) : QString()).toStdString());
    EXPECT_GT(saved, 0);
    db::Database d;
    if (!row.holderFileAfterwards.isEmpty()) {
      ASSERT_TRUE(d.open(shared + QLatin1Char('/') + row.holderFileAfterwards, test::accountSetPassword()));
      EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
      EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [资料表_另一个]")).toInt(), saved);
    } else {
      // The holder's file is gone; the one put at its name is left sound,
      // with nothing of the holder's in it.
      ASSERT_TRUE(d.open(shared + QLatin1Char('/') + kSet, test::accountSetPassword()));
      EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
      EXPECT_EQ(
          d.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '资料表_另一个'")).toInt(),
          0);
    }
  }
  EXPECT_EQ(whileHeld.toStdString(), row.whileHeldOutcome(shared).toStdString());

  // Once the holder has closed it, the set is replaced where it lies (a
  // link stays a link), or it stays refused for what it is.
  const QString target = shared + QLatin1Char('/') + row.replacerName;
  const bool wasLink = QFileInfo(target).isSymLink();
  const QString afterwards = replace(row, QStringLiteral("afterwards"));
  EXPECT_EQ(afterwards.toStdString(), row.afterwardsOutcome(shared).toStdString());
  EXPECT_EQ(QFileInfo(target).isSymLink(), wasLink);
  const std::string_view action = row.action;
  if (afterwards == QStringLiteral("done") && (action == "restore" || action == "new")) {
    EXPECT_EQ(company(shared + QLatin1Char('/') + row.holderFileAfterwards).toStdString(),
              (action == "restore" ? kBackedUpCompany : kNewCompany).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedAccountSetTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
