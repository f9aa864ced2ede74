#include "elements/row_elements.h"

#include "elements/control_items.h"
#include "elements/element.h"
#include "elements/element_registry.h"
#include "elements/row_values.h"
#include "platform/ui/font_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"

#include <QFileInfo>
#include <QImage>
#include <QMetaProperty>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace tq {

namespace {

QString nullOrBadText() {
  return QStringLiteral("值为空或无效");
}

// The font of a stored font text; nullopt for a text that names no font
// and size. A form repeats a handful of font texts over all its elements, so
// each text is judged and read once and its font shared.
std::optional<QFont> fontOfText(const QString &text) {
  static QHash<QString, std::optional<QFont>> known;
  if (const auto it = known.constFind(text); it != known.cend())
    return *it;
  if (known.size() >= 1024)
    known.clear(); // a bound for programs that read many templates
  std::optional<QFont> font;
  if (text.contains(QLatin1String("Name=")) && text.contains(QLatin1String("Size=")))
    font = FontText::parse(text).toFont();
  return *known.insert(text, font);
}

// A value that reads as an empty text. Numbers never do, so they are not
// spelled out to see.
bool isEmptyText(const QVariant &v) {
  if (v.isNull())
    return false;
  switch (v.typeId()) {
  case QMetaType::Bool:
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::Double:
    return false;
  case QMetaType::QString:
    return static_cast<const QString *>(v.constData())->isEmpty();
  default:
    return v.toString().isEmpty();
  }
}

// Keeps an element and its inner parts out of the Tab key's way; a click
// still gives them the focus.
void removeFromTabChain(QWidget *w) {
  QList<QWidget *> all = w->findChildren<QWidget *>();
  all.prepend(w);
  for (QWidget *x : all) {
    if (auto *e = qobject_cast<Element *>(x))
      e->leaveTabChain();
    else if (x->focusPolicy() & Qt::TabFocus)
      x->setFocusPolicy(Qt::ClickFocus);
  }
}

} // namespace

// What to do with an empty text or a Null in a column.
enum class Empty {
  Required, // both are handed over: a Null, or a text the property cannot take, is a problem
  TakeText, // an empty text is taken as it is; a Null is a problem
  Default,  // both give the default
  Skip,     // both leave the property as the element makes it
};

// Applies the columns of one row to one control, noting what it cannot apply.
class RowSetter {
public:
  RowSetter(RowElements &owner, const ElementRow &row, QObject *target)
      : owner_(owner), row_(row), target_(target) {}

  void take(const char *property, const QString &column, Empty empty = Empty::Required,
            const QVariant &fallback = QVariant()) {
    const QVariant &raw = row_.cell(column);
    const bool isEmpty = isEmptyText(raw);
    if (raw.isNull() || isEmpty) {
      if (empty == Empty::Skip)
        return;
      if (empty == Empty::Default) {
        write(property, fallback, column);
        return;
      }
      if (raw.isNull()) {
        owner_.note(row_, column, nullOrBadText());
        return;
      }
    }
    write(property, raw, column);
  }

  // Writes a value through the property's own type.
  void write(const char *property, const QVariant &raw, const QString &column) {
    switch (rowvalue::write(target_, property, raw)) {
    case rowvalue::Write::Done:
      break;
    case rowvalue::Write::NoSuchSetting:
      owner_.note(row_, column, QStringLiteral("元素没有此设置"));
      break;
    case rowvalue::Write::Bad:
      owner_.note(row_, column, nullOrBadText());
      break;
    }
  }

  void font() {
    const QString column = QStringLiteral("M字体");
    const QVariant &raw = row_.cell(column);
    const std::optional<QFont> font = raw.isNull() ? std::nullopt : fontOfText(raw.toString());
    // Each element gets a font of its own.
    if (!font) {
      owner_.note(row_, column, nullOrBadText());
      return;
    }
    rowvalue::set(target_, "Font", *font);
  }

  void visible() {
    const QString column = QStringLiteral("M可见");
    const auto b = rowvalue::boolean(row_.cell(column));
    if (!b) {
      owner_.note(row_, column, nullOrBadText());
      return;
    }
    static_cast<QWidget *>(target_)->setVisible(*b);
  }

  // -1: no tab stop; any other value: the position in the tab order.
  void tab() {
    const QString column = QStringLiteral("TAB");
    const auto i = rowvalue::integer(row_.cell(column));
    if (!i || *i < -32768 || *i > 32767) {
      owner_.note(row_, column, nullOrBadText());
      return;
    }
    auto *w = static_cast<QWidget *>(target_);
    rowvalue::set(w, "TabStop", *i != -1);
    if (*i == -1) {
      removeFromTabChain(w);
      return;
    }
    rowvalue::set(w, "TabIndex", int(*i));
  }

  void fillInMode() { rowvalue::set(target_, "Status", owner_.status); }

  void colours(bool backStyle, bool focusColor) {
    take("BackColor", QStringLiteral("M背景颜色"));
    if (backStyle)
      take("BackStyle", QStringLiteral("M背景样式"));
    take("BorderColor", QStringLiteral("M边框颜色"));
    take("BorderStyle", QStringLiteral("M显示边框"));
    take("ForeColor", QStringLiteral("M字体颜色"));
    if (focusColor)
      take("FocusColor", QStringLiteral("M焦点颜色"));
  }

  void preset() { take("Value", QStringLiteral("M预置数据"), Empty::TakeText); }

  // The value remembered from the last bill: MT14 when MT13 is 1.
  void remembered() {
    if (!owner_.rememberedValues)
      return;
    const QVariant flag = row_.value(QStringLiteral("MT13"));
    if (flag.isNull())
      return; // counts as no
    const auto n = rowvalue::number(flag);
    if (!n) {
      owner_.note(row_, QStringLiteral("MT13"), nullOrBadText());
      return;
    }
    const QVariant value = row_.value(QStringLiteral("MT14"));
    if (*n == 1 && !value.isNull())
      write("Value", value.toString(), QStringLiteral("MT14"));
  }

  void print(bool chrSpace) {
    take("PrtTop", QStringLiteral("P顶边距"));
    take("PrtLeft", QStringLiteral("P左边距"));
    take("PrtWidth", QStringLiteral("P宽度"));
    take("PrtHeight", QStringLiteral("P高度"));
    take("PrtFont", QStringLiteral("P字体"), Empty::TakeText);
    take("PrtFontColor", QStringLiteral("P字体颜色"));
    if (chrSpace)
      take("PrtChrSpace", QStringLiteral("P字符间隔"));
  }

  void runCode() { take("RunCode", QStringLiteral("运行代码"), Empty::TakeText); }

  // The screen geometry, in the canvas's pixels.
  std::optional<QRect> geometry() {
    const QStringList columns{QStringLiteral("M左边距"), QStringLiteral("M顶边距"), QStringLiteral("M宽度"),
                              QStringLiteral("M高度")};
    int v[4];
    for (int i = 0; i < 4; ++i) {
      const auto n = rowvalue::integer(row_.cell(columns[i]));
      if (!n || *n < INT_MIN || *n > INT_MAX) {
        owner_.note(row_, columns[i], nullOrBadText());
        return std::nullopt;
      }
      v[i] = int(*n);
    }
    return QRect(v[0], v[1], v[2], v[3]);
  }

  void move() {
    const auto g = geometry();
    if (!g)
      return;
    if (auto *e = qobject_cast<Element *>(target_))
      e->Move(g->x(), g->y(), g->width(), g->height());
    else
      static_cast<QWidget *>(target_)->setGeometry(*g);
  }

  // Picture bytes of a column as a picture; nullopt for a Null column,
  // a null image (noted) for bytes that hold no picture.
  std::optional<QImage> picture(const QString &column) {
    const auto image = rowvalue::picture(row_.value(column));
    if (image && image->isNull())
      owner_.note(row_, column, QStringLiteral("不是可读的图片"));
    return image;
  }

  void note(const QString &column) { owner_.note(row_, column, nullOrBadText()); }
  const ElementRow &row() const { return row_; }
  QObject *target() const { return target_; }
  RowElements &owner() { return owner_; }

private:
  RowElements &owner_;
  const ElementRow &row_;
  QObject *target_;
};

namespace {

void setUpLine(RowSetter &s) {
  s.visible();
  s.take("X1", QStringLiteral("M左边距"));
  s.take("Y1", QStringLiteral("M顶边距"));
  s.take("X2", QStringLiteral("M宽度"));
  s.take("Y2", QStringLiteral("M高度"));
  s.take("BorderStyle", QStringLiteral("MT1"));
  s.take("BorderWidth", QStringLiteral("MT2"));
  s.take("BorderColor", QStringLiteral("MT3"));
}

void setUpRectangle(RowSetter &s) {
  s.visible();
  s.take("BorderStyle", QStringLiteral("MT1"));
  s.take("BorderWidth", QStringLiteral("MT2"));
  s.take("BorderColor", QStringLiteral("MT3"));
  s.move();
}

void setUpButton(RowSetter &s) {
  s.visible();
  s.take("enabled", QStringLiteral("M启用"));
  s.tab();
  s.take("Caption", QStringLiteral("M预置数据"), Empty::TakeText);
  // An empty arrangement puts the picture before the caption.
  s.take("TextImageRelation", QStringLiteral("MT2"), Empty::Default, 3);
  if (const auto image = s.picture(QStringLiteral("MImage")); image && !image->isNull())
    s.target()->setProperty("Picture", *image);
  s.move();
}

void setUpLabel(RowSetter &s) {
  s.font();
  s.visible();
  s.fillInMode();
  s.colours(true, false);
  s.take("FormatType", QStringLiteral("MT1"));
  s.take("FormatStr", QStringLiteral("MT2"), Empty::TakeText);
  s.take("ProFix", QStringLiteral("MT3"), Empty::TakeText);
  s.take("AlignVertical", QStringLiteral("MT4"));
  s.take("AlignHorizontal", QStringLiteral("MT5"));
  s.take("TextStyle", QStringLiteral("MT7"));
  s.take("ZeroStyle", QStringLiteral("MT8"));
  s.take("ChrSpace", QStringLiteral("MT15"), Empty::Default, 0);
  s.take("LineSpace", QStringLiteral("MT16"), Empty::Default, 0);
  s.take("NumDecimal", QStringLiteral("MT18"), Empty::Default, 0);
  s.take("Thousands", QStringLiteral("MT19"), Empty::Default, false);
  s.take("TextAngle", QStringLiteral("MT12"));
  s.preset();
  s.print(true);
  s.runCode();
  s.move();
}

void commonHead(RowSetter &s, bool required) {
  s.font();
  s.visible();
  s.take("ReadOnly", QStringLiteral("M只读"));
  s.take("Enabled", QStringLiteral("M启用"));
  if (required)
    s.take("Required", QStringLiteral("M必填"));
  s.tab();
  s.fillInMode();
}

void setUpTextBox(RowSetter &s, RowElements &owner) {
  commonHead(s, true);
  s.colours(false, true);
  s.take("FormatType", QStringLiteral("MT1"));
  s.take("FormatStr", QStringLiteral("MT2"), Empty::TakeText);
  s.take("ProFix", QStringLiteral("MT3"), Empty::TakeText);
  s.take("AlignVertical", QStringLiteral("MT4"));
  s.take("AlignHorizontal", QStringLiteral("MT5"));
  s.take("TextStyle", QStringLiteral("MT7"));
  s.take("ZeroStyle", QStringLiteral("MT8"));
  s.preset();
  s.take("SaveImage", QStringLiteral("MT10"), Empty::Skip);
  s.take("DataVail", QStringLiteral("MT11"), Empty::Default, QString());
  // A field with a preset value shows no placeholder.
  if (!s.row().value(QStringLiteral("M预置数据")).toString().isEmpty())
    rowvalue::set(s.target(), "TipText", QString());
  else
    s.take("TipText", QStringLiteral("MT12"), Empty::Default, QString());
  s.take("MaxLength", QStringLiteral("MT17"), Empty::Default, 0);
  s.take("NumDecimal", QStringLiteral("MT18"), Empty::Default, 0);
  s.take("Thousands", QStringLiteral("MT19"), Empty::Default, false);
  s.take("SpinButton", QStringLiteral("MT20"), Empty::Default, false);
  s.remembered();
  s.print(true);
  s.runCode();
  if (owner.serialNumber)
    owner.serialNumber(static_cast<Element *>(s.target()), s.row());
  s.move();
}

void setUpComboBox(RowSetter &s) {
  commonHead(s, true);
  s.take("TableName", QStringLiteral("关联表名"), Empty::TakeText);
  s.take("FieldName", QStringLiteral("关联列名"), Empty::TakeText);
  s.take("Group", QStringLiteral("分组"), Empty::TakeText);
  s.colours(false, true);
  s.take("DataStyle", QStringLiteral("MT1"));
  s.take("SortMode", QStringLiteral("MT2"));
  if (s.row().isEmptyText(QStringLiteral("MT3")))
    s.write("ComboStyle", 0, QStringLiteral("MT3"));
  else
    s.take("ComboStyle", QStringLiteral("MT3"));
  s.take("AutoFilter", QStringLiteral("MT4"));
  s.take("AlignVertical", QStringLiteral("MT5"));
  s.take("AlignHorizontal", QStringLiteral("MT6"));
  s.take("TextStyle", QStringLiteral("MT7"));
  s.take("ItemData", QStringLiteral("MT8"), Empty::TakeText);
  s.take("ViewStyle", QStringLiteral("MT9"));
  s.take("RootName", QStringLiteral("MT10"), Empty::TakeText);
  s.take("SaveImage", QStringLiteral("MT11"), Empty::Skip);
  s.take("TipText", QStringLiteral("MT12"), Empty::Default, QString());
  if (const auto image = s.picture(QStringLiteral("MImage")); image && !image->isNull())
    s.target()->setProperty("DropDownPic", *image);
  s.preset();
  s.remembered();
  s.print(true);
  s.runCode();
  s.move();
}

// "<无>" reads as 0, "下拉" as 1 (a push button opens the calendar) and "上下"
// as 2 (up-down buttons); an empty text is 0.
void dropButtonStyle(RowSetter &s) {
  const QString column = QStringLiteral("MT10");
  const QVariant raw = s.row().value(column);
  if (raw.isNull()) {
    s.note(column);
    return;
  }
  if (const auto style = rowvalue::dateButtonStyle(raw.toString()))
    s.write("DropButtonStyle", *style, column);
  else
    s.note(column);
}

void setUpDate(RowSetter &s) {
  commonHead(s, false);
  s.colours(true, false);
  s.take("DateStyle", QStringLiteral("MT1"));
  s.take("FormatStr", QStringLiteral("MT3"), Empty::TakeText);
  s.take("CtlSplit", QStringLiteral("MT5"), Empty::TakeText);
  s.take("ShowLabel", QStringLiteral("MT6"));
  s.take("LabelWidth", QStringLiteral("MT7"));
  s.take("SystemTime", QStringLiteral("MT8"));
  s.take("UpdateTime", QStringLiteral("MT9"));
  dropButtonStyle(s);
  // The preset comes before Move: sizing the element applies SystemTime.
  s.preset();
  s.print(true);
  s.runCode();
  s.move();
}

void setUpMoney(RowSetter &s) {
  commonHead(s, false);
  s.colours(true, false);
  s.take("MoneySign", QStringLiteral("MT1"), Empty::TakeText);
  s.take("FixHeight", QStringLiteral("MT2"));
  s.take("max", QStringLiteral("MT3"));
  s.take("min", QStringLiteral("MT4"));
  s.take("FixRow", QStringLiteral("MT5"));
  s.take("QuotaButton", QStringLiteral("MT6"));
  s.take("ZeroStyle", QStringLiteral("MT7"), Empty::Skip);
  s.preset();
  s.print(true);
  s.runCode();
  s.move();
}

void setUpSpace(RowSetter &s) {
  commonHead(s, false);
  s.colours(true, false);
  s.take("CtlStyle", QStringLiteral("MT1"));
  s.take("NumberCount", QStringLiteral("MT2"));
  s.take("max", QStringLiteral("MT3"));
  s.take("min", QStringLiteral("MT4"));
  s.take("ProFix", QStringLiteral("MT5"), Empty::TakeText);
  s.take("Seal", QStringLiteral("MT6"));
  s.take("LabelWidth", QStringLiteral("MT7"));
  s.take("ShowLabel", QStringLiteral("MT8"));
  s.preset();
  s.print(true);
  s.runCode();
  s.move();
}

void setUpCheckBox(RowSetter &s) {
  commonHead(s, false);
  s.take("CtlStyle", QStringLiteral("MT1"), Empty::TakeText);
  s.take("GroupString", QStringLiteral("MT2"), Empty::TakeText);
  s.colours(true, false);
  s.take("Value", QStringLiteral("MT3"), Empty::TakeText);
  s.remembered();
  s.print(false);
  s.runCode();
  s.move();
}

void setUpCode(RowSetter &s) {
  s.font();
  s.visible();
  s.tab();
  s.fillInMode();
  s.take("CodeType", QStringLiteral("MT1"));
  s.take("style", QStringLiteral("MT3"));
  s.take("ShowData", QStringLiteral("MT4"));
  s.take("QuietZone", QStringLiteral("MT6"));
  s.take("ver", QStringLiteral("MT11"));
  s.take("ECLevel", QStringLiteral("MT12"));
  s.take("MaskType", QStringLiteral("MT13"));
  s.take("Code", QStringLiteral("MT14"));
  s.colours(false, false);
  // After CodeType, whose sample value the preset replaces.
  s.preset();
  s.print(false);
  s.runCode();
  s.move();
}

void setUpPicture(RowSetter &s, RowElements &owner) {
  s.visible();
  s.take("Enabled", QStringLiteral("M启用"));
  s.tab();
  s.fillInMode();
  const QVariant path = s.row().value(QStringLiteral("MT1"));
  const QString embedded = QStringLiteral("嵌入图片");
  if (!path.isNull() && !path.toString().isEmpty()) {
    const QString p = path.toString();
    if (p == embedded || (owner.fileExists && owner.fileExists(p)))
      s.target()->setProperty("FilePath", p);
    else if (owner.missingPicture)
      owner.missingPicture();
  }
  s.take("ScaleMethod", QStringLiteral("MT2"));
  s.take("ScaleLocal", QStringLiteral("MT3"));
  s.take("ScaleRate", QStringLiteral("MT4"));
  s.take("Embed", QStringLiteral("MT5"));
  rowvalue::embedPicture(s.target(), s.row().value(QStringLiteral("MImage")));
  // Only a number moves or turns the picture.
  for (const auto &[prop, column] :
       {std::pair{"Rotate", "MT8"}, std::pair{"SetX", "MT9"}, std::pair{"SetY", "MT10"}})
    if (rowvalue::number(s.row().value(QLatin1String(column))))
      s.take(prop, QLatin1String(column));
  s.colours(true, false);
  s.print(false);
  s.runCode();
  s.move();
}

void setUpGrid(RowSetter &s) {
  s.visible();
  s.take("Enabled", QStringLiteral("M启用"));
  s.fillInMode();
  s.take("Rows", QStringLiteral("MT1"));
  s.take("Cols", QStringLiteral("MT2"));
  s.take("ColStyle", QStringLiteral("Mmemo"), Empty::TakeText);
  if (const auto image = s.picture(QStringLiteral("MImage")); image && !image->isNull())
    s.target()->setProperty("DropDownPic", *image);
  s.move();
}

} // namespace

RowElements::RowElements(QWidget *canvas, ControlItems *items)
    : fileExists([](const QString &path) { return QFileInfo(path).isFile(); }),
      missingPicture([] { ui::warn(missingPictureText()); }), canvas_(canvas), items_(items) {}

void RowElements::note(const ElementRow &row, const QString &column, const QString &reason) {
  problems_ << Problem{row.name(), row.id(), column, reason};
}

void RowElements::registerControl(QObject *control, short kind) {
  if (items_)
    items_->Add(control, kind);
}

QWidget *RowElements::control(const QString &elementName) const {
  const QString name = ElementRegistry::controlNameFor(elementName);
  const auto it = byName_.constFind(name);
  if (it == byName_.cend())
    return nullptr; // controls are named when they are made
  if (*it && (*it)->objectName() == name)
    return *it;
  // The first one is gone or renamed: the next of that name, in creation order.
  for (const auto &c : controls_)
    if (c && c->objectName() == name)
      return c;
  return nullptr;
}

QList<QWidget *> RowElements::controls() const {
  QList<QWidget *> out;
  for (const auto &c : controls_)
    if (c)
      out << c.data();
  return out;
}

QString RowElements::problemsMessage() const {
  QStringList lines;
  for (const Problem &p : problems_) {
    if (p.column.isEmpty())
      lines << QStringLiteral("模板明细ID %1（控件\"%2\"）：%3").arg(p.rowId).arg(p.element, p.reason);
    else
      lines << QStringLiteral("模板明细ID %1（控件\"%2\"）的\"%3\"列：%4")
                   .arg(p.rowId)
                   .arg(p.element, p.column, p.reason);
  }
  if (lines.isEmpty())
    return QString();
  return QStringLiteral("以下设置未能应用，已跳过：\n") + lines.join(QLatin1Char('\n'));
}

void RowElements::buildRow(const ElementRow &row) {
  const QString kind = row.kind();
  const QString cls = ElementRegistry::classForKind(kind);
  const QString elementName = row.name();
  const QString controlName = ElementRegistry::controlNameFor(elementName);

  short itemKind = 0;
  QWidget *w = rowvalue::createControl(kind, canvas_, controlName, &itemKind);
  if (!w) {
    note(row, QString(), QStringLiteral("无法创建元素"));
    return;
  }
  w->hide(); // until its row says whether it shows
  controls_ << w;
  if (!byName_.contains(controlName))
    byName_.insert(controlName, w);

  RowSetter s(*this, row, w);
  // Drawn once the row has set it up, not after every setting.
  struct SetUpScope {
    Element *e;
    explicit SetUpScope(QWidget *w) : e(qobject_cast<Element *>(w)) {
      if (e)
        e->beginRowSetUp();
    }
    ~SetUpScope() {
      if (e)
        e->endRowSetUp();
    }
  } scope(w);
  if (rowvalue::isLine(kind)) {
    setUpLine(s);
    return;
  }
  if (rowvalue::isRectangle(kind)) {
    setUpRectangle(s);
    return;
  }
  if (rowvalue::isButton(kind)) {
    setUpButton(s);
    registerControl(w, itemKind);
    return;
  }
  if (cls == QLatin1String("SLabel"))
    setUpLabel(s);
  else if (cls == QLatin1String("STextBox"))
    setUpTextBox(s, *this);
  else if (cls == QLatin1String("SComboBox"))
    setUpComboBox(s);
  else if (cls == QLatin1String("SDateBox"))
    setUpDate(s);
  else if (cls == QLatin1String("SMoney"))
    setUpMoney(s);
  else if (cls == QLatin1String("SSpace"))
    setUpSpace(s);
  else if (cls == QLatin1String("SCheckBox"))
    setUpCheckBox(s);
  else if (cls == QLatin1String("SCode"))
    setUpCode(s);
  else if (cls == QLatin1String("SImage"))
    setUpPicture(s, *this);
  else if (cls == QLatin1String("SGrid"))
    setUpGrid(s);
  registerControl(w, 0);
}

void RowElements::AddCtl(const QList<ElementRow> &rows) {
  if (rows.isEmpty())
    return;
  // The rows are walked from the last to the first. A row without a name, or
  // with a name an element already has, is skipped: no element may be
  // reached under another's name.
  QList<qsizetype> walk;
  QSet<QString> names;
  for (qsizetype i = rows.size() - 1; i >= 0; --i) {
    const ElementRow &row = rows.at(i);
    if (!rowvalue::isKind(row.kind()))
      continue; // not one of the kinds: nothing is made
    const QString name = row.name();
    if (name.isEmpty())
      note(row, QString(), QStringLiteral("控件名称为空，此行已跳过"));
    else if (names.contains(name))
      note(row, QString(), QStringLiteral("控件名称重复，此行已跳过"));
    else {
      names.insert(name);
      walk << i;
    }
  }

  // The Tab key follows the order in which controls are made, so they are
  // made by TAB (equal values in row order); those without a tab position
  // follow in the walk's order.
  const auto tabKey = [&](qsizetype i) -> qint64 {
    const QString kind = rows.at(i).kind();
    const QString cls = ElementRegistry::classForKind(kind);
    const bool takesTab = rowvalue::isButton(kind) ||
                          (!cls.isEmpty() && cls != QLatin1String("SLabel") && cls != QLatin1String("SGrid"));
    const auto tab = takesTab ? rowvalue::integer(rows.at(i).value(QStringLiteral("TAB"))) : std::nullopt;
    return tab && *tab >= 0 ? *tab : std::numeric_limits<qint64>::max();
  };
  // Each row's key is read once, not at every comparison.
  QHash<qsizetype, qint64> keys;
  keys.reserve(walk.size());
  for (qsizetype i : walk)
    keys.insert(i, tabKey(i));
  QList<qsizetype> creation = walk;
  std::stable_sort(creation.begin(), creation.end(), [&](qsizetype a, qsizetype b) {
    const qint64 ka = keys.value(a), kb = keys.value(b);
    if (ka != kb)
      return ka < kb;
    return ka != std::numeric_limits<qint64>::max() && a < b;
  });

  QHash<qsizetype, QWidget *> made;
  for (qsizetype i : creation) {
    const qsizetype before = controls_.size();
    buildRow(rows.at(i));
    if (controls_.size() > before)
      made.insert(i, controls_.last());
  }
  // Stacked as the rows were walked: each control above those before it.
  for (qsizetype i : walk)
    if (QWidget *w = made.value(i))
      w->raise();

  // Stacking: 0 brings to the front, 1 sends to the back, -1 leaves it; rows
  // go first to last, so the later of two rows brought forward ends on top.
  const QString column = QStringLiteral("ZOrder");
  for (qsizetype i = 0; i < rows.size(); ++i) {
    QWidget *w = made.value(i);
    if (!w)
      continue;
    const auto z = rowvalue::integer(rows.at(i).value(column));
    if (!z || (*z != -1 && *z != 0 && *z != 1)) {
      note(rows.at(i), column, nullOrBadText());
      continue;
    }
    if (*z == 0)
      w->raise();
    else if (*z == 1)
      w->lower();
  }
}

} // namespace tq
