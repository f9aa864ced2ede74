// The login window meeting account-set files it must not open: files that
// are no account set, a second name, a file system that cannot guard it,
// damaged users.
#include "app/frm_login_fixture.h"

namespace tq {
namespace {

TEST_F(FrmLoginTest, AFileThatIsNoAccountSetIsReportedAndBrowsingStaysPossible) {
  folder_.write(QStringLiteral("假的.P17"), "not a database at all");
  writeLoginIni(QStringLiteral("假的.P17"));
  ui_->answer(MsgAnswer::Ok);
  FrmLogin &login = load();
  EXPECT_TRUE(ui_->lastMessage().text.startsWith(QStringLiteral("无法打开账套：")));
  EXPECT_FALSE(login.BtnOK()->isEnabled());
  EXPECT_FALSE(login.AccountOpened());
  EXPECT_TRUE(login.AccName()->isEnabled());
  ui_->answerOpenFile(accountSet());
  login.browse();
  EXPECT_TRUE(login.BtnOK()->isEnabled());
}

// SQLite keeps its journal beside the name a file was opened by, so a
// second name of the account set would let two copies damage it.
TEST_F(FrmLoginTest, AnAccountSetWithASecondHardLinkIsRefusedAndSaysWhy) {
  ASSERT_EQ(::link(QFile::encodeName(accountSet()).constData(),
                   QFile::encodeName(folder_.file(QStringLiteral("第二个名字.P17"))).constData()),
            0);
  ui_->answer(MsgAnswer::Ok);
  FrmLogin &login = load();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("无法打开账套：") + db::FileUseLock::hardLinksMessage());
  EXPECT_FALSE(login.BtnOK()->isEnabled());
  EXPECT_TRUE(login.AccName()->isEnabled());
}

// The first screen tells a clerk whose account set lies on a FUSE mount
// (sshfs and the like) why it is not opened and what to do instead.
TEST_F(FrmLoginTest, AnAccountSetOnAFuseMountIsRefusedNamingTheFileSystem) {
  const QString share = folder_.file(QStringLiteral("共享"));
  ASSERT_TRUE(QDir().mkpath(share));
  ASSERT_TRUE(QFile::copy(accountSet(), share + QStringLiteral("/账套.P17")));
  test::FuseMount mount(share, folder_.file(QStringLiteral("挂载")));
  if (!mount.why().isEmpty())
    GTEST_SKIP() << mount.why().toStdString();
  const QString through = folder_.file(QStringLiteral("挂载/账套.P17"));
  writeLoginIni(through);
  ui_->answer(MsgAnswer::Ok);
  FrmLogin &login = load();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("无法打开账套：") +
                                         db::refusedFileSystemMessage(db::fileSystemOfType(0x65735546UL),
                                                                      db::FileUseLock::realPath(through)));
  EXPECT_FALSE(login.AccountOpened());
  EXPECT_TRUE(login.AccName()->isEnabled());
}

// A users table that is a view of the file is refused, naming it; one whose
// page was damaged, or holds another table's rows, says "damaged" and offers
// no names, and so does a small set damaged anywhere else.
TEST_F(FrmLoginTest, AUsersTableThatLoopsOrIsDamagedIsReportedAsSuch) {
  struct Case {
    const char *what;
    std::function<void(const QString &)> spoil;
    QString message;
  };
  const QString kDamaged = QStringLiteral("无法打开账套：账套文件已损坏，请用备份恢复。");
  // A bill record table of %1 rows, each with %2 characters of notes.
  static const QString kBills = QStringLiteral(
      "CREATE TABLE [票据查询_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, 收款人 TEXT, 备注 TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
      "INSERT INTO [票据查询_支票] (收款人, 备注) SELECT 'A-' || i, substr(hex(zeroblob(%2)), 1, %2) FROM "
      "n;");
  const Case cases[] = {
      {"endless view",
       [](const QString &path) {
         test::runSqlOn(
             path, "DROP TABLE 系统登录表; CREATE VIEW 系统登录表 AS WITH RECURSIVE n(i) AS "
                   "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS ID, 'x' || i AS 用户名称 FROM n;");
       },
       QStringLiteral("无法打开账套：账套文件中有本系统不会建立的视图“系统登录表”")},
      {"damaged page",
       [](const QString &path) {
         // "张三" in the table's own page becomes "张" and three control
         // characters; its entry in the index of names stays as it was.
         test::runSqlOn(path, "PRAGMA journal_mode = DELETE;");
         int root = 0;
         {
           sqlite3 *h = nullptr;
           ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
           sqlite3_stmt *st = nullptr;
           sqlite3_prepare_v2(h, "SELECT rootpage FROM sqlite_master WHERE name = '系统登录表'", -1, &st,
                              nullptr);
           if (sqlite3_step(st) == SQLITE_ROW)
             root = sqlite3_column_int(st, 0);
           sqlite3_finalize(st);
           sqlite3_close(h);
         }
         ASSERT_GT(root, 0);
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         QByteArray bytes = f.readAll();
         int pageSize = quint8(bytes[16]) << 8 | quint8(bytes[17]);
         if (pageSize == 1)
           pageSize = 65536;
         const qsizetype start = qsizetype(root - 1) * pageSize;
         const qsizetype at = bytes.indexOf(QStringLiteral("张三").toUtf8(), start);
         ASSERT_TRUE(at >= start && at < start + pageSize);
         bytes.replace(at + 3, 3, QByteArray("\x01\x02\x03", 3));
         f.seek(0);
         f.write(bytes);
       },
       kDamaged},
      {"a page of bills in the users' place",
       [](const QString &path) {
         // As a compaction through another copy left it: the list would
         // offer the payees and no 系统管理员.
         test::runSqlOn(path, QStringLiteral("PRAGMA journal_mode = DELETE;") + kBills.arg(24).arg(0));
         test::copyPage(path, test::rootPageOf(path, QStringLiteral("票据查询_支票")),
                        test::rootPageOf(path, QStringLiteral("系统登录表")));
       },
       kDamaged},
      {"garbage amid the bills",
       [](const QString &path) {
         test::runSqlOn(path, QStringLiteral("PRAGMA journal_mode = DELETE;") + kBills.arg(4000).arg(100));
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         const QByteArray spoiled = test::withGarbageInTheMiddle(f.readAll());
         f.seek(0);
         f.write(spoiled);
       },
       kDamaged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = test::makeAccountSet(folder_, QString::fromLatin1(c.what) + QStringLiteral(".P17"));
    execOn(path, QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES (?, ?)"),
           {QStringLiteral("张三"), data::UserPassword::hash(QStringLiteral("abc123"))});
    c.spoil(path);
    writeLoginIni(QFileInfo(path).fileName());
    ui_->answer(MsgAnswer::Ok);
    FrmLogin &login = load();
    EXPECT_TRUE(ui_->lastMessage().text.startsWith(c.message)) << ui_->lastMessage().text.toStdString();
    EXPECT_FALSE(login.AccountOpened());
    EXPECT_EQ(login.UserName()->property("ListCount").toInt(), 0);
    login.reject();
  }
}

} // namespace
} // namespace tq
