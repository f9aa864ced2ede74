#include "elements/text/combo_box.h"

#include "elements/element_registry.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tq {

TQ_REGISTER_ELEMENT(SComboBox)

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kHotRing = 0xFFE485;
constexpr int kRestRing = 0xFFF8D9;
constexpr int kStripLine = 0xD1A04E;
const QString kDropDownIcon = QStringLiteral("Bin\\DropDown.Ico");

// A mouse event of the text box's inner surface, in the text box's own
// coordinates (the events report positions of the part under the pointer).
QMouseEvent inTextBoxCoordinates(const QMouseEvent *e, const QWidget *viewport) {
  return QMouseEvent(e->type(), e->position() + QPointF(viewport->pos()), e->globalPosition(), e->button(),
                     e->buttons(), e->modifiers());
}

bool strictlyInside(const QRect &r, const QPoint &p) {
  return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

} // namespace

SComboBox::SComboBox(QWidget *parent) : Element(parent), surface_(Qt::white) {
  // The text box takes the focus; the element itself only when a host gives
  // it, and hands it on.
  setFocusPolicy(Qt::NoFocus);

  text1_ = new ComboTextBox(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  // The text box keeps its own font until the element's Font is assigned.
  text1_->setFont(QApplication::font());
  text1_->hide();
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

  strip_ = new ComboPaintedPart(this);
  strip_->setObjectName(QStringLiteral("PicButton"));
  strip_->onPaint = [this](QPainter &p) { paintStrip(p); };
  strip_->installEventFilter(this);

  // The save mark and the save button are built when a save setting first
  // asks for them: most lists have neither, and a form holds many.

  // The list's keyboard target: it sits outside the visible area and takes
  // the arrow keys while the pointer is over the open list.
  combo1_ = new QWidget(this);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  combo1_->setFocusPolicy(Qt::NoFocus);
  combo1_->setGeometry(-10, -10, 1, 1);
  combo1_->installEventFilter(this);

  // The list pop-up is built the first time it is needed: a form of many
  // lists opens without building a pop-up for each.

  dropImage_ = combo_pictures::dropArrow();

  timerFrame_.setInterval(10);
  connect(&timerFrame_, &QTimer::timeout, this, &SComboBox::hoverTick);
  timerRefresh_.setInterval(100);
  timerRefresh_.setSingleShot(true);
  connect(&timerRefresh_, &QTimer::timeout, this, [this] { text1_->viewport()->update(); });

  connect(qApp, &QApplication::focusChanged, this, &SComboBox::focusMoved);
}

SComboBox::~SComboBox() {
  stopLeaveWatch();
  // Children going away may move the focus or change their text; nothing of
  // the element may run then, since only its QWidget part is left.
  disconnect(qApp, nullptr, this, nullptr);
  for (QObject *child : findChildren<QObject *>())
    child->disconnect(this);
  text1_->document()->disconnect(this);
}

QColor SComboBox::winColor(int v) const {
  return fromWinColor(std::int64_t(v));
}

// ---- text and value ------------------------------------------------------

QString SComboBox::Text() const {
  if (!tipText_.isEmpty() && text1_->textColor() == winColor(kPlaceholderGrey))
    return QString();
  return text1_->text();
}

void SComboBox::setText(const QString &v) {
  if (text1_->text() != v)
    text1_->setWrappedText(v);
}

void SComboBox::setValue(const QString &v) {
  // A value written while the prompt shows (a group fill, an associated
  // bill, a script) takes the prompt's place in the element's own colour,
  // so that it shows and prints as the field's text.
  if (!v.isEmpty())
    clearTipText();
  if (text1_->text() != v)
    text1_->setWrappedText(v);
  textChangeHandling();
  value_ = v;
  markChanged("Value");
}

QString SComboBox::SelText() const {
  return text1_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void SComboBox::setSelText(const QString &v) {
  text1_->textCursor().insertText(v);
  markChanged("SelText");
}

bool SComboBox::ReadOnly() const {
  return text1_->isReadOnly();
}

void SComboBox::setReadOnly(bool v) {
  text1_->setReadOnly(v);
  Element::setReadOnly(v);
}

void SComboBox::setElementEnabled(bool v) {
  text1_->setEnabled(v);
  Element::setElementEnabled(v);
}

void SComboBox::setAlignHorizontal(int v) {
  alignHorizontal_ = v;
  QTextOption option = text1_->document()->defaultTextOption();
  option.setAlignment(v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  text1_->document()->setDefaultTextOption(option);
  markChanged("AlignHorizontal");
}

int SComboBox::MaxLength() const {
  return text1_->maxLength();
}

void SComboBox::setMaxLength(int v) {
  text1_->setMaxLength(v);
  markChanged("MaxLength");
}

void SComboBox::setElementFont(const QFont &f) {
  Element::setElementFont(f);
  text1_->setFont(f);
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
  strip_->update();
}

DropDownWindow *SComboBox::dropDownWindow() const {
  if (!window_) {
    auto *self = const_cast<SComboBox *>(this);
    window_ = new DropDownWindow(self);
    window_->setSource(&items_, itemHeight_, maxDropDownItems_);
    connect(window_, &DropDownWindow::rowHovered, self, &SComboBox::rowHovered);
    connect(window_, &DropDownWindow::rowPressed, self, &SComboBox::rowPressed);
    connect(window_, &DropDownWindow::leafClicked, self, &SComboBox::leafClicked);
    connect(window_, &DropDownWindow::scrolled, self, [self] { self->window_->drawList(self->hoverRow_); });
    connect(window_, &DropDownWindow::thumbPressed, self, [self] { self->combo1_->setFocus(); });
    placeScrollBar();
  }
  return window_;
}

void SComboBox::placeScrollBar() const {
  if (window_)
    window_->scrollBar()->setGeometry(width() - 19, 1, 18, itemHeight_ * maxDropDownItems_ + 2);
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

// ---- layout and painting -------------------------------------------------------

void SComboBox::layOut() {
  raiseEvent(&SComboBox::Resize, "Resize");
  if (width() < 4 || height() < 4)
    return;
  const int bs = BorderStyle();
  outerRing_ = QColor();
  innerBorder_ = QColor();
  surface_ = winColor(BackColor());

  const QRect strip(width() - bs * 2 - kStripWidth, bs * 2, kStripWidth, height() - bs * 4);
  strip_->setGeometry(strip);
  if (saveImage_ == 2 || saveMark_) {
    saveMark()->setGeometry(kStripWidth - 7, 0, 7, 8); // 108 x 120 twips
    saveMark_->setVisible(saveImage_ == 2);
  }
  if (saveImage_ == 1 || savePic_) {
    saveButton()->setGeometry(strip.left() - 16, (height() * 15 - 300) / 2 / 15 + bs * 2, 16, 16);
    savePic_->setVisible(saveImage_ == 1);
  }
  QRect box(bs * 2, bs * 2, width() - kStripWidth - bs * 4, height() - bs * 4);
  if (saveImage_ == 1)
    box.setWidth(box.width() - 16);
  text1_->setGeometry(box);
  placeScrollBar();

  text1_->setEnabled(Enabled());
  if (Enabled()) {
    if (bs == 1 && focusColor_ == kWhite)
      outerRing_ = winColor(kRestRing);
    if (bs == 1)
      innerBorder_ = winColor(BorderColor());
    text1_->setBackColor(winColor(BackColor()));
    text1_->setTextColor(winColor(ForeColor()));
    strip_->setEnabled(true);
  } else {
    if (bs == 1)
      innerBorder_ = winColor(kDisabledBorder);
    strip_->setEnabled(false);
    PicMoveUp();
  }
  update();
  strip_->update();

  // Only fill-in mode shows the text. The box is hidden only when it must
  // be, so that a layout pass never takes the focus from a typing user.
  text1_->setVisible(Status() == 1);
  if (Status() != 1)
    return;
  // The prompt stands in for an empty text only: a value written into the
  // field (a group fill, an associated bill, a script) stays in view.
  if (!tipText_.isEmpty() && (text1_->text().isEmpty() || text1_->text() == tipText_))
    showPlaceholder();
  textChangeHandling();
}

void SComboBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), surface_);
  p.setBrush(Qt::NoBrush);
  if (outerRing_.isValid()) {
    p.setPen(outerRing_);
    p.drawRect(0, 0, width() - 1, height() - 1);
  }
  if (innerBorder_.isValid()) {
    p.setPen(innerBorder_);
    p.drawRect(1, 1, width() - 3, height() - 3);
  }
}

void SComboBox::paintStrip(QPainter &p) {
  const int w = strip_->width(), h = strip_->height();
  p.fillRect(strip_->rect(), surface_);
  if (look_ != ButtonLook::Normal) {
    const bool pressed = look_ == ButtonLook::Pressed;
    p.drawImage(QRect(1, 1, 17, h - 2), combo_pictures::buttonBackground(pressed, h - 2));
    // The edge lines: a light and a darker one, swapped when pressed.
    auto edge = [&](int y, bool dark) {
      QLinearGradient g(0, 0, w, 0);
      g.setColorAt(0, dark ? QColor(0x8C, 0xC1, 0xEA) : QColor(0xE6, 0xF3, 0xFD));
      g.setColorAt(1, dark ? QColor(0x5C, 0x9E, 0xD6) : QColor(0xC9, 0xE4, 0xFA));
      p.fillRect(QRect(1, y, w - 1, 1), g);
    };
    edge(0, pressed);
    edge(h - 1, !pressed);
    p.setPen(winColor(kStripLine));
    p.drawLine(0, 0, 0, h - 1);
  }
  p.drawImage(QRect(3, (h - 16) / 2, 16, 16), dropImage_);
}

// ---- text-change handling --------------------------------------------------------

int SComboBox::letterHeightTwips() const {
  return QFontMetrics(font()).height() * kTwipsPerPixel;
}

void SComboBox::fitText() {
  if (baseFontSize_ <= 0 || (textStyle_ != 1 && textStyle_ != 2))
    return;
  const int h = letterHeightTwips();
  const int boxHeight = text1_->height() * kTwipsPerPixel;
  // Counting stops as soon as the answer is known.
  const int limit = textStyle_ == 1 ? 2 : (h > 0 ? boxHeight / h + 1 : 1);
  QFont f = text1_->font();
  for (int step = 0;; ++step) {
    const double size = baseFontSize_ - 0.25 * step;
    if (size < 1)
      break;
    f.setPointSizeF(size);
    const int lines = text1_->lineCount(f, limit);
    if (textStyle_ == 1 ? lines == 1 : h * lines <= boxHeight)
      break;
  }
  // The box lays its text out once, in the size found.
  if (f != text1_->font())
    text1_->setFont(f);
}

void SComboBox::placeTextVertically() {
  const int h = qMax(1, letterHeightTwips());
  // Beyond the lines that fit plus two the placement no longer changes.
  const int lines = text1_->lineCount(text1_->font(), text1_->height() * kTwipsPerPixel / h + 2);
  const int boxTop = text1_->y() * kTwipsPerPixel;
  const int boxHeight = text1_->height() * kTwipsPerPixel;
  int top;
  switch (alignVertical_) {
  case 0:
    top = boxTop / 15;
    break;
  case 1:
    top = (boxHeight - h * lines) / 15;
    break;
  case 2:
    top = int(roundHalfEven((boxHeight - h * lines) / 30.0));
    break;
  default:
    top = text1_->formatTop();
    break;
  }
  if (top < 0)
    top = int(roundHalfEven((boxHeight - (boxHeight / h) * h) / 30.0));
  text1_->setFormatRect(text1_->x(), top);
}

void SComboBox::textChangeHandling() {
  text1_->setWrapModeFor(text1_->toPlainText()); // typing may make or end a long run
  fitText();
  placeTextVertically();
  timerRefresh_.start();
  // Typing opens the list so that the host can filter it by the text; an
  // emptied text refills an open list too.
  const QString typed = text1_->text();
  if (autoFilter_ && hasFocus_ && !pickGuard_ && (dataStyle_ == 1 || (dataStyle_ == 0 && !hasPicture())) &&
      (!typed.isEmpty() || dropDownOpen()))
    OpenCombo();
  text_ = text1_->text();
  markChanged("Text");
  setPlainToolTip(text1_, text_);
  raiseEvent(&SComboBox::TextChanged, "TextChanged");
}

void SComboBox::clearTipText() {
  if (tipText_.isEmpty() || text1_->text() != tipText_ || text1_->textColor() != winColor(kPlaceholderGrey))
    return;
  text1_->clear();
  text1_->setTextColor(winColor(ForeColor()));
}

void SComboBox::showPlaceholder() {
  if (text1_->text() != tipText_)
    text1_->setWrappedText(tipText_);
  text1_->setTextColor(winColor(kPlaceholderGrey));
}

// ---- focus -----------------------------------------------------------------------

void SComboBox::focusInEvent(QFocusEvent *e) {
  Element::focusInEvent(e);
  if (!entered_)
    enterElement();
  if (Status() == 1 && text1_->isVisible() && text1_->isEnabled())
    text1_->setFocus(e->reason());
}

void SComboBox::hideEvent(QHideEvent *e) {
  Element::hideEvent(e);
  // The floating list must not outlive its field on screen.
  if (dropDownOpen()) {
    timerFrame_.stop();
    closeWindow();
  }
}

void SComboBox::enterElement() {
  entered_ = true;
  if (!fillIn())
    return;
  short button = 1, shift = 0;
  float x = 1, y = 1;
  raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
  surfaceMove();
  button = 1, shift = 0, x = 1, y = 1;
  raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
  raiseEvent(&SComboBox::CtlGotFocus, "CtlGotFocus");
}

void SComboBox::textBoxFocusIn() {
  if (Status() == 0 || !Enabled())
    return;
  // The focus may come straight to the text box (a click, the Tab key).
  if (!entered_)
    enterElement();
  clearTipText();
  text1_->setBackColor(winColor(focusColor_));
  if (comboStyle_ == 1) {
    text1_->setCaretShown(false);
    text1_->viewport()->setCursor(Qt::ArrowCursor);
    text1_->setReadOnly(true);
  } else {
    text1_->setCaretShown(true);
    text1_->viewport()->setCursor(Qt::IBeamCursor);
    setText(value_);
    text1_->moveCursor(QTextCursor::End);
  }
  hasFocus_ = true;
}

void SComboBox::textBoxFocusOut() {
  if (Status() == 0 || !Enabled())
    return;
  text1_->setBackColor(winColor(BackColor()));
  if (value_ != text1_->text()) {
    // Committing the text is no typing: it must not open the list.
    const bool guard = pickGuard_;
    pickGuard_ = true;
    setValue(text1_->text());
    pickGuard_ = guard;
    raiseEvent(&SComboBox::Change, "Change");
  }
}

void SComboBox::focusMoved(QWidget *, QWidget *now) {
  // Leaving the program (now is none) is no focus change of the element.
  if (!entered_ || !now || now == this || isAncestorOf(now) || (window_ && window_->isAncestorOf(now)))
    return;
  leaveElement();
}

void SComboBox::leaveElement() {
  entered_ = false;
  hasFocus_ = false;
  if (!fillIn())
    return;
  clearTipText();
  setValue(text1_->text());
  raiseEvent(&SComboBox::CtlLostFocus, "CtlLostFocus");
}

// ---- keys and mouse -----------------------------------------------------------------

void SComboBox::raiseKeyDown(QKeyEvent *e) {
  short code = keyCode(e), shift = shiftCode(e->modifiers());
  raiseEvent(&SComboBox::KeyDown, "KeyDown", code, shift);
}

void SComboBox::raiseKeyPress(QKeyEvent *e) {
  if (e->text().size() != 1 || e->key() == Qt::Key_Delete)
    return;
  short ascii = short(e->text().at(0).unicode());
  raiseEvent(&SComboBox::KeyPress, "KeyPress", ascii);
}

void SComboBox::raiseKeyUp(QKeyEvent *e) {
  short code = keyCode(e), shift = shiftCode(e->modifiers());
  raiseEvent(&SComboBox::KeyUp, "KeyUp", code, shift);
}

void SComboBox::keyPressEvent(QKeyEvent *e) {
  // Keys the text box passed on were raised there already; they go on to
  // the window (its default and cancel buttons).
  if (QApplication::focusWidget() != this) {
    e->ignore();
    return;
  }
  raiseKeyDown(e);
  raiseKeyPress(e);
}

void SComboBox::keyReleaseEvent(QKeyEvent *e) {
  if (QApplication::focusWidget() != this) {
    e->ignore();
    return;
  }
  raiseKeyUp(e);
}

void SComboBox::surfaceMove() {
  if (!fillIn())
    return;
  if (!timerFrame_.isActive())
    timerFrame_.start();
  PicMove();
}

void SComboBox::mouseMoveEvent(QMouseEvent *e) {
  Element::mouseMoveEvent(e);
  surfaceMove();
}

void SComboBox::mouseDoubleClickEvent(QMouseEvent *) {
  raiseEvent(&SComboBox::DblClick, "DblClick");
}

void SComboBox::stripPress(QMouseEvent *e, QWidget *) {
  if (hasPicture()) {
    // A picker button: the host shows its own chooser.
    clearTipText();
    raiseEvent(&SComboBox::DropDownPicClick, "DropDownPicClick");
    return;
  }
  if (fillIn()) {
    if (dropDownOpen()) {
      PicMoveUp();
      timerFrame_.stop();
      closeWindow();
    } else {
      PicDown();
      OpenCombo();
    }
  }
  raiseMouseEvent(MouseKind::Down, e);
}

void SComboBox::stripMove(QMouseEvent *e, QWidget *part) {
  if (Status() == 1 && hasPicture()) {
    part->setCursor(Qt::PointingHandCursor);
    return;
  }
  raiseMouseEvent(MouseKind::Move, e);
  surfaceMove();
}

bool SComboBox::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();

  // The watch for a press outside the element and its open list.
  if (leaveWatch_) {
    if (type == QEvent::MouseButtonPress) {
      const auto *me = static_cast<QMouseEvent *>(event);
      if (me->button() == Qt::LeftButton)
        outsidePress(me->globalPosition().toPoint());
    } else if (type == QEvent::ApplicationDeactivate) {
      outsidePress(QPoint(INT_MIN / 2, INT_MIN / 2));
    } else if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
               dropDownOpen() && watched->isWidgetType() &&
               static_cast<QWidget *>(watched)->window() == window()) {
      // Escape closes the open list only, wherever the focus is in the
      // window (a click on the drop button leaves it where it was); it must
      // not go on to the window, whose cancel would close it as well.
      PicMoveUp();
      timerFrame_.stop();
      closeWindow();
      return true;
    }
  }

  if (watched == text1_) {
    if (type == QEvent::FocusIn)
      textBoxFocusIn();
    else if (type == QEvent::FocusOut)
      textBoxFocusOut();
  } else if (watched == text1_->viewport()) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
      const auto *me = static_cast<QMouseEvent *>(event);
      const QMouseEvent local = inTextBoxCoordinates(me, text1_->viewport());
      if (type == QEvent::MouseButtonPress) {
        raiseMouseEvent(MouseKind::Down, &local);
      } else if (type == QEvent::MouseMove) {
        // Back from the list's keyboard target to typing.
        if (comboStyle_ == 0 && hasFocus_ && !text1_->hasFocus())
          text1_->setFocus(Qt::MouseFocusReason);
        text1_->viewport()->setCursor(comboStyle_ == 1 ? Qt::ArrowCursor : Qt::IBeamCursor);
        raiseMouseEvent(MouseKind::Move, &local);
        surfaceMove();
      } else {
        raiseMouseEvent(MouseKind::Up, &local);
        if (me->button() == Qt::LeftButton && Status() == 1 && comboStyle_ == 1 && !hasPicture())
          OpenCombo();
      }
    }
  } else if (watched == strip_ || (saveMark_ && watched == saveMark_) || (savePic_ && watched == savePic_)) {
    auto *part = static_cast<QWidget *>(watched);
    const bool asStrip = watched != savePic_ || Status() == 0;
    if (type == QEvent::MouseButtonPress) {
      if (asStrip)
        stripPress(static_cast<QMouseEvent *>(event), part);
      return true;
    }
    if (type == QEvent::MouseMove) {
      if (asStrip)
        stripMove(static_cast<QMouseEvent *>(event), part);
      else
        part->setCursor(Status() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
      return true;
    }
    if (type == QEvent::MouseButtonRelease) {
      auto *me = static_cast<QMouseEvent *>(event);
      if (asStrip) {
        raiseMouseEvent(MouseKind::Up, me);
      } else if (Status() == 1 && me->button() == Qt::LeftButton &&
                 part->rect().contains(me->position().toPoint())) {
        raiseEvent(&SComboBox::SaveClick, "SaveClick");
      }
      return true;
    }
    if (type == QEvent::MouseButtonDblClick)
      return true;
  } else if (watched == combo1_) {
    if (type == QEvent::KeyPress) {
      listKeyDown(static_cast<QKeyEvent *>(event));
      return true;
    }
  }
  return Element::eventFilter(watched, event);
}

// ---- the drop-down window -------------------------------------------------------------

bool SComboBox::dropDownOpen() const {
  return window_ && window_->isVisible();
}

QWidget *SComboBox::buttonStrip() const {
  return strip_;
}
QWidget *SComboBox::saveButton() const {
  if (!savePic_) {
    auto *self = const_cast<SComboBox *>(this);
    savePic_ = new ComboPaintedPart(self);
    savePic_->setObjectName(QStringLiteral("SavePic"));
    savePic_->setToolTip(QStringLiteral("手动保存"));
    savePic_->resize(16, 16);
    savePic_->onPaint = [](QPainter &p) { p.drawImage(0, 0, combo_pictures::saveDisk()); };
    savePic_->installEventFilter(self);
    savePic_->hide();
  }
  return savePic_;
}
QWidget *SComboBox::saveMark() const {
  if (!saveMark_) {
    saveMark_ = new ComboPaintedPart(strip_);
    saveMark_->setObjectName(QStringLiteral("SaveImage2"));
    saveMark_->setToolTip(QStringLiteral("自动保存"));
    saveMark_->onPaint = [](QPainter &p) { p.drawImage(0, 0, combo_pictures::autoSaveMark()); };
    saveMark_->installEventFilter(const_cast<SComboBox *>(this));
    saveMark_->hide();
  }
  return saveMark_;
}

void SComboBox::takeElementRect() {
  elementRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
}

void SComboBox::OpenCombo() {
  raiseEvent(&SComboBox::DropDownOpen, "DropDownOpen");
  clearTipText();
  DropDownWindow *w = dropDownWindow();
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const int count = items_.count();
  w->setSource(&items_, itemHeight_, maxDropDownItems_);
  w->setFont(font());
  int height;
  if (viewStyle_ != 0) {
    w->setTreeMode(true);
    height = itemHeight_ * maxDropDownItems_ + 4;
    w->setGeometry(origin.x(), origin.y() + this->height(), width(), height);
    w->buildTree(items_.items());
    openFormHeight_ = count == 0 ? 0 : height;
    takeElementRect();
  } else {
    w->setTreeMode(false);
    QScrollBar *bar = w->scrollBar();
    int row;
    if (count > maxDropDownItems_) {
      const int end = count - maxDropDownItems_;
      bar->setRange(0, end);
      bar->setPageStep(maxDropDownItems_);
      bar->show();
      height = itemHeight_ * maxDropDownItems_ + 4;
      if (listIndex_ == -1) {
        row = 0;
      } else if (listIndex_ < end) {
        w->setScrollPosition(listIndex_);
        row = 0;
      } else {
        w->setScrollPosition(end);
        row = listIndex_ - end;
      }
    } else {
      bar->hide();
      w->setScrollPosition(0);
      height = itemHeight_ * count + 4;
      row = listIndex_ < count ? listIndex_ : 0;
    }
    w->setGeometry(origin.x(), origin.y() + this->height(), width(), height);
    hoverRow_ = row;
    w->drawList(row);
    openFormHeight_ = count == 0 ? 0 : height;
  }

  // Near the bottom of the screen the window opens upward, its bottom edge
  // on the element's top edge.
  const QScreen *s = screen();
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, INT_MAX / 32, INT_MAX / 32);
  const int screenBottom = avail.y() + avail.height();
  if ((w->y() + w->height()) * 15 > screenBottom * 15 - 24) {
    w->move(origin.x(), origin.y() - height);
    forWard_ = 1;
  } else {
    forWard_ = 0;
  }

  if (count == 0) {
    w->hide();
  } else {
    w->show();
  }
  // The outside-press watch measures from here; a pressed button would
  // keep the hot look from taking the rectangle.
  takeElementRect();
  if (viewStyle_ == 0)
    PicMove();
  if (!timerFrame_.isActive())
    timerFrame_.start();
  startLeaveWatch();
}

void SComboBox::closeWindow() {
  if (window_)
    window_->hide();
  stopLeaveWatch();
}

void SComboBox::PicMove() {
  if (Status() != 1 || buttonPressed_)
    return;
  look_ = ButtonLook::Hot;
  takeElementRect();
  strip_->update();
}

void SComboBox::PicDown() {
  if (Status() != 1)
    return;
  look_ = ButtonLook::Pressed;
  if (BorderStyle() == 1 && focusColor_ == kWhite) {
    outerRing_ = winColor(kHotRing);
    update();
  }
  buttonPressed_ = true;
  strip_->update();
}

void SComboBox::PicMoveUp() {
  if (Status() != 1)
    return;
  look_ = ButtonLook::Normal;
  if (BorderStyle() == 1 && focusColor_ == kWhite) {
    outerRing_ = winColor(kRestRing);
    update();
  }
  buttonPressed_ = false;
  strip_->update();
}

void SComboBox::rowHovered(int row) {
  hoverRow_ = row;
  dropDownWindow()->drawList(row);
  if (!combo1_->hasFocus())
    combo1_->setFocus(Qt::OtherFocusReason);
}

void SComboBox::listKeyDown(QKeyEvent *e) {
  if (!dropDownOpen())
    return;
  QScrollBar *bar = window_->scrollBar();
  if (bar->isHidden())
    return;
  const int pos = bar->value();
  if (e->key() == Qt::Key_Up && pos > 0)
    window_->setScrollPosition(pos - 1);
  else if (e->key() == Qt::Key_Down && pos < bar->maximum())
    window_->setScrollPosition(pos + 1);
  window_->drawList(hoverRow_);
  raiseKeyDown(e);
}

void SComboBox::rowPressed(int row) {
  const int index = row + dropDownWindow()->scrollPosition();
  // A press below the last item picks nothing.
  if (!items_.contains(index))
    return;
  int id = items_.id(index);
  if (listIndex_ != index)
    raiseEvent(&SComboBox::Change, "Change");
  pickGuard_ = true;
  setListIndex(index);
  closeWindow();
  pickGuard_ = false;
  setID_Click(QString::number(id));
  raiseEvent(&SComboBox::SelectedIndexChanged, "SelectedIndexChanged");
  raiseEvent(&SComboBox::DropDownClose, "DropDownClose", id);
}

void SComboBox::leafClicked(const QString &text, int id) {
  raiseEvent(&SComboBox::Change, "Change");
  pickGuard_ = true;
  setValue(text);
  closeWindow();
  pickGuard_ = false;
  setID_Click(QString::number(id));
  raiseEvent(&SComboBox::SelectedIndexChanged, "SelectedIndexChanged");
  raiseEvent(&SComboBox::DropDownClose, "DropDownClose", id);
}

void SComboBox::hoverTick() {
  const QPoint pos = QCursor::pos();
  if (!fillIn())
    return;
  int x = pos.x(), y = pos.y();
  if (strictlyInside(elementRect_, pos) || hasFocus_) {
    if (BorderStyle() == 1 && focusColor_ == kWhite && outerRing_ != winColor(kHotRing)) {
      outerRing_ = winColor(kHotRing);
      update();
    }
    raiseEvent(&SComboBox::MouseEnter, "MouseEnter", x, y);
    return;
  }
  // An open list keeps the frame.
  if (dropDownOpen())
    return;
  PicMoveUp();
  raiseEvent(&SComboBox::MouseLeave, "MouseLeave", x, y);
  timerFrame_.stop();
}

void SComboBox::startLeaveWatch() {
  if (leaveWatch_)
    return;
  leaveWatch_ = true;
  qApp->installEventFilter(this);
}

void SComboBox::stopLeaveWatch() {
  if (!leaveWatch_)
    return;
  leaveWatch_ = false;
  qApp->removeEventFilter(this);
}

void SComboBox::outsidePress(const QPoint &global) {
  // The element together with its open window, above or below it.
  const QRect &r = elementRect_;
  const int top = r.top() - openFormHeight_ * forWard_;
  const int bottom = r.top() + r.height() + openFormHeight_ * (1 - forWard_);
  const bool inside =
      global.x() > r.left() && global.x() < r.left() + r.width() && global.y() > top && global.y() < bottom;
  if (inside || !dropDownOpen())
    return;
  PicMoveUp();
  int x = global.x(), y = global.y();
  if (x < -1000000)
    x = QCursor::pos().x(), y = QCursor::pos().y();
  raiseEvent(&SComboBox::MouseLeave, "MouseLeave", x, y);
  timerFrame_.stop();
  closeWindow();
}

} // namespace tq
