/*
 * Deletes and duplicates the selected elements while keeping four things in step: the rows of the
 * batch RsCtl, the controls on the canvas, the names in the list box and the records in CtlList.
 * Rows and records are matched by name, a record's name being the row's 控件名称 with "_Name" added.
 * Deleting removes rows and controls first and then rebuilds the records from what is left.
 * Pasting works the other way: it appends a row, a name, a record and a control for each copy.
 */
#include "designer/frame/edit_commands.h"

#include "data/session.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/drag_overlay.h"
#include "designer/frame/element_geometry.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer/store/element_from_row.h"
#include "designer/store/new_element.h"
#include "elements/control_items.h"
#include "elements/sframe.h"
#include "elements/text/combo_box.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/task_panel.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui_service.h"

namespace tq::designer {

namespace {

constexpr int kPasteOffset = 8;

} // namespace

int copyElementRow(db::Recordset &rs, int source) {
  const QStringList own = {QStringLiteral("模板明细ID"), QStringLiteral("控件名称"),
                           QStringLiteral("M左边距"),    QStringLiteral("M顶边距"),
                           QStringLiteral("M宽度"),      QStringLiteral("M高度")};
  // The source values are read out before the new row is added, so the copy does not depend on
  // what adding a row does to the batch.
  QVariantList kept;
  for (int f = 0; f < rs.fieldCount(); ++f)
    kept << rs.value(source, f);
  const int row = rs.addRow();
  for (int f = 0; f < rs.fieldCount(); ++f) {
    if (own.contains(rs.fieldName(f), Qt::CaseInsensitive) || !rs.isUpdatable(f))
      continue;
    // One refused value gives up the whole copy, so a caller never goes on with a half-filled row.
    if (!rs.setValue(row, f, kept.at(f))) {
      rs.deleteRow(row);
      return -1;
    }
  }
  return row;
}

void EditCommands::DeleteCtls() {
  if (UiService::instance().messageBox(QStringLiteral("确定删除选中的控件吗？"), MsgButtons::OkCancel,
                                       MsgIcon::Question) != MsgAnswer::Ok)
    return;
  w_.sFrame1()->hide();
  db::Recordset &rs = w_.RsCtl;
  const int nameField = rs.fieldIndex(QStringLiteral("控件名称"));
  // The index moves on only past a row that stays. After deleteRow the following row is expected
  // at the same index: with row 1 of 0, 1, 2 deleted, the old row 2 is looked at next as row 1.
  for (int row = 0; nameField >= 0 && row < rs.recordCount();) {
    const QString name = rs.value(row, nameField).toString();
    int index = -1;
    for (int i = 0; i < w_.CtlCount && index < 0; ++i)
      if (w_.CtlList.at(i).Name == name + QStringLiteral("_Name"))
        index = i;
    // A row without a record is kept, as is one that is not selected. The selection is read from
    // CtlList, so the records must stay untouched until the loop is over.
    if (index < 0 || w_.CtlList.at(index).SelState == -1) {
      ++row;
      continue;
    }
    const int item = w_.comboBox1()->FindItem(0, name, true);
    if (item >= 0)
      w_.comboBox1()->RemoveItem(item);
    delete w_.control(name + QStringLiteral("_Name"));
    rs.deleteRow(row);
  }
  // Rebuilds the records and the name list from the remaining rows, which also drops the old
  // selection. It hides the frame overlay as well, hence the DrawSelFrames at the end.
  w_.LoadCtlList();
  w_.taskPanel1()->hide();
  w_.comboBox1()->setListIndex(0);
  // -1 is the mark QueryUnload looks for before it asks whether to save.
  w_.Modified = -1;
  // The overlay comes back, empty, so that later frames show on it.
  w_.DrawSelFrames();
}

void EditCommands::PasteCtls(bool copyReady) {
  if (!copyReady)
    return;
  db::Recordset &rs = w_.RsCtl;
  const int nameField = rs.fieldIndex(QStringLiteral("控件名称"));
  // The count is fixed before the loop because each copy is appended to the same list as a
  // selected record. With 5 records, 2 of them selected, the list grows to 7 but the loop still
  // ends at 5 and does not paste the copies again.
  const int count = w_.CtlCount;
  bool pasted = false;
  for (int i = 0; i < count; ++i) {
    // Taken by value: the resize further down may move the list's storage and would leave a
    // reference dangling.
    const CtlInfo source = w_.CtlList.at(i);
    if (source.SelState == -1)
      continue;
    const int sourceRow = rowOfElement(rs, elementNameOf(source.Name));
    if (sourceRow < 0)
      continue; // an element without a row has nothing to copy

    // Gathered anew for each copy, so that names given earlier in this paste count as used. Entry
    // 0 is the list's "<无>" and is no element name.
    QStringList used;
    for (int k = 1; k < w_.comboBox1()->ListCount(); ++k)
      used << w_.comboBox1()->List(k);
    const QString name = newElementName(source.Kind, used);

    const int row = copyElementRow(rs, sourceRow);
    // Nothing but the row has been touched so far, so a failed copy leaves its source selected and
    // the loop goes on with the next element.
    if (row < 0) {
      ui::error(QStringLiteral("无法粘贴控件：") + elementNameOf(source.Name) + QStringLiteral("（") +
                rs.lastError() + QStringLiteral("）"));
      continue;
    }
    w_.comboBox1()->AddItem(name, 0, QString());
    const bool line = isLineKind(source.Kind);
    const ElementGeometry g = line
                                  ? ElementGeometry{source.Left + kPasteOffset, source.Top + kPasteOffset,
                                                    source.Width + kPasteOffset, source.Height + kPasteOffset}
                                  : ElementGeometry{source.Left + kPasteOffset, source.Top + kPasteOffset,
                                                    source.Width, source.Height};
    rs.setValue(row, nameField, name);
    writeRowGeometry(rs, row, g);

    // The next numbers follow the saved rows only, as the account set holds them.
    int tab = 0, order = 0;
    if (const auto next = data::Session::current().db().select(
            QStringLiteral("SELECT Max(TAB), Max(排序) FROM 模板明细表 WHERE 票据模板名称 = ?"),
            {w_.TemplateName});
        next && !next->isEmpty()) {
      // A saved maximum of 6 gives 7; a Null maximum gives 0, as does a failed query.
      tab = next->value(0, 0).isNull() ? 0 : next->value(0, 0).toInt() + 1;
      order = next->value(0, 1).isNull() ? 0 : next->value(0, 1).toInt() + 1;
    }
    rs.setValue(row, rs.fieldIndex(QStringLiteral("TAB")), tab);
    rs.setValue(row, rs.fieldIndex(QStringLiteral("排序")), order);
    // The copy starts without a front or back setting and unlocked, whatever its source had; the
    // record below gets the same values.
    rs.setValue(row, rs.fieldIndex(QStringLiteral("ZOrder")), -1);
    rs.setValue(row, rs.fieldIndex(QStringLiteral("M加锁")), 0);

    // The selection moves from the source to its copy.
    w_.CtlList.resize(std::max<qsizetype>(w_.CtlList.size(), w_.CtlCount + 1));
    CtlInfo &copy = w_.CtlList[w_.CtlCount];
    // The slot may be a spare one left in the list, so it is blanked before it is filled.
    copy = CtlInfo();
    copy.Name = name + QStringLiteral("_Name");
    copy.Kind = source.Kind;
    copy.SelState = source.SelState;
    copy.Locked = 0;
    setRecordGeometry(copy, g);
    copy.IsLine = line ? -1 : 0;
    copy.ZOrder = -1;
    ++w_.CtlCount;
    // The copy has already taken over the source's state, so the current element's copy becomes
    // the current one.
    w_.CtlList[i].SelState = -1;

    // LoadCtl is given no row number; it builds the element from the row the recordset stands on.
    rs.setPosition(row);
    const LoadedControl built = LoadCtl(rs, w_.backPic(), *w_.CtrlItems);
    if (built.control) {
      // Tracking is set per widget, so the children need it too for moves without a pressed button
      // to arrive, as LoadCtls does for the elements it builds.
      built.control->setMouseTracking(true);
      for (QWidget *c : built.control->findChildren<QWidget *>())
        c->setMouseTracking(true);
      built.control->show();
      built.control->raise();
      // The new control was just raised to the top, so the drag overlay has to be put back above
      // it.
      w_.dragOverlay()->raise();
    }
    w_.DrawSelFrames();
    w_.Modified = -1;
    pasted = true;
  }
  if (pasted)
    w_.commands()->CommandBars_Execute(QStringLiteral("指针"));
}

} // namespace tq::designer
