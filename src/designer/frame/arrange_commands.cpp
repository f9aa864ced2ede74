/*
 * Aligns, sizes, spaces, centres and locks the selected elements of the designer, choosing the
 * command by its caption. The new geometry is worked out by functions that know nothing of the
 * window, then carried to three places that must agree: the control, the row in RsCtl and the
 * record in CtlList. SelState is -1 for an element that is not selected, 0 for the reference and 1
 * for the other selected ones. For a line, the width and height fields hold the second end's
 * coordinates, so boxes and lines are calculated differently throughout.
 */
#include "designer/frame/arrange_commands.h"

#include "designer/frame/frm_bill_designer.h"
#include "elements/sframe.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/task_panel.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"

#include <QHash>

#include <algorithm>

namespace tq::designer {

namespace {

enum class Op { Start, Centre, End, Size };

struct Rule {
  const char16_t *caption;
  bool vertical;
  Op op;
};

// "两者" has no entry of its own: it is carried out as "宽度" followed by "高度".
constexpr Rule kRules[] = {
    {u"左对齐", false, Op::Start},  {u"居中对齐", false, Op::Centre}, {u"右对齐", false, Op::End},
    {u"顶端对齐", true, Op::Start}, {u"中间对齐", true, Op::Centre},  {u"底部对齐", true, Op::End},
    {u"宽度", false, Op::Size},     {u"高度", true, Op::Size},
};

const Rule *ruleOf(const QString &caption) {
  for (const Rule &r : kRules)
    if (caption == QString::fromUtf16(r.caption))
      return &r;
  return nullptr;
}

bool isAlignOrSize(const QString &caption) {
  return ruleOf(caption) || caption == u"两者";
}

// One axis of a geometry: the position field and the width or height
// field (a line's second end).
struct Axis {
  int ElementGeometry::*pos;
  int ElementGeometry::*ext;
};
// Pointers to members let one calculation serve both directions: a and c across, b and d down.
constexpr Axis kAcross{&ElementGeometry::a, &ElementGeometry::c};
constexpr Axis kDown{&ElementGeometry::b, &ElementGeometry::d};

// Changes one axis of e in place and leaves the other axis alone.
void apply(const Rule &rule, bool targetLine, ElementGeometry &e, bool referenceLine,
           const ElementGeometry &r) {
  const Axis ax = rule.vertical ? kDown : kAcross;
  // The reference's edges: a line's ends stand for its edges in the order drawn.
  const int start = r.*ax.pos;
  // A box at 100 with width 50 gives start 100, end 150 and span 50. A line drawn from 150 to 100
  // gives start 150, end 100 and span -50.
  const int end = referenceLine ? r.*ax.ext : r.*ax.pos + r.*ax.ext;
  const int span = end - start;
  int &pos = e.*ax.pos;
  int &ext = e.*ax.ext;
  if (targetLine) {
    switch (rule.op) {
    case Op::Start:
      ext += start - pos;
      pos = start;
      break;
    case Op::Centre: {
      const int d = divTwo(double(start) + end - pos - ext);
      pos += d;
      ext += d;
      break;
    }
    case Op::End:
      // Here pos goes first, because it needs the old second end, which the next line overwrites.
      pos += end - ext;
      ext = end;
      break;
    case Op::Size:
      // The first end stays; a negative span also turns the line to the reference's direction.
      ext = pos + span;
      break;
    }
    return;
  }
  switch (rule.op) {
  case Op::Start:
    pos = start;
    break;
  case Op::Centre:
    // A box 30 wide against a reference 100 to 150 starts at 100 + 20 / 2 = 110.
    pos = start + divTwo(double(span) - ext);
    break;
  case Op::End:
    pos = end - ext;
    break;
  case Op::Size:
    // A line drawn leftward or upward has a negative span; a box cannot.
    ext = std::max(0, span);
    break;
  }
}

// The records' indices under each control name, in the records' order: a
// row finds its record at once, where a search of all the records for each
// row grew as the square of the elements.
class RecordsByName {
public:
  // Keeps a reference to the list, which must outlive this object. Names and order must not change
  // while it is in use, but the test passed to first() sees each record's current state.
  RecordsByName(const QList<CtlInfo> &list, int count) : list_(list) {
    for (int i = 0; i < count; ++i)
      indices_[list.at(i).Name].push_back(i);
  }
  // The first record of the name that the test takes, -1 when none.
  template <class Test> int first(const QString &name, Test test) const {
    const auto it = indices_.constFind(name);
    if (it != indices_.cend())
      for (int i : *it)
        if (test(i, list_.at(i)))
          return i;
    return -1;
  }

private:
  const QList<CtlInfo> &list_;
  QHash<QString, QList<int>> indices_;
};

} // namespace

int divTwo(double v) {
  return int(roundHalfEven(v)) / 2;
}

std::optional<ElementGeometry> arrangedGeometry(const QString &caption, bool targetLine,
                                                const ElementGeometry &target, bool referenceLine,
                                                const ElementGeometry &reference) {
  ElementGeometry e = target;
  if (caption == u"两者") {
    // A line and a box have no common size, since one stores an end and the other an extent; the
    // empty result makes the caller warn.
    if (targetLine != referenceLine)
      return std::nullopt;
    apply(*ruleOf(QStringLiteral("宽度")), targetLine, e, referenceLine, reference);
    apply(*ruleOf(QStringLiteral("高度")), targetLine, e, referenceLine, reference);
    return e;
  }
  // An unknown caption returns the target unchanged.
  if (const Rule *rule = ruleOf(caption))
    apply(*rule, targetLine, e, referenceLine, reference);
  return e;
}

QList<double> evenSpacing(QList<SpacingEntry> &entries) {
  // Sorts the caller's list itself, so that entry k belongs to the returned position k. Entries at
  // equal positions keep their order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SpacingEntry &x, const SpacingEntry &y) { return x.Pos < y.Pos; });
  QList<double> out;
  const qsizetype n = entries.size();
  if (n == 0)
    return out;
  // The average free space between neighbours, negative when they overlap. Entries 10 wide at 0,
  // 20 and 50 have gaps of 10 and 20, so gap is 15 and the positions become 0, 25 and 50: the
  // outer two stay.
  double gap = 0;
  for (qsizetype k = 1; k < n; ++k)
    gap += entries.at(k).Pos - (entries.at(k - 1).Pos + entries.at(k - 1).Extent);
  if (n > 1)
    gap /= double(n - 1);
  const double first = entries.at(0).Pos;
  double acc = 0;
  for (qsizetype k = 0; k < n; ++k) {
    out << first + acc + gap * double(k);
    acc += entries.at(k).Extent;
  }
  return out;
}

QPoint centringShift(const QList<CtlInfo> &list, int count, int pageWidth, int pageHeight) {
  // Starting values for a shrinking search. With nothing selected they remain, and the shift comes
  // out as 0 in both directions.
  int left = pageWidth, right = 0, top = pageHeight, bottom = 0;
  for (int i = 0; i < count; ++i) {
    const CtlInfo &c = list.at(i);
    if (c.SelState == -1)
      continue;
    const bool line = isLineKind(c.Kind);
    const int l = c.Left, t = c.Top;
    const int r = line ? c.Width : c.Left + c.Width;
    const int b = line ? c.Height : c.Top + c.Height;
    if (l < left)
      left = l;
    if (r > right)
      right = r;
    if (t < top)
      top = t;
    if (b > bottom)
      bottom = b;
  }
  // On a page 800 wide, elements reaching from 100 to 300 are shifted by (800 - 400) / 2 = 200, to
  // 300 and 500.
  return QPoint(divTwo(double(pageWidth) - (double(left) + right)),
                divTwo(double(pageHeight) - (double(top) + bottom)));
}

void ArrangeCommands::ArrangeCtls(const QString &caption) {
  w_.sFrame1()->hide();
  // False comes from spacing fewer than three elements; nothing has moved then, so Modified is
  // left as it was.
  if (!arrange(caption)) {
    w_.DrawSelFrames();
    return;
  }
  w_.Modified = -1;
  w_.DrawSelFrames();
}

bool ArrangeCommands::arrange(const QString &caption) {
  // Lives until this method returns, so it has ended before ArrangeCtls draws the selection
  // frames.
  const FrmBill_Designer::ManyMoves moves(w_);
  if (caption == u"锁定控件") {
    toggleLock();
  } else if (isAlignOrSize(caption)) {
    // The task panel shows exactly while two or more elements are selected.
    if (!w_.taskPanel1()->isHidden())
      alignOrSize(caption);
  } else if (caption == u"垂直间距" || caption == u"水平间距") {
    return space(caption == u"垂直间距");
  } else if (caption == u"垂直对齐" || caption == u"水平对齐") {
    centre(caption == u"水平对齐");
  }
  return true;
}

void ArrangeCommands::toggleLock() {
  // One locked element in the selection is enough to unlock all of it; the selection is locked
  // only when none was.
  bool anyLocked = false;
  for (int i = 0; i < w_.CtlCount; ++i)
    if (w_.CtlList.at(i).SelState != -1 && w_.CtlList.at(i).Locked == -1)
      anyLocked = true;
  const bool lock = !anyLocked;
  db::Recordset &rs = w_.RsCtl;
  const int nameField = rs.fieldIndex(QStringLiteral("控件名称"));
  const int lockField = rs.fieldIndex(QStringLiteral("M加锁"));
  const RecordsByName records(w_.CtlList, w_.CtlCount);
  for (int row = 0; row < rs.recordCount(); ++row) {
    // Rows hold the bare element name, while records and controls carry it with "_Name" added.
    const QString name = rs.value(row, nameField).toString() + QStringLiteral("_Name");
    const int i = records.first(name, [](int, const CtlInfo &c) { return c.SelState != -1; });
    if (i < 0)
      continue;
    // The two stores differ in their value for locked: 1 in the row, -1 in the record.
    rs.setValue(row, lockField, lock ? 1 : 0);
    w_.CtlList[i].Locked = lock ? -1 : 0;
  }
  rs.setPosition(rs.recordCount());
}

void ArrangeCommands::alignOrSize(const QString &caption) {
  // The first element with SelState 0 is the reference; without one the command does nothing.
  int ref = -1;
  for (int i = 0; i < w_.CtlCount && ref < 0; ++i)
    if (w_.CtlList.at(i).SelState == 0)
      ref = i;
  if (ref < 0)
    return;
  w_.CurIndex = ref;
  const CtlInfo reference = w_.CtlList.at(ref);
  const bool referenceLine = isLineKind(reference.Kind);
  // Measured once, before anything moves, so all targets are fitted to the same figures.
  const ElementGeometry r = controlGeometry(w_.control(reference.Name), referenceLine, reference);

  db::Recordset &rs = w_.RsCtl;
  const int nameField = rs.fieldIndex(QStringLiteral("控件名称"));
  const int kindField = rs.fieldIndex(QStringLiteral("M控件类型"));
  const RecordsByName records(w_.CtlList, w_.CtlCount);
  for (int row = 0; row < rs.recordCount(); ++row) {
    const QString name = rs.value(row, nameField).toString() + QStringLiteral("_Name");
    // Locked elements stay where they are, and the reference is never fitted to itself.
    const int target = records.first(
        name, [ref](int i, const CtlInfo &c) { return c.Locked == 0 && c.SelState == 1 && i != ref; });
    if (target < 0)
      continue;
    const bool targetLine = isLineKind(rs.value(row, kindField).toString());
    QWidget *ctl = w_.control(name);
    const ElementGeometry e = controlGeometry(ctl, targetLine, w_.CtlList.at(target));
    const auto moved = arrangedGeometry(caption, targetLine, e, referenceLine, r);
    if (moved) {
      // Without a control the record alone carries the new geometry, and writeBack takes it from
      // there.
      placeControl(ctl, targetLine, *moved);
      if (!ctl)
        setRecordGeometry(w_.CtlList[target], *moved);
    } else {
      ui::warn(QStringLiteral("直线与其他类型控件不存在两者相同的属性！"));
    }
    writeBack(row, target);
  }
  rs.setPosition(rs.recordCount());
}

bool ArrangeCommands::space(bool vertical) {
  QList<SpacingEntry> entries;
  for (int i = 0; i < w_.CtlCount; ++i) {
    const CtlInfo &c = w_.CtlList.at(i);
    if (c.SelState == -1)
      continue;
    // Extent must be a length. A line from 40 to 100 stores 100 as its second end, so its position
    // is subtracted to give 60.
    SpacingEntry e;
    e.Name = c.Name;
    e.Pos = vertical ? c.Top : c.Left;
    e.Extent = vertical ? c.Height : c.Width;
    if (isLineKind(c.Kind))
      e.Extent -= e.Pos;
    // evenSpacing reorders the entries; the index leads back to the right record.
    e.Index = i;
    entries << e;
  }
  // The outer two elements keep their places, so with fewer than three there is nothing to spread.
  if (entries.size() < 3)
    return false;
  const QList<double> positions = evenSpacing(entries);
  db::Recordset &rs = w_.RsCtl;
  const QHash<QString, int> rowOf = rowsOfElements(rs);
  for (qsizetype k = 0; k < entries.size(); ++k) {
    const SpacingEntry &entry = entries.at(k);
    CtlInfo &c = w_.CtlList[entry.Index];
    const bool line = isLineKind(c.Kind);
    QWidget *ctl = w_.control(entry.Name);
    // One rounding for control, row and record, so that all three agree.
    const int p = recordPixel(positions.at(k));
    ElementGeometry g = controlGeometry(ctl, line, c);
    const Axis ax = vertical ? kDown : kAcross;
    // A line's second end moves by the same distance, taken before pos is overwritten.
    if (line)
      g.*ax.ext += p - g.*ax.pos;
    g.*ax.pos = p;
    placeControl(ctl, line, g);
    // Read back, so that row and record get what the control really holds.
    if (ctl)
      g = controlGeometry(ctl, line, c);
    // An element without a row still has its control and record moved.
    const int row = rowOf.value(elementNameOf(entry.Name), -1);
    if (row >= 0) {
      rs.setPosition(row);
      rs.setValue(row, rs.fieldIndex(vertical ? QStringLiteral("M顶边距") : QStringLiteral("M左边距")),
                  g.*ax.pos);
      if (line)
        rs.setValue(row, rs.fieldIndex(vertical ? QStringLiteral("M高度") : QStringLiteral("M宽度")),
                    g.*ax.ext);
    }
    (vertical ? c.Top : c.Left) = recordPixel(g.*ax.pos);
    if (line)
      (vertical ? c.Height : c.Width) = recordPixel(g.*ax.ext);
  }
  return true;
}

void ArrangeCommands::centre(bool across) {
  // Calculated once, before writeBack starts to change the records it is based on. One shift for
  // all keeps the moved elements' distances to each other.
  const QPoint shift = centringShift(w_.CtlList, w_.CtlCount, w_.backPic()->width(), w_.backPic()->height());
  db::Recordset &rs = w_.RsCtl;
  const int nameField = rs.fieldIndex(QStringLiteral("控件名称"));
  const RecordsByName records(w_.CtlList, w_.CtlCount);
  for (int row = 0; row < rs.recordCount(); ++row) {
    const QString name = rs.value(row, nameField).toString() + QStringLiteral("_Name");
    const int index =
        records.first(name, [](int, const CtlInfo &c) { return c.Locked == 0 && c.SelState != -1; });
    if (index < 0)
      continue;
    CtlInfo &c = w_.CtlList[index];
    const bool line = isLineKind(c.Kind);
    QWidget *ctl = w_.control(name);
    ElementGeometry g = controlGeometry(ctl, line, c);
    // Both ends of a line are shifted, which keeps its length and slope.
    if (across) {
      g.a += shift.x();
      if (line)
        g.c += shift.x();
    } else {
      g.b += shift.y();
      if (line)
        g.d += shift.y();
    }
    placeControl(ctl, line, g);
    if (!ctl)
      setRecordGeometry(c, g);
    writeBack(row, index);
  }
  rs.setPosition(rs.recordCount());
}

// Copies the geometry into row and record together. The control, or the record when there is no
// control, must already have its new place.
void ArrangeCommands::writeBack(int row, int index) {
  CtlInfo &c = w_.CtlList[index];
  const ElementGeometry g = controlGeometry(w_.control(c.Name), isLineKind(c.Kind), c);
  writeRowGeometry(w_.RsCtl, row, g);
  setRecordGeometry(c, g);
}

} // namespace tq::designer
