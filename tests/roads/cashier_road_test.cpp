// The cashier's day: a cash account, a journal entry of two rows, the cash
// book with its running balance, its preview, and the period closed.
#include "app/mdi_frm.h"
#include "cashier/frm_cashier_account_books.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "platform/controls/sheet_view.h"
#include "print/preview/frm_preview.h"
#include "roads/road_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace tq::test {
namespace {

// The field a label names in a dialog's grid of labels and fields.
QWidget *fieldOf(QWidget *dialog, const QString &label) {
  // The search covers nested children and takes labels by their exact text, full-width colon
  // included. A matching label that leads nowhere is passed over, so a later one with the same
  // text can still answer. The result is null when none does, and also when the neighbouring cell
  // holds a layout instead of a widget.
  for (QLabel *l : dialog->findChildren<QLabel *>()) {
    if (l->text() != label)
      continue;
    // A buddy set on the label wins over its place in the grid.
    if (l->buddy())
      return l->buddy();
    // A nested layout is not a widget, so the label's parent may be laid out by something else
    // while the label sits in a grid further down. The parent's own layout is the first guess, and
    // a grid found to hold the label replaces it.
    auto *grid = qobject_cast<QGridLayout *>(l->parentWidget()->layout());
    for (QGridLayout *g : l->parentWidget()->findChildren<QGridLayout *>())
      if (g->indexOf(l) >= 0)
        grid = g;
    if (!grid || grid->indexOf(l) < 0)
      continue;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(l), &row, &column, &rows, &columns);
    // The field is expected directly right of a label one column wide: a label at row 2, column 0
    // names what stands at row 2, column 1.
    if (QLayoutItem *item = grid->itemAtPosition(row, column + 1))
      return item->widget();
  }
  return nullptr;
}

class RoadCashier : public RoadTest {
protected:
  // 新增 in the account list: the editor's name, code and journal opening
  // balance typed, 确  定 clicked; true when no dialog is left waiting.
  bool newAccount(cashier::FrmCashier_AccountBooks *accounts, const QString &name, const QString &code,
                  const QString &opening) {
    // The act is queued before 新增 is clicked, because a modal dialog holds up the code that opened
    // it and typing placed after the click would come too late.
    atNextModal([&](QWidget *dialog) {
      typeInto(fieldOf(dialog, QStringLiteral("账户名称：")), name);
      typeInto(fieldOf(dialog, QStringLiteral("账户代码：")), code);
      QWidget *field = nullptr;
      // The field is looked up from the label's own parent, not from the whole dialog, and the
      // first label that gives one is kept.
      for (QLabel *l : dialog->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("启用期初余额：") && !field)
          field = fieldOf(l->parentWidget(), l->text());
      // An ASSERT in a lambda leaves the lambda alone. The failure is recorded, but 确  定 is then
      // not clicked and the test itself runs on, which is why callers look at the returned value
      // too.
      ASSERT_NE(field, nullptr);
      typeInto(field, opening);
      QTest::mouseClick(buttonIn(dialog, QStringLiteral("确  定")), Qt::LeftButton);
    });
    QTest::mouseClick(buttonIn(accounts, QStringLiteral("新增")), Qt::LeftButton);
    // This has to be an EXPECT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
    return pendingModalActs() == 0;
  }
};

int columnNamed(cashier::FrmCashier_JournalEntry *entry, const QString &name) {
  // The position in gridColumns() is used by typeCell as the column of the grid's model, so the
  // two must stay in the same order. An unknown name gives -1.
  for (int c = 0; c < entry->entry().gridColumns().size(); ++c)
    if (entry->entry().gridColumns().at(c).name == name)
      return c;
  return -1;
}

// The current period of the account set: its year and month.
QDate currentMonth(const QString &period) {
  // The text 2024年03月 gives 1 March 2024. Any other shape gives an invalid date, and so does a
  // month such as 13, which fits the pattern but not the calendar; callers check isValid() before
  // counting from it.
  const QRegularExpressionMatch ym =
      QRegularExpression(QStringLiteral("^(\\d{4})年(\\d{2})月$")).match(period);
  return ym.hasMatch() ? QDate(ym.captured(1).toInt(), ym.captured(2).toInt(), 1) : QDate();
}

// A cash account in use since the account set's start, for the roads that
// begin in its book.
class RoadCashBook : public RoadTest {
protected:
  void SetUp() override {
    // The base fixture comes first, since the query and ui_ just below are already used on top of
    // it.
    RoadTest::SetUp();
    const QDate month = currentMonth(scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString());
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so no road starts without
    // its account.
    ASSERT_TRUE(month.isValid());
    // The first of the month plus four days is the 5th, which lies inside the current period
    // whichever month the account set holds.
    ui_->setToday(month.addDays(4));
    // The account is written straight into the table, already marked 启用 and with zero openings, so
    // these roads need neither the account editor nor the 启用 command.
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 日记账启用期初余额, "
                            "对账单启用期初余额, 启用日期, 启用) VALUES ('现金', '1001', '备用金', 0, 0, "
                            "?, '√')"),
             {month.toString(Qt::ISODate)}));
  }

  // Logs in and opens the cash book of 备用金 through its filter.
  cashier::FrmCashier_AccountBooks *openCashBook() {
    if (!logIn())
      return nullptr;
    showPage(2);
    // The filter's button is sought with two spaces in its caption first, then without. The
    // filter's other fields are left as they come up, so the book opens for the account it
    // proposes.
    atNextModal([&](QWidget *filter) {
      QAbstractButton *ok = buttonIn(filter, QStringLiteral("确  定"));
      if (!ok)
        ok = buttonIn(filter, QStringLiteral("确定"));
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    clickPageIcon(QStringLiteral("现金日记账"),
                  [&] { return dialogsAnswered() && inFront<cashier::FrmCashier_AccountBooks>(); });
    // The cast gives null when some other window is in front, and the tests assert on that.
    return qobject_cast<cashier::FrmCashier_AccountBooks *>(frontWindow());
  }

  // 新增 in the book: the entry window in front, with one new row.
  cashier::FrmCashier_JournalEntry *newEntryRow(cashier::FrmCashier_AccountBooks *book) {
    QTest::mouseClick(buttonIn(book, QStringLiteral("新增")), Qt::LeftButton);
    if (!settle([&] { return inFront<cashier::FrmCashier_JournalEntry>(); }))
      return nullptr;
    auto *entry = qobject_cast<cashier::FrmCashier_JournalEntry *>(frontWindow());
    // The count is taken after the window has come to the front, so the wait below is for a row
    // added by this click and holds even if the window already has rows. The two 新增 buttons
    // differ: the book's opens the window, the window's adds the row.
    const int before = entry->grid()->model()->rowCount();
    QTest::mouseClick(buttonIn(entry, QStringLiteral("新增")), Qt::LeftButton);
    return settle([&] { return entry->grid()->model()->rowCount() > before; }) ? entry : nullptr;
  }
};

// 否 at 退出 throws the typed rows away: the window is closed, so nothing asks
// about them again; a 取消 from an open window stops the program's end.
TEST_F(RoadCashBook, AnEntryDiscardedAtExitIsGoneAndACancelStopsTheEnd) {
  step(QStringLiteral("新增 a row in the cash journal's entry window, 退出, 否"));
  auto *book = openCashBook();
  ASSERT_NE(book, nullptr);
  auto *entry = newEntryRow(book);
  ASSERT_NE(entry, nullptr);
  // Clearing the records first lets the comparison below cover the questions of this exit alone.
  // The answer must be queued before the click that raises the question.
  ui_->clearRecords();
  ui_->answer(MsgAnswer::No);
  QTest::mouseClick(buttonIn(entry, QStringLiteral("退出")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return frontWindow() == book; }));
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "是否保存对数据的更改？");
  // The window is read after it has left the front, so these checks rely on the object outliving
  // its closing. Flag, entry rows and grid rows must all be empty, or the main window would have
  // something left to ask about.
  EXPECT_FALSE(entry->entry().modified());
  EXPECT_EQ(entry->entry().rowCount(), 0);
  EXPECT_EQ(entry->grid()->model()->rowCount(), 0);

  step(QStringLiteral("文件→退出 asks only whether to end the program"));
  ui_->clearRecords();
  ui_->answer(MsgAnswer::Cancel);
  // close() returns false when the close event is refused. The single expected text also proves
  // that no question about saving came before this one.
  EXPECT_FALSE(mainWindow().close());
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "确定退出TalvorQuorvex吗？");
  EXPECT_TRUE(mainWindow().isVisible());

  step(QStringLiteral("a row typed again: 取消 at the question keeps the program and the row"));
  // The same helper goes through the book again. The final count of 1 then shows that the row
  // discarded earlier has not come back beside the new one.
  entry = newEntryRow(book);
  ASSERT_NE(entry, nullptr);
  ui_->clearRecords();
  // One 取消 is enough: it answers the question about saving, and the list of texts shows that the
  // question about ending the program is not reached.
  ui_->answer(MsgAnswer::Cancel);
  EXPECT_FALSE(mainWindow().close());
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "是否保存对数据的更改？");
  EXPECT_TRUE(mainWindow().isVisible());
  EXPECT_TRUE(entry->isVisible());
  EXPECT_TRUE(entry->entry().modified());
  EXPECT_EQ(entry->grid()->model()->rowCount(), 1);
}

TEST_F(RoadCashier, AJournalEntryReachesTheCashBookAndThePeriodCloses) {
  // A day inside the account set's current period.
  const QString period = scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString();
  const QRegularExpressionMatch ym =
      QRegularExpression(QStringLiteral("^(\\d{4})年(\\d{2})月$")).match(period);
  ASSERT_TRUE(ym.hasMatch()) << period.toStdString();
  // The 5th of the current period becomes today, so 2024年03月 would give 5 March 2024.
  ui_->setToday(QDate(ym.captured(1).toInt(), ym.captured(2).toInt(), 5));
  step(QStringLiteral("log in, the cashier page"));
  ASSERT_TRUE(logIn());
  showPage(2);

  step(QStringLiteral("账户管理: 新增 a cash account 1001 备用金 with 1000.00 at the start"));
  clickTask(QStringLiteral("账户管理"), [&] { return inFront<cashier::FrmCashier_AccountBooks>(); });
  auto *accounts = qobject_cast<cashier::FrmCashier_AccountBooks *>(frontWindow());
  ASSERT_NE(accounts, nullptr);
  EXPECT_TRUE(newAccount(accounts, QStringLiteral("备用金"), QStringLiteral("1001"), QStringLiteral("1000")));
  // SQLite writes a real number joined into text with its decimal point, so the typed 1000 reads
  // back as 1000.0. The category 现金 was not typed in the dialog; it is what the editor stored by
  // itself.
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 账户名称 || '|' || 账户类别 || '|' || 日记账启用期初余额 FROM 账户管理 "
                            "WHERE 账户代码 = '1001'"))
          .toString()
          .toStdString(),
      "备用金|现金|1000.0");

  step(QStringLiteral("the new account's row clicked, 启用"));
  {
    SheetView *grid = accounts->grid();
    ASSERT_GE(grid->model()->rowCount(), 1);
    // visualRect() speaks in viewport coordinates, so the click goes to the viewport and not to
    // the grid around it. The row must be current before 启用 is clicked.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    ui_->answer(MsgAnswer::Ok);
    QTest::mouseClick(buttonIn(accounts, QStringLiteral("启用")), Qt::LeftButton);
    EXPECT_TRUE(settle([&] { return !ui_->messages().empty(); })); // the command tells how it went
  }
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 启用 FROM 账户管理 WHERE 账户代码 = '1001'")).toString().toStdString(),
      "√");
  EXPECT_EQ(ui_->lastMessage().text.toStdString(), "启用成功！");
  ui_->clearRecords();

  step(QStringLiteral("现金日记账: the filter's 确定 for 备用金, the book in front"));
  atNextModal([&](QWidget *filter) {
    // The filter should already propose the new account, so the act only checks the choice and
    // does not make it. The text is tested with contains, as the box may show more than the name.
    auto *account = qobject_cast<QComboBox *>(fieldOf(filter, QStringLiteral("账户：")));
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->currentText().contains(QStringLiteral("备用金")))
        << account->currentText().toStdString();
    QAbstractButton *ok = buttonIn(filter, QStringLiteral("确  定"));
    if (!ok)
      ok = buttonIn(filter, QStringLiteral("确定"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  // The account list is still open and is of the same class as the book, so inFront alone could be
  // true before the filter was even answered. dialogsAnswered() closes that gap, and the window
  // title checked below tells the two apart.
  clickPageIcon(QStringLiteral("现金日记账"),
                [&] { return dialogsAnswered() && inFront<cashier::FrmCashier_AccountBooks>(); });
  EXPECT_EQ(pendingModalActs(), 0);
  auto *book = qobject_cast<cashier::FrmCashier_AccountBooks *>(frontWindow());
  ASSERT_NE(book, nullptr) << (frontWindow() ? frontWindow()->metaObject()->className() : "none") << " "
                           << (frontWindow() ? frontWindow()->windowTitle().toStdString() : "");
  EXPECT_EQ(book->windowTitle().toStdString(), "现金日记账");

  step(QStringLiteral("新增 in the book: the entry window, two rows typed, 保存, 退出"));
  QTest::mouseClick(buttonIn(book, QStringLiteral("新增")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return inFront<cashier::FrmCashier_JournalEntry>(); }));
  auto *entry = qobject_cast<cashier::FrmCashier_JournalEntry *>(frontWindow());
  ASSERT_NE(entry, nullptr);
  // Cells are addressed by column name, so a moved column does not break the road. The click opens
  // the cell's editor and the text goes into that widget; without a visible editor the cell is
  // reported by its column name.
  const auto typeCell = [&](int row, const QString &column, const QString &text) {
    const int c = columnNamed(entry, column);
    ASSERT_GE(c, 0) << column.toStdString();
    const QRect cell = entry->grid()->visualRect(entry->grid()->model()->index(row, c));
    QTest::mouseClick(entry->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget *editor = entry->visibleEditor();
    ASSERT_NE(editor, nullptr) << column.toStdString();
    typeInto(editor, text);
  };
  struct Row {
    const char *summary, *column, *amount;
  };
  // One receipt and one payment, so that each money column is filled once and left empty once.
  const Row rows[] = {{"Sales", "借方金额", "500"}, {"Postage", "贷方金额", "120.5"}};
  for (int r = 0; r < 2; ++r) {
    // Each pass waits for its own row to appear, since typeCell(r, ...) clicks into row r and
    // needs it to exist.
    const int rowsBefore = entry->grid()->model()->rowCount();
    QTest::mouseClick(buttonIn(entry, QStringLiteral("新增")), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return entry->grid()->model()->rowCount() > rowsBefore; })) << "no row added";
    typeCell(r, QStringLiteral("摘要"), QString::fromUtf8(rows[r].summary));
    typeCell(r, QString::fromUtf8(rows[r].column), QString::fromUtf8(rows[r].amount));
  }
  // The loop ends with the editor in row 1's 贷方金额. Going to another cell moves the editor off that
  // amount before 保存 is clicked, and the empty text leaves no remark.
  typeCell(0, QStringLiteral("备注"), QString());
  ui_->answer(MsgAnswer::Ok);
  const size_t toldBefore = ui_->messages().size();
  QTest::mouseClick(buttonIn(entry, QStringLiteral("保存")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return ui_->messages().size() > toldBefore; })); // 保存成功
  // IFNULL is needed because joining NULL to text gives NULL, and group_concat would then drop the
  // whole row. With it the empty side shows as nothing, as in Sales:500.0: with its bare colon at
  // the end. The inner ORDER BY fixes the order of typing.
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(摘要 || ':' || IFNULL(借方金额, '') || ':' || "
                                  "IFNULL(贷方金额, ''), '|') FROM (SELECT * FROM 出纳凭证 WHERE 账户代码 = "
                                  "'1001' ORDER BY ID)"))
                .toString()
                .toStdString(),
            "Sales:500.0:|Postage::120.5");
  QTest::mouseClick(buttonIn(entry, QStringLiteral("退出")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return frontWindow() == book; }));
  EXPECT_EQ(frontWindow(), book);

  step(QStringLiteral("the cash book lists both rows with the running balance"));
  // The columns are found by their headings, then each row becomes summary=balance, so a wrong
  // order and a wrong balance both show in one string.
  const auto bookRows = [&] {
    QStringList out;
    QAbstractItemModel *m = book->grid()->model();
    int summary = -1, balance = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
      const QString h = m->headerData(c, Qt::Horizontal).toString();
      if (h == QStringLiteral("摘要"))
        summary = c;
      if (h == QStringLiteral("余额"))
        balance = c;
    }
    for (int r = 0; r < m->rowCount(); ++r)
      out << m->index(r, summary).data().toString() + QLatin1Char('=') +
                 m->index(r, balance).data().toString();
    return out.join(QLatin1Char('|')).toStdString();
  };
  // The opening 1,000.00 less 120.50 is 879.50, and plus 500.00 is 1,379.50. Postage stands before
  // Sales although it was typed second, so the balances follow the book's order and not the order
  // of entry. Lines before and after this stretch are allowed.
  const std::string shown = bookRows();
  // Rows of a day in the book's order, each with the balance after it.
  EXPECT_NE(shown.find("年初余额=1,000.00|Postage=879.50|Sales=1,379.50|本日合计=1,379.50"),
            std::string::npos)
      << shown;

  step(QStringLiteral("预览 of the book shows its rows"));
  atNextModal([&](QWidget *w) {
    auto *preview = qobject_cast<FrmPreview *>(w);
    ASSERT_NE(preview, nullptr) << w->metaObject()->className();
    QStringList texts;
    for (const CellRecord &c : preview->controller().engine().cells())
      texts << c.Text;
    // contains() on a string list compares whole texts, so 879.50 must be the full content of some
    // cell and not a part of a longer one.
    for (const char *want : {"Sales", "Postage", "879.50", "1,379.50"})
      EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want << " in " << texts.join('|').toStdString();
    QTest::mouseClick(buttonIn(preview, QStringLiteral("退出")), Qt::LeftButton);
  });
  QTest::mouseClick(buttonIn(book, QStringLiteral("预览")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  EXPECT_EQ(pendingModalActs(), 0);

  step(QStringLiteral("全部审核, 全部过账, then 出纳结账: 开  始 closes the period"));
  ui_->clearRecords();
  // Each round pairs a menu command with the column it marks. 审核 goes first and 过账 second, and
  // both must be done before the closing further down.
  for (auto [all, mark] : {std::pair{"全部审核", "审核"}, std::pair{"全部过账", "过账"}}) {
    QAction *item = nullptr;
    for (QMenu *menu : book->findChildren<QMenu *>())
      for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8(all))
          item = a;
    ASSERT_NE(item, nullptr) << all;
    item->trigger();
    // A column name cannot be a bound parameter, so it is put into the text. A NULL mark is not
    // counted either, because NULL <> '' is not true; the count reaches 2 only when both rows are
    // marked.
    const QString marked =
        QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE 账户代码 = '1001' AND %1 <> ''")
            .arg(QString::fromUtf8(mark));
    EXPECT_TRUE(settle([&] { return scalar(marked).toInt() == 2; })) << all;
  }
  // Both commands are expected to work without a word, which also means the two messages awaited
  // below belong to the closing.
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();
  EXPECT_EQ(scalar(QStringLiteral(
                       "SELECT COUNT(*) FROM 出纳凭证 WHERE 账户代码 = '1001' AND 审核 <> '' AND 过账 <> ''"))
                .toInt(),
            2);
  // The shipped account set backs itself up before a closing, to a backup file.
  ui_->answerSaveFile(folder_.file(QStringLiteral("结账前")));
  atNextModal([&](QWidget *closing) {
    QTest::mouseClick(buttonIn(closing, QStringLiteral("开  始")), Qt::LeftButton);
  });
  // Two answers for two messages, the backup's and then the closing's; told(2) waits for both. The
  // save-file answer and the act on the dialog are queued before the icon is clicked as well.
  ui_->answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  showPage(2);
  clickPageIcon(QStringLiteral("出纳结账"), [&] { return dialogsAnswered() && told(2); });
  EXPECT_EQ(pendingModalActs(), 0);
  // The old period was read at the start of the test and the new one is read here, after the
  // closing, so the message is checked against what the database now holds.
  EXPECT_EQ(ui_->messageTexts().join('|'),
            QStringLiteral("备份成功！|结账成功！\n%1已结账，当前期间为%2。")
                .arg(period, scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString()));
  // The answered name had no extension, so .B17 was added on the way to the disk.
  EXPECT_TRUE(QFile::exists(folder_.file(QStringLiteral("结账前.B17"))));
  EXPECT_NE(scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString(), period);
}

// A month closed, then the clerk goes on: a new account starting in the next
// month with its opening balance, the wrong account number of an account
// with figures in the closed month corrected, 反结账; nothing the closed month
// counted has moved.
TEST_F(RoadCashier, AfterAClosingANewAccountAndAnAccountNumberAreSavedAndNoClosedFigureMoves) {
  const QString period = scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString();
  const QDate month = currentMonth(period);
  ASSERT_TRUE(month.isValid()) << period.toStdString();
  const QDate next = month.addMonths(1);
  // Today is the 3rd of the following month, so the period being closed is already over.
  ui_->setToday(next.addDays(2));
  // Without the backup a closing needs no file name and tells one message, which is what
  // closeOrReverse waits for.
  ASSERT_TRUE(exec(QStringLiteral("UPDATE 账套设置 SET 结账前备份 = 0")));
  // The fourth character of the code decides the kind: 1002 gets a bank, a number and a statement
  // opening of 5000, while 1001 gets NULL for the first two and 0.
  for (const auto &[kind, code, name, opening] :
       {std::tuple{"现金", "1001", "备用金", 1000.0}, std::tuple{"银行存款", "1002", "基本户", 5000.0}})
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 币别, 开户银行, 银行账号, "
                            "日记账启用期初余额, 对账单启用期初余额, 日记账调整后余额, 对账单调整后余额, "
                            "启用日期, 启用) VALUES (?, ?, ?, '人民币', ?, ?, ?, ?, ?, ?, ?, '√')"),
             {QString::fromUtf8(kind), QString::fromUtf8(code), QString::fromUtf8(name),
              code[3] == '2' ? QVariant(QStringLiteral("工商银行")) : QVariant(),
              code[3] == '2' ? QVariant(QStringLiteral("6222 0200 0001")) : QVariant(), opening,
              code[3] == '2' ? opening : 0.0, opening, code[3] == '2' ? opening : 0.0,
              month.toString(Qt::ISODate)}));
  // Day offsets count from the first, so 4 is the 5th and 6 the 7th. The period is stored as a
  // number, March 2024 being 2024.03. Both rows carry 审核 and 过账 already, so the month can be
  // closed at once.
  for (const auto &[window, code, day, debit, credit] :
       {std::tuple{"现金日记账", "1001", 4, QVariant(500.0), QVariant()},
        std::tuple{"银行日记账", "1002", 6, QVariant(), QVariant(200.0)}})
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO 出纳凭证 (所属窗体, 账户代码, 会计期间, 序号, 日期, 摘要, 借方金额, "
                            "贷方金额, 审核, 过账) VALUES (?, ?, ?, 1, ?, '摘', ?, ?, '√', '√')"),
             {QString::fromUtf8(window), QString::fromUtf8(code),
              month.toString(QStringLiteral("yyyy.MM")).toDouble(), month.addDays(day).toString(Qt::ISODate),
              debit, credit}));
  // What the books of the closed month count.
  const auto figures = [&] {
    // quote() turns NULL into the word NULL, which keeps the row in the text and sets NULL apart
    // from 0. The accounts are limited to 1001 and 1002 so that the new 1003 does not count, and
    // 银行账号 is left out because the road changes it on purpose. Every journal row is included.
    return scalar(
               QStringLiteral(
                   "SELECT (SELECT group_concat(x, '|') FROM (SELECT 账户代码 || ':' || 账户类别 || ':' || "
                   "quote(日记账启用期初余额) || ':' || quote(对账单启用期初余额) || ':' || "
                   "quote(日记账调整后余额) || ':' || quote(对账单调整后余额) || ':' || 启用日期 || ':' || "
                   "启用 "
                   "AS x FROM 账户管理 WHERE 账户代码 IN ('1001', '1002') ORDER BY ID)) || '#' || "
                   "(SELECT group_concat(y, '|') FROM (SELECT ID || ':' || 所属窗体 || ':' || 账户代码 || "
                   "':' "
                   "|| 会计期间 || ':' || 日期 || ':' || quote(借方金额) || ':' || quote(贷方金额) || ':' || "
                   "审核 || ':' || 过账 || ':' || quote(勾对) AS y FROM 出纳凭证 ORDER BY ID))"))
        .toString();
  };
  // Closing and reversing share one dialog; reversing only picks 反结账 before 开  始. The records are
  // cleared at the start, so told(1) counts this run alone, and the full list is compared so that
  // an extra message fails.
  const auto closeOrReverse = [&](bool reverse, const QString &message) {
    ui_->clearRecords();
    atNextModal([&](QWidget *closing) {
      if (reverse)
        for (QRadioButton *option : closing->findChildren<QRadioButton *>())
          if (option->text() == QStringLiteral("反结账"))
            option->setChecked(true);
      QTest::mouseClick(buttonIn(closing, QStringLiteral("开  始")), Qt::LeftButton);
    });
    ui_->answer(MsgAnswer::Ok);
    showPage(2);
    clickPageIcon(QStringLiteral("出纳结账"), [&] { return dialogsAnswered() && told(1); });
    EXPECT_EQ(pendingModalActs(), 0);
    EXPECT_EQ(ui_->messageTexts(), QStringList{message});
  };

  step(QStringLiteral("log in, 出纳结账 closes the month"));
  ASSERT_TRUE(logIn());
  const QString nextPeriod = next.toString(QStringLiteral("yyyy年MM月"));
  closeOrReverse(false, QStringLiteral("结账成功！\n%1已结账，当前期间为%2。").arg(period, nextPeriod));
  ASSERT_EQ(scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString(), nextPeriod);
  // The snapshot is taken after the closing, so whatever the closing itself writes is part of it
  // and only later changes can differ.
  const QString closed = figures();

  step(QStringLiteral("账户管理: 新增 a cash account 1003 with 800.00, starting as proposed"));
  clickTask(QStringLiteral("账户管理"), [&] { return inFront<cashier::FrmCashier_AccountBooks>(); });
  auto *accounts = qobject_cast<cashier::FrmCashier_AccountBooks *>(frontWindow());
  ASSERT_NE(accounts, nullptr);
  ui_->clearRecords();
  // A dialog refused stops the road here.
  ASSERT_TRUE(newAccount(accounts, QStringLiteral("零用金"), QStringLiteral("1003"), QStringLiteral("800")));
  EXPECT_TRUE(ui_->messageTexts().isEmpty()) << ui_->messageTexts().join('|').toStdString();
  // The start date was left as proposed. It is the first day of the new period, not today's date,
  // which is the 3rd.
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 账户名称 || '|' || 日记账启用期初余额 || '|' || 启用日期 FROM 账户管理 "
                            "WHERE 账户代码 = '1003'"))
          .toString(),
      QStringLiteral("零用金|800.0|") + next.toString(Qt::ISODate));

  step(QStringLiteral(
      "银行存款: 修改 of 1002, enabled and counted in the closed month: its 银行账号 corrected"));
  auto *category = accounts->findChild<QComboBox *>();
  ASSERT_NE(category, nullptr);
  // Only 1002 is a bank account, while 现金 now holds 1001 and 1003. Waiting for exactly one row
  // therefore shows that the list has changed over, and row 0 is then sure to be 1002.
  category->setCurrentText(QStringLiteral("银行存款"));
  SheetView *grid = accounts->grid();
  ASSERT_TRUE(settle([&] { return grid->model()->rowCount() == 1; }));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 1)).center());
  ui_->clearRecords();
  atNextModal([&](QWidget *dialog) {
    QWidget *number = fieldOf(dialog, QStringLiteral("银行账号："));
    ASSERT_NE(number, nullptr);
    // The old number must be replaced, not added to, so everything in the field is selected before
    // the keys are typed. typeKeys names no widget, so the field has to hold the focus by then.
    typeInto(number, QString());
    QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
    typeKeys(QStringLiteral("6222 0200 0009"));
    QTest::mouseClick(buttonIn(dialog, QStringLiteral("确  定")), Qt::LeftButton);
  });
  QTest::mouseClick(buttonIn(accounts, QStringLiteral("修改")), Qt::LeftButton);
  EXPECT_TRUE(settle([&] { return dialogsAnswered(); }));
  ASSERT_EQ(pendingModalActs(), 0); // a dialog refused stops the road here
  EXPECT_TRUE(ui_->messageTexts().isEmpty()) << ui_->messageTexts().join('|').toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT 银行账号 FROM 账户管理 WHERE 账户代码 = '1002'")).toString(),
            QStringLiteral("6222 0200 0009"));
  EXPECT_EQ(figures(), closed);

  step(QStringLiteral("反结账: the month is open again, and holds what it held"));
  closeOrReverse(true, QStringLiteral("反结账成功！"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置")).toString(), period);
  EXPECT_EQ(figures(), closed);
  // The reversal leaves account 1003 in place, although it starts in the month after the reopened
  // one.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 账户管理")).toInt(), 3);
}

} // namespace
} // namespace tq::test
