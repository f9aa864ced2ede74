// The designer's canvas gestures: presses, drags and releases on the page
// and on the elements over it, turned into selection, moves and resizes.
#include "designer/frame/frm_bill_designer.h"

#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "data/template_stamp.h"
#include "designer/frame/canvas_gestures.h"
#include "designer/frame/designer_commands.h"
#include "designer/frame/designer_edit_host.h"
#include "designer/frame/drag_overlay.h"
#include "designer/frame/rulers.h"
#include "designer/property_grid/picture_delete.h"
#include "designer/property_grid/property_builder.h"
#include "designer/property_grid/property_edit.h"
#include "designer/store/element_from_row.h"
#include "elements/control_items.h"
#include "elements/element.h"
#include "elements/sframe.h"
#include "elements/text/combo_box.h"
#include "platform/controls/line_shape.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/controls/task_panel.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

#include <optional>

namespace tq::designer {

namespace {

const QString kLineKind = QStringLiteral("直线");

// A canvas pixel of an event position: 16-bit, halves to even.
int canvasPixel(float v) {
  // Clamping comes before the cast, so a far-off position sticks at the limit instead of wrapping:
  // 40000 gives 32767. Halves go to even: 2.5 gives 2, 3.5 gives 4.
  const double r = roundHalfEven(double(v));
  return int(std::clamp(r, -32768.0, 32767.0));
}

// Twips relative to an element as pixels into it: whole twips, then
// divided by 15 truncating toward zero.
int twipsToPixels(float twips) {
  // For example 44.6 twips round to 45 and give 3 pixels, while -29 gives -1, not -2.
  return int(qint64(roundHalfEven(double(twips))) / 15);
}

// The corner modes count with their side. Plain top and bottom modes match neither this nor
// isResizeLeft, so commitDrag leaves a date's split alone for them.
bool isResizeRight(const QString &mode) {
  return mode == QLatin1String("MouseSizeRight") || mode == QLatin1String("MouseSizeTopRight") ||
         mode == QLatin1String("MouseSizeBottomRight");
}
bool isResizeLeft(const QString &mode) {
  return mode == QLatin1String("MouseSizeLeft") || mode == QLatin1String("MouseSizeTopLeft") ||
         mode == QLatin1String("MouseSizeBottomLeft");
}

void refreshControl(QWidget *w) {
  if (auto *e = qobject_cast<Element *>(w))
    e->Refresh();
}

} // namespace

// Element events arrive in twips relative to the element; adding its position turns them into page
// pixels, so the page handlers serve both. An element at x 100 hit at 150 twips gives 110. Kind 0
// is a press, 1 a move, anything else a release.
void FrmBill_Designer::forwardElementMouse(int kind, ControlItem *item, int button, int shift, float x,
                                           float y, int u) {
  if (!item)
    return;
  QWidget *w = nullptr;
  if (u == 0)
    w = item->Ctrl();
  else if (u == 1)
    w = item->CtlButton();
  if (!w)
    return; // any other wrapper kind is dropped
  const auto cx = float(w->x() + twipsToPixels(x));
  const auto cy = float(w->y() + twipsToPixels(y));
  if (kind == 0)
    BackPic_MouseDown(button, shift, cx, cy);
  else if (kind == 1)
    BackPic_MouseMove(button, shift, cx, cy);
  else
    BackPic_MouseUp(button, shift, cx, cy);
}

void FrmBill_Designer::setPointer(int backShape, int frameShape, bool frameToo) {
  backPic_->setCursor(SFrame::cursorFor(backShape));
  if (frameToo)
    sFrame1_->setMousePointer(frameShape);
}

QRect FrmBill_Designer::focusRectOf(const CtlInfo &c) const {
  // One pixel in from the box's top-left corner, as wide and high as the box.
  return QRect(c.Left + 1, c.Top + 1, c.Width, c.Height);
}

// The mode and index found while hovering are what the next press acts on, since BackPic_MouseDown
// makes no hit test of its own.
void FrmBill_Designer::HitTestMouse() {
  const HitResult r = hitTest(CtlList, CtlCount, CurX, CurY, MouseMode, CurIndex,
                              [this](int i) -> QObject * { return control(CtlList.at(i).Name); });
  MouseMode = r.mode;
  CurIndex = r.curIndex;
  setPointer(r.backShape, r.frameShape, r.frameShapeChanged);
}

// Starts a gesture by the current mode: MouseDrag changes the selection, Cross and Arrow open a
// band, and the resize and split modes only note the starting point and keep the selection.
void FrmBill_Designer::BackPic_MouseDown(int Button, int Shift, float X, float y) {
  if (Button == 2) {
    // The context menu leaves the selection and the mode as they are.
    if (popupContextMenu)
      popupContextMenu();
    return;
  }
  if (Button != 1)
    return;
  CanvasRect = QRect(backPic_->mapToGlobal(QPoint(0, 0)), backPic_->size());
  MouseIsDown = -1;
  FocusShown = 0;
  dragOverlay_->clearRects();
  dragOverlay_->raise(); // above elements placed since the page was built
  DownX = CurX = canvasPixel(X);
  DownY = CurY = canvasPixel(y);
  taskPanel1_->hide();
  if (MouseMode == QLatin1String("MouseDrag")) {
    selectOnPress(Shift);
  } else if (MouseMode == QLatin1String("Cross") || MouseMode == QLatin1String("Arrow")) {
    if (ToolType == kLineKind) {
      // The line starts with no length; BackPic_MouseMove then changes only X2 and Y2.
      sLine1_->setProperty("X1", DownX);
      sLine1_->setProperty("Y1", DownY);
      sLine1_->setProperty("X2", DownX);
      sLine1_->setProperty("Y2", DownY);
      sLine1_->show();
      sLine1_->raise();
    } else {
      sLine1_->hide();
    }
    comboBox1_->setListIndex(0);
    SelectCtlByName();
    RubberBandOn = -1;
    dragOverlay_->setBand(QRect(DownX, DownY, 0, 0));
  }
}

// Works on SelState: -1 is not selected, 0 the leading element, 1 another selected one. At most
// one modifier is recognised, so a shift value of 3 counts as a plain press.
void FrmBill_Designer::selectOnPress(int shift) {
  if (CurIndex < 0 || CurIndex >= CtlCount)
    return;
  const QString name = CtlList.at(CurIndex).Name;
  const bool modifier = shift == 1 || shift == 2;
  // Read before the loop, which overwrites the states it depends on.
  const bool wasSelected = CtlList.at(CurIndex).SelState != -1;
  bool firstGiven = false;
  for (int i = 0; i < CtlCount; ++i) {
    CtlInfo &c = CtlList[i];
    const bool under = c.Name == name;
    // A plain press on an unselected element selects it alone. A plain press on a selected one
    // keeps the group and makes it the leader, so the whole group can be dragged; a modifier press
    // on an unselected one adds it as leader.
    if (!modifier && !wasSelected)
      c.SelState = under ? 0 : -1;
    else if (!modifier || !wasSelected)
      c.SelState = under ? 0 : (c.SelState != -1 ? 1 : -1);
    else if (under)
      c.SelState = -1;
    else if (c.SelState != -1) {
      // With a modifier on a selected element it drops out, and the first one left in list order
      // leads. States 0, 1, 1 with the first pressed become -1, 0, 1.
      c.SelState = firstGiven ? 1 : 0;
      firstGiven = true;
    }
  }
  const int n = records_.selectedCount();
  if (n == 0) {
    taskPanel1_->hide();
    comboBox1_->setListIndex(0);
  } else if (n == 1) {
    movePic_->show();
    movePic_->raise();
    taskPanel1_->hide();
    // The list holds names without the suffix, so the five characters of _Name are cut off.
    comboBox1_->setListIndex(comboBox1_->FindItem(0, name.left(name.size() - 5), true));
  } else {
    taskPanel1_->show();
    taskPanel1_->raise();
    comboBox1_->setListIndex(0);
  }
}

// With no press under way this only hit-tests. During one it drags or resizes, stretches the new
// line, or redraws the band, depending on the mode and tool.
void FrmBill_Designer::BackPic_MouseMove(int Button, int Shift, float X, float y) {
  Q_UNUSED(Shift);
  CurX = canvasPixel(X);
  CurY = canvasPixel(y);
  if (MouseIsDown != -1) {
    HitTestMouse();
    return;
  }
  if (MouseMode != QLatin1String("Cross") && MouseMode != QLatin1String("Arrow")) {
    if (CurX == DownX && CurY == DownY)
      return;
    TrackMouseDrag();
    // The start moves along, so each step carries only the distance since the last one: a press at
    // 100 with moves to 103 and 107 gives dx 3, then 4.
    DownX = CurX;
    DownY = CurY;
    return;
  }
  if (ToolType == kLineKind) {
    sLine1_->setProperty("X2", CurX);
    sLine1_->setProperty("Y2", CurY);
    // Red while the line runs straight across or down.
    sLine1_->setProperty("BorderColor", DownX == CurX || DownY == CurY ? 0x0000FF : 0xFF0000);
    return;
  }
  // A lasso from the page's margin shows its band at the page's edge.
  if (Button == 1 && RubberBandOn == -1)
    dragOverlay_->setBand(
        QRect(std::min(DownX, CurX), std::min(DownY, CurY), std::abs(CurX - DownX), std::abs(CurY - DownY))
            .intersected(backPic_->rect()));
}

// Applies one step to the selected, unlocked records in three passes: work out all changes, toggle
// off the frames of the last step, then store the new values and toggle on new frames. Boxes keep
// their controls where they are until commitDrag; lines move at once.
void FrmBill_Designer::TrackMouseDrag() {
  const int dx = CurX - DownX, dy = CurY - DownY;
  auto takesPart = [&](const CtlInfo &c) { return c.SelState != -1 && c.Locked == 0; };
  // Every change is worked out first: a sum that leaves 16 bits drops the
  // whole step rather than moving some elements and not others.
  QList<std::optional<DragChange>> changes(CtlCount);
  for (int i = 0; i < CtlCount; ++i) {
    if (!takesPart(CtlList.at(i)))
      continue;
    changes[i] = dragRecord(CtlList.at(i), MouseMode, dx, dy);
    if (!changes[i])
      return;
  }
  const auto boxShown = [](const CtlInfo &c) { return c.Kind != kLineKind && c.Width >= 2 && c.Height >= 2; };
  // Runs before any record changes, because a frame is taken away by toggling the very rectangle
  // that was drawn.
  if (FocusShown == -1)
    for (int i = 0; i < CtlCount; ++i)
      if (takesPart(CtlList.at(i)) && boxShown(CtlList.at(i)))
        dragOverlay_->toggle(focusRectOf(CtlList.at(i)));

  const bool split = MouseMode == QLatin1String("MouseSplit");
  for (int i = 0; i < CtlCount; ++i) {
    CtlInfo &c = CtlList[i];
    if (!takesPart(c))
      continue;
    // Filled for every element that takes part, as the first pass returns if one is missing.
    const DragChange &ch = *changes[i];
    c.Left = ch.left, c.Top = ch.top, c.Width = ch.width, c.Height = ch.height;
    if (ch.gridDelta != 0)
      AdjustGridColWidth(i, ch.gridDelta);
    QWidget *ctl = control(c.Name);
    if (split && ctl && c.Kind == QStringLiteral("日期")) {
      const auto text = dateSplitStep(ctl->property("CtlSplit").toString(),
                                      int(ctl->property("DateType").toString().size()), c.Left,
                                      ctl->property("LabelWidth").toInt(), CurX, dx);
      if (text)
        ctl->setProperty("CtlSplit", *text);
      refreshControl(ctl);
    } else if (split && ctl && c.Kind == QStringLiteral("表格")) {
      // DownX is still the pointer position before this step, because the caller moves it on only
      // after this method returns; the difference is that position within the grid.
      const auto text = gridBorderStep(ctl->property("ColStyle").toString(), ctl->property("Cols").toInt(),
                                       DownX - c.Left, dx);
      if (!text)
        return; // no column may vanish: the rest of this step is dropped
      ctl->setProperty("ColStyle", *text);
      refreshControl(ctl);
    }
    // A line's record holds its two ends, not a size: from 10, 20 to 110, 20 it has Width 110 and
    // Height 20.
    if (c.Kind == kLineKind) {
      // The control follows its record at every step, wherever the ends
      // lie, so that record, control and row never drift apart.
      if (ctl) {
        ctl->setProperty("X1", int(c.Left));
        ctl->setProperty("Y1", int(c.Top));
        ctl->setProperty("X2", int(c.Width));
        ctl->setProperty("Y2", int(c.Height));
      }
      Modified = -1;
      continue;
    }
    // The same limit as in boxShown, so a box too small to get a frame here is not toggled in the
    // next step either.
    if (c.Width < 2 || c.Height < 2)
      continue;
    Modified = -1;
    if (split)
      continue;
    dragOverlay_->toggle(focusRectOf(c));
    FocusShown = -1;
  }
}

// Ends the gesture from the last tracked position; the release's own coordinates are not used. A
// release without a press before it is ignored.
void FrmBill_Designer::BackPic_MouseUp(int Button, int Shift, float X, float y) {
  Q_UNUSED(Shift);
  Q_UNUSED(X);
  Q_UNUSED(y);
  if (Button != 1 || MouseIsDown != -1)
    return;
  RubberBandOn = 0;
  dragOverlay_->hideBand();
  MouseIsDown = 0;
  if (MouseMode == QLatin1String("Cross")) {
    sLine1_->hide();
    if (addNewCtl)
      addNewCtl();
    RefreshSelection();
    return;
  }
  if (MouseMode == QLatin1String("Arrow")) {
    // Puts the corners in order, so a lasso drawn from 200, 150 to 50, 40 is tested as 50, 40 to
    // 200, 150.
    if (CurX < DownX)
      std::swap(CurX, DownX);
    if (CurY < DownY)
      std::swap(CurY, DownY);
    bool first = true;
    for (int i = 0; i < CtlCount; ++i) {
      CtlInfo &c = CtlList[i];
      if (lassoSelects(c, DownX, DownY, CurX, CurY)) {
        // The first element caught in list order leads the selection.
        c.SelState = first ? 0 : 1;
        first = false;
      } else {
        c.SelState = -1;
      }
    }
    RefreshSelection();
    return;
  }
  commitDrag();
}

// Brings the controls up to their dragged records, then writes the table rows from the controls,
// and refreshes the selection last. Lines are left out of the first loop because TrackMouseDrag
// has already moved them.
void FrmBill_Designer::commitDrag() {
  FocusShown = 0;
  dragOverlay_->clearRects();
  // Held in an optional so that it can be ended by the reset below, before the selection is
  // refreshed.
  std::optional<ManyMoves> moves(std::in_place, *this);
  for (int i = 0; i < CtlCount; ++i) {
    CtlInfo &c = CtlList[i];
    if (c.SelState == -1 || c.Locked != 0 || c.Kind == kLineKind)
      continue;
    QWidget *ctl = control(c.Name);
    if (!ctl)
      continue;
    // A box is never narrower or lower than one pixel; its record follows.
    c.Width = std::max<short>(1, c.Width);
    c.Height = std::max<short>(1, c.Height);
    if (c.Kind == QStringLiteral("日期") && (isResizeRight(MouseMode) || isResizeLeft(MouseMode))) {
      // Has to be taken before the move, while the control still has its old width: 100 before and
      // 130 in the record give 30.
      const int delta = c.Width - ctl->width();
      if (delta != 0)
        ctl->setProperty("CtlSplit", resizeDateSplit(ctl->property("CtlSplit").toString(), delta,
                                                     isResizeRight(MouseMode)));
    }
    if (auto *e = qobject_cast<Element *>(ctl))
      e->Move(c.Left, c.Top, c.Width, c.Height);
    else
      ctl->setGeometry(c.Left, c.Top, c.Width, c.Height);
  }

  // The rows follow the controls: geometry of every selected element, and
  // the split widths of every selected date and grid that changed them.
  const int nameField = RsCtl.fieldIndex(QStringLiteral("控件名称"));
  QHash<QString, int> recordOf; // the first valid record of each name, as indexOf finds it
  // Runs backwards so that the lowest index is inserted last and wins: a name at 5 and 2 ends up
  // as 2.
  for (int i = CtlCount - 1; i >= 0; --i)
    recordOf.insert(CtlList.at(i).Name, i);
  // Rows hold the bare name, records the one with _Name. Without a name column nothing is written.
  for (int row = 0; nameField >= 0 && row < RsCtl.recordCount(); ++row) {
    const QString name = RsCtl.value(row, nameField).toString() + QStringLiteral("_Name");
    const int i = recordOf.value(name, -1);
    // Locked elements are not skipped here; their rows get the geometry the control already has.
    if (i < 0 || CtlList.at(i).SelState == -1)
      continue;
    QWidget *ctl = control(name);
    if (!ctl)
      continue;
    const QString kind = CtlList.at(i).Kind;
    QList<int> g;
    // The four geometry columns take a line's end points in the order X1, Y1, X2, Y2.
    if (kind == kLineKind)
      g = {ctl->property("X1").toInt(), ctl->property("Y1").toInt(), ctl->property("X2").toInt(),
           ctl->property("Y2").toInt()};
    else
      g = {ctl->x(), ctl->y(), ctl->width(), ctl->height()};
    const QStringList columns{QStringLiteral("M左边距"), QStringLiteral("M顶边距"), QStringLiteral("M宽度"),
                              QStringLiteral("M高度")};
    for (int k = 0; k < 4; ++k)
      RsCtl.setValue(row, RsCtl.fieldIndex(columns[k]), g[k]);
    // Writes only when the column exists and the text differs, so an unchanged split does not
    // touch the row.
    const auto store = [&](const QString &column, const QString &text) {
      const int f = RsCtl.fieldIndex(column);
      if (f >= 0 && RsCtl.value(row, f).toString() != text)
        RsCtl.setValue(row, f, text);
    };
    if (kind == QStringLiteral("日期"))
      store(QStringLiteral("MT5"), ctl->property("CtlSplit").toString());
    else if (kind == QStringLiteral("表格"))
      store(QStringLiteral("Mmemo"), ctl->property("ColStyle").toString());
    if (kind != kLineKind && kind != QStringLiteral("按钮"))
      refreshControl(ctl);
  }
  moves.reset();
  // Rows count from 0, so this leaves the cursor past the last one, on no element's row.
  RsCtl.setPosition(RsCtl.recordCount());
  RefreshSelection();
}

} // namespace tq::designer
