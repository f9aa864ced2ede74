#pragma once

#include "data/session.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tq::test {

// An account set named 公司.P17 in a temporary folder, open in the session
// as the program's account set, with a scripted UI.
struct AdminFixture : ::testing::Test {
  TempFolder folder;
  QString path;
  ScriptedUi ui;

  void SetUp() override {
    path = makeAccountSet(folder, QStringLiteral("公司.P17"));
    ASSERT_TRUE(data::Session::current().openAccountSet(path));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
  }
  void TearDown() override { data::Session::current().closeAccountSet(); }

  db::Database &db() { return data::Session::current().db(); }
  QVariant value(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
  int count(db::Database &d, const QString &table) {
    return d.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteName(table)).toInt();
  }
};

// Every table with every row, for comparing two account sets.
inline QMap<QString, QList<QVariantList>> dump(db::Database &d) {
  QMap<QString, QList<QVariantList>> out;
  for (const QString &t : db::tables(d))
    out[t] = d.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteName(t)))->values;
  return out;
}

} // namespace tq::test
