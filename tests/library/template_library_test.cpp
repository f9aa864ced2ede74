/*
 * Runs the template library against an account set made in a temporary folder, with scripted
 * answers in place of its dialogs and a fake page that records what is opened and drawn. The
 * fixture opens the shared session, grants the rights and loads the folder tabs; a test then seeds
 * rows, calls the library and compares the database, the messages and the page's records. Answers
 * are queued before the call that will ask for them, and are used in that order. The page's
 * current folder decides where new templates and pastes go, so tests move it by creating a folder
 * or by setting it directly.
 */
#include "data/session.h"
#include "fake_library_page.h"
#include "library/template_library.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/fake_opener.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using library::TemplateLibrary;

class TemplateLibraryTest : public ::testing::Test {
protected:
  // The page and the library are members, so they are constructed before any account set is open;
  // that is why the tabs are loaded here, as the last step. A failed ASSERT here keeps the test
  // body from running.
  void SetUp() override {
    ui = std::make_unique<test::ScriptedUi>();
    ASSERT_TRUE(data::Session::current().openAccountSet(test::makeAccountSet(folder)));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
    // Every right granted; tests that need a refusal take one back.
    for (const db::ColumnInfo &c : db::columns(db(), QStringLiteral("系统登录表")))
      if (c.type.kind() == db::ColumnKind::YesNo && c.name != QStringLiteral("记住密码") &&
          c.name != QStringLiteral("自动登录")) {
        // The columns come from the schema, so a right added to the table later is granted too. A
        // column name cannot be a bound parameter, hence the quoted %1, and without a WHERE the
        // statement reaches each row of the table.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET \"%1\" = -1").arg(c.name)));
      }
    page.reloadFolderTabs();
  }
  // The account set is closed while the scripted dialogs still stand, and before the folder
  // holding it, which is destroyed with the fixture after this returns.
  void TearDown() override {
    data::Session::current().closeAccountSet();
    ui.reset();
  }
  db::Database &db() { return data::Session::current().db(); }

  // A template with one element and records in both record tables.
  void makeTemplate(const QString &name, const QString &folder = QStringLiteral("常用票据"),
                    int records = 2) {
    // The copy test reads these values back joined to the folder name, as 新夹K210, so changing K or
    // 210 here breaks it. The rows go straight to the database: neither the page nor the library
    // hears of the new template.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称, 模板种类, 页宽) "
                                         "VALUES (?, ?, 'K', 210)"),
                          {folder, name}));
    // The two values play opposite parts in the copy test: Mmemo has to arrive unchanged in the
    // copy, while 分类 must not keep its x.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 模板明细表 (票据模板名称, 控件名称, Mmemo, 分类) "
                                         "VALUES (?, 'Text1', 'cols', 'x')"),
                          {name}));
    // A template's records live in two tables named by prefix and template name, so copying,
    // renaming or deleting a template has to deal with whole tables as well as rows. The quotes
    // let a name such as A(2) stand as an identifier.
    for (const QString &prefix : {QStringLiteral("票据查询_"), QStringLiteral("批量套打_")}) {
      ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE \"%1%2\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                           "Text1 TEXT)")
                                .arg(prefix, name)));
      // With the default of two records the IDs are 1 and 2, which the rename test relies on.
      for (int i = 0; i < records; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1%2\" (Text1) VALUES ('r')").arg(prefix, name)));
    }
  }
  // Serves for any statement that yields one number, not just COUNT(*): the folder tests read 排序
  // through it.
  int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
  bool table(const QString &name) { return db::hasTable(db(), name); }

  test::TempFolder folder;
  std::unique_ptr<test::ScriptedUi> ui;
  test::FakePage page;
  // Takes page in its constructor, so it must stay declared after it: members are constructed in
  // the order of their declaration.
  TemplateLibrary lib{page};
};

TEST_F(TemplateLibraryTest, CopyTakesTheFirstFreeNumberAndGetsEmptyKeyedRecordTables) {
  makeTemplate(QStringLiteral("A"));
  makeTemplate(QStringLiteral("A(2)"));
  // The new folder becomes the current one, so both pastes land there while their sources stay in
  // 常用票据.
  ui->answerInput(QStringLiteral("新夹"));
  lib.newFolder();

  // The number is appended to the whole source name and starts at 2. For A, the name A(2) is
  // taken, so A(3) is next; for A(2) the suffix is part of the name, so the first try, A(2)(2), is
  // already free.
  struct Case {
    QString source, expected;
  } cases[] = {{QStringLiteral("A"), QStringLiteral("A(3)")},
               {QStringLiteral("A(2)"), QStringLiteral("A(2)(2)")}};
  for (const Case &c : cases) {
    lib.select(0, 0, c.source);
    lib.copy();
    // The pending operation is kept as its verb and the template's name, with a bar between them.
    EXPECT_EQ(lib.templateClip(), QStringLiteral("复制|") + c.source);
    lib.paste();
    EXPECT_EQ(lib.newTemplateName(), c.expected);
    // One copy serves one paste: the paste uses up what was pending.
    EXPECT_TRUE(lib.templateClip().isEmpty());
    // The page notes each draw as the folder, a bar and the selected template, so this shows that
    // the copy is selected after the paste.
    EXPECT_EQ(page.draws.last(), QStringLiteral("新夹|") + c.expected);
    // Lands in the folder pasted into, with the source's settings and elements.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 票据种类 || 模板种类 || CAST(页宽 AS INTEGER) FROM "
                                         "票据模板表 WHERE 票据模板名称 = ?"),
                          {c.expected})
                  .toString(),
              QStringLiteral("新夹K210"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Mmemo FROM 模板明细表 WHERE 票据模板名称 = ?"), {c.expected})
                  .toString(),
              QStringLiteral("cols"));
    // Only a difference from the seeded x is asked for; what the copy gets instead is left open.
    EXPECT_NE(db().scalar(QStringLiteral("SELECT 分类 FROM 模板明细表 WHERE 票据模板名称 = ?"), {c.expected})
                  .toString(),
              QStringLiteral("x"));
    for (const QString &prefix : {QStringLiteral("票据查询_"), QStringLiteral("批量套打_")}) {
      const QString t = prefix + c.expected;
      // The source has two records in each table; the copy takes over the table's layout and none
      // of its rows.
      EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t)), 0) << t.toStdString();
      // The key survives the copy: a new record gets an ID of its own.
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" (Text1) VALUES ('n')").arg(t)));
      // A table copied without its primary key would accept the row and leave the ID null.
      EXPECT_FALSE(db().scalar(QStringLiteral("SELECT ID FROM \"%1\"").arg(t)).isNull());
      // Looks through the columns for one that is both named ID and first in the primary key; a
      // plain column of that name would not do.
      bool keyed = false;
      for (const db::ColumnInfo &col : db::columns(db(), t))
        keyed |= col.name == QStringLiteral("ID") && col.primaryKeyPosition == 1;
      EXPECT_TRUE(keyed) << t.toStdString();
    }
  }
  // A second paste has nothing pending.
  EXPECT_FALSE(lib.runCommand(QStringLiteral("粘贴")));
  // Counted after the two pastes above, so a paste that still went through would show as one row
  // more.
  const int templates = count(QStringLiteral("SELECT COUNT(*) FROM 票据模板表"));
  lib.runCommand(QStringLiteral("粘贴票据"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据模板表")), templates);
}

TEST_F(TemplateLibraryTest, CutMovesAndPasteOfAVanishedSourceIsRefusedAndForgotten) {
  makeTemplate(QStringLiteral("A"));
  makeTemplate(QStringLiteral("B"));
  ui->answerInput(QStringLiteral("新夹"));
  lib.newFolder();
  lib.select(0, 0, QStringLiteral("A"));
  // Cutting alone moves nothing yet; it is the paste that gives A its new folder.
  lib.cut();
  lib.paste();
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT 票据种类 FROM 票据模板表 WHERE 票据模板名称 = 'A'")).toString(),
      QStringLiteral("新夹"));
  // The record tables are named after the template and not the folder, so a move leaves both
  // records where they are.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"票据查询_A\"")), 2);
  EXPECT_TRUE(lib.templateClip().isEmpty());

  lib.select(0, 1, QStringLiteral("B"));
  lib.copy();
  // Deleted through the static function, without the library object, so the pending copy still
  // names B when the paste comes.
  ASSERT_TRUE(TemplateLibrary::DeleteTemplate(db(), QStringLiteral("B")));
  ui->answer(MsgAnswer::Ok);
  lib.paste();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("票据\"B\"已不存在，不能粘贴！"));
  // The dead entry is dropped with the refusal, so the next paste does not run into it again.
  EXPECT_TRUE(lib.templateClip().isEmpty());
  // The pattern also catches a numbered copy such as B(2), not just B itself.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据模板表 WHERE 票据模板名称 LIKE 'B%'")), 0);
}

TEST_F(TemplateLibraryTest, RenameKeepsRecordsAndCarriesRowsThatNameTheTemplate) {
  makeTemplate(QStringLiteral("A"));
  makeTemplate(QStringLiteral("B"));
  // Leaves a gap in the numbering: a rename that wrote the records anew with fresh IDs would turn
  // the 2 into a 1, and the GROUP_CONCAT check below would see it.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"票据查询_A\" WHERE ID = 1"))); // IDs 2 stays
  // This table and the next two refer to a template by its name alone, so a rename that passed
  // them over would leave them pointing at nothing.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 汇总方案 (票据模板名称) VALUES ('A')")));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 多票联查 (票据模板名称) VALUES ('A')")));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称) VALUES ('A')")));
  lib.select(0, 0, QStringLiteral("A"));

  // Another template's name is refused; nothing changes.
  ui->answerInput(QStringLiteral("B")).answer(MsgAnswer::Ok);
  // Uses both queued answers: B for the name dialog, then Ok for the refusal.
  lib.renameSelected();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("票据名称\"B\"已存在，请重新命名！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_TRUE(table(QStringLiteral("票据查询_A")));

  ui->answerInput(QStringLiteral("C"));
  lib.renameSelected();
  // The selection follows the rename, so commands after it act on C and not on a name that is
  // gone.
  EXPECT_EQ(lib.selectedTemplate(), QStringLiteral("C"));
  // The old tables must be gone, not just copied under the new name.
  EXPECT_FALSE(table(QStringLiteral("票据查询_A")));
  EXPECT_FALSE(table(QStringLiteral("批量套打_A")));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM \"票据查询_C\"")).toString(),
            QStringLiteral("2"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"批量套打_C\"")), 2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE 票据模板名称 = 'C'")), 1);
  for (const QString &t :
       {QStringLiteral("汇总方案"), QStringLiteral("多票联查"), QStringLiteral("票据账户")})
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 票据模板名称 = 'C'").arg(t)), 1)
        << t.toStdString();
}

TEST_F(TemplateLibraryTest, DeletingAFolderCascadesToTemplatesRecordsAndNamedRows) {
  ui->answerInput(QStringLiteral("新夹"));
  lib.newFolder();
  // Seeded after newFolder, which made 新夹 the current folder and so the one deleteFolder acts on.
  // Keep goes to the default folder, to show that the cascade stops at the folder's edge.
  makeTemplate(QStringLiteral("A"), QStringLiteral("新夹"));
  makeTemplate(QStringLiteral("Keep"));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 汇总方案 (票据模板名称) VALUES ('A')")));
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称) VALUES ('A')")));

  ui->answer(MsgAnswer::Cancel);
  lib.deleteFolder();
  EXPECT_EQ(ui->lastMessage().text,
            QStringLiteral("确定删除票夹\"新夹\"及所含票据吗？确定删除后将不能再恢复！"));
  // Cancel has to leave the record tables in place, since dropping them could not be undone.
  EXPECT_TRUE(table(QStringLiteral("票据查询_A")));

  ui->answer(MsgAnswer::Ok);
  lib.deleteFolder();
  EXPECT_EQ(page.tabs, QStringList{QStringLiteral("常用票据")});
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据种类表 WHERE 票据种类 = '新夹'")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据模板表 WHERE 票据模板名称 = 'A'")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE 票据模板名称 = 'A'")), 0);
  // No WHERE is needed: the row seeded for A is the only one expected, so the table must end up
  // empty.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 汇总方案")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据账户")), 0);
  EXPECT_FALSE(table(QStringLiteral("票据查询_A")));
  EXPECT_FALSE(table(QStringLiteral("批量套打_A")));
  EXPECT_TRUE(table(QStringLiteral("票据查询_Keep")));
}

TEST_F(TemplateLibraryTest, NewFoldersAreNumberedAfterTheLastAndDuplicatesRefused) {
  // Starts from no folders at all, so that the first number given out is known to be 1.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 票据种类表")));
  page.reloadFolderTabs();
  ui->answerInput(QStringLiteral("甲"));
  lib.newFolder();
  EXPECT_EQ(count(QStringLiteral("SELECT 排序 FROM 票据种类表 WHERE 票据种类 = '甲'")), 1);
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据种类表 SET 排序 = 0"))); // as a reorder numbers them
  ui->answerInput(QStringLiteral("乙"));
  lib.newFolder();
  // The new number is one above the highest in use: 甲 stands at 0, so 乙 gets 1. A number taken
  // from the count of folders would have been 2.
  EXPECT_EQ(count(QStringLiteral("SELECT 排序 FROM 票据种类表 WHERE 票据种类 = '乙'")), 1);
  EXPECT_EQ(page.currentFolder(), QStringLiteral("乙"));

  ui->answerInput(QStringLiteral("甲")).answer(MsgAnswer::Ok);
  lib.newFolder();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("票夹名称\"甲\"已存在，请重新命名！"));
  // Renaming to its own name or to nothing does nothing.
  ui->clearRecords();
  // Two dialogs are answered here: the first with the folder's present name, the second with no
  // value, as when it is cancelled. Each renameFolder call below takes one.
  ui->answerInput(QStringLiteral("乙")).answerInput(std::nullopt);
  lib.renameFolder();
  lib.renameFolder();
  EXPECT_TRUE(ui->messages().empty());
  ui->answerInput(QStringLiteral("丙"));
  lib.renameFolder();
  EXPECT_EQ(page.tabs, (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据种类表 WHERE 票据种类 = '丙'")), 1);

  // Letter case does not make another name, as the folder table's key has it.
  ui->answerInput(QStringLiteral("abc"));
  lib.newFolder();
  // Forgets the earlier messages, so that the list compared below holds just the two refusals.
  ui->clearRecords();
  ui->answerInput(QStringLiteral("ABC")).answer(MsgAnswer::Ok);
  lib.newFolder();
  ui->answerInput(QStringLiteral("Abc")).answer(MsgAnswer::Ok);
  page.current = 1; // 丙
  lib.renameFolder();
  EXPECT_EQ(ui->messageTexts(), (QStringList{QStringLiteral("票夹名称\"ABC\"已存在，请重新命名！"),
                                             QStringLiteral("票夹名称\"Abc\"已存在，请重新命名！")}));
  // 甲, 丙 and abc: neither refused name left a row behind.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 票据种类表")), 3);
  page.current = 2; // its own name in other letters is a rename
  ui->answerInput(QStringLiteral("ABC"));
  lib.renameFolder();
  EXPECT_EQ(page.tabs, (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("ABC")}));
}

TEST_F(TemplateLibraryTest, DispatchChecksSelectionElementsBillAccountAndRights) {
  makeTemplate(QStringLiteral("A"));
  // This template gets no rows in 模板明细表, which is what makes it count as having no elements.
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', 'Empty')")));

  ui->answer(MsgAnswer::Ok);
  lib.runCommand(QStringLiteral("票据查询"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("请选择一张票据！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Information);

  lib.select(0, 1, QStringLiteral("Empty"));
  for (const QString &caption : {QStringLiteral("票据查询"), QStringLiteral("批量套打")}) {
    ui->answer(MsgAnswer::Ok);
    lib.runCommand(caption);
    // The refused command's caption is built into the message, so each command names itself.
    EXPECT_EQ(ui->lastMessage().text,
              QStringLiteral("模板不存在控件，不能执行") + caption + QStringLiteral("！"));
    EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Exclamation);
  }
  EXPECT_TRUE(page.opened.isEmpty());
  lib.runCommand(QStringLiteral("票据设计")); // the designer opens it all the same
  ASSERT_EQ(page.opened.size(), 1);
  EXPECT_EQ(page.opened.last().caption, QStringLiteral("票据设计 - Empty"));

  // A row in this table puts the template under bill management, which bars batch printing until
  // the row is removed again below.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称) VALUES ('A')")));
  lib.select(0, 0, QStringLiteral("A"));
  ui->answer(MsgAnswer::Ok);
  lib.runCommand(QStringLiteral("批量套打"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("模板\"A\"已设置了票据管理！"));
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 票据账户")));
  lib.runCommand(QStringLiteral("批量套打"));
  EXPECT_EQ(page.opened.last().caption, QStringLiteral("批量套打 - A"));

  // Batch printing takes the query right; reordering takes none.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据查询 = 0")));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 系统登录表 SET 票据设计 = 0")));
  // The page keeps adding to its list of opened windows, so a refusal shows as an unchanged size
  // and not as an empty list.
  const qsizetype opened = page.opened.size();
  ui->answer(MsgAnswer::Ok);
  lib.runCommand(QStringLiteral("批量套打"));
  EXPECT_EQ(page.opened.size(), opened);
  // The reorder dialog goes through the opener and not the page's own list, so the fake one has to
  // exist before the command runs.
  test::FakeOpener opener;
  lib.runCommand(QStringLiteral("重排票夹"));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests().last().window, QStringLiteral("Frm票据打印_重排票夹"));
}

TEST_F(TemplateLibraryTest, NewTemplateOpensPropertiesThenTheDesigner) {
  makeTemplate(QStringLiteral("A"));
  ui->answerInput(QStringLiteral("A")).answer(MsgAnswer::Ok);
  lib.newTemplate();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("票据名称\"A\"已存在！"));
  EXPECT_TRUE(page.opened.isEmpty());

  // The properties window reports a refusal, so the run stops after it: one window opened and no
  // designer.
  page.answer = false;
  ui->answerInput(QStringLiteral("N"));
  lib.newTemplate();
  ASSERT_EQ(page.opened.size(), 1);
  EXPECT_EQ(page.opened[0].window, QStringLiteral("Frm票据打印_模板属性"));
  EXPECT_EQ(page.opened[0].arguments.value(QStringLiteral("folder")).toString(), QStringLiteral("常用票据"));

  page.answer = true;
  ui->answerInput(QStringLiteral("N"));
  lib.newTemplate();
  // The list was not cleared: one window from the refused run, then properties at index 1 and the
  // designer at index 2.
  ASSERT_EQ(page.opened.size(), 3);
  EXPECT_EQ(page.opened[2].caption, QStringLiteral("票据设计 - N"));
  EXPECT_EQ(page.draws.last(), QStringLiteral("常用票据|N"));
}

// A name with a character a template's name may not hold is refused, and
// the name dialog comes back holding it, to be corrected there.
TEST_F(TemplateLibraryTest, ARefusedNewNameIsAskedAgainWithTheName) {
  ui->answerInput(QStringLiteral("甲\"乙")).answer(MsgAnswer::Ok);
  ui->answerInput(QStringLiteral("甲]乙")).answer(MsgAnswer::Ok);
  ui->answerInput(QStringLiteral("甲乙"));
  // Stops after the properties window, so that one opened entry is enough to read the accepted
  // name from.
  page.answer = false;
  lib.newTemplate();
  QStringList defaults;
  // The two refusal messages are recorded among the dialogs as well, so only the input dialogs are
  // picked out.
  for (const auto &shown : ui->shown())
    if (shown.kind == test::ScriptedUi::Kind::Input)
      defaults << shown.defaultText;
  EXPECT_EQ(defaults, (QStringList{QString(), QStringLiteral("甲\"乙"), QStringLiteral("甲]乙")}));
  ASSERT_EQ(page.opened.size(), 1);
  EXPECT_EQ(page.opened[0].name, QStringLiteral("甲乙"));
}

TEST_F(TemplateLibraryTest, DeleteAsksOnceAndRemovesEverything) {
  makeTemplate(QStringLiteral("A"));
  lib.select(0, 0, QStringLiteral("A"));
  // A single Ok is queued, for the one question that deleting asks.
  ui->answer(MsgAnswer::Ok);
  lib.runCommand(QStringLiteral("删除票据"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("确定永久删除\"A\"吗？"));
  // The selection is dropped along with the template, so no later command can act on a deleted
  // name.
  EXPECT_FALSE(lib.hasSelection());
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 模板明细表")), 0);
  EXPECT_FALSE(table(QStringLiteral("票据查询_A")));
}

} // namespace
} // namespace tq

namespace tq {
namespace {

TEST_F(TemplateLibraryTest, SearchFindsByScopeIgnoringCaseAndFiltersWithCase) {
  ui->answerInput(QStringLiteral("新夹"));
  lib.newFolder();
  makeTemplate(QStringLiteral("Cheque"), QStringLiteral("新夹"));
  makeTemplate(QStringLiteral("cash"));
  // newFolder had moved the page to 新夹; going back makes the folder scope see cash alone.
  page.current = 0; // 常用票据
  using Scope = TemplateLibrary::SearchScope;
  EXPECT_EQ(lib.searchCandidates(Scope::Folder), QStringList{QStringLiteral("cash")});
  const QStringList all = lib.searchCandidates(Scope::Local);
  EXPECT_EQ(all.size(), 2);
  // Filtering heeds letter case, unlike searching: C keeps Cheque and drops cash, while a search
  // for cheque below does find Cheque.
  EXPECT_EQ(TemplateLibrary::filterCandidates(all, QStringLiteral("C")),
            QStringList{QStringLiteral("Cheque")});
  EXPECT_TRUE(lib.searchCandidates(Scope::Online).isEmpty());

  // Another folder's template is not found in the folder, but is locally.
  ui->answer(MsgAnswer::Ok);
  lib.search(Scope::Folder, QStringLiteral("cheque"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("找不到模板\"cheque\"！"));
  EXPECT_EQ(ui->lastMessage().icon, MsgIcon::Information);
  // The search leaves the current folder for the one that holds the match, and draws the stored
  // spelling, not the typed one.
  lib.search(Scope::Local, QStringLiteral("cheque"));
  EXPECT_EQ(page.draws.last(), QStringLiteral("新夹|Cheque"));

  // No folder: said before anything else.
  page.tabs.clear();
  // With no tabs there is no valid index, hence -1. The empty search text shows that the missing
  // folder is reported before the text is looked at.
  page.current = -1;
  ui->answer(MsgAnswer::Ok);
  lib.search(Scope::Local, QString());
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("不存在票夹,请先创建票夹后再操作。"));
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// A template named as an invoice gets the legal notice before anything else,
// the bill-management refusal included.
TEST_F(TemplateLibraryTest, InvoiceTemplatesShowTheLegalNoticeFirst) {
  const QString notice = QStringLiteral("根据法规，使用本软件开具发票的，应当将本软件程序说明资料报主管税务机"
                                        "关备案，并按照规定保存、报送开具发票的数据。");
  makeTemplate(QStringLiteral("增值税发票"));
  makeTemplate(QStringLiteral("管理发票"));
  makeTemplate(QStringLiteral("支票"));
  // This name earns both messages, so it pins their order: the notice first, then the refusal.
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称) VALUES ('管理发票')")));
  const struct {
    const char16_t *name;
    QStringList messages;
    bool opened;
  } cases[] = {
      {u"增值税发票", {notice}, true},
      {u"管理发票", {notice, QStringLiteral("模板\"管理发票\"已设置了票据管理！")}, false},
      {u"支票", {}, true},
  };
  for (const auto &c : cases) {
    const QString name = QString::fromUtf16(c.name);
    ui->clearRecords();
    page.opened.clear();
    // As many answers are queued as messages are expected; for 支票, which is no invoice, that is
    // none.
    for (qsizetype i = 0; i < c.messages.size(); ++i)
      ui->answer(MsgAnswer::Ok);
    lib.openBill(name);
    EXPECT_EQ(ui->messageTexts(), c.messages) << name.toStdString();
    // Taking the front of an empty list is undefined, so the case without messages is left out.
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(ui->messages().front().icon, MsgIcon::Information);
    }
    EXPECT_EQ(page.opened.size(), c.opened ? 1 : 0) << name.toStdString();
  }
}

TEST_F(TemplateLibraryTest, BillOpensByNameReorderDropsThePendingCopyAndPasteNeedsAFolder) {
  makeTemplate(QStringLiteral("A"));
  // Nothing is selected here: the name passed in is enough.
  lib.openBill(QStringLiteral("A"));
  ASSERT_EQ(page.opened.size(), 1);
  EXPECT_EQ(page.opened[0].name, QStringLiteral("A"));
  EXPECT_TRUE(page.opened[0].caption.isEmpty()); // never a caption to reload from
  ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称) VALUES ('A')")));
  ui->answer(MsgAnswer::Ok);
  lib.openBill(QStringLiteral("A"));
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("模板\"A\"已设置了票据管理！"));
  EXPECT_EQ(page.opened.size(), 1);

  lib.select(0, 0, QStringLiteral("A"));
  lib.copy();
  {
    // Scoped to this block, so the fake opener is gone before the cut and paste that follow.
    test::FakeOpener opener;
    opener.queueAnswer(QVariant(QStringLiteral("常用票据")));
    lib.runCommand(QStringLiteral("重排票夹"));
  }
  EXPECT_TRUE(lib.templateClip().isEmpty());
  EXPECT_FALSE(lib.hasSelection());

  lib.select(0, 0, QStringLiteral("A"));
  lib.cut();
  page.tabs.clear();
  page.current = -1;
  ui->answer(MsgAnswer::Ok);
  lib.paste();
  EXPECT_EQ(ui->lastMessage().text, QStringLiteral("请先建立票夹！"));
  EXPECT_TRUE(lib.templateClip().isEmpty());
  // A paste refused for want of a folder must not move the template, even though the cut itself is
  // forgotten.
  EXPECT_EQ(
      db().scalar(QStringLiteral("SELECT 票据种类 FROM 票据模板表 WHERE 票据模板名称 = 'A'")).toString(),
      QStringLiteral("常用票据"));
}

TEST_F(TemplateLibraryTest, ReorderShowsTheFolderChosenInTheDialogOrLeavesThePageAlone) {
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('乙', 50), ('甲', 60)")));
  page.reloadFolderTabs();
  const QStringList tabsBefore = page.tabs;
  makeTemplate(QStringLiteral("A"));
  test::FakeOpener opener;

  // Cancelled (no answer, or an empty folder): no reload, no draw, the copy stays.
  const data::OpenAnswer cancelled[] = {data::OpenAnswer(), data::OpenAnswer(QVariant(QString()))};
  for (const data::OpenAnswer &answer : cancelled) {
    // Changes the order behind the page's back: 甲 would move to the front on a reload, so
    // unchanged tabs prove that none took place.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 票据种类表 SET 排序 = 0 WHERE 票据种类 = '甲'")));
    lib.select(0, 0, QStringLiteral("A"));
    lib.copy();
    page.draws.clear();
    opener.queueAnswer(answer);
    lib.runCommand(QStringLiteral("重排票夹"));
    EXPECT_EQ(opener.requests().last().caption, QStringLiteral("重排票夹"));
    EXPECT_EQ(page.tabs, tabsBefore);
    EXPECT_TRUE(page.draws.isEmpty());
    EXPECT_EQ(lib.templateClip(), QStringLiteral("复制|A"));
  }

  // OK with "乙" selected (a folder named "0" would read as false as a bool):
  // the tabs follow the new order and the gallery shows that folder.
  for (const QString &chosen : {QStringLiteral("乙"), QStringLiteral("0")}) {
    if (chosen == QStringLiteral("0")) {
      ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO 票据种类表 (票据种类, 排序) VALUES ('0', 99)")));
    }
    page.draws.clear();
    opener.queueAnswer(QVariant(chosen));
    lib.runCommand(QStringLiteral("重排票夹"));
    // The 0 written to 甲 in the cancelled rounds takes effect only now, as the tabs are read
    // again.
    EXPECT_EQ(page.tabs.first(), QStringLiteral("甲"));
    // Comparing the whole list asks for exactly one draw; nothing after the bar means that no
    // template is selected.
    EXPECT_EQ(page.draws, QStringList{chosen + QStringLiteral("|")});
    EXPECT_TRUE(lib.templateClip().isEmpty());
    EXPECT_FALSE(lib.hasSelection());
  }
}

TEST_F(TemplateLibraryTest, OnlineScopeOpensTheOnlineWindowAndShowsWhatItImported) {
  test::FakeOpener opener;
  using Scope = TemplateLibrary::SearchScope;
  // An empty text still goes online; the window imported "工行支票".
  opener.queueAnswer(QVariant(QStringLiteral("工行支票")));
  lib.search(Scope::Online, QString());
  ASSERT_EQ(opener.requests().size(), 1);
  const data::OpenRequest &r = opener.requests()[0];
  EXPECT_EQ(r.window, QStringLiteral("Frm票据打印_在线模板"));
  EXPECT_EQ(r.arguments.value(QStringLiteral("FindText")).toString(), QString());
  EXPECT_EQ(r.arguments.value(QStringLiteral("Folder")).toString(), QStringLiteral("常用票据"));
  EXPECT_TRUE(r.arguments.value(QStringLiteral("Modal")).toBool());
  // No such template was put into the database, so the name drawn and selected can only come from
  // the window's answer.
  EXPECT_EQ(page.draws.last(), QStringLiteral("常用票据|工行支票"));
  EXPECT_EQ(lib.selectedTemplate(), QStringLiteral("工行支票"));

  // Closed without an import: the folder is drawn with nothing selected.
  opener.queueAnswer(QVariant(QString()));
  lib.search(Scope::Online, QStringLiteral("支票"));
  EXPECT_EQ(opener.requests().last().arguments.value(QStringLiteral("FindText")).toString(),
            QStringLiteral("支票"));
  EXPECT_EQ(page.draws.last(), QStringLiteral("常用票据|"));
  // The selection left by the first import must not survive a window closed without one.
  EXPECT_TRUE(lib.selectedTemplate().isEmpty());
}

} // namespace
} // namespace tq
