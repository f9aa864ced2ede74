// Helpers that put typed text and record values into SQL and script code.
#include "platform/db/database.h"
#include "platform/db/like_pattern.h"
#include "platform/db/record_table_name.h"
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"
#include "support/temp_folder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Text that users or data supply goes into SQL LIKE patterns, script source and table names, and
// these tests check that it keeps its literal meaning there. The pattern cases run against a real
// SQLite table and the script cases through a real engine, so the consumer's own parsing decides
// the result. The name cases call the checking functions directly. The tests share no state.
TEST(LikePattern, TypedTextMatchesOnlyItselfInSqlite) {
  test::TempFolder folder;
  db::Database base;
  ASSERT_TRUE(base.create(folder.file(QStringLiteral("a.P17")), QStringLiteral("pw")));
  ASSERT_TRUE(base.exec(QStringLiteral("CREATE TABLE t (v TEXT)")));
  const QStringList rows = {QStringLiteral("50%_\\"), QStringLiteral("500x\\"), QStringLiteral("50%x\\"),
                            QStringLiteral("50%_x"),  QStringLiteral("a_b"),    QStringLiteral("axb"),
                            QStringLiteral("100%"),   QStringLiteral("1000"),   QStringLiteral("c:\\d")};
  for (const QString &r : rows)
    ASSERT_TRUE(base.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {r}));

  struct Case {
    QString pattern;
    QStringList expected;
  };
  // The last case has nothing typed, so its pattern must match each row.
  const Case cases[] = {
      {db::likeEscaped(QStringLiteral("50%_\\")), {QStringLiteral("50%_\\")}},
      {db::likeContains(QStringLiteral("_")),
       {QStringLiteral("50%_\\"), QStringLiteral("50%_x"), QStringLiteral("a_b")}},
      {db::likeEndsWith(QStringLiteral("0%")), {QStringLiteral("100%")}},
      {db::likeStartsWith(QStringLiteral("c:\\")), {QStringLiteral("c:\\d")}},
      {db::likeContains(QString()), rows},
  };
  for (const Case &c : cases) {
    // SQLite sees a single backslash as the escape character. Ordering by rowid returns rows as
    // inserted, the order the expected lists are written in.
    const auto got =
        base.select(QStringLiteral("SELECT v FROM t WHERE v LIKE ? ESCAPE '\\' ORDER BY rowid"), {c.pattern});
    ASSERT_TRUE(got);
    QStringList values;
    for (int i = 0; i < got->size(); ++i)
      values << got->value(i, 0).toString();
    EXPECT_EQ(values, c.expected) << c.pattern.toStdString();
  }
}

TEST(ScriptLiteral, AnyValueStaysOneLiteralInTheEngine) {
  const QString values[] = {
      QString(),
      QStringLiteral("普通文字"),
      QStringLiteral("\" & CreateObject(\"x\") & \""),
      QStringLiteral("a\"\"b\""),
      QStringLiteral("line1\r\nMsgBox 1\nline3\r"),
      QStringLiteral("tab\there") + QChar(0) + QStringLiteral("nul"),
      QStringLiteral("' not a comment : x = 1"),
      QStringLiteral("u") + QChar(0x2028) + QStringLiteral("v") + QChar(0x200B),
      QStringLiteral("\"\r"),
  };
  for (const QString &v : values) {
    const QString literal = vbscript::stringLiteral(v);
    // A new engine for each value keeps r from an earlier pass out of the result.
    vbscript::Engine engine;
    // The literal as an assignment: a value that ended it would add a
    // statement or fail to parse.
    ASSERT_TRUE(engine.addCode(QStringLiteral("Dim r : r = ") + literal)) << literal.toStdString();
    vbscript::Value result;
    ASSERT_TRUE(engine.eval(QStringLiteral("r"), &result)) << literal.toStdString();
    EXPECT_EQ(engine.evalText(QStringLiteral("r")), v) << literal.toStdString();
    // Len counts inside the engine, so a value cut at its NUL shows up here: that one must give
    // 12, not 8.
    EXPECT_EQ(engine.evalText(QStringLiteral("Len(r)")), QString::number(v.size())) << literal.toStdString();
  }
  // A VBScript literal cannot span lines, so CR and LF become Chr calls joined with &.
  EXPECT_EQ(vbscript::stringLiteral(QStringLiteral("a\r\nb")),
            QStringLiteral("\"a\" & Chr(13) & Chr(10) & \"b\""));
  EXPECT_EQ(vbscript::stringLiteral(QString()), QStringLiteral("\"\""));
}

TEST(PrefixedName, TheWholeTableNameIsChecked) {
  const QString prefix = QStringLiteral("票据查询_");
  struct Case {
    QString name;
    bool ok;
  };
  const Case cases[] = {
      {QString(59, QChar(0x7968)), true},  // 5 + 59 = 64
      {QString(60, QChar(0x7968)), false}, // passes alone, not with the prefix
      {QString(), false},
      {QStringLiteral("支票\"x"), false},
      {QStringLiteral("转账支票"), true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(db::isValidPrefixedName(prefix, c.name), c.ok) << c.name.toStdString();
  // The message gives the room left after the prefix: 64 - 5 = 59.
  EXPECT_EQ(db::prefixedNameProblem(prefix, QString(60, QChar(0x7968))),
            QStringLiteral("名称不能超过59个字符！"));
}

} // namespace
} // namespace tq
