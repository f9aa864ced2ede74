#pragma once

#include "data/session.h"
#include "elements/grid/col_style.h"
#include "elements/grid/grid_parts.h"
#include "elements/grid/sgrid.h"
#include "elements/text/dropdown_window.h"
#include "platform/ui/program_folder.h"
#include "print_qstring.h"
#include "support/account_set_fixture.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

// A host window with one grid in fill-in mode and a line edit to take the
// focus away, shown and active, in a program folder of its own that holds
// the drop arrow. Every event the grid raises is recorded by name (moves and
// redraws apart).
class GridEditFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const QString built = QCoreApplication::applicationDirPath() + "/../bin/Bin/DropDown.ico";
    QByteArray bytes;
    if (QFile file(built); file.open(QIODevice::ReadOnly)) {
      bytes = file.readAll();
    } else {
      QImage icon(16, 16, QImage::Format_ARGB32);
      icon.fill(Qt::transparent);
      QPainter(&icon).fillRect(4, 6, 8, 4, Qt::black);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      icon.save(&buffer, "ICO");
    }
    programFolder.write("Bin/DropDown.ico", bytes);
    ProgramFolder::setPath(programFolder.path());

    host = std::make_unique<QWidget>();
    host->setGeometry(100, 100, 360, 200);
    grid = new SGrid(host.get());
    grid->setObjectName(QStringLiteral("Grid_Name"));
    other = new QLineEdit(host.get());
    other->setGeometry(10, 160, 100, 22);
    QObject::connect(grid, &Element::ObjectEvent, [this](const QString &name, QVariantList &) {
      if (name != QLatin1String("MouseMove") && name != QLatin1String("Resize"))
        events << name;
    });
  }

  void TearDown() override {
    host.reset();
    ProgramFolder::setPath(QString());
    data::Session::current().closeAccountSet();
  }

  // Shows the grid at (10, 10) in fill-in mode and starts with the focus
  // outside it.
  void show(const QString &style, int w, int h, int rows, int cols) {
    grid->setRows(rows);
    grid->setCols(cols);
    grid->setColStyle(style);
    grid->setElementEnabled(true);
    grid->setStatus(1);
    grid->Move(10, 10, w, h);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    grid->Refresh();
    events.clear();
  }

  // Presses the grid at a pixel of its own.
  void press(int x, int y) {
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    QApplication::processEvents();
  }
  void pressButton() {
    QTest::mousePress(grid->dropButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
  }
  // Presses a visible row of the list (sent to the window itself, which
  // need not be showing).
  void pressRow(int row) {
    QWidget *list = grid->listWindow();
    const QPointF at(20, 2 + 18 * row + 9);
    QMouseEvent e(QEvent::MouseButtonPress, at, list->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(list, &e);
  }
  void type(const QString &keys) {
    for (QChar c : keys)
      QTest::keyClick(grid, c.toLatin1());
  }
  void key(Qt::Key k) { QTest::keyClick(grid, k); }
  void leave() {
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  int count(const QString &event) const { return int(events.count(event)); }

  // An account set opened as the session's, with the customer table 客户
  // (名称, 地址, 电话) described in the data-table catalogue (电话 is not).
  void openAccountSetWithCustomers() {
    const QString path = makeAccountSet(accountFolder);
    QString reason;
    ASSERT_TRUE(data::Session::current().openAccountSet(path, &reason)) << reason.toStdString();
    db::Database &db = data::Session::current().db();
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE \"资料表_客户\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "\"名称\" TEXT COLLATE NOCASE, \"地址\" TEXT COLLATE NOCASE, "
                                       "\"电话\" TEXT COLLATE NOCASE)")))
        << db.lastError().toStdString();
    int order = 0;
    for (const char *column : {"ID", "名称", "地址"})
      ASSERT_TRUE(
          db.exec(QStringLiteral("INSERT INTO \"资料总表\" (\"表名\", \"列名\", \"排序\") VALUES (?, ?, ?)"),
                  {QStringLiteral("客户"), QString::fromUtf8(column), ++order}))
          << db.lastError().toStdString();
  }
  // Adds a customer; a null QVariant stores Null.
  qint64 addCustomer(const QVariant &name, const QVariant &address, const QString &phone = QString()) {
    db::Database &db = data::Session::current().db();
    EXPECT_TRUE(
        db.exec(QStringLiteral("INSERT INTO \"资料表_客户\" (\"名称\", \"地址\", \"电话\") VALUES (?, ?, ?)"),
                {name, address, phone}));
    return db.lastInsertId();
  }

  TempFolder programFolder;
  TempFolder accountFolder;
  std::unique_ptr<QWidget> host;
  SGrid *grid = nullptr;
  QLineEdit *other = nullptr;
  QStringList events;
};

} // namespace tq::test
