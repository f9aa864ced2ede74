#include "bill/frm_bill_bill_form.h"
#include "bill/script/element_events.h"
#include "elements/control_items.h"
#include "elements/element.h"
#include "elements/grid/col_style.h"
#include "elements/grid/sgrid.h"
#include "platform/controls/status_bar.h"
#include "support/fake_opener.h"
#include "support/grab.h"
#include "support/template_rows_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tq;
using namespace tq::bill;

namespace {

class BillEventsTest : public test::TemplateRowsFixture {
protected:
  void TearDown() override {
    for (FrmBill_BillForm *w : FrmBill_BillForm::openWindows())
      delete w;
    TemplateRowsFixture::TearDown();
  }
  void addBill(const QString &formula = QString()) {
    data::TemplateHeader h = addTemplate(name);
    h.formula = formula.isNull() ? QLatin1String("") : formula;
    ASSERT_TRUE(h.save(db()));
  }
  qint64 add(const QString &element, const QString &kind,
             const std::function<void(data::TemplateElement &)> &adjust = {}) {
    return addElement(name, element, kind, QRect(10, 10 + 40 * count++, 150, 30), adjust);
  }
  // The main window shown with a status bar of one pane, "就绪".
  static StatusBar *showMainWindow(QMainWindow &main) {
    auto *bar = new StatusBar(&main);
    bar->addPane(1, QStringLiteral("就绪"), 0, true);
    main.setStatusBar(bar);
    main.setCentralWidget(new QMdiArea);
    main.show();
    return bar;
  }
  FrmBill_BillForm *openBill() {
    FrmBill_BillForm *w = FrmBill_BillForm::open(name);
    if (w) {
      w->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    return w;
  }
  static ControlItem *itemOf(FrmBill_BillForm *w, QObject *control) {
    for (ControlItem *i : w->CtrlItems()->findChildren<ControlItem *>())
      if (i->Ctrl() == control || i->CtlButton() == control)
        return i;
    return nullptr;
  }
  static QString value(FrmBill_BillForm *w, const QString &e) {
    return w->element(e)->property("Value").toString();
  }
  // Gives an element the focus as the user does, and lets its events run.
  static void focus(FrmBill_BillForm *w, const QString &e) {
    w->element(e)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
  static bool holdsFocus(FrmBill_BillForm *w, const QString &e) {
    QWidget *f = QApplication::focusWidget();
    return f && (f == w->element(e) || w->element(e)->isAncestorOf(f));
  }

  const QString name = QStringLiteral("收据");
  int count = 0;
};

TEST_F(BillEventsTest, CheckMarksOfOneGroupExcludeEachOther) {
  addBill();
  const struct {
    const char *name;
    QVariant group;
  } marks[] = {{"甲1", QStringLiteral("付'款")},
               {"甲2", QStringLiteral("付'款")},
               {"甲3", QStringLiteral("付'款")},
               {"乙", QStringLiteral("收款")},
               {"空1", QStringLiteral("")},
               {"空2", QStringLiteral("")},
               {"无组", QVariant()}};
  for (const auto &m : marks) {
    const qint64 id = add(QString::fromUtf8(m.name), QStringLiteral("检查框"));
    setColumn(id, QStringLiteral("MT2"), m.group);
  }
  ui.answer(MsgAnswer::Ok); // the Null group is told as a skipped setting
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  const auto setAll = [&] {
    for (const auto &m : marks)
      w->element(QString::fromUtf8(m.name))->setProperty("Value", QStringLiteral("1"));
  };
  const auto click = [&](const char *n) {
    short u = 0;
    emit w->CtrlItems()->CtlClick(itemOf(w, w->element(QString::fromUtf8(n))), u);
  };
  setAll();
  click("甲1");
  EXPECT_EQ(value(w, QStringLiteral("甲1")), QStringLiteral("1"));
  EXPECT_EQ(value(w, QStringLiteral("甲2")), QStringLiteral("0"));
  EXPECT_EQ(value(w, QStringLiteral("甲3")), QStringLiteral("0"));
  EXPECT_EQ(value(w, QStringLiteral("乙")), QStringLiteral("1"));
  EXPECT_EQ(value(w, QStringLiteral("空1")), QStringLiteral("1"));

  setAll();
  click("空2"); // the empty group is a group; a Null one is none
  EXPECT_EQ(value(w, QStringLiteral("空1")), QStringLiteral("0"));
  EXPECT_EQ(value(w, QStringLiteral("无组")), QStringLiteral("1"));
  EXPECT_EQ(value(w, QStringLiteral("甲1")), QStringLiteral("1"));
}

// A list's text box is built when the focus first comes to it, after the
// bill has begun watching its elements' keys: Enter in it moves on all the same.
TEST_F(BillEventsTest, EnterInAListBuiltOnItsFirstFocusMovesOn) {
  addBill();
  add(QStringLiteral("列表"), QStringLiteral("下拉框"), [](data::TemplateElement &e) {
    e.tab = 1;
    e.enterToNext = 1;
  });
  add(QStringLiteral("下一个"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = 2; });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  ASSERT_TRUE(holdsFocus(w, QStringLiteral("列表")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("下一个")));
  focus(w, QStringLiteral("列表"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("下一个")));
}

// Every kind that takes typing is reached by Enter, and passes it on, though
// most keep their focus in an inner part; the next key goes to the target.
// A grid is never a target: Enter walks past it. A button is a target only:
// it raises no focus event of its own.
TEST_F(BillEventsTest, EnterReachesEveryKindThatTakesTypingFromEveryOther) {
  const QStringList kinds{QStringLiteral("编辑框"),   QStringLiteral("日期"),   QStringLiteral("下拉框"),
                          QStringLiteral("金额明细"), QStringLiteral("间隔框"), QStringLiteral("检查框"),
                          QStringLiteral("表格"),     QStringLiteral("编辑框"), QStringLiteral("按钮")};
  addBill();
  QStringList targets;
  for (int i = 0; i < kinds.size(); ++i) {
    const QString element = QStringLiteral("控件%1").arg(i);
    add(element, kinds.at(i), [i](data::TemplateElement &e) {
      e.tab = i + 1;
      e.enterToNext = 1;
    });
    if (kinds.at(i) != QStringLiteral("表格"))
      targets << element;
  }
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  ASSERT_TRUE(holdsFocus(w, targets.first()));
  for (int i = 1; i < targets.size(); ++i) {
    const QString next = targets.at(i);
    const QString kind = kinds.at(next.mid(2).toInt());
    SCOPED_TRACE(targets.at(i - 1).toStdString() + " to " + next.toStdString() + " " + kind.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(holdsFocus(w, next));
    if (kind != QStringLiteral("按钮")) {
      EXPECT_EQ(w->FocusedElement(), next);
    }
    if (kind == QStringLiteral("编辑框")) {
      QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
      EXPECT_EQ(w->element(next)->property("Text").toString(), QStringLiteral("7"));
      EXPECT_EQ(value(w, targets.first()), QString());
    }
  }
}

TEST_F(BillEventsTest, EnterWalksInTabOrderForElementsSetToDoSo) {
  addBill();
  const QString mark = QStringLiteral("Sub KeyReturnDown()\n My.Controls(\"记录_Name\").Value = "
                                      "My.Controls(\"记录_Name\").Value & \"%1\"\nEnd Sub");
  add(QStringLiteral("记录"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = -1; });
  add(QStringLiteral("起点"), QStringLiteral("编辑框"), [&](data::TemplateElement &e) {
    e.tab = 1;
    e.enterToNext = 1;
    e.code = mark.arg(QStringLiteral("起"));
  });
  add(QStringLiteral("说明"), QStringLiteral("标签"), [](data::TemplateElement &e) { e.tab = 2; });
  add(QStringLiteral("隐藏"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.tab = 3;
    e.visible = 0;
  });
  add(QStringLiteral("日期"), QStringLiteral("日期"), [&](data::TemplateElement &e) {
    e.tab = 5;
    e.enterToNext = 1;
    e.code = mark.arg(QStringLiteral("末"));
  });
  add(QStringLiteral("停留"), QStringLiteral("编辑框"), [&](data::TemplateElement &e) {
    e.tab = 4;
    e.code = mark.arg(QStringLiteral("停"));
  });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  ElementEvents *events = w->elementEvents();

  // The bill starts in the first element in Tab order (记录 has none, so it comes last).
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("起点")));
  EXPECT_EQ(value(w, QStringLiteral("记录")), QString());

  focus(w, QStringLiteral("起点"));
  EXPECT_EQ(w->FocusedElement(), QStringLiteral("起点"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("停留"))) << "label, hidden field skipped; TAB 4 before 5";
  // The keypad's Enter walks on the same way.
  focus(w, QStringLiteral("起点"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("停留")));

  // Without the setting the key reaches the element and the focus stays.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("停留")));
  EXPECT_EQ(value(w, QStringLiteral("记录")), QStringLiteral("起起停")); // once, though the key passes on

  // The last element in TAB order: swallowed, no wrap-around.
  focus(w, QStringLiteral("日期"));
  EXPECT_TRUE(events->enterPressed());
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("日期")));
  EXPECT_EQ(value(w, QStringLiteral("记录")), QStringLiteral("起起停末"));

  // A target a script disabled keeps the focus where it is.
  focus(w, QStringLiteral("起点"));
  w->element(QStringLiteral("停留"))->setEnabled(false);
  EXPECT_TRUE(events->enterPressed());
  EXPECT_TRUE(holdsFocus(w, QStringLiteral("起点")));
}

// An element may build a part only when it is first needed: Enter in such a
// part moves on as in the parts built with the element, while a field outside
// the elements keeps its Enter.
TEST_F(BillEventsTest, EnterMovesOnFromAPartBuiltAfterTheBillOpened) {
  addBill();
  add(QStringLiteral("起点"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.tab = 1;
    e.enterToNext = 1;
  });
  add(QStringLiteral("终点"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = 2; });
  add(QStringLiteral("起点2"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.tab = 3;
    e.enterToNext = 1;
  });
  add(QStringLiteral("终点2"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = 4; });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  // Both Enter keys, each from a part built late in an element of its own.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString from, to;
  } keys[] = {{Qt::Key_Return, Qt::NoModifier, QStringLiteral("起点"), QStringLiteral("终点")},
              {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("起点2"), QStringLiteral("终点2")}};
  for (const auto &k : keys) {
    focus(w, k.from);
    auto *late = new QLineEdit(w->element(k.from));
    late->show();
    late->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), late);
    QTest::keyClick(late, k.key, k.modifiers);
    EXPECT_TRUE(holdsFocus(w, k.to)) << k.key;
  }

  focus(w, QStringLiteral("起点"));
  auto *outside = new QLineEdit(w);
  outside->show();
  outside->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), outside);
  QSignalSpy entered(outside, &QLineEdit::returnPressed);
  QTest::keyClick(outside, Qt::Key_Return);
  QTest::keyClick(outside, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(entered.count(), 2);
  EXPECT_EQ(QApplication::focusWidget(), outside);
}

// Keys typed as soon as the bill is up reach the first element in Tab order,
// passing over labels, hidden elements and elements without a Tab position.
TEST_F(BillEventsTest, TheFirstKeysTypedReachTheFirstElementInTabOrder) {
  addBill();
  add(QStringLiteral("无序"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = -1; });
  add(QStringLiteral("说明"), QStringLiteral("标签"), [](data::TemplateElement &e) { e.tab = 0; });
  add(QStringLiteral("隐藏"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.tab = 1;
    e.visible = 0;
  });
  add(QStringLiteral("金额"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = 3; });
  add(QStringLiteral("收款人"), QStringLiteral("编辑框"), [](data::TemplateElement &e) { e.tab = 2; });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  ASSERT_TRUE(holdsFocus(w, QStringLiteral("收款人")));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
  EXPECT_EQ(w->element(QStringLiteral("收款人"))->property("Text").toString(), QStringLiteral("ab"));
}

TEST_F(BillEventsTest, FocusSwitchesSaveDataAndLeavingRunsTheFormulaBeforeLostFocus) {
  addBill(QStringLiteral("[合计]=[数量]*2"));
  add(QStringLiteral("数量"), QStringLiteral("编辑框"), [](data::TemplateElement &e) {
    e.mt[0] = QStringLiteral("11");
    e.linkTable = QStringLiteral("客户");
    e.linkColumn = QStringLiteral("名称");
    e.code = QStringLiteral(
        "Sub GotFocus()\n My.Controls(\"记录_Name\").Value = \"进\"\nEnd Sub\n"
        "Sub LostFocus()\n My.Controls(\"记录_Name\").Value = My.Controls(\"合计_Name\").Value\n"
        "End Sub");
  });
  add(QStringLiteral("合计"), QStringLiteral("编辑框"),
      [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("11"); });
  add(QStringLiteral("记录"), QStringLiteral("编辑框"));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  focus(w, QStringLiteral("数量"));
  EXPECT_TRUE(w->commandEnabled(QStringLiteral("保存资料")));
  EXPECT_EQ(value(w, QStringLiteral("记录")), QStringLiteral("进"));

  w->element(QStringLiteral("数量"))->setProperty("Value", QStringLiteral("21"));
  focus(w, QStringLiteral("记录"));
  EXPECT_FALSE(w->commandEnabled(QStringLiteral("保存资料"))); // 关联列名 <无>
  EXPECT_EQ(value(w, QStringLiteral("合计")), QStringLiteral("42"));
  EXPECT_EQ(value(w, QStringLiteral("记录")), QStringLiteral("42"));
  test::grabWidget(w, QStringLiteral("bill_formula_after_leaving"));
}

TEST_F(BillEventsTest, EachElementsChangeRunsItsOwnProcedure) {
  addBill();
  const QString change = QStringLiteral("Sub Change()\n My.Controls(\"记录_Name\").Value = \"%1\"\nEnd Sub");
  add(QStringLiteral("甲"), QStringLiteral("编辑框"),
      [&](data::TemplateElement &e) { e.code = change.arg("甲变"); });
  add(QStringLiteral("乙"), QStringLiteral("编辑框"),
      [&](data::TemplateElement &e) { e.code = change.arg("乙变"); });
  add(QStringLiteral("记录"), QStringLiteral("编辑框"));
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  for (const QString &e : {QStringLiteral("乙"), QStringLiteral("甲")}) {
    short u = 0;
    emit w->CtrlItems()->Change(itemOf(w, w->element(e)), u);
    EXPECT_EQ(value(w, QStringLiteral("记录")), e + QStringLiteral("变"));
  }
}

TEST_F(BillEventsTest, ButtonCodeReachesElementsThroughMy) {
  addBill();
  add(QStringLiteral("金额"), QStringLiteral("编辑框"),
      [](data::TemplateElement &e) { e.mt[0] = QStringLiteral("11"); });
  add(QStringLiteral("填写"), QStringLiteral("按钮"),
      [](data::TemplateElement &e) { e.code = QStringLiteral("My.Controls(\"金额_Name\").Value = 100"); });
  add(QStringLiteral("空白"), QStringLiteral("按钮"));
  add(QStringLiteral("出错"), QStringLiteral("按钮"), [](data::TemplateElement &e) {
    e.code = QStringLiteral("x = 1\ny = 1 / 0\nMy.Controls(\"金额_Name\").Value = 5");
  });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  const auto button = [&](const QString &n) {
    ControlItem *i = itemOf(w, w->element(n));
    return i ? i->CtlButton() : qobject_cast<QAbstractButton *>(w->element(n));
  };
  ASSERT_TRUE(button(QStringLiteral("空白")));
  button(QStringLiteral("空白"))->click();
  EXPECT_EQ(value(w, QStringLiteral("金额")), QString());
  button(QStringLiteral("填写"))->click();
  EXPECT_EQ(value(w, QStringLiteral("金额")), QStringLiteral("100"));
  // Failing code is abandoned where it fails and named with its own line.
  ui.answer(MsgAnswer::Ok);
  button(QStringLiteral("出错"))->click();
  EXPECT_TRUE(ui.lastMessage().text.startsWith(QStringLiteral("按钮\"出错\"的代码第2行出错")))
      << ui.lastMessage().text.toStdString();
  EXPECT_EQ(value(w, QStringLiteral("金额")), QStringLiteral("100"));
}

TEST_F(BillEventsTest, PicturesAreClearedOrKeptOnDoubleClickAndTheMouseNamesTheElement) {
  addBill();
  add(QStringLiteral("印章"), QStringLiteral("图片"));
  add(QStringLiteral("备注"), QStringLiteral("编辑框"));
  QMainWindow main;
  StatusBar *bar = showMainWindow(main);
  FrmBill_BillForm *w = FrmBill_BillForm::open(name, false, &main);
  ASSERT_TRUE(w);
  test::FakeOpener opener;
  QWidget *picture = w->element(QStringLiteral("印章"));
  picture->setProperty("FilePath", QStringLiteral("/nowhere/a.png"));

  emit w->CtrlItems()->DblClick(itemOf(w, w->element(QStringLiteral("备注"))));
  EXPECT_TRUE(opener.requests().isEmpty()); // a text field: nothing happens

  opener.queueAnswer(QVariant(QStringLiteral("New")));
  ui.answerOpenFile(QString()); // cancelled
  emit w->CtrlItems()->DblClick(itemOf(w, picture));
  ASSERT_EQ(opener.requests().size(), 1);
  EXPECT_EQ(opener.requests().at(0).arguments.value(QStringLiteral("Value")).toString(),
            QStringLiteral("选择更新\"印章\"中的图片！"));
  EXPECT_EQ(opener.requests().at(0).arguments.value(QStringLiteral("BtnCover")).toString(),
            QStringLiteral("清除图片"));
  EXPECT_EQ(picture->property("FilePath").toString(), QStringLiteral("/nowhere/a.png"));

  opener.queueAnswer(QVariant(QStringLiteral("Cover")));
  emit w->CtrlItems()->DblClick(itemOf(w, picture));
  EXPECT_EQ(picture->property("FilePath").toString(), QString());

  short b = 0, s = 0, u = 0;
  float x = 0, y = 0;
  emit w->CtrlItems()->MouseMove(itemOf(w, w->element(QStringLiteral("备注"))), b, s, x, y, u);
  EXPECT_EQ(bar->paneText(0), QStringLiteral("备注"));
  emit w->CtrlItems()->MouseMove(itemOf(w, picture), b, s, x, y, u);
  EXPECT_EQ(bar->paneText(0), QStringLiteral("印章"));
  // Closed, the bill leaves the main window's status text as it found it.
  ASSERT_TRUE(w->close());
  EXPECT_EQ(bar->paneText(0), QStringLiteral("就绪"));
  delete w;
}

// What the program told (a bill printed to a file) holds against the name
// a focus raises with its mouse move, until the clerk presses a key.
TEST_F(BillEventsTest, AToldMessageOutlastsTheNameAFocusRaises) {
  addBill();
  add(QStringLiteral("日期"), QStringLiteral("日期"));
  QMainWindow main;
  StatusBar *bar = showMainWindow(main);
  FrmBill_BillForm *w = FrmBill_BillForm::open(name, false, &main);
  ASSERT_TRUE(w);
  QWidget *date = w->element(QStringLiteral("日期"));
  StatusBar::tell(QStringLiteral("已打印到文件：/tmp/b.pdf"));
  short b = 0, s = 0, u = 0;
  float x = 0, y = 0;
  emit w->CtrlItems()->MouseMove(itemOf(w, date), b, s, x, y, u);
  EXPECT_EQ(bar->paneText(0), QStringLiteral("已打印到文件：/tmp/b.pdf"));
  QTest::keyClick(date, Qt::Key_Shift);
  emit w->CtrlItems()->MouseMove(itemOf(w, date), b, s, x, y, u);
  EXPECT_EQ(bar->paneText(0), QStringLiteral("日期"));
  // A told message that nothing wrote over gives way by itself at the key.
  StatusBar::tell(QStringLiteral("已打印到文件：/tmp/b.pdf"));
  QTest::keyClick(date, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(bar->paneText(0), QStringLiteral("日期"));
  ASSERT_TRUE(w->close());
  delete w;
}

} // namespace

// A grid cell edited in the bill: the strip above bottom-aligned text is the
// cell's white, not the backdrop the bill's scroll area shows around it.
TEST_F(BillEventsTest, TheEditedGridCellIsWhiteAboveItsText) {
  addBill();
  addElement(name, QStringLiteral("明细"), QStringLiteral("表格"), QRect(10, 10, 201, 121),
             [](data::TemplateElement &e) {
               e.mt[0] = QStringLiteral("2");
               e.mt[1] = QStringLiteral("1");
             });
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  auto *grid = qobject_cast<SGrid *>(w->element(QStringLiteral("明细")));
  ASSERT_TRUE(grid);
  grid::ColStyle style(grid::ColStyle::forColumns(201, 1));
  style.setValue(1, QStringLiteral("13"), QStringLiteral("1")); // bottom
  grid->setColStyle(style.text());
  grid->Refresh();
  QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
  QApplication::processEvents();
  QPlainTextEdit *editor = grid->editor();
  ASSERT_TRUE(editor->isVisible());
  QTest::keyClicks(editor, QStringLiteral("12"));
  const QRect text = editor->viewport()->geometry();
  ASSERT_GT(text.top(), 20); // a tall row: the text sits low in the editor

  const QImage shot = w->grab().toImage();
  test::grabWidget(w, QStringLiteral("bill_grid_cell_edited"));
  const QPoint strip = editor->mapTo(w, QPoint(editor->width() / 2, text.top() / 2));
  EXPECT_EQ(shot.pixelColor(strip), QColor(Qt::white));
  const QPoint below = editor->mapTo(w, QPoint(2, text.bottom() - 1));
  EXPECT_EQ(shot.pixelColor(below), QColor(Qt::white));
}

namespace tq {
namespace {

// The Tab key walks the bill's elements and nothing else: out of an edited
// grid cell it reaches the next element, and past the last element it comes
// round to the first, with no stop between that shows nothing.
TEST_F(BillEventsTest, TabWalksTheElementsWithNoEmptyStop) {
  addBill();
  int tab = 0;
  for (const char *element : {"甲", "明细", "乙"}) {
    const bool grid = QString::fromUtf8(element) == QStringLiteral("明细");
    addElement(name, QString::fromUtf8(element), grid ? QStringLiteral("表格") : QStringLiteral("编辑框"),
               QRect(10, 10 + 130 * tab, 201, grid ? 121 : 28), [&](data::TemplateElement &e) {
                 e.tab = tab;
                 if (grid) {
                   e.mt[0] = QStringLiteral("2");
                   e.mt[1] = QStringLiteral("1");
                 } else {
                   e.presetData = QLatin1String("");
                 }
               });
    ++tab;
  }
  FrmBill_BillForm *w = openBill();
  ASSERT_TRUE(w);
  w->activateWindow();
  QApplication::processEvents();
  const auto owner = [&]() -> QString {
    QWidget *f = QApplication::focusWidget();
    for (const char *name : {"甲", "明细", "乙"}) {
      QWidget *e = w->element(QString::fromUtf8(name));
      if (e && (e == f || e->isAncestorOf(f)))
        return QString::fromUtf8(name);
    }
    return f ? QStringLiteral("<%1 %2>").arg(QLatin1String(f->metaObject()->className()), f->objectName())
             : QStringLiteral("<none>");
  };
  auto *grid = qobject_cast<SGrid *>(w->element(QStringLiteral("明细")));
  ASSERT_TRUE(grid);
  grid->setColStyle(grid::ColStyle::forColumns(201, 1));
  grid->Refresh();
  QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
  QApplication::processEvents();
  ASSERT_TRUE(grid->editor()->isVisible());
  QTest::keyClicks(grid->editor(), QStringLiteral("12"));
  QStringList walk;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    walk << owner();
  }
  // The grid takes no tab position: it comes after the elements that do.
  EXPECT_EQ(walk, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲")}));
  EXPECT_EQ(grid->CellValue(1, 1), QStringLiteral("12"));
}

} // namespace
} // namespace tq
