// The element's name, its preset data and its sub-kind (check-mark glyphs,
// spacing-box kind, QR code or barcode).
#include "designer/property_grid/property_edit.h"

#include "data/names.h"
#include "designer/frame/element_records.h"
#include "elements/amount_date/check_glyph.h"
#include "elements/amount_date/date_value.h"
#include "platform/db/column_type.h"
#include "platform/db/recordset.h"
#include "platform/ui/numeric_text.h"

namespace tq::designer {

namespace {

QString quoted(const QString &name) {
  return QLatin1Char('"') + name + QLatin1Char('"');
}

bool allDigits(const QString &s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

} // namespace

PropertyEdit::Done PropertyEdit::editName(const QString &caption, PropItem *item) {
  if (caption == QStringLiteral("名称"))
    RenameCtl(item);
  else if (caption == QStringLiteral("预置数据") || caption == QStringLiteral("文本"))
    SetPresetData(item);
  else if (caption == QStringLiteral("类型"))
    SetCtlType(item);
  else
    return Done::NotMine;
  return Done::Exit;
}

QString PropertyEdit::nameRefusal(const QString &v) {
  if (v.isEmpty())
    return QStringLiteral("名称不能为空！");
  const QString bad = QStringLiteral("名称") + quoted(v) + QStringLiteral("不合法，请重设！");
  if (v.at(0).unicode() <= 64)
    return bad;
  // A name becomes a column of the record tables and a [name] in formulas:
  // a bracket, a double quote or a control character would break either.
  for (const QChar c : v)
    if (c == QLatin1Char(']') || c == QLatin1Char('"') || c.category() == QChar::Other_Control)
      return bad;
  if (v.contains(QLatin1Char(' ')))
    return QStringLiteral("名称") + quoted(v) + QStringLiteral("含有空格不合法，请重设！");
  return QString();
}

void PropertyEdit::RenameCtl(PropItem *item) {
  const QString v = item->value.toString();
  const int row = elementRow();
  const int nameField = rows_.fieldIndex(data::col::ElementName);
  const QString old = rows_.value(row, nameField).toString();

  QString refusal = v.isEmpty() ? nameRefusal(v) : QString();
  if (refusal.isEmpty()) {
    // Names differ without regard to case, as the record tables' columns do.
    for (int r = 0; r < rows_.recordCount(); ++r)
      if (r != row && rows_.value(r, nameField).toString().compare(v, Qt::CaseInsensitive) == 0) {
        refusal = QStringLiteral("名称") + quoted(v) + QStringLiteral("已被使用！");
        break;
      }
  }
  if (refusal.isEmpty())
    refusal = nameRefusal(v);
  // The name is stored, exported and imported in its column: one longer
  // than the column holds would not come back from a template file.
  if (refusal.isEmpty() && db::exceedsWidth(rows_.fieldType(nameField), v))
    refusal = QStringLiteral("名称") + quoted(v) +
              QStringLiteral("超过%1个字符，请重设！").arg(rows_.fieldType(nameField).size);
  if (!refusal.isEmpty()) {
    refuse(refusal, grid_.item(1, 1));
    if (PropItem *name = grid_.item(1, 1))
      name->value = old;
    return;
  }

  if (CtlInfo *c = host_.record(old + QStringLiteral("_Name")))
    c->Name = v + QStringLiteral("_Name");
  write(data::col::ElementName, item->value);
  if (!failure_.isEmpty())
    return;
  name_ = v;
  host_.replaceRenamedControl(old, v, row);
}

void PropertyEdit::SetPresetData(PropItem *item) {
  const QString k = kind();
  const QString v = item->value.toString();
  QString refusal;
  if (!v.isEmpty()) {
    const int category = number(QStringLiteral("MT1"));
    if ((k == QStringLiteral("标签") || k == QStringLiteral("编辑框")) && category != 0 && category != 13 &&
        !isNumericText(v))
      refusal = QStringLiteral("预置数据必须为数字格式！");
    else if (k == QStringLiteral("金额明细") && !isNumericText(v))
      refusal = QStringLiteral("预置数据必须为数字格式！");
    else if (k == QStringLiteral("间隔框")) {
      // What the kind can show: an amount needs a number, the identity
      // number (which may end in its check character X) and post code kinds
      // take digits, a custom code anything.
      const int type = number(QStringLiteral("MT1"));
      const QString digits =
          type == 1 && v.endsWith(QLatin1Char('X'), Qt::CaseInsensitive) ? v.chopped(1) : v;
      if ((type == 0 && !isNumericText(v)) || ((type == 1 || type == 2) && !allDigits(digits)))
        refusal = QStringLiteral("预置数据必须为数字格式！");
    } else if (k == QStringLiteral("日期") && !datevalue::isDate(v))
      refusal = QStringLiteral("预置数据必须为日期格式！");
  }
  if (!refusal.isEmpty()) {
    refuse(refusal, grid_.item(1, 2));
    if (PropItem *preset = grid_.item(1, 2))
      preset->value = col(QStringLiteral("M预置数据"));
    return; // the stored preset stays as it was
  }
  if (k == QStringLiteral("标签") || k == QStringLiteral("二维码"))
    setProp("Value", item->value);
  else if (k == QStringLiteral("按钮"))
    setProp("Caption", item->value);
  write(QStringLiteral("M预置数据"), item->value);
}

void PropertyEdit::SetCtlType(PropItem *item) {
  const QString k = kind();
  if (k == QStringLiteral("检查框")) {
    const QString v = item->value.toString();
    if (const qsizetype n = checkGlyphs(v).size(); n < 2 || n > 3) {
      refuse(QStringLiteral("类型只能必须为两个或三个字符！"), grid_.item(1, 2));
      return;
    }
    setProp("CtlStyle", v);
    write(QStringLiteral("MT1"), v);
    return;
  }
  const int v = item->value.toInt();
  auto show = [&](int category, int position, bool shown) {
    if (PropItem *i = grid_.item(category, position))
      i->hidden = !shown;
  };
  if (k == QStringLiteral("间隔框")) {
    show(1, 4, v != 0);
    for (int p : {5, 6, 7, 8, 10})
      show(1, p, v == 0);
    show(1, 9, true);
    PropItem *back = grid_.item(2, 2);
    if (back && back->choices.size() == 2)
      back->addChoice(QStringLiteral("标签透明"), 2);
    show(2, 1, true);
    int count = 6, labelWidth = 5;
    if (v == 0) {
      count = 0;
      labelWidth = 20;
    } else if (v == 1) {
      count = 18;
      labelWidth = 0;
      show(1, 9, false);
      if (back)
        back->removeChoice(3);
    } else if (v == 2) {
      show(2, 1, false);
      show(1, 4, false);
    } else {
      show(2, 1, false);
    }
    PropItem *countItem = grid_.item(1, 4);
    PropItem *widthItem = grid_.item(1, 9);
    if (countItem)
      countItem->value = count;
    if (widthItem)
      widthItem->value = labelWidth;
    setProp("NumberCount", count);
    write(QStringLiteral("MT2"), count);
    setProp("LabelWidth", labelWidth);
    write(QStringLiteral("MT7"), labelWidth);
    setProp("CtlStyle", v);
    write(QStringLiteral("MT1"), v);
  } else if (k == QStringLiteral("二维码")) {
    setProp("CodeType", v);
    write(QStringLiteral("MT1"), v);
    const QString preset = v == 0 ? QStringLiteral("Quorvex2016") : QStringLiteral("4901234567894");
    if (PropItem *p = grid_.item(1, 2))
      p->value = preset;
    write(QStringLiteral("M预置数据"), preset);
    for (int p : {4, 5})
      show(1, p, v != 0);
    for (int p = 6; p <= 10; ++p) {
      show(1, p, v == 0);
      // The builder locks these for a barcode; a QR code edits them.
      if (PropItem *i = grid_.item(1, p))
        i->readOnly = v != 0;
    }
  }
}

} // namespace tq::designer
