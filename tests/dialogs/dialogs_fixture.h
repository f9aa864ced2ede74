/*
 * Gives the dialog tests their common ground: a scripted UI around the account set, a maker of
 * data tables and a query helper that returns plain values to compare.
 */
#pragma once

#include "platform/db/database.h"
#include "support/scripted_ui.h"
#include "support/template_rows_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

// A fresh account set as the session's, a scripted UI, and data tables and
// templates made as their windows leave them.
class DialogsFixture : public TemplateRowsFixture {
protected:
  // The scripted UI is made before the base fixture sets up and dropped after it tears down, so it
  // is there for the account set's whole life.
  void SetUp() override {
    ui = std::make_unique<ScriptedUi>();
    TemplateRowsFixture::SetUp();
  }
  void TearDown() override {
    TemplateRowsFixture::TearDown();
    ui.reset();
  }

  // Files the ID row as hidden with 排序 0, the named columns as shown, 100 wide and numbered from
  // 1, then creates the table itself. Only the ID row gets a 表排序.
  void makeTable(const QString &name, const QStringList &columns) {
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO 资料总表 (表名, 列名, 显示, 排序, 表排序) VALUES (?, 'ID', 0, 0, 0)"),
        {name}));
    QStringList defs{QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")};
    int n = 0;
    for (const QString &c : columns) {
      ASSERT_TRUE(db().exec(
          QStringLiteral("INSERT INTO 资料总表 (表名, 列名, 显示, 列宽, 排序) VALUES (?, ?, -1, 100, ?)"),
          {name, c, ++n}));
      defs << QStringLiteral("\"%1\" TEXT(255)").arg(c);
    }
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE \"资料表_%1\" (%2)").arg(name, defs.join(", "))));
  }
  // A failed query marks the test as failed and yields an empty list, so the caller's comparison
  // still runs.
  QList<QVariantList> rows(const QString &sql, const QVariantList &params = {}) {
    const auto r = db().select(sql, params);
    EXPECT_TRUE(r.has_value()) << db().lastError().toStdString();
    return r ? r->values : QList<QVariantList>();
  }

  std::unique_ptr<ScriptedUi> ui;
};

} // namespace tq::test
