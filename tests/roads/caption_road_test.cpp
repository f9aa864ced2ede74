// Windows opened through the program's own opener do what the request's
// window, mode, name and arguments say. Each case here opens its window with
// a caption that names another mode or template: the window must not follow
// it (the caption is only shown).
#include "admin/frm_admin_users.h"
#include "app/mdi_frm.h"
#include "bill/query_window_link.h"
#include "cashier/frm_cashier_account_books.h"
#include "cashier/frm_cashier_accounts.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "data/opener.h"
#include "datatables/frm_bill_reorder_folders.h"
#include "designer/frame/dialogs/frm_template_properties.h"
#include "dialogs/frm_common_replace.h"
#include "dialogs/frm_common_sort.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "print/settings/frm_print_settings.h"
#include "query/frm_bill_mgmt_bill_accounts.h"
#include "query/frm_bill_mgmt_number_registration.h"
#include "query/frm_bill_query.h"
#include "query/frm_bill_summary.h"
#include "roads/road_fixture.h"
#include "roads/road_templates.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>

namespace tq::test {
namespace {

using RoadCaption = RoadTest;

const QString kCheque = ChequeTemplate::name();

// The caption is set apart from window, mode and name, so a case can make it contradict them.
data::OpenRequest request(const QString &window, const QString &mode, const QString &name,
                          const QString &caption, const QVariantMap &arguments = {}) {
  data::OpenRequest r = data::OpenRequest::forMode(window, mode, name);
  r.caption = caption;
  r.arguments = arguments;
  return r;
}

// A window of another class, or none, is recorded as a failure and comes back as null without
// ending the test. Callers therefore check the result before using it.
template <class W> W *as(QWidget *w) {
  W *cast = dynamic_cast<W *>(w);
  EXPECT_NE(cast, nullptr) << (w ? w->metaObject()->className() : "no window");
  return cast;
}

// Each case pairs a request with a check of the window it opens. The loop at the end queues an
// act, opens the request through the opener, and the act runs the check while the window is up and
// then closes it.
TEST_F(RoadCaption, ADialogDoesWhatItsRequestSaysWhateverItsCaptionNames) {
  {
    // The template and its sort are written through a connection that is gone before the login.
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
    // A stored sort of the cheque's records: the sort dialog shows it only
    // when it knows it is the cheque's query that asks.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 查询排序 (票据模板名称, 控件名称ID, 排序) "
                                       "SELECT 票据模板名称, 模板明细ID, 'DESC' FROM 模板明细表 "
                                       "WHERE 票据模板名称 = ? AND 控件名称 = '收款人'"),
                        {kCheque}));
  }
  ui_->addPdfFilePrinter();
  ASSERT_TRUE(logIn());
  // The request carries this engine's address as a plain number and the check holds a reference to
  // it, so it must outlive the loop.
  PreviewEngine report;
  // The engine says report while the request's caption carries the single-bill prefix, so the mode
  // checked later shows which of the two was followed.
  report.Caption = PreviewEngine::kPreviewPrefix + QStringLiteral("报表");
  const struct {
    const char *what;
    data::OpenRequest request; // its caption names something else
    std::function<void(QWidget *)> check;
  } cases[] = {
      {"模板属性 edits the named template",
       request(QStringLiteral("Frm票据打印_模板属性"), QStringLiteral("模板属性"), kCheque,
               QStringLiteral("新建票据 - 别的模板")),
       [](QWidget *w) {
         if (auto *d = as<designer::FrmTemplateProperties>(w)) {
           // 新建票据 in the caption would mean a new template, whereas the request asks for the
           // properties of an existing one.
           EXPECT_FALSE(d->properties().isNew());
           EXPECT_EQ(d->properties().templateName(), kCheque);
         }
       }},
      {"票据登记 numbers the named template's bills",
       request(QStringLiteral("Frm票据管理_票据登记"), QString(), kCheque,
               QStringLiteral("票据登记 - 别的模板")),
       [](QWidget *w) {
         if (auto *d = as<query::FrmBillMgmt_NumberRegistration>(w)) {
           EXPECT_EQ(d->logic().templateName(), kCheque);
         }
       }},
      {"票据账户 creates in its mode",
       request(QStringLiteral("Frm票据管理_票据账户"), QStringLiteral("新建票据账户"), QString(),
               QStringLiteral("修改票据账户")),
       [](QWidget *w) {
         if (auto *d = as<query::FrmBillMgmt_BillAccounts>(w)) {
           // The caption says 修改, the mode says 新建; creates() must follow the mode.
           EXPECT_TRUE(d->logic().creates());
         }
       }},
      {"账户管理 adds in its mode",
       request(QStringLiteral("Frm出纳管理_账户管理"), QStringLiteral("新增账户"), QString(),
               QStringLiteral("修改账户"), {{QStringLiteral("ID"), QString()}}),
       [](QWidget *w) {
         if (auto *d = as<cashier::FrmCashier_Accounts>(w)) {
           EXPECT_EQ(d->editor().caption, QStringLiteral("新增账户"));
         }
       }},
      {"重排 orders the data tables in its mode",
       request(QStringLiteral("Frm票据打印_重排票夹"), QStringLiteral("重排资料表"), QString(),
               QStringLiteral("重排票夹")),
       [](QWidget *w) {
         if (auto *d = as<FrmBill_ReorderFolders>(w)) {
           // The caption names the folders, the mode names the data tables, so foldersMode() has
           // to be false.
           EXPECT_FALSE(d->list().foldersMode());
         }
       }},
      {"修改密码 changes the user's own password",
       request(QStringLiteral("Frm系统管理_用户管理_子项"), QStringLiteral("修改密码"), QString(), QString(),
               {{QStringLiteral("User"), QStringLiteral("系统管理员")},
                {QStringLiteral("Caption"), QStringLiteral("修改密码 - 别的用户")}}),
       [](QWidget *w) {
         // Here the misleading caption comes in the arguments, naming 别的用户. The title has to be
         // made from the User argument instead, giving 修改密码 - 系统管理员.
         if (as<admin::FrmAdmin_UserEdit>(w)) {
           EXPECT_EQ(w->windowTitle(), QStringLiteral("修改密码 - 系统管理员"));
         }
       }},
      {"打印设置 sets the named template's offsets",
       request(QStringLiteral("Frm票据打印_打印设置"), QString(), kCheque,
               QStringLiteral("页面设置 - 别的模板")),
       [](QWidget *w) {
         if (auto *d = as<FrmPrintSettings>(w)) {
           EXPECT_EQ(d->settings().templateName(), kCheque);
         }
       }},
      {"排序 reads the sort of the asking query",
       request(QStringLiteral("Frm公共_排序"), QStringLiteral("票据查询"), kCheque,
               QStringLiteral("资料表 - 客户"),
               {{QStringLiteral("Columns"), QStringList{QStringLiteral("收款人"), QStringLiteral("用途")}}}),
       [](QWidget *w) {
         if (auto *d = as<dialogs::FrmCommon_Sort>(w)) {
           // Fatal, because first() must not be called on an empty list. The one entry expected is
           // the DESC sort on 收款人 stored above; 用途 is among the columns offered but has no stored
           // sort.
           ASSERT_EQ(d->logic().chosen.size(), 1);
           EXPECT_EQ(d->logic().chosen.first().column, QStringLiteral("收款人"));
         }
       }},
      {"查找 only finds",
       request(QStringLiteral("Frm公共_替换"), QStringLiteral("查找"), QString(), QStringLiteral("替换")),
       [](QWidget *w) {
         if (auto *d = as<dialogs::FrmCommon_Replace>(w)) {
           // isVisibleTo() asks whether the field would show if the dialog did, so the answer
           // tells of the field's own hiding and not of whether the dialog is on screen yet.
           EXPECT_FALSE(d->replaceText()->isVisibleTo(d));
         }
       }},
      {"票据汇总 keeps the schemes of the asking template",
       request(QStringLiteral("Frm票据打印_票据汇总"), QString(), QString(),
               QStringLiteral("单票汇总 - 别的模板"), {{QStringLiteral("CallerTemplate"), kCheque}}),
       [](QWidget *w) {
         if (auto *d = as<query::FrmBill_Summary>(w)) {
           // The request's name is empty in this case, so the template can come from
           // CallerTemplate or, wrongly, from the caption.
           EXPECT_EQ(d->logic().templateName(), kCheque);
         }
       }},
      {"the preview shows the report its engine holds",
       request(QStringLiteral("FrmPreview"), QStringLiteral("报表"), QString(),
               PreviewEngine::kSingleBillPrefix + kCheque,
               {{QStringLiteral("Engine"), QVariant::fromValue(reinterpret_cast<quintptr>(&report))}}),
       [&report](QWidget *w) {
         if (as<FrmPreview>(w)) {
           EXPECT_EQ(report.mode(), PreviewMode::Report);
         }
       }},
  };
  for (const auto &c : cases) {
    step(QString::fromUtf8(c.what));
    // The checks run inside the act. If open() returned without a modal window, none of them would
    // run and the case would pass unnoticed but for this flag.
    bool seen = false;
    // Queued before open(), which does not return until the modal window is gone. That is also why
    // the act may use the loop's locals by reference.
    atNextModal([&](QWidget *w) {
      seen = true;
      c.check(w);
      // The window must be ended here or open() would go on waiting. A QDialog is rejected, so
      // nothing is accepted from it; a window of another kind is closed.
      if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
      else
        w->close();
    });
    // The cases are const, so the parent is set on a copy.
    data::OpenRequest r = c.request;
    r.parent = &mainWindow();
    data::Opener::instance().open(r);
    EXPECT_TRUE(seen);
  }
}

// These windows are not modal, so no act is queued: each is opened, waited for until it is in
// front, and checked from the test itself.
TEST_F(RoadCaption, AWindowOfTheWorkspaceTakesItsModeAndBookFromTheRequest) {
  {
    db::Database db;
    ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
    ChequeTemplate::add(db);
  }
  ASSERT_TRUE(logIn());
  // Opens the window asked for and waits until done holds; the window in front.
  const auto open = [&](data::OpenRequest r, const std::function<bool()> &done) {
    // The request is taken by value so that the parent can be filled in here for each call.
    r.parent = &mainWindow();
    data::Opener::instance().open(r);
    EXPECT_TRUE(settle(done));
    return frontWindow();
  };

  step(QStringLiteral("票据查询 on the cheque, captioned as another mode and template"));
  // A QPointer turns null if the window is destroyed, so the later comparison with the window in
  // front cannot match a stale address.
  QPointer<query::FrmBill_Query> query = as<query::FrmBill_Query>(
      open(request(QStringLiteral("Frm票据打印_票据查询"), QStringLiteral("票据查询"), kCheque,
                   QStringLiteral("批量套打 - 别的模板")),
           [&] { return inFront<query::FrmBill_Query>(); }));
  ASSERT_NE(query, nullptr);
  // The caption says 批量套打, which is another mode than the one requested.
  EXPECT_EQ(query->queryMode(), query::QueryMode::Query);
  // The table name is the prefix 票据查询_ and the template's name, so it shows that the request's
  // template was used and not 别的模板.
  EXPECT_EQ(query->tableName(), QStringLiteral("票据查询_") + kCheque);
  // The bill form sees the same through its link.
  ASSERT_NE(bill::QueryWindowLink::current(), nullptr);
  EXPECT_EQ(bill::QueryWindowLink::current()->mode(), QStringLiteral("票据查询"));
  EXPECT_EQ(bill::QueryWindowLink::current()->templateName(), kCheque);
  // Asked again for the same mode and template under yet another caption,
  // the open window comes up again rather than a second one.
  EXPECT_EQ(open(request(QStringLiteral("Frm票据打印_票据查询"), QStringLiteral("票据查询"), kCheque,
                         QStringLiteral("另一个标题")),
                 [&] { return frontWindow() == query.data(); }),
            query.data());

  step(QStringLiteral("the cash book, captioned as the bank book"));
  auto *books = as<cashier::FrmCashier_AccountBooks>(
      open(request(QStringLiteral("Frm出纳管理_账表"), QStringLiteral("现金日记账"), QString(),
                   QStringLiteral("银行日记账")),
           [&] { return inFront<cashier::FrmCashier_AccountBooks>(); }));
  ASSERT_NE(books, nullptr);
  // The window's class alone would not settle it, since the caption names another book; the book's
  // own caption shows which one was opened.
  EXPECT_EQ(books->books().caption, QStringLiteral("现金日记账"));
  // Its frame carries its title, given once the frame was up.
  EXPECT_EQ(books->parentWidget()->windowTitle(), books->windowTitle());
  // Two empty titles would also be equal, so the comparison above needs this check beside it.
  EXPECT_FALSE(books->windowTitle().isEmpty());
  grabWidget(books->window(), QStringLiteral("cash_book_in_front"));

  step(QStringLiteral("the cash entry, captioned as the bank statement's"));
  auto *entry = as<cashier::FrmCashier_JournalEntry>(
      open(request(QStringLiteral("Frm出纳管理_数据录入"), QStringLiteral("现金日记账录入"), QString(),
                   QStringLiteral("银行对账单录入"),
                   {{QStringLiteral("ID"), QString()}, {QStringLiteral("MyAcc"), QStringLiteral("1001")}}),
           [&] { return inFront<cashier::FrmCashier_JournalEntry>(); }));
  ASSERT_NE(entry, nullptr);
  // The entry must carry the caption of the requested mode, 现金日记账录入, and not the 银行对账单录入 given as
  // the request's caption.
  EXPECT_EQ(entry->entry().caption, QStringLiteral("现金日记账录入"));
}

} // namespace
} // namespace tq::test
