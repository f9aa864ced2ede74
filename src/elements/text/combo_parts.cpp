#include "elements/text/combo_parts.h"

#include "elements/text/text_layout.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

namespace tq {

ComboTextBox::ComboTextBox(QWidget *parent) : QTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setAcceptRichText(false);
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document()->setDocumentMargin(0);
}

QColor ComboTextBox::textColor() const {
  return palette().color(QPalette::Text);
}

void ComboTextBox::setTextColor(const QColor &c) {
  QPalette p = palette();
  p.setColor(QPalette::Text, c);
  setPalette(p);
}

void ComboTextBox::setBackColor(const QColor &c) {
  QPalette p = palette();
  p.setColor(QPalette::Base, c);
  setPalette(p);
}

void ComboTextBox::setFormatRect(int left, int top) {
  formatLeft_ = left;
  formatTop_ = top;
  setViewportMargins(left, top, 0, 0);
}

int ComboTextBox::lineCount(const QFont &font, int limit) const {
  // Measured here rather than read from the edit's own layout, which Qt
  // holds back while the box is hidden.
  return countWrappedLines(toPlainText(), font, qMax(1, width() - formatLeft_), limit);
}

void ComboTextBox::setWrapModeFor(const QString &text) {
  const QTextOption::WrapMode mode = wrapModeFor(text);
  if (wordWrapMode() != mode)
    setWordWrapMode(mode);
}

void ComboTextBox::setWrappedText(const QString &text) {
  // The box relayouts its whole text when the mode changes: break anywhere
  // before a long run comes in, and go back to words only once it is gone.
  const QTextOption::WrapMode mode = wrapModeFor(text);
  if (mode == QTextOption::WrapAnywhere && wordWrapMode() != mode)
    setWordWrapMode(mode);
  setPlainText(text);
  if (wordWrapMode() != mode)
    setWordWrapMode(mode);
}

void ComboTextBox::setCaretShown(bool shown) {
  setCursorWidth(shown ? 1 : 0);
}

int ComboTextBox::roomLeft() const {
  if (maxLength_ <= 0)
    return INT_MAX;
  const int selected = int(textCursor().selectedText().size());
  return maxLength_ - (int(toPlainText().size()) - selected);
}

void ComboTextBox::insertTyped(const QString &s) {
  if (isReadOnly() || roomLeft() < s.size())
    return;
  textCursor().insertText(s);
}

void ComboTextBox::keyPressEvent(QKeyEvent *e) {
  if (onKeyDown)
    onKeyDown(e);
  const QString typed = e->text();
  const bool isChar = typed.size() == 1 && e->key() != Qt::Key_Delete &&
                      (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\r') ||
                       typed.at(0) == QLatin1Char('\b') || typed.at(0) == QChar(27));
  if (isChar) {
    const ushort original = typed.at(0).unicode();
    short ascii = short(original);
    if (onKeyPress)
      onKeyPress(ascii);
    if (ascii == 0) {
      e->accept();
      return;
    }
    if (ushort(ascii) != original) {
      // The handler put another character in place of the typed one.
      const QChar c{ushort(ascii)};
      if (c == QLatin1Char('\r'))
        insertTyped(QStringLiteral("\n"));
      else if (c.isPrint())
        insertTyped(QString(c));
      e->accept();
      return;
    }
    if (typed.at(0).isPrint() && roomLeft() <= 0) {
      e->accept();
      return;
    }
  }
  QTextEdit::keyPressEvent(e);
}

void ComboTextBox::keyReleaseEvent(QKeyEvent *e) {
  if (onKeyUp)
    onKeyUp(e);
  QTextEdit::keyReleaseEvent(e);
}

void ComboTextBox::insertFromMimeData(const QMimeData *source) {
  if (!source || !source->hasText() || isReadOnly())
    return;
  QString s = source->text();
  const int room = roomLeft();
  if (room < s.size())
    s.truncate(qMax(0, room));
  textCursor().insertText(s);
}

ComboPaintedPart::ComboPaintedPart(QWidget *parent) : QWidget(parent) {
  setMouseTracking(true);
}

void ComboPaintedPart::paintEvent(QPaintEvent *) {
  if (!onPaint)
    return;
  QPainter p(this);
  onPaint(p);
}

namespace combo_pictures {

QImage dropArrow() {
  // Every list takes this picture when it is made: it is drawn once.
  static const QImage drawn = [] {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x3A, 0x5F));
    const QPointF arrow[] = {{4.0, 6.0}, {12.0, 6.0}, {8.0, 10.5}};
    p.drawPolygon(arrow, 3);
    return img;
  }();
  return drawn;
}

QImage buttonBackground(bool pressed, int height) {
  QImage img(17, qMax(1, height), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, img.height());
  if (pressed) {
    g.setColorAt(0, QColor(0xA9, 0xD3, 0xF5));
    g.setColorAt(1, QColor(0x6F, 0xB2, 0xE8));
  } else {
    g.setColorAt(0, QColor(0xF2, 0xF9, 0xFF));
    g.setColorAt(1, QColor(0xC4, 0xE3, 0xFB));
  }
  p.fillRect(img.rect(), g);
  return img;
}

QImage saveDisk() {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QColor(0x1F, 0x3A, 0x5F));
  p.setBrush(QColor(0x3B, 0x6E, 0xB4));
  p.drawRect(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawRect(4, 2, 7, 5); // label
  p.setBrush(QColor(0xC8, 0xD3, 0xE0));
  p.drawRect(4, 10, 7, 4); // shutter
  return img;
}

QImage autoSaveMark() {
  QImage img(7, 8, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0x9D, 0x3E));
  p.drawEllipse(QRectF(0.5, 1, 6, 6));
  return img;
}

} // namespace combo_pictures

} // namespace tq
