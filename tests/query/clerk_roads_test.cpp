// The bill form and the query window together, opened as a clerk opens
// them: the windows registered with the opener as the program registers
// them, the query window in the main window's document area, a bill opened
// by a double-click on a record, and the bill's own commands.
#include "bill/bill_commands.h"
#include "bill/bill_windows.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/query_window_link.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/query_window_state.h"
#include "data/session.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/text/combo_box.h"
#include "elements/text/stextbox.h"
#include "platform/controls/sheet_view.h"
#include "print/preview/draw_records.h"
#include "print/preview/frm_preview.h"
#include "print/preview/preview_engine.h"
#include "print/print_windows.h"
#include "print/settings/printer_schemes.h"
#include "query/frm_bill_query.h"
#include "query/query_command_bars.h"
#include "query/query_grid_model.h"
#include "query/query_windows.h"
#include "query_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace tq::query {
namespace {

// The clerk's choice in the program's own message box (新增 or 覆盖), which
// the main program's area registers.
std::deque<QString> &storeChoices() {
  static std::deque<QString> choices;
  return choices;
}

// The bill form reads the query window's caption as the program makes it.
class QueryCaption : public bill::QueryWindowLink {
public:
  QString caption() const override {
    const data::QueryWindowState *q = data::QueryWindowState::current();
    return q ? data::templateCaption(q->mode(), q->templateName()) : QString();
  }
};

class ClerkRoads : public test::QueryFixture {
protected:
  void SetUp() override {
    QueryFixture::SetUp();
    data::Session::current().setUser(1, data::kAdministrator);
    // 数量: a number shown in capitals (4 shows as 肆元整).
    addElement(QStringLiteral("支票"), QStringLiteral("数量"), QStringLiteral("编辑框"), {10, 130, 100, 20},
               [](data::TemplateElement &e) {
                 e.queryOrder = 6;
                 e.mt[0] = QStringLiteral("1");
               });
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE [票据查询_支票] ADD COLUMN [数量] DOUBLE")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE [票据查询_支票] SET 数量=4")));
    bill::registerBillWindows();
    registerQueryWindows();
    registerPrintWindows();
    data::Opener::instance().registerWindow(QStringLiteral("Frm公共_消息框"),
                                            [](const data::OpenRequest &) -> data::OpenAnswer {
                                              if (storeChoices().empty())
                                                return std::nullopt;
                                              const QString c = storeChoices().front();
                                              storeChoices().pop_front();
                                              return QVariant(c);
                                            });
    bill::QueryWindowLink::setCurrent(&link);
    area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1200, 800);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  }
  void TearDown() override {
    // Whatever is left open goes without questions.
    for (bill::FrmBill_BillForm *w : bill::FrmBill_BillForm::openWindows())
      w->setModified(false);
    for (QMdiSubWindow *sub : area->subWindowList()) {
      if (auto *q = qobject_cast<FrmBill_Query *>(sub->widget()))
        q->execute(QStringLiteral("取消"));
      delete sub;
    }
    storeChoices().clear();
    bill::QueryWindowLink::clear(&link);
    QueryFixture::TearDown();
  }

  FrmBill_Query *openQuery(const QString &caption) {
    data::OpenRequest r = data::OpenRequest::byCaption(FrmBill_Query::windowName(), caption);
    r.parent = &main;
    EXPECT_TRUE(data::Opener::instance().open(r));
    QApplication::processEvents();
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *q = qobject_cast<FrmBill_Query *>(sub->widget()); q && q->windowTitle() == caption)
        return q;
    return nullptr;
  }
  // The first shown column of a row, as the grid shows it.
  QModelIndex cell(FrmBill_Query *q, int row, const QString &field) {
    const int column = q->gridModel()->columnOf(field);
    return q->grid()->model()->index(q->grid()->shownRow(row), column);
  }
  void doubleClick(FrmBill_Query *q, int row) {
    const QModelIndex i = cell(q, row, QStringLiteral("收款人"));
    const QPoint at = q->grid()->visualRect(i).center();
    QTest::mouseClick(q->grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(q->grid()->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  bill::FrmBill_BillForm *openedBill() {
    const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
    return open.size() == 1 ? open.first() : nullptr;
  }
  // The bill of a shown row (from 0), opened by a double-click on it.
  bill::FrmBill_BillForm *billOfRow(FrmBill_Query *q, int row) {
    doubleClick(q, row);
    return openedBill();
  }
  STextBox *field(bill::FrmBill_BillForm *b, const QString &name) {
    return qobject_cast<STextBox *>(b->element(name));
  }
  // A toolbar button of the bill, clicked.
  void command(bill::FrmBill_BillForm *b, const QString &caption) {
    for (QAction *a : b->commands().systemBar()->actions())
      if (a->text() == caption) {
        ASSERT_TRUE(a->isEnabled()) << caption.toStdString() << " at row " << b->recordId();
        a->trigger();
        QApplication::processEvents();
        return;
      }
    FAIL() << "no button " << caption.toStdString();
  }
  // Typing over a grid cell: the first key opens the cell's editor, the rest
  // go into it, Enter ends the edit.
  void typeIntoCell(FrmBill_Query *q, int row, const QString &field, const QString &text) {
    q->grid()->setFocus();
    q->grid()->setCurrentIndex(cell(q, row, field));
    QTest::keyClicks(q->grid(), text.left(1));
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
  }
  void typeInto(STextBox *f, const QString &text) {
    f->editBox()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->editBox(), text);
  }
  QVariant stored(qint64 id, const QString &column) {
    return db().scalar(QStringLiteral("SELECT [%1] FROM [票据查询_支票] WHERE ID=?").arg(column), {id});
  }
  bool shown(const QString &text) const {
    for (const auto &m : ui.messages())
      if (m.text == text)
        return true;
    return false;
  }

  QueryCaption link;
  QMainWindow main;
  QMdiArea *area = nullptr;
};

TEST_F(ClerkRoads, DoubleClickBringsTheBillToTheFrontAndChangesNothingInTheList) {
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  bill::FrmBill_BillForm *b = billOfRow(q, 1);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(area->activeSubWindow(), nullptr);
  EXPECT_EQ(area->activeSubWindow()->widget(), b);
  EXPECT_EQ(field(b, QStringLiteral("收款人"))->Value(), QStringLiteral("乙公司"));
  // The list did not start an edit of its own, and has nothing to save.
  for (QWidget *editor : q->grid()->viewport()->findChildren<QWidget *>())
    EXPECT_FALSE(editor->isVisible()) << "a cell editor is open";
  EXPECT_FALSE(q->hasPendingEdits());
  EXPECT_FALSE(q->DataChanged());
}

TEST_F(ClerkRoads, LoadingARecordGivesAnEditedFieldItsStoredValue) {
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  bill::FrmBill_BillForm *b = billOfRow(q, 2);
  ASSERT_NE(b, nullptr);
  STextBox *amount = field(b, QStringLiteral("数量"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->Text(), QStringLiteral("肆元整"));
  // The element before 数量 holds the focus: the navigation's committing Tab
  // puts 数量 into editing just before the record loads.
  amount->editBox()->setFocus();
  QApplication::processEvents();
  QWidget *before = amount->previousInFocusChain();
  while (before &&
         (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() || amount->isAncestorOf(before)))
    before = before->previousInFocusChain();
  ASSERT_NE(before, nullptr);
  before->setFocus();
  QApplication::processEvents();
  command(b, QStringLiteral("上一"));
  ASSERT_TRUE(amount->isEditing()) << "the Tab did not reach 数量";
  EXPECT_EQ(amount->editBox()->toPlainText(), QStringLiteral("4"));
  EXPECT_EQ(amount->Value(), QStringLiteral("4"));

  // Saving over the record keeps the number.
  storeChoices().push_back(QStringLiteral("Cover"));
  ui.answer(MsgAnswer::Ok);
  command(b, QStringLiteral("保存"));
  EXPECT_TRUE(shown(QStringLiteral("保存成功！")));
  EXPECT_FALSE(shown(QStringLiteral("必须输入数字类型！")));
  EXPECT_EQ(stored(2, QStringLiteral("数量")).toDouble(), 4.0);
  EXPECT_EQ(amount->Text(), QStringLiteral("肆元整"));
}

TEST_F(ClerkRoads, EditsAreNotLostWithoutAQuestion) {
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  bill::FrmBill_BillForm *b = billOfRow(q, 1);
  ASSERT_NE(b, nullptr);
  STextBox *payee = field(b, QStringLiteral("收款人"));
  EXPECT_FALSE(b->isModified());

  // Moving on without an edit asks nothing.
  command(b, QStringLiteral("下一"));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(payee->Value(), QStringLiteral("甲公司"));

  // An edit and No: the bill moves on, the record stays as stored.
  typeInto(payee, QStringLiteral("XYZ"));
  ui.answer(MsgAnswer::No);
  command(b, QStringLiteral("最前"));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages().back().text, QStringLiteral("数据已修改,是否保存？"));
  EXPECT_EQ(stored(3, QStringLiteral("收款人")).toString(), QStringLiteral("甲公司"));
  EXPECT_EQ(payee->Value(), QStringLiteral("甲公司"));
  EXPECT_FALSE(b->isModified());

  // An edit and Yes: saved over the record it was made in.
  typeInto(payee, QStringLiteral("XYZ"));
  ui.answer(MsgAnswer::Yes);
  storeChoices().push_back(QStringLiteral("Cover"));
  command(b, QStringLiteral("下一"));
  EXPECT_EQ(stored(1, QStringLiteral("收款人")).toString(), QStringLiteral("甲公司XYZ"));
  EXPECT_EQ(payee->Value(), QStringLiteral("乙公司"));

  // Closing with an edit asks too.
  typeInto(payee, QStringLiteral("Q"));
  ui.answer(MsgAnswer::No);
  ASSERT_TRUE(b->parentWidget()->close());
  EXPECT_EQ(ui.messages().back().text, QStringLiteral("数据已修改,是否保存？"));
  EXPECT_EQ(stored(2, QStringLiteral("收款人")).toString(), QStringLiteral("乙公司"));
}

// A stored bill opened and left untouched asks nothing when it closes: a
// number field holding 0 (shown empty while edited) that the focus merely
// passes, a date set to follow the clock, and a field with a prompt that
// shows its stored value.
TEST_F(ClerkRoads, AnUntouchedStoredBillClosesWithoutAQuestion) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE [票据查询_支票] SET 金额=0")));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET MT9='1' WHERE 控件名称='日期'")));
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET MT12='请填写' WHERE 控件名称='收款人'")));
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  bill::FrmBill_BillForm *b = billOfRow(q, 1);
  ASSERT_NE(b, nullptr);
  STextBox *payee = field(b, QStringLiteral("收款人"));
  STextBox *amount = field(b, QStringLiteral("金额"));
  auto *date = qobject_cast<SDateBox *>(b->element(QStringLiteral("日期")));
  ASSERT_TRUE(payee && amount && date);
  EXPECT_EQ(payee->Text(), QStringLiteral("乙公司"));
  EXPECT_EQ(payee->editBox()->toPlainText(), QStringLiteral("乙公司"));

  amount->editBox()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(amount->isEditing());
  EXPECT_EQ(amount->editBox()->toPlainText(), QString());
  payee->editBox()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(amount->Value(), QStringLiteral("0"));
  EXPECT_FALSE(date->clockRunning()); // a stored bill keeps its own date
  EXPECT_FALSE(b->isModified());
  command(b, QStringLiteral("退出"));
  EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
}

TEST_F(ClerkRoads, PendingGridEditsSurviveActivationAndAFailedSaveKeepsTheWindow) {
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  QMdiSubWindow *querySub = area->activeSubWindow();
  // The clerk types into a cell.
  typeIntoCell(q, 0, QStringLiteral("收款人"), QStringLiteral("NEW"));
  ASSERT_TRUE(q->hasPendingEdits());
  // Another window, then back.
  auto *other = area->addSubWindow(new QWidget);
  other->show();
  area->setActiveSubWindow(other);
  area->setActiveSubWindow(querySub);
  QApplication::processEvents();
  EXPECT_EQ(q->gridModel()->cellText(0, q->gridModel()->columnOf(QStringLiteral("收款人"))),
            QStringLiteral("NEW"));
  ui.answer(MsgAnswer::Ok);
  q->execute(QStringLiteral("保存"));
  EXPECT_EQ(ui.messages().back().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(stored(1, QStringLiteral("收款人")).toString(), QStringLiteral("NEW"));

  // A save of nothing claims nothing.
  ui.clearRecords();
  q->execute(QStringLiteral("保存"));
  EXPECT_TRUE(ui.messages().empty());

  // Closing with an edit another user's change makes unsavable: told, and
  // the window stays with the edit.
  typeIntoCell(q, 1, QStringLiteral("收款人"), QStringLiteral("CHG"));
  ASSERT_TRUE(q->hasPendingEdits());
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE [票据查询_支票] SET 收款人='别人' WHERE ID=2")));
  ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  EXPECT_FALSE(querySub->close());
  EXPECT_EQ(ui.messages().back().text.left(5), QStringLiteral("保存失败："));
  EXPECT_TRUE(area->subWindowList().contains(querySub));
  EXPECT_TRUE(q->hasPendingEdits());
  EXPECT_EQ(stored(2, QStringLiteral("收款人")).toString(), QStringLiteral("别人"));
}

TEST_F(ClerkRoads, NoTransferIntoTheTableTheWindowLists) {
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->commandBars()->visibleItems(3).contains(QStringLiteral("数据转入查询表")));
  EXPECT_TRUE(q->commandBars()->visibleItems(3).contains(QStringLiteral("数据转入套打表")));
  q->execute(QStringLiteral("数据转入查询表"));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM [票据查询_支票]")).toInt(), 3);
}

TEST_F(ClerkRoads, AClickInAFrozenColumnPicksTheRowForTheStatusCommands) {
  setTemplate(QStringLiteral("冻结列"), 2);
  FrmBill_Query *q = openQuery(QStringLiteral("票据管理 - 支票"));
  ASSERT_NE(q, nullptr);
  auto *frozen = q->grid()->findChild<QTableView *>(QStringLiteral("frozenColumns"));
  ASSERT_NE(frozen, nullptr);
  const auto enabled = [&] {
    QStringList out;
    for (int p = 2; p <= 5; ++p)
      if (q->commandBars()->button(p)->isEnabled())
        out << q->commandBars()->button(p)->text();
    return out;
  };
  struct Case {
    int row;
    QStringList buttons;
  };
  // A blank bill, an issued one, a voided one: clicked on their 票据号码.
  const Case cases[] = {{0, {QStringLiteral("出票"), QStringLiteral("作废")}},
                        {1, {QStringLiteral("报销"), QStringLiteral("作废")}},
                        {2, {}},
                        {0, {QStringLiteral("出票"), QStringLiteral("作废")}}};
  for (const Case &c : cases) {
    const QModelIndex i = frozen->model()->index(q->grid()->shownRow(c.row), 1);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(i).center());
    QApplication::processEvents();
    EXPECT_EQ(enabled(), c.buttons) << c.row;
    EXPECT_EQ(q->recordset().position(), c.row);
  }
  // Stamping the picked bill writes the empty text into the other statuses.
  q->execute(QStringLiteral("出票"));
  ui.answer(MsgAnswer::Ok);
  q->execute(QStringLiteral("保存"));
  const auto rows = db().select(
      QStringLiteral("SELECT 出票, typeof(报销), 报销, typeof(作废) FROM [票据查询_支票] WHERE ID=1"));
  ASSERT_TRUE(rows && rows->size() == 1);
  EXPECT_EQ(rows->value(0, 0).toString(), QStringLiteral("√"));
  EXPECT_EQ(rows->value(0, 1).toString(), QStringLiteral("text"));
  EXPECT_EQ(rows->value(0, 2).toString(), QString());
  EXPECT_EQ(rows->value(0, 3).toString(), QStringLiteral("text"));
  // Revoking writes the empty text too.
  q->clickCell(1, 2);
  q->execute(QStringLiteral("反出票"));
  ui.answer(MsgAnswer::Ok);
  q->execute(QStringLiteral("保存"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT typeof(出票) FROM [票据查询_支票] WHERE ID=1")).toString(),
            QStringLiteral("text"));
}

// 预览 in a bill opened from the query window: the preview window runs
// modal; `during` acts in it, then it closes.
class PreviewRoads : public ClerkRoads {
protected:
  void SetUp() override {
    ClerkRoads::SetUp();
    ui.addPdfPrinter(QStringLiteral("Bills"), folder.file(QStringLiteral("bills.pdf")));
    PrinterScheme s = PrinterScheme::standard(QStringLiteral("Bills"));
    s.paperNumber = 9;
    ASSERT_TRUE(PrinterSchemes(db()).applyDefault(s));
  }
  void preview(bill::FrmBill_BillForm *b, std::function<void(FrmPreview &)> during) {
    bool ran = false;
    // The preview shows once the page is composed; it is looked for until then.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *p = qobject_cast<FrmPreview *>(QApplication::activeModalWidget());
      if (!p)
        return;
      poll.stop();
      during(*p);
      ran = true;
      p->execute(QStringLiteral("退出"));
      if (p->isVisible())
        p->reject();
    });
    poll.start();
    command(b, QStringLiteral("预览"));
    poll.stop();
    EXPECT_TRUE(ran);
  }
  // Where an element's text lands, and what it says, in the preview.
  std::optional<TextRecord> record(const QString &element) {
    for (const TextRecord &r : PreviewEngine::instance().texts())
      if (r.CtlName == element)
        return r;
    return std::nullopt;
  }
};

TEST_F(PreviewRoads, PositionsMovedInThePreviewAreWhereTheNextPreviewDraws) {
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 模板明细表 SET p左边距=5, p顶边距=5, p宽度=40, p高度=8 "
                                       "WHERE 控件名称='收款人'")));
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  bill::FrmBill_BillForm *b = billOfRow(q, 1);
  ASSERT_NE(b, nullptr);
  float firstX = 0;
  preview(b, [&](FrmPreview &p) {
    const auto r = record(QStringLiteral("收款人"));
    ASSERT_TRUE(r);
    firstX = r->X;
    p.execute(QStringLiteral("调整"));
    for (int i = 0; i < int(PreviewEngine::instance().texts().size()); ++i)
      if (PreviewEngine::instance().texts()[i].CtlName == QStringLiteral("收款人"))
        PreviewEngine::instance().SelTextIndex = i;
    for (int i = 0; i < 10; ++i)
      p.execute(QStringLiteral("向右"));
  });
  const double stored =
      db().scalar(QStringLiteral("SELECT p左边距 FROM 模板明细表 WHERE 控件名称='收款人'")).toDouble();
  ASSERT_GT(stored, 5.0);
  float secondX = 0;
  preview(b, [&](FrmPreview &) {
    const auto r = record(QStringLiteral("收款人"));
    ASSERT_TRUE(r);
    secondX = r->X;
  });
  EXPECT_NEAR(secondX - firstX, stored - 5.0, 0.01);
}

TEST_F(PreviewRoads, ADropDownWithAPromptShowsAndPrintsAValueAScriptWrites) {
  addElement(QStringLiteral("支票"), QStringLiteral("类别"), QStringLiteral("下拉框"), {10, 160, 100, 20},
             [](data::TemplateElement &e) {
               e.mt[11] = QStringLiteral("请选择");
               e.printLeft = 5;
               e.printTop = 20;
               e.printWidth = 40;
               e.printHeight = 8;
             });
  data::TemplateHeader h = *data::TemplateHeader::load(db(), QStringLiteral("支票"));
  h.code = QStringLiteral("Sub Form_Activate()\n My.Controls(\"类别_Name\").Value = \"现金\"\nEnd Sub");
  ASSERT_TRUE(h.save(db()));
  FrmBill_Query *q = openQuery(QStringLiteral("票据查询 - 支票"));
  ASSERT_NE(q, nullptr);
  bill::FrmBill_BillForm *b = billOfRow(q, 1);
  ASSERT_NE(b, nullptr);
  auto *kind = qobject_cast<SComboBox *>(b->element(QStringLiteral("类别")));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->Text(), QStringLiteral("现金"));
  preview(b, [&](FrmPreview &) {
    const auto r = record(QStringLiteral("类别"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, QStringLiteral("现金"));
  });
}

} // namespace
} // namespace tq::query
