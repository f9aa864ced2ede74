/*
 * Fills the property grid with categories and items for one record row, chosen by the element's
 * kind. build() clears the grid, reads the two fonts and the kind, then opens categories in a
 * fixed order; add() puts items into the category opened last, and SetPropItem completes them. The
 * shared categories are added whole and then trimmed by position, so the order of items and calls
 * is part of the contract with the editing code, which reaches items by the same positions. The
 * canvas size and view metrics must be set before build(), since limits and button widths are
 * computed from them.
 */
#include "designer/property_grid/property_builder.h"

#include "platform/db/recordset.h"
#include "platform/ui/font_text.h"

#include <cmath>

namespace tq::designer {

namespace {

const QString kLine = QStringLiteral("直线");

QString yesNo(bool on) {
  return on ? QStringLiteral("√") : QStringLiteral("×");
}

// The text after `key` up to `end` (or to the end of the text when `end` is
// empty or missing), as the print fields of a font text are read.
QString fieldOf(const QString &text, const QString &key, const QString &end) {
  // Reading "Width=2,Height=3,ColSpace=1" with key "Width=" and end ",Height" gives "2". A missing
  // key gives a null string.
  const int at = text.indexOf(key);
  if (at < 0)
    return QString();
  const int from = at + int(key.size());
  const int to = end.isEmpty() ? -1 : text.indexOf(end, from);
  return to < 0 ? text.mid(from) : text.mid(from, to - from);
}

} // namespace

PropertyBuilder::PropertyBuilder(PropertyGridModel &grid, db::Recordset &rows) : grid_(grid), rows_(rows) {}

void PropertyBuilder::setCanvasTwips(double width, double height) {
  canvasWidthTwips_ = width;
  canvasHeightTwips_ = height;
}

void PropertyBuilder::setViewMetrics(int heightPx, int descriptionPx, double captionShare) {
  heightPx_ = heightPx;
  descriptionPx_ = descriptionPx;
  captionShare_ = captionShare;
}

// Without a row, or for an unknown column, the result is an invalid QVariant, which the helpers
// below treat like a Null.
QVariant PropertyBuilder::col(const QString &column) const {
  const int f = rows_.fieldIndex(column);
  if (row_ < 0 || f < 0)
    return QVariant();
  return rows_.value(row_, f);
}

QVariant PropertyBuilder::numberCol(const QString &column) const {
  // p字符间隔 is a text column (a date keeps a list there); a number item
  // shows the number it holds.
  const QVariant v = col(column);
  bool ok = false;
  // Only text is converted: "1.5" becomes the number 1.5, while a list such as "1,2,3" fails and
  // is returned as it stands.
  const double n = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : 0;
  return ok ? QVariant(n) : v;
}

// Null and empty text are blank; a text of spaces is not.
bool PropertyBuilder::isBlank(const QString &column) const {
  const QVariant v = col(column);
  return v.isNull() || v.toString().isEmpty();
}

// A Null equals no number, not even 0, which matters where 0 is a real setting. Text is trimmed
// first, so " 4 " equals 4.
bool PropertyBuilder::equals(const QString &column, int value) const {
  const QVariant v = col(column);
  if (v.isNull())
    return false;
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok && d == value;
}

// Any number but 0 is true, -1 included; Null and non-numeric text are false.
bool PropertyBuilder::isTrue(const QString &column) const {
  bool ok = false;
  const double d = col(column).toString().trimmed().toDouble(&ok);
  return ok && d != 0;
}

// Does nothing when there is no row or no such column, so callers need not check.
void PropertyBuilder::write(const QString &column, const QVariant &value) {
  const int f = rows_.fieldIndex(column);
  if (row_ >= 0 && f >= 0)
    rows_.setValue(row_, f, value);
}

PropCategory *PropertyBuilder::addCategory(const QString &caption, bool expanded) {
  current_ = grid_.addCategory(caption);
  current_->expanded = expanded;
  return current_;
}

// Needs an open category: build() resets current_ to null, so addCategory must have been called
// before.
PropItem *PropertyBuilder::add(PropKind kind, const QString &caption, const QVariant &value) {
  last_ = current_->addItem(kind, caption, value);
  return last_;
}

// Call this once per item, after its value and editStyle are set. A second call would indent the
// caption again and, for a check item, add another button and lose the state.
void PropertyBuilder::SetPropItem(PropItem *item, const QString &description) {
  item->description = description;
  item->rowHeight = 20;
  // Code that compares the raw caption has to include these two spaces.
  item->caption = QStringLiteral("  ") + item->caption;
  item->textFormat = 37; // centred, single line
  if (item->editStyle != PropEditStyle::NoEdit)
    return;
  PropButton b;
  b.id = 1;
  b.hyperlink = true;
  b.showAlways = true;
  b.alignment = 0;
  // With a caption share of 0.4 this is 0.6 * 240 - 15 = 129. FitPropButtons may widen it later.
  b.width = (1 - captionShare_) * 240 - 15;
  // A check item's state lives in the button's icon index from here on, with Null shown as 0. The
  // value is then emptied so that no text is drawn beside the button.
  b.iconIndex = item->value.isNull() ? 0 : item->value.toInt();
  item->buttons.push_back(b);
  item->value = QString();
}

void PropertyBuilder::FitPropButtons() {
  const int rows = grid_.rowCount();
  // Takes 20 pixels per row, the height SetPropItem sets. A view of 500 with a description of 60
  // and 20 rows leaves 500 - 60 - 400 + 4 = 44, so the buttons are widened. At 0 or less they keep
  // their first width.
  const int free = heightPx_ - descriptionPx_ - 20 * rows + 4;
  if (free <= 0)
    return;
  for (int c = 1; c <= grid_.categoryCount(); ++c) {
    PropCategory *cat = grid_.category(c);
    for (int i = 1; i <= cat->itemCount(); ++i) {
      PropItem *item = cat->item(i);
      if (item->isCheckItem())
        if (PropButton *b = item->button(1))
          b->width = (1 - captionShare_) * 244;
    }
  }
}

// A negative row means that no element is shown: the grid is left empty and its listeners are
// still told.
void PropertyBuilder::build(int row, const QString &name) {
  grid_.clear();
  // Both pointers belong to the previous build and must not be used after the grid is cleared.
  current_ = nullptr;
  last_ = nullptr;
  row_ = row;
  if (row < 0) {
    FitPropButtons();
    grid_.notifyChanged();
    return;
  }

  addCategory(QStringLiteral("显示"), true);
  SetPropItem(
      add(PropKind::Text, QStringLiteral("名称"), name),
      QStringLiteral("标识该控件的名称。控件名必须以字母开头或汉字，且最多 40 个字符(20个汉字)—包括汉字、"
                     "字母、数字和下划线。"));

  // Parsed before the branches, because AddAppearanceProps and AddPrintProps take the fonts from
  // these members.
  screenFont_ = FontText::parse(col(QStringLiteral("M字体")).toString()).toFont();
  printFont_ = FontText::parse(col(QStringLiteral("p字体")).toString()).toFont();

  const QString kind = col(QStringLiteral("M控件类型")).toString();
  // AddMiscProps shows a switch for exactly this value; a 0 leaves it out.
  const int Y = -1;
  if (kind == kLine) {
    addLineItems(true);
    AddMiscProps(0, 0, 0, 0, 0, 0, 0);
  } else if (kind == QStringLiteral("矩形")) {
    addLineItems(false);
    AddPositionProps();
    AddPrintProps();
    // A rectangle has no "外观", so "打印" is category 3 here. Spacing, font colour and font are
    // removed from the highest position down, as each removal moves the later items up.
    removeItem(3, 4);
    removeItem(3, 3);
    removeItem(3, 2);
    AddMiscProps(0, 0, 0, 0, 0, 0, 0);
  } else if (kind == QStringLiteral("按钮")) {
    addButtonItems();
    AddPositionProps();
    AddMiscProps(0, Y, 0, 0, 0, Y, 0);
  } else if (kind == QStringLiteral("标签") || kind == QStringLiteral("日期")) {
    addOwnItems(kind);
    AddAppearanceProps();
    addOwnAppearance(kind);
    AddPositionProps();
    AddPrintProps();
    // Position 4 is the shared "打印字符间隔"; the kind's own version takes its place in the next call.
    removeItem(4, 4);
    insertOwnPrintSpacing(kind);
    AddDataSourceProps();
    if (kind == QStringLiteral("标签"))
      AddMiscProps(0, 0, 0, 0, 0, 0, 0);
    else
      AddMiscProps(Y, Y, 0, Y, 0, Y, Y);
  } else if (kind == QStringLiteral("编辑框") || kind == QStringLiteral("下拉框")) {
    addOwnItems(kind);
    AddAppearanceProps();
    // Takes out "背景样式". It must happen before the own items are added, so that these end up at
    // their expected positions.
    removeItem(2, 2);
    addOwnAppearance(kind);
    AddPositionProps();
    AddPrintProps();
    removeItem(4, 4);
    insertOwnPrintSpacing(kind);
    AddDataSourceProps();
    // Follows AddDataSourceProps directly, so that the items land in "关联数据源". addOwnMisc depends
    // on AddMiscProps in the same way.
    addOwnDataSource(kind);
    AddMiscProps(Y, Y, Y, Y, Y, Y, Y);
    addOwnMisc(kind);
  } else if (kind == QStringLiteral("金额明细")) {
    addAmountItems();
    AddAppearanceProps();
    AddPositionProps();
    AddPrintProps();
    AddDataSourceProps();
    AddMiscProps(Y, Y, 0, Y, Y, Y, Y);
  } else if (kind == QStringLiteral("间隔框")) {
    addOwnItems(kind);
    AddAppearanceProps();
    addOwnAppearance(kind);
    // Type 1 does not offer "标签透明", the third choice. SetCtlType removes and restores the same
    // choice when the type is changed later.
    if (equals(QStringLiteral("MT1"), 1))
      removeChoice(2, 2, 3);
    AddPositionProps();
    AddPrintProps();
    AddDataSourceProps();
    AddMiscProps(Y, Y, 0, Y, Y, Y, Y);
  } else if (kind == QStringLiteral("检查框")) {
    addCheckMarkItems();
    AddAppearanceProps();
    removeChoice(2, 2, 3);
    AddPositionProps();
    AddPrintProps();
    removeItem(4, 4);
    AddDataSourceProps();
    AddMiscProps(Y, Y, 0, 0, Y, Y, 0);
  } else if (kind == QStringLiteral("二维码")) {
    addOwnItems(kind);
    AddAppearanceProps();
    removeItem(2, 2);
    AddPositionProps();
    AddPrintProps();
    // Nothing is inserted in its place: this kind has no print spacing item.
    removeItem(4, 4);
    AddDataSourceProps();
    AddMiscProps(0, 0, 0, 0, 0, 0, 0);
  } else if (kind == QStringLiteral("图片")) {
    addPictureItems();
    AddAppearanceProps();
    removeChoice(2, 2, 3);
    AddPositionProps();
    AddPrintProps();
    removeItem(4, 4);
    AddDataSourceProps();
    AddMiscProps(0, Y, 0, 0, Y, 0, 0);
  } else if (kind == QStringLiteral("表格")) {
    addOwnItems(kind);
    AddAppearanceProps();
    // Removes the border colour, the background style and the border switch, again from the
    // highest position down.
    removeItem(2, 5);
    removeItem(2, 2);
    removeItem(2, 1);
    AddPositionProps();
    AddPrintProps();
    removeItem(4, 4);
    AddMiscProps(0, Y, 0, 0, 0, Y, Y);
  }
  FitPropButtons();
  grid_.notifyChanged();
}

void PropertyBuilder::removeItem(int category, int position) {
  if (PropCategory *c = grid_.category(category))
    c->removeItem(position);
}

// `choice` is the position in the list, counted from 1, not the stored value: position 3 of "背景样式"
// is the choice stored as 2.
void PropertyBuilder::removeChoice(int category, int position, int choice) {
  if (PropItem *item = grid_.item(category, position))
    item->removeChoice(choice);
}

// ---- shared categories ------------------------------------------------------

void PropertyBuilder::AddDataSourceProps() {
  addCategory(QStringLiteral("关联数据源"), false);
  // The value 1 merely selects the one choice added below, whose caption is the stored table name.
  // The full list is filled when it is opened, and "关联列名" works the same way.
  PropItem *item = add(PropKind::Choice, QStringLiteral("关联表名"), 1);
  item->fillsListOnOpen = true;
  item->addChoice(col(QStringLiteral("关联表名")).toString(), 1);
  SetPropItem(item, QStringLiteral("相关联的资料表的单表名称。"));
  item = add(PropKind::Choice, QStringLiteral("关联列名"), 1);
  item->fillsListOnOpen = true;
  item->addChoice(col(QStringLiteral("关联列名")).toString(), 1);
  SetPropItem(item, QStringLiteral("相关联的资料表的单表列名。"));
  item = add(PropKind::Text, QStringLiteral("默认分组"), col(QStringLiteral("默认分组")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("自动将相同关联表名的控件分为一组。"));
  item = add(PropKind::Text, QStringLiteral("分组"), col(QStringLiteral("分组")));
  // While default grouping is on, the group cannot be edited by hand.
  item->readOnly = equals(QStringLiteral("默认分组"), 1);
  SetPropItem(item, QStringLiteral("将不同控件进行分组，相同组中项目自动关联。"));
}

void PropertyBuilder::AddPositionProps() {
  addCategory(QStringLiteral("位置"), false);
  // The canvas in whole pixels: twips rounded, then integer-divided by 15.
  const qint64 cw = qint64(std::llround(canvasWidthTwips_)) / 15;
  const qint64 ch = qint64(std::llround(canvasHeightTwips_)) / 15;
  // A Null or non-numeric column counts as 0, so the limit is then the full canvas size.
  auto n = [this](const char *column) { return col(QString::fromUtf8(column)).toLongLong(); };
  struct Row {
    const char *caption;
    const char *column;
    qint64 highest;
    const char *description;
  };
  // Each limit leaves room for the other value on the same axis: on a canvas 800 pixels wide, an
  // element 100 wide may start at 700 at most. editPosition adjusts these limits after an edit.
  const Row rows[] = {
      {"左边距", "M左边距", cw - n("M宽度"), "控件与模板左边的距离(以像素为单位)。"},
      {"顶边距", "M顶边距", ch - n("M高度"), "控件与模板顶边的距离(以像素为单位)。"},
      {"宽度", "M宽度", cw - n("M左边距"), "控件的宽度(以像素为单位)。"},
      {"高度", "M高度", ch - n("M顶边距"), "控件的高度(以像素为单位)。"},
  };
  for (const Row &r : rows) {
    PropItem *item = add(PropKind::Number, QString::fromUtf8(r.caption), col(QString::fromUtf8(r.column)));
    item->setSpin(std::nullopt, double(r.highest));
    SetPropItem(item, QString::fromUtf8(r.description));
  }
}

// The order of these six items matters, since build() and the editing code address them by
// position.
void PropertyBuilder::AddAppearanceProps() {
  addCategory(QStringLiteral("外观"), true);
  PropItem *item = add(PropKind::Text, QStringLiteral("显示边框"), col(QStringLiteral("M显示边框")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("确定控件是否有可见的边框。"));
  item = add(PropKind::Choice, QStringLiteral("背景样式"), col(QStringLiteral("M背景样式")));
  item->addChoice(QStringLiteral("全透明"), 0);
  item->addChoice(QStringLiteral("不透明"), 1);
  item->addChoice(QStringLiteral("标签透明"), 2);
  SetPropItem(item, QStringLiteral("指出控件背景是透明还是不透明。"));
  SetPropItem(add(PropKind::Font, QStringLiteral("字体"), screenFont_),
              QStringLiteral("用于显示控件中文本的字体。"));
  const struct {
    const char *caption, *column, *description;
  } colours[] = {
      {"字体颜色", "M字体颜色", "设置字体的颜色。"},
      {"边框颜色", "M边框颜色", "设置边框的颜色。"},
      {"背景颜色", "M背景颜色", "设置背景的颜色。"},
  };
  for (const auto &c : colours) {
    item = add(PropKind::Color, QString::fromUtf8(c.caption), col(QString::fromUtf8(c.column)));
    item->editorStyle = 0;
    SetPropItem(item, QString::fromUtf8(c.description));
  }
}

// Also called after the user picks another font. A null item or a missing sub-item is skipped, so
// a font item without sub-items is left alone.
void PropertyBuilder::showFontFlags(PropItem *font, const QFont &f) {
  const QString shown[] = {yesNo(f.bold()), yesNo(f.italic()), yesNo(f.underline()), yesNo(f.strikeOut()),
                           f.family()};
  for (int n = 1; n <= 5; ++n)
    if (PropItem *sub = font ? font->child(n) : nullptr)
      sub->value = shown[n - 1];
}

// The nine sub-items of a font item: its flags and name (read-only) and the
// four print spacing fields read from the stored font text.
void PropertyBuilder::addFontSubItems(PropItem *font, const QFont &f, const QString &fontText) {
  // The order has to match showFontFlags, which fills the sub-items by number; they are created
  // empty here.
  const struct {
    const char *caption;
    const char *description;
  } flags[] = {
      {"粗体", "设置打印字体是否为粗体。"},     {"斜体", "设置打印字体是否为斜体。"},
      {"下划线", "设置打印字体是否有下划线。"}, {"删除线", "设置打印字体是否有删除线。"},
      {"字体名", "设置打印字体的字体名称。"},
  };
  PropItem *sub = nullptr;
  for (const auto &flag : flags) {
    sub = font->addChild(PropKind::Text, QString::fromUtf8(flag.caption), QString());
    sub->readOnly = true;
    SetPropItem(sub, QString::fromUtf8(flag.description));
  }
  showFontFlags(font, f);

  // Without a ",ColSpace" field the text is taken to hold no metrics at all, and the four
  // sub-items show 0.
  const bool hasFields = fontText.contains(QStringLiteral(",ColSpace"));
  const struct {
    const char *caption, *key, *end, *description;
  } numbers[] = {
      {"字符宽度", "Width=", ",Height", "设置打印字体的字符宽度,数值0为默认设置。"},
      {"字符高度", "Height=", ",ColSpace", "设置打印字体的字符高度,数值0为默认设置。"},
      {"字符间距", "ColSpace=", ",RowSpace", "设置打印字体的字符间距,数值0为默认设置。"},
      {"字符行距", "RowSpace=", "", "设置打印字体的字符行距,数值0为默认设置。"},
  };
  for (const auto &n : numbers) {
    const QString v = hasFields ? fieldOf(fontText, QString::fromUtf8(n.key), QString::fromUtf8(n.end))
                                : QStringLiteral("0");
    sub = font->addChild(PropKind::Double, QString::fromUtf8(n.caption), parseStoredNumber(v));
    sub->setSpin(std::nullopt, std::nullopt);
    SetPropItem(sub, QString::fromUtf8(n.description));
  }
}

void PropertyBuilder::AddPrintProps() {
  addCategory(QStringLiteral("打印"), false);
  PropItem *item = add(PropKind::Text, QStringLiteral("是否打印"), col(QStringLiteral("p是否打印")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("选择该控件是否打印。"));

  PropItem *font = add(PropKind::Font, QStringLiteral("打印字体"), printFont_);
  // The stored text is passed along with the font, because the four metrics are read from that
  // text and not from the QFont.
  addFontSubItems(font, printFont_, col(QStringLiteral("p字体")).toString());
  SetPropItem(font, QStringLiteral("用于打印控件中文本的字体。"));

  item = add(PropKind::Color, QStringLiteral("打印字体颜色"), col(QStringLiteral("P字体颜色")));
  item->editorStyle = 0;
  SetPropItem(item, QStringLiteral("设置打印字体的颜色。"));
  const struct {
    const char *caption, *column, *description;
  } mm[] = {
      {"打印字符间隔", "p字符间隔", "用于调整打印中字符间的间隔(以毫米为单位)。"},
      {"打印顶边距", "p顶边距", "打印时控件与纸张顶边的距离(以毫米为单位)。"},
      {"打印左边距", "p左边距", "打印时控件与纸张左边的距离(以毫米为单位)。"},
      {"打印高度", "p高度", "打印时控件的高度(以毫米为单位)。"},
      {"打印宽度", "p宽度", "打印时控件的宽度(以毫米为单位)。"},
  };
  for (const auto &m : mm) {
    // numberCol is needed for p字符间隔, whose column holds text; the other columns pass through it
    // with their numbers unchanged.
    item = add(PropKind::Double, QString::fromUtf8(m.caption), numberCol(QString::fromUtf8(m.column)));
    item->setSpin(std::nullopt, 1000);
    SetPropItem(item, QString::fromUtf8(m.description));
  }
}

// Each argument shows its item when it is -1 and leaves it out otherwise. "加锁" and "可见" are fixed
// at -1 in the table, so every kind that gets this category has them.
void PropertyBuilder::AddMiscProps(int readOnly, int enabled, int required, int enterToNext,
                                   int resetOnNewBill, int tabOrder, int runCode) {
  addCategory(QStringLiteral("杂项"), false);
  const struct {
    int shown;
    const char *caption, *column, *description;
  } checks[] = {
      {-1, "加锁", "M加锁", "确定是否可以移动控件或调整控件的大小。"},
      {-1, "可见", "M可见", "确定该控件是可见的还是隐藏的。"},
      {readOnly, "只读", "M只读", "控制能否更改控件的文本。"},
      {enabled, "启用", "M启用", "指示是否已启用该控件。"},
      {required, "必填", "M必填", "指示该控件是否需填入数据。"},
      {enterToNext, "回车转下一控件", "回车转下一控件", "指示该控件是否接受回车键跳转到下一个控件。"},
      {resetOnNewBill, "新开票重置", "新开票重置", "确定点击新开票时数据是否重置。"},
  };
  for (const auto &c : checks) {
    if (c.shown != -1)
      continue;
    PropItem *item = add(PropKind::Text, QString::fromUtf8(c.caption), col(QString::fromUtf8(c.column)));
    // Set before SetPropItem, which turns the column's value into the icon of the check button.
    item->editStyle = PropEditStyle::NoEdit;
    SetPropItem(item, QString::fromUtf8(c.description));
  }
  if (tabOrder == -1) {
    PropItem *item = add(PropKind::Number, QStringLiteral("TAB键顺序"), col(QStringLiteral("TAB")));
    item->setSpin(-1, 1000);
    SetPropItem(item, QStringLiteral("确定此控件将占用的Tab键顺序索引,值-1代表不可以使用TAB键来选定控件。"));
  }
  if (runCode == -1) {
    PropItem *item = add(PropKind::Text, QStringLiteral("运行代码"), col(QStringLiteral("运行代码")));
    // The item is edited as text in a dialog, unlike the switches above.
    item->editStyle = PropEditStyle::DialogText;
    SetPropItem(item, QStringLiteral("设置控件需要运行的VBA代码。"));
  }
}

} // namespace tq::designer
