/*
 * Drives template export and import end to end against two real account sets in a temporary
 * folder, then checks the conversion of older file layouts against rows held in memory. The
 * fixture opens one account set at a time in the process-wide session, so what a helper reads or
 * writes depends on which set was opened last. Commands run to their end inside one call, so the
 * answers to their dialogs are queued beforehand in the order the dialogs appear, and the messages
 * shown are examined afterwards. Tests that need exact error texts or outcomes call the library
 * functions directly and bypass the dialogs. The conversion tests feed the same reader through an
 * in-memory source, which lets them leave out columns that an older layout did not have.
 */
#include "data/names.h"
#include "data/session.h"
#include "fake_library_page.h"
#include "library/template_file_conversion.h"
#include "library/template_file_export.h"
#include "library/template_file_import.h"
#include "library/template_library.h"
#include "platform/db/jet_file.h"
#include "platform/db/jet_wire.h"
#include "platform/db/left_files.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/jet_like_file.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace tq {
namespace {

using library::ColumnValues;
using library::TemplateFileVersion;
using library::TemplateLibrary;

// Doubles as the folder a fresh account set opens on: the round-trip test imports through the
// command into the current tab and expects the template to be drawn under this name.
const QString kFolder = QStringLiteral("常用票据");
// Record tables carry the template's name, and several tests spell them out as 票据查询_支票 or 批量套打_支票,
// so a change here has to be made in those literals too.
const QString kName = QStringLiteral("支票");
// Font text without a colour part. The T11 tests append ",Color=255" to it and expect exactly this
// text back once the colour has moved to a column of its own.
const QString kFont =
    QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");

// The size matters to callers: the TIS test passes 30 by 20 and expects those two numbers back as
// the page's pixel size, so the picture must be a real PNG that can be decoded.
QByteArray png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Runs statements on a file the program does not hold, as another tool
// would change it.
void alterFile(const QString &path, const QString &sql) {
  // SQLite creates a file that does not exist, so callers copy an exported file to the path first.
  // The assertion below leaves this helper only; the calling test goes on with the file as it is.
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
  char *message = nullptr;
  // One call runs several statements separated by semicolons and stops at the first that fails.
  // The cases rely on this to rename a table and put a view in its place.
  const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql.toStdString();
  // SQLite allocates the message, so it goes back through SQLite's own free; on success it is
  // still null, which that call accepts.
  sqlite3_free(message);
  sqlite3_close(h);
}

// Lists a file's tables in the order SQLite scans its schema, without sorting, and the round-trip
// test compares them in that order. SQLite's internal tables are left out by their prefix. If the
// file cannot be opened the statement stays null, stepping it gives no row, and the empty list
// fails the caller's comparison.
QStringList fileTables(const QString &path) {
  db::Database probe;
  // Read through SQLite itself; the file carries no marker of ours.
  sqlite3 *h = nullptr;
  QStringList out;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(h, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                     -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(h);
  return out;
}

// Turns column names into quoted SQL identifiers. Quotes inside a name are not doubled, so it is
// meant for the fixed column lists of the library, not for names read from a file.
QStringList quotedList(const QStringList &names) {
  QStringList q;
  for (const QString &n : names)
    q << QLatin1Char('"') + n + QLatin1Char('"');
  return q;
}

// A failed import tells the clerk why, in Chinese, under its first line.
bool refusedWithReason(const QString &text) {
  // The line break is part of the head. A declined import shows the first line alone, so it does
  // not count as refused with a reason.
  const QString head = QStringLiteral("导入模板失败！\n");
  if (!text.startsWith(head))
    return false;
  // One character from U+4E00 to U+9FFF is enough. Chinese punctuation lies outside that range
  // ("。" is U+3002), so an English text that merely ends in a Chinese full stop still gives false.
  for (const QChar c : text.mid(head.size()))
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
      return true;
  return false;
}

// Holds two account sets, A open and B waiting, with a template page and scripted dialogs around
// them. Tests move between the sets with openAccountSet; files exported from A lie in the same
// folder and stay reachable from B.
class TemplateFileTest : public ::testing::Test {
protected:
  // The scripted dialogs are set up before an account set is opened. B is created here as well but
  // stays closed until a test asks for it.
  void SetUp() override {
    ui = std::make_unique<test::ScriptedUi>();
    pathA = test::makeAccountSet(folder, QStringLiteral("A.P17"));
    pathB = test::makeAccountSet(folder, QStringLiteral("B.P17"));
    openAccountSet(pathA);
  }
  // The session outlives the fixture, so an account set left open would reach into the next test.
  // It is closed here, while the members, and with them the folder holding its file, still exist.
  void TearDown() override {
    data::Session::current().closeAccountSet();
    ui.reset();
  }
  // Makes the given account set the current one with a signed-in user who may import and export.
  // Tests call it repeatedly to change sides; each call sets the rights anew, so a right that a
  // test took away in this set comes back.
  void openAccountSet(const QString &path) {
    data::Session::current().closeAccountSet();
    ASSERT_TRUE(data::Session::current().openAccountSet(path));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
    // -1 grants a right and 0 withholds it, as the refusal test shows. Without a WHERE the update
    // reaches each user row, so it covers the user just set whatever the table holds.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 导入模板 = -1, 导出模板 = -1")));
    // Tabs and selection still belong to the account set open before. Reloading and clearing them
    // keeps the next command from working on a folder or template of the other set.
    page.reloadFolderTabs();
    lib.clearSelection();
  }
  // Asks the session anew at each call, so the same expression means A's database before
  // openAccountSet(pathB) and B's after it.
  db::Database &db() { return data::Session::current().db(); }
  int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }

  // A template with a picture, two elements, code, and records in both
  // record tables; the query table has bill-management columns the batch
  // table lacks.
  void makeTemplate(const QString &name = kName) {
    // The values show whether a column's type survives the trip: 99.5 and 1.5 would lose their
    // fraction as whole numbers, "00123" would lose its zeros as a number, and the code holds
    // quotes and a line break.
    ASSERT_TRUE(db().exec(
        QStringLiteral(
            "INSERT INTO 票据模板表 (票据种类, 票据模板名称, 背景图片, 页宽, 页高, 像素宽, 像素高, "
            "模板代码, 模板公式, 模板种类, 纸张大小, 连续纸误差) VALUES (?, ?, ?, 210, 99.5, 800, 377, "
            "?, '', 'K', '00123', 1.5)"),
        {kFolder, name, png(8, 4), QStringLiteral("Sub 保存后()\n  My.Text1 = \"q\"\nEnd Sub")}));
    // This element carries a picture, a memo and code. The online import test later expects its
    // memo to be dropped.
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, M左边距, MT1, "
                                 "Mmemo, MImage, 运行代码, p宽度) VALUES (?, 'Text1', '编辑框', 10, "
                                 "'0', 'm', ?, 'x = 1', 20.25)"),
                  {name, png(2, 2)}));
    // Most columns of this element stay empty, so the row comparison covers empty values as well.
    // Its MT1 of 3 is today's number for a date format; read as a T16 file it turns into 2.
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, M控件类型, MT1, MT5) "
                                 "VALUES (?, 'Date1', '日期', '3', '30,30,30')"),
                  {name}));
    using db::ColumnDef;
    using db::JetType;
    QList<ColumnDef> cols{ColumnDef(QStringLiteral("ID"), db::columnType(JetType::Counter)),
                          ColumnDef(QStringLiteral("Text1"), db::textType(255)),
                          ColumnDef(QStringLiteral("Date1"), db::columnType(JetType::DateTime)),
                          ColumnDef(QStringLiteral("Amount"), db::columnType(JetType::Double))};
    // The batch table has to be created before 票据号码 is added to the list, since only the query
    // table is to have that column. The import then shows which of the two shapes was exported.
    ASSERT_TRUE(db::createTable(db(), db::TableDef(data::tbl::BatchPrefix + name, cols)));
    cols << ColumnDef(QStringLiteral("票据号码"), db::textType(50));
    ASSERT_TRUE(db::createTable(db(), db::TableDef(data::tbl::QueryPrefix + name, cols)));
    // One record in each table serves as a marker: a count still at 1 means the tables were left
    // alone, 0 means they were built anew by an import.
    for (const QString &prefix : {data::tbl::BatchPrefix, data::tbl::QueryPrefix})
      ASSERT_TRUE(db().exec(
          QStringLiteral("INSERT INTO \"%1%2\" (Text1, Amount) VALUES ('r', 2.5)").arg(prefix, name)));
  }

  // Reads the columns the library itself names for a header, so a column added to that list is
  // compared by the round-trip test without a change here.
  std::optional<db::Rows> headerRows(const QString &name) {
    return db().select(QStringLiteral("SELECT %1 FROM 票据模板表 WHERE 票据模板名称 = ?")
                           .arg(quotedList(library::templateHeaderColumns()).join(QLatin1Char(','))),
                       {name});
  }
  // Sorted by element name so that rows from two account sets can be compared position by
  // position, whatever order they were stored in: Date1 comes before Text1.
  std::optional<db::Rows> elementRows(const QString &name) {
    return db().select(QStringLiteral("SELECT %1 FROM 模板明细表 WHERE 票据模板名称 = ? ORDER BY 控件名称")
                           .arg(quotedList(library::templateElementColumns()).join(QLatin1Char(','))),
                       {name});
  }

  // Exports the selected template through the command.
  QString exportTemplate(const QString &name = kName, const QString &file = QStringLiteral("out")) {
    // The command exports the selected template, so the selection has to be made first. Selecting
    // here also replaces whatever an earlier step of the test had selected.
    lib.select(0, 0, name);
    // The path is given without an extension; the command adds ".T17" itself. Whether a file is
    // already there must therefore be looked up under the longer name, before the command runs.
    const QString path = folder.file(file);
    // A file already there under the completed name is replaced on Yes.
    const bool there = QFileInfo::exists(path + QStringLiteral(".T17"));
    // The answers are queued in the order the dialogs come: the file name, the question about
    // replacing where there is one, then the closing message. A Yes queued without a question
    // would be out of step with what is shown.
    ui->answerSaveFile(path);
    if (there)
      ui->answer(MsgAnswer::Yes);
    ui->answer(MsgAnswer::Ok);
    EXPECT_TRUE(lib.runCommand(QStringLiteral("导出模板")));
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出模板成功！"));
    // Gives back the completed name, which callers hand on to the import or copy from.
    return path + QStringLiteral(".T17");
  }

  // Imports through the command; `questions` answer the overwrite
  // questions, and the closing message is acknowledged.
  void importFiles(const QStringList &paths, std::initializer_list<MsgAnswer> questions = {}) {
    // One answer is needed for each file that clashes with a stored template, in the order of the
    // files, and one more for the message that closes the whole import.
    ui->answerOpenFiles(paths);
    for (MsgAnswer a : questions)
      ui->answer(a);
    ui->answer(MsgAnswer::Ok);
    // The command returns true for refused and declined imports too, as many tests here rely on,
    // so success has to be read from the last message.
    EXPECT_TRUE(lib.runCommand(QStringLiteral("导入模板")));
  }
  // Runs a command that ends in one message.
  void runToMessage(const QString &caption) {
    // For commands expected to stop with a message, so the return value is left unchecked and the
    // caller looks at the message alone.
    ui->answer(MsgAnswer::Ok);
    lib.runCommand(caption);
  }

  // Exactly one row is asked for, so a template stored twice also fails this check.
  bool hasTemplate(const QString &name) {
    return count("SELECT COUNT(*) FROM 票据模板表 WHERE 票据模板名称 = ?", {name}) == 1;
  }

  // Declared first and so destroyed last, after the members that may still work with files in it.
  test::TempFolder folder;
  QString pathA, pathB;
  std::unique_ptr<test::ScriptedUi> ui;
  test::FakePage page;
  // Built on the page above it, which therefore has to be declared before this member and is
  // destroyed after it.
  TemplateLibrary lib{page};
};

// The main round trip: reads the rows in A, exports, imports in B and expects the same values in
// each listed column, pictures included. The rows of A are read before the change of account set,
// because the helpers read from whichever set is open.
TEST_F(TemplateFileTest, ExportFromOneAccountSetImportsIntoAnotherWithEqualRows) {
  makeTemplate();
  const auto headerA = headerRows(kName);
  const auto elementsA = elementRows(kName);
  ASSERT_TRUE(headerA && elementsA);
  ASSERT_EQ(elementsA->size(), 2);

  // Exported twice to one path: the second file replaces the first.
  exportTemplate();
  const QString file = exportTemplate();
  // Nothing has cleared the records, so the first entry is the save dialog of the first export. It
  // proposes the bare template name, without the extension.
  const auto &dialog = ui->shown().front();
  EXPECT_EQ(dialog.title, QStringLiteral("导出模板文件"));
  EXPECT_EQ(dialog.filter, QStringLiteral("Quorvex2017模板文件(*.T17)|*.T17"));
  EXPECT_EQ(dialog.initialPath, kName);
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Information);

  // A plain file of three tables; the records stay home, and the record
  // table's shape is the batch table's.
  EXPECT_EQ(fileTables(file), (QStringList{QStringLiteral("票据模板表"), QStringLiteral("模板明细表"),
                                           QStringLiteral("票据查询")}));
  EXPECT_EQ(
      QDir(folder.path())
          .entryList({QStringLiteral("*.tmp"), QStringLiteral("out.T17-*")}, QDir::Hidden | QDir::Files),
      QStringList());

  openAccountSet(pathB);
  importFiles({file});
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));
  // Each successful import is followed by drawing the template in its folder; the entry joins
  // folder and name with a bar.
  EXPECT_EQ(page.draws.last(), kFolder + QStringLiteral("|") + kName);
  EXPECT_EQ(lib.newTemplateName(), kName);

  const auto headerB = headerRows(kName);
  const auto elementsB = elementRows(kName);
  ASSERT_TRUE(headerB && elementsB);
  // Compares whole rows, so a single value that came back with another type or text fails here.
  EXPECT_EQ(headerB->values, headerA->values);
  EXPECT_EQ(elementsB->values, elementsA->values);
  for (const QString &prefix : {data::tbl::QueryPrefix, data::tbl::BatchPrefix}) {
    // The file holds one record table, yet both tables of the template must exist after the import
    // and have that one shape. The query table of B therefore lacks 票据号码, although A's had it.
    const QString table = prefix + kName;
    QStringList names;
    for (const db::ColumnInfo &c : db::columns(db(), table))
      names << c.name + QLatin1Char(' ') + c.type.jetName() + QString::number(c.primaryKeyPosition);
    // Each entry is name, type and position in the primary key run together: "ID COUNTER1" is the
    // counter ID as first key column, "Text1 TEXT(255)0" a text column outside the key.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ID COUNTER1"), QStringLiteral("Text1 TEXT(255)0"),
                                  QStringLiteral("Date1 DATETIME0"), QStringLiteral("Amount DOUBLE0")}))
        << table.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)), 0);
  }
}

// Walks through the refusals in the order the command checks them, lifting one obstacle before
// meeting the next. Each step depends on the state the one before left behind, so the blocks
// cannot be reordered freely.
TEST_F(TemplateFileTest, RefusalsAndFailuresOfExportAndImport) {
  // The user's right is asked first; then import needs a folder.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 导出模板 = 0")));
  runToMessage(QStringLiteral("导出模板"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("用户\"系统管理员\"没有\"导出模板\"权限！"));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 导出模板 = -1")));
  // Empties the page by hand to stand for an account set without folders. The tabs are reloaded
  // afterwards, since the later steps need one.
  page.tabs.clear();
  page.current = -1;
  runToMessage(QStringLiteral("导入模板"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("请先建立票夹！"));
  // Two entries are the two messages so far, one per command.
  EXPECT_EQ(ui->shown().size(), 2u); // no file dialog
  page.reloadFolderTabs();

  // The account set's own No comes first, even with nothing selected.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 导出模板 = 0")));
  runToMessage(QStringLiteral("导出模板"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("此账套不能导出模板！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);

  // Empty allows it; then a template must be selected.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 账套设置 SET 导出模板 = NULL")));
  runToMessage(QStringLiteral("导出模板"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("请选择一张票据！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Information);

  // A failed export says so and leaves an old file at the target as it was.
  makeTemplate();
  const QString target = folder.write(QStringLiteral("old.T17"), QByteArrayLiteral("old"));
  // The shape of the exported record table comes from the batch table, so without it the export
  // cannot be finished. The table stays dropped for the rest of this test.
  ASSERT_TRUE(db::dropTable(db(), data::tbl::BatchPrefix + kName));
  lib.select(0, 0, kName);
  ui->answerSaveFile(target);
  runToMessage(QStringLiteral("导出模板"));
  // The clerk is told why under the first line.
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出模板失败！\n模板的批量套打表不存在。"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  // The old content has to be intact to the byte: an export that failed must not have emptied or
  // replaced its target.
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArrayLiteral("old"));
  EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
            QStringList());

  // The open account set is never replaced by an export: picked in the
  // dialog it is a name without ".T17", which gets it; handed on as it is,
  // it is refused before anything is written.
  const QByteArray accountSetBytes = test::fileBytes(pathA);
  // "A.P17" does not end in ".T17", so the name becomes "A.P17.T17". The export then fails for the
  // batch table that is still gone, and no file of that name may appear.
  ui->answerSaveFile(pathA);
  runToMessage(QStringLiteral("导出模板"));
  EXPECT_TRUE(ui->lastMessage().text.startsWith(QStringLiteral("导出模板失败！\n")));
  EXPECT_FALSE(QFileInfo::exists(pathA + QStringLiteral(".T17")));
  QString error;
  // Here the batch table is missing as well, yet the error speaks of the file in use: the target
  // is checked before the template's tables are.
  EXPECT_FALSE(library::exportTemplateFile(db(), kName, pathA, &error));
  EXPECT_EQ(error, QStringLiteral("不能覆盖正在使用的文件。"));
  EXPECT_EQ(test::fileBytes(pathA), accountSetBytes);
  // Beyond the unchanged bytes, the open connection must still answer a query on the account set.
  EXPECT_TRUE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 票据模板表")).isValid());
}

// What the columns hold goes out and comes back: names and a group as wide
// as their columns, counted in whole characters. A value stored longer (as
// the designer once took it) is refused before a file is asked for, in
// words that name the element, instead of a file no import takes back.
TEST_F(TemplateFileTest, WhatTheColumnsHoldExportsAndImportsBack) {
  // 49 characters and an emoji are 50 characters but 51 UTF-16 units, because the emoji takes a
  // surrogate pair. A length check by QString::size() would wrongly refuse this name.
  const QString name = QString(49, QChar(u'模')) + QStringLiteral("😀");
  makeTemplate(name);
  const QString element = QString(50, QChar(u'控'));
  // Both values fill their columns exactly, 50 characters for the element name and 255 for the
  // group, so an off-by-one in export or import shows up here.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET 控件名称 = ?, 分组 = ? WHERE 控件名称 = 'Text1'"),
                        {element, QString(255, QChar(u'组'))}));
  const QString file = exportTemplate(name);
  openAccountSet(pathB);
  importFiles({file});
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE 控件名称 = ?"), {element}), 1);

  openAccountSet(pathA);
  // One character more than the column takes, 51 in all. The SQL update stores it regardless,
  // which is how such a value gets into the account set.
  const QString over = element + QStringLiteral("长");
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET 控件名称 = ? WHERE 控件名称 = ?"), {over, element}));
  lib.select(0, 0, name);
  // Clears what the earlier export and import showed, so that the count of one below speaks of
  // this command alone.
  ui->clearRecords();
  runToMessage(QStringLiteral("导出模板"));
  ASSERT_EQ(ui->shown().size(), 1u); // no file dialog
  EXPECT_EQ(ui->lastMessage().text,
            QStringLiteral("导出模板失败！\n控件\"%1\"的控件名称超过50个字符，导出的文件不能再导入，请改短后再导出。")
                .arg(over));
  QString error;
  // The function refuses by itself too, not just the command in front of it, and leaves no file
  // behind.
  EXPECT_FALSE(library::exportTemplateFile(db(), name, folder.file(QStringLiteral("x.T17")), &error));
  EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("x.T17"))));

  // A new template's name is held to its column too.
  for (const auto &[typed, refused] : {std::pair{QString(51, QChar(u'新')), true}, std::pair{QString(50, QChar(u'新')), false}}) {
    ui->clearRecords();
    // A name of 51 characters brings a message and then the input again, so that case needs an OK
    // and a cancelled second input. The name of 50 goes through on the first answer without a
    // message.
    ui->answerInput(typed);
    if (refused)
      ui->answer(MsgAnswer::Ok).answerInput(std::nullopt);
    lib.runCommand(QStringLiteral("新建票据"));
    EXPECT_EQ(ui->messages().empty(), !refused) << typed.size();
    if (refused) {
      EXPECT_EQ(ui->messages().front().text, QStringLiteral("名称不能超过50个字符！"));
    }
  }
}

// The dialog proposes the whole template name (a "/" or "\\" made "_"), and a
// name with a dot of its own still gets ".T17": the file imports again.
TEST_F(TemplateFileTest, AnExportedFileIsNamedAfterTheWholeTemplateAndEndsInT17) {
  // Pairs a template's name with the name the dialog should propose. In the second case just the
  // slash and the backslash become "_"; the other special characters stay as they are.
  struct Case {
    QString name, proposed;
  } cases[] = {
      {QStringLiteral("HM2.5"), QStringLiteral("HM2.5")},
      {QStringLiteral("a/b\\c:*?<>|"), QStringLiteral("a_b_c:*?<>|")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The previous round ended in B, so A is opened again before its next template is made.
    openAccountSet(pathA);
    makeTemplate(c.name);
    lib.select(0, 0, c.name);
    // Answering with the proposed name as it stands tests the completion: "HM2.5" must become
    // "HM2.5.T17", although ".5" already looks like an extension.
    ui->answerSaveFile(folder.file(c.proposed)).answer(MsgAnswer::Ok);
    EXPECT_TRUE(lib.runCommand(QStringLiteral("导出模板")));
    // The closing message is the last entry shown and the save dialog the one before it.
    EXPECT_EQ(ui->shown().at(ui->shown().size() - 2).initialPath, c.proposed);
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导出模板成功！"));
    const QString file = folder.file(c.proposed + QStringLiteral(".T17"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    // The file must exist under the completed name alone, not under the typed one as well.
    EXPECT_FALSE(QFileInfo::exists(folder.file(c.proposed)));
    openAccountSet(pathB);
    importFiles({file});
    EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据模板表 WHERE 票据模板名称 = ?"), {c.name}), 1);
  }
}

// Takes the same clash through three outcomes: declined, failed during the replacement, and
// replaced. The first two must leave the template and its single record as they were, which is
// also what lets the following step start from a known state.
TEST_F(TemplateFileTest, ImportOverAnExistingTemplateAsksAndReplacesInOneStep) {
  makeTemplate();
  const QString file = exportTemplate();
  const QString question = QStringLiteral("模板\"支票\"已存在，是否覆盖？");

  // No: nothing changes, and the import counts as failed.
  importFiles({file}, {MsgAnswer::No});
  // The closing message comes last, so the question is the entry before it.
  const auto asked = ui->messages().at(ui->messages().size() - 2);
  EXPECT_EQ(asked.text, question);
  EXPECT_EQ(asked.icon, MsgIcon::Question);
  EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
  // Compared whole: after a No there is no reason below the first line, unlike an import that
  // fails by itself.
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板失败！"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"票据查询_支票\"")), 1);

  // A file that fails half-way keeps the old template whole.
  const QString broken = folder.file(QStringLiteral("broken.T17"));
  // The altered copy rebuilds the element table with CREATE TABLE AS, which copies rows but no
  // keys or constraints. That lets both rows take the name "Same" inside the file, so the clash is
  // met when the rows are written to the account set.
  ASSERT_TRUE(QFile::copy(file, broken));
  // Two elements of one name: the second cannot be written.
  alterFile(broken,
            QStringLiteral("CREATE TABLE m AS SELECT * FROM 模板明细表; DROP TABLE 模板明细表; "
                           "ALTER TABLE m RENAME TO 模板明细表; UPDATE 模板明细表 SET 控件名称 = 'Same'"));
  importFiles({broken}, {MsgAnswer::Yes});
  EXPECT_TRUE(refusedWithReason(ui->lastMessage().text)) << ui->lastMessage().text.toStdString();
  // The Yes had allowed the replacement, so still having two elements and one record shows that
  // the step was undone as a whole.
  EXPECT_EQ(TemplateLibrary::elementCount(db(), kName), 2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"票据查询_支票\"")), 1);

  // Yes: one copy, in the current folder, with empty record tables. A name
  // differing in letter case clashes too, and the stored name is asked about.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('其他', 9)")));
  page.reloadFolderTabs();
  // An import by command goes into the current tab. Choosing the second folder shows that a
  // replaced template moves there instead of staying in its old folder.
  page.current = int(page.tabs.indexOf(QStringLiteral("其他")));
  const QString upper = folder.file(QStringLiteral("upper.T17"));
  ASSERT_TRUE(QFile::copy(file, upper));
  // Changes the name in the header row alone; the elements in the file still carry the old name.
  // The import goes by the header.
  alterFile(upper, QStringLiteral("UPDATE 票据模板表 SET 票据模板名称 = 'ab'"));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据模板表 SET 票据模板名称 = 'AB'")));
  // The record tables are named after the template, so they are renamed by hand along with the
  // header row for the account set to hold a complete template called AB.
  ASSERT_TRUE(db::renameTable(db(), QStringLiteral("票据查询_支票"), QStringLiteral("票据查询_AB")));
  ASSERT_TRUE(db::renameTable(db(), QStringLiteral("批量套打_支票"), QStringLiteral("批量套打_AB")));
  importFiles({upper}, {MsgAnswer::Yes});
  EXPECT_EQ(ui->messages().at(ui->messages().size() - 2).text,
            QStringLiteral("模板\"AB\"已存在，是否覆盖？"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据模板表")), 1);
  // Joins folder and name so that one comparison checks both: "其他" and "ab" give "其他ab", the name
  // as written in the file and not the stored "AB".
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 票据种类 || 票据模板名称 FROM 票据模板表")).toString(),
            QStringLiteral("其他ab"));
  EXPECT_EQ(TemplateLibrary::elementCount(db(), QStringLiteral("ab")), 2);
  // The old record is gone: after a Yes the tables come new and empty from the file.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"票据查询_ab\"")), 0);
}

// Several files in one import are handled in the order given. A path without a file is skipped and
// does not spoil the result, while a No ends the run; what was imported before it stays.
TEST_F(TemplateFileTest, SeveralFilesStopAtTheFirstDeclinedOneAndPassOverMissingOnes) {
  makeTemplate(QStringLiteral("一"));
  makeTemplate(QStringLiteral("二"));
  makeTemplate(QStringLiteral("三"));
  const QString one = exportTemplate(QStringLiteral("一"), QStringLiteral("1"));
  const QString two = exportTemplate(QStringLiteral("二"), QStringLiteral("2"));
  const QString three = exportTemplate(QStringLiteral("三"), QStringLiteral("3"));

  openAccountSet(pathB);
  // The missing file comes first, so the success also shows that the run went on past it.
  importFiles({folder.file(QStringLiteral("gone.T17")), one});
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));

  makeTemplate(QStringLiteral("二"));
  // The third file would fail if it were read.
  ASSERT_TRUE(QFile::remove(three));
  // Writes to the path that `three` names. Were this file read, the closing message would carry a
  // reason, and the exact comparison below would fail.
  folder.write(QStringLiteral("3.T17"), QByteArrayLiteral("not a template file"));
  // Takes the first template out of B again, header and both record tables, so that importing it
  // once more asks nothing. The single No then falls to the second file.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 票据模板表 WHERE 票据模板名称 = '一'")));
  ASSERT_TRUE(db::dropTable(db(), QStringLiteral("票据查询_一")) &&
              db::dropTable(db(), QStringLiteral("批量套打_一")));
  importFiles({one, two, three}, {MsgAnswer::No});
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板失败！")); // declined: no reason
  // The first file's template is kept although the run as a whole is reported as failed, and it is
  // the one named as new.
  EXPECT_TRUE(hasTemplate(QStringLiteral("一")));
  EXPECT_EQ(lib.newTemplateName(), QStringLiteral("一"));
}

// Gives the file's first element the name that `value` (SQL) makes.
QString elementName(const QString &value) {
  // The value is put in as an SQL expression, not bound as text, so callers add the quotes
  // themselves and can build names with char(0) or repeated characters. One row is changed and the
  // other keeps its name.
  return QStringLiteral(
             "UPDATE 模板明细表 SET 控件名称 = %1 WHERE rowid = (SELECT min(rowid) FROM 模板明细表)")
      .arg(value);
}

// Applies one alteration at a time to a fresh copy of a good file and imports it into B. A refusal
// must leave nothing of the file behind; cases at the very edge of a limit must still import, so
// the checks cannot simply be made stricter.
TEST_F(TemplateFileTest, AnUntrustedFileIsCheckedBeforeAnythingIsWritten) {
  makeTemplate();
  const QString good = exportTemplate();
  QStringList many;
  // Gives c1 to c254, 254 columns. With ID that makes 255, which is accepted; the refused case
  // adds c0 and comes to 256.
  for (int i = 1; i < 255; ++i)
    many << QStringLiteral("c%1 TEXT(10)").arg(i);
  const QString recordTable = QStringLiteral("DROP TABLE 票据查询; CREATE TABLE 票据查询 (%1);");
  // The long texts are built from hex(zeroblob(n)), which gives 2n zeros: 128 makes 256
  // characters, one more than the printer column takes, while 127 and one added character make 255
  // and fit. For the memos, 524288 gives 1,048,576 characters before the leading ones are counted.
  struct Case {
    // Goes into the trace, so a failure names the case it belongs to.
    const char *what;
    QString sql;
    // Whether the import should succeed. It also decides whether template and record table should
    // exist afterwards.
    bool imports;
  } cases[] = {
      {"no header row", QStringLiteral("DELETE FROM 票据模板表"), false},
      {"two header rows", QStringLiteral("INSERT INTO 票据模板表 (票据模板名称) VALUES ('别的')"), false},
      {"empty name", QStringLiteral("UPDATE 票据模板表 SET 票据模板名称 = ''"), false},
      {"name breaking out of a table name",
       QStringLiteral("UPDATE 票据模板表 SET 票据模板名称 = 'x\"; DROP TABLE 票据种类表; --'"), false},
      {"record column name with a quote",
       QStringLiteral("ALTER TABLE 票据查询 ADD COLUMN \"a\"\"b\" TEXT(10)"), false},
      {"record column of a foreign type", QStringLiteral("ALTER TABLE 票据查询 ADD COLUMN Bad VARCHAR(10)"),
       false},
      {"record column too wide", QStringLiteral("ALTER TABLE 票据查询 ADD COLUMN Wide TEXT(256)"), false},
      {"record table without ID", recordTable.arg(QStringLiteral("Text1 TEXT(255)")), false},
      {"256 record columns", recordTable.arg(QStringLiteral("ID INTEGER, c0 TEXT(10), ") + many.join(',')),
       false},
      {"255 record columns", recordTable.arg(QStringLiteral("ID INTEGER, ") + many.join(',')), true},
      {"element table missing", QStringLiteral("DROP TABLE 模板明细表"), false},
      {"a number that is none", QStringLiteral("UPDATE 票据模板表 SET 页宽 = 'abc'"), false},
      {"elements naming another template", QStringLiteral("UPDATE 模板明细表 SET 票据模板名称 = '别的'"),
       true},
      // Only real tables are read: a view runs the file's own code.
      {"header table a view",
       QStringLiteral("ALTER TABLE 票据模板表 RENAME TO h; CREATE VIEW 票据模板表 AS SELECT * FROM h"),
       false},
      {"element table a view",
       QStringLiteral("ALTER TABLE 模板明细表 RENAME TO e; CREATE VIEW 模板明细表 AS SELECT * FROM e"),
       false},
      // The export writes tables only: SQL the file carries is refused too.
      {"a trigger",
       QStringLiteral("CREATE TRIGGER 清空 AFTER INSERT ON 票据查询 BEGIN DELETE FROM 票据查询; END"), false},
      {"a view beside the tables", QStringLiteral("CREATE VIEW 别看 AS SELECT 1"), false},
      {"a text longer than its column",
       QStringLiteral("UPDATE 票据模板表 SET 打印机名称 = replace(hex(zeroblob(128)), '0', 'x')"), false},
      {"a text as long as its column",
       QStringLiteral("UPDATE 票据模板表 SET 打印机名称 = replace(hex(zeroblob(127)), '0', 'x') || 'x'"),
       true},
      // A NUL early in a value hides the rest from a length that stops
      // there; the whole value counts, in characters as stored.
      {"a text longer than its column behind a NUL",
       QStringLiteral(
           "UPDATE 票据模板表 SET 打印机名称 = 'x' || char(0) || replace(hex(zeroblob(128)), '0', 'x')"),
       false},
      {"template code longer than a memo behind a NUL",
       QStringLiteral("UPDATE 票据模板表 SET 模板代码 = 'x' || char(0) || hex(zeroblob(524288))"), false},
      {"element memo longer than a memo behind a NUL",
       QStringLiteral("UPDATE 模板明细表 SET Mmemo = char(0) || hex(zeroblob(524288))"), false},
      {"a text of wide characters as long as its column",
       QStringLiteral("UPDATE 票据模板表 SET 打印机名称 = replace(hex(zeroblob(127)), '0', '票') || '据'"),
       true},
      // Element names get the designer's rules.
      {"element name with a quote", elementName(QStringLiteral("'a\"b'")), false},
      {"element name with a bracket", elementName(QStringLiteral("'a]b'")), false},
      {"element name with NUL", elementName(QStringLiteral("'a' || char(0) || 'b'")), false},
      {"empty element name", elementName(QStringLiteral("''")), false},
      {"element name of 300 characters", elementName(QStringLiteral("replace(hex(zeroblob(150)), '0', 'x')")),
       false},
      {"element named ID", elementName(QStringLiteral("'id'")), false},
  };
  openAccountSet(pathB);
  // A bystander in B. Some cases write its name into the file, as a second header row or as the
  // owner of the elements, and it must keep its two elements through each round whatever the file
  // claims.
  makeTemplate(QStringLiteral("别的"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = folder.file(QStringLiteral("case.T17"));
    // QFile::copy does not overwrite, so the copy of the previous round has to go first. In the
    // first round there is nothing to remove, which does no harm.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(good, file));
    alterFile(file, c.sql);
    // No answer for an overwrite question is queued: B has no template of this name at the start
    // of a round.
    importFiles({file});
    if (c.imports)
      EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));
    else
      EXPECT_TRUE(refusedWithReason(ui->lastMessage().text)) << ui->lastMessage().text.toStdString();
    EXPECT_EQ(hasTemplate(kName), c.imports);
    EXPECT_EQ(db::hasTable(db(), QStringLiteral("票据查询_支票")), c.imports);
    // One folder as before: the name that carries a DROP TABLE for this table must not have been
    // run as SQL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据种类表")), 1);
    EXPECT_EQ(TemplateLibrary::elementCount(db(), QStringLiteral("别的")), 2);
    if (c.imports) {
      EXPECT_EQ(TemplateLibrary::elementCount(db(), kName), 2);
      // Removes the imported template so that the next round starts without it; otherwise the
      // import would ask about overwriting.
      ASSERT_TRUE(TemplateLibrary::DeleteTemplate(db(), kName));
    }
  }

  // What the file carries besides its tables is named.
  const QString carrying = folder.file(QStringLiteral("carrying.T17"));
  ASSERT_TRUE(QFile::copy(good, carrying));
  alterFile(carrying,
            QStringLiteral("CREATE TRIGGER 清空 AFTER INSERT ON 票据查询 BEGIN DELETE FROM 票据查询; END"));
  // Calls the library directly to see the text without the command's first line. The refusal names
  // the trigger itself, so the clerk can tell what was found in the file.
  EXPECT_EQ(library::importTemplateFile(db(), carrying, kFolder).error,
            QStringLiteral("模板文件中有本系统不会建立的触发器“清空”，可能已被其他程序改动，不能导入。"));

  // A file of another kind is refused before the name question, so the
  // template of that name stays.
  importFiles({good});
  // The content is a good template file; the extension alone makes it a file of another kind.
  const QString other = folder.file(QStringLiteral("支票.T18"));
  ASSERT_TRUE(QFile::copy(good, other));
  importFiles({other});
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板失败！\n文件不是模板文件：支票.T18"));
  EXPECT_TRUE(hasTemplate(kName));
}

TEST_F(TemplateFileTest, TheOnlineImportReadsThe2016LayoutWithoutKindAndGridSettings) {
  makeTemplate();
  const QString exported = exportTemplate();
  // The extension chooses the layout, so a current export renamed to ".T16" is read by the 2016
  // rules.
  const QString downloaded = folder.file(QStringLiteral("Tmp.T16"));
  ASSERT_TRUE(QFile::copy(exported, downloaded));
  ASSERT_TRUE(TemplateLibrary::DeleteTemplate(db(), kName));
  library::ImportOptions online;
  online.online = true;
  // The template was deleted just before, so the question must not come up. If it does, the test
  // fails and the answer is No.
  online.askOverwrite = [](const QString &) {
    ADD_FAILURE() << "nothing to overwrite";
    return false;
  };
  const auto r = library::importTemplateFile(db(), downloaded, kFolder, online);
  ASSERT_TRUE(r.imported()) << r.error.toStdString();
  EXPECT_EQ(r.templateName, kName);
  // The file holds kind 'K' and the memo 'm', yet both come out empty. The date's MT1 of 3 becomes
  // 2, because the conversion for T16 applies to this import as well.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 模板种类 FROM 票据模板表")).toString(), QString());
  EXPECT_TRUE(db().scalar(QStringLiteral("SELECT Mmemo FROM 模板明细表 WHERE 控件名称 = 'Text1'")).isNull());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT MT1 FROM 模板明细表 WHERE 控件名称 = 'Date1'")).toString(),
            QStringLiteral("2"));

  // Asked again, a No changes nothing.
  online.askOverwrite = [](const QString &stored) { return stored != kName; };
  EXPECT_EQ(library::importTemplateFile(db(), downloaded, kFolder, online).outcome,
            library::ImportResult::Outcome::Declined);
  EXPECT_EQ(TemplateLibrary::elementCount(db(), kName), 2);
}

// ---- older layouts, through rows of their own --------------------------------------

// A template file as rows in memory.
class MemoryFile : public library::TemplateFileSource {
public:
  // A column listed here but absent from a row's map reads as an invalid value, which is how the
  // tests express an empty field.
  struct Table {
    QStringList columns;
    QList<QVariantMap> rows;
  };
  QMap<QString, Table> tables;
  QString error;
  // Called at the start of each rows() call, before the table is looked up, so a test can observe
  // the program's state while a file is being read.
  std::function<void()> onRead;

  // Reports ID as a counter and the other columns as texts of 255. The table is looked up with
  // contains() first, because operator[] on the map would quietly add a missing one.
  std::optional<QList<library::SourceColumn>> columns(const QString &table) override {
    if (!tables.contains(table)) {
      error = QStringLiteral("no table ") + table;
      return std::nullopt;
    }
    QList<library::SourceColumn> out;
    for (const QString &c : tables[table].columns)
      out << library::SourceColumn{c, c == QStringLiteral("ID") ? db::columnType(db::JetType::Counter)
                                                                : db::textType(255)};
    return out;
  }
  // Values come back in the order of the columns asked for, not of the table. A column the table
  // lacks is an error, so the reader has to learn from columns() what an older layout has before
  // it asks for rows.
  std::optional<db::Rows> rows(const QString &table, const QStringList &columns) override {
    if (onRead)
      onRead();
    if (!tables.contains(table))
      return std::nullopt;
    db::Rows out;
    out.columns = columns;
    for (const QString &c : columns)
      if (!tables[table].columns.contains(c, Qt::CaseInsensitive)) {
        error = QStringLiteral("no column ") + c;
        return std::nullopt;
      }
    for (const QVariantMap &r : tables[table].rows) {
      QVariantList row;
      for (const QString &c : columns)
        row << r.value(c);
      out.values << row;
    }
    return out;
  }
  QString lastError() const override { return error; }
};

// Looks up one converted value. The marker text for a missing column sets "not written at all"
// apart from "written as empty", a difference the checks on new columns depend on.
QVariant valueOf(const ColumnValues &row, const QString &column) {
  for (const auto &[c, v] : row)
    if (c == column)
      return v;
  return QStringLiteral("<not written>");
}

// Builds the three tables a template file needs: one header row, the given elements, and a record
// table with ID and Text1 but no records. Callers vary the column lists to stand for a layout.
MemoryFile fileWith(QStringList headerColumns, QStringList elementColumns, const QVariantMap &header,
                    const QList<QVariantMap> &elements) {
  MemoryFile f;
  f.tables[QStringLiteral("票据模板表")] = {headerColumns, {header}};
  f.tables[QStringLiteral("模板明细表")] = {elementColumns, elements};
  f.tables[QStringLiteral("票据查询")] = {{QStringLiteral("ID"), QStringLiteral("Text1")}, {}};
  return f;
}

// Name, kind and template are inserted last and so win over entries of the same key in `more`.
QVariantMap element(const QString &name, const QString &kind, const QVariantMap &more) {
  QVariantMap m = more;
  m.insert(QStringLiteral("票据模板名称"), kName);
  m.insert(QStringLiteral("控件名称"), name);
  m.insert(QStringLiteral("M控件类型"), kind);
  return m;
}

// A failed read is recorded but does not stop the test; the result is then an empty content
// without elements.
library::TemplateFileContent read(MemoryFile &file, TemplateFileVersion version) {
  QString error;
  const auto content = library::readTemplateFile(file, version, false, &error);
  EXPECT_TRUE(content.has_value()) << error.toStdString();
  return content.value_or(library::TemplateFileContent{});
}

// Reading a file may take a while: the busy cursor shows meanwhile, but not
// over the question, and is gone afterwards.
TEST_F(TemplateFileTest, TheFileIsReadUnderTheBusyCursorAndTheQuestionIsAskedWithout) {
  // Without a stored template of the same name there would be no clash, and the question this test
  // waits for would not be asked.
  makeTemplate();
  // No override cursor counts as the arrow, so "not busy" compares as a plain shape.
  const auto cursor = [] {
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
  };
  MemoryFile file = fileWith(library::templateHeaderColumns(), library::templateElementColumns(),
                             {{QStringLiteral("票据模板名称"), kName}},
                             {element(QStringLiteral("t1"), QStringLiteral("编辑框"), {})});
  QList<Qt::CursorShape> whileReading;
  file.onRead = [&] { whileReading << cursor(); };
  library::ImportOptions options;
  std::optional<Qt::CursorShape> whileAsking;
  options.askOverwrite = [&](const QString &) {
    whileAsking = cursor();
    return false;
  };
  // The No ends the import once the question has been asked, so nothing is replaced.
  EXPECT_EQ(library::importTemplateFile(db(), file, TemplateFileVersion::T16, kFolder, options).outcome,
            library::ImportResult::Outcome::Declined);
  // Two reads of rows, both under the wait cursor. A further read added before the question makes
  // the list longer and fails here.
  EXPECT_EQ(whileReading, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::WaitCursor}));
  EXPECT_EQ(whileAsking, Qt::ArrowCursor);
  // Qt keeps override cursors on a stack; a null pointer shows that each one set has been taken
  // off again, on the declined path too.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TemplateFileConversion, VersionsByExtension) {
  // The last extension decides, without regard to letter case or folder. "b.T17.bak" is therefore
  // unknown, and so is a name with no extension.
  EXPECT_EQ(library::templateFileVersion(QStringLiteral("/a/b.T17")), TemplateFileVersion::T17);
  EXPECT_EQ(library::templateFileVersion(QStringLiteral("b.t16")), TemplateFileVersion::T16);
  EXPECT_EQ(library::templateFileVersion(QStringLiteral("b.TIS")), TemplateFileVersion::TIS);
  EXPECT_EQ(library::templateFileVersion(QStringLiteral("b.T17.bak")), TemplateFileVersion::Unknown);
  EXPECT_EQ(library::templateFileVersion(QStringLiteral("b")), TemplateFileVersion::Unknown);
}

TEST(TemplateFileConversion, T16DateRowsTakeTodaysFormatNumbers) {
  // A date element with the given MT1. The two text boxes in the file carry the same numbers, to
  // show that the kind of element decides about the change.
  const auto date = [](const char *name, const QVariant &mt1) {
    return element(QString::fromUtf8(name), QStringLiteral("日期"), {{QStringLiteral("MT1"), mt1}});
  };
  MemoryFile file =
      fileWith(library::templateHeaderColumns(), library::templateElementColumns(),
               {{QStringLiteral("票据模板名称"), kName}},
               {date("d3", "3"), date("d5", "5"), date("d4", "4"), date("dn", QVariant()),
                element(QStringLiteral("t3"), QStringLiteral("编辑框"), {{QStringLiteral("MT1"), "3"}}),
                element(QStringLiteral("t5"), QStringLiteral("编辑框"), {{QStringLiteral("MT1"), "5"}})});
  // In the order of the elements: for dates 3 becomes 2, 5 becomes 20, 4 stays and an empty value
  // stays empty; for the text boxes 3 and 5 remain.
  const QStringList expected{QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("4"),
                             QString(),           QStringLiteral("3"),  QStringLiteral("5")};
  for (TemplateFileVersion v : {TemplateFileVersion::T16, TemplateFileVersion::T15}) {
    const auto content = read(file, v);
    // Stops the test before the loop indexes into a list that a failed read would have left empty.
    ASSERT_EQ(content.elements.size(), 6);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(valueOf(content.elements[i], QStringLiteral("MT1")).toString(), expected[i]) << i;
  }
  // Today's files are copied as they are.
  EXPECT_EQ(valueOf(read(file, TemplateFileVersion::T17).elements[1], QStringLiteral("MT1")).toString(),
            QStringLiteral("5"));
}

TEST(TemplateFileConversion, T13LinkedListsSaveByHandAndNewColumnsAreEmpty) {
  QStringList columns = library::templateElementColumns();
  // Takes MT13 to MT20 and the memo out of today's columns to get the T13 layout. The checks on
  // MT17 and Mmemo below look at columns the file does not have.
  for (int i = 13; i <= 20; ++i)
    columns.removeAll(QStringLiteral("MT%1").arg(i));
  columns.removeAll(QStringLiteral("Mmemo"));
  // The element's name is its kind followed by the linked column, which keeps the four names
  // distinct; a null link adds nothing.
  const auto row = [](const char *kind, const QVariant &linked) {
    return element(
        QString::fromUtf8(kind) + linked.toString(), QString::fromUtf8(kind),
        {{QStringLiteral("关联列名"), linked}, {QStringLiteral("MT10"), "0"}, {QStringLiteral("MT11"), "0"}});
  };
  MemoryFile file = fileWith(library::templateHeaderColumns().mid(0, 23), columns,
                             {{QStringLiteral("票据模板名称"), kName}},
                             {row("下拉框", QStringLiteral("名称")), row("下拉框", QStringLiteral("<无>")),
                              row("编辑框", QStringLiteral("名称")), row("编辑框", QVariant())});
  const auto content = read(file, TemplateFileVersion::T13);
  // The version is not in the shortened header; the conversion writes 15.
  EXPECT_EQ(valueOf(content.header, QStringLiteral("模板版本")).toString(), QStringLiteral("15"));
  EXPECT_EQ(valueOf(content.header, QStringLiteral("模板种类")).toString(), QString());
  // A drop-down linked to a column gets MT11 = 2, a linked text box MT10 = 2. "<无>" and an empty
  // link both count as not linked, and both settings stay 0.
  const QStringList mt10{"0", "0", "2", "0"}, mt11{"2", "0", "0", "0"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(valueOf(content.elements[i], QStringLiteral("MT10")).toString(), mt10[i]) << i;
    EXPECT_EQ(valueOf(content.elements[i], QStringLiteral("MT11")).toString(), mt11[i]) << i;
    // Expects an empty text and not the marker, so the conversion must write these columns even
    // though the file lacks them.
    EXPECT_EQ(valueOf(content.elements[i], QStringLiteral("MT17")), QVariant(QString())) << i;
    EXPECT_EQ(valueOf(content.elements[i], QStringLiteral("Mmemo")), QVariant(QString())) << i;
  }
}

// The element columns of the T11 layout. There is no column for a font colour, and the numbered
// settings end at MT9, so later ones such as MT10 can only come from the conversion.
QStringList t11ElementColumns() {
  QStringList c{QStringLiteral("票据模板名称"), QStringLiteral("控件名称"),  QStringLiteral("M控件类型"),
                QStringLiteral("M左边距"),      QStringLiteral("M顶边距"),   QStringLiteral("M宽度"),
                QStringLiteral("M高度"),        QStringLiteral("M字体"),     QStringLiteral("M预置数据"),
                QStringLiteral("M加锁"),        QStringLiteral("p是否打印"), QStringLiteral("p字体"),
                QStringLiteral("p字符间隔"),    QStringLiteral("p宽度"),     QStringLiteral("p高度"),
                QStringLiteral("p顶边距"),      QStringLiteral("p左边距"),   QStringLiteral("关联表名"),
                QStringLiteral("关联列名"),     QStringLiteral("默认分组"),  QStringLiteral("分组"),
                QStringLiteral("TAB"),          QStringLiteral("列宽"),      QStringLiteral("排序")};
  for (int i = 1; i <= 9; ++i)
    c << QStringLiteral("MT%1").arg(i);
  return c;
}

// One header row with name and page width; the other columns exist but are empty. The width is a
// whole number here, and a later test expects it stored as 210.0.
MemoryFile t11File(const QList<QVariantMap> &elements) {
  return fileWith({QStringLiteral("票据模板名称"), QStringLiteral("背景图片"), QStringLiteral("文件路径"),
                   QStringLiteral("嵌入"), QStringLiteral("空白背景"), QStringLiteral("背景颜色"),
                   QStringLiteral("页宽"), QStringLiteral("页高"), QStringLiteral("像素宽"),
                   QStringLiteral("像素高"), QStringLiteral("右移"), QStringLiteral("下移"),
                   QStringLiteral("侧向"), QStringLiteral("模板公式"), QStringLiteral("冻结列"),
                   QStringLiteral("行高")},
                  t11ElementColumns(),
                  {{QStringLiteral("票据模板名称"), kName}, {QStringLiteral("页宽"), 210}}, elements);
}

// Each element stands for one conversion rule, and the table of checks refers to them by position:
// 0 is f1, 1 and 2 the check boxes, 3 and 4 the labels, 5 the date.
TEST(TemplateFileConversion, T11RowsAreRebuiltValueByValue) {
  MemoryFile file = t11File({
      element(QStringLiteral("f1"), QStringLiteral("编辑框"),
              {{QStringLiteral("M字体"), kFont + QStringLiteral(",Color=255")},
               {QStringLiteral("p字体"), kFont},
               {QStringLiteral("MT1"), "67"},
               {QStringLiteral("MT2"), "#0"},
               {QStringLiteral("MT6"), "0"}}),
      element(QStringLiteral("c1"), QStringLiteral("检查框"), {{QStringLiteral("MT1"), "√×"}}),
      element(QStringLiteral("c2"), QStringLiteral("检查框"), {{QStringLiteral("MT1"), "空√"}}),
      element(QStringLiteral("l6"), QStringLiteral("标签"),
              {{QStringLiteral("MT1"), "6"}, {QStringLiteral("MT2"), "x"}}),
      element(QStringLiteral("l0"), QStringLiteral("标签"),
              {{QStringLiteral("MT1"), "0"}, {QStringLiteral("MT2"), "x"}}),
      element(QStringLiteral("d1"), QStringLiteral("日期"),
              {{QStringLiteral("MT2"), "yyyy"}, {QStringLiteral("MT3"), "年月日－时分秒/："}}),
  });
  const auto content = read(file, TemplateFileVersion::T11);
  // Two columns missing from the file are treated differently: the background scale is filled with
  // 100, while the icon is left out of the result altogether.
  EXPECT_EQ(valueOf(content.header, QStringLiteral("缩放背景")).toString(), QStringLiteral("100"));
  EXPECT_EQ(valueOf(content.header, QStringLiteral("模板图标")).toString(), QStringLiteral("<not written>"));
  // Some rules to read from the table: MT1 "67" becomes "1210", beginning with the same 12 the
  // label gets for "6"; "√×" is turned round but "空√" is kept; the label with 6 keeps its MT2 and
  // the one with 0 loses it; the date's format moves from MT2 to MT3 and its separators are
  // spelled out in MT4.
  struct Check {
    // Index into the converted elements, which keep the order of the file.
    int row;
    const char *column;
    QVariant expected;
  } checks[] = {
      // The colour comes out of the font text; a text without it is all font.
      {0, "M字体", kFont},
      {0, "M字体颜色", "255"},
      {0, "p字体", kFont},
      {0, "P字体颜色", "0"},
      {0, "MT1", "1210"},
      {0, "MT2", "#0"},
      {0, "MT6", QString()},
      {0, "MT10", "2"},
      {0, "M显示边框", "0"},
      {0, "MT13", "<not written>"},
      // Check marks wrote their glyph pairs the other way round.
      {1, "MT1", "×√"},
      {2, "MT1", "空√"},
      {3, "MT1", "12"},
      {3, "MT2", "x"},
      {3, "MT6", QString()},
      {4, "MT2", QString()},
      {5, "MT3", "yyyy"},
      {5, "MT4", "日期字符连字符(－)时间字符斜杠(/)冒号(：)"},
      {5, "M背景样式", "2"},
  };
  for (const Check &c : checks)
    EXPECT_EQ(valueOf(content.elements[c.row], QString::fromUtf8(c.column)), c.expected)
        << c.row << " " << c.column;
}

// This layout has few settings of its own, so most are fixed by the conversion. It stores no pixel
// size either: 30 and 20 can only come from decoding the background picture.
TEST(TemplateFileConversion, TisRowsTakeFixedSettingsAndThePicturesSize) {
  MemoryFile file = fileWith(
      {QStringLiteral("票据模板名称"), QStringLiteral("背景图片"), QStringLiteral("页宽"),
       QStringLiteral("页高"), QStringLiteral("模板公式"), QStringLiteral("冻结列"), QStringLiteral("行高")},
      {QStringLiteral("票据模板名称"), QStringLiteral("控件名称"),   QStringLiteral("M控件类型"),
       QStringLiteral("M左边距"),      QStringLiteral("M顶边距"),    QStringLiteral("M宽度"),
       QStringLiteral("M高度"),        QStringLiteral("M预置数据"),  QStringLiteral("p是否打印"),
       QStringLiteral("p字符间隔"),    QStringLiteral("p宽度"),      QStringLiteral("p高度"),
       QStringLiteral("p顶边距"),      QStringLiteral("p左边距"),    QStringLiteral("关联表名"),
       QStringLiteral("关联列名"),     QStringLiteral("默认分组"),   QStringLiteral("分组"),
       QStringLiteral("TAB"),          QStringLiteral("查询表列宽"), QStringLiteral("查询表位置")},
      {{QStringLiteral("票据模板名称"), kName}, {QStringLiteral("背景图片"), png(30, 20)}},
      {element(QStringLiteral("d"), QStringLiteral("日期"),
               {{QStringLiteral("p是否打印"), -1}, {QStringLiteral("查询表列宽"), 80}}),
       element(QStringLiteral("l"), QStringLiteral("直线"), {{QStringLiteral("M预置数据"), "abc"}}),
       element(QStringLiteral("a"), QStringLiteral("金额明细"), {{QStringLiteral("M预置数据"), 0.0}}),
       element(QStringLiteral("t"), QStringLiteral("编辑框"), {{QStringLiteral("M预置数据"), "0.00"}})});
  const auto content = read(file, TemplateFileVersion::TIS);
  EXPECT_EQ(valueOf(content.header, QStringLiteral("模板版本")).toString(), QStringLiteral("16"));
  EXPECT_EQ(valueOf(content.header, QStringLiteral("像素宽")).toString(), QStringLiteral("30"));
  EXPECT_EQ(valueOf(content.header, QStringLiteral("像素高")).toString(), QStringLiteral("20"));
  EXPECT_EQ(valueOf(content.elements[0], QStringLiteral("MT1")).toString(), QStringLiteral("3"));
  // The file's -1 for "print" becomes 1, and the width kept under 查询表列宽 moves to 列宽.
  EXPECT_EQ(valueOf(content.elements[0], QStringLiteral("p是否打印")).toString(), QStringLiteral("1"));
  EXPECT_EQ(valueOf(content.elements[0], QStringLiteral("列宽")).toString(), QStringLiteral("80"));
  // The line's preset "abc" is no number and becomes 1. A preset of zero is cleared both for the
  // amount, where it is the number 0.0, and for the text box, where it is the text "0.00".
  EXPECT_EQ(valueOf(content.elements[1], QStringLiteral("M预置数据")).toString(), QStringLiteral("1"));
  EXPECT_EQ(valueOf(content.elements[2], QStringLiteral("M预置数据")).toString(), QString());
  EXPECT_EQ(valueOf(content.elements[3], QStringLiteral("M预置数据")).toString(), QString());

  // Without a picture there is no page to measure.
  file.tables[QStringLiteral("票据模板表")].rows[0].remove(QStringLiteral("背景图片"));
  QString error;
  // With neither picture nor stored size the read as a whole fails; no size is made up.
  EXPECT_FALSE(library::readTemplateFile(file, TemplateFileVersion::TIS, false, &error));
}

// The converter hands over texts; here they are checked after storing. "255" and "12" must come
// back as whole numbers and the page width as a floating-point one, while the version stays a
// text.
TEST_F(TemplateFileTest, ConvertedRowsAreStoredInTheAccountSetsTypes) {
  MemoryFile file = t11File({element(
      QStringLiteral("f1"), QStringLiteral("编辑框"),
      {{QStringLiteral("M字体"), kFont + QStringLiteral(",Color=255")}, {QStringLiteral("M左边距"), "12"}})});
  const auto r = library::importTemplateFile(db(), file, TemplateFileVersion::T11, kFolder);
  ASSERT_TRUE(r.imported()) << r.error.toStdString();
  // The file has one header and one element, so the join yields a single row that shows both
  // tables at once.
  const auto row = db().select(QStringLiteral(
      "SELECT M字体, M字体颜色, M左边距, 显示, 模板版本, 页宽 FROM 模板明细表 JOIN 票据模板表 USING "
      "(票据模板名称)"));
  ASSERT_TRUE(row && row->size() == 1);
  EXPECT_EQ(row->values[0], (QVariantList{kFont, 255, 12, -1, QStringLiteral("15"), 210.0}));
  // The file carries one record table, named for queries; the batch table is made from it as well.
  EXPECT_TRUE(db::hasTable(db(), QStringLiteral("批量套打_支票")));
}

// No Jet file can be made here; a file that only starts like one is turned
// away as unreadable, not read.
TEST_F(TemplateFileTest, AFileThatOnlyLooksLikeJetFailsCleanly) {
  QByteArray bytes(4096, '\0');
  // The signature is 15 characters long and replaces as many bytes from offset 4, so the file
  // keeps its 4096 bytes.
  bytes.replace(4, 15, QByteArrayLiteral("Standard Jet DB"));
  // Makes sure the file gets past the first look. The failure below then comes from reading it and
  // not from the signature check.
  EXPECT_TRUE(db::JetFile::looksLikeJet(bytes));
  const QString path = folder.write(QStringLiteral("old.T16"), bytes);
  const auto r = library::importTemplateFile(db(), path, kFolder);
  EXPECT_EQ(r.outcome, library::ImportResult::Outcome::Failed);
  EXPECT_FALSE(r.error.isEmpty());
}

// A reader that dies on a damaged file fails the import with "damaged";
// the program and its account set go on, and the next import works.
TEST_F(TemplateFileTest, AJetReaderThatCrashesFailsTheImportOnly) {
  const QString damaged = folder.write(QStringLiteral("old.T16"), test::damagedJetLikeFile(7));
  // The environment belongs to the whole process, so the switch is set for this one call and taken
  // back before the checks; left on, it would make readers of later tests crash too.
  qputenv(db::jet_wire::kMisbehave, "crash");
  const auto r = library::importTemplateFile(db(), damaged, kFolder);
  qunsetenv(db::jet_wire::kMisbehave);
  EXPECT_EQ(r.outcome, library::ImportResult::Outcome::Failed);
  // The crash must be told in the same words as ordinary damage, without a trace of how the reader
  // ended.
  EXPECT_EQ(r.error, db::JetFile::damagedMessage());
  EXPECT_TRUE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 票据模板表")).isValid());
}

// A reading takes so many rows and values, and so many bytes once held,
// whatever the file's format. An older file's wide table that the import
// does not read costs nothing; one it reads is refused past the count. A
// current file past either count is refused before its rows are read.
TEST_F(TemplateFileTest, AFileHoldingMoreThanAReadingTakesIsRefused) {
  // The limits apply to the whole process. The destructor puts the defaults back even when an
  // assertion leaves the test early, so later tests do not run under the tiny limits set here.
  struct Limits {
    ~Limits() { db::JetFile::setLimits({}); }
    void set(qint64 values, qint64 bytes) {
      db::JetFile::Limits l;
      l.values = values;
      l.output = bytes;
      db::JetFile::setLimits(l);
    }
  } limits;
  constexpr int kRows = 300, kColumns = 110;
  const QString other =
      folder.write(QStringLiteral("wide.T16"), test::wideJetFile(QStringLiteral("宽表"), kColumns, kRows));
  const QString elements = folder.write(QStringLiteral("elements.T16"),
                                        test::wideJetFile(QStringLiteral("模板明细表"), kColumns, kRows));
  // A row counts as one plus its columns: 300 rows of 110 columns come to 300 * 111 = 33,300. The
  // limit is set one below that, with 256 MiB of bytes so that the count alone decides.
  limits.set(qint64(kRows) * (kColumns + 1) - 1, qint64(256) << 20);
  // The wide table has a name the import does not read. The count is therefore not reached, and
  // the import gets as far as noticing that the header table is missing.
  EXPECT_EQ(library::importTemplateFile(db(), other, kFolder).error,
            QStringLiteral("文件中没有表 票据模板表。"));
  EXPECT_EQ(library::importTemplateFile(db(), elements, kFolder).error, db::JetFile::tooLargeMessage());
  // At exactly 33,300 the table is let through, so the limit itself is still allowed. The import
  // then fails for the missing header table, as in the first case.
  limits.set(qint64(kRows) * (kColumns + 1), qint64(256) << 20);
  EXPECT_EQ(library::importTemplateFile(db(), elements, kFolder).error,
            QStringLiteral("文件中没有表 票据模板表。"));

  makeTemplate();
  // Two memos of 50,000 characters, 200,000 bytes once held.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET Mmemo = hex(zeroblob(25000))")));
  const QString file = exportTemplate();
  openAccountSet(pathB);
  // The header row and two elements.
  const qint64 values =
      (1 + library::templateHeaderColumns().size()) + 2 * (1 + library::templateElementColumns().size());
  // Each round breaks one limit: first one value too few with plenty of bytes, then enough values
  // with 200,000 bytes, which the two memos already use up before any other text is counted.
  for (const auto &[most, bytes] : {std::pair<qint64, qint64>{values - 1, 1 << 20}, {values, 200'000}}) {
    limits.set(most, bytes);
    const auto r = library::importTemplateFile(db(), file, kFolder);
    EXPECT_EQ(r.error, db::JetFile::tooLargeMessage()) << most << " values, " << bytes << " bytes";
    EXPECT_FALSE(hasTemplate(kName));
  }
  // Exactly the needed count and 1,048,576 bytes: the same file now imports, so the refusals above
  // were due to the limits alone.
  limits.set(values, 1 << 20);
  const auto r = library::importTemplateFile(db(), file, kFolder);
  EXPECT_TRUE(r.imported()) << r.error.toStdString();
}

// An export killed midway leaves its hidden file, and SQLite's files beside
// it, in the clerk's folder; the next export into the folder removes them.
// A running export's file (marked) and the clerk's own files stay.
TEST_F(TemplateFileTest, AnExportRemovesWhatAKilledExportLeftInTheFolder) {
  makeTemplate();
  // The pattern of an export's temporary file: a leading dot, the target's name, 32 hexadecimal
  // digits and ".tmp".
  const QString killed = QStringLiteral(".x.T17.0123456789abcdef0123456789abcdef.tmp");
  // Includes a "-wal" file whose main file is not there, so the cleaning cannot go by the main
  // files alone.
  const QStringList left{killed, killed + QStringLiteral("-wal"), killed + QStringLiteral("-shm"),
                         QStringLiteral(".y.T17.00000000000000000000000000000000.tmp-wal")};
  for (const QString &name : left)
    folder.write(name, QByteArrayLiteral("left"));
  // The first fits the pattern but is marked as in use. The second has no digits and the third no
  // leading dot, so both must be taken for the clerk's own.
  const QStringList kept{QStringLiteral(".z.T17.fedcba9876543210fedcba9876543210.tmp"),
                         QStringLiteral(".x.T17.tmp"),
                         QStringLiteral("x.T17.0123456789abcdef0123456789abcdef.tmp")};
  for (const QString &name : kept)
    folder.write(name, QByteArrayLiteral("kept"));
  // Has to live until the export is over, because the mark is what tells a running export's file
  // from one left behind.
  const db::WritingMark running(folder.file(kept.first()));

  // Goes to the folder the files were written into; the cleaning concerns the folder of the
  // export's target, whatever name is exported.
  const QString file = exportTemplate();
  EXPECT_TRUE(QFileInfo::exists(file));
  for (const QString &name : left)
    EXPECT_FALSE(QFileInfo::exists(folder.file(name))) << name.toStdString();
  for (const QString &name : kept)
    EXPECT_TRUE(QFileInfo::exists(folder.file(name))) << name.toStdString();
}

// A damaged template file is told as damaged, in the words used for Jet
// files, wherever the damage is met.
TEST_F(TemplateFileTest, ADamagedFileIsToldAsDamaged) {
  makeTemplate();
  const QString good = exportTemplate();
  // Overwrites the first page of a table of the file.
  auto spoil = [](const QString &path, const char *table) {
    sqlite3 *h = nullptr;
    // Opened read-only, so that looking up the page changes nothing in the copy.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                       "WHERE name = ?",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(stmt, 0), size = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    // SQLite lets go of the file before it is written to directly.
    sqlite3_close(h);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1, so page n begins at (n - 1) * size; with pages of 4096 bytes,
    // page 3 begins at 8192.
    ASSERT_TRUE(f.seek((page - 1) * size));
    f.write(QByteArray(int(size), '\x5a'));
  };
  for (const char *table : {"票据模板表", "模板明细表"}) {
    SCOPED_TRACE(table);
    const QString damaged = folder.file(QStringLiteral("damaged.T17"));
    QFile::remove(damaged);
    // A fresh copy in each round, so exactly one table is damaged at a time: first the header,
    // then the elements.
    ASSERT_TRUE(QFile::copy(good, damaged));
    spoil(damaged, table);
    const auto r = library::importTemplateFile(db(), damaged, kFolder);
    EXPECT_EQ(r.outcome, library::ImportResult::Outcome::Failed);
    // An SQLite file gets the same message as a damaged Jet file, with no wording of SQLite's own.
    EXPECT_EQ(r.error, db::JetFile::damagedMessage());
  }
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// Every column type a record table can have comes back as it went out.
TEST_F(TemplateFileTest, RecordTablesOfEveryColumnTypeSurviveTheRoundTrip) {
  using db::ColumnDef;
  using db::JetType;
  // A header row alone, without elements, is enough for this trip, so the record tables stay at
  // the centre.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES (?, ?)"),
                        {kFolder, kName}));
  // The import refuses a record table without ID, so the list starts with it.
  QList<ColumnDef> cols{ColumnDef(QStringLiteral("ID"), db::columnType(JetType::Counter))};
  for (JetType t : {JetType::Byte, JetType::Integer, JetType::Long, JetType::Single, JetType::Double,
                    JetType::Currency, JetType::YesNo, JetType::DateTime, JetType::Memo, JetType::Binary})
    cols << ColumnDef(QStringLiteral("C%1").arg(int(t)), db::columnType(t));
  // A length other than 255 shows whether the declared width is carried along or merely replaced
  // by a default.
  cols << ColumnDef(QStringLiteral("T50"), db::textType(50));
  for (const QString &prefix : {data::tbl::BatchPrefix, data::tbl::QueryPrefix})
    ASSERT_TRUE(db::createTable(db(), db::TableDef(prefix + kName, cols)));
  // Describes a table as name, type and key position per column. It reads from the account set
  // open at the moment of the call.
  auto shape = [this](const QString &table) {
    QStringList out;
    for (const db::ColumnInfo &c : db::columns(db(), table))
      out << c.name + QLatin1Char(' ') + c.type.jetName() + QString::number(c.primaryKeyPosition);
    return out;
  };
  // Has to be taken while A is still open; after the change to B the same call would look at B's
  // tables.
  const QStringList before = shape(data::tbl::BatchPrefix + kName);

  const QString file = exportTemplate();
  openAccountSet(pathB);
  importFiles({file});
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("导入模板成功！"));
  for (const QString &prefix : {data::tbl::QueryPrefix, data::tbl::BatchPrefix})
    EXPECT_EQ(shape(prefix + kName), before) << prefix.toStdString();
}

} // namespace
} // namespace tq
