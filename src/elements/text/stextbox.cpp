#include "elements/text/stextbox.h"

#include "elements/element_registry.h"
#include "elements/text/text_layout.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/guarded_paste.h"
#include "platform/vbscript/regexp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>

#include <utility>

// The element's inner edit box, construction, members and stored
// properties. Formatting, layout and drawing live in stextbox_layout.cpp, keys,
// mouse and focus in stextbox_input.cpp.

namespace tq {

// ---- the inner edit box ----------------------------------------------------

TextBoxEdit::TextBoxEdit(STextBox *owner) : QPlainTextEdit(owner), owner_(owner) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document()->setDocumentMargin(0);
  viewport()->setCursor(Qt::IBeamCursor);
  setMouseTracking(true);
  setTabChangesFocus(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  // The paste keys reach the element first (its KeyDown, the masked box's
  // refusal); the element pastes through the guarded routine itself.
  setProperty(kOwnPasteProperty, true);
}

void TextBoxEdit::setFormattingTop(int top, int bottom) {
  setViewportMargins(0, top, 0, bottom);
}

void TextBoxEdit::setWrapModeFor(const QString &text) {
  const QTextOption::WrapMode mode = wrapModeFor(text);
  if (wordWrapMode() != mode)
    setWordWrapMode(mode);
}

void TextBoxEdit::setWrappedText(const QString &text) {
  // The box relayouts its whole text when the mode changes: break anywhere
  // before a long run comes in, and go back to words only once it is gone.
  const QTextOption::WrapMode mode = wrapModeFor(text);
  if (mode == QTextOption::WrapAnywhere && wordWrapMode() != mode)
    setWordWrapMode(mode);
  setPlainText(text);
  if (wordWrapMode() != mode)
    setWordWrapMode(mode);
}

void TextBoxEdit::keyPressEvent(QKeyEvent *event) {
  owner_->editKeyPress(event);
}

void TextBoxEdit::focusInEvent(QFocusEvent *event) {
  QPlainTextEdit::focusInEvent(event);
  owner_->editFocusIn();
}

void TextBoxEdit::focusOutEvent(QFocusEvent *event) {
  QPlainTextEdit::focusOutEvent(event);
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return; // the window lost the activation; the element keeps the focus
  owner_->editFocusOut(QApplication::focusWidget());
}

bool TextBoxEdit::focusNextPrevChild(bool next) {
  // Shift+Tab would land on the element itself, which hands the focus
  // straight back: step over it instead.
  if (!next && owner_->leaveBackwards())
    return true;
  return QPlainTextEdit::focusNextPrevChild(next);
}

void TextBoxEdit::mousePressEvent(QMouseEvent *event) {
  QPlainTextEdit::mousePressEvent(event);
  owner_->raiseMouseEvent(STextBox::MouseKind::Down, event);
}
void TextBoxEdit::mouseMoveEvent(QMouseEvent *event) {
  QPlainTextEdit::mouseMoveEvent(event);
  owner_->raiseMouseEvent(STextBox::MouseKind::Move, event);
  owner_->maybeStartHover();
}
void TextBoxEdit::mouseReleaseEvent(QMouseEvent *event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  owner_->raiseMouseEvent(STextBox::MouseKind::Up, event);
}

// ---- the element ------------------------------------------------------------

// An input method learns nothing from a password and offers no words for it.
constexpr Qt::InputMethodHints kMaskedHints =
    Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;

STextBox::STextBox(QWidget *parent)
    : Element(parent), timerRefresh_(
                           this, 100,
                           [this] {
                             if (text1_)
                               text1_->viewport()->update();
                             else
                               update(boxRect_);
                           },
                           true) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAcceptDrops(true); // for the box while it is not built

  // The edit box is built when the field is first edited (buildEditBox), the
  // spin buttons and the save button when first shown: a form holds hundreds
  // of fields and the clerk edits a few of them.

  setFont(containerFont());
  setBoxFont(font());
  baseFontSize_ = boxFont().pointSizeF();
}

STextBox::~STextBox() = default;

TextBoxEdit *STextBox::buildEditBox() {
  if (text1_)
    return text1_;
  auto *box = new TextBoxEdit(this);
  // Below the element's own parts, and next after the element in the focus
  // chain, as if it had been built with the element.
  box->lower();
  if (!(focusPolicy() & Qt::TabFocus))
    box->setFocusPolicy(Qt::ClickFocus);
  QWidget::setTabOrder(this, box);
  box->setFont(boxFont_);
  QTextOption opt = box->document()->defaultTextOption();
  opt.setAlignment(boxAlign_);
  box->document()->setDefaultTextOption(opt);
  box->setEnabled(boxEnabled_);
  box->setReadOnly(boxReadOnly_);
  if (boxBase_ || boxFore_)
    box->setPalette(boxPalette());
  box->setGeometry(boxRect_);
  box->setFormattingTop(formattingTop_, 0);
  if (!boxText_.isEmpty())
    box->setWrappedText(boxText_);
  boxText_.clear();
  idleText_.reset();
  connect(box->document(), &QTextDocument::contentsChange, this, [this](int pos, int removed, int added) {
    if (!updatingText_)
      boxEdit_ = std::array<int, 3>{pos, removed, added};
  });
  connect(box, &QPlainTextEdit::textChanged, this, [this] {
    if (updatingText_)
      return;
    if (masked() && !showingTip_)
      keepMask(); // the box changed its text by itself
    else
      textChanged();
  });
  if (masked())
    box->setInputMethodHints(kMaskedHints);
  text1_ = box;
  if (boxShown_)
    box->show();
  if (testAttribute(Qt::WA_SetCursor))
    unsetCursor(); // the box shows its own
  setAcceptDrops(false);
  return box;
}

QString STextBox::boxText() const {
  return text1_ ? text1_->toPlainText() : boxText_;
}

void STextBox::setBoxText(const QString &text) {
  if (text1_) {
    text1_->setWrappedText(text);
    return;
  }
  boxText_ = text;
  update(boxRect_);
}

QFont STextBox::boxFont() const {
  return text1_ ? text1_->font() : boxFont_.resolve(font());
}

void STextBox::setBoxFont(const QFont &f) {
  boxFont_ = f;
  if (text1_)
    text1_->setFont(f);
  else
    update(boxRect_);
}

void STextBox::setBoxGeometry(const QRect &r) {
  boxRect_ = r;
  if (text1_)
    text1_->setGeometry(r);
}

void STextBox::setBoxShown(bool shown) {
  boxShown_ = shown;
  if (text1_)
    text1_->setVisible(shown);
}

QPalette STextBox::boxPalette() const {
  QPalette pal = text1_ ? text1_->palette() : palette();
  if (boxBase_) {
    pal.setColor(QPalette::Base, *boxBase_);
    pal.setColor(QPalette::Window, *boxBase_);
  }
  if (boxFore_)
    pal.setColor(QPalette::Text, *boxFore_);
  return pal;
}

void STextBox::buildSpin() {
  if (spin_)
    return;
  // A click on a part of the element gives the element the focus, which
  // hands it on to the box: the box is there at once.
  buildEditBox();
  spin_ = new QWidget(this);
  spinUp_ = new QToolButton(spin_);
  spinDown_ = new QToolButton(spin_);
  spinUp_->setArrowType(Qt::UpArrow);
  spinDown_->setArrowType(Qt::DownArrow);
  for (QToolButton *b : {spinUp_, spinDown_}) {
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(spinUp_, &QToolButton::clicked, this, [this] { spin(1); });
  connect(spinDown_, &QToolButton::clicked, this, [this] { spin(-1); });
  spin_->hide();
}

void STextBox::buildSavePic() {
  if (savePic_)
    return;
  buildEditBox();
  savePic_ = new QLabel(this);
  savePic_->setAlignment(Qt::AlignCenter);
  savePic_->setToolTip(QStringLiteral("手动保存"));
  savePic_->installEventFilter(this);
  savePic_->setMouseTracking(true);
  savePic_->hide();
}

// ---- properties ----

QString STextBox::Text() const {
  if (showingTip_)
    return QString();
  if (masked())
    return maskedText_;
  return unshownText_ ? *unshownText_ : boxText();
}

void STextBox::setText(const QString &v) {
  updatingText_ = true;
  showingTip_ = false;
  const QString shown = masked() ? maskFor(v) : v;
  if (masked())
    maskedText_ = v;
  if (!isVisible() && !focused_) {
    // A field out of sight (a form being built, a continuous run's fields)
    // may be given many texts: it is wrapped for the one it shows.
    unshownText_ = shown;
  } else if (!shown.isEmpty() || !boxText().isEmpty() || (text1_ && text1_->hasFocus()) || unshownText_) {
    // An empty box no one is in stays as it is.
    showNow(shown);
  }
  updatingText_ = false;
  textChanged();
}

// Taken by value: the text may be the kept one this function forgets.
void STextBox::showNow(QString text) {
  unshownText_.reset();
  setBoxText(text);
}

void STextBox::showUnshownText() {
  if (!unshownText_)
    return;
  updatingText_ = true;
  if (unshownText_->isEmpty() && boxText().isEmpty())
    unshownText_.reset(); // nothing to put in
  else
    showNow(*unshownText_);
  updatingText_ = false;
  layOutText();
}

TextBoxEdit *STextBox::editBox() const {
  auto *self = const_cast<STextBox *>(this);
  self->showUnshownText();
  return self->buildEditBox();
}

int STextBox::formattingTop() const {
  const_cast<STextBox *>(this)->showUnshownText();
  return formattingTop_;
}

void STextBox::setValue(const QString &v) {
  value_ = v;
  markChanged("Value");
  FormatValue();
  // A value set while the field is being edited (by a formula or a script)
  // shows as editing shows values, raw: the formatted text ("98765" for
  // 98765.43) would otherwise be taken as the value when the field is left.
  // It is the field's new entry: leaving without typing keeps it (a 0 shown
  // as an empty box stays 0), whatever the field held when it was entered.
  if (focused_ && !committing_ && Status() == 1) {
    showEntry();
  }
}
void STextBox::setProFix(const QString &v) {
  proFix_ = v;
  markChanged("ProFix");
}
void STextBox::setFormatStr(const QString &v) {
  formatStr_ = v;
  markChanged("FormatStr");
  if ((formatType_ == 0 || formatType_ == 10) && !v.isEmpty())
    setMaxLength(int(v.size()));
}
void STextBox::setDataVail(const QString &v) {
  dataVail_ = v;
  markChanged("DataVail");
}
void STextBox::setFormatType(int v) {
  formatType_ = v;
  markChanged("FormatType");
}
void STextBox::setZeroStyle(bool v) {
  zeroStyle_ = v;
  markChanged("ZeroStyle");
}
void STextBox::setEditStyle(int v) {
  editStyle_ = v;
  markChanged("EditStyle");
}
void STextBox::setAlignHorizontal(int v) {
  alignHorizontal_ = v;
  boxAlign_ = v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  if (text1_) {
    QTextOption opt = text1_->document()->defaultTextOption();
    opt.setAlignment(boxAlign_);
    text1_->document()->setDefaultTextOption(opt);
  } else {
    update(boxRect_);
  }
  markChanged("AlignHorizontal");
}
void STextBox::setAlignVertical(int v) {
  alignVertical_ = v;
  markChanged("AlignVertical");
}
void STextBox::setTextStyle(int v) {
  textStyle_ = v;
  markChanged("TextStyle");
}
void STextBox::setEnabledProp(bool v) {
  setElementEnabled(v);
  boxEnabled_ = v;
  // A field that takes no input is no Tab stop; enabled again, it is one
  // unless its host took it out of the Tab order meanwhile.
  if (!v && (focusPolicy() & Qt::TabFocus)) {
    setFocusPolicy(Qt::FocusPolicy(focusPolicy() & ~Qt::TabFocus));
    tabStopDropped_ = true;
  } else if (v && std::exchange(tabStopDropped_, false)) {
    if (TabStop())
      setFocusPolicy(Qt::FocusPolicy(focusPolicy() | Qt::TabFocus));
  }
  if (text1_)
    text1_->setEnabled(v);
  else
    update(boxRect_);
  if (!v)
    stopHoverWatch(); // a field that takes no input shows no hover frame
}
void STextBox::setReadOnlyProp(bool v) {
  setReadOnly(v);
  boxReadOnly_ = v;
  if (text1_)
    text1_->setReadOnly(v);
  if (v)
    stopHoverWatch();
}
void STextBox::setPasswordChar(const QString &v) {
  const QString real = Text();
  // The first character, whole when it is a pair of halves.
  passwordChar_ = v.left(v.size() > 1 && v.at(0).isHighSurrogate() && v.at(1).isLowSurrogate() ? 2 : 1);
  markChanged("PasswordChar");
  if (text1_)
    text1_->setInputMethodHints(masked() ? kMaskedHints : Qt::ImhNone);
  if (showingTip_)
    return;
  // Only the way the text shows changes: no text-change handling, no Change.
  updatingText_ = true;
  maskedText_ = masked() ? real : QString();
  const QString shown = masked() ? maskFor(real) : real;
  showNow(shown);
  updatingText_ = false;
}
void STextBox::setFocusColor(int v) {
  focusColor_ = v;
  markChanged("FocusColor");
}
void STextBox::setMaxLength(int v) {
  maxLength_ = v;
  markChanged("MaxLength");
}
void STextBox::setTipText(const QString &v) {
  tipText_ = v;
  markChanged("TipText");
}
void STextBox::setSaveImage(int v) {
  saveImage_ = v;
  markChanged("SaveImage");
  layOut();
}
void STextBox::setSpinButton(bool v) {
  spinButton_ = v;
  markChanged("SpinButton");
}
void STextBox::setNumDecimal(int v) {
  numDecimal_ = v;
  markChanged("NumDecimal");
  FormatValue();
}
void STextBox::setThousands(bool v) {
  thousands_ = v;
  markChanged("Thousands");
  FormatValue();
}

void STextBox::setElementFont(const QFont &f) {
  Element::setElementFont(f);
  setBoxFont(f);
  baseFontSize_ = f.pointSizeF();
}

bool STextBox::bTest(const QString &s, const QString &P) const {
  vbscript::RegExp re(P, /*ignoreCase=*/false);
  if (!re.isValid())
    return false;
  return re.test(s);
}

QString STextBox::NumToHundred(double s) const {
  return tq::NumToHundred(s);
}

QList<Element::PersistedProperty> STextBox::persistedProperties() const {
  return {
      {QStringLiteral("BackColor"), 0xFFFFFF},
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("ReadOnly"), false},
      {QStringLiteral("Required"), false},
      {QStringLiteral("Text"), QString()},
      {QStringLiteral("Value"), QString()},
      {QStringLiteral("AlignHorizontal"), 0},
      {QStringLiteral("AlignVertical"), 2},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("ProFix"), QString()},
      {QStringLiteral("FormatStr"), QStringLiteral("#,##0.00")},
      {QStringLiteral("DataVail"), QString()},
      {QStringLiteral("FormatType"), 0},
      {QStringLiteral("TextStyle"), 0},
      {QStringLiteral("ZeroStyle"), true},
      {QStringLiteral("EditStyle"), 0},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("PasswordChar"), QString()},
      {QStringLiteral("FocusColor"), 0xFFFFFF},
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
      {QStringLiteral("SpinButton"), false},
      {QStringLiteral("NumDecimal"), 2},
      {QStringLiteral("Thousands"), true},
  };
}

void STextBox::readStoredProperty(const QString &name, const QVariant &value) {
  // The stored Text goes into the box unchanged and Value is kept without
  // formatting, so the field shows its stored text.
  if (name == QLatin1String("Value"))
    value_ = value.toString();
  else if (name == QLatin1String("Text"))
    setText(value.toString());
  else if (name == QLatin1String("NumDecimal"))
    numDecimal_ = value.toInt();
  else if (name == QLatin1String("Thousands"))
    thousands_ = value.toBool();
  else if (name == QLatin1String("SaveImage"))
    saveImage_ = value.toInt();
  else if (name == QLatin1String("Enabled"))
    setEnabledProp(value.toBool());
  else if (name == QLatin1String("ReadOnly"))
    setReadOnlyProp(value.toBool());
  else
    Element::readStoredProperty(name, value);
}

TQ_REGISTER_ELEMENT(STextBox)

} // namespace tq
