// Nothing but SQLite opens a data file the program holds: readers by path
// ask the held-file list, the file dialogs never read files to guess types.
#include "platform/db/database.h"
#include "platform/db/held_files.h"
#include "platform/ui/small_file.h"
#include "platform/ui/ui_service.h"
#include "support/grab.h"
#include "support/open_watch.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tq {
namespace {

const QString kPassword = QStringLiteral("46093827c");

struct HeldFileTest : ::testing::Test {
  test::TempFolder folder;
  QString path = folder.file(QStringLiteral("账套.P17"));
  db::Database d;
  void SetUp() override {
    ASSERT_TRUE(d.create(path, kPassword));
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);")));
  }
};

TEST_F(HeldFileTest, TheFileItsCompanionsAndLinksToThemAreHeldWhileAConnectionIsOpen) {
  const QString link = folder.file(QStringLiteral("Login.ini"));
  ASSERT_TRUE(QFile::link(path, link));
  for (const QString &p : {path, link})
    EXPECT_TRUE(db::HeldFiles::isHeld(p)) << p.toStdString();
  // The journal SQLite keeps beside it while it writes.
  ASSERT_TRUE(d.exec(QStringLiteral("BEGIN; INSERT INTO t VALUES (2);")));
  ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-journal")));
  EXPECT_TRUE(db::HeldFiles::isHeld(path + QStringLiteral("-journal")));
  ASSERT_TRUE(d.exec(QStringLiteral("COMMIT")));
  EXPECT_FALSE(db::HeldFiles::isHeld(folder.write(QStringLiteral("other.P17"), "x")));
  {
    db::Database second;
    ASSERT_TRUE(second.open(path, kPassword));
  }
  EXPECT_TRUE(db::HeldFiles::isHeld(path)) << "the first connection still holds it";

  // A settings file that is a link to the held file is not read.
  test::OpenWatch watch({path});
  EXPECT_FALSE(SmallFile::readHead(link, 100));
  EXPECT_EQ(watch.opens(), 0);

  d.close();
  EXPECT_FALSE(db::HeldFiles::isHeld(path));
  EXPECT_TRUE(SmallFile::readHead(link, 16));
}

TEST_F(HeldFileTest, TheFileDialogListsAHeldFileWithoutOpeningIt) {
  UiService *scripted = UiService::setInstance(nullptr); // the real dialogs
  test::OpenWatch watch({path});
  bool listed = false;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto *model = dialog->findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    // Wait for the listing, then ask for what the views show.
    QModelIndex file;
    for (int i = 0; i < 200 && !file.isValid(); ++i) {
      QTest::qWait(10);
      const QModelIndex i0 = model->index(path);
      if (i0.isValid() && model->rowCount(i0.parent()) > 0)
        file = i0;
    }
    if (file.isValid()) {
      listed = true;
      model->data(file, Qt::DecorationRole);
      model->data(file.siblingAtColumn(2), Qt::DisplayRole); // the type column
      QTest::qWait(200);
      test::grabWidget(dialog, QStringLiteral("file_dialog_held_account_set"));
    }
    dialog->reject();
  });
  UiService::instance().openFileName(QString(), QStringLiteral("账套文件(*.P17)|*.P17"), folder.path());
  UiService::setInstance(scripted);
  EXPECT_TRUE(listed);
  EXPECT_EQ(watch.opens(), 0);
  EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

} // namespace
} // namespace tq
