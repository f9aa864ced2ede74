/*
 * Builds the small account set that the query window tests run on: one template with five
 * elements, a query table with three bills and a batch table with one row. SetUp() creates the
 * elements first, then the tables, then the rows, and the helpers change single details
 * afterwards. The tests rely on exact contents, such as IDs 1 to 3, the amounts and the statuses,
 * so a change here shifts expected values in many of them.
 */
#pragma once

#include "platform/ui/win_color.h"
#include "support/template_rows_fixture.h"

#include <QColor>

#include <QStringList>

namespace tq::test {

// A template "支票" with a text field 收款人, a number field 金额, a date 日期
// and a check box 已审, and its two record tables holding three bills.
class QueryFixture : public TemplateRowsFixture {
protected:
  void SetUp() override {
    TemplateRowsFixture::SetUp();
    addTemplate(QStringLiteral("支票"));
    // 排序 puts 金额 before 收款人 although its column comes later in the tables.
    ids << addElement(QStringLiteral("支票"), QStringLiteral("收款人"), QStringLiteral("编辑框"),
                      {10, 10, 100, 20}, [](data::TemplateElement &e) {
                        e.queryOrder = 2;
                        e.mt[0] = QStringLiteral("0");
                      });
    ids << addElement(QStringLiteral("支票"), QStringLiteral("金额"), QStringLiteral("编辑框"),
                      {10, 40, 100, 20}, [](data::TemplateElement &e) {
                        e.queryOrder = 1;
                        // The display format in mt[1] is what turns a stored 1200.5 into 1,200.50
                        // in the grid.
                        e.mt[0] = QStringLiteral("11");
                        e.mt[1] = QStringLiteral("#,##0.00");
                        e.queryWidth = 90;
                      });
    ids << addElement(QStringLiteral("支票"), QStringLiteral("日期"), QStringLiteral("日期"),
                      {10, 70, 100, 20}, [](data::TemplateElement &e) { e.queryOrder = 3; });
    ids << addElement(QStringLiteral("支票"), QStringLiteral("已审"), QStringLiteral("检查框"),
                      {10, 100, 20, 20}, [](data::TemplateElement &e) { e.queryOrder = 4; });
    // A rectangle holds no data: neither table has a column for it, and it must not turn up among
    // the listed ones.
    ids << addElement(QStringLiteral("支票"), QStringLiteral("边框"), QStringLiteral("矩形"),
                      {0, 0, 300, 200}, [](data::TemplateElement &e) { e.queryOrder = 5; });
    // Shared by both tables so that their common columns agree. Their order differs from
    // queryOrder, which lets tests tell grid order from table order.
    const QString columns =
        QStringLiteral("[收款人] TEXT(255), [日期] DATETEXT, [已审] TEXT(10), [金额] DOUBLE");
    // The number and the four status columns stand before the shared ones, so the same field has a
    // different position in each table.
    ASSERT_TRUE(db().exec(
        QStringLiteral("CREATE TABLE [票据查询_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "票据号码 TEXT(50), 出票 TEXT(2), 报销 TEXT(2), 核销 TEXT(2), 作废 TEXT(2), ") +
        columns + QLatin1Char(')')))
        << db().lastError().toStdString();
    ASSERT_TRUE(
        db().exec(QStringLiteral("CREATE TABLE [批量套打_支票] (ID INTEGER PRIMARY KEY AUTOINCREMENT, ") +
                  columns + QLatin1Char(')')));
    // On a new table the bills get IDs 1, 2 and 3: one without a status, one issued and one void.
    addBill(QStringLiteral("甲公司"), 1200.5, QStringLiteral("2024-03-01"), QStringLiteral("0001"), {});
    addBill(QStringLiteral("乙公司"), 300, QStringLiteral("2024-03-02"), QStringLiteral("0002"),
            QStringLiteral("出票"));
    addBill(QStringLiteral("甲公司"), 88, QStringLiteral("2024-03-03"), QStringLiteral("0003"),
            QStringLiteral("作废"));
    ASSERT_TRUE(db().exec(
        QStringLiteral("INSERT INTO [批量套打_支票] (收款人,金额,日期) VALUES ('丙公司',5,'2024-04-01')")));
  }

  // Adds a bill to the query table; a status, if given, is the name of the column to tick. ASSERT
  // in a helper leaves just the helper, so the calling test goes on after a failure.
  void addBill(const QString &payee, double amount, const QString &date, const QString &number,
               const QString &status) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO [票据查询_支票] (收款人,金额,日期,票据号码) VALUES (?,?,?,?)"),
                  {payee, amount, date, number}));
    if (!status.isEmpty()) {
      // A column name cannot be bound as a parameter, so it is put into the text in brackets.
      ASSERT_TRUE(db().exec(QStringLiteral("UPDATE [票据查询_支票] SET [%1]='√' WHERE ID=?").arg(status),
                            {db().lastInsertId()}));
    }
  }

  void setTemplate(const QString &column, const QVariant &value) {
    ASSERT_TRUE(db().exec(
        QStringLiteral("UPDATE 票据模板表 SET [%1]=? WHERE 票据模板名称='支票'").arg(column), {value}));
  }

  // Five distinct status colours in 状态属性, in the order of its positions.
  QList<QColor> setStatusColours() {
    const QList<QColor> colours{Qt::white, QColor(255, 255, 200), QColor(200, 255, 200), QColor(200, 220, 255),
                                QColor(230, 230, 230)};
    // Emptied first, so that position 0 belongs to the first colour inserted below.
    EXPECT_TRUE(db().exec("DELETE FROM 状态属性"));
    for (int i = 0; i < colours.size(); ++i)
      EXPECT_TRUE(db().exec(
          "INSERT INTO 状态属性 (状态名称,状态颜色) VALUES (?,?)",
          {QString::number(i), qint64(winRgb(colours[i].red(), colours[i].green(), colours[i].blue()))}));
    // Tests compare rows by index: 0 for a bill without status, 1 for an issued one, 4 for a void
    // one.
    return colours;
  }

  // In the order of the addElement() calls, so ids.at(1) is 金额.
  QList<qint64> ids; // 收款人, 金额, 日期, 已审, 边框
};

} // namespace tq::test
