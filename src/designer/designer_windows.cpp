#include "designer/designer_windows.h"

#include "data/opener.h"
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

} // namespace

void registerDesignerWindows() {
  data::Opener::instance().registerWindow(QStringLiteral("Frm票据打印_票据设计"), openDesigner);
}

} // namespace tq::designer
