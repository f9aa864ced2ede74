/*
 * Opens stored bills from the query or management list and proves that looking at them and saving
 * them unchanged alters nothing. placeElements lays out the template, syncs its record table and
 * fills columns_, the list of fields that the comparison and the Tab round go by. walk then runs
 * the whole road: it takes a text copy of the table, opens a bill, compares its elements with the
 * row, saves, may turn to a neighbour, quits and compares the table with the copy. The expected
 * values come from SQL on a separate connection, not from the form.
 */
#include "roads/stored_bill_road.h"

#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "data/template_rows.h"
#include "designer/store/new_element.h"
#include "designer/store/query_tables.h"
#include "elements/amount_date/date_value.h"
#include "elements/amount_date/money_decimal.h"
#include "elements/grid/sgrid.h"
#include "elements/text/stextbox.h"
#include "library/gallery_canvas.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "support/account_set_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QTest>

namespace tq::test {

// Writes the whole table as text, a line per row in ID order, so that two states can be compared
// as strings.
QString RoadStoredBill::allRows() const {
  QStringList quoted;
  const QString names =
      scalar(QStringLiteral("SELECT group_concat(name, char(10)) FROM pragma_table_info(?)"), {table_})
          .toString();
  // SQL quote() keeps NULL, empty text and blobs apart: a row with ID 1, text A and a NULL becomes
  // 1|'A'|NULL. Without it a single NULL would turn the joined row into NULL, and group_concat
  // would skip that row.
  for (const QString &c : names.split(u'\n'))
    quoted << QStringLiteral("quote(%1)").arg(db::quoteName(c));
  return scalar(QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM %2 ORDER BY ID)")
                    .arg(quoted.join(u"||'|'||"), db::quoteName(table_)))
      .toString();
}

void RoadStoredBill::saveBlankTemplate(db::Database &db, double width, double height,
                                       const QString &formula) {
  data::TemplateHeader h;
  h.folder = QStringLiteral("常用票据");
  h.name = templateName_;
  h.blankBackground = true;
  h.pageWidth = width;
  h.pageHeight = height;
  // With no formula given, the header keeps the one it was created with.
  if (!formula.isEmpty())
    h.formula = formula;
  ASSERT_TRUE(h.save(db)) << db.lastError().toStdString();
}

// Adds the elements to the template's detail rows, writes them in one batch and builds the query
// tables from the same rows. Expects an empty columns_ or one whose entries are to be kept, since
// names are appended.
void RoadStoredBill::placeElements(db::Database &db, const QList<Placed> &elements) {
  db::Recordset rows;
  ASSERT_TRUE(
      rows.open(db, QStringLiteral("SELECT * FROM 模板明细表 WHERE 票据模板名称 = ?"), {templateName_}));
  int order = 0;
  for (const Placed &p : elements) {
    designer::NewElement e;
    e.templateName = templateName_;
    e.name = QString::fromUtf8(p.name);
    e.kind = QString::fromUtf8(p.kind);
    e.left = p.at.x();
    e.top = p.at.y();
    e.width = p.at.width();
    e.height = p.at.height();
    // Tab position and order are the same running number from 0, so the list's order is the order
    // in which Tab should pass.
    e.tab = order;
    e.order = order++;
    ASSERT_TRUE(designer::addNewElementRow(rows, e)) << p.name;
    // Applied to the row just added, so a setting given here replaces what addNewElementRow put in
    // that column.
    for (const auto &[column, value] : p.settings)
      ASSERT_TRUE(rows.setValue(QString::fromUtf8(column), value)) << p.name << " " << column;
    columns_ << e.name;
  }
  ASSERT_TRUE(rows.updateBatch()) << rows.lastError().toStdString();
  QString error;
  ASSERT_TRUE(designer::SyncQueryTables(db, templateName_, rows, &error)) << error.toStdString();
  // The elements without a column of their own take no part.
  QStringList stored;
  for (const db::ColumnInfo &c : db::columns(db, table_))
    stored << c.name;
  // Only names that are real columns of the record table stay, in their order. An element the sync
  // gave no column, if kept, would make the SELECT in expectShowsRecord fail.
  columns_.erase(
      std::remove_if(columns_.begin(), columns_.end(), [&](const QString &c) { return !stored.contains(c); }),
      columns_.end());
}

// Null with no bill open and also with two or more, so a road that opens a second window by
// mistake fails at its next check.
bill::FrmBill_BillForm *RoadStoredBill::openBill() {
  const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
  return open.size() == 1 ? open.first() : nullptr;
}

// A failed ASSERT leaves this function only; the caller goes on unless it looks at HasFatalFailure
// itself.
void RoadStoredBill::click(QWidget *window, const QString &caption, const std::function<bool()> &done) {
  QAbstractButton *b = buttonIn(window, caption);
  ASSERT_NE(b, nullptr) << caption.toStdString();
  ASSERT_TRUE(b->isEnabled()) << caption.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(settle(done)) << "what " << caption.toStdString() << " was clicked for did not happen";
}

void RoadStoredBill::save(bill::FrmBill_BillForm *bill) {
  // Counted before the click, so that messages from earlier steps do not end the wait: with 2
  // already recorded, it waits for the third.
  const size_t said = ui_->messages().size();
  click(bill, QStringLiteral("保存"), [&] { return dialogsAnswered() && told(said + 1); });
}

void RoadStoredBill::quit(bill::FrmBill_BillForm *bill) {
  click(bill, QStringLiteral("退出"), [] { return bill::FrmBill_BillForm::openWindows().isEmpty(); });
}

// Waits for the record's ID and not just for the click, so the comparison that follows does not
// read the bill it turned from.
void RoadStoredBill::turn(bill::FrmBill_BillForm *bill, const QString &caption, qint64 id) {
  click(bill, caption, [&] { return dialogsAnswered() && bill->recordId() == id; });
}

// Both answers are laid ready before the click: Ok for the message, and 覆盖 for the choice dialog,
// which is expected only outside management.
void RoadStoredBill::coverUntouched(bill::FrmBill_BillForm *bill, bool management) {
  ui_->answer(MsgAnswer::Ok);
  if (!management)
    atNextModal([](QWidget *choice) {
      QAbstractButton *cover = buttonIn(choice, QStringLiteral("覆盖"));
      ASSERT_NE(cover, nullptr) << choice->metaObject()->className();
      QTest::mouseClick(cover, Qt::LeftButton);
    });
  save(bill);
  // Nothing may be left in the queue, which shows that the choice dialog did come up where one was
  // expected.
  EXPECT_EQ(pendingModalActs(), 0);
}

void RoadStoredBill::openRow(query::FrmBill_Query *query, int row) {
  SheetView *grid = query->grid();
  // Finds the first column in view, since a hidden one has no cell to click. The search stops at
  // the last column at the latest.
  int column = 0;
  while (column + 1 < grid->model()->columnCount() && grid->isColumnHidden(column))
    ++column;
  // shownRow turns the model's row into the one on display. The point is in viewport coordinates,
  // so the clicks go to the viewport and not to the grid.
  const QPoint cell = grid->visualRect(grid->model()->index(grid->shownRow(row), column)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
  // Being open is not enough: the steps that follow type and click in the bill, so it must be in
  // front too.
  EXPECT_TRUE(settle([&] { return openBill() && frontWindow() == openBill(); }));
}

// Rows are counted from 0 in ID order: with IDs 1, 4 and 7, row 1 gives 4.
qint64 RoadStoredBill::idOfRow(int row) const {
  return scalar(QStringLiteral("SELECT ID FROM %1 ORDER BY ID LIMIT 1 OFFSET ?").arg(db::quoteName(table_)),
                {row})
      .toLongLong();
}

// Compares each element named in columns_ with its column in the row, in a way that suits the
// element's class, because the form may show a stored value in another spelling. promptsShown is
// false once the focus has passed through the fields; a text box with a prompt is then compared by
// value alone.
void RoadStoredBill::expectShowsRecord(bill::FrmBill_BillForm *bill, qint64 id, bool promptsShown) {
  // One connection for the whole record: each opening checks the account
  // set's password hash, which is slow by design.
  db::Database db;
  ASSERT_TRUE(db.open(accountSet(), accountSetPassword()));
  for (const QString &c : columns_) {
    SCOPED_TRACE(c.toStdString());
    const QVariant v = db.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(db::quoteName(c), db::quoteName(table_)), {id});
    QWidget *e = bill->element(c);
    ASSERT_NE(e, nullptr);
    const QString kind = QString::fromUtf8(e->metaObject()->className());
    if (kind.contains(QLatin1String("SImage"))) {
      EXPECT_EQ(e->property("ImageStream").toByteArray(), v.toByteArray());
    } else if (kind.contains(QLatin1String("SGrid"))) {
      // "row;col:value" cells joined by "|".
      QMap<QString, QString> named;
      // The text "1;2:abc|2;1:x" gives "1;2" → "abc" and "2;1" → "x". The cut is at the first
      // colon, so a value may contain colons itself.
      for (const QString &cell : v.toString().split(QLatin1Char('|'), Qt::SkipEmptyParts))
        named.insert(cell.left(cell.indexOf(QLatin1Char(':'))), cell.mid(cell.indexOf(QLatin1Char(':')) + 1));
      auto *grid = qobject_cast<SGrid *>(e);
      ASSERT_NE(grid, nullptr);
      // Goes over the whole grid and not just the stored cells: a cell missing from the text must
      // show empty.
      for (int r = 1; r <= grid->Rows(); ++r)
        for (int col = 1; col <= grid->Cols(); ++col)
          EXPECT_EQ(grid->CellValue(r, col).toStdString(),
                    named.value(QStringLiteral("%1;%2").arg(r).arg(col)).toStdString())
              << r << ";" << col;
    } else if (kind.contains(QLatin1String("SDateBox"))) {
      // Both sides are parsed, so two spellings of the same date count as equal.
      EXPECT_EQ(datevalue::parse(e->property("Value").toString()), datevalue::parse(v.toString()))
          << e->property("Value").toString().toStdString() << " / " << v.toString().toStdString();
    } else if (auto *field = qobject_cast<STextBox *>(e);
               field && !field->TipText().isEmpty() && promptsShown) {
      // The stored text in view, the grey prompt only for an empty one.
      EXPECT_EQ(field->Value().toStdString(), v.toString().toStdString());
      // Value and visible text are checked apart: for an empty column the value must be empty
      // while the box shows the prompt.
      EXPECT_EQ(field->editBox()->toPlainText().toStdString(),
                (v.toString().isEmpty() ? field->TipText() : v.toString()).toStdString());
    } else if (kind.contains(QLatin1String("SMoney")) ||
               (kind.contains(QLatin1String("SSpace")) && e->property("CtlStyle").toInt() == 0)) {
      // An amount shows two decimals, whatever the row holds; a zero may
      // show as no amount.
      const auto amount = [](const QString &text) {
        // Text that is no amount becomes empty, the same as 0.00, so a stored 0 matches a blank
        // field and 12.5 matches 12.50.
        const QString fixed = formatMoneyText(text).value_or(QString());
        return (fixed == QLatin1String("0.00") ? QString() : fixed).toStdString();
      };
      EXPECT_EQ(amount(e->property("Value").toString()), amount(v.toString()));
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
      // Compared as numbers, so that "5" on the form equals 5.0 in the row.
      EXPECT_EQ(e->property("Value").toString().toDouble(), v.toDouble());
    } else {
      EXPECT_EQ(e->property("Value").toString().toStdString(), v.toString().toStdString());
    }
  }
}

// Returns the names of the elements the focus reached, each once, in the order of the first visit.
// It leaves the focus wherever the last Tab put it.
QStringList RoadStoredBill::tabThrough(bill::FrmBill_BillForm *bill) {
  QStringList reached;
  if (columns_.isEmpty())
    return reached;
  // Typing an empty text only clicks, which puts the focus into the first element without changing
  // it.
  typeInto(bill->element(columns_.first()), QString());
  const auto elementWithFocus = [&]() -> QString {
    // The focus usually sits on an inner part, such as an edit box, so the parents are climbed
    // until one of them is an element of the bill.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
      for (const QString &c : columns_)
        if (w == bill->element(c))
          return c;
    return QString();
  };
  // Some elements take two strokes (a field and its box); twice the count
  // goes round at least once.
  for (qsizetype i = 0; i < 2 * columns_.size(); ++i) {
    if (const QString c = elementWithFocus(); !c.isEmpty() && !reached.contains(c))
      reached << c;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
      break;
    QTest::keyClick(focus, Qt::Key_Tab);
    QApplication::processEvents();
  }
  return reached;
}

// Turns the template into a bill account: a row in 票据账户 and the five status columns on its record
// table. It changes the table, so it has to run before the copy that allRows makes for comparison.
void RoadStoredBill::keepAsBillAccount() {
  ASSERT_TRUE(
      exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期) VALUES (?, 10)"), {templateName_}));
  for (const char *c : {"票据号码 TEXT(50)", "出票 TEXT(2)", "报销 TEXT(2)", "核销 TEXT(2)", "作废 TEXT(2)"})
    ASSERT_TRUE(exec(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(db::quoteName(table_), QString::fromUtf8(c))));
  // Only the row with the lowest ID is marked as issued and numbered, for ID 1 as No.1; the others
  // keep NULL in the new columns. The single arg() fills both places of %1.
  ASSERT_TRUE(
      exec(QStringLiteral("UPDATE %1 SET 票据号码 = 'No.' || ID, 出票 = '√' WHERE ID = (SELECT MIN(ID) "
                          "FROM %1)")
               .arg(db::quoteName(table_))));
}

query::FrmBill_Query *RoadStoredBill::openQuery() {
  // The template chosen in the gallery: the only one there.
  showPage(0);
  library::GalleryCanvas *gallery = mainPage().drawPic();
  // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT followed
  // by a return of null, which walk then asserts on.
  EXPECT_NE(gallery, nullptr);
  if (!gallery)
    return nullptr;
  // The click selects the template that the 票据查询 task then works on, so it must come first.
  QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->cellRect(0).center());
  clickTask(QStringLiteral("票据查询"), [&] { return inFront<query::FrmBill_Query>(); });
  return qobject_cast<query::FrmBill_Query *>(frontWindow());
}

query::FrmBill_Query *RoadStoredBill::openManagement() {
  showPage(1);
  auto *overview = mainPage().findChild<SheetView *>(QStringLiteral("fpSpread1"));
  EXPECT_NE(overview, nullptr);
  if (!overview)
    return nullptr;
  // Stays -1 when no line of the overview carries the template's name, which the check after the
  // loop reports.
  int account = -1;
  for (int r = 0; r < overview->model()->rowCount(); ++r)
    if (overview->model()->index(r, 0).data().toString() == templateName_)
      account = r;
  EXPECT_GE(account, 0);
  const QPoint cell = overview->visualRect(overview->model()->index(account, 0)).center();
  QTest::mouseClick(overview->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_TRUE(settle([&] { return inFront<query::FrmBill_Query>(); }));
  auto *management = qobject_cast<query::FrmBill_Query *>(frontWindow());
  // A null window gives an empty title here, so the test fails with a message instead of crashing.
  EXPECT_EQ(management ? management->windowTitle().toStdString() : std::string(),
            ("票据管理 - " + templateName_).toStdString());
  return management;
}

// r is the row to check, counted from 0, and records the number of rows the list must show. The
// turning road needs at least two records, as its neighbour is the row after r or, for the last
// one, the row before: of 3 records, r = 0 takes 1 and r = 2 takes 1.
void RoadStoredBill::walk(StoredRoad road, int r, int records) {
  if (road == StoredRoad::Management) {
    keepAsBillAccount();
    // A failed ASSERT in the helper returns from the helper only, so the road has to be ended
    // here.
    if (HasFatalFailure())
      return;
  }
  const QString before = allRows();
  // Messages from before this point are dropped, so that the final check sees those of this road
  // alone.
  ui_->clearRecords();
  query::FrmBill_Query *list = road == StoredRoad::Management ? openManagement() : openQuery();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->gridModel()->rowCount(), records);

  // On the turning road the bill opens on the neighbour and turns to r.
  const int neighbour = r + 1 < records ? r + 1 : r - 1;
  openRow(list, road == StoredRoad::Turning ? neighbour : r);
  bill::FrmBill_BillForm *bill = openBill();
  ASSERT_NE(bill, nullptr);
  if (road == StoredRoad::Turning) {
    step(QStringLiteral("opened on its neighbour, turned to it"));
    expectShowsRecord(bill, idOfRow(neighbour));
    // The button depends on the side the neighbour lies on: from row 1 to row 0 it is 上一, from row
    // 1 to row 2 it is 下一.
    turn(bill, neighbour > r ? QStringLiteral("上一") : QStringLiteral("下一"), idOfRow(r));
  }
  step(QStringLiteral("the bill compared with its row, the focus passed through it by Tab"));
  expectShowsRecord(bill, idOfRow(r));
  const QStringList reached = tabThrough(bill);
  // 代码 must be reachable by Tab when the template has that column; a template without it passes.
  EXPECT_TRUE(reached.contains(QStringLiteral("代码")) || !columns_.contains(QStringLiteral("代码")))
      << reached.join(u',').toStdString();
  // A prompt, once the focus passed, gives way to the field's value.
  expectShowsRecord(bill, idOfRow(r), false);
  step(QStringLiteral("保存 → 覆盖 untouched"));
  coverUntouched(bill, road == StoredRoad::Management);
  expectShowsRecord(bill, idOfRow(r), false); // the number and the dates as they were
  // Saving wrote the row again, and each column in the table, including those the form has no
  // element for, must read as it did before.
  EXPECT_EQ(allRows().toStdString(), before.toStdString());
  if (road == StoredRoad::Turning) {
    step(QStringLiteral("turned back to the neighbour: nothing asked"));
    turn(bill, neighbour > r ? QStringLiteral("下一") : QStringLiteral("上一"), idOfRow(neighbour));
    expectShowsRecord(bill, idOfRow(neighbour));
    turn(bill, neighbour > r ? QStringLiteral("上一") : QStringLiteral("下一"), idOfRow(r));
    expectShowsRecord(bill, idOfRow(r));
  }
  quit(bill);
  EXPECT_TRUE(bill::FrmBill_BillForm::openWindows().isEmpty());
  // Compared a second time because turning and closing could write as well.
  EXPECT_EQ(allRows().toStdString(), before.toStdString());

  step(QStringLiteral("nothing asked on the way: only 保存成功！"));
  // The texts are joined with |, so a second message or another wording makes the string differ.
  EXPECT_EQ(ui_->messageTexts().join(u'|').toStdString(), "保存成功！");
}

} // namespace tq::test
