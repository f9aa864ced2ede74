/*
 * Drives the cashier windows as a user would: the account editor, the item list dialog, the
 * journal entry window, and the windows opened by name through the shared Opener. Each test has
 * its own account set, and prompts are answered from a script, so every answer must be queued
 * before the step that asks. Most entry tests follow one path: add rows, click a cell, edit in the
 * control laid over it, then leave the cell so that the value reaches the entry's data. Tests
 * going through the Opener first register the windows, and those that need an account set open the
 * fixture's in the session.
 */
#include "cashier/cashier_windows.h"
#include "cashier/frm_cashier_accounts.h"
#include "cashier/frm_cashier_bank_reconciliation.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "cashier/frm_cashier_reconcile_dialogs.h"
#include "cashier/frm_common_item_lists.h"

#include "data/opener.h"
#include "data/session.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/text/combo_box.h"
#include "elements/text/dropdown_window.h"
#include "elements/text/stextbox.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/command_icons.h"
#include "print/preview/preview_engine.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tq::cashier {
namespace {

class CashierWindowsTest : public ::testing::Test {
protected:
  db::Database &db() { return fx.db(); }
  // Opens a journal entry window for 张三 and waits until it is in front.
  static void openInFront(FrmCashier_JournalEntry &window, const QString &caption, const QString &account) {
    // The first argument is the ID, empty for a new entry instead of a stored one.
    window.openFor(QString(), caption, account, QStringLiteral("张三"));
    window.show();
    window.activateWindow();
    // A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well. The wait matters because keys are sent to the focus widget, which
    // exists only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Looks the column up by its heading, so the tests do not depend on column order. Gives -1 if
  // there is no such column.
  static int columnOf(FrmCashier_JournalEntry &window, const QString &name) {
    for (int c = 0; c < window.entry().gridColumns().size(); ++c)
      if (window.entry().gridColumns().at(c).name == name)
        return c;
    return -1;
  }
  test::AccountSetFixture fx;
  test::ScriptedUi ui;
};

TEST_F(CashierWindowsTest, AccountEditorShowsTheOpeningItemsOfABankAccount) {
  // The account set starts in March 2017, so the items dated 20 February below count as open at
  // the start.
  db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间='2017年03月'"));
  db().exec(QStringLiteral(
      "INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 币别, 开户银行, 银行账号, "
      "日记账启用期初余额, 对账单启用期初余额, 启用日期) VALUES ('银行存款','1002','工行基本户',"
      "'人民币','工商银行','6222 0200 1234',1000,1150,'2017-03-01')"));
  const QString id = db().scalar(QStringLiteral("SELECT ID FROM 账户管理")).toString();
  // Three opening items: 300 and 100 that only the bank has recorded, and 50 that only the journal
  // has. Both sides then meet at 1,200: the journal's 1,000 + 300 - 100 and the statement's 1,150
  // + 50.
  for (const auto &[window, debit, credit] : {std::tuple{"银行对账单", QVariant(), QVariant(300.0)},
                                              std::tuple{"银行对账单", QVariant(100.0), QVariant()},
                                              std::tuple{"银行日记账", QVariant(50.0), QVariant()}})
    db().exec(QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 日期, 借方金额, 贷方金额) "
                             "VALUES (?, '1002', '2017-02-20', ?, ?)"),
              {QString::fromUtf8(window), debit, credit});

  FrmCashier_Accounts dialog(db(), id, QStringLiteral("银行存款"), QStringLiteral("修改账户"),
                             QStringLiteral("2017年05月"));
  dialog.show();
  QStringList shown;
  // Gathers the text of every edit field, so the check below asks only that a figure is shown, not
  // in which field.
  for (QLineEdit *e : dialog.findChildren<QLineEdit *>())
    shown << e->text();
  for (const char *v : {"300.00", "100.00", "1,200.00", "50.00", "0.00", "工行基本户"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(v))) << v;
  test::grabWidget(&dialog, QStringLiteral("cashier_account_editor"));
  dialog.accept();
  EXPECT_TRUE(dialog.ResultDlg);
  // The insert above left this column unset, so the 1,200 comes from accepting the dialog.
  EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT 对账单调整后余额 FROM 账户管理")).toDouble(), 1200);

  // An empty ID means a new account. For a cash account the fields that only a bank account has
  // are switched off.
  FrmCashier_Accounts cash(db(), QString(), QStringLiteral("现金"), QStringLiteral("新增账户"),
                           QStringLiteral("2017年05月"));
  cash.show();
  int disabled = 0;
  for (QLineEdit *e : cash.findChildren<QLineEdit *>())
    disabled += e->isEnabled() ? 0 : 1;
  EXPECT_EQ(disabled, 3); // bank, account number and statement opening
  test::grabWidget(&cash, QStringLiteral("cashier_account_editor_cash"));
}

TEST_F(CashierWindowsTest, ItemListDialogAndItsWhitelistedTable) {
  registerCashierWindows();
  // A caption naming any other table opens nothing.
  data::OpenRequest r =
      data::OpenRequest::byCaption(QStringLiteral("Frm公共_基础资料"), QStringLiteral("系统登录表"));
  EXPECT_FALSE(data::Opener::instance().open(r).has_value());

  FrmCommon_ItemLists dialog(db(), QStringLiteral("结算方式"), QStringLiteral("结算方式"));
  dialog.show();
  ASSERT_TRUE(dialog.isOpen());
  EXPECT_EQ(dialog.listBox()->count(), 12);
  EXPECT_FALSE(dialog.button(QStringLiteral("BtnUp"))->isEnabled());
  // Rows count from zero, so this is the third item. Moving it up must put it at index 1 and take
  // the selection along, so that a further click would move the same item.
  dialog.listBox()->setCurrentRow(2);
  EXPECT_TRUE(dialog.button(QStringLiteral("BtnUp"))->isEnabled());
  dialog.button(QStringLiteral("BtnUp"))->click();
  EXPECT_EQ(dialog.listBox()->item(1)->text(), QStringLiteral("转账支票"));
  EXPECT_EQ(dialog.listBox()->currentRow(), 1);
  // The picture buttons carry the program's own command pictures, no
  // caption, and a tip that says what they do.
  for (const auto &[name, command] :
       {std::pair{"BtnAdd", "新增"}, {"BtnDel", "删除"}, {"BtnModify", "修改"}}) {
    const QPushButton *b = dialog.button(QString::fromLatin1(name));
    const QString what = QString::fromUtf8(command);
    EXPECT_TRUE(b->text().isEmpty()) << name;
    EXPECT_EQ(b->toolTip(), what) << name;
    ASSERT_FALSE(commandIcon(what).isNull()) << name;
    // Equal cache keys mean that the button holds the very icon commandIcon hands out, not just
    // one that looks like it.
    EXPECT_EQ(b->icon().cacheKey(), commandIcon(what).cacheKey()) << name;
    EXPECT_GE(b->width(), b->sizeHint().width()) << name;
  }
  test::grabWidget(&dialog, QStringLiteral("cashier_item_lists"));
  // The moved item counts as a change, so leaving the dialog asks first. Cancel stays in the
  // dialog; No, further down, lets it close.
  ui.answer(MsgAnswer::Cancel);
  dialog.button(QStringLiteral("BtnCancel"))->click();
  EXPECT_TRUE(dialog.isVisible()); // Cancel at the prompt keeps the dialog
  ui.answer(MsgAnswer::No);
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 排序 FROM 结算方式 WHERE 项目名称='转账支票'")).toInt(), 2);
}

TEST_F(CashierWindowsTest, JournalEntryWindowPlacesEditorsOverCells) {
  // Fixes the day before any row is added, since a new row is dated today.
  ui.setToday(QDate(2017, 6, 5));
  FrmCashier_JournalEntry window(db());
  window.openFor(QString(), QStringLiteral("银行日记账录入"), QStringLiteral("1002"), QStringLiteral("张三"));
  window.show();
  test::grabWidget(&window, QStringLiteral("cashier_journal_entry_empty"));
  window.dispatch(QStringLiteral("新增"));
  window.dispatch(QStringLiteral("新增"));
  ASSERT_EQ(window.grid()->model()->rowCount(), 2);

  const auto col = [&](const QString &name) { return columnOf(window, name); };
  window.clickCell(0, col(QStringLiteral("摘要")));
  ASSERT_EQ(window.visibleEditor(), window.textEditor());
  const QRect cell = window.grid()->visualRect(window.grid()->model()->index(0, col(QStringLiteral("摘要"))));
  // The editor must cover the cell exactly, or the grid's own text would show beside it.
  EXPECT_EQ(window.textEditor()->size(), cell.size());
  window.textEditor()->setText(QStringLiteral("收货款"));
  window.clickCell(0, col(QStringLiteral("借方金额"))); // leaving the cell takes the text
  EXPECT_EQ(window.entry().value(0, JournalEntry::Summary).toString(), QStringLiteral("收货款"));
  // The amount is typed bare and taken on leaving the cell, here by a click into another row. The
  // grid then shows it with a separator and two decimals, 1,234.50.
  window.textEditor()->setText(QStringLiteral("1234.5"));
  window.clickCell(1, col(QStringLiteral("结算方式")));
  EXPECT_EQ(window.grid()->model()->index(0, col(QStringLiteral("借方金额"))).data().toString(),
            QStringLiteral("1,234.50"));
  EXPECT_NE(window.visibleEditor(), nullptr);
  test::grabWidget(&window, QStringLiteral("cashier_journal_entry"));
  window.clickCell(1, col(QStringLiteral("日期")));
  test::grabWidget(&window, QStringLiteral("cashier_journal_entry_date"));
  window.clickCell(1, col(QStringLiteral("序号")));
  EXPECT_EQ(window.visibleEditor(), nullptr); // whole rows, no editor

  // Closing with unsaved rows asks; a refused save keeps the window open.
  ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  // Yes answers the question whether to save, Ok the message that refuses it. Row 1 has its debit
  // of 1,234.50; row 2 has neither debit nor credit, so it is the one named.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("第2行的借方金额和贷方金额全为空！"));
  ui.answer(MsgAnswer::No);
  bool closed = false;
  // Set only after the refused close, so the flag can come only from the close that succeeds.
  window.onClosed = [&closed] { closed = true; };
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(closed);
}

// One list serves the 结算方式 and 凭证字 cells of every row: it opens at the
// cell's own value, lit and in view with the scroll bar's thumb there,
// whatever another row picked last; an empty cell opens at the top.
TEST_F(CashierWindowsTest, JournalEntryListsOpenAtTheCellsValue) {
  ui.setToday(QDate(2017, 6, 5));
  FrmCashier_JournalEntry window(db());
  ASSERT_NO_FATAL_FAILURE(openInFront(window, QStringLiteral("银行日记账录入"), QStringLiteral("1002")));
  window.dispatch(QStringLiteral("新增"));
  window.dispatch(QStringLiteral("新增"));
  const auto col = [&](const QString &name) { return columnOf(window, name); };
  // All rows share this one control, so whatever it remembers from one cell could show up in the
  // next.
  SComboBox *list = window.listEditor();
  const QString method = QStringLiteral("结算方式");
  const QString word = QStringLiteral("凭证字");
  const QStringList methods = window.entry().dropDownItems(method);
  const QStringList words = window.entry().dropDownItems(word);
  ASSERT_EQ(methods.size(), 12); // more than the list shows: it scrolls, 0 to 4
  ASSERT_EQ(words.size(), 4);
  // What an open list shows: the index of its top item and the lit row counted from there. Their
  // sum is the index of the lit item.
  struct Shown {
    int scroll, row;
  };
  // Opens the list as a user does: a click on the cell brings the editor there, a press on its
  // strip drops the list. The checks are EXPECT because ASSERT holds a bare return, which a lambda
  // returning a value cannot contain.
  const auto open = [&](int row, const QString &column) {
    window.clickCell(row, col(column));
    EXPECT_EQ(window.visibleEditor(), list);
    QTest::mousePress(list, Qt::LeftButton, {}, list->stripRect().topLeft() + QPoint(10, 10));
    EXPECT_TRUE(list->dropDownOpen());
    DropDownWindow *w = list->dropDownWindow();
    EXPECT_EQ(w->scrollBar()->value(), w->scrollPosition()); // the thumb shows where it is
    return Shown{w->scrollPosition(), w->highlightedRow()};
  };
  const auto pick = [&](int visibleRow) {
    // Aims at the middle of a visible row, below a margin of 2 pixels. With an item height of 16,
    // row 7 would be pressed at 2 + 112 + 8 = 122. The row is counted from the top of the view, so
    // it equals the item index only while the list is not scrolled.
    const int y = 2 + list->ItemHeight() * visibleRow + list->ItemHeight() / 2;
    QTest::mousePress(list->dropDownWindow(), Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_FALSE(list->dropDownOpen());
  };
  const auto close = [&] {
    // The press that opens the list also closes it. Nothing is picked, so the cell keeps its
    // value.
    QTest::mousePress(list, Qt::LeftButton, {}, list->stripRect().topLeft() + QPoint(10, 10));
    EXPECT_FALSE(list->dropDownOpen());
  };
  const auto expectShown = [](Shown shown, int scroll, int row) {
    EXPECT_EQ(shown.scroll, scroll);
    EXPECT_EQ(shown.row, row);
  };

  // An empty cell opens at the top, so visible row 7 is also item 7.
  expectShown(open(0, method), 0, 0);
  pick(7);
  EXPECT_EQ(window.entry().value(0, JournalEntry::Method).toString(), methods.at(7));
  expectShown(open(1, method), 0, 0); // empty: not at row 1's pick
  pick(2);
  EXPECT_EQ(window.entry().value(1, JournalEntry::Method).toString(), methods.at(2));
  // Item 7 cannot be brought to the top, because twelve items with eight in view scroll no further
  // than 4. It is therefore lit in row 7 - 4 = 3.
  expectShown(open(0, method), 4, 3); // near the end: scrolled to it, its row lit
  close();
  // Item 2 can be scrolled right to the top: position 2, row 0.
  expectShown(open(1, method), 2, 0); // on top
  close();

  // A short list lights the value's row.
  open(0, word);
  // Four items all fit, so this list does not scroll and the lit row is the item's own index.
  pick(3);
  open(1, word);
  pick(1);
  expectShown(open(0, word), 0, 3);
  close();
  expectShown(open(1, word), 0, 1);
  close();
  EXPECT_EQ(window.entry().value(0, JournalEntry::Word).toString(), words.at(3));
  // The picked values are unsaved, so closing asks; No drops them.
  ui.answer(MsgAnswer::No);
  window.close();
}

TEST_F(CashierWindowsTest, JournalEntryTakesTypedKeysOnceTheShownEditorIsClicked) {
  ui.setToday(QDate(2017, 6, 5));
  FrmCashier_JournalEntry window(db());
  ASSERT_NO_FATAL_FAILURE(openInFront(window, QStringLiteral("现金日记账录入"), QStringLiteral("1002")));
  window.dispatch(QStringLiteral("新增"));
  const auto col = [&](const QString &name) { return columnOf(window, name); };
  // Clicks through the grid's viewport with real mouse events instead of calling clickCell,
  // because where the focus ends up is what is tested here.
  const auto clickGrid = [&](const QString &name) {
    const QRect cell = window.grid()->visualRect(window.grid()->model()->index(0, col(name)));
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
  };
  // A click on a cell shows the editor there but leaves the focus in the
  // grid, which takes no key; a click on the editor lets the keys in.
  struct Case {
    const char *column;
    const char *typed;
    int field;
    QVariant stored;
  };
  // The typed text holds characters that the field must turn away. In the debit the letter and the
  // third decimal are dropped, so 12a3.456 becomes 123.45; in the number 7x8 becomes 78.
  const Case cases[] = {
      {"摘要", "abc 123", JournalEntry::Summary, QStringLiteral("abc 123")},
      {"借方金额", "12a3.456", JournalEntry::Debit, 123.45},
      {"凭证号", "7x8", JournalEntry::WordNo, 78},
  };
  for (const Case &c : cases) {
    const QString name = QString::fromUtf8(c.column);
    clickGrid(name);
    ASSERT_EQ(window.visibleEditor(), window.textEditor()) << c.column;
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(window.textEditor()->isAncestorOf(QApplication::focusWidget())) << c.column;
    // This 9 goes to whatever has the focus before the editor is clicked. It must be lost: if it
    // got through, the stored values below would contain it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    QTest::mouseClick(window.textEditor(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(window.textEditor()->isAncestorOf(QApplication::focusWidget())) << c.column;
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
    clickGrid(QStringLiteral("备注")); // leaving the cell takes the text
    // Compared as text, so the check does not depend on the number type the entry stores.
    EXPECT_EQ(window.entry().value(0, c.field).toString(), c.stored.toString()) << c.column;
  }
  EXPECT_EQ(window.grid()->model()->index(0, col(QStringLiteral("借方金额"))).data().toString(),
            QStringLiteral("123.45"));
  ui.answer(MsgAnswer::No);
  window.close();
}

// The date cell's editor shows the whole date, and a click into it and the
// arrow keys act at once, however the cell was reached: from another row,
// from 序号, on a new row, and with the click that lands on the editor just
// shown under the pointer being the second press of a double click.
TEST_F(CashierWindowsTest, JournalEntryDateEditorShowsTheDateAndTakesKeysAtOnce) {
  ui.setToday(QDate(2017, 6, 5));
  FrmCashier_JournalEntry window(db());
  ASSERT_NO_FATAL_FAILURE(openInFront(window, QStringLiteral("现金日记账录入"), QStringLiteral("1001")));
  const auto col = [&](const QString &name) { return columnOf(window, name); };
  const auto clickGrid = [&](int row, const QString &name) {
    const QRect cell = window.grid()->visualRect(window.grid()->model()->index(row, col(name)));
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
  };
  SDateBox *date = window.dateEditor();
  // Qt sends a widget that appeared under the pointer after the first press
  // only the double click of the second.
  const auto clickEditor = [&](bool secondOfDouble) {
    // The mouse events go to the date box's inner surface, not to the box itself.
    QWidget *surface = date->surface();
    // A third of the way in keeps the click on the date text, clear of the drop button at the
    // right.
    const QPoint at(surface->width() / 3, surface->height() / 2);
    if (secondOfDouble) {
      // The event is built by hand because QTest::mouseDClick would send a first press and release
      // as well, and it is their absence that is being tested.
      QMouseEvent dbl(QEvent::MouseButtonDblClick, at, surface->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
      QApplication::sendEvent(surface, &dbl);
      QMouseEvent up(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                     {});
      QApplication::sendEvent(surface, &up);
    } else {
      QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    }
  };
  // Asks for the focus widget at the moment of the key, so the key reaches the date only if the
  // click before it really put the focus there.
  const auto leftKey = [] {
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Left);
  };
  const auto dateOf = [&](int row) { return window.entry().value(row, JournalEntry::Date).toDate(); };

  window.dispatch(QStringLiteral("新增"));
  window.dispatch(QStringLiteral("新增"));
  // First way in: from another row. The new rows are dated 5 June and Left takes off one day,
  // which makes 4 June.
  clickGrid(0, QStringLiteral("摘要"));
  clickGrid(1, QStringLiteral("日期"));
  ASSERT_EQ(window.visibleEditor(), date);
  // The day is not hidden under the drop button.
  EXPECT_GE(date->dropButtonRect().x(), date->fontMetrics().horizontalAdvance(QStringLiteral("2017-06-05")));
  test::grabWidget(&window, QStringLiteral("cashier_journal_date_editor"));
  clickEditor(true);
  leftKey();
  EXPECT_EQ(dateOf(1), QDate(2017, 6, 4));

  // Second way in: from 序号 in the same row, a cell that shows no editor, so the date editor has to
  // appear afresh.
  clickGrid(0, QStringLiteral("序号"));
  clickGrid(0, QStringLiteral("日期"));
  ASSERT_EQ(window.visibleEditor(), date);
  clickEditor(false);
  leftKey();
  EXPECT_EQ(dateOf(0), QDate(2017, 6, 4));

  // Third way in: straight onto a row just added. Two Left keys take it from 5 June to 3 June, so
  // the second one must act as well as the first.
  window.dispatch(QStringLiteral("新增"));
  clickGrid(2, QStringLiteral("日期"));
  ASSERT_EQ(window.visibleEditor(), date);
  clickEditor(true);
  leftKey();
  leftKey();
  EXPECT_EQ(dateOf(2), QDate(2017, 6, 3));
  ui.answer(MsgAnswer::No);
  window.close();
}

// Up and Down in the date editor move to the row above or below, right
// after a click into the editor as after a day key, and the editor there
// takes the keys at once.
TEST_F(CashierWindowsTest, JournalEntryDateEditorMovesRowsWithUpAndDown) {
  ui.setToday(QDate(2017, 6, 5));
  FrmCashier_JournalEntry window(db());
  ASSERT_NO_FATAL_FAILURE(openInFront(window, QStringLiteral("现金日记账录入"), QStringLiteral("1001")));
  for (int i = 0; i < 3; ++i)
    window.dispatch(QStringLiteral("新增"));
  const int dateColumn = columnOf(window, QStringLiteral("日期"));
  // Clicks 摘要 in row 0 and then the date in row 1, so the editor starts in the middle row with one
  // row free above and one below.
  for (const auto &[row, column] :
       {std::pair{0, columnOf(window, QStringLiteral("摘要"))}, std::pair{1, dateColumn}}) {
    const QRect cell = window.grid()->visualRect(window.grid()->model()->index(row, column));
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
  }
  SDateBox *date = window.dateEditor();
  ASSERT_EQ(window.visibleEditor(), date);
  QWidget *surface = date->surface();
  QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() / 3, surface->height() / 2));
  const auto key = [](Qt::Key k) {
    // Looked up anew for every key, since the editor has to hold the focus again after each move.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, k);
    // Lets pending events run, so the move is finished before the checks and the next key.
    QApplication::processEvents();
  };
  const auto dateOf = [&](int row) { return window.entry().value(row, JournalEntry::Date).toDate(); };
  // From row 1 to row 2, with the same editor now over the new cell.
  key(Qt::Key_Down);
  EXPECT_EQ(window.grid()->currentIndex().row(), 2);
  EXPECT_EQ(window.visibleEditor(), date);
  key(Qt::Key_Left);
  EXPECT_EQ(dateOf(2), QDate(2017, 6, 4));
  // Twice, from row 2 through row 1 to row 0.
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(window.grid()->currentIndex().row(), 0);
  key(Qt::Key_Right);
  EXPECT_EQ(dateOf(0), QDate(2017, 6, 6));
  // Row 1 was only passed through and must keep its 5 June, so Up and Down must not change a date.
  EXPECT_EQ(dateOf(1), QDate(2017, 6, 5));
  ui.answer(MsgAnswer::No);
  window.close();
}

TEST_F(CashierWindowsTest, TheBookOpensTheSharedEntryWindowAndHearsItClose) {
  // The request below carries no database, so the session is opened on the fixture's account set
  // first, and closed again at the end.
  ASSERT_TRUE(data::Session::current().openAccountSet(fx.path()));
  registerCashierWindows();
  int closed = 0;
  data::OpenRequest r;
  r.window = QStringLiteral("Frm出纳管理_数据录入");
  r.caption = QStringLiteral("银行对账单录入");
  // Besides the ID and the account, the request carries a hook that the window calls when it
  // closes, here one that counts.
  r.arguments = {
      {QStringLiteral("ID"), QString()},
      {QStringLiteral("MyAcc"), QStringLiteral("1002")},
      {QStringLiteral("AddTable"), QVariant::fromValue(JournalClosedHook{[&closed] { ++closed; }})}};
  data::Opener::instance().open(r);
  // Only the caption changes; the same account and hook are handed over again.
  r.caption = QStringLiteral("现金日记账录入");
  data::Opener::instance().open(r);
  // The request names no parent, so the window is looked for among the top-level ones.
  QList<FrmCashier_JournalEntry *> windows;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *j = qobject_cast<FrmCashier_JournalEntry *>(w))
      windows << j;
  // The second request must reuse the window of the first and only retitle it.
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows.first()->windowTitle(), QStringLiteral("现金日记账录入"));
  // No row was added, so it closes without a question and no answer is queued.
  EXPECT_TRUE(windows.first()->close());
  // The hook was handed over twice, but one close must call it once.
  EXPECT_EQ(closed, 1);
  delete windows.first();
  data::Session::current().closeAccountSet();
}

// Opened from the main window, the entry window is a window of its
// workspace, maximised in it like the bill and query windows, and comes back
// there when opened again after closing.
TEST_F(CashierWindowsTest, TheEntryWindowOpensInTheMainWindowsWorkspace) {
  ASSERT_TRUE(data::Session::current().openAccountSet(fx.path()));
  registerCashierWindows();
  QMainWindow main;
  // The request's parent is this main window; the workspace inside it is where the entry window is
  // expected to land.
  auto *area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(1024, 700);
  main.show();
  // The main page, maximised, under it.
  QMdiSubWindow *page = area->addSubWindow(new QWidget);
  page->showMaximized();
  data::OpenRequest r;
  r.window = QStringLiteral("Frm出纳管理_数据录入");
  r.caption = QStringLiteral("现金日记账录入");
  r.arguments = {{QStringLiteral("ID"), QString()}, {QStringLiteral("MyAcc"), QStringLiteral("1001")}};
  r.parent = &main;
  // The second round opens the same window after a close, which must look just like the first
  // time.
  for (int round = 0; round < 2; ++round) {
    data::Opener::instance().open(r);
    // The page and the entry window. A count of two in both rounds means that closing and
    // reopening leaves no extra frame behind.
    ASSERT_EQ(area->subWindowList().size(), 2) << round;
    // subWindowList gives the windows in order of creation by default, so the last one is the
    // entry window and not the page.
    QMdiSubWindow *sub = area->subWindowList().last();
    auto *entry = qobject_cast<FrmCashier_JournalEntry *>(sub->widget());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(area->activeSubWindow(), sub);
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry())) << round;
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("现金日记账录入"));
    // Closed by its frame, then by its own 退出: the frame goes with it.
    if (round == 0)
      EXPECT_TRUE(sub->close());
    else
      entry->dispatch(QStringLiteral("退出"));
    EXPECT_FALSE(sub->isVisible()) << round;
    // With the entry window gone the page under it must be active again, and still maximised.
    EXPECT_EQ(area->activeSubWindow(), page) << round;
    EXPECT_TRUE(page->isMaximized()) << round;
  }
  data::Session::current().closeAccountSet();
}

TEST_F(CashierWindowsTest, ImportAndPrintingGoThroughTheirDialogs) {
  ui.setToday(QDate(2017, 6, 5));
  data::Opener &opener = data::Opener::instance();
  QStringList targets;
  // The import dialog writes the sheet's rows through the sink it is handed.
  opener.registerWindow(
      QStringLiteral("Frm公共_导入"), [&targets](const data::OpenRequest &r) -> data::OpenAnswer {
        // Stands in for the import dialog: it notes the columns offered as targets and passes one
        // row to the sink, as if read from row 2 of a sheet.
        targets = r.arguments.value(QStringLiteral("Targets")).toStringList();
        const auto sink = r.arguments.value(QStringLiteral("Import")).value<JournalImportSink>();
        ImportRow row;
        row.sheetRow = 2;
        row.values = {{QStringLiteral("日期"), QStringLiteral("2017-07-01")},
                      {QStringLiteral("贷方金额"), QStringLiteral("80")}};
        // The sink's own success flag is the dialog's answer; the entry window reports success on
        // it.
        return QVariant(sink.import(false, {row}).done);
      });
  QStringList printed;
  bool nowPrint = false;
  opener.registerWindow(QStringLiteral("FrmPreview"), [&](const data::OpenRequest &r) -> data::OpenAnswer {
    // The preview engine travels as an address inside a number, since the arguments are variants.
    // It is read only during this call, and the cell texts are copied out for the checks below.
    const auto *engine = reinterpret_cast<const PreviewEngine *>(
        r.arguments.value(QStringLiteral("Engine")).value<quintptr>());
    nowPrint = r.arguments.value(QStringLiteral("NowPrint")).toBool();
    for (const CellRecord &c : engine->cells())
      printed << c.Text;
    return std::nullopt;
  });

  FrmCashier_JournalEntry window(db());
  window.openFor(QString(), QStringLiteral("现金日记账录入"), QStringLiteral("1001"), QStringLiteral("张三"));
  // The entry has no rows yet, so printing only shows a message and does not reach the preview.
  ui.answer(MsgAnswer::Ok);
  window.dispatch(QStringLiteral("打印"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("没发现可打印的内容！"));

  ui.answer(MsgAnswer::Ok);
  window.dispatch(QStringLiteral("导入"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("导入数据成功！"));
  EXPECT_EQ(targets.first(), QStringLiteral("日期")); // the empty grid offers its columns after the first
  ASSERT_EQ(window.grid()->model()->rowCount(), 1);
  // Imported rows count as unsaved changes, which is why closing at the end asks and needs an
  // answer.
  EXPECT_TRUE(window.entry().modified());

  // Now there is one row, and the imported 80 must come out on paper as the grid shows it, with
  // two decimals.
  window.dispatch(QStringLiteral("打印"));
  EXPECT_TRUE(nowPrint);
  EXPECT_TRUE(printed.contains(QStringLiteral("80.00")));
  EXPECT_TRUE(printed.contains(QStringLiteral("2017-07-01")));
  ui.answer(MsgAnswer::No);
  window.close();
}

TEST_F(CashierWindowsTest, MainPageNamesOpenReconciliationCashCountAndClosing) {
  ASSERT_TRUE(data::Session::current().openAccountSet(fx.path()));
  registerCashierWindows();
  // These names are plain strings at the place that opens the windows, so a changed spelling shows
  // up only when one is looked up, as here.
  for (const char *name :
       {"Frm出纳管理_现金盘点", "Frm出纳管理_对账过滤", "Frm出纳管理_银行对账", "Frm出纳管理_出纳结账"})
    EXPECT_TRUE(data::Opener::instance().isRegistered(QString::fromUtf8(name))) << name;
  // One enabled bank account, so the filter has something to choose. It is written through the
  // session's database, the one open for the windows.
  data::Session::current().db().exec(
      QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 日记账启用期初余额, "
                     "对账单启用期初余额, 启用日期, 启用) "
                     "VALUES ('银行存款', '1002', '基本户', 0, 0, '2017-01-01', '√')"));
  // The filter answers OK; the window then opens on its account.
  QTimer::singleShot(0, [] {
    // openDialog does not return while the filter is up, so the test acts from a zero timer, which
    // fires inside the dialog's own event loop. The filter is accepted only if confirm takes its
    // values.
    if (auto *f = qobject_cast<FrmCashier_ReconcileFilter *>(QApplication::activeModalWidget()))
      if (f->confirm())
        f->accept();
  });
  EXPECT_TRUE(data::Opener::instance().openDialog(QStringLiteral("Frm出纳管理_对账过滤"))->toBool());
  // No account is passed on here; the window has to take over what the filter has just settled, as
  // the checks on its params show.
  data::Opener::instance().openDialog(QStringLiteral("Frm出纳管理_银行对账"));
  FrmCashier_BankReconciliation *w = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *r = qobject_cast<FrmCashier_BankReconciliation *>(top))
      w = r;
  ASSERT_TRUE(w);
  EXPECT_EQ(w->params().MyAcc, QStringLiteral("1002"));
  EXPECT_EQ(w->params().c1, QStringLiteral("TRUE"));
  w->close(); // deletes itself
  // No event loop is running that would carry out the deferred deletion, so it is forced here,
  // while the fixture still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace tq::cashier
