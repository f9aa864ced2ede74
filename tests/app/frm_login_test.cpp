// The login window on a fixture account set, driven as a user would.
#include "app/frm_login_fixture.h"

namespace tq {
namespace {

TEST_F(FrmLoginTest, AdministratorWithTheEmptyPasswordLogsInAndFillsThePanes) {
  execOn(accountSet(), QStringLiteral("UPDATE 账套设置 SET 单位名称 = ?, 当前期间 = ?"),
         {QStringLiteral("宏达贸易有限公司"), QStringLiteral("2024年03月")});
  FrmLogin &login = load();
  login.show();
  EXPECT_EQ(login.accountText(), QStringLiteral("账套.P17"));
  EXPECT_EQ(text(login.UserName()), QStringLiteral("系统管理员"));
  EXPECT_EQ(login.UserName()->property("ListCount").toInt(), 2);
  EXPECT_TRUE(login.BtnOK()->isEnabled());
  EXPECT_TRUE(login.AccountOpened());
  // The window starts in the password box, which drops its hint as it takes the focus.
  EXPECT_EQ(login.UserPsw()->property("TipText").toString(), QString());
  test::grabWidget(&login, QStringLiteral("login_window"));

  QTest::mouseClick(login.BtnOK(), Qt::LeftButton); // the empty password
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  MDIFrm *main = MDIFrm::existing();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isLoaded());
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(main->windowTitle(), QStringLiteral("TalvorQuorvex - 账套.P17"));
  EXPECT_EQ(main->CnDataSource(), accountSet());
  EXPECT_EQ(main->StatusBar()->paneText(3), QStringLiteral("宏达贸易有限公司"));
  EXPECT_EQ(main->StatusBar()->paneText(5), QStringLiteral("2024年03月"));
  EXPECT_EQ(main->StatusBar()->paneText(7), QStringLiteral("系统管理员"));
  EXPECT_EQ(data::Session::current().userName(), QStringLiteral("系统管理员"));
  EXPECT_EQ(data::Session::current().userId(), idOf(QStringLiteral("系统管理员")));
  // Nothing was changed, so the user's settings stay as they were.
  EXPECT_FALSE(login.SettingsChanged());
  EXPECT_EQ(lastUserId(), idOf(QStringLiteral("系统管理员")));
  EXPECT_EQ(LoginIni::readAccountText(folder()), QStringLiteral("账套.P17"));
  main->showNormal();
  main->resize(900, 560);
  test::grabWidget(main, QStringLiteral("main_window_after_login"));
}

TEST_F(FrmLoginTest, TheShippedAccountSetIsListedAndTheAdministratorLogsInWithTheEmptyPassword) {
  // A program folder as the build makes it, written by the build's own tool
  // into a folder of the test's own: the live one holds the user's data.
  test::TempFolder shipped;
  QString error;
  ASSERT_TRUE(test::makeShippedProgramFolder(shipped, &error)) << error.toStdString();
  ProgramFolder::setPath(shipped.path());

  FrmLogin &login = load();
  EXPECT_EQ(login.accountText(), QStringLiteral("账套.P17"));
  EXPECT_EQ(text(login.UserName()), QStringLiteral("系统管理员"));
  EXPECT_TRUE(login.BtnOK()->isEnabled());
  login.BtnOK_Click();
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("系统管理员"));
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(3), QStringLiteral("本单位"));
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
}

TEST_F(FrmLoginTest, AWrongPasswordIsRefusedAndTheBoxEmptied) {
  FrmLogin &login = load();
  chooseUser(login, QStringLiteral("张三"));
  login.UserPsw()->setProperty("Text", QStringLiteral("abc124"));
  ui_->answer(MsgAnswer::Ok);
  login.BtnOK_Click();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("密码错误！"));
  EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(text(login.UserPsw()), QString());
  EXPECT_EQ(MDIFrm::existing(), nullptr);
  EXPECT_FALSE(login.LoginLbl()->isVisible());

  login.UserPsw()->setProperty("Text", QStringLiteral("abc123"));
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("张三"));
  // The hidden window keeps no trace of the password it was given.
  EXPECT_FALSE(text(login.UserPsw()).contains(QStringLiteral("abc123")));
  EXPECT_FALSE(login.UserPsw()->property("Value").toString().contains(QStringLiteral("abc123")));
  for (auto *edit : login.UserPsw()->findChildren<QPlainTextEdit *>()) {
    EXPECT_FALSE(edit->toPlainText().contains(QStringLiteral("abc123")));
    EXPECT_FALSE(edit->document()->isUndoAvailable());
  }
  // Choosing another user counts as a change: the last user is saved.
  EXPECT_EQ(lastUserId(), idOf(QStringLiteral("张三")));
}

TEST_F(FrmLoginTest, AnAccountSetOfAnotherVersionIsRefused) {
  execOn(accountSet(), QStringLiteral("UPDATE VER SET Ver = '2016'"));
  FrmLogin &login = load();
  ui_->answer(MsgAnswer::Ok);
  login.BtnOK_Click();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("您打开的账套版本不正确，请检查！"));
  EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(login.BtnOK()->isEnabled()); // the dialog stays open
}

TEST_F(FrmLoginTest, AMissingAccountSetDisablesOkAndBrowsingChoosesAnother) {
  writeLoginIni(QStringLiteral("不存在.P17"));
  ui_->answer(MsgAnswer::Ok);
  FrmLogin &login = load();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("指定账套不存在或账套路径不正确！"));
  EXPECT_FALSE(login.BtnOK()->isEnabled());
  EXPECT_FALSE(login.AccountOpened());

  // A file in the program folder is shown by its bare name ...
  const QString other = test::makeAccountSet(folder_, QStringLiteral("另一个.P17"));
  ui_->answerOpenFile(other);
  login.browse();
  EXPECT_EQ(ui_->shown().back().filter, QStringLiteral("Quorvex2017账套文件(*.P17)|*.P17"));
  EXPECT_EQ(login.accountText(), QStringLiteral("另一个.P17"));
  EXPECT_TRUE(login.BtnOK()->isEnabled());
  // ... one elsewhere by its full path, and that is what Login.ini keeps.
  test::TempFolder elsewhere;
  const QString far = test::makeAccountSet(elsewhere, QStringLiteral("远处.P17"));
  ui_->answerOpenFile(far);
  login.browse();
  EXPECT_EQ(login.accountText(), far);
  ui_->answerOpenFile(QString()); // cancelled: nothing changes
  login.browse();
  EXPECT_EQ(login.accountText(), far);
  login.BtnOK_Click();
  EXPECT_EQ(LoginIni::readAccountText(folder()), far);
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(MDIFrm::existing()->CnDataSource(), far);
}

// The account set is fixed and the last user chosen: the window starts in
// the password box, so Enter at once logs in.
TEST_F(FrmLoginTest, TheWindowStartsInThePasswordBoxSoEnterLogsIn) {
  FrmLogin &login = load();
  login.show();
  QApplication::setActiveWindow(&login);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  QApplication::processEvents();
  QWidget *focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && login.UserPsw()->isAncestorOf(focus));
  EXPECT_EQ(login.UserPsw()->property("PasswordChar").toString(), QStringLiteral("*"));
  QTest::keyClick(focus, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(MDIFrm::existing()->isLoaded());
  EXPECT_FALSE(login.isVisible());
}

TEST_F(FrmLoginTest, ThePasswordBoxMasksOnFocusAndEnterActsAsOk) {
  FrmLogin &login = load();
  login.show();
  QApplication::setActiveWindow(&login);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  EXPECT_TRUE(login.fadeRunning());
  // the fade-in runs to the end and stops
  EXPECT_TRUE(test::waitUntil([&] { return !login.fadeRunning(); }));
  EXPECT_DOUBLE_EQ(login.windowOpacity(), 1.0);

  auto *edit = login.UserPsw()->findChild<QPlainTextEdit *>();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(login.UserPsw()->property("PasswordChar").toString(), QStringLiteral("*"));
  EXPECT_EQ(login.UserPsw()->property("TipText").toString(), QString());
  EXPECT_EQ(text(login.UserPsw()), QString());
  QTest::keyClicks(edit, QStringLiteral("x"));
  ui_->answer(MsgAnswer::Ok);
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("密码错误！"));
  EXPECT_FALSE(edit->toPlainText().contains(QLatin1Char('\n'))); // Enter was swallowed
  QTest::keyClick(edit, Qt::Key_Return); // the empty box: the administrator's password
  QApplication::processEvents();
  ASSERT_NE(MDIFrm::existing(), nullptr);
}

// A user picked while the password box keeps the focus (the box is not
// entered again): the box is emptied and stays masked, without the grey
// hint, and what is typed next is the password.
TEST_F(FrmLoginTest, AUserPickedWhileThePasswordBoxHasTheFocusLeavesItEmptyAndMasked) {
  FrmLogin &login = load();
  QPlainTextEdit *edit = showWithThePasswordBoxFocused(login);
  ASSERT_NE(edit, nullptr);
  chooseUser(login, QStringLiteral("张三"));
  QApplication::processEvents();
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->toPlainText(), QString());
  EXPECT_EQ(login.UserPsw()->property("TipText").toString(), QString());
  QTest::keyClicks(edit, QStringLiteral("abc123"));
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("******"));
  EXPECT_EQ(text(login.UserPsw()), QStringLiteral("abc123"));
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  EXPECT_EQ(data::Session::current().userName(), QStringLiteral("张三"));
}

// Opened again (switch user) after a login typed in the password box, the
// box starts over: a click into it clears the hint and masks what is typed,
// never showing the new password in clear after the hint.
TEST_F(FrmLoginTest, OpenedAgainThePasswordBoxMasksWhatIsTyped) {
  FrmLogin &login = load();
  login.show();
  QApplication::setActiveWindow(&login);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  auto *edit = login.UserPsw()->findChild<QPlainTextEdit *>();
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit->viewport(), Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  ASSERT_FALSE(login.isVisible());

  FrmLogin &again = load();
  again.setAccountFixed(true);
  again.show();
  QApplication::setActiveWindow(&again);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
  QApplication::processEvents();
  edit = again.UserPsw()->findChild<QPlainTextEdit *>();
  ASSERT_NE(edit, nullptr);
  if (again.UserPsw()->isAncestorOf(QApplication::focusWidget())) {
    // The box came up with the focus: the hint is gone already.
    EXPECT_EQ(edit->toPlainText(), QString());
    EXPECT_EQ(again.UserPsw()->property("PasswordChar").toString(), QStringLiteral("*"));
  }
  QTest::mouseClick(edit->viewport(), Qt::LeftButton);
  QTest::keyClicks(edit, QStringLiteral("x"));
  EXPECT_EQ(again.UserPsw()->property("PasswordChar").toString(), QStringLiteral("*"));
  EXPECT_EQ(text(again.UserPsw()), QStringLiteral("x"));
  again.reject();
}

namespace {
// The columns and rows of an image that hold a pixel darker than the lightest
// by more than a little: where something is drawn on a plain ground.
struct Ink {
  int columns = 0;
  QList<int> rows;
};
Ink inkOf(const QImage &image) {
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  int light = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      light = qMax(light, qGray(img.pixel(x, y)));
  Ink ink;
  QSet<int> columns;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < light - 60) {
        columns.insert(x);
        if (!ink.rows.contains(y))
          ink.rows << y;
      }
  ink.columns = int(columns.size());
  return ink;
}
} // namespace

// The first thing a clerk reads: the account set's file name however long
// its path, the hint for the first login while the box waits for typing, and
// option captions that do not look disabled.
TEST_F(FrmLoginTest, TheAccountSetNameTheHintAndTheOptionsCanBeRead) {
  FrmLogin &login = load();
  // The hint is gone from the focused, empty box: nothing but the caret.
  QPlainTextEdit *edit = showWithThePasswordBoxFocused(login);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(login.UserPsw()->property("PasswordChar").toString(), QStringLiteral("*"));
  EXPECT_LT(inkOf(edit->viewport()->grab().toImage()).columns, 4);
  test::grabWidget(&login, QStringLiteral("login_hint"));
  QTest::keyClicks(edit, QStringLiteral("x"));
  EXPECT_LT(inkOf(edit->viewport()->grab().toImage()).columns, 15);
  EXPECT_EQ(text(login.UserPsw()), QStringLiteral("x"));

  for (const char *name : {"Label1", "Label2"}) {
    auto *caption = login.findChild<QLabel *>(QLatin1String(name));
    ASSERT_NE(caption, nullptr);
    const QImage img = login.grab(caption->geometry()).toImage();
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        darkest = qMin(darkest, qGray(img.pixel(x, y)));
    EXPECT_LT(darkest, 100) << name;
  }

  // A long path stays on one line and shows its end: paths that differ only
  // at the start look the same, a different file name does not.
  const QString folders = QStringLiteral("/单位/财务部门/票据打印/二〇二六年度账套/");
  const auto shown = [&](const QString &path) {
    ui_->answer(MsgAnswer::Ok); // no such file
    login.setAccountText(path);
    QApplication::processEvents();
    // The text area: inside the border, left of the browse button.
    auto *combo = qobject_cast<SComboBox *>(login.AccName());
    QRect area = combo->rect().adjusted(2, 2, -2, -2);
    area.setRight(combo->stripRect().x() - 2);
    return combo->grab(area).toImage();
  };
  const QImage a = shown(QStringLiteral("/home/clerk") + folders + QStringLiteral("账套一.P17"));
  const QImage b = shown(QStringLiteral("/srv/share") + folders + QStringLiteral("账套一.P17"));
  const QImage c = shown(QStringLiteral("/home/clerk") + folders + QStringLiteral("账套二.P17"));
  test::grabWidget(&login, QStringLiteral("login_long_path"));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  const Ink ink = inkOf(a);
  ASSERT_FALSE(ink.rows.isEmpty());
  EXPECT_LE(ink.rows.last() - ink.rows.first(), QFontMetrics(login.AccName()->font()).height());
  login.reject();
}

TEST_F(FrmLoginTest, TheBrowseButtonOpensTheFileDialogOnlyWhileTheAccountSetMayChange) {
  FrmLogin &login = load();
  login.show();
  auto *account = qobject_cast<SComboBox *>(login.AccName());
  ASSERT_NE(account, nullptr);
  const QPoint button = account->stripRect().center();
  const QString other = test::makeAccountSet(folder_, QStringLiteral("另一个.P17"));
  ui_->answerOpenFile(other);
  QTest::mousePress(account, Qt::LeftButton, {}, button);
  QTest::mouseRelease(account, Qt::LeftButton, {}, button);
  EXPECT_EQ(login.accountText(), QStringLiteral("另一个.P17"));
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].kind, test::ScriptedUi::Kind::OpenFile);

  login.setAccountFixed(true);
  QTest::mousePress(account, Qt::LeftButton, {}, button);
  QTest::mouseRelease(account, Qt::LeftButton, {}, button);
  EXPECT_EQ(ui_->shown().size(), 1u);
}

TEST_F(FrmLoginTest, ABareNameInLoginIniMeansTheProgramFolderWhateverTheWorkingFolder) {
  test::TempFolder elsewhere;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  FrmLogin &login = load();
  QDir::setCurrent(before);
  EXPECT_TRUE(login.AccountOpened());
  EXPECT_TRUE(login.BtnOK()->isEnabled());
  EXPECT_EQ(login.UserName()->property("ListCount").toInt(), 2);
}

TEST_F(FrmLoginTest, ASecondRunningCopyIsRefused) {
  SingleInstance other(folder_.file(QStringLiteral("running.lock")));
  ASSERT_TRUE(other.tryLock());
  ui_->answer(MsgAnswer::Ok);
  EXPECT_EQ(FrmLogin::instance().Load(), FrmLogin::LoadResult::Refused);
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("TalvorQuorvex已经运行了！"));
  EXPECT_EQ(ui_->lastMessage().icon, MsgIcon::Information);
  EXPECT_EQ(MDIFrm::existing(), nullptr);
}

TEST_F(FrmLoginTest, ALegacyPlainTextPasswordLogsInOnceAndIsThenAHash) {
  execOn(accountSet(), QStringLiteral("UPDATE 系统登录表 SET 用户密码 = 'Old-Pw' WHERE 用户名称 = '张三'"));
  FrmLogin &login = load();
  chooseUser(login, QStringLiteral("张三"));
  login.UserPsw()->setProperty("Text", QStringLiteral("old-pw")); // case counts
  ui_->answer(MsgAnswer::Ok);
  login.BtnOK_Click();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("密码错误！"));
  login.UserPsw()->setProperty("Text", QStringLiteral("Old-Pw"));
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  const QString stored =
      scalarOn(accountSet(), QStringLiteral("SELECT 用户密码 FROM 系统登录表 WHERE 用户名称 = '张三'"))
          .toString();
  EXPECT_TRUE(db::isPasswordHash(stored));
  EXPECT_TRUE(db::verifyPassword(stored, QStringLiteral("Old-Pw")));
}

TEST_F(FrmLoginTest, ARememberedPasswordFillsTheBoxWithAMarkerAndLogsIn) {
  execOn(accountSet(), QStringLiteral("UPDATE 系统登录表 SET 记住密码 = -1 WHERE 用户名称 = '张三'"));
  execOn(accountSet(), QStringLiteral("UPDATE 账套设置 SET 最后登录用户ID = ?"),
         {idOf(QStringLiteral("张三"))});
  FrmLogin &login = load();
  EXPECT_EQ(text(login.UserName()), QStringLiteral("张三"));
  EXPECT_EQ(login.SCheckBox_Psw()->property("Value").toString(), QStringLiteral("1"));
  EXPECT_EQ(login.SCheckBox_Login()->property("Value").toString(), QStringLiteral("0"));
  EXPECT_EQ(login.UserPsw()->property("PasswordChar").toString(), QStringLiteral("*"));
  const QString shown = text(login.UserPsw());
  EXPECT_EQ(shown, data::UserPassword::rememberedMarker());
  EXPECT_FALSE(shown.contains(QStringLiteral("abc123")));

  // Replaced by a wrong password: refused.
  login.UserPsw()->setProperty("Text", QStringLiteral("zzz"));
  ui_->answer(MsgAnswer::Ok);
  login.BtnOK_Click();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("密码错误！"));
  EXPECT_EQ(MDIFrm::existing(), nullptr);

  // Opened afresh: OK without typing logs in.
  login.Load();
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("张三"));
}

// A password remembered in one account set never opens another: browsing to
// a set whose user of the same name has a password and nothing remembered
// empties the box, and OK without typing is refused.
TEST_F(FrmLoginTest, ARememberedPasswordIsHonouredOnlyInItsOwnAccountSet) {
  execOn(accountSet(), QStringLiteral("UPDATE 系统登录表 SET 记住密码 = -1 WHERE 用户名称 = '系统管理员'"));
  execOn(accountSet(), QStringLiteral("UPDATE 账套设置 SET 最后登录用户ID = ?"),
         {idOf(QStringLiteral("系统管理员"))});
  const QString other = test::makeAccountSet(folder_, QStringLiteral("另一个.P17"));
  execOn(other,
         QStringLiteral("UPDATE 系统登录表 SET 用户密码 = ?, 记住密码 = 0 WHERE 用户名称 = '系统管理员'"),
         {data::UserPassword::hash(QStringLiteral("B-secret"))});

  FrmLogin &login = load();
  login.show();
  ASSERT_EQ(text(login.UserPsw()), data::UserPassword::rememberedMarker());
  auto *account = qobject_cast<SComboBox *>(login.AccName());
  ASSERT_NE(account, nullptr);
  const QPoint button = account->stripRect().center();
  ui_->answerOpenFile(other);
  QTest::mousePress(account, Qt::LeftButton, {}, button);
  QTest::mouseRelease(account, Qt::LeftButton, {}, button);
  ASSERT_EQ(login.accountText(), QStringLiteral("另一个.P17"));
  EXPECT_EQ(text(login.UserName()), QStringLiteral("系统管理员"));
  EXPECT_NE(text(login.UserPsw()), data::UserPassword::rememberedMarker());
  EXPECT_EQ(login.SCheckBox_Psw()->property("Value").toString(), QStringLiteral("0"));

  ui_->answer(MsgAnswer::Ok);
  QTest::mouseClick(login.BtnOK(), Qt::LeftButton);
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("密码错误！"));
  EXPECT_EQ(MDIFrm::existing(), nullptr);

  // Even with the marker put back into the box by hand, B does not take it.
  login.UserPsw()->setProperty("Text", data::UserPassword::rememberedMarker());
  ui_->answer(MsgAnswer::Ok);
  login.BtnOK_Click();
  EXPECT_EQ(ui_->lastMessage().text, QStringLiteral("密码错误！"));
  EXPECT_EQ(MDIFrm::existing(), nullptr);

  // B's own password opens B.
  login.UserPsw()->setProperty("Text", QStringLiteral("B-secret"));
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(data::Session::current().accountSetPath(), other);
}

TEST_F(FrmLoginTest, TickedOptionsAreSavedAndAutomaticLoginSkipsTheWindowOnce) {
  FrmLogin &login = load();
  login.show();
  clickCheck(login.SCheckBox_Psw());
  clickCheck(login.SCheckBox_Login());
  EXPECT_EQ(login.SCheckBox_Login()->property("Value").toString(), QStringLiteral("1"));
  EXPECT_TRUE(login.SettingsChanged());
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(
      scalarOn(accountSet(), QStringLiteral("SELECT 记住密码 FROM 系统登录表 WHERE 用户名称 = '系统管理员'"))
          .toInt(),
      -1);
  EXPECT_EQ(
      scalarOn(accountSet(), QStringLiteral("SELECT 自动登录 FROM 系统登录表 WHERE 用户名称 = '系统管理员'"))
          .toInt(),
      -1);
  EXPECT_EQ(lastUserId(), idOf(QStringLiteral("系统管理员")));

  // The next program start logs in at once, the window never shown.
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  data::Session::current().closeAccountSet();
  FrmLogin &next = load(FrmLogin::LoadResult::LoggedIn);
  EXPECT_FALSE(next.isVisible());
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("系统管理员"));

  // Switching user from pane 7 shows the window, with the account set fixed
  // and no automatic login.
  bool shownFixed = false, shownEnabled = true;
  QTimer::singleShot(0, [&] {
    FrmLogin *w = FrmLogin::existing();
    shownFixed = w && w->isVisible();
    shownEnabled = w && w->AccName()->property("Enabled").toBool();
    if (w)
      w->reject();
  });
  QTest::mouseClick(MDIFrm::existing()->StatusBar()->paneWidget(7), Qt::LeftButton);
  EXPECT_TRUE(shownFixed);
  EXPECT_FALSE(shownEnabled);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("系统管理员"));
}

TEST_F(FrmLoginTest, AutomaticLoginChecksTheVersion) {
  execOn(accountSet(), QStringLiteral("UPDATE 系统登录表 SET 自动登录 = -1 WHERE 用户名称 = '系统管理员'"));
  execOn(accountSet(), QStringLiteral("UPDATE VER SET Ver = '2016'"));
  load(FrmLogin::LoadResult::Shown);
  EXPECT_EQ(MDIFrm::existing(), nullptr);
}

// The account set's database password is checked once the window is up:
// until then the window shows what the file holds. A set made under
// another password then ends as one that could not be opened, untouched,
// whichever comes first: the check beside the painted window, OK, or
// automatic login.
TEST_F(FrmLoginTest, AnAccountSetUnderAnotherDatabasePasswordIsRefusedOnceTheWindowIsUp) {
  struct Case {
    const char *what;
    bool autoLogin;
    std::function<void(FrmLogin &)> act;
  };
  const Case cases[] = {
      {"window painted", false,
       [this](FrmLogin &login) {
         login.show();
         EXPECT_TRUE(test::waitUntil([this] { return !ui_->messages().empty(); }));
       }},
      {"OK at once", false, [](FrmLogin &login) { login.BtnOK_Click(); }},
      {"automatic login", true, nullptr},
  };
  const QString refused = QStringLiteral("无法打开账套：") + db::describe(db::OpenFailure::WrongPassword);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = test::makeAccountSet(folder_, QString::fromLatin1(c.what) + QStringLiteral(".P17"));
    if (c.autoLogin)
      execOn(path, QStringLiteral("UPDATE 系统登录表 SET 自动登录 = -1 WHERE 用户名称 = '系统管理员'"));
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    const QByteArray other = db::hashPassword(QStringLiteral("另一个密码")).toLatin1();
    sqlite3_exec(
        h,
        ("PRAGMA journal_mode = DELETE; UPDATE tq_meta SET value = '" + other + "' WHERE key = 'password'")
            .constData(),
        nullptr, nullptr, nullptr);
    sqlite3_close(h);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    writeLoginIni(QFileInfo(path).fileName());
    ui_->answer(MsgAnswer::Ok);
    const size_t told = ui_->messages().size();

    FrmLogin &login = load(FrmLogin::LoadResult::Shown);
    if (c.act) {
      EXPECT_EQ(ui_->messages().size(), told);
      EXPECT_EQ(text(login.UserName()), QStringLiteral("系统管理员"));
      c.act(login);
    }
    ASSERT_EQ(ui_->messages().size(), told + 1);
    EXPECT_EQ(ui_->lastMessage().text, refused);
    EXPECT_EQ(MDIFrm::existing(), nullptr);
    EXPECT_FALSE(login.AccountOpened());
    EXPECT_FALSE(login.BtnOK()->isEnabled());
    EXPECT_EQ(login.UserName()->property("ListCount").toInt(), 0);
    EXPECT_EQ(text(login.UserName()), QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before) << "the file was written";
    file.close();
    FrmLogin::destroyInstance();
  }
}

TEST_F(FrmLoginTest, LookAlikeUserNamesAreNeitherListedNorLoggedIn) {
  // Two users that read as the administrator, one of them last with
  // automatic login and the empty password.
  for (const QString &name : {QStringLiteral("系统管理员\u200B"), QStringLiteral(" 系统管理员")})
    execOn(accountSet(),
           QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码, 自动登录) VALUES (?, '', -1)"),
           {name});
  execOn(accountSet(),
         QStringLiteral("UPDATE 账套设置 SET 最后登录用户ID = (SELECT MAX(ID) FROM 系统登录表)"));
  ui_->answer(MsgAnswer::Ok);
  FrmLogin &login = load(); // no automatic login for a look-alike
  EXPECT_EQ(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(ui_->lastMessage().text.contains(QStringLiteral("不可见字符")));
  QStringList listed;
  for (int i = 0; i < login.UserName()->property("ListCount").toInt(); ++i) {
    QString item;
    QMetaObject::invokeMethod(login.UserName(), "List", Q_RETURN_ARG(QString, item), Q_ARG(int, i));
    listed << item;
  }
  EXPECT_EQ(listed, (QStringList{QStringLiteral("系统管理员"), QStringLiteral("张三")}));
  // Even put into the box by hand, such a name is refused.
  login.UserName()->setProperty("Text", QStringLiteral("系统管理员\u200B"));
  ui_->answer(MsgAnswer::Ok);
  login.BtnOK_Click();
  EXPECT_EQ(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(ui_->lastMessage().text.contains(QStringLiteral("不可见字符")));
}

// The window's _NET_WM_WINDOW_OPACITY as the X server holds it (what a
// compositor draws), or -1 where there is no X server or no xprop.
double serverOpacity(QWidget *w) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    return -1;
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_WM_WINDOW_OPACITY")});
  if (!xprop.waitForFinished(5000))
    return -1;
  const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
  const qsizetype eq = out.indexOf(QLatin1Char('='));
  // No property at all means fully opaque.
  return eq < 0 ? 1.0 : out.mid(eq + 1).trimmed().toDouble() / 4294967295.0;
}

TEST_F(FrmLoginTest, KeysCloseOnlyTheListPressTheFocusedButtonAndMarkTheFocusedOption) {
  FrmLogin &login = load();
  login.show();
  QApplication::setActiveWindow(&login);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !login.fadeRunning(); }, 3000));

  // Escape with the user list open closes the list, not the window.
  // The list is opened by a click on its button while the focus is still
  // in the account-set box, as a user does it.
  auto *users = qobject_cast<SComboBox *>(login.UserName());
  auto *account = qobject_cast<SComboBox *>(login.AccName());
  ASSERT_NE(users, nullptr);
  ASSERT_NE(account, nullptr);
  account->textBox()->setFocus();
  QApplication::processEvents();
  const QPoint onButton = users->stripRect().center();
  QTest::mousePress(users, Qt::LeftButton, {}, onButton);
  QTest::mouseRelease(users, Qt::LeftButton, {}, onButton);
  ASSERT_TRUE(users->dropDownOpen());
  test::grabWidget(&login, QStringLiteral("login_list_open"));
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &login, Qt::Key_Escape);
  EXPECT_FALSE(users->dropDownOpen());
  EXPECT_TRUE(login.isVisible());
  EXPECT_EQ(login.result(), 0);

  // The options show where the focus is: a frame around the caption.
  for (auto [check, label] :
       {std::pair{login.SCheckBox_Psw(), "Label1"}, std::pair{login.SCheckBox_Login(), "Label2"}}) {
    auto *caption = login.findChild<QLabel *>(QLatin1String(label));
    ASSERT_NE(caption, nullptr);
    const QImage before = login.grab(caption->geometry()).toImage();
    check->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(caption->property("focusMark").toBool()) << label;
    const QImage after = login.grab(caption->geometry()).toImage();
    int changed = 0;
    for (int x = 0; x < after.width(); ++x)
      changed += after.pixel(x, 0) != before.pixel(x, 0) ? 1 : 0;
    EXPECT_GT(changed, after.width() / 4) << label;
    test::grabWidget(&login, QStringLiteral("login_focus_%1").arg(QLatin1String(label)));
  }
  login.BtnCancel()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(login.findChild<QLabel *>(QStringLiteral("Label2"))->property("focusMark").toBool());

  // Enter on the focused OK button presses it.
  login.BtnOK()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(login.BtnOK(), Qt::Key_Return);
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("系统管理员"));
}

TEST_F(FrmLoginTest, TheSwitchUserWindowFadesInToFullyOpaque) {
  FrmLogin &login = load();
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  double opacity = -2, onServer = -2;
  bool stopped = false;
  // Looked at from the dialog's own event loop: first the fade must be seen
  // running in the shown window, then its end is awaited. A loaded machine
  // may open the window and run the fade's steps late; a fixed delay could
  // look before the window was shown again.
  bool seenFading = false;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    FrmLogin *w = FrmLogin::existing();
    if (!w)
      return;
    seenFading = seenFading || (w->isVisible() && w->fadeRunning());
    const bool late = waited.elapsed() > 20000;
    if (!late && (!seenFading || w->fadeRunning()))
      return;
    poll.stop();
    stopped = !late;
    QApplication::processEvents();
    opacity = w->windowHandle() ? w->windowHandle()->opacity() : -1;
    onServer = serverOpacity(w);
    test::grabWidget(w, QStringLiteral("login_switch_user"));
    w->reject();
  });
  poll.start();
  QTest::mouseClick(MDIFrm::existing()->StatusBar()->paneWidget(7), Qt::LeftButton);
  EXPECT_TRUE(stopped);
  EXPECT_DOUBLE_EQ(opacity, 1.0);
  if (onServer >= 0) { // under X: the server was told, not only Qt
    EXPECT_NEAR(onServer, 1.0, 1e-6);
  }
}

// The icon sizes the X server holds for a window (_NET_WM_ICON), or
// nullopt where there is no X server or no xprop.
std::optional<QList<QSize>> serverIconSizes(QWidget *w) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    return std::nullopt;
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("-f"),
               QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
  if (!xprop.waitForFinished(5000))
    return std::nullopt;
  const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
  QList<qint64> values;
  for (const QString &v :
       out.mid(out.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    values << v.trimmed().toLongLong();
  QList<QSize> sizes;
  for (qsizetype i = 0; i + 1 < values.size() && values[i] > 0;) {
    sizes << QSize(int(values[i]), int(values[i + 1]));
    i += 2 + values[i] * values[i + 1];
  }
  return sizes;
}

TEST_F(FrmLoginTest, TheWindowsCarryTheProgramIconInTheSizesDesktopsDraw) {
  FrmLogin &login = load();
  login.show();
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  for (QWidget *w : {static_cast<QWidget *>(&login), static_cast<QWidget *>(MDIFrm::existing())}) {
    const QList<QSize> sizes = w->windowIcon().availableSizes();
    for (int side : {16, 32, 48, 256})
      EXPECT_TRUE(sizes.contains(QSize(side, side))) << w->objectName().toStdString() << " " << side;
  }
  if (const auto onServer = serverIconSizes(MDIFrm::existing())) {
    EXPECT_TRUE(onServer->contains(QSize(16, 16)));
    EXPECT_TRUE(onServer->contains(QSize(32, 32)));
  }
}

TEST_F(FrmLoginTest, SwitchingUserOverTheMainWindow) {
  FrmLogin &login = load();
  login.BtnOK_Click();
  ASSERT_NE(MDIFrm::existing(), nullptr);
  QTimer::singleShot(0, [&] {
    FrmLogin *w = FrmLogin::existing();
    ASSERT_NE(w, nullptr);
    chooseUser(*w, QStringLiteral("张三"));
    w->UserPsw()->setProperty("Text", QStringLiteral("abc123"));
    w->BtnOK_Click();
  });
  QTest::mouseClick(MDIFrm::existing()->StatusBar()->paneWidget(7), Qt::LeftButton);
  EXPECT_EQ(MDIFrm::existing()->StatusBar()->paneText(7), QStringLiteral("张三"));
  EXPECT_EQ(data::Session::current().userName(), QStringLiteral("张三"));
  EXPECT_EQ(data::Session::current().userId(), idOf(QStringLiteral("张三")));
  // A click on any other pane does nothing.
  QTest::mouseClick(MDIFrm::existing()->StatusBar()->paneWidget(3), Qt::LeftButton);
}

// The user list opens under its field with every user of the office in view,
// 系统管理员 first, even when the last user is far down; Home lights the first
// user and Enter picks the lit one, End the last.
TEST_F(FrmLoginTest, TheUserListShowsEveryUserAndTakesHomeEndAndEnter) {
  for (int i = 1; i <= 9; ++i)
    execOn(accountSet(), QStringLiteral("INSERT INTO 系统登录表 (用户名称, 用户密码) VALUES (?, '')"),
           {QStringLiteral("组员%1").arg(i)});
  execOn(accountSet(), QStringLiteral("UPDATE 账套设置 SET 最后登录用户ID = ?"),
         {idOf(QStringLiteral("组员9"))});
  FrmLogin &login = load();
  login.show();
  QApplication::setActiveWindow(&login);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !login.fadeRunning(); }, 3000));
  auto *users = qobject_cast<SComboBox *>(login.UserName());
  ASSERT_NE(users, nullptr);
  ASSERT_EQ(text(users), QStringLiteral("组员9"));
  const auto openList = [&] {
    QWidget *box = users->textBox()->viewport();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    return users->dropDownOpen();
  };
  ASSERT_TRUE(openList());
  DropDownWindow *list = users->dropDownWindow();
  EXPECT_EQ(list->geometry().topLeft(), users->mapToGlobal(QPoint(0, users->height())));
  EXPECT_EQ(list->scrollPosition(), 0);
  EXPECT_EQ(list->height(), users->ItemHeight() * 11 + 4); // all eleven users
  EXPECT_EQ(list->highlightedRow(), 10);
  test::grabWidget(list, QStringLiteral("login_user_list"));

  const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
  key(Qt::Key_Home);
  EXPECT_EQ(list->highlightedRow(), 0);
  key(Qt::Key_Return);
  EXPECT_FALSE(users->dropDownOpen());
  EXPECT_EQ(text(users), data::kAdministrator);
  EXPECT_TRUE(login.isVisible()); // Enter picked, it did not log in

  ASSERT_TRUE(openList());
  key(Qt::Key_End);
  key(Qt::Key_Enter);
  EXPECT_EQ(text(users), QStringLiteral("组员9"));
  EXPECT_TRUE(login.isVisible());
}

} // namespace
} // namespace tq
