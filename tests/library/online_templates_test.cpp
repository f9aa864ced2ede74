// The online template window: the service's list, the download of one
// template and its import, against a small HTTP server on 127.0.0.1.
#include "data/opener.h"
#include "data/session.h"
#include "library/frm_bill_online_templates.h"
#include "library/library_windows.h"
#include "library/online_template_list.h"
#include "library/online_templates.h"
#include "library/template_file_export.h"
#include "library/template_library.h"
#include "local_http_server.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/settings.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/rar4_writer.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/wait.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace tq {
namespace {

using library::OnlineTemplateList;
using library::OnlineTemplates;
using test::Rar4Writer;

// Each UTF-8 byte outside the unreserved set becomes %XX. The cases cover sequences of one to four
// bytes; U+0800 is the first code point that needs three, giving E0 A0 80.
TEST(OnlineTemplateList, UrlEncodeLeavesOnlyUnreservedCharacters) {
  const struct {
    QString text;
    QString encoded;
  } cases[] = {
      {QString(), QString()},
      {QStringLiteral("中"), QStringLiteral("%E4%B8%AD")},
      {QString(QChar(0x00E9)), QStringLiteral("%C3%A9")},
      {QString(QChar(0x0800)), QStringLiteral("%E0%A0%80")},
      {QString::fromUcs4(U"\U0001F600"), QStringLiteral("%F0%9F%98%80")},
      {QStringLiteral("Az09-._~"), QStringLiteral("Az09-._~")},
      // Nothing of a search text may add a parameter or a path step.
      {QStringLiteral("a b&c=d#e%f+g/h?"), QStringLiteral("a%20b%26c%3Dd%23e%25f%2Bg%2Fh%3F")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OnlineTemplateList::UrlEncode(c.text), c.encoded) << c.text.toStdString();

  const QString base = QStringLiteral("https://t.example/svc");
  EXPECT_EQ(OnlineTemplateList::listUrl(base, QStringLiteral("中 &x=1")).toEncoded(),
            "https://t.example/svc/findtmpEXE.php?findtext=%E4%B8%AD%20%26x%3D1");
  // A base address with a trailing slash gives the same path as one without, so no double slash
  // appears before the script's name.
  EXPECT_EQ(OnlineTemplateList::listUrl(base + "/", QString()).toEncoded(),
            "https://t.example/svc/findtmpEXE.php?findtext=");
  // The slash inside the name is escaped as %2F, so "../票" stays one file name below T16 instead
  // of climbing a directory.
  EXPECT_EQ(OnlineTemplateList::archiveUrl(base, QStringLiteral("../票")).toEncoded(),
            "https://t.example/svc/upload/file/T16/..%2F%E7%A5%A8.rar");
  // The base address must be a web address.
  for (const char *bad : {"file:///etc/", "ftp://t.example/", "", "templates"})
    EXPECT_FALSE(OnlineTemplateList::listUrl(QString::fromLatin1(bad), QStringLiteral("x")).isValid()) << bad;
}

TEST(OnlineTemplateList, PiecesAndFields) {
  const QString page =
      QStringLiteral("<html>head <a name=\"更新时间B\"></a>no name here<a name=\"更新时间E\"></a>"
                     "<a name='分页符'></a>"
                     "<p><a name=\"模板名称B\"></a>工行支票<a name=\"模板名称E\"></a>"
                     "<a name=\"更新时间B\"></a>2024-05-01<a name=\"更新时间E\"></a>"
                     "<a name=\"实际尺寸B\"></a>210x93mm<a name=\"实际尺寸E\"></a></p>"
                     "<a name='分页符'></a>"
                     // A name without its end anchor, a size whose end comes first.
                     "<a name=\"模板名称B\"></a>broken <a name=\"实际尺寸E\"></a>x<a name=\"实际尺寸B\"></a>"
                     "<a name='分页符'></a><a name='分页符'></a>tail</html>");
  // Four separators cut the page into five pieces: the head, the whole template, the broken one,
  // an empty one and the tail. Two entries are expected, so the text before the first separator,
  // the text after the last and the empty piece must not count as templates.
  const QList<library::OnlineTemplate> list = OnlineTemplateList::parse(page);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].name, QStringLiteral("工行支票"));
  EXPECT_EQ(list[0].updated, QStringLiteral("2024-05-01"));
  EXPECT_EQ(list[0].size, QStringLiteral("210x93mm"));
  // The broken piece still takes a place in the list. A field whose end anchor is missing, or
  // stands before its begin anchor, comes out empty instead of running on into the following text.
  EXPECT_EQ(list[1].name, QString());
  EXPECT_EQ(list[1].size, QString());
}

// The list page as the service sends it: in the Chinese code page.
QByteArray listPage(const QStringList &names) {
  // Each template follows a separator and one more closes the page, so an empty name list yields a
  // single separator and no entry. The date's last digits are the name's position plus one: the
  // second name gets 2025-03-02.
  QString html = QStringLiteral("<html><body>搜索结果");
  for (const QString &n : names)
    html += QStringLiteral("<a name='分页符'></a><div><a name=\"模板名称B\"></a>%1<a name=\"模板名称E\"></a>"
                           "<a name=\"更新时间B\"></a>2025-03-0%2<a name=\"更新时间E\"></a>"
                           "<a name=\"实际尺寸B\"></a>宽:210 高:93<a name=\"实际尺寸E\"></a></div>")
                .arg(n)
                .arg(names.indexOf(n) + 1);
  html += QStringLiteral("<a name='分页符'></a></body></html>");
  QStringEncoder gb("GB18030");
  return gb.encode(html);
}

// The server compares targets byte for byte as the client sent them, so the route has to be
// written in the same percent-encoded form that the window requests.
QByteArray archiveTarget(const QString &name) {
  return "/upload/file/T16/" + OnlineTemplateList::UrlEncode(name).toLatin1() + ".rar";
}

// Gives each test a fresh account set that already holds the template 工行支票, and points the
// template service setting at the local server. Windows opened through openWindow() hand their
// downloads to a recording importer, so the database stays as it was unless a test puts the real
// import back.
class OnlineTemplatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.isListening());
    ASSERT_TRUE(data::Session::current().openAccountSet(test::makeAccountSet(folder)));
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', "
                                 "'工行支票')")));
    // Settings are shared by the whole process, so the old ones are kept here and put back in
    // TearDown(); otherwise later tests would ask a server that is gone.
    previous = Settings::current();
    Settings s = previous;
    s.templateService = server.base();
    Settings::setCurrent(s);
  }
  void TearDown() override {
    Settings::setCurrent(previous);
    data::Session::current().closeAccountSet();
  }
  db::Database &db() { return data::Session::current().db(); }

  // A window on the search text with its list loaded.
  std::unique_ptr<FrmBill_OnlineTemplates> openWindow(const QString &findText) {
    auto w = std::make_unique<FrmBill_OnlineTemplates>(db());
    w->logic().FindText = findText;
    w->logic().Folder = QStringLiteral("发票");
    w->logic().setImporter([this](const QString &file, const QString &folder) {
      QFile f(file);
      // The content has to be read during the call, because the temporary file no longer exists
      // once the download has ended.
      imported << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
      importedPaths << file;
      importedFolders << folder;
      if (duringImport)
        duringImport();
      return importAnswer;
    });
    w->show();
    bool handled = false;
    // Connected before Load(), so that the signal cannot be missed however early the list is
    // handled.
    QObject::connect(&w->logic(), &OnlineTemplates::listHandled, [&handled] { handled = true; });
    w->Load();
    EXPECT_TRUE(test::waitUntil([&] { return handled; }));
    return w;
  }

  // Clicks the row's download cell and waits for the download's end; the
  // texts the cell showed meanwhile, in order.
  QStringList download(FrmBill_OnlineTemplates &w, int row) {
    QStringList texts;
    SheetModel *sheet = w.logic().sheet();
    // Records each text the cell takes on while the download runs, which is how the tests see
    // progress steps that the final text has overwritten.
    auto c = QObject::connect(sheet, &SheetModel::cellChanged, [&](int r, int col) {
      if (r == row && col == OnlineTemplates::DownloadColumn)
        texts << sheet->text(r, col);
    });
    bool done = false;
    auto d = QObject::connect(&w.logic(), &OnlineTemplates::downloadHandled, [&done] { done = true; });
    SheetView *grid = w.grid();
    // visualRect() answers in viewport coordinates, which is why the click below goes to the
    // viewport and not to the grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(row, OnlineTemplates::DownloadColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
    // Both lambdas refer to locals of this call, while the window lives on and may download again;
    // the connections must end before the return.
    QObject::disconnect(c);
    QObject::disconnect(d);
    return texts;
  }

  test::TempFolder folder;
  test::ScriptedUi ui;
  test::LocalHttpServer server;
  Settings previous;
  // The three import lists grow together, one entry per importer call: the file's content, its
  // path and the target folder.
  QList<QByteArray> imported;
  QStringList importedPaths;
  QStringList importedFolders;
  // What the recording importer returns: success and the template's name. Tests change it to play
  // a declined import or another name.
  library::TemplateImportResult importAnswer{true, QStringLiteral("新模板"), QString()};
  // Called from inside the importer when set, which lets a test act at a moment when the download
  // is certainly still in progress.
  std::function<void()> duringImport;
};

TEST_F(OnlineTemplatesTest, ListsTemplatesMarkedForDownloadOrUpdateAndDownloadsOneInChunks) {
  const QString fresh = QStringLiteral("<b>新</b> 模板&1");
  server.route("/findtmpEXE.php?findtext=%E6%94%AF%E7%A5%A8%20%26%20x",
               {200, listPage({QStringLiteral("工行支票"), fresh})});
  // A 5000-byte archive: 1024 x 4 + 904.
  const QByteArray name = "t.T16";
  // The payload is sized so that header bytes and content together make exactly 5000; the
  // percentages expected below depend on that total.
  const QByteArray payload(5000 - Rar4Writer::overhead({int(name.size())}), 'T');
  const QByteArray archive = Rar4Writer().addFile(QString::fromLatin1(name), payload).bytes();
  ASSERT_EQ(archive.size(), 5000);
  server.route(archiveTarget(fresh), {200, archive});

  auto w = openWindow(QStringLiteral("支票 & x"));
  SheetModel *sheet = w->logic().sheet();
  ASSERT_EQ(sheet->rowCount(), 2);
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("累计个数:2"));
  EXPECT_EQ(sheet->text(1, OnlineTemplates::NameColumn), fresh); // as written, never as markup
  EXPECT_EQ(sheet->text(1, OnlineTemplates::UpdatedColumn), QStringLiteral("2025-03-02"));
  EXPECT_EQ(sheet->text(1, OnlineTemplates::SizeColumn), QStringLiteral("宽:210 高:93"));
  // 工行支票 is already in the account set, so its row offers an update in green; the unknown name in
  // row 1 offers a download in blue.
  EXPECT_EQ(sheet->text(0, OnlineTemplates::DownloadColumn), QStringLiteral("更新"));
  EXPECT_EQ(sheet->foreColor(0, OnlineTemplates::DownloadColumn), QColor(0, 255, 0));
  EXPECT_EQ(sheet->text(1, OnlineTemplates::DownloadColumn), QStringLiteral("下载"));
  EXPECT_EQ(sheet->foreColor(1, OnlineTemplates::DownloadColumn), QColor(0, 128, 192));
  EXPECT_EQ(w->grid()->rowHeightTwips(0), 600);
  test::grabWidget(w.get(), QStringLiteral("online_templates_list"));

  // Clicks on the header or on another column start nothing.
  w->logic().clickCell(-1, OnlineTemplates::DownloadColumn);
  // The service's window reacts to the download column of a real row; row -1 is the header.
  w->logic().clickCell(1, OnlineTemplates::NameColumn);
  EXPECT_FALSE(w->logic().downloadRunning());

  const QStringList texts = download(*w, 1);
  // Progress counts the bytes received after each 1024-byte chunk and cuts off the fraction: 1024
  // / 5000 is 20.48 and shows 20, 3072 / 5000 is 61.44 and shows 61, 4096 / 5000 is 81.92 and
  // shows 81. The last 904 bytes complete 100.
  EXPECT_EQ(texts, (QStringList{"正在下载...20%", "正在下载...40%", "正在下载...61%", "正在下载...81%",
                                "正在下载...100%", "下载并导入成功"}));
  EXPECT_EQ(sheet->foreColor(1, OnlineTemplates::DownloadColumn), QColor(255, 0, 0));
  ASSERT_EQ(imported.size(), 1);
  // The importer gets the unpacked content of the archive's one file, not the archive itself.
  EXPECT_EQ(imported[0], payload);
  EXPECT_EQ(importedFolders, QStringList{QStringLiteral("发票")});
  EXPECT_FALSE(QFile::exists(importedPaths[0])); // the temporary files are gone
  EXPECT_EQ(w->logic().ResultText, QStringLiteral("新模板"));
  EXPECT_TRUE(ui.messages().empty());
  test::grabWidget(w.get(), QStringLiteral("online_templates_downloaded"));

  // A second download in the same visit: the last name stays.
  importAnswer.templateName = QStringLiteral("又一个");
  // A row that has been downloaded stays clickable, and its archive is fetched and imported
  // afresh.
  EXPECT_EQ(download(*w, 1).last(), QStringLiteral("下载并导入成功"));
  EXPECT_EQ(w->logic().ResultText, QStringLiteral("又一个"));
}

TEST_F(OnlineTemplatesTest, ListFailuresAreReported) {
  // An empty search sends nothing after the parameter's equals sign; an
  // empty page finds nothing.
  server.route("/findtmpEXE.php?findtext=", {200, QByteArray()});
  // The scripted answer is queued before the window opens, because the message appears while
  // openWindow() is still waiting for the list.
  ui.answer(MsgAnswer::Ok);
  auto w = openWindow(QString());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("找不到符合\"\"的模板！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::None);
  EXPECT_EQ(w->logic().sheet()->rowCount(), 0);

  // An error page is no list, whatever it holds.
  server.route("/findtmpEXE.php?findtext=x", {500, listPage({QStringLiteral("错")})});
  ui.answer(MsgAnswer::Ok);
  w = openWindow(QStringLiteral("x"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("网络连接错误"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::None);
  EXPECT_EQ(w->logic().sheet()->rowCount(), 0);
  // After a failed request the label keeps its loading text, since no count was ever worked out.
  EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("正在加载..."));

  // A page without templates lists nothing and says nothing.
  server.route("/findtmpEXE.php?findtext=y", {200, listPage({})});
  // No answer is queued here: unlike the empty body above, a page that has content but no
  // templates brings up no message.
  w = openWindow(QStringLiteral("y"));
  EXPECT_EQ(w->logic().sheet()->rowCount(), 0);

  // A window closed while its list request runs goes quietly.
  server.route("/findtmpEXE.php?findtext=slow", {0, {}});
  const std::size_t shown = ui.messages().size();
  {
    FrmBill_OnlineTemplates slow(db());
    slow.logic().FindText = QStringLiteral("slow");
    slow.Load();
    // The fourth request after the empty search, x and y. Waiting for it makes sure the request is
    // really under way when the window is destroyed at the end of the block.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 4; }));
  }
  // Lets the event loop run for a moment, so that a message caused by the broken-off request would
  // have time to appear before the count is compared.
  QTest::qWait(20);
  EXPECT_EQ(ui.messages().size(), shown);

  // No server at all.
  Settings s = Settings::current();
  // The address now names a port other than the local server's, so the request count checked at
  // the end must stay at four.
  s.templateService = QStringLiteral("http://127.0.0.1:1/");
  Settings::setCurrent(s);
  ui.answer(MsgAnswer::Ok);
  w = openWindow(QStringLiteral("z"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("网络连接错误"));
  EXPECT_EQ(server.requests().size(), 4);
}

// A list page larger than a list may be is broken off and said so; the
// list stays empty. The same page within the cap lists its templates.
TEST_F(OnlineTemplatesTest, AListPagePastTheCapIsRefused) {
  QStringList names;
  for (int i = 0; i < 200; ++i)
    names << QStringLiteral("模板%1").arg(i);
  const QByteArray page = listPage(names);
  server.route("/findtmpEXE.php?findtext=big", {200, page});
  auto w = openWindow(QStringLiteral("big"));
  ASSERT_EQ(w->logic().sheet()->rowCount(), 200);

  // A quarter of the page's own size, so the cap is certain to be passed whatever the encoded
  // length is.
  w->logic().maxListBytes = page.size() / 4;
  bool handled = false;
  QObject::connect(&w->logic(), &OnlineTemplates::listHandled, [&handled] { handled = true; });
  ui.answer(MsgAnswer::Ok);
  // The same window loads again, so the 200 rows from the first load must be cleared as well, not
  // merely left without additions.
  w->logic().LoadTemplateList();
  ASSERT_TRUE(test::waitUntil([&] { return handled; }));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("模板列表过大，无法显示！"));
  EXPECT_EQ(w->logic().sheet()->rowCount(), 0);
}

TEST_F(OnlineTemplatesTest, HostileOrBrokenArchivesImportNothing) {
  // The names double as file names on the server and as row numbers in the sheet: climb is row 0,
  // locked is row 4.
  const QStringList names = {QStringLiteral("climb"), QStringLiteral("link"), QStringLiteral("page"),
                             QStringLiteral("missing"), QStringLiteral("locked")};
  server.route("/findtmpEXE.php?findtext=a", {200, listPage(names)});
  // An entry whose path leads out of the directory it is unpacked into.
  server.route(archiveTarget(names[0]), {200, Rar4Writer().addFile("../../x.T16", "evil").bytes()});
  // An entry that is a symbolic link to a file elsewhere on the system, under a name that would
  // otherwise pass for a template.
  server.route(archiveTarget(names[1]),
               {200, Rar4Writer().add({"x.T16", "/etc/passwd", Rar4Writer::Kind::Symlink}).bytes()});
  // Status 200 with a web page as the body: the transfer succeeds, and the content alone shows
  // that this is no archive.
  server.route(archiveTarget(names[2]), {200, "<html>maintenance</html>"});
  // names[3] is not served: 404.
  server.route(archiveTarget(names[4]),
               {200, Rar4Writer().add({"x.T16", "secret", Rar4Writer::Kind::File, true}).bytes()});
  auto w = openWindow(QStringLiteral("a"));
  ASSERT_EQ(w->logic().sheet()->rowCount(), 5);

  // Row 2 is left out because it puts up a message and needs a scripted answer. These four must
  // fail through the cell's text alone, which the empty message list confirms.
  for (int row : {0, 1, 3, 4}) {
    SCOPED_TRACE(names[row].toStdString());
    EXPECT_EQ(download(*w, row).last(), QStringLiteral("下载并导入失败"));
  }
  EXPECT_TRUE(ui.messages().empty());
  // A reply larger than a download may be is broken off, whatever it holds.
  server.route(archiveTarget(names[0]),
               {200, Rar4Writer().addFile("big.T16", QByteArray(300000, 'x')).bytes()});
  // The archive holds 300000 bytes of content, three times this cap, so the reply must be given up
  // although the archive itself is well formed.
  w->logic().maxDownloadBytes = 100000;
  EXPECT_EQ(download(*w, 0).last(), QStringLiteral("下载并导入失败"));
  w->logic().maxDownloadBytes = 65 * 1024 * 1024;
  EXPECT_TRUE(ui.messages().empty());
  // Not an archive at all: told, and the program goes on.
  ui.answer(MsgAnswer::Ok);
  EXPECT_EQ(download(*w, 2).last(), QStringLiteral("下载并导入失败"));
  EXPECT_TRUE(ui.lastMessage().text.endsWith(QStringLiteral("Tmp.rar 不是 RAR 压缩文件")));
  EXPECT_EQ(ui.lastMessage().title, QStringLiteral("错误"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Critical);
  // Covers all the downloads above: none of them may reach the importer.
  EXPECT_TRUE(imported.isEmpty());
  EXPECT_TRUE(w->logic().ResultText.isEmpty());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(OnlineTemplatesTest, OneDownloadAtATimeADeclinedImportFailsAndClosingWaits) {
  server.route("/findtmpEXE.php?findtext=b", {200, listPage({QStringLiteral("甲"), QStringLiteral("乙")})});
  server.route(archiveTarget(QStringLiteral("甲")), {200, Rar4Writer().addFile("a.t16", "A").bytes()});
  auto w = openWindow(QStringLiteral("b"));
  // The importer is still called and still receives the content; it is its answer that turns the
  // download into a failure.
  importAnswer = {false, QString(), QString()}; // the user kept the template there

  bool done = false;
  QObject::connect(&w->logic(), &OnlineTemplates::downloadHandled, [&done] { done = true; });
  w->logic().clickCell(0, OnlineTemplates::DownloadColumn);
  ui.answer(MsgAnswer::Ok);
  // The first download cannot have ended yet, as the local server needs the event loop of this
  // same thread to reply. The second click therefore meets a running download and gets the
  // message.
  w->logic().clickCell(1, OnlineTemplates::DownloadColumn);
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("下载任务运行中,请稍候..."));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  EXPECT_EQ(w->logic().sheet()->text(0, OnlineTemplates::DownloadColumn), QStringLiteral("下载并导入失败"));
  EXPECT_EQ(w->logic().sheet()->text(1, OnlineTemplates::DownloadColumn), QStringLiteral("下载"));
  // One entry: the refused click was not queued for later, and its row keeps the text it had.
  EXPECT_EQ(imported, QList<QByteArray>{"A"});
  EXPECT_TRUE(w->logic().ResultText.isEmpty());

  // Closing while a download is being imported waits for its end.
  importAnswer = {true, QStringLiteral("甲"), QString()};
  bool visibleAfterClose = false;
  // Runs inside the importer. The close request is made there and the window must still be visible
  // right after it; it disappears once the download has been dealt with.
  duringImport = [&] {
    w->reject();
    visibleAfterClose = w->isVisible();
  };
  done = false;
  w->logic().clickCell(0, OnlineTemplates::DownloadColumn);
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->logic().sheet()->text(0, OnlineTemplates::DownloadColumn), QStringLiteral("下载并导入成功"));
  // The name is still readable after the window has closed, so whoever opened it can pick up the
  // result.
  EXPECT_EQ(w->logic().ResultText, QStringLiteral("甲"));
}

TEST_F(OnlineTemplatesTest, TheOpenerShowsTheWindowModalOnTheSearchText) {
  server.route("/findtmpEXE.php?findtext=%E4%B8%AD", {200, listPage({QStringLiteral("中行进账单")})});
  library::registerLibraryWindows();
  int rows = -1;
  QString caption;
  // Once the list is in, the user closes the window.
  std::function<void()> closeWhenListed = [&] {
    auto *w = qobject_cast<FrmBill_OnlineTemplates *>(QApplication::activeModalWidget());
    if (w && w->logic().sheet()->rowCount() > 0) {
      rows = w->logic().sheet()->rowCount();
      caption = w->windowTitle();
      test::grabWidget(w, QStringLiteral("online_templates_modal"));
      QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnCancel")), Qt::LeftButton);
      return;
    }
    QTimer::singleShot(10, closeWhenListed);
  };
  // Has to be started before open(), which does not return until the window is closed; the timer
  // fires in the event loop that runs meanwhile.
  QTimer::singleShot(0, closeWhenListed);
  data::OpenRequest r;
  r.window = QStringLiteral("Frm票据打印_在线模板");
  r.arguments = {{QStringLiteral("FindText"), QStringLiteral("中")},
                 {QStringLiteral("Folder"), QStringLiteral("发票")}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(caption, QStringLiteral("云端在线模板"));
  ASSERT_TRUE(answer.has_value());
  // The answer is present but holds an empty text, which tells a visit without an import from a
  // window that could not be opened.
  EXPECT_EQ(answer->toString(), QString()); // nothing imported
}

TEST_F(OnlineTemplatesTest, ADownloadedTemplateLandsInTheCurrentFolderAndAsksBeforeItReplaces) {
  // A template as the service keeps it: a template file of its own.
  const QString name = QStringLiteral("农行进账单");
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 页宽) VALUES ('常用票据', ?, 210)"),
      {name}));
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, MT1) VALUES (?, "
                               "'Date1', '日期', '5')"),
                {name}));
  for (const char *prefix : {"票据查询_", "批量套打_"})
    ASSERT_TRUE(
        db().exec(QStringLiteral("CREATE TABLE \"%1%2\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, Date1 TEXT)")
                      .arg(QString::fromUtf8(prefix), name)));
  QString error;
  const QString file = folder.file(QStringLiteral("served.T17"));
  // The template is exported and then deleted, so the account set no longer knows the name and the
  // download has to bring it back from the served file.
  ASSERT_TRUE(library::exportTemplateFile(db(), name, file, &error)) << error.toStdString();
  ASSERT_TRUE(library::TemplateLibrary::DeleteTemplate(db(), name));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  server.route("/findtmpEXE.php?findtext=%E5%86%9C", {200, listPage({name})});
  server.route(archiveTarget(name),
               {200, Rar4Writer().addFile(name + QStringLiteral(".T16"), f.readAll()).bytes()});

  auto w = openWindow(QStringLiteral("农"));
  // Takes out the recording importer that openWindow() installed, so this test goes through the
  // real import into the database.
  w->logic().setImporter(nullptr); // the account set's own import
  // Set after the list has loaded, yet the imported row lands in this folder, as the query on 票据种类
  // shows.
  w->logic().Folder = QStringLiteral("常用票据");
  ASSERT_EQ(w->logic().sheet()->text(0, OnlineTemplates::DownloadColumn), QStringLiteral("下载"));
  EXPECT_EQ(download(*w, 0).last(), QStringLiteral("下载并导入成功"));
  EXPECT_EQ(w->logic().ResultText, name);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 票据种类 FROM 票据模板表 WHERE 票据模板名称 = ?"), {name})
                .toString(),
            QStringLiteral("常用票据"));
  // The detail row was inserted with MT1 '5' and is expected back as '20': the way through the
  // file and the import changes this value, so it must not be compared with the original.
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT MT1 FROM 模板明细表 WHERE 票据模板名称 = ?"), {name}).toString(),
      QStringLiteral("20"));

  // Again: the template is there now; No keeps it as it is.
  ui.answer(MsgAnswer::No);
  EXPECT_EQ(download(*w, 0).last(), QStringLiteral("下载并导入失败"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("模板\"") + name + QStringLiteral("\"已存在，是否覆盖？"));
  // One detail row, as before: declining neither removes the existing rows nor adds the downloaded
  // ones beside them.
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE 票据模板名称 = ?"), {name}).toInt(),
      1);
}

} // namespace
} // namespace tq
