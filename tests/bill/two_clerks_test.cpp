// Two clerks, two running copies on one account set, in two real processes,
// with one stored bill open: 单价 3, 数量 0, 总额 0, two exclusive marks, the
// formula [总额]=[单价]*[数量]. A types 单价 5, ticks 勾A and covers; B, who
// loaded the bill before A saved, types 数量 2, ticks 勾B and covers. A's
// cover goes through; B's is refused, and the row keeps A's bill whole.
#include "bill/frm_bill_bill_form.h"
#include "data/names.h"
#include "data/session.h"
#include "elements/text/stextbox.h"
#include "fake_query.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"
#include "support/child_files.h"
#include "support/fake_opener.h"
#include "support/template_rows_fixture.h"
#include "support/typing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace tq;

namespace {

const QString T = QStringLiteral("T");
const QString Table = QStringLiteral("票据查询_T");

using test::env;
using test::readText;
using test::writeText;

// Waits, with the program's events running, until the file is there.
bool waitFor(const QString &path, int ms = 60000) {
  QDeadlineTimer deadline(ms);
  while (!QFileInfo::exists(path)) {
    if (deadline.hasExpired())
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// ---- one copy, run in a child process; skipped in an ordinary run

TEST(TwoClerksChild, EditsTheBillAndCoversIt) {
  const QString set = env("TQ_CLERK_SET");
  if (set.isEmpty())
    GTEST_SKIP() << "runs only as a child of the two-clerks test";
  const QString role = env("TQ_CLERK_ROLE"); // A or B
  const QString dir = env("TQ_CLERK_DIR");
  test::ScriptedUi ui;
  ui.allowUnusedAnswers();
  QString why;
  ASSERT_TRUE(data::Session::current().openAccountSet(set, &why)) << why.toStdString();
  // Logged in as the program's own user, who holds every right.
  data::Session::current().setUser(1, data::kAdministrator);
  {
    test::FakeOpener opener;
    test::FakeQuery query(data::Session::current().db(), QStringLiteral("票据查询"), T, Table);
    bill::FrmBill_BillForm *bill = bill::FrmBill_BillForm::open(T);
    ASSERT_NE(bill, nullptr);
    bill->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bill));
    writeText(dir + QLatin1Char('/') + role + QStringLiteral(".loaded"), {});
    ASSERT_TRUE(waitFor(dir + QLatin1Char('/') + role + QStringLiteral(".go")));

    // The clerk's own edit: the field's text replaced by typing, one mark ticked.
    const QString field = role == QStringLiteral("A") ? QStringLiteral("单价") : QStringLiteral("数量");
    auto *box = qobject_cast<STextBox *>(bill->element(field));
    ASSERT_NE(box, nullptr);
    QWidget *typing = bill::FrmBill_BillForm::tabStopOf(box);
    ASSERT_NE(typing, nullptr);
    typing->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    test::eraseText();
    test::typeText(role == QStringLiteral("A") ? QStringLiteral("5") : QStringLiteral("2"));
    // The click lands on the mark's drawing surface, as the mouse's does.
    QWidget *mark =
        bill->element(role == QStringLiteral("A") ? QStringLiteral("勾A") : QStringLiteral("勾B"));
    QWidget *surface = mark->childAt(mark->rect().center());
    QTest::mouseClick(surface ? surface : mark, Qt::LeftButton);
    QApplication::processEvents();

    opener.queueAnswer(QVariant(QStringLiteral("Cover")));
    ui.answer(MsgAnswer::Ok);
    bill->saveCommand();
    writeText(dir + QLatin1Char('/') + role + QStringLiteral(".result"),
              ui.messageTexts().join(u'|') + QStringLiteral("|总额=") +
                  bill->element(QStringLiteral("总额"))->property("Value").toString());
    delete bill;
  }
  data::Session::current().closeAccountSet();
}

// ---- the two copies

class TwoClerksTest : public test::TemplateRowsFixture {
protected:
  void start(QProcess &child, const QString &role) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TQ_CLERK_SET"), db().path());
    e.insert(QStringLiteral("TQ_CLERK_ROLE"), role);
    e.insert(QStringLiteral("TQ_CLERK_DIR"), folder.path());
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TwoClerksChild.EditsTheBillAndCoversIt")});
    ASSERT_TRUE(child.waitForStarted());
  }
  bool waitForChild(QProcess &child, const QString &file) {
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(folder.file(file))) {
      if (deadline.hasExpired() || child.state() == QProcess::NotRunning)
        return QFileInfo::exists(folder.file(file));
      child.waitForReadyRead(20);
    }
    return true;
  }
  void finish(QProcess &child) {
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
  }
  QString row() {
    return db()
        .scalar(
            QStringLiteral("SELECT quote(单价)||'|'||quote(数量)||'|'||quote(总额)||'|'||quote(勾A)||'|'||"
                           "quote(勾B) FROM \"%1\"")
                .arg(Table))
        .toString();
  }
};

TEST_F(TwoClerksTest, ACoverOverARecordTheOtherCopyChangedIsRefusedAndTheRowStaysWhole) {
  data::TemplateHeader h = addTemplate(T, 210, 99);
  h.formula = QStringLiteral("[总额]=[单价]*[数量]");
  ASSERT_TRUE(h.save(db()));
  int y = 10;
  for (const char *number : {"单价", "数量", "总额"})
    addElement(T, QString::fromUtf8(number), QStringLiteral("编辑框"), QRect(20, y += 30, 150, 24),
               [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("11"); });
  for (const char *mark : {"勾A", "勾B"})
    addElement(T, QString::fromUtf8(mark), QStringLiteral("检查框"), QRect(20, y += 30, 20, 20),
               [](data::TemplateElement &e) { e.mt[1] = QStringLiteral("勾"); });
  ASSERT_TRUE(db::createTable(
      db(), db::TableDef(Table, {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                 {QStringLiteral("单价"), db::columnType(db::JetType::Double)},
                                 {QStringLiteral("数量"), db::columnType(db::JetType::Double)},
                                 {QStringLiteral("总额"), db::columnType(db::JetType::Double)},
                                 {QStringLiteral("勾A"), db::textType(255)},
                                 {QStringLiteral("勾B"), db::textType(255)}})));
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO \"%1\" (单价, 数量, 总额, 勾A, 勾B) VALUES (3, 0, 0, '0', '0')")
                    .arg(Table)));

  QProcess a, b;
  start(a, QStringLiteral("A"));
  start(b, QStringLiteral("B"));
  ASSERT_TRUE(waitForChild(a, QStringLiteral("A.loaded"))) << a.readAll().toStdString();
  ASSERT_TRUE(waitForChild(b, QStringLiteral("B.loaded"))) << b.readAll().toStdString();

  writeText(folder.file(QStringLiteral("A.go")), {});
  ASSERT_TRUE(waitForChild(a, QStringLiteral("A.result"))) << a.readAll().toStdString();
  finish(a);
  EXPECT_EQ(readText(folder.file(QStringLiteral("A.result"))).toStdString(), "保存成功！|总额=0");
  const QString covered = row();
  EXPECT_EQ(covered.section(u'|', 0, 2).toStdString(), "5.0|0.0|0.0");
  EXPECT_NE(covered.section(u'|', 3, 3), covered.section(u'|', 4, 4)) << covered.toStdString();

  writeText(folder.file(QStringLiteral("B.go")), {});
  ASSERT_TRUE(waitForChild(b, QStringLiteral("B.result"))) << b.readAll().toStdString();
  finish(b);
  // B saw his own bill, 总额 6; it is not stored over A's.
  EXPECT_EQ(readText(folder.file(QStringLiteral("B.result"))).toStdString(),
            "当前票据已被其他用户修改，无法覆盖！|总额=6");
  EXPECT_EQ(row().toStdString(), covered.toStdString());
}

} // namespace
