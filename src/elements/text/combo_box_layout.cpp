#include "elements/text/combo_box.h"

#include "elements/text/combo_box_internal.h"
#include "elements/text/combo_parts.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/units.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace tq {

using combo_colors::kRestRing;
using combo_colors::kStripLine;
using combo_colors::kWhite;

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

} // namespace tq
