/*
 * Turns the current row of an element recordset into a live control on the canvas. LoadCtl reads
 * the font, looks up the row's kind in a table of steps, creates the control and lets Builder run
 * the steps one after the other. Each step carries a column's value to a property of the control,
 * and the order of the steps counts where one property affects another. Columns whose values
 * cannot be used are collected by name in the result while the remaining steps still run. The
 * control is added to the canvas items after its settings are in place.
 */
#include "designer/store/element_from_row.h"

#include "designer/frame/element_records.h"
#include "elements/control_items.h"
#include "elements/element.h"
#include "elements/element_registry.h"
#include "elements/row_values.h"
#include "platform/db/recordset.h"
#include "platform/ui/font_text.h"
#include "platform/ui/units.h"

#include <QImage>
#include <QMetaProperty>
#include <QWidget>

#include <limits>

namespace tq::designer {

namespace {

// How a step of a kind's settings reads its column.
enum class Op {
  Font,         // the row's font
  Visible,      // made visible
  Set,          // column -> property
  IfNotEmpty,   // only when the column holds something
  ZeroIfEmpty,  // 0 when the column is empty
  FalseIfEmpty, // False when the column is empty
  ThreeIfEmpty, // 3 when the column is empty
  IfNumeric,    // only when the column is a number
  Picture,      // the picture of MImage, when it is not Null
  DateButton,   // the date's button by its MT10 words
  EmbedPicture, // the picture element's embedded bytes
  Appearance,   // the six appearance settings
  AppearanceNoBackStyle,
  Move, // place at the row's screen geometry
};

// One instruction of a kind. Steps such as Font, Visible, Appearance and Move leave column and
// property null, because run knows what they need.
struct Step {
  Op op;
  const char16_t *column = nullptr;
  const char *property = nullptr;
};

// Ties the text found in M控件类型 to the steps for that kind, which run in list order.
struct Kind {
  const char16_t *kind;
  QList<Step> steps;
};

// Built on the first call and shared by later ones. A new kind needs an entry here, or LoadCtl
// returns without a control. The line has no Move step: its four geometry columns are written as
// X1, Y1, X2 and Y2 instead.
const QList<Kind> &kinds() {
  using enum Op;
  static const QList<Kind> table = {
      {u"直线",
       {{Visible},
        {Set, u"M左边距", "X1"},
        {Set, u"M顶边距", "Y1"},
        {Set, u"M宽度", "X2"},
        {Set, u"M高度", "Y2"},
        {Set, u"MT1", "BorderStyle"},
        {Set, u"MT2", "BorderWidth"},
        {Set, u"MT3", "BorderColor"}}},
      {u"矩形",
       {{Visible},
        {Set, u"MT1", "BorderStyle"},
        {Set, u"MT2", "BorderWidth"},
        {Set, u"MT3", "BorderColor"},
        {Move}}},
      {u"按钮",
       {{Visible},
        {Set, u"M预置数据", "Caption"},
        {ThreeIfEmpty, u"MT2", "TextImageRelation"},
        {Picture, u"MImage", "Picture"},
        {Move}}},
      {u"标签",
       {{Font},
        {Visible},
        {Set, u"控件名称", "CtlName"},
        {Appearance},
        {Set, u"MT1", "FormatType"},
        {Set, u"MT2", "FormatStr"},
        {Set, u"MT3", "ProFix"},
        {Set, u"MT4", "AlignVertical"},
        {Set, u"MT5", "AlignHorizontal"},
        {Set, u"MT7", "TextStyle"},
        {Set, u"MT8", "ZeroStyle"},
        {ZeroIfEmpty, u"MT15", "ChrSpace"},
        {ZeroIfEmpty, u"MT16", "LineSpace"},
        {ZeroIfEmpty, u"MT18", "NumDecimal"},
        {FalseIfEmpty, u"MT19", "Thousands"},
        {Set, u"MT12", "TextAngle"},
        {Set, u"M预置数据", "Value"},
        {Move}}},
      {u"编辑框",
       {{Font},
        {Visible},
        {AppearanceNoBackStyle},
        {IfNotEmpty, u"MT20", "SpinButton"},
        {IfNotEmpty, u"MT10", "SaveImage"},
        {Move}}},
      {u"日期",
       {{Font},
        {Visible},
        {Set, u"MT1", "DateStyle"},
        {Set, u"MT3", "FormatStr"},
        {Set, u"MT5", "CtlSplit"},
        {Set, u"MT6", "ShowLabel"},
        {Set, u"MT7", "LabelWidth"},
        {DateButton, u"MT10", "DropButtonStyle"},
        {Appearance},
        {Move}}},
      {u"下拉框",
       {{Font},
        {Visible},
        {AppearanceNoBackStyle},
        {IfNotEmpty, u"MT11", "SaveImage"},
        {Picture, u"MImage", "DropDownPic"},
        {Move}}},
      {u"金额明细",
       {{Font},
        {Visible},
        {Set, u"MT2", "FixHeight"},
        {Set, u"MT3", "max"},
        {Set, u"MT4", "min"},
        {Set, u"MT5", "FixRow"},
        {Set, u"MT6", "QuotaButton"},
        {Appearance},
        {Move}}},
      {u"间隔框",
       {{Font},
        {Visible},
        {Set, u"MT1", "CtlStyle"},
        {Set, u"MT2", "NumberCount"},
        {Set, u"MT3", "max"},
        {Set, u"MT4", "min"},
        {Set, u"MT5", "ProFix"},
        {Set, u"MT6", "Seal"},
        {Set, u"MT7", "LabelWidth"},
        {Set, u"MT8", "ShowLabel"},
        {Appearance},
        {Move}}},
      {u"检查框",
       {{Font}, {Visible}, {Set, u"MT1", "CtlStyle"}, {Appearance}, {Set, u"MT3", "Value"}, {Move}}},
      // The code's sample text replaces Value whenever CodeType is set, so
      // the row's own value comes after it.
      {u"二维码",
       {{Font},
        {Visible},
        {Set, u"MT1", "CodeType"},
        {Set, u"MT3", "style"},
        {Set, u"MT4", "ShowData"},
        {Set, u"MT6", "QuietZone"},
        {Set, u"MT11", "ver"},
        {Set, u"MT12", "ECLevel"},
        {Set, u"MT13", "MaskType"},
        {Set, u"MT14", "Code"},
        {AppearanceNoBackStyle},
        {Set, u"M预置数据", "Value"},
        {Move}}},
      {u"图片",
       {{Visible},
        {Set, u"MT1", "FilePath"},
        {Set, u"MT2", "ScaleMethod"},
        {Set, u"MT3", "ScaleLocal"},
        {Set, u"MT4", "ScaleRate"},
        {Set, u"MT5", "Embed"},
        {EmbedPicture, u"MImage", "ImageStream"},
        {IfNumeric, u"MT8", "Rotate"},
        {IfNumeric, u"MT9", "SetX"},
        {IfNumeric, u"MT10", "SetY"},
        {Appearance},
        {Move}}},
      {u"表格",
       {{Visible},
        {Set, u"MT1", "Rows"},
        {Set, u"MT2", "Cols"},
        {Set, u"Mmemo", "ColStyle"},
        {Picture, u"MImage", "DropDownPic"},
        {Move}}},
  };
  return table;
}

// Null and zero-length text count as empty. A stored 0 does not, so the steps with a default leave
// a real 0 alone.
bool isEmpty(const QVariant &v) {
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Runs steps against one control. It keeps references to the recordset and the result, so it must
// not outlive either of them; LoadCtl uses it as a local.
class Builder {
public:
  Builder(const db::Recordset &rs, QWidget *control, LoadedControl &out)
      : rs_(rs), ctl_(control), out_(out) {}

  // An unknown column and a recordset without a current row both give a null value, which the
  // steps cannot tell from a Null in the row.
  QVariant column(const char16_t *name) const {
    const int f = rs_.fieldIndex(QString::fromUtf16(name));
    return f < 0 || rs_.eof() || rs_.bof() ? QVariant() : rs_.value(rs_.position(), f);
  }

  // Lists a column once, however many steps fail on it.
  void bad(const char16_t *name) {
    const QString c = QString::fromUtf16(name);
    if (!out_.badSettings.contains(c))
      out_.badSettings.append(c);
  }

  // column -> property; a control without that member takes nothing.
  void set(const char16_t *col, const char *property, const QVariant &value) {
    // A failed write is noted under the column's name, not the property's, since the caller is
    // told which part of the row was unusable.
    if (rowvalue::write(ctl_, property, value) == rowvalue::Write::Bad)
      bad(col);
  }

  // Carries out one step. Nothing here ends the build: a value that cannot be used is at most
  // noted, and LoadCtl goes on with the next step.
  void run(const Step &s) {
    using enum Op;
    switch (s.op) {
    case Font:
      // The font was parsed before the control existed, so out_.font must be filled before the
      // first step runs.
      ctl_->setProperty("Font", out_.font);
      break;
    case Visible:
      ctl_->show();
      break;
    // Passes on the value as it is, Null included; the variants below exist for columns where an
    // empty value needs other treatment.
    case Set:
      set(s.column, s.property, column(s.column));
      break;
    case IfNotEmpty:
      // An empty column leaves the control's own default in place and is not noted as bad.
      if (!isEmpty(column(s.column)))
        set(s.column, s.property, column(s.column));
      break;
    case ZeroIfEmpty:
      set(s.column, s.property, isEmpty(column(s.column)) ? QVariant(0) : column(s.column));
      break;
    case FalseIfEmpty:
      set(s.column, s.property, isEmpty(column(s.column)) ? QVariant(false) : column(s.column));
      break;
    // 3 is also what a new push button's row stores in MT2, so an empty column looks like a fresh
    // button.
    case ThreeIfEmpty:
      set(s.column, s.property, isEmpty(column(s.column)) ? QVariant(3) : column(s.column));
      break;
    case IfNumeric:
      // Unlike Set, a value that is no number is passed over without being noted.
      if (rowvalue::number(column(s.column)))
        set(s.column, s.property, column(s.column));
      break;
    case Picture: {
      const QVariant v = column(s.column);
      // Null means the row has no picture, which is no error, so the control keeps its default and
      // nothing is noted.
      if (v.isNull())
        break;
      // The picture comes straight from the row's bytes.
      const auto image = rowvalue::picture(v);
      if (image->isNull())
        bad(s.column);
      else
        ctl_->setProperty(s.property, *image);
      break;
    }
    case DateButton: {
      const QVariant v = column(s.column);
      // Unlike a missing picture, a Null MT10 is noted as bad, just like words that name no known
      // style.
      const auto style = v.isNull() ? std::nullopt : rowvalue::dateButtonStyle(v.toString());
      if (style)
        set(s.column, s.property, *style);
      else
        bad(s.column);
      break;
    }
    case EmbedPicture:
      rowvalue::embedPicture(ctl_, column(s.column));
      break;
    // Both variants share this code and differ in BackStyle alone, so a setting added here reaches
    // every kind that uses either.
    case Appearance:
    case AppearanceNoBackStyle:
      set(u"M背景颜色", "BackColor", column(u"M背景颜色"));
      if (s.op == Appearance)
        set(u"M背景样式", "BackStyle", column(u"M背景样式"));
      set(u"M边框颜色", "BorderColor", column(u"M边框颜色"));
      set(u"M显示边框", "BorderStyle", column(u"M显示边框"));
      set(u"M字体颜色", "ForeColor", column(u"M字体颜色"));
      set(u"M加锁", "Locked", column(u"M加锁"));
      break;
    case Move: {
      const char16_t *cols[] = {u"M左边距", u"M顶边距", u"M宽度", u"M高度"};
      int g[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        // Each of the four values stands alone: one that cannot be read is noted and stays 0,
        // while the other three still take effect.
        const auto v = canvasValue(column(cols[i]));
        if (v)
          g[i] = *v;
        else
          bad(cols[i]);
      }
      // Elements are placed through their own Move, other widgets through Qt's setGeometry.
      // Negative sizes are raised to 0, so a width of -5 becomes 0, but a negative left or top is
      // kept.
      if (auto *e = qobject_cast<Element *>(ctl_))
        e->Move(g[0], g[1], std::max(0, g[2]), std::max(0, g[3]));
      else
        ctl_->setGeometry(g[0], g[1], std::max(0, g[2]), std::max(0, g[3]));
      break;
    }
    }
  }

private:
  const db::Recordset &rs_;
  QWidget *ctl_;
  LoadedControl &out_;
};

// The font text's six screen keys, in their order; a text that lacks one
// still gives the others.
bool fontTextComplete(const QString &text) {
  qsizetype at = 0;
  for (const char *key : {"Bold=", ",Underline=", ",Strikethrough=", ",Italic=", ",Name=", ",Size="}) {
    // Each search starts where the last key was found, so the keys must also come in this order. A
    // text with ",Size=" ahead of ",Name=" and no second one after it counts as incomplete. Case
    // matters as well.
    at = text.indexOf(QLatin1String(key), at);
    if (at < 0)
      return false;
  }
  return true;
}

} // namespace

// Keeps one entry per part so that positions still match: "40,x,40" gives three widths with 0 in
// the middle. Even an empty text gives a list of one entry.
QList<int> ctlSplitWidths(const QString &ctlSplit) {
  QList<int> out;
  for (const QString &part : ctlSplit.split(QLatin1Char(','))) {
    const auto v = canvasValue(part);
    out.append(v.value_or(0));
  }
  return out;
}

LoadedControl LoadCtl(const db::Recordset &rs, QWidget *backPic, ControlItems &items) {
  LoadedControl out;
  // The same lookup as Builder::column, needed here because the font and the kind are read before
  // there is a control to build.
  auto value = [&](const QString &name) {
    const int f = rs.fieldIndex(name);
    return f < 0 || rs.eof() || rs.bof() ? QVariant() : rs.value(rs.position(), f);
  };
  const QVariant fontText = value(QStringLiteral("M字体"));
  // An incomplete font text is still parsed and used; the check below merely adds M字体 to the bad
  // settings.
  out.font = FontText::parse(fontText.toString()).toFont();
  if (!fontTextComplete(fontText.toString()))
    out.badSettings.append(QStringLiteral("M字体"));

  const QString kind = value(QStringLiteral("M控件类型")).toString();
  const Kind *found = nullptr;
  for (const Kind &k : kinds())
    if (kind == QString::fromUtf16(k.kind)) {
      found = &k;
      break;
    }
  // The caller must check control for null: with an unknown kind, only the font and perhaps a note
  // about it are filled in.
  if (!found)
    return out;

  const QString controlName = ElementRegistry::controlNameFor(value(QStringLiteral("控件名称")).toString());
  short itemKind = 0;
  bool registered = false;
  // Besides the control, this call fills in itemKind and registered, which decide below whether
  // and as what the control joins items.
  QWidget *ctl = rowvalue::createControl(kind, backPic, controlName, &itemKind, &registered);
  if (!ctl)
    return out;
  out.control = ctl;

  Builder b(rs, ctl, out);
  // The table's order is kept on purpose; moving a step can let a later property overwrite an
  // earlier one.
  for (const Step &s : found->steps)
    b.run(s);

  if (registered)
    items.Add(ctl, itemKind);
  return out;
}

} // namespace tq::designer
