// A picture path naming a data file the program holds is never opened.
#include "elements/picture_code/load_image.h"
#include "platform/db/database.h"
#include "support/open_watch.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(HeldFilePicture, APictureNamingAHeldDataFileDrawsNothingAndLeavesTheFileAlone) {
  test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("账套.P17"));
  db::Database d;
  ASSERT_TRUE(d.create(path, QStringLiteral("pw")));
  // Set up after create(), so opening the database itself is not counted.
  test::OpenWatch watch({path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")});
  QImage target(30, 30, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    // The block ends this painter before the second one begins below, since an image takes one
    // active painter at a time.
    QPainter p(&target);
    for (const QString &name : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
      LoadImage::DrawImageFile(p, name, 0, 0, 30, 30, 1, 0, 0, 0, 0, 0);
  }
  EXPECT_EQ(watch.opens(), 0);
  d.close();
  // The control: once the database is closed the same call must open the file, which shows that
  // the watch sees such opens.
  test::OpenWatch after({path});
  QPainter p(&target);
  LoadImage::DrawImageFile(p, path, 0, 0, 30, 30, 1, 0, 0, 0, 0, 0);
  EXPECT_GT(after.opens(), 0) << "a file nobody holds is read as usual";
}

} // namespace
} // namespace tq
