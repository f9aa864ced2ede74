#pragma once

#include "data/session.h"
#include "platform/db/database.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

// A fresh account set opened in the session, the administrator logged in
// with every data-table right, and a way to make data tables as the
// window's table commands leave them.
class DataTableFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ui = std::make_unique<ScriptedUi>();
    ASSERT_TRUE(data::Session::current().openAccountSet(makeAccountSet(folder_)));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
    for (const char16_t *r : {u"新增行", u"修改行", u"删除行"})
      ASSERT_TRUE(
          db().exec(QStringLiteral("UPDATE 系统登录表 SET \"资料表_%1\" = -1").arg(QString::fromUtf16(r))));
  }
  void TearDown() override {
    data::Session::current().closeAccountSet();
    ui.reset();
  }

  db::Database &db() { return data::Session::current().db(); }

  // A data table with its table row (at `order` among the tables) and one
  // shown column per name, 排序 1, 2, 3 ...
  void makeTable(const QString &name, const QStringList &columns, int order = 0) {
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 资料总表 (表名, 列名, 显示, 排序, 表排序) VALUES (?, 'ID', 0, 0, ?)"),
        {name, order}));
    QStringList defs{QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")};
    int n = 0;
    for (const QString &c : columns) {
      ASSERT_TRUE(db().exec(
          QStringLiteral("INSERT INTO 资料总表 (表名, 列名, 显示, 列宽, 排序) VALUES (?, ?, -1, 100, ?)"),
          {name, c, ++n}));
      defs << QStringLiteral("\"%1\" TEXT(255) COLLATE NOCASE").arg(c);
    }
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE \"资料表_%1\" (%2)").arg(name, defs.join(", "))));
  }
  // Appends a row; its ID.
  qint64 addRow(const QString &table, const QStringList &columns, const QVariantList &values) {
    QStringList names, marks;
    for (const QString &c : columns) {
      names << QStringLiteral("\"%1\"").arg(c);
      marks << QStringLiteral("?");
    }
    EXPECT_TRUE(db().exec(QStringLiteral("INSERT INTO \"资料表_%1\" (%2) VALUES (%3)")
                              .arg(table, names.join(", "), marks.join(", ")),
                          values));
    return db().lastInsertId();
  }
  QVariant cell(const QString &table, const QString &column, qint64 id) {
    return db().scalar(QStringLiteral("SELECT \"%1\" FROM \"资料表_%2\" WHERE ID = ?").arg(column, table),
                       {id});
  }

  std::unique_ptr<ScriptedUi> ui;

private:
  TempFolder folder_;
};

} // namespace tq::test
