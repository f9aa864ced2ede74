// Commands of the template library that take a template away (rename,
// delete, delete its folder, an import over it) first close the windows
// open on it, through the windows and the registration the program uses.
#include "app/app_fixture.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "app/startup.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/query_window_link.h"
#include "data/opener.h"
#include "data/session.h"
#include "data/template_rows.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer/store/query_tables.h"
#include "elements/sdrawpic.h"
#include "elements/text/stextbox.h"
#include "library/gallery_canvas.h"
#include "library/template_file_export.h"
#include "library/template_file_import.h"
#include "library/template_library.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "query/bill_account_logic.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace tq {
namespace {

const QString kT = QStringLiteral("支票");

class TemplateWindowsTest : public test::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(data::Session::current().openAccountSet(accountSet()));
    data::Session::current().setUser(1, QStringLiteral("系统管理员"));
    prepareProgram();
    addTemplate();
    main_ = &MDIFrm::instance();
    main_->setCnDataSource(accountSet());
    main_->Load();
    page_ = MainFrm::existing();
    ASSERT_NE(page_, nullptr);
    page_->DrawTemplateGallery(page_->currentFolder(), kT);
    ASSERT_EQ(page_->templateLibrary().selectedTemplate(), kT);
  }
  void TearDown() override {
    data::Opener::setLoadCaptionSink(nullptr);
    data::Opener::setBillOverviewSink(nullptr);
    data::Opener::setTemplateWindowsCloser(nullptr);
    bill::QueryWindowLink::setCurrent(nullptr);
    AppTest::TearDown();
  }
  db::Database &db() { return data::Session::current().db(); }

  // A template with one text field and its record tables, as the designer
  // leaves it.
  void addTemplate() {
    data::TemplateHeader h;
    h.folder = QStringLiteral("常用票据");
    h.name = kT;
    h.blankBackground = true;
    h.pageWidth = 120;
    h.pageHeight = 60;
    h.backgroundZoom = 100;
    ASSERT_TRUE(h.save(db())) << db().lastError().toStdString();
    data::TemplateElement e;
    e.templateName = kT;
    e.name = QStringLiteral("收款人");
    e.kind = QStringLiteral("编辑框");
    e.left = 20;
    e.top = 20;
    e.width = 200;
    e.height = 30;
    for (QString &mt : e.mt)
      mt = QStringLiteral("0");
    ASSERT_TRUE(e.save(db())) << db().lastError().toStdString();
    db::Recordset rows;
    ASSERT_TRUE(rows.open(db(), QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"), {kT}));
    QString error;
    ASSERT_TRUE(designer::SyncQueryTables(db(), kT, rows, &error)) << error.toStdString();
  }
  bool exists(const QString &name) {
    return db().scalar(QStringLiteral("SELECT 1 FROM 票据模板表 WHERE 票据模板名称 = ?"), {name}).isValid();
  }
  // The designer on the template, with a change not yet saved.
  QPointer<designer::FrmBill_Designer> openDesigner() {
    page_->runCommand(QStringLiteral("票据设计"));
    QPointer<designer::FrmBill_Designer> d = designer::FrmBill_Designer::existing();
    EXPECT_NE(d, nullptr);
    if (d)
      d->Modified = -1;
    return d;
  }
  QStringList openTitles() const {
    QStringList out;
    for (QMdiSubWindow *sub : main_->mdiArea()->subWindowList())
      if (sub->isVisible() && sub->widget() != page_)
        out << sub->windowTitle();
    out.sort();
    return out;
  }

  MDIFrm *main_ = nullptr;
  MainFrm *page_ = nullptr;
};

// The designer, the bill form and the query window on the template: a
// Cancel in the designer's question keeps the old name and the designer;
// No closes every window on it, and the rename goes through.
TEST_F(TemplateWindowsTest, RenameClosesTheTemplatesWindowsAndACancelStopsIt) {
  page_->templateLibrary().openBill(kT);
  page_->runCommand(QStringLiteral("票据查询"));
  QPointer<designer::FrmBill_Designer> d = openDesigner();
  ASSERT_EQ(openTitles(), (QStringList{QStringLiteral("票据打印 - 支票"), QStringLiteral("票据查询 - 支票"),
                                       QStringLiteral("票据设计 - 支票")}));

  ui_->clearRecords();
  ui_->answerInput(QStringLiteral("支票2")).answer(MsgAnswer::Cancel);
  page_->runCommand(QStringLiteral("重命名票据"));
  EXPECT_TRUE(ui_->messageTexts().contains(QStringLiteral("是否保存对模板的更改？")));
  EXPECT_TRUE(exists(kT));
  EXPECT_FALSE(exists(QStringLiteral("支票2")));
  EXPECT_TRUE(d && d->isVisible());

  ui_->answerInput(QStringLiteral("支票2")).answer(MsgAnswer::No);
  page_->runCommand(QStringLiteral("重命名票据"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(openTitles().isEmpty()) << openTitles().join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(d.isNull());
  EXPECT_TRUE(exists(QStringLiteral("支票2")));
  EXPECT_TRUE(db::hasTable(db(), QStringLiteral("票据查询_支票2")));
}

// Deleting the template or its folder, or importing the template over
// itself: the same question, the same stop on Cancel.
TEST_F(TemplateWindowsTest, DeleteAndOverwritingImportCloseTheDesignerFirst) {
  const QString file = folder_.file(QStringLiteral("支票.T17"));
  QString error;
  ASSERT_TRUE(library::exportTemplateFile(db(), kT, file, &error)) << error.toStdString();
  const auto ok = [&] { ui_->answer(MsgAnswer::Ok); };
  const auto none = [] {};
  struct Case {
    const char16_t *command;
    std::function<void()> before;   // the command's own answers before the designer's question
    std::function<void()> declined; // its answers after a Cancel there
    std::function<void()> done;     // its answers after a No there
  } cases[] = {
      {u"删除票据", ok, none, none},
      {u"导入模板", [&] { ui_->answerOpenFiles({file}).answer(MsgAnswer::Yes); }, ok, ok},
      {u"删除票夹", ok, none, none},
  };
  for (const Case &c : cases) {
    const QString command = QString::fromUtf16(c.command);
    SCOPED_TRACE(command.toStdString());
    if (!exists(kT)) {
      ASSERT_TRUE(library::importTemplateFile(db(), file, QStringLiteral("常用票据")).imported());
    }
    page_->reloadFolderTabs();
    page_->DrawTemplateGallery(QStringLiteral("常用票据"), kT);
    QPointer<designer::FrmBill_Designer> d = openDesigner();
    ASSERT_NE(d, nullptr);
    const qint64 id = db().scalar(QStringLiteral("SELECT 模板明细ID FROM 模板明细表")).toLongLong();

    ui_->clearRecords();
    c.before();
    ui_->answer(MsgAnswer::Cancel);
    c.declined();
    page_->runCommand(command);
    EXPECT_TRUE(ui_->messageTexts().contains(QStringLiteral("是否保存对模板的更改？")));
    EXPECT_TRUE(exists(kT));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 模板明细ID FROM 模板明细表")).toLongLong(), id);
    EXPECT_TRUE(d && d->isVisible());

    c.before();
    ui_->answer(MsgAnswer::No);
    c.done();
    page_->runCommand(command);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    EXPECT_NE(db().scalar(QStringLiteral("SELECT 模板明细ID FROM 模板明细表")).toLongLong(), id);
  }
}

// A new bill of the template holding typed values is asked about before a
// rename or a delete closes it; Yes stores it first, and a bill with
// nothing typed closes without a question. (The field's pattern is "0".)
TEST_F(TemplateWindowsTest, ANewBillWithTypedValuesIsAskedAboutBeforeItsTemplateGoes) {
  const QString question = QStringLiteral("数据已修改,是否保存？");
  const auto openBill = [&](const QString &name, const QString &typed) -> bill::FrmBill_BillForm * {
    page_->templateLibrary().openBill(name);
    QCoreApplication::processEvents();
    const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
    EXPECT_EQ(open.size(), 1);
    if (open.size() != 1)
      return nullptr;
    if (!typed.isEmpty()) {
      main_->show();
      main_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(main_));
      auto *payee = qobject_cast<STextBox *>(open.first()->element(QStringLiteral("收款人")));
      EXPECT_NE(payee, nullptr);
      if (payee) {
        payee->editBox()->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(payee->editBox(), typed);
      }
    }
    return open.first();
  };
  const auto records = [&](const QString &name) {
    return db()
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteName(QStringLiteral("票据查询_") + name)))
        .toInt();
  };

  // Nothing typed: no question.
  QPointer<bill::FrmBill_BillForm> b = openBill(kT, {});
  ASSERT_NE(b, nullptr);
  ui_->clearRecords();
  ui_->answerInput(QStringLiteral("支票2"));
  page_->runCommand(QStringLiteral("重命名票据"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ui_->messageTexts().contains(question));
  EXPECT_TRUE(b.isNull() || !b->isVisible());
  ASSERT_TRUE(exists(QStringLiteral("支票2")));

  // Typed, renamed, Yes: the bill is stored and goes with the template.
  page_->DrawTemplateGallery(page_->currentFolder(), QStringLiteral("支票2"));
  b = openBill(QStringLiteral("支票2"), QStringLiteral("00"));
  ASSERT_NE(b, nullptr);
  ui_->clearRecords();
  ui_->answerInput(QStringLiteral("支票3")).answer(MsgAnswer::Yes);
  page_->runCommand(QStringLiteral("重命名票据"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui_->messageTexts(), QStringList{question});
  ASSERT_TRUE(exists(QStringLiteral("支票3")));
  EXPECT_EQ(records(QStringLiteral("支票3")), 1);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 收款人 FROM 票据查询_支票3")).toString(),
            QStringLiteral("00"));

  // Typed, deleted, No: asked, then the template goes.
  page_->DrawTemplateGallery(page_->currentFolder(), QStringLiteral("支票3"));
  b = openBill(QStringLiteral("支票3"), QStringLiteral("0"));
  ASSERT_NE(b, nullptr);
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Ok).answer(MsgAnswer::No);
  page_->runCommand(QStringLiteral("删除票据"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ui_->messageTexts().contains(question));
  EXPECT_FALSE(exists(QStringLiteral("支票3")));
  EXPECT_TRUE(b.isNull() || !b->isVisible());
}

// Back on the page after the designer closes, the template selected before
// shows its frame again, though the page was laid out anew meanwhile.
TEST_F(TemplateWindowsTest, TheSelectionIsFramedAgainWhenThePageComesBack) {
  QPointer<designer::FrmBill_Designer> d = openDesigner();
  ASSERT_NE(d, nullptr);
  d->Modified = 0;
  // The page laid out again behind the designer: the gallery is drawn with
  // nothing framed, the selection held.
  page_->DrawTemplateGallery(page_->currentFolder());
  ASSERT_FALSE(page_->selectionFrame()->isVisible());
  ASSERT_EQ(page_->templateLibrary().selectedTemplate(), kT);
  ASSERT_TRUE(d->parentWidget()->close());
  QCoreApplication::processEvents();
  EXPECT_EQ(page_->templateLibrary().selectedTemplate(), kT);
  EXPECT_TRUE(page_->templateLibrary().hasSelection());
  EXPECT_TRUE(page_->selectionFrame()->isVisible());
  EXPECT_EQ(page_->selectionFrame()->geometry().topLeft(), QPoint(0, 0));
}

// A template that gets a bill account stays in its folder's gallery when
// the clerk comes back from the bill-management page.
TEST_F(TemplateWindowsTest, ATemplateWithABillAccountStaysInTheGallery) {
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 票据模板表 (票据种类, 票据模板名称) VALUES ('常用票据', '其他票据')")));
  page_->showPage(MainFrm::PageBillMgmt);
  query::BillAccountLogic account(db(), QStringLiteral("新建票据账户"));
  account.templateName = kT;
  ASSERT_TRUE(account.ok());
  page_->showPage(MainFrm::PageBill);
  library::GalleryCanvas *canvas = page_->drawPic();
  ASSERT_EQ(canvas->count(), 2);
  EXPECT_EQ(canvas->nameAt(0), QStringLiteral("其他票据"));
  EXPECT_EQ(canvas->nameAt(1), kT);
  EXPECT_TRUE(canvas->isVisible());
  EXPECT_EQ(canvas->pos(), QPoint(0, 0));
}

} // namespace
} // namespace tq
