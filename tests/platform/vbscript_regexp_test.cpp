/*
 * Runs small patterns through the VBScript-style regular expression class and compares validity,
 * matches and replaced text with literal expectations. The constructor takes the pattern, then
 * ignoreCase, global and multiline; setGlobal switches an existing object between all matches and
 * the first. Every test builds its own objects, so no state passes between tests.
 */
#include "platform/vbscript/regexp.h"

#include <gtest/gtest.h>

using tq::vbscript::RegExp;

// An empty class is complete here: "[]" matches no character and "[^]" matches one of any kind.
// PCRE by default would take the "]" as a member of the class.
TEST(VbRegExp, TestFollowsVbscriptSyntaxAndOptions) {
  struct Case {
    const char *pattern;
    bool ignoreCase, multiline;
    const char *text;
    bool match;
  } cases[] = {
      {"^\\d+$", false, false, "12345", true},
      {"^\\d+$", false, false, "123\n", false},  // "$" is the very end
      {"^\\d+$", false, false, "１２３", false}, // \d is ASCII only
      {"^abc$", false, true, "x\nabc\ny", true}, // line anchors
      {"^abc$", false, false, "x\nabc\ny", false},
      {"ABC", true, false, "xabcx", true},
      {"ABC", false, false, "xabcx", false},
      {"\\u91d1", false, false, "金额", true}, // \uXXXX escapes
      {"[^]", false, false, "a", true},
      {"[]", false, false, "a", false},
      {"[a-c]+x", false, false, "zzbcax", true},
  };
  for (const Case &c : cases) {
    RegExp re(QString::fromUtf8(c.pattern), c.ignoreCase, false, c.multiline);
    EXPECT_TRUE(re.isValid()) << c.pattern;
    EXPECT_EQ(re.test(QString::fromUtf8(c.text)), c.match) << c.pattern << " on " << c.text;
  }
}

TEST(VbRegExp, BadPatternsAreReportedNotFatal) {
  // "(*LIMIT_MATCH=...)" is a PCRE start option; here it must fail as "*a" does, with nothing
  // before the "*" to repeat.
  for (const char *p : {"(", "[abc", "a\\", "(*LIMIT_MATCH=99999999)a", "*a"}) {
    RegExp re(QString::fromLatin1(p));
    EXPECT_FALSE(re.isValid()) << p;
    EXPECT_FALSE(re.errorString().isEmpty()) << p;
    EXPECT_FALSE(re.test(QStringLiteral("aaa")));
    EXPECT_TRUE(re.execute(QStringLiteral("aaa")).isEmpty());
    EXPECT_EQ(re.replace(QStringLiteral("aaa"), QStringLiteral("b")), QStringLiteral("aaa"));
  }
}

TEST(VbRegExp, ExecuteGivesMatchesWithSubMatches) {
  RegExp re(QStringLiteral("(\\w+)@(\\w+)\\.com"), false, true);
  const auto ms = re.execute(QStringLiteral("a@b.com, cc@dd.com"));
  ASSERT_EQ(ms.size(), 2);
  EXPECT_EQ(ms[1].value, QStringLiteral("cc@dd.com"));
  EXPECT_EQ(ms[1].firstIndex, 9);
  EXPECT_EQ(ms[1].subMatches, (QStringList{QStringLiteral("cc"), QStringLiteral("dd")}));
  re.setGlobal(false);
  EXPECT_EQ(re.execute(QStringLiteral("a@b.com, cc@dd.com")).size(), 1);
  // Empty matches advance instead of looping.
  RegExp empty(QStringLiteral("x*"), false, true);
  EXPECT_EQ(empty.execute(QStringLiteral("abx")).size(), 4); // "", "", "x", ""
}

TEST(VbRegExp, ReplaceUnderstandsDollarForms) {
  RegExp re(QStringLiteral("(\\d+)-(\\d+)"), false, true);
  EXPECT_EQ(re.replace(QStringLiteral("1-2 and 30-40"), QStringLiteral("$2-$1")),
            QStringLiteral("2-1 and 40-30"));
  // The pattern has two groups, so "$3" names none and stays as written.
  EXPECT_EQ(re.replace(QStringLiteral("1-2"), QStringLiteral("[$&] $$ $3")), QStringLiteral("[1-2] $ $3"));
  re.setGlobal(false);
  EXPECT_EQ(re.replace(QStringLiteral("1-2 3-4"), QStringLiteral("x")), QStringLiteral("x 3-4"));
  RegExp empty(QStringLiteral("x*"), false, true);
  EXPECT_EQ(empty.replace(QStringLiteral("ab"), QStringLiteral("-")), QStringLiteral("-a-b-"));
  // Empty matches step over a character outside the basic plane whole.
  const QString wide = QString::fromUtf8("a\U0001F600b");
  EXPECT_EQ(empty.replace(wide, QStringLiteral("-")), QString::fromUtf8("-a-\U0001F600-b-"));
  // The emoji takes two UTF-16 units, so the matches lie at 0, 1, 3 and 4; stepping by single
  // units would give five and split the pair.
  EXPECT_EQ(empty.execute(wide).size(), 4);
}

TEST(VbRegExp, CatastrophicPatternGivesUpQuickly) {
  RegExp re(QStringLiteral("^(a+)+$"));
  // The final "b" rules out a match, so without a limit the nested repeats would try about 2^39
  // ways to split the 40 letters.
  const QString text = QString(40, u'a') + u'b';
  EXPECT_FALSE(re.test(text)); // ends by the backtracking limit, not after hours
}
