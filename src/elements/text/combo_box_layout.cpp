#include "elements/text/combo_box.h"

#include "elements/text/combo_box_internal.h"
#include "elements/text/combo_parts.h"
#include "platform/ui/plain_text.h"
#include "platform/ui/units.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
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
  strip_ = strip;
  if (saveImage_ == 2 || saveMark_) {
    // At the strip's top right corner.
    saveMark()->setGeometry(strip.left() + kStripWidth - 7, strip.top(), 7, 8); // 108 x 120 twips
    saveMark_->setVisible(saveImage_ == 2);
  }
  if (saveImage_ == 1 || savePic_) {
    saveButton()->setGeometry(strip.left() - 16, (height() * 15 - 300) / 2 / 15 + bs * 2, 16, 16);
    savePic_->setVisible(saveImage_ == 1);
  }
  QRect area(bs * 2, bs * 2, width() - kStripWidth - bs * 4, height() - bs * 4);
  if (saveImage_ == 1)
    area.setWidth(area.width() - 16);
  box()->setGeometry(area);
  placeScrollBar();

  box()->setEnabled(Enabled());
  if (Enabled()) {
    if (bs == 1 && focusColor_ == kWhite)
      outerRing_ = winColor(kRestRing);
    if (bs == 1)
      innerBorder_ = winColor(BorderColor());
    onBox([&](auto *b) {
      b->setBackColor(winColor(BackColor()));
      b->setTextColor(winColor(ForeColor()));
    });
  } else {
    if (bs == 1)
      innerBorder_ = winColor(kDisabledBorder);
    PicMoveUp();
  }
  update();

  // Only fill-in mode shows the text. The box is hidden only when it must
  // be, so that a layout pass never takes the focus from a typing user.
  box()->setVisible(Status() == 1);
  if (Status() != 1)
    return;
  // The prompt stands in for an empty text only: a value written into the
  // field (a group fill, an associated bill, a script) stays in view.
  const QString shown = onBox([](auto *b) { return b->text(); });
  if (!tipText_.isEmpty() && (shown.isEmpty() || shown == tipText_))
    showPlaceholder();
  textChangeHandling();
}

namespace {

// A one-pixel ring along the inside of r, filled rather than stroked: a pen
// lands half outside its pixel at a fractional or doubled scale, where the
// drop strip then covered the ring's right and bottom edges.
void fillRing(QPainter &p, const QRect &r, const QColor &c) {
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

} // namespace

void SComboBox::paintEvent(QPaintEvent *e) {
  QPainter p(this);
  p.save();
  p.fillRect(rect(), surface_);
  if (outerRing_.isValid())
    fillRing(p, rect(), outerRing_);
  if (innerBorder_.isValid())
    fillRing(p, rect().adjusted(1, 1, -1, -1), innerBorder_);
  p.restore();
  if (strip_.isEmpty() || !e->region().intersects(strip_))
    return;
  // The strip over the element, inside itself.
  p.setClipRect(strip_);
  p.translate(strip_.topLeft());
  paintStrip(p);
}

void SComboBox::paintStrip(QPainter &p) {
  const int w = strip_.width(), h = strip_.height();
  p.fillRect(QRect(QPoint(0, 0), strip_.size()), surface_);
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
  const int boxHeight = box()->height() * kTwipsPerPixel;
  // Counting stops as soon as the answer is known.
  const int limit = textStyle_ == 1 ? 2 : (h > 0 ? boxHeight / h + 1 : 1);
  QFont f = box()->font();
  for (int step = 0;; ++step) {
    const double size = baseFontSize_ - 0.25 * step;
    if (size < 1)
      break;
    f.setPointSizeF(size);
    const int lines = onBox([&](auto *b) { return b->lineCount(f, limit); });
    if (textStyle_ == 1 ? lines == 1 : h * lines <= boxHeight)
      break;
  }
  // The box lays its text out once, in the size found.
  if (f != box()->font()) {
    if (text1_)
      text1_->setFont(f);
    else
      idle_->setBoxFont(f);
  }
}

void SComboBox::placeTextVertically() {
  const int h = qMax(1, letterHeightTwips());
  QWidget *b = box();
  // Beyond the lines that fit plus two the placement no longer changes.
  const int lines =
      onBox([&](auto *x) { return x->lineCount(b->font(), b->height() * kTwipsPerPixel / h + 2); });
  const int boxTop = b->y() * kTwipsPerPixel;
  const int boxHeight = b->height() * kTwipsPerPixel;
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
    top = onBox([](auto *x) { return x->formatTop(); });
    break;
  }
  if (top < 0)
    top = int(roundHalfEven((boxHeight - (boxHeight / h) * h) / 30.0));
  onBox([&](auto *x) { x->setFormatRect(b->x(), top); });
}

void SComboBox::textChangeHandling() {
  onBox([](auto *b) { b->setWrapModeFor(b->text()); }); // typing may make or end a long run
  fitText();
  placeTextVertically();
  timerRefresh_.start();
  // Typing opens the list so that the host can filter it by the text; an
  // emptied text refills an open list too.
  const QString typed = onBox([](auto *b) { return b->text(); });
  if (autoFilter_ && hasFocus_ && !pickGuard_ && (dataStyle_ == 1 || (dataStyle_ == 0 && !hasPicture())) &&
      (!typed.isEmpty() || dropDownOpen()))
    OpenCombo();
  text_ = onBox([](auto *b) { return b->text(); });
  markChanged("Text");
  setPlainToolTip(box(), text_);
  raiseEvent(&SComboBox::TextChanged, "TextChanged");
}

void SComboBox::clearTipText() {
  onBox([&](auto *b) {
    if (tipText_.isEmpty() || b->text() != tipText_ || b->textColor() != winColor(kPlaceholderGrey))
      return;
    b->clear();
    b->setTextColor(winColor(ForeColor()));
  });
}

void SComboBox::showPlaceholder() {
  onBox([&](auto *b) {
    if (b->text() != tipText_)
      b->setWrappedText(tipText_);
    b->setTextColor(winColor(kPlaceholderGrey));
  });
}

} // namespace tq
