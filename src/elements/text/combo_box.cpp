#include "elements/text/combo_box.h"

#include "elements/element_registry.h"
#include "elements/text/combo_box_internal.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/win_color.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

// The element's construction, its members, items and stored properties. Its
// layout and drawing, its focus and input, and its drop-down list live in the
// combo_box_*.cpp files beside this one.

namespace tq {

TQ_REGISTER_ELEMENT(SComboBox)

using combo_colors::kWhite;

namespace {

const QString kDropDownIcon = QStringLiteral("Bin\\DropDown.Ico");

} // namespace

SComboBox::SComboBox(QWidget *parent)
    : Element(parent), timerFrame_(this, 10, [this] { hoverTick(); }),
      timerRefresh_(
          this, 100, [this] { refreshBox(); }, true),
      surface_(Qt::white) {
  // The text box takes the focus; the element itself only when a host gives
  // it, and hands it on.
  setFocusPolicy(Qt::NoFocus);

  // The text box is built when the focus or the pointer first comes to it,
  // or a host asks for it; until then a stand-in in its place draws the text.
  idle_ = new ComboIdleBox(this);
  // The text box keeps its own font until the element's Font is assigned.
  idle_->setBoxFont(QApplication::font());
  idle_->hide();
  idle_->onNeeded = [this]() -> QWidget * { return textBox(); };
  idle_->onContentsChanged = [this] {
    const QString t = idle_->text();
    if (t == lastText_)
      return;
    lastText_ = t;
    textChangeHandling();
  };

  // The save mark and the save button are built when a save setting first
  // asks for them: most lists have neither, and a form holds many.

  // The list's keyboard target is built when a list first opens: a form
  // holds many lists that are never opened.

  // The list pop-up is built the first time it is needed: a form of many
  // lists opens without building a pop-up for each.

  dropImage_ = combo_pictures::dropArrow();
}

SComboBox::~SComboBox() {
  stopLeaveWatch();
  // Children going away may move the focus or change their text; nothing of
  // the element may run then, since only its QWidget part is left.
  disconnect(qApp, nullptr, this, nullptr);
  for (QObject *child : findChildren<QObject *>())
    child->disconnect(this);
  if (text1_)
    text1_->document()->disconnect(this);
  idle_->onNeeded = nullptr;
  idle_->onContentsChanged = nullptr;
}

ComboTextBox *SComboBox::textBox() const {
  if (!text1_)
    const_cast<SComboBox *>(this)->buildTextBox();
  return text1_;
}

QWidget *SComboBox::listKeyTarget() const {
  if (!combo1_) {
    // It sits outside the visible area and takes the arrow keys while the
    // pointer is over the open list.
    auto *self = const_cast<SComboBox *>(this);
    combo1_ = new QWidget(self);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setFocusPolicy(Qt::NoFocus);
    combo1_->setGeometry(-10, -10, 1, 1);
    combo1_->installEventFilter(self);
    combo1_->show(); // a hidden widget takes no focus
  }
  return combo1_;
}

QWidget *SComboBox::box() const {
  return text1_ ? static_cast<QWidget *>(text1_) : idle_;
}

void SComboBox::refreshBox() {
  if (text1_)
    text1_->viewport()->update();
  else
    idle_->update();
}

void SComboBox::setOneLineShowingEnd(bool on) {
  idle_->setOneLine(on);
  if (text1_)
    text1_->setOneLine(on);
  placeTextVertically();
}

void SComboBox::buildTextBox() {
  text1_ = new ComboTextBox(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->hide();
  // Everything the element gave the stand-in goes to the box.
  text1_->setFont(idle_->boxFont());
  if (const auto c = idle_->setTextColorValue())
    text1_->setTextColor(*c);
  if (const auto c = idle_->setBackColorValue())
    text1_->setBackColor(*c);
  text1_->setEnabled(!idle_->testAttribute(Qt::WA_ForceDisabled));
  text1_->setGeometry(idle_->geometry());
  text1_->setFocusPolicy(idle_->focusPolicy());
  text1_->setToolTip(idle_->toolTip());
  text1_->setMaxLength(idle_->maxLength());
  text1_->setReadOnly(idle_->isReadOnly());
  text1_->setAlignment(idle_->alignment());
  text1_->setOneLine(idle_->oneLine());
  text1_->setWrappedText(idle_->text());
  text1_->setWordWrapMode(idle_->wordWrapMode());
  text1_->setFormatRect(idle_->formatLeft(), idle_->formatTop());

  text1_->installEventFilter(this);
  text1_->viewport()->installEventFilter(this);
  text1_->viewport()->setMouseTracking(true);
  text1_->onKeyDown = [this](QKeyEvent *e) {
    if (comboStyle_ == 1 && e->key() == Qt::Key_Delete)
      text1_->clear();
    raiseKeyDown(e);
  };
  text1_->onKeyPress = [this](short &ascii) {
    if (textStyle_ != 0 && ascii == 13)
      ascii = 0;
    raiseEvent(&SComboBox::KeyPress, "KeyPress", ascii);
  };
  text1_->onKeyUp = [this](QKeyEvent *e) { raiseKeyUp(e); };
  connect(text1_->document(), &QTextDocument::contentsChanged, this, [this] {
    // Format changes (the fitting's font sizes) report here too; only a
    // change of the text runs the handling.
    const QString t = text1_->toPlainText();
    if (t == lastText_)
      return;
    lastText_ = t;
    textChangeHandling();
  });

  // In the stand-in's place: under the same parts, next in the Tab order.
  text1_->stackUnder(idle_);
  QWidget::setTabOrder(idle_, text1_);
  text1_->setVisible(!idle_->isHidden());
  idle_->retire();
}

QColor SComboBox::winColor(int v) const {
  return fromWinColor(std::int64_t(v));
}

// ---- text and value ------------------------------------------------------

QString SComboBox::Text() const {
  if (!tipText_.isEmpty() && onBox([](auto *b) { return b->textColor(); }) == winColor(kPlaceholderGrey))
    return QString();
  return onBox([](auto *b) { return b->text(); });
}

void SComboBox::setText(const QString &v) {
  onBox([&](auto *b) {
    if (b->text() != v)
      b->setWrappedText(v);
  });
}

void SComboBox::setValue(const QString &v) {
  // A value written while the prompt shows (a group fill, an associated
  // bill, a script) takes the prompt's place in the element's own colour,
  // so that it shows and prints as the field's text.
  if (!v.isEmpty())
    clearTipText();
  setText(v);
  textChangeHandling();
  value_ = v;
  shownValue_ = onBox([](auto *b) { return b->text(); });
  markChanged("Value");
}

QString SComboBox::enteredValue() const {
  // The box may not hold a value as it is (a CR LF line break shows as one
  // break): while it still shows the value as given, the value is kept.
  const QString text = onBox([](auto *b) { return b->text(); });
  return text == shownValue_ ? value_ : text;
}

QString SComboBox::SelText() const {
  // Nothing is selected before the box is built.
  if (!text1_)
    return QString();
  return text1_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void SComboBox::setSelText(const QString &v) {
  textBox()->textCursor().insertText(v);
  markChanged("SelText");
}

bool SComboBox::ReadOnly() const {
  return onBox([](auto *b) { return b->isReadOnly(); });
}

void SComboBox::setReadOnly(bool v) {
  onBox([&](auto *b) { b->setReadOnly(v); });
  Element::setReadOnly(v);
}

void SComboBox::setElementEnabled(bool v) {
  box()->setEnabled(v);
  Element::setElementEnabled(v);
}

void SComboBox::setAlignHorizontal(int v) {
  alignHorizontal_ = v;
  const Qt::Alignment a = v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  onBox([&](auto *b) { b->setAlignment(a); });
  markChanged("AlignHorizontal");
}

int SComboBox::MaxLength() const {
  return onBox([](auto *b) { return b->maxLength(); });
}

void SComboBox::setMaxLength(int v) {
  onBox([&](auto *b) { b->setMaxLength(v); });
  markChanged("MaxLength");
}

void SComboBox::setElementFont(const QFont &f) {
  Element::setElementFont(f);
  if (text1_)
    text1_->setFont(f);
  else
    idle_->setBoxFont(f);
  baseFontSize_ = f.pointSizeF() > 0 ? f.pointSizeF() : 0;
}

// ---- plain stored properties ---------------------------------------------

#define TQ_COMBO_SETTER(Name, member, Type)                                                                  \
  void SComboBox::set##Name(Type v) {                                                                        \
    member = v;                                                                                              \
    markChanged(#Name);                                                                                      \
  }

TQ_COMBO_SETTER(TextStyle, textStyle_, int)
TQ_COMBO_SETTER(ComboStyle, comboStyle_, int)
TQ_COMBO_SETTER(DropDownType, dropDownType_, int)
TQ_COMBO_SETTER(AlignVertical, alignVertical_, int)
TQ_COMBO_SETTER(TableName, tableName_, const QString &)
TQ_COMBO_SETTER(FieldName, fieldName_, const QString &)
TQ_COMBO_SETTER(AutoFilter, autoFilter_, bool)
TQ_COMBO_SETTER(ItemHeight, itemHeight_, int)
TQ_COMBO_SETTER(MaxDropDownItems, maxDropDownItems_, int)
TQ_COMBO_SETTER(ListField, listField_, int)
TQ_COMBO_SETTER(CtlName, ctlName_, const QString &)
TQ_COMBO_SETTER(DataStyle, dataStyle_, int)
TQ_COMBO_SETTER(ViewStyle, viewStyle_, int)
TQ_COMBO_SETTER(Match, match_, bool)
TQ_COMBO_SETTER(Group, group_, const QString &)
TQ_COMBO_SETTER(RootName, rootName_, const QString &)
TQ_COMBO_SETTER(ID_Click, idClick_, const QString &)
TQ_COMBO_SETTER(FocusColor, focusColor_, int)
TQ_COMBO_SETTER(TipText, tipText_, const QString &)

#undef TQ_COMBO_SETTER

void SComboBox::setSaveImage(int v) {
  saveImage_ = v;
  markChanged("SaveImage");
  layOut();
}

void SComboBox::setDropDownPic(const QImage &v) {
  dropDownPic_ = v;
  markChanged("DropDownPic");
  if (v.isNull()) {
    // No picture: the shipped arrow icon, or the built-in one without it.
    const QImage icon(ProgramFolder::resolve(kDropDownIcon));
    dropImage_ = icon.isNull() ? combo_pictures::dropArrow() : icon;
  } else {
    dropImage_ = v;
  }
  update(strip_);
}

// ---- items -----------------------------------------------------------------

void SComboBox::AddItem(const QString &ComboStr, int ID, const QString &ParentStr) {
  items_.add(ComboStr, ID, ParentStr);
}

void SComboBox::Clear() {
  items_.clear();
  if (window_) {
    window_->eraseList();
    window_->setScrollPosition(0);
  }
}

void SComboBox::RemoveItem(int Index) {
  items_.remove(Index);
}

void SComboBox::setList(int Index, const QString &v) {
  items_.setText(Index, v);
  markChanged("List");
}

void SComboBox::setListID(int Index, int v) {
  items_.setId(Index, v);
  markChanged("ListID");
}

int SComboBox::FindItem(int IndexStart, const QString &ItemString, bool Exact) const {
  return items_.find(IndexStart, ItemString, Exact);
}

void SComboBox::setListIndex(int v) {
  listIndex_ = v;
  markChanged("ListIndex");
  if (v == -1 || !items_.contains(v))
    return;
  // The written text must not reopen the list; the guard is given back
  // afterwards so that typing filters again after a preset choice.
  const bool guard = pickGuard_;
  pickGuard_ = true;
  setValue(items_.text(v));
  pickGuard_ = guard;
}

void SComboBox::setItemData(const QString &v) {
  itemData_ = v;
  markChanged("ItemData");
  loadItemData();
}

void SComboBox::setSortMode(int v) {
  sortMode_ = v;
  markChanged("SortMode");
  loadItemData();
}

void SComboBox::loadItemData() {
  if (dataStyle_ != 1 || itemData_.isEmpty())
    return;
  Clear();
  for (const QString &t : itemTextsInSortMode(splitItemData(itemData_), sortMode_))
    items_.add(t, 0, QString());
}

void SComboBox::ReSort() {
  if (dataStyle_ != 1 || itemData_.isEmpty() || (sortMode_ != 1 && sortMode_ != 2))
    return;
  QStringList texts;
  for (const ComboItem &item : items_.items())
    texts.append(item.ComboStr);
  Clear();
  for (const QString &t : itemTextsInSortMode(texts, sortMode_))
    items_.add(t, 0, QString());
}

// ---- persistence -------------------------------------------------------------

QList<Element::PersistedProperty> SComboBox::persistedProperties() const {
  return {
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Value"), QString()},
      {QStringLiteral("AlignHorizontal"), 0},
      {QStringLiteral("AlignVertical"), 2},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("ReadOnly"), false},
      {QStringLiteral("Required"), false},
      {QStringLiteral("TextStyle"), 0},
      {QStringLiteral("DropDownType"), 0},
      {QStringLiteral("TableName"), QString()},
      {QStringLiteral("FieldName"), QString()},
      {QStringLiteral("AutoFilter"), true},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("ItemHeight"), 18},
      {QStringLiteral("MaxDropDownItems"), 8},
      {QStringLiteral("ListField"), 0},
      {QStringLiteral("ListIndex"), 0},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("DataStyle"), 0},
      {QStringLiteral("ViewStyle"), 0},
      {QStringLiteral("ComboStyle"), 0},
      {QStringLiteral("SortMode"), 0},
      {QStringLiteral("ItemData"), QString()},
      {QStringLiteral("Match"), false},
      {QStringLiteral("Group"), QString()},
      {QStringLiteral("DropDownPic"), QImage()},
      {QStringLiteral("RootName"), QString()},
      {QStringLiteral("ID_Click"), QStringLiteral("-1")},
      {QStringLiteral("FocusColor"), kWhite},
      {QStringLiteral("PrtLeft"), 0.0},
      {QStringLiteral("PrtTop"), 0.0},
      {QStringLiteral("PrtWidth"), 0.0},
      {QStringLiteral("PrtHeight"), 0.0},
      {QStringLiteral("PrtFont"), defaultPrtFont()},
      {QStringLiteral("PrtFontColor"), 0},
      {QStringLiteral("PrtChrSpace"), 0.0},
      {QStringLiteral("RunCode"), QString()},
      {QStringLiteral("MaxLength"), 0},
      {QStringLiteral("TipText"), QString()},
      {QStringLiteral("SaveImage"), 0},
  };
}

void SComboBox::readStoredProperty(const QString &name, const QVariant &value) {
  // These are taken as stored: the shown text stays empty, no pick is made
  // and the items are not rebuilt.
  if (name == QLatin1String("Value")) {
    value_ = value.toString();
  } else if (name == QLatin1String("ListIndex")) {
    listIndex_ = value.toInt();
  } else if (name == QLatin1String("SortMode")) {
    sortMode_ = value.toInt();
  } else if (name == QLatin1String("ItemData")) {
    itemData_ = value.toString();
  } else if (name == QLatin1String("DropDownPic")) {
    // A stored picture replaces the built-in arrow; without one it stays.
    dropDownPic_ = value.value<QImage>();
    if (!dropDownPic_.isNull())
      dropImage_ = dropDownPic_;
  } else {
    Element::readStoredProperty(name, value);
  }
}

} // namespace tq
