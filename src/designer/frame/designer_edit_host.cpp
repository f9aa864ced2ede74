/*
 * Answers property editing from the live designer window and carries its changes back there. Most
 * methods read or set one window member. The exceptions are replaceRenamedControl, which rebuilds
 * an element from its row after a rename, and editScript, which runs the formula dialog and
 * returns its text.
 */
#include "designer/frame/designer_edit_host.h"

#include "data/opener.h"
#include "designer/frame/drag_overlay.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer/store/element_from_row.h"
#include "elements/text/combo_box.h"
#include "platform/controls/page_canvas.h"

#include <QWidget>

namespace tq::designer {

QWidget *DesignerEditHost::currentElement() const {
  return w_.CurCtl.data();
}

QString DesignerEditHost::currentName() const {
  return w_.comboBox1()->Text();
}

void DesignerEditHost::markModified() {
  w_.Modified = -1;
}

QSize DesignerEditHost::canvasPixels() const {
  return w_.backPic()->size();
}

// Record names carry the _Name suffix, so the full control name is expected. The pointer leads
// into CtlList itself: writes change the record. Null when no record matches.
CtlInfo *DesignerEditHost::record(const QString &controlName) {
  for (int i = 0; i < w_.CtlCount; ++i)
    if (w_.CtlList[i].Name == controlName)
      return &w_.CtlList[i];
  return nullptr;
}

void DesignerEditHost::drawSelFrames() {
  w_.DrawSelFrames();
}

void DesignerEditHost::replaceRenamedControl(const QString &oldName, const QString &newName, int row) {
  QWidget *old = w_.control(oldName + QStringLiteral("_Name"));
  const int keep = w_.RsCtl.position();
  // LoadCtl is given no row number, so the cursor has to stand on the element's row; afterwards it
  // goes back to where it was.
  w_.RsCtl.setPosition(row);
  const LoadedControl built = LoadCtl(w_.RsCtl, w_.backPic(), *w_.CtrlItems);
  w_.RsCtl.setPosition(keep);
  if (built.control) {
    built.control->setMouseTracking(true);
    for (QWidget *c : built.control->findChildren<QWidget *>())
      c->setMouseTracking(true);
    if (old)
      built.control->stackUnder(old); // keeps its place among the others
    built.control->show();
  }
  if (old) {
    // deleteLater leaves the old widget alive for a while; without its object name a search by
    // name no longer finds it.
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  w_.dragOverlay()->raise();

  SComboBox *list = w_.comboBox1();
  // Entry 0 is the one for no single element, so a result below 1 falls back to the entry now
  // chosen.
  int index = list->FindItem(0, oldName, true);
  if (index < 1)
    index = list->ListIndex();
  // The new control becomes current; the grid in use is not built again.
  // Choosing the entry writes the name as a pick, not as typing, so the list
  // does not drop down even while it holds the keyboard.
  w_.SkipPropGrid = -1;
  if (index >= 1) {
    list->setList(index, newName);
    list->setListIndex(index);
  }
  w_.SkipPropGrid = 0;
  w_.CurCtl = w_.control(newName + QStringLiteral("_Name"));
}

QString DesignerEditHost::templateName() const {
  return w_.TemplateName;
}

void DesignerEditHost::hideNudgePanel() {
  w_.movePic()->hide();
}

// No answer and a cancelled dialog both give nullopt; an accepted but empty text comes back as an
// empty string, so the two stay distinct.
std::optional<QString> DesignerEditHost::editScript(const QString &caption, const QString &text) {
  data::OpenRequest r =
      data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_模板公式"), QString(), w_.TemplateName);
  r.caption = caption;
  r.arguments.insert(QStringLiteral("text"), text);
  r.parent = &w_;
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  if (!answer)
    return std::nullopt;
  const QVariantMap m = answer->toMap();
  if (!m.value(QStringLiteral("DialogResult")).toBool())
    return std::nullopt;
  return m.value(QStringLiteral("ResultDlg")).toString();
}

} // namespace tq::designer
