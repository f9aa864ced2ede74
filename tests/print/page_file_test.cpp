// A long run's page file has no name in its folder: a program killed while
// it prints leaves nothing of it behind.
#include "bill_page_fixture.h"

#include "support/temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(PageFile, HasNoNameInItsFolderWhileTheRunIsKept) {
  test::TempFolder folder;
  PreviewEngine engine;
  engine.PageCount = 40;
  engine.setSpillBounds(8, 4, folder.path());
  for (int p = 0; p < 40; ++p) {
    TextRecord t = test::textRecord(QStringLiteral("第%1页").arg(p), 10, 10, 40, 10);
    t.PageNum = p;
    engine.DrawText(t);
  }
  ASSERT_TRUE(engine.hasSpilledPages());
  EXPECT_EQ(
      QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
      QStringList());
  // Read back all the same.
  EXPECT_EQ(engine.textAt(3).Text, QStringLiteral("第3页"));
  EXPECT_TRUE(engine.pagesReadable());
}

} // namespace
} // namespace tq
