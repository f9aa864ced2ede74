// Amount cells, spacing boxes and check marks, with the label width and
// labels of dates and the currency sign of labels and text fields.
#include "designer/property_grid/property_edit.h"

#include <QStringList>

namespace tq::designer {

// Applies one edited cell, chosen by its caption and, where kinds share a caption, by the
// element's kind too. A branch usually passes the value to a property with setProp and stores it
// in a row column with write; some captions have just the column. Check marks go out as the number
// s from checkValue, other cells as the raw value v. An unknown caption returns NotMine, a known
// one Exit.
PropertyEdit::Done PropertyEdit::editAmount(const QString &caption, PropItem *item) {
  const QVariant v = item->value;
  const int s = checkValue(item);
  const QString k = kind();
  const bool date = k == QStringLiteral("日期");
  const bool spacing = k == QStringLiteral("间隔框");
  const bool amount = k == QStringLiteral("金额明细");

  if (caption == QStringLiteral("控件分组")) {
    write(QStringLiteral("MT2"), v);
  } else if (caption == QStringLiteral("默认状态")) {
    setProp("Value", QString::number(s));
    write(QStringLiteral("MT3"), s);
  } else if (caption == QStringLiteral("编码个数")) {
    setProp("NumberCount", v);
    write(QStringLiteral("MT2"), v);
  } else if (caption == QStringLiteral("全封口")) {
    write(QStringLiteral("MT6"), s);
  } else if (caption == QStringLiteral("前缀")) {
    write(QStringLiteral("MT5"), v);
  } else if (caption == QStringLiteral("最高位")) {
    setProp("max", v);
    write(QStringLiteral("MT3"), v);
  } else if (caption == QStringLiteral("最低位")) {
    setProp("min", v);
    write(QStringLiteral("MT4"), v);
  } else if (caption == QStringLiteral("标签宽度")) {
    if (date) {
      // A wider label takes its width from every part: the total stays.
      const int d = v.toInt() - prop("LabelWidth").toInt();
      // The old width had to be read into d before this line replaces it. With parts 50,50,50 and
      // a label width going from 20 to 24, d is 4 and the parts become 46,46,46: 3*20+150 and
      // 3*24+138 are both 210.
      setProp("LabelWidth", v.toInt());
      write(QStringLiteral("MT7"), v);
      const QString split = prop("CtlSplit").toString();
      if (!split.isEmpty()) {
        QStringList parts = split.split(QLatin1Char(','));
        for (QString &p : parts)
          p = QString::number(p.trimmed().toLongLong() - d);
        const QString joined = parts.join(QLatin1Char(','));
        setProp("CtlSplit", joined);
        write(QStringLiteral("MT5"), joined);
        // Item 5 of the first category is the list of part widths. Its children count from 1 and
        // the list from 0, hence parts[i - 1].
        if (PropItem *widths = grid_.item(1, 5)) {
          widths->value = joined;
          for (int i = 1; i <= widths->childCount() && i <= parts.size(); ++i)
            widths->child(i)->value = parts[i - 1];
        }
      }
    } else if (spacing) {
      setProp("LabelWidth", v);
      write(QStringLiteral("MT7"), v);
    }
  } else if (caption == QStringLiteral("显示标签")) {
    if (date) {
      setProp("ShowLabel", s);
      write(QStringLiteral("MT6"), s);
    } else if (spacing) {
      setProp("ShowLabel", s);
      write(QStringLiteral("MT8"), s);
    }
  } else if (caption == QStringLiteral("货币符号")) {
    if (k == QStringLiteral("标签") || k == QStringLiteral("编辑框")) {
      // The property gets an empty text for <无>, while MT3 keeps the marker, because remove works
      // on a temporary copy of v.
      setProp("ProFix", v.toString().remove(QStringLiteral("<无>")));
      write(QStringLiteral("MT3"), v);
    } else if (amount) {
      write(QStringLiteral("MT1"), v);
    }
  } else if (caption == QStringLiteral("金额栏高度")) {
    setProp("FixHeight", v);
    write(QStringLiteral("MT2"), v);
  } else if (caption == QStringLiteral("显示金额栏")) {
    setProp("FixRow", s);
    write(QStringLiteral("MT5"), s);
  } else if (caption == QStringLiteral("显示限额框")) {
    write(QStringLiteral("MT6"), s);
    // Reads back what the line above stored, so the write has to come first.
    setProp("QuotaButton", col(QStringLiteral("MT6")).toInt() != 0);
  } else if (caption == QStringLiteral("支持零数值")) {
    write(QStringLiteral("MT7"), s);
  } else {
    return Done::NotMine;
  }
  return Done::Exit;
}

} // namespace tq::designer
