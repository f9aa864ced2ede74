#include "elements/text/stextbox.h"

#include "elements/text/text_layout.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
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

} // namespace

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
  entryRefused_ = r.outcome == FormatResult::Outcome::Refused && clerkEntry_;
  if (r.outcome == FormatResult::Outcome::Refused && !clerkEntry_) {
    // A value the clerk did not type (a stored text, a preset, a script's)
    // is shown as it stands; only typing is told off.
    setText(value_);
    return;
  }
  switch (r.outcome) {
  case FormatResult::Outcome::Text:
    setText(r.text);
    showTipWhenEmpty();
    return; // setText ran the text-change handling
  case FormatResult::Outcome::Unchanged:
    textChanged();
    return;
  case FormatResult::Outcome::Refused:
    UiService::instance().messageBox(r.message, MsgButtons::Ok, r.icon);
    // The field takes the focus back with the refused text, to correct it.
    if (Status() == 1 && boxShown_ && isVisible() && boxEnabled_ && isEnabled())
      buildEditBox()->setFocus(Qt::OtherFocusReason);
    return;
  }
}

int STextBox::lineCount(const QFont &font, int limit) const {
  const int w = !text1_ || text1_->viewport()->width() > 0 ? boxRect_.width() : 0;
  return countWrappedLines(boxText(), font, w, limit);
}

void STextBox::fitFont() {
  if (baseFontSize_ <= 0 || (textStyle_ != 1 && textStyle_ != 2))
    return;
  const QFont current = boxFont();
  QFont f = current;
  const QString text = boxText();
  const int boxH = boxRect_.height();
  for (double size = baseFontSize_; size >= 1.0 - 1e-9; size -= 0.25) {
    f.setPointSizeF(size);
    const int h = cellHeight(f);
    // Counting stops as soon as the answer is known.
    const int limit = textStyle_ == 1 ? 2 : (h > 0 ? boxH / h + 1 : 1);
    const int n = countWrappedLines(text, f, boxRect_.width(), limit);
    const bool fits = textStyle_ == 1 ? n <= 1 : n * h <= boxH;
    if (fits)
      break;
  }
  if (f != current)
    setBoxFont(f);
}

void STextBox::placeVertically() {
  const int b = BorderStyle() == 1 ? 1 : 0;
  const int boxH = boxRect_.height() * kB; // twips
  const QFont font = boxFont();
  const int h = cellHeight(font) * kB;
  // Beyond the lines that fit plus two the placement no longer changes.
  const int n = qMax(1, lineCount(font, (h > 0 ? boxH / h : 0) + 2));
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
  if (text1_)
    text1_->setFormattingTop(top, 0);
  else
    update(boxRect_);
}

void STextBox::textChanged() {
  if (inTextChange_)
    return;
  inTextChange_ = true;
  if (!unshownText_)
    layOutText();
  markChanged("Text");
  // A field out of sight has nothing to repaint (a run sets its texts for
  // every record); being shown paints it whole.
  if (isVisible())
    timerRefresh_.start();
  inTextChange_ = false;
  raiseEvent(&STextBox::Change, "Change");
}

void STextBox::layOutText() {
  if (text1_)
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
  QRect box((30 * b) / kB, (30 * b) / kB, tw / kB, th / kB);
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
    box.setSize(QSize(tw / kB, th / kB));
  }
  switch (saveImage_) {
  case 1:
    buildSavePic();
    savePic_->setPixmap(saveIcon());
    savePic_->setToolTip(QStringLiteral("手动保存"));
    savePic_->setCursor(Status() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    box.setSize(QSize((W - 60 * b - kSpinWidth) / kB, th / kB));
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
  setBoxGeometry(box);
  update();
  if (Status() != 1) {
    setBoxShown(false);
    return;
  }
  setBoxShown(true);
  // The prompt stands in for an empty text only: a stored or preset value
  // stays in view when the field is laid out after it was given.
  if (const QString shown = Text(); !tipText_.isEmpty() && (shown.isEmpty() || shown == tipText_))
    showTip();
  textChanged();
}

void STextBox::showTipWhenEmpty() {
  if (tipText_.isEmpty() || showingTip_ || focused_ || Status() != 1 || !boxShown_ || !Text().isEmpty())
    return;
  showTip();
  layOutText();
}

void STextBox::showTip() {
  updatingText_ = true;
  showNow(tipText_);
  showingTip_ = true;
  updatingText_ = false;
  setEditColors(-1, kTipColor);
}

void STextBox::setEditColors(int back, int fore) {
  if (back != -1)
    boxBase_ = winColor(back);
  boxFore_ = winColor(fore);
  if (!text1_) {
    update(boxRect_);
    return;
  }
  const QPalette pal = boxPalette();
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
      outlineRect(p, QRect(0, 0, w - 1, h - 1));
    }
    if (b) {
      p.setPen(winColor(BorderColor()));
      outlineRect(p, QRect(1, 1, w - 3, h - 3));
    }
  } else if (b) {
    p.setPen(winColor(kDisabledBorder));
    outlineRect(p, QRect(1, 1, w - 3, h - 3));
  }
  if (!text1_ && boxShown_)
    paintIdleBox(p);
  if (Enabled() && b && focusColor_ == 0xFFFFFF)
    paintHoverRing(p);
}

QRect STextBox::boxViewport() const {
  // The box shows its text below the formatting top.
  return boxRect_.adjusted(0, formattingTop_, 0, 0);
}

// Draws what the edit box would show while it is not built: its background
// (the part below the formatting top) and its text, in its palette.
void STextBox::paintIdleBox(QPainter &p) {
  const QRect viewport = boxViewport();
  const QRect shown = viewport & boxRect_;
  if (shown.isEmpty())
    return;
  const QPalette pal = boxPalette();
  const QPalette::ColorGroup group = !boxEnabled_ || !isEnabled()       ? QPalette::Disabled
                                     : !isVisible() || isActiveWindow() ? QPalette::Active
                                                                        : QPalette::Inactive;
  p.fillRect(shown, pal.brush(group, QPalette::Base));
  const QString text = boxText_;
  if (text.isEmpty())
    return;
  if (!idleText_)
    idleText_ = std::make_unique<EditBoxText>();
  idleText_->set(text, boxFont(), viewport.width(), boxAlign_, wrapModeFor(text), this);
  idleText_->draw(p, viewport, shown, pal.color(group, QPalette::Text));
}

} // namespace tq
