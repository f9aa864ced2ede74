/*
 * Works out the starting values of an element newly placed on the canvas and writes them as a row.
 * The helpers give a free name, a starting size, the part widths of a date and the column text of
 * a table. addNewElementRow first fills the columns common to all kinds and then the ones that
 * depend on the kind, where a later value replaces an earlier one. If the recordset refuses a
 * value, the new row is deleted again and the column is reported.
 */
#include "designer/store/new_element.h"

#include "platform/db/recordset.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tq::designer {

// Takes the lowest free number, starting at 0, so gaps are filled: with 标签0 and 标签2 in use the
// result is 标签1. The loop must end because the list of used names is finite.
QString newElementName(const QString &kind, const QStringList &usedNames) {
  const QSet<QString> used(usedNames.cbegin(), usedNames.cend());
  for (int k = 0;; ++k) {
    const QString candidate = kind + QString::number(k);
    if (!used.contains(candidate))
      return candidate;
  }
}

// Takes 85 off the width and shares the rest among year, month and day. The starting width of 205
// leaves 120 and gives "40,40,40".
QString newDateSplit(int width) {
  const int x = width - 85;
  // floor, also for negative widths
  const int a = x >= 0 ? x / 3 : -((-x + 2) / 3);
  // The year takes what the division leaves over: a width of 207 leaves 122, so the parts are 42,
  // 40 and 40. At 80 the values are -1, -2 and -2, and the lower limit turns them into "1,1,1".
  const int year = x - 2 * a;
  return QStringLiteral("%1,%2,%3").arg(std::max(year, 1)).arg(std::max(a, 1)).arg(std::max(a, 1));
}

// A kind that is not in the table gets 100 by 25. The line's height of 0 makes it horizontal.
QSize newElementSize(const QString &kind) {
  static const QHash<QString, QSize> sizes{
      {QStringLiteral("直线"), {100, 0}},    {QStringLiteral("矩形"), {100, 60}},
      {QStringLiteral("按钮"), {75, 25}},    {QStringLiteral("标签"), {100, 20}},
      {QStringLiteral("编辑框"), {150, 25}}, {QStringLiteral("日期"), {205, 25}},
      {QStringLiteral("下拉框"), {150, 25}}, {QStringLiteral("金额明细"), {220, 50}},
      {QStringLiteral("间隔框"), {180, 30}}, {QStringLiteral("检查框"), {20, 20}},
      {QStringLiteral("二维码"), {80, 80}},  {QStringLiteral("图片"), {100, 100}},
      {QStringLiteral("表格"), {301, 60}},
  };
  return sizes.value(kind, QSize(100, 25));
}

// Describes three columns, each as a run of "column;setting:value" entries joined by bars. The
// starting table width of 301 gives widths of 100, 100 and 100.
QString newGridColumns(int width) {
  const int q = std::max(width / 3, 1);
  // The last column takes the remainder of the division, less 1: a width of 300 gives 100, 100 and
  // 99. The lower limit of 1 keeps very narrow tables from getting empty or negative columns.
  const int r = std::max(width - 2 * (width / 3) - 1, 1);
  QString c;
  const int widths[3] = {q, q, r};
  for (int i = 0; i < 3; ++i) {
    if (i)
      c += QLatin1Char('|');
    // The first arg replaces every %1 with the column number, counted from 1, and the second fills
    // in the width, so the first column begins "1;1:100|1;2:编辑框".
    c += QStringLiteral("%1;1:%2|%1;2:编辑框|%1;11:|%1;12:0|%1;13:2|%1;14:0|%1;15:0|%1;16:#,##0.00")
             .arg(i + 1)
             .arg(widths[i]);
  }
  return c;
}

namespace {
// These texts hold all six keys in the order fontTextComplete looks for, so a new row's font is
// not noted as bad when loaded.
const QString kFont9 =
    QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");
const QString kFont12 =
    QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=12");
const QString kFont10Bold =
    QStringLiteral("Bold=True,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=10");
using Pairs = std::initializer_list<std::pair<const char16_t *, QVariant>>;
} // namespace

// On success the recordset stands on the new row. Passing a null error is allowed; the caller then
// learns of a failure from the result alone.
bool addNewElementRow(db::Recordset &rows, const NewElement &e, QString *error) {
  const int row = rows.addRow();
  rows.setPosition(row);
  QString bad;
  // Remembers the first refused column and goes on writing; the row is judged once, at the end.
  const auto set = [&](Pairs pairs) {
    for (const auto &[field, value] : pairs) {
      const QString f = QString::fromUtf16(field);
      if (!rows.setValue(row, rows.fieldIndex(f), value) && bad.isEmpty())
        bad = f;
    }
  };
  // Does the same for the numbered columns, so {18, 2} writes 2 to MT18.
  const auto mt = [&](std::initializer_list<std::pair<int, QVariant>> pairs) {
    for (const auto &[n, value] : pairs) {
      const QString f = QStringLiteral("MT%1").arg(n);
      if (!rows.setValue(row, rows.fieldIndex(f), value) && bad.isEmpty())
        bad = f;
    }
  };
  set({{u"票据模板名称", e.templateName},
       {u"控件名称", e.name},
       {u"M控件类型", e.kind},
       {u"M左边距", e.left},
       {u"M顶边距", e.top},
       {u"M宽度", e.width},
       {u"M高度", e.height},
       {u"M字体", kFont9},
       {u"M字体颜色", 0},
       {u"M边框颜色", 14001492},
       {u"M背景颜色", 16777215},
       {u"M焦点颜色", 16777215},
       {u"M显示边框", 1},
       {u"M背景样式", 0},
       {u"M预置数据", QString()},
       {u"M加锁", 0},
       {u"M只读", 0},
       {u"M可见", 1},
       {u"M启用", 1},
       {u"M必填", 0},
       {u"p是否打印", QStringLiteral("1")},
       {u"p文本控制", 0},
       {u"p字体", kFont9},
       {u"p字符间隔", QStringLiteral("0")},
       {u"p文字方向", 0},
       {u"p宽度", 0},
       {u"p高度", 0},
       {u"p顶边距", 0},
       {u"p左边距", 0},
       {u"关联表名", QStringLiteral("<无>")},
       {u"关联列名", QStringLiteral("<无>")},
       {u"默认分组", 1},
       {u"分组", QStringLiteral("<无>")},
       {u"TAB", e.tab},
       {u"ZOrder", -1},
       {u"回车转下一控件", 0},
       {u"新开票重置", 1},
       {u"运行代码", QString()},
       {u"排序", e.order},
       {u"显示", 1},
       {u"列宽", 100}});
  // From here on the kind's own values follow. They must come after the common ones, because
  // several replace them, such as TAB, the fonts and M背景样式.
  const QString &k = e.kind;
  if (k == u"直线" || k == u"矩形") {
    mt({{1, 1}, {2, 1}, {3, 0}});
    set({{u"TAB", -1}});
  } else if (k == u"按钮") {
    set({{u"M预置数据", e.name}});
    mt({{1, 0}, {2, 3}});
  } else if (k == u"标签") {
    mt({{1, 0},
        {2, QStringLiteral("#,##0.00")},
        {3, QStringLiteral("<无>")},
        {4, 2},
        {5, 0},
        {6, 1},
        {7, 2},
        {8, 1},
        {9, 1},
        {10, 0},
        {11, 0},
        {12, 0},
        {15, 0},
        {16, 0},
        {17, 0},
        {18, 2},
        {19, 1},
        {20, 0}});
    set({{u"TAB", -1}, {u"M显示边框", 0}});
  } else if (k == u"编辑框") {
    set({{u"M字体", kFont12}, {u"p字体", kFont12}});
    // Category 0 goes with the limit of 255 characters in MT17, the item a plain text field shows.
    mt({{1, 0},
        {2, QStringLiteral("#,###.00")},
        {3, QStringLiteral("<无>")},
        {4, 2},
        {5, 0},
        {6, 1},
        {7, 2},
        {8, 1},
        {9, 0},
        {10, 0},
        {11, QString()},
        {12, QString()},
        {13, 0},
        {15, 0},
        {16, 0},
        {17, 255},
        {18, 2},
        {19, 0},
        {20, 0}});
  } else if (k == u"日期") {
    // The part widths come from the width the element is really given, not from the starting size
    // of its kind.
    mt({{1, 2},
        {2, QStringLiteral("＿年＿月＿日")},
        {3, QStringLiteral("yyyy年MM月dd日")},
        {4, QStringLiteral("年月日")},
        {5, newDateSplit(e.width)},
        {6, 1},
        {7, 20},
        {8, 1},
        {9, 0},
        {10, 1}});
    set({{u"M背景样式", 2}});
  } else if (k == u"下拉框") {
    set({{u"M字体", kFont12}, {u"p字体", kFont12}});
    mt({{1, 0},
        {2, 1},
        {3, 0},
        {4, 0},
        {5, 2},
        {6, 0},
        {7, 2},
        {8, QString()},
        {9, 0},
        {10, QStringLiteral("<无>")},
        {11, 0},
        {12, QString()},
        {13, 0},
        {15, 0},
        {16, 0}});
  } else if (k == u"金额明细") {
    set({{u"M字体", kFont10Bold}, {u"p字体", kFont10Bold}, {u"M背景样式", 2}});
    mt({{1, QStringLiteral("￥")}, {2, 15}, {3, 1}, {4, 11}, {5, 1}, {6, 0}, {7, 0}});
  } else if (k == u"间隔框") {
    set({{u"M字体", kFont12}, {u"p字体", kFont12}, {u"M背景样式", 2}});
    // Type 0 with places 5 to 11 means an amount running from 万 to 分 in the lists of the spacing
    // box.
    mt({{1, 0}, {2, 6}, {3, 5}, {4, 11}, {5, QStringLiteral("×")}, {6, 0}, {7, 20}, {8, 1}});
  } else if (k == u"检查框") {
    mt({{1, QStringLiteral("空√")}, {2, QString()}, {3, 0}, {13, 0}});
  } else if (k == u"二维码") {
    set({{u"M预置数据", QStringLiteral("Quorvex2016")}});
    mt({{1, 0}, {2, 2}, {3, 0}, {4, 1}, {5, 0}, {6, 2}, {11, 0}, {12, 1}, {13, 0}, {14, 1}});
  } else if (k == u"图片") {
    mt({{1, QString()}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}});
  } else if (k == u"表格") {
    // The 3 in MT2 is the column count and must match the three columns that newGridColumns
    // describes.
    mt({{1, 2}, {2, 3}});
    set({{u"Mmemo", newGridColumns(e.width)}});
  }
  if (!bad.isEmpty()) {
    // A placement that cannot be written leaves no half row behind.
    rows.deleteRow(row);
    // Moves to the last remaining row, not back to where the recordset stood before the call. With
    // no rows left this is -1.
    rows.setPosition(rows.recordCount() - 1);
    if (error)
      *error = QStringLiteral("列\"%1\"的值不符合其类型").arg(bad);
    return false;
  }
  return true;
}

} // namespace tq::designer
