/*
 * Turns the events of a bill window's elements into actions: running element code, recalculating
 * formulas, moving the focus and showing names in the status bar. Element signals arrive through
 * the connections made in the constructor, while Enter comes through an application-wide event
 * filter that works only after watchKeys has been called. CtlGotFocus records the focused
 * element's name, and enterPressed needs it to find the current row and the next stop. Check box
 * groups and button code are read from the database at each click, whereas focus and Enter
 * handling go by the window's element rows.
 */
#include "bill/script/element_events.h"

#include "bill/bill_canvas.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/script/script_host.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "elements/control_items.h"
#include "elements/element.h"
#include "platform/controls/status_bar.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <algorithm>

namespace tq::bill {

namespace {

// Control object names carry this suffix and element rows do not, so it must be removed or added
// before the two are compared.
const QString kNameSuffix = QStringLiteral("_Name");

bool isSet(const QVariant &v) {
  return v.toString().trimmed() == QStringLiteral("1");
}

// A missing or non-numeric TAB reads as -1. Such a row sorts ahead of 0 and is not accepted as a
// target of Enter.
int tabOf(const ElementRow &row) {
  bool ok = false;
  const int t = row.value(QStringLiteral("TAB")).toString().trimmed().toInt(&ok);
  return ok ? t : -1;
}

// Null, empty text and the entry <无> all mean that nothing is linked.
bool linkedName(const QVariant &v) {
  return !v.isNull() && !v.toString().isEmpty() && v.toString() != QStringLiteral("<无>");
}

} // namespace

ElementEvents::ElementEvents(FrmBill_BillForm *window) : QObject(window), window_(window) {
  ControlItems *items = window->CtrlItems();
  // The collection passes its parameters by reference: direct connections only.
  connect(items, &ControlItems::DblClick, this, &ElementEvents::DblClick, Qt::DirectConnection);
  connect(items, &ControlItems::SelChange, this, &ElementEvents::SelChange, Qt::DirectConnection);
  connect(items, &ControlItems::Change, this, &ElementEvents::Change, Qt::DirectConnection);
  connect(items, &ControlItems::MouseMove, this, &ElementEvents::MouseMove, Qt::DirectConnection);
  connect(items, &ControlItems::CtlClick, this, &ElementEvents::CtlClick, Qt::DirectConnection);
  connect(items, &ControlItems::CtlGotFocus, this, &ElementEvents::CtlGotFocus, Qt::DirectConnection);
  connect(items, &ControlItems::CtlLostFocus, this, &ElementEvents::CtlLostFocus, Qt::DirectConnection);
}

// A null control gives an empty name, which enterPressed reads as no focused element. A name
// without the suffix comes back unchanged.
QString ElementEvents::elementName(const QObject *control) {
  if (!control)
    return {};
  const QString n = control->objectName();
  return n.endsWith(kNameSuffix) ? n.left(n.size() - kNameSuffix.size()) : n;
}

void ElementEvents::watchKeys() {
  // One watch over the program's key presses stands in for a filter on each
  // element and each of its parts: the key is looked at only when it is
  // Enter and its receiver lies in one of the window's elements.
  if (watching_)
    return;
  watching_ = true;
  // Qt drops the filter by itself when this object is destroyed.
  qApp->installEventFilter(this);
}

bool ElementEvents::inElement(const QObject *watched) const {
  const QWidget *canvas = window_->BackPic();
  const QObject *control = watched;
  // Climbs to the direct child of the canvas, so a key typed in an inner editor counts for the
  // element around it. A widget outside the canvas runs out of parents and gives false.
  while (control && control->parent() != canvas)
    control = control->parent();
  if (!control)
    return false;
  // Being a child of the canvas is not enough: the widget must also be one of the window's
  // elements.
  const QList<QWidget *> controls = window_->elements().controls();
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// Returning true keeps the key from its receiver. That happens only when enterPressed asks for it;
// otherwise Enter reaches the widget as usual.
bool ElementEvents::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only where the key arrives: an editor that ignores Enter passes the
    // event on to its element, which must not handle it a second time.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        watched == QApplication::focusWidget() && inElement(watched))
      return enterPressed();
  }
  return QObject::eventFilter(watched, event);
}

void ElementEvents::runOwnCode(ControlItem *item, const QString &procedure) {
  if (Element *e = item ? item->Ctrl() : nullptr)
    window_->MyCode(procedure, e->RunCode()); // every caller ignores the answer
}

void ElementEvents::DblClick(ControlItem *item) {
  QObject *control = item ? item->Ctrl() : nullptr;
  if (!control)
    return;
  const QString name = elementName(control);
  const auto &rows = window_->elementRows();
  // Double clicks matter only for elements whose row has the kind 图片; others leave before the
  // dialog opens.
  const bool picture = std::any_of(rows.begin(), rows.end(), [&](const ElementRow &r) {
    return r.name() + kNameSuffix == control->objectName() && r.kind() == QStringLiteral("图片");
  });
  if (!picture)
    return;
  const data::OpenAnswer answer = data::Opener::instance().openDialog(
      QStringLiteral("Frm公共_消息框"),
      {{QStringLiteral("Value"), QStringLiteral("选择更新\"%1\"中的图片！").arg(name)},
       {QStringLiteral("BtnNew"), QStringLiteral("加载图片")},
       {QStringLiteral("BtnCover"), QStringLiteral("清除图片")}});
  // Any answer other than New or Cover, none included, leaves the picture as it is.
  const QString choice = answer ? answer->toString() : QString();
  if (choice == QStringLiteral("New")) {
    const QString path = UiService::instance().openFileName(QStringLiteral("加载图片"), QString());
    if (path.isEmpty())
      return;
    // A file that cannot be used leaves the picture without a word.
    control->setProperty("FilePath", path);
    // Called by name because the control is held as a plain QObject; FilePath is set first so that
    // the refresh finds the new path.
    QMetaObject::invokeMethod(control, "Refresh");
  } else if (choice == QStringLiteral("Cover")) {
    control->setProperty("FilePath", QString());
    QMetaObject::invokeMethod(control, "Cls");
  }
}

void ElementEvents::SelChange(ControlItem *) {
  window_->formulaAfterInput();
}

void ElementEvents::Change(ControlItem *item, short &U) {
  if (U == 0)
    runOwnCode(item, QStringLiteral("Change"));
}

void ElementEvents::MouseMove(ControlItem *item, short &, short &, float &, float &, short &U) {
  if (!item)
    return;
  QObject *control = nullptr;
  // U selects the part under the pointer: 0 is the element itself, 1 its button, and other values
  // are ignored.
  if (U == 0)
    control = item->Ctrl();
  else if (U == 1)
    control = item->CtlButton();
  else
    return;
  if (!control)
    return;
  const QString n = control->objectName();
  if (auto *main = qobject_cast<QMainWindow *>(window_->window()))
    if (auto *bar = main->findChild<StatusBar *>(); bar && !bar->showsTold()) {
      // What the main page showed there comes back when the bill closes.
      if (bar != statusBar_ || bar->paneText(0) != statusShown_)
        statusBefore_ = bar->paneText(0);
      // Bar and shown name are remembered so that the next move can tell its own text from a
      // foreign one. Moving from element A to B finds A in the pane and keeps the earlier saved
      // text; a text set by others in between becomes the one to restore.
      statusBar_ = bar;
      // Five is the length of the _Name suffix. qMax guards shorter names, since left with a
      // negative length returns the whole string.
      statusShown_ = n.left(qMax(0, n.size() - 5));
      bar->setPaneText(0, statusShown_);
    }
}

void ElementEvents::giveStatusBack() {
  // Restores only while the pane still shows the last hovered name, so a newer text is not
  // overwritten. The bar is forgotten either way, which makes a second call do nothing.
  if (statusBar_ && statusBar_->paneText(0) == statusShown_)
    statusBar_->setPaneText(0, statusBefore_);
  statusBar_ = nullptr;
}

void ElementEvents::CtlClick(ControlItem *item, short &U) {
  if (U == 0)
    clearGroup(item);
  else if (U == 1)
    runButton(item);
}

void ElementEvents::clearGroup(ControlItem *item) {
  QObject *control = item ? item->Ctrl() : nullptr;
  // indexOfProperty sees properties declared by the control's class, not dynamic ones, so controls
  // without a declared GroupString are left out.
  if (!control || control->metaObject()->indexOfProperty("GroupString") < 0)
    return;
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  // Every value is bound: names and groups are the template's own text.
  const QString sql =
      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %1 <> ? AND %4 = ? AND %5 = ?")
          .arg(db::quoteName(QStringLiteral("控件名称")), db::quoteName(data::tbl::TemplateElements),
               db::quoteName(QStringLiteral("票据模板名称")), db::quoteName(QStringLiteral("M控件类型")),
               db::quoteName(QStringLiteral("MT2")));
  // The values follow the placeholders: template, clicked element, kind, group. The <> condition
  // spares the clicked box: with A, B and C in one group, a click on A sets B and C to 0 and
  // leaves A's own value alone.
  const auto rows =
      session.db().select(sql, {window_->templateName(), elementName(control), QStringLiteral("检查框"),
                                control->property("GroupString").toString()});
  if (!rows) {
    ui::warn(session.db().lastError());
    return;
  }
  // Names come from the stored template, so one that the open window does not have is skipped.
  for (int i = 0; i < rows->size(); ++i)
    if (QWidget *other = window_->element(rows->value(i, 0).toString()))
      other->setProperty("Value", QStringLiteral("0"));
}

void ElementEvents::runButton(ControlItem *item) {
  QObject *button = item ? item->CtlButton() : nullptr;
  if (!button)
    return;
  runButtonNamed(elementName(button));
}

void ElementEvents::runButtonNamed(const QString &name) {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return;
  // The code is read afresh at every click.
  const QString sql =
      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
          .arg(db::quoteName(QStringLiteral("运行代码")), db::quoteName(data::tbl::TemplateElements),
               db::quoteName(QStringLiteral("票据模板名称")), db::quoteName(QStringLiteral("控件名称")));
  const auto rows = session.db().select(sql, {window_->templateName(), name});
  if (!rows) {
    ui::warn(session.db().lastError());
    return;
  }
  if (rows->isEmpty())
    return;
  const QVariant code = rows->value(0, 0);
  if (code.isNull() || code.toString().isEmpty())
    return;
  window_->scriptHost().runButtonCode(name, code.toString());
}

void ElementEvents::CtlGotFocus(ControlItem *item) {
  QObject *control = item ? item->Ctrl() : nullptr;
  // Recorded before the early return below, so Enter handling has the name even when no further
  // work is done here.
  focused_ = elementName(control);
  const auto &rows = window_->elementRows();
  if (rows.isEmpty())
    return;
  bool linked = false;
  // Saving is offered only when both the table and the column are linked; an element without a row
  // leaves the command disabled.
  for (const ElementRow &row : rows) {
    if (row.name() == focused_) {
      linked = linkedName(row.value(QStringLiteral("关联表名"))) &&
               linkedName(row.value(QStringLiteral("关联列名")));
      break;
    }
  }
  // One caption stands for the menu item and the toolbar button alike.
  window_->setCommandEnabled(QStringLiteral("保存资料"), linked);
  runOwnCode(item, QStringLiteral("GotFocus"));
}

void ElementEvents::CtlLostFocus(ControlItem *item) {
  // Formulas come first; in the other order the LostFocus code would run before they had taken in
  // the last input.
  window_->formulaAfterInput();
  runOwnCode(item, QStringLiteral("LostFocus"));
}

bool ElementEvents::enterPressed() {
  if (focused_.isEmpty())
    return false;
  // Sorted as a copy, so the window's own row order stays as it is. The stable sort keeps that
  // order among rows with equal TAB.
  QList<ElementRow> rows = window_->elementRows();
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ElementRow &a, const ElementRow &b) { return tabOf(a) < tabOf(b); });
  static const QStringList targets{
      QStringLiteral("按钮"),     QStringLiteral("编辑框"), QStringLiteral("日期"),  QStringLiteral("下拉框"),
      QStringLiteral("金额明细"), QStringLiteral("间隔框"), QStringLiteral("检查框")};
  // passed turns true at the focused row, and the first suitable row after it becomes the target.
  // With TABs 1, 2, 3, the focus on 1 and row 2 marked invisible, the target is 3. The search does
  // not wrap round to the start.
  bool passed = false;
  bool swallow = false;
  QString target;
  for (const ElementRow &row : rows) {
    const bool focusedRow = row.name() == focused_;
    if (focusedRow) {
      // KeyReturnDown runs whether or not the row passes Enter on, and before the focus moves.
      if (auto *e = qobject_cast<Element *>(window_->element(row.name())))
        window_->MyCode(QStringLiteral("KeyReturnDown"), e->RunCode());
      if (isSet(row.value(QStringLiteral("回车转下一控件")))) {
        swallow = true;
        passed = true;
      }
    }
    if (passed && !focusedRow && targets.contains(row.kind()) && tabOf(row) != -1 &&
        isSet(row.value(QStringLiteral("M可见")))) {
      target = row.name();
      break;
    }
  }
  if (!target.isEmpty()) {
    // Several kinds take typing in an inner part. A target a script disabled
    // or hid keeps the focus where it is.
    QWidget *control = window_->element(target);
    // The row flag tested above is the template's setting, while isVisible is the widget's present
    // state. If this target cannot take the focus, no later row is tried.
    if (QWidget *part = control && control->isVisible() ? FrmBill_BillForm::tabStopOf(control) : nullptr)
      part->setFocus(Qt::TabFocusReason);
  }
  // True even when no target was found: on the last element with 回车转下一控件 set, Enter is consumed
  // and the focus stays.
  return swallow;
}

} // namespace tq::bill
