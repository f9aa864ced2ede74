// The template road: a new template from the main page into the designer,
// its elements drawn with the toolbox and set in the property grid, its
// formula typed, saved, closed and opened again from the gallery.
#include "app/main_frm.h"
#include "bill/frm_bill_bill_form.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/dialogs/frm_template_formula.h"
#include "designer/frame/dialogs/frm_template_properties.h"
#include "designer/frame/frm_bill_designer.h"
#include "elements/amount_date/value_element.h"
#include "elements/text/combo_box.h"
#include "elements/text/dropdown_window.h"
#include "library/gallery_canvas.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/property_grid_delegate.h"
#include "roads/road_fixture.h"
#include "support/grab.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace tq::test {
namespace {

using designer::FrmBill_Designer;

class RoadTemplate : public RoadTest {
protected:
  // The scanned cheque as a clerk makes the template over it: 新建票据, the
  // name, the picture, its size in millimetres, 确定. The designer comes up.
  FrmBill_Designer *newTemplateOverScan() {
    // A 230 x 80 mm cheque scanned at 200 dpi.
    QImage scan(1811, 630, QImage::Format_RGB32);
    scan.fill(QColor(235, 245, 235));
    const QString scanPath = folder_.file(QStringLiteral("支票.jpg"));
    EXPECT_TRUE(scan.save(scanPath, "JPG"));
    ui_->answerInput(QStringLiteral("转账支票"));
    ui_->answerOpenFile(scanPath);
    bool propertiesShown = false;
    atNextModal([&](QWidget *modal) {
      auto *dialog = qobject_cast<designer::FrmTemplateProperties *>(modal);
      ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
      propertiesShown = true;
      auto *browse = dialog->findChild<QToolButton *>(QStringLiteral("btnEditBuddy"));
      ASSERT_NE(browse, nullptr);
      QTest::mouseClick(browse, Qt::LeftButton);
      for (auto [edit, text] :
           {std::pair{dialog->widthEdit(), "230"}, std::pair{dialog->heightEdit(), "80"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
      }
      QTest::mouseClick(dialog->btnOK(), Qt::LeftButton);
    });
    clickTask(QStringLiteral("新建票据"), [&] {
      return dialogsAnswered() && FrmBill_Designer::existing() &&
             frontWindow() == FrmBill_Designer::existing();
    });
    EXPECT_TRUE(propertiesShown);
    return FrmBill_Designer::existing();
  }

  // A toolbar button of the designer, clicked; then done is waited for.
  void clickTool(FrmBill_Designer *d, const QString &caption, const std::function<bool()> &done) {
    QAbstractButton *b = buttonIn(d, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(settle(done)) << "what " << caption.toStdString() << " was clicked for did not happen";
  }
  // A tool chosen: the next press on the canvas draws.
  static bool drawing(FrmBill_Designer *d) { return d->MouseMode == QStringLiteral("Cross"); }

  // A menu of the designer's menu bar opened with a click, and its item clicked.
  // Then done is waited for.
  void clickMenu(FrmBill_Designer *d, QMenu *menu, const QString &caption,
                 const std::function<bool()> &done) {
    ASSERT_NE(menu, nullptr);
    QMenuBar *bar = d->commands()->commandBars()->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << "the menu did not open";
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
      if (a->text() == caption)
        item = a;
    ASSERT_NE(item, nullptr) << caption.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_TRUE(settle([&] { return !menu->isVisible() && done(); }));
    EXPECT_FALSE(menu->isVisible());
  }

  // A rectangle drawn on the canvas with the mouse, from one canvas point
  // to another: the events go to whatever lies on top there.
  void drawOnCanvas(FrmBill_Designer *d, QRect box) {
    const int before = d->RsCtl.recordCount();
    QWidget *top = d->window();
    const QPoint from = d->backPic()->mapTo(top, box.topLeft());
    QWidget *under = top->childAt(from);
    ASSERT_NE(under, nullptr);
    QTest::mousePress(under, Qt::LeftButton, {}, under->mapFrom(top, from));
    const QPoint mid = d->backPic()->mapTo(top, box.center());
    QTest::mouseMove(under, under->mapFrom(top, mid));
    const QPoint to = d->backPic()->mapTo(top, box.bottomRight());
    QTest::mouseMove(under, under->mapFrom(top, to));
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFrom(top, to));
    EXPECT_TRUE(settle([&] { return d->RsCtl.recordCount() > before; })) << "no element drawn";
  }

  // The value cell of a property-grid item, by its caption as shown (without
  // the leading blanks); its category opened first when it is closed.
  static QModelIndex valueCell(FrmBill_Designer *d, const QString &caption) {
    QTreeView *view = d->propertyGrid1()->view();
    QAbstractItemModel *m = view->model();
    for (int c = 0; c < m->rowCount(); ++c) {
      const QModelIndex head = m->index(c, 0);
      for (int r = 0; r < m->rowCount(head); ++r) {
        const QModelIndex cap = m->index(r, 0, head);
        if (m->data(cap).toString().trimmed() != caption || view->isRowHidden(r, head))
          continue;
        if (!view->isExpanded(head)) {
          // A double-click on the category's row opens it.
          view->scrollTo(head);
          const QPoint at = view->visualRect(head).center();
          QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
          QApplication::processEvents();
        }
        return m->index(r, 1, head);
      }
    }
    return {};
  }

  // What the grid shows as an item's value (lines of a list one per line).
  static QString propertyText(FrmBill_Designer *d, const QString &caption) {
    const QModelIndex value = valueCell(d, caption);
    const PropItem *item = value.isValid() ? PropertyGridDelegate::itemAt(value) : nullptr;
    if (!item)
      return QStringLiteral("<no item %1>").arg(caption);
    return item->displayText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }

  // A click on the canvas at a canvas point, on whatever lies on top there.
  void clickOnCanvas(FrmBill_Designer *d, QPoint point, const std::function<bool()> &done) {
    QWidget *top = d->window();
    const QPoint at = d->backPic()->mapTo(top, point);
    QWidget *under = top->childAt(at);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(top, at));
    EXPECT_TRUE(settle(done));
  }

  // Types into a property-grid item as a clerk does: a click on its value,
  // a double-click opens the editor, the old text selected and typed over,
  // Enter (lines of a list with Enter between them, Ctrl+Enter after them).
  void typeProperty(FrmBill_Designer *d, const QString &caption, const QString &text) {
    QTreeView *view = d->propertyGrid1()->view();
    const QModelIndex value = valueCell(d, caption);
    ASSERT_TRUE(value.isValid()) << "no item " << caption.toStdString();
    view->scrollTo(value);
    // A click into a window makes it the active one; the window manager
    // does that for a person, and offscreen nothing does it after a modal
    // dialog has gone.
    if (!QApplication::activeWindow())
      QApplication::setActiveWindow(view->window());
    const QPoint at = view->visualRect(value).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QWidget *editor = QApplication::focusWidget();
    const QPointer<QWidget> open = editor;
    ASSERT_TRUE(editor && editor != view && view->isAncestorOf(editor))
        << "no editor opened on " << caption.toStdString();
    // A list is picked from by typing its entry's first characters;
    // other editors have their old text selected and typed over.
    auto *list = qobject_cast<QComboBox *>(editor);
    if (!list || list->isEditable())
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    const bool lines = qobject_cast<QPlainTextEdit *>(editor) != nullptr;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
      if (i > 0)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      typeKeys(parts.at(i));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return,
                    lines ? Qt::ControlModifier : Qt::NoModifier);
    EXPECT_TRUE(settle([&] { return (!open || !open->isVisible()) && propertyText(d, caption) == text; }));
    // The entry is taken at once: the editor has closed and the grid shows it.
    EXPECT_TRUE(!open || !open->isVisible()) << "the entry in " << caption.toStdString() << " was not taken";
    EXPECT_EQ(propertyText(d, caption).toStdString(), text.toStdString());
  }
};

TEST_F(RoadTemplate, ATemplateDrawnTypedSavedAndOpenedAgain) {
  step(QStringLiteral("log in as 系统管理员 with the empty password"));
  ASSERT_TRUE(logIn());
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();

  step(
      QStringLiteral("新建票据 in the task panel, name 转账支票, the scanned form chosen, 确定 in 模板属性"));
  FrmBill_Designer *designer = newTemplateOverScan();
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 票据种类 FROM 票据模板表 WHERE 票据模板名称 = '转账支票'")).toString(),
      QStringLiteral("常用票据"));

  step(QStringLiteral("the designer of 转账支票 comes up in front"));
  ASSERT_NE(designer, nullptr);
  ASSERT_EQ(frontWindow(), designer);
  EXPECT_TRUE(designer->windowTitle().contains(QStringLiteral("转账支票")))
      << designer->windowTitle().toStdString();

  // What the clerk draws and types: the tool (from the toolbar, or from
  // the 控件 menu), the box on the scanned form (canvas pixels), the name
  // typed (or the one the designer gives), where it prints (mm) and the
  // kind's own items.
  struct Placed {
    const char *tool;
    bool fromMenu;
    QRect box;
    const char *name;
    bool rename;
    double printLeft, printTop;
    QList<std::pair<const char *, const char *>> items;
  };
  // clang-format off
  const QList<Placed> placed = {
      {"编辑框", false, {40, 40, 200, 30}, "收款人", true, 20.3, 12.75, {}},
      {"编辑框", false, {40, 90, 300, 30}, "大写", true, 30, 25.5, {{"分类", "中文大写一"}}},
      {"金额明细", false, {40, 140, 240, 40}, "小写", true, 150.2, 25.5, {}},
      {"间隔框", true, {300, 40, 150, 30}, "金额", true, 150.2, 40, {{"最高位", "万"}}},
      {"日期", false, {40, 200, 260, 30}, "日期0", false, 160, 8.25, {}},
      {"检查框", false, {40, 250, 30, 30}, "检查框0", false, 10, 40, {}},
      {"下拉框", false, {40, 300, 200, 30}, "下拉框0", false, 20.5, 50, {{"分类", "列表"}, {"列表项", "货款\n房租"}}},
      {"二维码", false, {300, 250, 100, 100}, "二维码0", false, 200, 52.5,
       {{"预置数据", "TQ-0001"}, {"打印宽度", "20"}, {"打印高度", "20"}}},
  };
  // clang-format on
  for (const Placed &p : placed) {
    const QString name = QString::fromUtf8(p.name);
    const QString tool = QString::fromUtf8(p.tool);
    step(QStringLiteral("%1 %2, a box drawn on the form, %3 set in the property grid")
             .arg(tool, p.fromMenu ? QStringLiteral("in the menu 控件") : QStringLiteral("on the toolbar"),
                  name));
    const int before = designer->RsCtl.recordCount();
    if (p.fromMenu)
      clickMenu(designer, designer->commands()->toolMenu(), tool, [&] { return drawing(designer); });
    else
      clickTool(designer, tool, [&] { return drawing(designer); });
    drawOnCanvas(designer, p.box);
    ASSERT_EQ(designer->RsCtl.recordCount(), before + 1);
    EXPECT_EQ(designer->MouseMode, QStringLiteral("Arrow")); // one element per tool choice
    if (p.rename)
      typeProperty(designer, QStringLiteral("名称"), name);
    ASSERT_NE(designer->control(name + QStringLiteral("_Name")), nullptr);
    for (const auto &[caption, text] : p.items)
      typeProperty(designer, QString::fromUtf8(caption), QString::fromUtf8(text));
    typeProperty(designer, QStringLiteral("打印左边距"), QString::number(p.printLeft));
    typeProperty(designer, QStringLiteral("打印顶边距"), QString::number(p.printTop));
  }
  EXPECT_EQ(designer->Modified, -1);
  grabWidget(designer, QStringLiteral("road-template-drawn"));

  step(QStringLiteral("模板公式 on the toolbar: the formula editor, [大写]=[小写] typed, 确定"));
  bool editorShown = false;
  atNextModal([&](QWidget *modal) {
    auto *editor = qobject_cast<designer::FrmTemplateFormula *>(modal);
    ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
    editorShown = true;
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("模板公式"));
    typeInto(editor->richTextBox1(), QStringLiteral("[大写]=[小写]"));
    QTest::mouseClick(editor->btnOK(), Qt::LeftButton);
  });
  clickTool(designer, QStringLiteral("模板公式"), [&] { return dialogsAnswered(); });
  EXPECT_TRUE(editorShown);
  EXPECT_EQ(
      scalar(QStringLiteral("SELECT 模板公式 FROM 票据模板表 WHERE 票据模板名称 = '转账支票'")).toString(),
      QStringLiteral("[大写]=[小写]"));

  step(QStringLiteral("保存 on the toolbar: 保存成功！ and the elements in the account set"));
  ui_->answer(MsgAnswer::Ok);
  clickTool(designer, QStringLiteral("保存"), [&] { return told(); });
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "保存成功！");
  EXPECT_EQ(designer->Modified, 0);
  const auto column = [&](const QString &name, const char *col) {
    return scalar(
        QStringLiteral("SELECT [%1] FROM 模板明细表 WHERE 票据模板名称 = '转账支票' AND 控件名称 = ?")
            .arg(QString::fromUtf8(col)),
        {name});
  };
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE 票据模板名称 = '转账支票'")).toInt(),
            placed.size());
  for (const Placed &p : placed) {
    const QString name = QString::fromUtf8(p.name);
    EXPECT_EQ(column(name, "M控件类型").toString().toStdString(), p.tool) << p.name;
    EXPECT_EQ(column(name, "M左边距").toInt(), p.box.left()) << p.name;
    EXPECT_EQ(column(name, "M顶边距").toInt(), p.box.top()) << p.name;
    EXPECT_DOUBLE_EQ(column(name, "p左边距").toDouble(), p.printLeft) << p.name;
    EXPECT_DOUBLE_EQ(column(name, "p顶边距").toDouble(), p.printTop) << p.name;
  }
  EXPECT_EQ(column(QStringLiteral("大写"), "MT1").toInt(), 1);
  EXPECT_EQ(column(QStringLiteral("下拉框0"), "MT1").toInt(), 1);
  EXPECT_EQ(
      column(QStringLiteral("下拉框0"), "MT8").toString().split(QRegularExpression(QStringLiteral("\r?\n"))),
      (QStringList{QStringLiteral("货款"), QStringLiteral("房租")}));
  EXPECT_EQ(column(QStringLiteral("二维码0"), "M预置数据").toString().toStdString(), "TQ-0001");
  // One column for each element in the template's record tables.
  for (const QString &table : {QStringLiteral("票据查询_转账支票"), QStringLiteral("批量套打_转账支票")}) {
    const QString columns =
        scalar(QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info(?)"), {table})
            .toString();
    for (const Placed &p : placed)
      EXPECT_TRUE(columns.split(QLatin1Char('|')).contains(QString::fromUtf8(p.name)))
          << table.toStdString() << " lacks " << p.name << ": " << columns.toStdString();
  }

  step(QStringLiteral("退出 on the toolbar closes the designer without a question"));
  ui_->clearRecords();
  clickTool(designer, QStringLiteral("退出"), [] { return FrmBill_Designer::existing() == nullptr; });
  EXPECT_EQ(FrmBill_Designer::existing(), nullptr);
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();

  step(QStringLiteral("转账支票 clicked in the gallery, 票据设计: the designer with every element as typed"));
  library::GalleryCanvas *gallery = mainPage().drawPic();
  ASSERT_NE(gallery, nullptr);
  int at = -1;
  for (int i = 0; i < gallery->count(); ++i)
    if (gallery->nameAt(i) == QStringLiteral("转账支票"))
      at = i;
  ASSERT_GE(at, 0);
  QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->cellRect(at).center());
  // The designer in front with every element placed.
  clickTask(QStringLiteral("票据设计"), [&] {
    FrmBill_Designer *d = FrmBill_Designer::existing();
    return d && frontWindow() == d && std::all_of(placed.begin(), placed.end(), [d](const Placed &p) {
             return d->control(QString::fromUtf8(p.name) + QStringLiteral("_Name")) != nullptr;
           });
  });
  designer = FrmBill_Designer::existing();
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(frontWindow(), designer);
  for (const Placed &p : placed) {
    const QString name = QString::fromUtf8(p.name);
    QWidget *control = designer->control(name + QStringLiteral("_Name"));
    ASSERT_NE(control, nullptr) << p.name;
    EXPECT_EQ(control->geometry().topLeft(), p.box.topLeft()) << p.name;
    // A click on the element shows its items in the grid.
    clickOnCanvas(designer, control->geometry().center(),
                  [&] { return designer->comboBox1()->property("Text").toString() == name; });
    EXPECT_EQ(designer->comboBox1()->property("Text").toString().toStdString(), p.name);
    EXPECT_EQ(propertyText(designer, QStringLiteral("打印左边距")), QString::number(p.printLeft)) << p.name;
    EXPECT_EQ(propertyText(designer, QStringLiteral("打印顶边距")), QString::number(p.printTop)) << p.name;
    for (const auto &[caption, text] : p.items)
      EXPECT_EQ(propertyText(designer, QString::fromUtf8(caption)).toStdString(), text) << caption;
  }
  grabWidget(designer, QStringLiteral("road-template-reopened"));
  EXPECT_EQ(designer->Modified, 0);

  step(QStringLiteral("模板公式 in the reopened designer shows the formula and lists the saved elements"));
  editorShown = false;
  atNextModal([&](QWidget *modal) {
    auto *editor = qobject_cast<designer::FrmTemplateFormula *>(modal);
    ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
    editorShown = true;
    EXPECT_EQ(editor->richTextBox1()->toPlainText(), QStringLiteral("[大写]=[小写]"));
    QStringList listed;
    for (int i = 0; i < editor->listBox1()->count(); ++i)
      listed << editor->listBox1()->item(i)->text();
    for (const Placed &p : placed)
      EXPECT_TRUE(listed.contains(QString::fromUtf8(p.name))) << p.name;
    QTest::mouseClick(editor->btnCancel(), Qt::LeftButton);
  });
  clickTool(designer, QStringLiteral("模板公式"), [&] { return dialogsAnswered(); });
  EXPECT_TRUE(editorShown);
  EXPECT_TRUE(ui_->messages().empty()) << ui_->messageTexts().join('|').toStdString();

  step(QStringLiteral(
      "收款人 moved in the grid, 退出, Yes to 是否保存对模板的更改？: its row changed in place"));
  const QVariant payeeId = column(QStringLiteral("收款人"), "模板明细ID");
  ASSERT_TRUE(payeeId.isValid());
  clickOnCanvas(designer, designer->control(QStringLiteral("收款人_Name"))->geometry().center(), [&] {
    return designer->comboBox1()->property("Text").toString() == QStringLiteral("收款人");
  });
  typeProperty(designer, QStringLiteral("打印左边距"), QStringLiteral("21.5"));
  EXPECT_EQ(designer->Modified, -1);
  ui_->answer(MsgAnswer::Yes);
  clickTool(designer, QStringLiteral("退出"), [] { return FrmBill_Designer::existing() == nullptr; });
  EXPECT_EQ(FrmBill_Designer::existing(), nullptr);
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "是否保存对模板的更改？");
  EXPECT_DOUBLE_EQ(column(QStringLiteral("收款人"), "p左边距").toDouble(), 21.5);
  EXPECT_EQ(column(QStringLiteral("收款人"), "模板明细ID"), payeeId);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 模板明细表 WHERE 票据模板名称 = '转账支票'")).toInt(),
            placed.size());

  step(QStringLiteral("a double-click on 转账支票 in the gallery: the bill works by the formula typed"));
  const QPoint cell = gallery->cellRect(at).center();
  QTest::mouseClick(gallery, Qt::LeftButton, {}, cell);
  QTest::mouseDClick(gallery, Qt::LeftButton, {}, cell);
  EXPECT_TRUE(settle([] {
    const QList<bill::FrmBill_BillForm *> open = bill::FrmBill_BillForm::openWindows();
    return open.size() == 1;
  }));
  const QList<bill::FrmBill_BillForm *> bills = bill::FrmBill_BillForm::openWindows();
  ASSERT_EQ(bills.size(), 1);
  bill::FrmBill_BillForm *form = bills.first();
  EXPECT_EQ(frontWindow(), form);
  for (const Placed &p : placed)
    EXPECT_NE(form->element(QString::fromUtf8(p.name)), nullptr) << p.name;
  QWidget *figures = form->element(QStringLiteral("小写"));
  QWidget *words = form->element(QStringLiteral("大写"));
  ASSERT_TRUE(figures && words);
  // The amount is typed from the 元 cell (the ninth of eleven), where the
  // caret stands; leaving it runs the formula.
  {
    auto *amount = qobject_cast<CellElement *>(figures);
    ASSERT_NE(amount, nullptr);
    const QRect cells = amount->surfaceRect();
    QTest::mouseClick(figures, Qt::LeftButton, {},
                      cells.topLeft() + QPoint(int(cells.width() * 8.5 / 11), cells.height() * 3 / 4));
    typeKeys(QStringLiteral("1234.5"));
  }
  typeInto(form->element(QStringLiteral("收款人")), QStringLiteral("Acme"));
  EXPECT_EQ(figures->property("Value").toString().toStdString(), "1234.50");
  EXPECT_EQ(words->property("Text").toString().toStdString(), "壹仟贰佰叁拾肆元伍角整");

  step(QStringLiteral("the drop-down of the bill lists 货款 and 房租; 货款 picked"));
  auto *combo = qobject_cast<SComboBox *>(form->element(QStringLiteral("下拉框0")));
  ASSERT_NE(combo, nullptr);
  const QPoint strip = combo->stripRect().center();
  QTest::mousePress(combo, Qt::LeftButton, {}, strip);
  QTest::mouseRelease(combo, Qt::LeftButton, {}, strip);
  EXPECT_TRUE(settle([&] { return combo->dropDownOpen(); }));
  ASSERT_TRUE(combo->dropDownOpen());
  QStringList entries;
  for (int i = 0; i < combo->property("ListCount").toInt(); ++i) {
    QString entry;
    QMetaObject::invokeMethod(combo, "List", Q_RETURN_ARG(QString, entry), Q_ARG(int, i));
    entries << entry;
  }
  EXPECT_EQ(entries.size(), 2);
  const int pick = int(entries.indexOf(QStringLiteral("货款")));
  ASSERT_GE(pick, 0) << entries.join('|').toStdString();
  DropDownWindow *list = combo->dropDownWindow();
  int y = 0;
  while (y < list->height() && list->rowAt(y) != pick)
    ++y;
  ASSERT_LT(y, list->height());
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() / 3, y + 4));
  EXPECT_TRUE(settle([&] { return !combo->dropDownOpen(); }));
  EXPECT_FALSE(combo->dropDownOpen());
  EXPECT_EQ(combo->property("Value").toString().toStdString(), "货款");
}

} // namespace
} // namespace tq::test
