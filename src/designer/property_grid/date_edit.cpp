// The date element's format, custom format, part widths, system time and
// button.
#include "designer/property_grid/property_edit.h"

#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace tq::designer {

namespace {

// How many parts a format shows (0 for the custom format).
int partCount(int format) {
  // The numbers are those of the 日期格式 choices: three parts are year, month and day, two are year
  // and month or month and day, and six add the time. Format 20 and unknown numbers give 0, which
  // callers treat as having no list of parts.
  switch (format) {
  case 0:
  case 1:
  case 2:
  case 6:
    return 3;
  case 3:
  case 4:
  case 7:
  case 8:
    return 2;
  case 5:
    return 6;
  default:
    return 0;
  }
}

} // namespace

// Width taken by the button at the right: 24 for style 1, 18 for style 2, otherwise 0. Both the
// first split and a later change of button use it, so the parts stay consistent with each other.
int PropertyEdit::dateButtonWidth(int style) {
  return style == 1 ? 24 : style == 2 ? 18 : 0;
}

// Shares the width equally among the parts, after taking off one label per part, the gaps and the
// button. A format without parts gives an empty text, which editDate stores as it is.
QString PropertyEdit::dateSplitFor(int format, int width, int labelWidth, int buttonWidth) {
  const int n = partCount(format);
  if (n == 0)
    return QString();
  // Two parts take off 2 as three do; the remainder goes nowhere.
  const int gaps = n == 6 ? 5 : 2;
  // Format 2 at width 300 with labels of 20 and a button of 24 leaves 300 - 60 - 2 - 24 = 214, so
  // each part gets 71 and 1 is left over.
  const int part = (width - n * labelWidth - gaps - buttonWidth) / n;
  QStringList parts;
  for (int i = 0; i < n; ++i)
    parts << QString::number(part);
  return parts.join(QLatin1Char(','));
}

// Replaces the sub-rows of the part widths by one for each number in split; an empty split leaves
// none. The format is read from MT1, so a new format must be written there before this is called.
void PropertyEdit::rebuildDateParts(const QString &split) {
  PropItem *widths = grid_.item(1, 5);
  if (!widths)
    return;
  widths->clearChildren();
  if (!split.isEmpty()) {
    const int format = number(QStringLiteral("MT1"));
    // Names go by position, so formats 4 and 8, which have no year, need a list that starts with
    // the month.
    const QString names =
        format == 4 || format == 8 ? QStringLiteral("月日") : QStringLiteral("年月日时分秒");
    const QStringList parts = split.split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i) {
      PropItem *sub =
          widths->addChild(PropKind::Double, i < names.size() ? names.mid(i, 1) : QString(), parts[i]);
      sub->setSpin(std::nullopt, 1000);
      sub->description = QStringLiteral("设置日期项目的宽度。");
      sub->rowHeight = 20;
      sub->caption = QStringLiteral("  ") + sub->caption;
      sub->textFormat = 37;
    }
    // The last part has no neighbour to its right to trade width with, so it cannot be edited. A
    // split that is not empty gives at least one part, so this child exists.
    widths->child(widths->childCount())->readOnly = true;
  }
  // The rows of the view change: it is built again once this edit is done.
  QTimer::singleShot(0, &grid_, [grid = &grid_] { grid->notifyChanged(); });
}

// Handles the date element's captions and its part widths, addressing the other rows by their
// position in the first category. The order in which addDateItems adds them must therefore stay as
// it is.
PropertyEdit::Done PropertyEdit::editDate(const QString &caption, PropItem *item) {
  const QVariant v = item->value;
  const int s = checkValue(item);
  auto at = [&](int position) { return grid_.item(1, position); };
  auto setHidden = [&](int position, bool hidden) {
    if (PropItem *i = at(position))
      i->hidden = hidden;
  };

  if (caption == QStringLiteral("日期格式")) {
    const int format = v.toInt();
    const int before = number(QStringLiteral("MT1"));
    // Going over to the custom format sets the label width to 0, and a fixed format chosen while
    // it is 0 brings back 20. This comes before the split is computed, because dateSplitFor needs
    // the new label width.
    if (format == 20 && before != 20) {
      setProp("LabelWidth", 0);
      write(QStringLiteral("MT7"), 0);
    } else if (number(QStringLiteral("MT7")) == 0) {
      setProp("LabelWidth", 20);
      write(QStringLiteral("MT7"), 20);
    }
    setProp("DateStyle", format);
    write(QStringLiteral("MT1"), format);
    // The custom format shows its pattern (item 4) and the live update (item 9) and hides the part
    // widths and the label switch (items 5 and 6). A fixed format does the reverse.
    if (format == 20) {
      setProp("CtlSplit", QString());
      setHidden(4, false);
      setHidden(5, true);
      setHidden(6, true);
      if (at(7))
        at(7)->value = 0;
      setHidden(9, false);
    } else {
      setHidden(4, true);
      setHidden(5, false);
      setHidden(6, false);
      if (at(7))
        at(7)->value = prop("LabelWidth").toInt();
      setHidden(9, true);
      // The element's actual width counts; the stored one stands in when there is no current
      // element.
      QWidget *w = host_.currentElement();
      setProp("CtlSplit",
              dateSplitFor(format, w ? w->width() : number(QStringLiteral("M宽度")),
                           prop("LabelWidth").toInt(), dateButtonWidth(prop("DropButtonStyle").toInt())));
      // Format 5 shows the time of day, so the live update applies to it as well.
      if (format == 5)
        setHidden(9, false);
    }
    const QString split = prop("CtlSplit").toString();
    write(QStringLiteral("MT5"), split);
    if (at(5))
      at(5)->value = split;
    // Item 7 was given its new value in the branches above, so the column follows the cell.
    write(QStringLiteral("MT7"), at(7) ? at(7)->value : QVariant(0));
    rebuildDateParts(split);
  } else if (caption == QStringLiteral("自定义日期")) {
    setProp("FormatStr", v);
    write(QStringLiteral("MT3"), v);
  } else if (caption == QStringLiteral("日期间隔")) {
    // Whole numbers, one per part of the format: the element lays its parts
    // out by position from this list.
    const QString typed = v.toString();
    // The custom format has 0 parts, so no list is accepted for it. Format 2 takes 70,71,72 but
    // refuses 70,71.
    const int n = partCount(number(QStringLiteral("MT1")));
    const QStringList parts = typed.split(QLatin1Char(','));
    static const QRegularExpression whole(QStringLiteral("^\\s*-?\\d{1,6}\\s*$"));
    bool ok = n > 0 && parts.size() == n;
    for (const QString &p : parts)
      ok = ok && whole.match(p).hasMatch();
    if (!ok) {
      refuse(QStringLiteral("日期间隔必须为%1个以逗号分隔的整数！").arg(n), item);
      item->value = text(QStringLiteral("MT5"));
      return Done::NoExit;
    }
    setProp("CtlSplit", typed);
    write(QStringLiteral("MT5"), typed);
  } else if (item->parent() && item->parent()->name() == QStringLiteral("日期间隔") &&
             QStringLiteral("年月日时分秒").contains(caption) && caption.size() == 1) {
    // The neighbour after the part gives or takes what the part changed.
    PropItem *widths = item->parent();
    // The old widths come from the property, because the edited cell already holds its new value.
    const QStringList before = prop("CtlSplit").toString().split(QLatin1Char(','));
    auto a = [&](int i) { return i >= 1 && i <= before.size() ? before[i - 1].trimmed().toLongLong() : 0; };
    QStringList out;
    for (int i = 1; i <= widths->childCount(); ++i) {
      PropItem *part = widths->child(i);
      // With 70,71,72 and the first part set to 80, the second becomes 71 - (80 - 70) = 61 and the
      // sum stays 213. The neighbour is changed before the loop reaches it, so out picks up its
      // new width.
      if (part == item && i < widths->childCount())
        widths->child(i + 1)->value = QString::number(a(i + 1) - (v.toLongLong() - a(i)));
      out << QString::number(qint64(part->value.toDouble()));
    }
    const QString list = out.join(QLatin1Char(','));
    setProp("CtlSplit", list);
    write(QStringLiteral("MT5"), list);
    widths->value = list;
  } else if (caption == QStringLiteral("打印字符间隔")) {
    if (kind() != QStringLiteral("日期"))
      return Done::NotMine;
    // One width in mm per part: the date prints as many parts as the list
    // has widths, so a list that is not that leaves parts off the bill.
    const int n = partCount(number(QStringLiteral("MT1")));
    const QStringList parts = v.toString().split(QLatin1Char(','));
    bool ok = n > 0 && parts.size() == n;
    for (const QString &p : parts)
      ok = ok && isNumericText(p);
    if (!ok) {
      refuse(QStringLiteral("打印字符间隔必须为%1个以逗号分隔的数字！").arg(n), item);
      item->value = text(QStringLiteral("p字符间隔"));
      return Done::NoExit;
    }
    write(QStringLiteral("p字符间隔"), v.toString());
  } else if (caption == QStringLiteral("预置系统时间")) {
    write(QStringLiteral("MT8"), s);
    // The system time takes the place of the preset data in item 2, which is locked while the
    // switch is on.
    if (at(2))
      at(2)->readOnly = s != 0;
  } else if (caption == QStringLiteral("实时更新时间")) {
    write(QStringLiteral("MT9"), s);
  } else if (caption == QStringLiteral("日期按钮")) {
    const int style = v.toInt();
    const QString split = prop("CtlSplit").toString();
    // Without a list of parts there is no width to hand over, so just the style is recorded.
    if (split.isEmpty()) {
      write(QStringLiteral("MT10"), style);
      setProp("DropButtonStyle", style);
      return Done::Exit;
    }
    // The last part pays for the button. The old button's width must be added back before MT10 is
    // overwritten: a last part of 71 with style 1 makes 71 + 24 = 95, and style 2 then leaves 95 -
    // 18 = 77.
    const qint64 last = split.section(QLatin1Char(','), -1).trimmed().toLongLong() +
                        dateButtonWidth(number(QStringLiteral("MT10")));
    write(QStringLiteral("MT10"), style);
    setProp("DropButtonStyle", style);
    PropItem *widths = at(5);
    if (widths && widths->childCount() > 0 && style >= 0 && style <= 2)
      widths->child(widths->childCount())->value = QString::number(last - dateButtonWidth(style));
    QStringList out;
    for (int i = 1; widths && i <= widths->childCount(); ++i)
      out << QString::number(qint64(widths->child(i)->value.toDouble()));
    const QString list = out.join(QLatin1Char(','));
    setProp("CtlSplit", list);
    write(QStringLiteral("MT5"), list);
    if (widths)
      widths->value = list;
  } else {
    return Done::NotMine;
  }
  return Done::Exit;
}

} // namespace tq::designer
