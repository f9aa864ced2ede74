/*
 * Keeps the designer's list of element records, filling them from rows and answering questions
 * about the selection. Adding takes two steps: SetCtlInfo writes the slot at CtlCount, and the
 * record becomes valid when the caller raises the count. Readers therefore stop at CtlCount and
 * not at the list's size, which may include spare slots. The overlay's frames are made from the
 * same records. A separate helper edits the text of a grid's column settings.
 */
#include "designer/frame/element_records.h"

#include "elements/row_values.h"
#include "platform/db/recordset.h"

#include <limits>
#include <optional>

namespace tq::designer {

std::optional<short> canvasValue(const QVariant &v) {
  // Read as every reader of element rows reads a whole number.
  const auto i = rowvalue::integer(v);
  // A value out of range is refused here, where recordPixel would hold it at the limit: 32768
  // gives nullopt, and the caller picks its own fallback.
  if (!i || *i < std::numeric_limits<short>::min() || *i > std::numeric_limits<short>::max())
    return std::nullopt;
  return short(*i);
}

void ElementRecords::reset() {
  CtlList = QList<CtlInfo>{CtlInfo()};
  CtlCount = 0;
}

void ElementRecords::SetCtlInfo(const QString &Name, const QString &Kind, short SelState, short Locked,
                                short Left, short Top, short Width, short Height, short IsLine,
                                short ZOrder) {
  // With CtlCount 3 and a list of 3, one slot is appended so that index 3 exists. A second call
  // before the count is raised overwrites the same record.
  while (CtlList.size() <= CtlCount)
    CtlList.append(CtlInfo());
  CtlInfo &c = CtlList[CtlCount];
  c.Name = Name;
  c.Kind = Kind;
  c.SelState = SelState;
  c.Locked = Locked;
  c.Left = Left;
  c.Top = Top;
  c.Width = Width;
  c.Height = Height;
  c.IsLine = IsLine;
  c.ZOrder = ZOrder;
}

CtlInfo ElementRecords::fromRow(const db::Recordset &rs, int row, QStringList *bad) {
  // A missing column is treated like an unreadable value: the fallback is used and the column is
  // named in *bad when the caller passed one.
  auto number = [&](const QString &column, short fallback) -> short {
    const int f = rs.fieldIndex(column);
    const auto v = f < 0 ? std::nullopt : canvasValue(rs.value(row, f));
    if (!v && bad)
      bad->append(column);
    return v.value_or(fallback);
  };
  auto text = [&](const QString &column) {
    const int f = rs.fieldIndex(column);
    return f < 0 ? QString() : rs.value(row, f).toString();
  };
  CtlInfo c;
  c.Name = text(QStringLiteral("控件名称")) + QStringLiteral("_Name");
  c.Kind = text(QStringLiteral("M控件类型"));
  // The selection is not stored in the row, so a fresh record starts deselected.
  c.SelState = -1;
  // Any stored number but 0 means locked and becomes -1.
  c.Locked = number(QStringLiteral("M加锁"), 0) != 0 ? -1 : 0;
  c.Left = number(QStringLiteral("M左边距"), 0);
  c.Top = number(QStringLiteral("M顶边距"), 0);
  c.Width = number(QStringLiteral("M宽度"), 0);
  c.Height = number(QStringLiteral("M高度"), 0);
  c.IsLine = c.Kind == QStringLiteral("直线") ? -1 : 0;
  // The fallback is -1 and not 0, because 0 means front and LoadCtlList would raise the element.
  c.ZOrder = number(QStringLiteral("ZOrder"), -1);
  return c;
}

void ElementRecords::deselectAll() {
  for (int i = 0; i < CtlCount; ++i)
    CtlList[i].SelState = -1;
}

QList<SFrame::FrameItem> ElementRecords::frames() const {
  QList<SFrame::FrameItem> out;
  for (int i = 0; i < CtlCount; ++i) {
    const CtlInfo &c = CtlList.at(i);
    SFrame::FrameItem f;
    // Unselected records get an item too, with style -1, so an item's index equals its record's
    // index.
    f.FrameStyle = c.SelState;
    f.Locked = c.Locked != 0;
    f.Left = c.Left;
    f.Top = c.Top;
    f.Width = c.Width;
    f.Height = c.Height;
    f.LineStyle = c.Kind == QStringLiteral("直线");
    out.append(f);
  }
  return out;
}

int ElementRecords::selectedCount(QString *lastName) const {
  int n = 0;
  for (int i = 0; i < CtlCount; ++i) {
    if (CtlList.at(i).SelState != -1) {
      ++n;
      // The last in list order, not the last one clicked. *lastName stays unchanged when nothing
      // is selected.
      if (lastName)
        *lastName = CtlList.at(i).Name;
    }
  }
  return n;
}

int ElementRecords::indexOf(const QString &name) const {
  for (int i = 0; i < CtlCount; ++i)
    if (CtlList.at(i).Name == name)
      return i;
  return -1;
}

// Entries are parted by "|" and read as column;code:value. With cols 3 and delta 10,
// "2;1:50|3;1:80|3;2:1" becomes "2;1:50|3;1:90|3;2:1".
QString widenLastColumn(const QString &colStyle, int cols, double delta) {
  QStringList entries = colStyle.split(QLatin1Char('|'));
  const QString column = QString::number(cols);
  for (QString &e : entries) {
    const qsizetype semi = e.indexOf(QLatin1Char(';'));
    const qsizetype colon = e.indexOf(QLatin1Char(':'), semi + 1);
    // An entry without both separators is skipped but stays in the list, so the joined text still
    // contains it.
    if (semi < 0 || colon < 0)
      continue;
    if (e.mid(semi + 1, colon - semi - 1) != QLatin1String("1") || e.left(semi) != column)
      continue;
    // The width is read as a whole number of pixels; a broken one counts as 0
    // rather than stopping the gesture.
    const auto width = canvasValue(e.mid(colon + 1));
    const double widened = double(width.value_or(0)) + delta;
    // A fractional delta is kept: 80 widened by 2.5 is written as 82.5, and a whole result gets no
    // decimals.
    e = e.left(colon + 1) + QString::number(widened, 'g', 15);
  }
  return entries.join(QLatin1Char('|'));
}

} // namespace tq::designer
