#pragma once

#include "data/names.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "platform/db/sql_name.h"
#include "support/account_set_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QRect>

#include <functional>

#include <gtest/gtest.h>

namespace tq::test {

// An account set opened as the session's, with helpers that store templates
// and element rows the way the designer leaves them.
class TemplateRowsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    QString reason;
    ASSERT_TRUE(data::Session::current().openAccountSet(makeAccountSet(folder), &reason))
        << reason.toStdString();
    // Logged in as the program's own user, who holds every right.
    data::Session::current().setUser(1, data::kAdministrator);
  }
  void TearDown() override { data::Session::current().closeAccountSet(); }

  db::Database &db() { return data::Session::current().db(); }

  // A blank template of a page size at a zoom.
  data::TemplateHeader addTemplate(const QString &name, double widthMm = 210, double heightMm = 297,
                                   double zoom = 100) {
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = name;
    h.blankBackground = true;
    h.pageWidth = widthMm;
    h.pageHeight = heightMm;
    h.backgroundZoom = zoom;
    EXPECT_TRUE(h.save(db())) << db().lastError().toStdString();
    return h;
  }

  // An element row of a kind with the settings a new element of that kind
  // stores; adjust changes it before it is written. Returns its 模板明细ID.
  qint64 addElement(const QString &templateName, const QString &name, const QString &kind, QRect geometry,
                    const std::function<void(data::TemplateElement &)> &adjust = {}) {
    data::TemplateElement e;
    e.templateName = templateName;
    e.name = name;
    e.kind = kind;
    e.left = geometry.x();
    e.top = geometry.y();
    e.width = geometry.width();
    e.height = geometry.height();
    const QMap<QString, QStringList> defaults{
        {QStringLiteral("编辑框"), {"0", "#,##0.00", "", "2", "0", "", "0", "1"}},
        {QStringLiteral("标签"), {"0", "", "", "2", "0", "", "0", "0", "", "", "", "0"}},
        {QStringLiteral("下拉框"), {"1", "0", "0", "1", "2", "0", "0", "", "0", "<无>"}},
        {QStringLiteral("日期"), {"2", "", "yyyy年MM月dd日", "", "60,60,60", "1", "20", "0", "0", "下拉"}},
        {QStringLiteral("金额明细"), {"￥", "15", "1", "11", "1", "0", ""}},
        {QStringLiteral("间隔框"), {"0", "6", "5", "11", "×", "1", "20", "1"}},
        {QStringLiteral("检查框"), {"空√", "", ""}},
        {QStringLiteral("二维码"), {"0", "", "0", "1", "", "2", "", "", "", "", "0", "1", "0", "1"}},
        {QStringLiteral("图片"), {"", "0", "0", "0", "0"}},
        {QStringLiteral("表格"), {"3", "3"}},
        {QStringLiteral("直线"), {"1", "1", "0"}},
        {QStringLiteral("矩形"), {"1", "1", "0"}},
        {QStringLiteral("按钮"), {"0", "3"}},
    };
    const QStringList mt = defaults.value(kind);
    for (int i = 0; i < mt.size(); ++i)
      e.mt[size_t(i)] = mt.at(i);
    if (kind == QStringLiteral("表格"))
      e.memo = QLatin1String("");
    if (adjust)
      adjust(e);
    EXPECT_TRUE(e.save(db())) << db().lastError().toStdString();
    return e.id;
  }

  // Stores a value (a null QVariant stores Null) in one column of a row.
  void setColumn(qint64 id, const QString &column, const QVariant &value) {
    EXPECT_TRUE(db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                              .arg(db::quoteName(data::tbl::TemplateElements), db::quoteName(column),
                                   db::quoteName(data::col::ElementID)),
                          {value, id}))
        << db().lastError().toStdString();
  }

  TempFolder folder;
  ScriptedUi ui;
};

} // namespace tq::test
