// User passwords: hashes, older plain-text entries and their replacement.
#include "data/user_password.h"

#include <gtest/gtest.h>

namespace tq::data {
namespace {

TEST(UserPassword, HashesVerifyAndLegacyTextComparesExactly) {
  const QString h = UserPassword::hash(QStringLiteral("秘密abc"));
  EXPECT_FALSE(UserPassword::needsRehash(h));
  EXPECT_FALSE(h.contains(QStringLiteral("秘密abc")));
  EXPECT_TRUE(UserPassword::matches(h, QStringLiteral("秘密abc")));
  EXPECT_FALSE(UserPassword::matches(h, QStringLiteral("秘密ABC")));
  EXPECT_FALSE(UserPassword::matches(h, QString()));
  EXPECT_TRUE(UserPassword::matches(UserPassword::hash(QString()), QString()));

  EXPECT_TRUE(UserPassword::needsRehash(QStringLiteral("abc")));
  EXPECT_TRUE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("abc")));
  EXPECT_FALSE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("ABC")));
  EXPECT_FALSE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("abcd")));
  EXPECT_FALSE(UserPassword::matches(QStringLiteral("abc"), QStringLiteral("ab")));
  EXPECT_TRUE(UserPassword::matches(QString(), QString()));

  // The remembered-password marker is fixed and cannot come from a stored value.
  EXPECT_EQ(UserPassword::rememberedMarker(), UserPassword::rememberedMarker());
  EXPECT_FALSE(UserPassword::rememberedMarker().isEmpty());
  EXPECT_FALSE(UserPassword::matches(h, UserPassword::rememberedMarker()));
}

} // namespace
} // namespace tq::data
