// User names that could pass for another user's are refused.
#include "data/user_name.h"

#include <gtest/gtest.h>

namespace tq::data {
namespace {

TEST(UserName, OnlyNamesThatLookLikeExactlyOneUserAreValid) {
  const struct {
    QString name;
    bool valid;
  } cases[] = {
      {QStringLiteral("系统管理员"), true},
      {QStringLiteral("张 三"), true}, // a blank inside is seen
      {QStringLiteral("Zhang San 2"), true},
      {QStringLiteral("用户😀"), true}, // a character beyond 16 bits, whole
      {QString(), false},
      {QStringLiteral(" 系统管理员"), false},
      {QStringLiteral("系统管理员 "), false},
      {QStringLiteral("\u3000系统管理员"), false},
      {QStringLiteral("系统管理员\u00A0"), false},
      {QStringLiteral("\u3164系统管理员"), false}, // Hangul filler
      {QStringLiteral("系统管理员\u200B"), false}, // zero-width space
      {QStringLiteral("系统\u200D管理员"), false}, // zero-width joiner
      {QStringLiteral("\uFEFF系统管理员"), false}, // byte-order mark
      {QStringLiteral("系统\u202E员理管"), false}, // right-to-left override
      {QStringLiteral("系统管理员\uFE0F"), false}, // variation selector
      {QStringLiteral("系统\t管理员"), false},
      {QStringLiteral("系统管理员\n"), false},
      {QStringLiteral("系统\u2028管理员"), false},
      {QStringLiteral("系统\uE000管理员"), false},           // private use
      {QStringLiteral("系统管理员") + QChar(0xD800), false}, // half a character
      {QStringLiteral("系统\uFFFD管理员"), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isValidUserName(c.name), c.valid) << c.name.toStdString();
}

} // namespace
} // namespace tq::data
