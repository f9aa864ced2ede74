#include "elements/text/stextbox.h"

#include "elements/element_registry.h"
#include "elements/text/text_layout.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/guarded_paste.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"
#include "platform/vbscript/regexp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>

namespace tq {

namespace {
constexpr int kB = Element::kTwipsPerPixel; // twips per pixel
constexpr int kSpinWidth = 240;             // twips

QColor winColor(int v) {
  return fromWinColor(std::int64_t(v));
}

// The manual-save icon (16 x 16) and the auto-save mark (8 x 8): our own
// small pictures of a floppy disk and a green corner dot.
QPixmap saveIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x1F, 0x4E, 0x8C));
  p.setBrush(QColor(0x4A, 0x7E, 0xC2));
  p.drawRect(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 7, 5);
  p.fillRect(4, 9, 7, 5, QColor(0xE8, 0xEE, 0xF6));
  return pm;
}
QPixmap autoSaveMark() {
  QPixmap pm(8, 8);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0xA0, 0x43));
  p.drawEllipse(0, 0, 7, 7);
  return pm;
}

// The shortest decimal form of a number: 13.5, 10, -0.25.
QString shortestDecimal(double v) {
  QString s = QString::number(v, 'f', 10);
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0')))
      s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
      s.chop(1);
  }
  if (s == QLatin1String("-0"))
    s = QStringLiteral("0");
  return s;
}

bool isWithin(const QWidget *w, const QWidget *ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor)
      return true;
  return false;
}

} // namespace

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

STextBox::STextBox(QWidget *parent) : Element(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  text1_ = new TextBoxEdit(this);
  text1_->hide();
  connect(text1_, &QPlainTextEdit::textChanged, this, [this] {
    if (!updatingText_)
      textChanged();
  });

  // The spin buttons and the save button are built when first shown: most
  // fields have neither, and a form holds hundreds of fields.

  timerRefresh_.setInterval(100);
  timerRefresh_.setSingleShot(true);
  connect(&timerRefresh_, &QTimer::timeout, this, [this] { text1_->viewport()->update(); });

  setFont(containerFont());
  text1_->setFont(font());
  baseFontSize_ = text1_->font().pointSizeF();
}

void STextBox::buildSpin() {
  if (spin_)
    return;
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
  savePic_ = new QLabel(this);
  savePic_->setAlignment(Qt::AlignCenter);
  savePic_->setToolTip(QStringLiteral("手动保存"));
  savePic_->installEventFilter(this);
  savePic_->setMouseTracking(true);
  savePic_->hide();
}

// ---- properties ----

QString STextBox::Text() const {
  if (text1_->showingTip)
    return QString();
  if (!passwordChar_.isEmpty())
    return maskedText_;
  return unshownText_ ? *unshownText_ : text1_->toPlainText();
}

void STextBox::setText(const QString &v) {
  updatingText_ = true;
  text1_->showingTip = false;
  const QString shown = passwordChar_.isEmpty() ? v : QString(v.size(), passwordChar_.at(0));
  if (!passwordChar_.isEmpty())
    maskedText_ = v;
  if (!isVisible() && !focused_) {
    // A field out of sight (a form being built, a continuous run's fields)
    // may be given many texts: it is wrapped for the one it shows.
    unshownText_ = shown;
  } else if (!shown.isEmpty() || !text1_->document()->isEmpty() || text1_->hasFocus() || unshownText_) {
    // An empty box no one is in stays as it is.
    showNow(shown);
  }
  updatingText_ = false;
  textChanged();
}

// Taken by value: the text may be the kept one this function forgets.
void STextBox::showNow(QString text) {
  unshownText_.reset();
  text1_->setWrappedText(text);
}

void STextBox::showUnshownText() {
  if (!unshownText_)
    return;
  updatingText_ = true;
  if (unshownText_->isEmpty() && text1_->document()->isEmpty())
    unshownText_.reset(); // nothing to put in
  else
    showNow(*unshownText_);
  updatingText_ = false;
  layOutText();
}

TextBoxEdit *STextBox::editBox() const {
  const_cast<STextBox *>(this)->showUnshownText();
  return text1_;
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
  if (focused_ && !committing_ && Status() == 1)
    setText(value_ == QLatin1String("0") && zeroStyle_ ? QString() : value_);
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
  Qt::Alignment a = v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  QTextOption opt = text1_->document()->defaultTextOption();
  opt.setAlignment(a);
  text1_->document()->setDefaultTextOption(opt);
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
  text1_->setEnabled(v);
  if (!v)
    stopHoverWatch(); // a field that takes no input shows no hover frame
}
void STextBox::setReadOnlyProp(bool v) {
  setReadOnly(v);
  text1_->setReadOnly(v);
  if (v)
    stopHoverWatch();
}
void STextBox::setPasswordChar(const QString &v) {
  const QString real = Text();
  passwordChar_ = v.left(1);
  markChanged("PasswordChar");
  if (text1_->showingTip)
    return;
  // Only the way the text shows changes: no text-change handling, no Change.
  updatingText_ = true;
  maskedText_ = passwordChar_.isEmpty() ? QString() : real;
  const QString shown = passwordChar_.isEmpty() ? real : QString(real.size(), passwordChar_.at(0));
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
  text1_->setFont(f);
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

// ---- formatting ----

void STextBox::FormatValue() {
  if (!tipText_.isEmpty())
    setEditColors(-1, ForeColor());
  FormatInput in;
  in.Value = value_;
  in.FormatType = formatType_;
  in.FormatStr = formatStr_;
  in.ProFix = proFix_;
  in.ZeroStyle = zeroStyle_;
  in.NumDecimal = numDecimal_;
  in.Thousands = thousands_;
  const FormatResult r = tq::FormatValue(in, FormatRules::TextField);
  switch (r.outcome) {
  case FormatResult::Outcome::Text:
    setText(r.text);
    return; // setText ran the text-change handling
  case FormatResult::Outcome::Unchanged:
    textChanged();
    return;
  case FormatResult::Outcome::Refused:
    UiService::instance().messageBox(r.message, MsgButtons::Ok, r.icon);
    // The field takes the focus back with the refused text, to correct it.
    if (Status() == 1 && text1_->isVisible() && text1_->isEnabled())
      text1_->setFocus(Qt::OtherFocusReason);
    return;
  }
}

int STextBox::lineCount(const QFont &font, int limit) const {
  const int w = text1_->viewport()->width() > 0 ? text1_->width() : 0;
  return countWrappedLines(text1_->toPlainText(), font, w, limit);
}

void STextBox::fitFont() {
  if (baseFontSize_ <= 0 || (textStyle_ != 1 && textStyle_ != 2))
    return;
  QFont f = text1_->font();
  const int boxH = text1_->height();
  for (double size = baseFontSize_; size >= 1.0 - 1e-9; size -= 0.25) {
    f.setPointSizeF(size);
    const int h = cellHeight(f);
    // Counting stops as soon as the answer is known.
    const int limit = textStyle_ == 1 ? 2 : (h > 0 ? boxH / h + 1 : 1);
    const int n = countWrappedLines(text1_->toPlainText(), f, text1_->width(), limit);
    const bool fits = textStyle_ == 1 ? n <= 1 : n * h <= boxH;
    if (fits)
      break;
  }
  if (f != text1_->font())
    text1_->setFont(f);
}

void STextBox::placeVertically() {
  const int b = BorderStyle() == 1 ? 1 : 0;
  const int boxH = text1_->height() * kB; // twips
  const int h = cellHeight(text1_->font()) * kB;
  // Beyond the lines that fit plus two the placement no longer changes.
  const int n = qMax(1, lineCount(text1_->font(), (h > 0 ? boxH / h : 0) + 2));
  int top = formattingTop_;
  switch (alignVertical_) {
  case 0:
    top = (30 * b) / kB;
    break;
  case 1:
    top = (boxH - h * n) / kB;
    break;
  case 2:
    top = int(std::lround((boxH - h * n) / 30.0));
    break;
  default:
    break;
  }
  if (top < 0) {
    const int k = h > 0 ? boxH / h : 0;
    top = int(std::lround((boxH - k * h) / 30.0));
  }
  formattingTop_ = top;
  text1_->setFormattingTop(top, 0);
}

void STextBox::textChanged() {
  if (inTextChange_)
    return;
  inTextChange_ = true;
  if (!unshownText_)
    layOutText();
  markChanged("Text");
  timerRefresh_.start();
  inTextChange_ = false;
  raiseEvent(&STextBox::Change, "Change");
}

void STextBox::layOutText() {
  text1_->setWrapModeFor(text1_->toPlainText()); // typing may make or end a long run
  fitFont();
  placeVertically();
}

// ---- layout and drawing ----

void STextBox::showEvent(QShowEvent *event) {
  Element::showEvent(event);
  showUnshownText();
}

void STextBox::layOut() {
  const int W = width() * kB, H = height() * kB;
  if (W < 60 || H < 60)
    return;
  if (spin_)
    spin_->hide();
  const int b = BorderStyle() == 1 ? 1 : 0;
  if (Enabled())
    setEditColors(BackColor(), ForeColor());
  int tw = W - 60 * b;
  const int th = H - 60 * b;
  text1_->setGeometry((30 * b) / kB, (30 * b) / kB, tw / kB, th / kB);
  if (spinButton_) {
    buildSpin();
    const int left = W - kSpinWidth - 30 * b;
    spin_->setGeometry(left / kB, (30 * b) / kB, kSpinWidth / kB, (H - 30 - 30 * b) / kB);
    const int sh = spin_->height();
    spinUp_->setGeometry(0, 0, spin_->width(), sh / 2);
    spinDown_->setGeometry(0, sh / 2, spin_->width(), sh - sh / 2);
    spin_->setEnabled(Status() == 1 && Enabled());
    spin_->show();
    tw = W - 60 * b - kSpinWidth;
    text1_->resize(tw / kB, th / kB);
  }
  switch (saveImage_) {
  case 1:
    buildSavePic();
    savePic_->setPixmap(saveIcon());
    savePic_->setToolTip(QStringLiteral("手动保存"));
    savePic_->setCursor(Status() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    text1_->resize((W - 60 * b - kSpinWidth) / kB, th / kB);
    savePic_->setGeometry((W - kSpinWidth - 30 * b) / kB, ((H - 300) / 2 + 30 * b) / kB, kSpinWidth / kB,
                          kSpinWidth / kB);
    savePic_->show();
    savePic_->raise();
    break;
  case 2:
    buildSavePic();
    savePic_->setPixmap(autoSaveMark());
    savePic_->setToolTip(QStringLiteral("自动保存"));
    savePic_->unsetCursor();
    savePic_->setGeometry((W - 120 - 30 * b) / kB, (30 * b) / kB, 108 / kB, 108 / kB);
    savePic_->show();
    savePic_->raise();
    break;
  default:
    if (savePic_)
      savePic_->hide();
    break;
  }
  update();
  if (Status() != 1) {
    text1_->hide();
    return;
  }
  text1_->show();
  if (!tipText_.isEmpty()) {
    updatingText_ = true;
    showNow(tipText_);
    text1_->showingTip = true;
    updatingText_ = false;
    setEditColors(-1, kTipColor);
  }
  textChanged();
}

void STextBox::setEditColors(int back, int fore) {
  QPalette pal = text1_->palette();
  if (back != -1) {
    pal.setColor(QPalette::Base, winColor(back));
    pal.setColor(QPalette::Window, winColor(back));
  }
  pal.setColor(QPalette::Text, winColor(fore));
  // Laid out again in the same colours, the box keeps the palette it has.
  if (text1_->testAttribute(Qt::WA_SetPalette) && pal == text1_->palette())
    return;
  text1_->setPalette(pal);
}

void STextBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), winColor(BackColor()));
  const bool b = BorderStyle() == 1;
  if (Enabled()) {
    if (b && focusColor_ == 0xFFFFFF) {
      p.setPen(winColor(kRestRingColor));
      p.drawRect(0, 0, w - 1, h - 1);
    }
    if (b) {
      p.setPen(winColor(BorderColor()));
      p.drawRect(1, 1, w - 3, h - 3);
    }
  } else if (b) {
    p.setPen(winColor(kDisabledBorder));
    p.drawRect(1, 1, w - 3, h - 3);
  }
  if (Enabled() && b && focusColor_ == 0xFFFFFF)
    paintHoverRing(p);
}

// ---- input ----

bool STextBox::canTakeInput() const {
  return Status() == 1 && Enabled() && !ReadOnly();
}

void STextBox::maybeStartHover() {
  if (canTakeInput())
    startHoverWatch();
  else
    stopHoverWatch();
}

void STextBox::mousePressEvent(QMouseEvent *event) {
  Element::mousePressEvent(event);
  raiseEvent(&STextBox::Click, "Click");
}

void STextBox::mouseMoveEvent(QMouseEvent *event) {
  Element::mouseMoveEvent(event);
  maybeStartHover();
}

QString STextBox::keystrokePattern() const {
  switch (formatType_) {
  case 0:
  case 10:
  case 12:
    return dataVail_;
  case 1:
  case 2:
  case 3:
  case 4:
  case 5:
  case 9:
    return QStringLiteral("^[-]?\\d+(?:\\.\\d{0,2})?$");
  case 11: {
    QString p =
        QStringLiteral("^[-]?\\d+(?:\\.\\d{0,") + QString::number(numDecimal_) + QStringLiteral("})?$");
    p.remove(QStringLiteral("(?:\\.\\d{0,0})?"));
    return p;
  }
  default:
    return QString();
  }
}

bool STextBox::acceptsKey(QChar c, const QString &text, int selStart, int selLength) const {
  if (textStyle_ != 0 && c == QChar(13))
    return false;
  const QString pattern = keystrokePattern();
  if (pattern.isEmpty())
    return true;
  if (c == QChar(8))
    return true;
  if (!vbscript::RegExp(pattern).isValid())
    return true; // a pattern that does not compile filters nothing
  // The typed character replaces the selection.
  const QString candidate = text.left(selStart) + c + text.mid(selStart + selLength);
  return bTest(candidate, pattern);
}

void STextBox::editKeyPress(QKeyEvent *event) {
  const short pressed = keyCode(event);
  short code = pressed;
  short shift = shiftCode(event->modifiers());
  raiseEvent(&STextBox::KeyDown, "KeyDown", code, shift);
  // Keys without a code of their own (< & ( and the like) start at 0; only
  // a handler that clears a code swallows the key.
  if (pressed != 0 && code == 0)
    return;
  if (event->matches(QKeySequence::Paste)) {
    // A masked box is edited by typing only.
    if (passwordChar_.isEmpty())
      pasteAsTyped(text1_);
    return;
  }
  QString typed = event->text();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    typed = QString(QChar(13));
  else if (event->key() == Qt::Key_Backspace)
    typed = QString(QChar(8));
  if (!typed.isEmpty() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab &&
      event->key() != Qt::Key_Delete && event->key() != Qt::Key_Escape) {
    QTextCursor cur = text1_->textCursor();
    const int start = cur.selectionStart();
    const int len = cur.selectionEnd() - cur.selectionStart();
    const QString current = Text();
    if (!acceptsKey(typed.at(0), current, start, len))
      return;
    if (typed.at(0) != QChar(8) && typed.at(0) != QChar(13) && maxLength_ > 0 &&
        current.size() - len + 1 > maxLength_)
      return;
    if (!passwordChar_.isEmpty()) {
      QString real = maskedText_;
      int caret = start;
      if (typed.at(0) == QChar(8)) {
        if (len > 0)
          real.remove(start, len);
        else if (start > 0)
          real.remove(--caret, 1);
      } else if (typed.at(0) != QChar(13)) {
        real = real.left(start) + typed.at(0) + real.mid(start + len);
        ++caret;
      }
      setText(real);
      QTextCursor c2 = text1_->textCursor();
      c2.setPosition(qBound(0, caret, int(real.size())));
      text1_->setTextCursor(c2);
      return;
    }
    if (typed.at(0) == QChar(13)) {
      text1_->insertPlainText(QStringLiteral("\n"));
      return;
    }
  }
  if (!passwordChar_.isEmpty() && (event->key() == Qt::Key_Delete || event->matches(QKeySequence::Cut) ||
                                   event->matches(QKeySequence::Copy)))
    return; // a masked box is edited by typing only
  text1_->baseKeyPress(event);
}

void STextBox::raiseFocusMouse() {
  short button = 1, shift = 0;
  float x = 1, y = 1;
  raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
  maybeStartHover();
  raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
}

void STextBox::focusInEvent(QFocusEvent *event) {
  Element::focusInEvent(event);
  if (Status() != 1 || !Enabled())
    return;
  if (focused_) {
    // A click on the border, the save button or the spin control while the
    // text is edited: the edit goes on in the box.
    if (text1_->isVisible())
      text1_->setFocus(Qt::OtherFocusReason);
    return;
  }
  raiseFocusMouse();
  raiseEvent(&STextBox::CtlGotFocus, "CtlGotFocus");
  if (text1_->isVisible())
    text1_->setFocus(Qt::OtherFocusReason);
}

void STextBox::editFocusIn() {
  if (!Enabled() || Status() == 0 || ReadOnly())
    return;
  if (focused_) {
    setEditColors(focusColor_, ForeColor()); // back from the element's own parts
    return;
  }
  if (!tipText_.isEmpty())
    setEditColors(-1, ForeColor());
  setEditColors(focusColor_, ForeColor());
  raiseFocusMouse();
  setText(value_ == QLatin1String("0") && zeroStyle_ ? QString() : value_);
  QTextCursor c = text1_->textCursor();
  c.movePosition(QTextCursor::End);
  text1_->setTextCursor(c);
  focused_ = true;
  raiseEvent(&STextBox::CtlGotFocus, "CtlGotFocus");
}

void STextBox::editFocusOut(QWidget *newFocus) {
  if (!tipText_.isEmpty() && text1_->showingTip)
    setValue(QString());
  setEditColors(BackColor(), ForeColor());
  if (!isWithin(newFocus, this))
    leaveElement();
}

void STextBox::focusOutEvent(QFocusEvent *event) {
  Element::focusOutEvent(event);
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  // The element held the focus for a moment during an edit (a click on its
  // border) and the focus now goes elsewhere.
  if (focused_ && !isWithin(QApplication::focusWidget(), this))
    leaveElement();
}

bool STextBox::leaveBackwards() {
  QWidget *w = this;
  for (w = w->previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
    if (isWithin(w, this) || w->window() != window())
      continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
      w->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

void STextBox::leaveElement() {
  if (Status() == 1 && (focused_ || !ReadOnly())) {
    committing_ = true;
    setValue(Text());
    committing_ = false;
  }
  focused_ = false;
  update();
  raiseEvent(&STextBox::CtlLostFocus, "CtlLostFocus");
}

void STextBox::spin(int delta) {
  // While the text is edited the step starts from what the box holds.
  const std::optional<double> v = numericValue(focused_ ? Text() : value_);
  if (!v)
    return;
  setValue(shortestDecimal(*v + delta));
  setText(value_);
}

bool STextBox::eventFilter(QObject *watched, QEvent *event) {
  if (savePic_ && watched == savePic_) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      raiseMouseEvent(MouseKind::Down, static_cast<QMouseEvent *>(event));
      return true;
    case QEvent::MouseMove:
      raiseMouseEvent(MouseKind::Move, static_cast<QMouseEvent *>(event));
      return true;
    case QEvent::MouseButtonRelease:
      raiseMouseEvent(MouseKind::Up, static_cast<QMouseEvent *>(event));
      if (saveImage_ == 1)
        saveClicked();
      return true;
    default:
      break;
    }
  }
  return Element::eventFilter(watched, event);
}

void STextBox::saveClicked() {
  if (Status() != 1)
    return;
  if (value_ != Text()) {
    setValue(Text());
    raiseEvent(&STextBox::Change, "Change");
  }
  raiseEvent(&STextBox::SaveClick, "SaveClick");
}

TQ_REGISTER_ELEMENT(STextBox)

} // namespace tq
