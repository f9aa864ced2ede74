// The grid element's size and its column items, written into the column
// style text ("column;code:value" entries joined by "|").
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/picture_delete.h"
#include "designer/property_grid/property_builder.h"
#include "designer/property_grid/property_edit.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

namespace tq::designer {

using namespace gridcol;

namespace {

// Turns edits of a grid element's properties into changes of its column style text, one string
// that holds the settings of the columns side by side. editGrid picks the action by the item's
// caption. A single setting goes through SetGridColStyle, which swaps one code's value for the
// column chosen in the grid; a new column count or column type rebuilds text instead. Both paths
// end in setColStyle, which puts the text on the element and in the row. ShowGridColProps reads
// the row afterwards, so the text has to be stored before the items are refreshed.
const QString kNone = QStringLiteral("<无>");

// Builds one entry: column "2", code "33" and value "2" give "2;33:2".
QString entry(const QString &column, const QString &code, const QString &value) {
  return column + QLatin1Char(';') + code + QLatin1Char(':') + value;
}

// The defaults a column of a type starts with, after its width and type.
QList<std::pair<QString, QString>> typeDefaults(const QString &type) {
  // The first digit of a code is the type's number and the second picks the setting, so horizontal
  // alignment is 12 for an edit box and 22 for a drop-down. The order counts as well: the builder
  // needs 15 before 16, and 25 before 26, 27, 29 and 2A, to decide what it hides or locks.
  if (type == QStringLiteral("编辑框"))
    return {{"11", ""}, {"12", "0"}, {"13", "2"}, {"14", "0"}, {"15", "0"}, {"16", "#,##0.00"}};
  if (type == QStringLiteral("下拉框"))
    return {{"21", ""}, {"22", "0"}, {"23", "2"},   {"24", "0"},   {"25", "0"},  {"26", "0"},
            {"27", ""}, {"28", "0"}, {"29", kNone}, {"2A", kNone}, {"2B", kNone}};
  if (type == QStringLiteral("金额明细"))
    return {{"31", ""}, {"32", QStringLiteral("￥")}, {"33", "2"}, {"34", "11"}};
  // An unknown type gets no settings, so retypeColumn leaves such a column with its width and type
  // alone.
  return {};
}

// The column and code of an entry; false for a text that is no entry.
bool split(const QString &e, QString *column, QString *code, QString *value) {
  const int semi = e.indexOf(QLatin1Char(';'));
  // The first colon after the semicolon ends the code, so a value may hold more of either sign:
  // "1;16:a:b" splits into "1", "16" and "a:b".
  const int colon = e.indexOf(QLatin1Char(':'), semi + 1);
  if (semi < 0 || colon < 0)
    return false;
  *column = e.left(semi);
  *code = e.mid(semi + 1, colon - semi - 1);
  *value = e.mid(colon + 1);
  return true;
}

} // namespace

QString PropertyEdit::defaultColStyle(int width, int columns) {
  const int n = std::max(1, columns);
  const int q = width / n;
  QStringList out;
  for (int i = 1; i <= n; ++i) {
    const QString c = QString::number(i);
    // The last column takes what the division leaves over, less one pixel: a width of 302 in 3
    // columns gives 100, 100 and 301 - 200 = 101, while 300 gives 100, 100 and 99.
    out << entry(c, QStringLiteral("1"), QString::number(i < n ? q : (width - 1) - q * (n - 1)));
    out << entry(c, QStringLiteral("2"), QStringLiteral("编辑框"));
    for (const auto &[code, value] : typeDefaults(QStringLiteral("编辑框")))
      out << entry(c, code, value);
  }
  return out.join(QLatin1Char('|'));
}

// Changes one column's type by walking the entries once. Column 1 turned into 金额明细 goes from
// "1;1:99|1;2:编辑框|1;11:|1;12:0" to "1;1:99|1;2:金额明细|1;31:|1;32:￥|1;33:2|1;34:11".
QString PropertyEdit::retypeColumn(const QString &colStyle, const QString &column, const QString &type) {
  if (colStyle.isEmpty())
    return colStyle;
  QStringList out;
  for (const QString &e : colStyle.split(QLatin1Char('|'))) {
    QString c, code, value;
    // Other columns, the column's own width and texts that do not parse are copied unchanged and
    // keep their place.
    if (!split(e, &c, &code, &value) || c != column || code == QStringLiteral("1")) {
      out << e;
      continue;
    }
    if (code != QStringLiteral("2"))
      continue; // the column's earlier settings go
    // The new defaults go in where the code 2 entry stands, so type and settings stay together and
    // the type still comes first, as the builder needs.
    out << entry(c, code, type);
    for (const auto &[k, v] : typeDefaults(type))
      out << entry(c, k, v);
  }
  return out.join(QLatin1Char('|'));
}

// With an element on the designer its property is the source; without one the text comes from the
// row.
QString PropertyEdit::colStyle() const {
  QWidget *w = host_.currentElement();
  return w ? prop("ColStyle").toString() : text(QStringLiteral("Mmemo"));
}

void PropertyEdit::setColStyle(const QString &style) {
  setProp("ColStyle", style);
  // The property is read back after being set, so the row gets the text the element really holds
  // and the two cannot drift apart.
  write(QStringLiteral("Mmemo"), host_.currentElement() ? prop("ColStyle").toString() : style);
}

// The target column is whatever the column item in the first category shows, so that item must be
// up to date before this is called.
void PropertyEdit::SetGridColStyle(const QString &value, const QString &code) {
  const PropItem *column = grid_.item(1, Column);
  setColStyle(
      PictureDelete::replaceColStyle(colStyle(), column ? column->value.toString() : QString(), code, value));
}

void PropertyEdit::ShowGridColProps(int column) {
  if (!builder_)
    return;
  // The builder takes the style from its own row, which has to follow the element being edited
  // before the items are filled.
  builder_->setRow(elementRow());
  builder_->ShowGridColProps(column);
  // The column that shows the button picture shows it on the element too.
  if (const PropItem *picture = grid_.item(1, ButtonPicture); picture && !picture->picture.isNull())
    setProp("DropDownPic", picture->picture);
}

// Returns true when the value was refused; the caller must then leave without storing it. The item
// is put back to the value passed in, so the grid shows what the style still holds.
bool PropertyEdit::refuseBar(PropItem *item, const QVariant &stored) {
  if (!item->value.toString().contains(QLatin1Char('|')))
    return false;
  // "|" separates the entries of the column style: it cannot be stored.
  refuse(QStringLiteral("列设置中不能含有字符\"|\"！"), item);
  item->value = stored;
  return true;
}

PropertyEdit::Done PropertyEdit::editGrid(const QString &caption, PropItem *item) {
  const QVariant v = item->value;
  auto at = [&](int position) { return grid_.item(1, position); };
  // The stored value of a code of the chosen column.
  auto stored = [&](std::initializer_list<const char *> codes) -> QVariant {
    // Looks up the chosen column's first entry with one of the given codes. Several codes can be
    // asked for at once because a column carries the codes of one type only; if none is found the
    // result is an empty text.
    const QString wanted = at(Column) ? at(Column)->value.toString() : QString();
    for (const QString &e : colStyle().split(QLatin1Char('|'))) {
      QString c, code, value;
      if (split(e, &c, &code, &value) && c == wanted)
        for (const char *k : codes)
          if (code == QLatin1String(k))
            return value;
    }
    return QString();
  };
  // Serves as the first digit of the codes that several types share: with type 2 the horizontal
  // alignment below is written to "2" + "2" = 22.
  const QString typeDigit = at(Type) ? at(Type)->value.toString() : QString();

  if (caption == QStringLiteral("行")) {
    write(QStringLiteral("MT1"), v);
    setProp("Rows", v.toInt());
  } else if (caption == QStringLiteral("列")) {
    // The widths divide by the count: below one is one.
    const int n = std::max(1, v.toInt());
    // The corrected count goes back into the item, so entering 0 shows 1 and the same number
    // reaches the row and the element.
    item->value = n;
    write(QStringLiteral("MT2"), n);
    setProp("Cols", n);
    if (PropItem *columns = at(Column)) {
      columns->choices.clear();
      for (int i = 1; i <= n; ++i)
        columns->addChoice(QStringLiteral("第%1列").arg(i), i);
      // The chosen column may no longer exist under the new count, so the choice returns to the
      // first one, the column that is shown below.
      columns->value = 1;
    }
    QWidget *w = host_.currentElement();
    // The style is built afresh for the new count, which drops the earlier settings of the
    // columns, widths included.
    setColStyle(defaultColStyle(w ? w->width() : number(QStringLiteral("M宽度")), n));
    ShowGridColProps(1);
  } else if (caption == QStringLiteral("列属性")) {
    ShowGridColProps(v.toInt());
  } else if (caption == QStringLiteral("列宽度")) {
    SetGridColStyle(v.toString(), QStringLiteral("1"));
  } else if (caption == QStringLiteral("列类型")) {
    const int t = v.toInt();
    const QString type = t == 1   ? QStringLiteral("编辑框")
                         : t == 2 ? QStringLiteral("下拉框")
                         : t == 3 ? QStringLiteral("金额明细")
                                  : QString();
    const QString column = at(Column) ? at(Column)->value.toString() : QString();
    setColStyle(retypeColumn(colStyle(), column, type));
    // Another type has other settings, so the items are hidden, shown and filled again from the
    // text just stored.
    ShowGridColProps(column.toInt());
  } else if (caption == QStringLiteral("列预置数据")) {
    if (refuseBar(item, stored({"11", "21", "31"})))
      return Done::NoExit;
    // The preset data has a different code for each type, so the three are written in turn and the
    // type need not be known.
    for (const char *code : {"11", "21", "31"})
      SetGridColStyle(v.toString(), QString::fromLatin1(code));
  } else if (caption == QStringLiteral("列水平对齐")) {
    SetGridColStyle(v.toString(), typeDigit + QLatin1Char('2'));
  } else if (caption == QStringLiteral("列垂直对齐")) {
    SetGridColStyle(v.toString(), typeDigit + QLatin1Char('3'));
  } else if (caption == QStringLiteral("列文本控制")) {
    SetGridColStyle(v.toString(), typeDigit + QLatin1Char('4'));
  } else if (caption == QStringLiteral("列分类")) {
    SetGridColStyle(v.toString(), typeDigit + QLatin1Char('5'));
    // Follows the rule of the builder's display: the number format is of use for category 1,
    // numbers, and stays hidden for text.
    if (at(Format))
      at(Format)->hidden = v.toInt() != 1;
  } else if (caption == QStringLiteral("列种类")) {
    SetGridColStyle(v.toString(), typeDigit + QLatin1Char('5'));
    // A drop-down gets its entries either from a list or from a data table. Choosing the list
    // locks the table items and the button picture and opens the list items; choosing the table
    // does the reverse.
    const bool list = v.toInt() == 1;
    for (int p : {int(ButtonPicture), int(LinkTable), int(LinkColumn)})
      if (at(p))
        at(p)->readOnly = list;
    if (at(ListItems))
      at(ListItems)->readOnly = !list;
  } else if (caption == QStringLiteral("列表项目")) {
    if (refuseBar(item, stored({"27"})))
      return Done::NoExit;
    // The item takes the text that listLines returns, and that same text is stored, so the grid
    // and the style agree.
    item->value = listLines(v.toString());
    SetGridColStyle(item->value.toString(), QStringLiteral("27"));
  } else if (caption == QStringLiteral("列下拉结构")) {
    SetGridColStyle(v.toString(), QStringLiteral("28"));
  } else if (caption == QStringLiteral("列关联表名")) {
    // The name is stored, not the item's number, because the numbers are handed out anew each time
    // the list is filled.
    const QString table = item->displayText();
    SetGridColStyle(table, QStringLiteral("29"));
    if (PropItem *columns = at(LinkColumn)) {
      columns->choices.clear();
      columns->addChoice(kNone, 1);
      columns->value = 1;
    }
    // The old link column belonged to the previous table, so it is reset in the style as well as
    // in the item.
    SetGridColStyle(kNone, QStringLiteral("2A"));
    if (table == kNone)
      return Done::NoExit;
    if (PropItem *columns = at(LinkColumn))
      fillColumnList(columns, table);
  } else if (caption == QStringLiteral("列关联列名")) {
    SetGridColStyle(item->displayText(), QStringLiteral("2A"));
  } else if (caption == QStringLiteral("列分组")) {
    if (refuseBar(item, stored({"2B"})))
      return Done::NoExit;
    SetGridColStyle(v.toString(), QStringLiteral("2B"));
  } else if (caption == QStringLiteral("列格式")) {
    if (refuseBar(item, stored({"16"})))
      return Done::NoExit;
    SetGridColStyle(v.toString(), QStringLiteral("16"));
  } else if (caption == QStringLiteral("列货币符号")) {
    if (refuseBar(item, stored({"32"})))
      return Done::NoExit;
    SetGridColStyle(v.toString(), QStringLiteral("32"));
  } else if (caption == QStringLiteral("列最高位")) {
    SetGridColStyle(v.toString(), QStringLiteral("33"));
  } else if (caption == QStringLiteral("列最低位")) {
    SetGridColStyle(v.toString(), QStringLiteral("34"));
  } else if (caption == QStringLiteral("列按钮图像")) {
    bool exit = true;
    buttonPicture(item, &exit);
    return exit ? Done::Exit : Done::NoExit;
  } else {
    // Tells the caller that the caption is no grid item, so that it can be handled elsewhere.
    return Done::NotMine;
  }
  return Done::Exit;
}

} // namespace tq::designer
