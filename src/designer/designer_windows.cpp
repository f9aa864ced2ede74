#include "designer/designer_windows.h"

#include "data/opener.h"
#include "designer/frame/dialogs/frm_template_formula.h"
#include "designer/frame/dialogs/frm_template_properties.h"
#include "designer/frame/frm_bill_designer.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace tq::designer {

namespace {

// Closes the open designer the way the user would (asking to save when it
// has changes); false when the user keeps it open.
bool closeDesigner(FrmBill_Designer *d) {
  if (auto *sub = qobject_cast<QMdiSubWindow *>(d->parentWidget()))
    return sub->close() || FrmBill_Designer::existing() != d;
  return d->close();
}

data::OpenAnswer openDesigner(const data::OpenRequest &r) {
  if (FrmBill_Designer *open = FrmBill_Designer::existing()) {
    if (open->TemplateName == r.name) {
      open->activateWindow();
      if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
        sub->mdiArea()->setActiveSubWindow(sub);
      return QVariant(true);
    }
    // One designer at a time: the first template is saved (or not) and closed
    // before the second one loads, never shown under the second's caption.
    if (!closeDesigner(open))
      return QVariant(false);
  }
  auto *designer = new FrmBill_Designer;
  if (!designer->Load(r.name)) {
    delete designer;
    return QVariant(false);
  }
  QMdiArea *area = r.parent ? r.parent->findChild<QMdiArea *>() : nullptr;
  if (area) {
    QMdiSubWindow *sub = area->addSubWindow(designer);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(designer->windowTitle());
    sub->setWindowIcon(designer->windowIcon());
    sub->showMaximized();
  } else {
    designer->resize(1024, 700);
    designer->show();
  }
  return QVariant(true);
}

// The properties dialog on the template in the request's name: mode
// "新建票据" makes it in the folder of the argument "folder", any other mode
// edits it. Answers whether this opening created the template.
data::OpenAnswer openProperties(const data::OpenRequest &r) {
  const QString mode = r.mode.isEmpty() ? QStringLiteral("模板属性") : r.mode;
  const QString caption = !r.caption.isEmpty() ? r.caption : data::templateCaption(mode, r.name);
  FrmTemplateProperties dialog(r.parent);
  if (!dialog.open(mode == QStringLiteral("新建票据") ? TemplateProperties::Mode::New
                                                      : TemplateProperties::Mode::Edit,
                   r.name, caption, r.arguments.value(QStringLiteral("folder")).toString()))
    return QVariant(false);
  dialog.exec();
  return QVariant(dialog.ResultDlg());
}

// The formula and code editor on the template in the request's name. The
// request's mode says which text it edits: "模板公式" or "模板代码" (the
// window's caption is then the mode itself); any other request edits an
// element's code item, named by the caption ("运行代码 - name"), with its code
// in the argument "text". Answers DialogResult and ResultDlg.
data::OpenAnswer openFormula(const data::OpenRequest &r) {
  FormulaEditor::Mode mode = FormulaEditor::Mode::ElementCode;
  if (r.mode == QStringLiteral("模板公式"))
    mode = FormulaEditor::Mode::Formula;
  else if (r.mode == QStringLiteral("模板代码"))
    mode = FormulaEditor::Mode::TemplateCode;
  const QString caption = mode == FormulaEditor::Mode::ElementCode ? r.caption : r.mode;
  FrmTemplateFormula dialog(mode, caption, r.name, r.arguments.value(QStringLiteral("text")).toString(),
                            r.parent);
  dialog.exec();
  return QVariant(QVariantMap{{QStringLiteral("DialogResult"), dialog.DialogResult()},
                              {QStringLiteral("ResultDlg"), dialog.ResultDlg()}});
}

} // namespace

void registerDesignerWindows() {
  data::Opener::instance().registerWindow(QStringLiteral("Frm票据打印_票据设计"), openDesigner);
  data::Opener::instance().registerWindow(QStringLiteral("Frm票据打印_模板属性"), openProperties);
  data::Opener::instance().registerWindow(QStringLiteral("Frm票据打印_模板公式"), openFormula);
}

} // namespace tq::designer
