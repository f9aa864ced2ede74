#pragma once

#include "bill/frm_bill_bill_form.h"
#include "fake_query.h"
#include "support/fake_opener.h"
#include "support/template_rows_fixture.h"
#include "support/typing.h"

#include <QApplication>
#include <QTest>

namespace tq::test {

inline const QString T = QStringLiteral("T");
inline const QString Table = QStringLiteral("票据查询_T");

// A template T with its record table, the bill form opened over it, and a
// clerk's clicks, typing and answers.
class StoredBillTest : public TemplateRowsFixture {
protected:
  void TearDown() override {
    for (bill::FrmBill_BillForm *w : bill::FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  // The template with its formula and the record table with its columns.
  void addBill(const QString &formula, const QList<db::ColumnDef> &columns) {
    data::TemplateHeader h = addTemplate(T, 210, 99);
    h.formula = formula;
    ASSERT_TRUE(h.save(db()));
    QList<db::ColumnDef> all{{QStringLiteral("ID"), db::columnType(db::JetType::Counter)}};
    all << columns;
    ASSERT_TRUE(db::createTable(db(), db::TableDef(Table, all))) << db().lastError().toStdString();
  }
  qint64 add(const QString &name, const QString &kind,
             const std::function<void(data::TemplateElement &)> &adjust = {}) {
    return addElement(T, name, kind, QRect(20, 10 + 40 * count++, 200, 30), adjust);
  }
  void addNumber(const QString &name) {
    add(name, QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("11"); });
  }
  qint64 addRecord(const QString &values) {
    EXPECT_TRUE(db().exec(QStringLiteral("INSERT INTO \"%1\" %2").arg(Table, values)))
        << db().lastError().toStdString();
    return db().lastInsertId();
  }
  bill::FrmBill_BillForm *openBill() {
    form = bill::FrmBill_BillForm::open(T);
    if (form) {
      form->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    }
    return form;
  }
  QString value(const QString &element) const { return form->element(element)->property("Value").toString(); }
  // The focus given to an element as a clerk's click gives it.
  void focus(const QString &element) {
    QWidget *part = bill::FrmBill_BillForm::tabStopOf(form->element(element));
    ASSERT_NE(part, nullptr) << element.toStdString();
    part->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
  // The element's text replaced by typing, then the next element clicked.
  void type(const QString &element, const QString &text, const QString &next) {
    focus(element);
    eraseText();
    typeText(text);
    focus(next);
  }
  // 保存 answered with 新增 or 覆盖 (and 保存成功！ or a refusal with OK).
  void save(const char *answer) {
    opener.queueAnswer(QVariant(QString::fromLatin1(answer)));
    ui.answer(MsgAnswer::Ok);
    form->saveCommand();
  }
  QString stored(qint64 id) { return rowAsStored(db(), Table, id); }
  QVariant column(qint64 id, const QString &name) {
    return db().scalar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = ?").arg(db::quoteName(name), Table),
                       {id});
  }
  void setSetting(const QString &name, bool on) {
    ASSERT_TRUE(
        db().exec(QStringLiteral("UPDATE \"账套设置\" SET %1 = ?").arg(db::quoteName(name)), {on ? -1 : 0}));
  }

  FakeOpener opener;
  bill::FrmBill_BillForm *form = nullptr;
  int count = 0;
};

} // namespace tq::test
