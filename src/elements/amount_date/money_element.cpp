#include "elements/amount_date/money_element.h"

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_surface.h"
#include "elements/element_registry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

namespace tq {

namespace {
// The limit button is narrower than its caption: like the system's push
// button, it wraps the caption, one character under the other.
class WrappingButton : public QPushButton {
public:
  WrappingButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextWrapAnywhere, text());
  }
};
} // namespace

TQ_REGISTER_ELEMENT(SMoney)

namespace {

constexpr int kTwips = Element::kTwipsPerPixel;
const QColor kDecimalLine(255, 0, 0);
const QColor kGroupLine(0, 255, 0);

} // namespace

SMoney::SMoney(QWidget *parent) : DigitCellElement(1, 11, parent) {
  text_ = QString(12, u' ');
  setBackStyle(2);
  setBackColor(kInitBackColor);
  setElementFont(containerFont());
  // The limit button and its list are built when a limit button is first
  // set up: most amounts have none, and a form holds many.
}

QPushButton *SMoney::limitButton() const {
  if (!limitButton_) {
    auto *self = const_cast<SMoney *>(this);
    limitButton_ = new WrappingButton(QStringLiteral("限额"), self);
    limitButton_->setObjectName(QStringLiteral("Command1"));
    limitButton_->setFocusPolicy(Qt::NoFocus);
    limitButton_->hide();
    connect(limitButton_, &QPushButton::clicked, self, &SMoney::showLimitList);
  }
  return limitButton_;
}

QMenu *SMoney::limitList() const {
  if (!limitList_) {
    auto *self = const_cast<SMoney *>(this);
    limitList_ = new QMenu(self);
    limitList_->setObjectName(QStringLiteral("Combo1"));
    connect(limitList_, &QMenu::triggered, self, [self](QAction *a) { self->setQuota(a->data().toInt()); });
  }
  return limitList_;
}

int SMoney::cellCount() const {
  return moneyCellCount(max_, min_);
}

// ---- properties

void SMoney::setValue(const QString &v) {
  if (Status() == 0) {
    value_ = v;
    markChanged("Value");
    return;
  }
  MoneyCellsInput in = cellsInput();
  in.caretActive = cursorTimer_.isActive();
  applyValueChange(moneyValueChange(in, v));
}

void SMoney::setQuota(int v) {
  quota_ = v;
  clearCaret();
  setValue(QStringLiteral("0"));
  markChanged("Quota");
}

MoneyCellsInput SMoney::cellsInput() const {
  return {.max = max_, .min = min_, .moneySign = moneySign_, .zeroStyle = zeroStyle_, .quota = quota_};
}

bool SMoney::SysFont() const {
  return QFontDatabase::families().contains(QStringLiteral("MingLiU"), Qt::CaseSensitive);
}

QList<Element::PersistedProperty> SMoney::persistedProperties() const {
  return storedSettings(
      {
          {QStringLiteral("Text"), QString(12, u' ')},
          {QStringLiteral("Value"), QString()},
          {QStringLiteral("Status"), 0},
          {QStringLiteral("FixHeight"), 15},
          {QStringLiteral("Max"), 1},
          {QStringLiteral("Min"), 11},
          {QStringLiteral("Negative"), false},
          {QStringLiteral("MoneySign"), QStringLiteral("￥")},
          {QStringLiteral("Quota"), 0},
          {QStringLiteral("FixRow"), true},
      },
      {
          {QStringLiteral("PrtChrSpace"), 0.0},
          {QStringLiteral("RunCode"), QString()},
          {QStringLiteral("ZeroStyle"), false},
          {QStringLiteral("QuotaButton"), false},
          {QStringLiteral("TwoLine"), true},
      });
}

void SMoney::readStoredProperty(const QString &name, const QVariant &value) {
  // The stored pieces are taken as they were kept: reading a bag neither
  // formats the value nor rebuilds the cells, nor resets the limit.
  if (name == QLatin1String("Value"))
    value_ = value.toString();
  else if (name == QLatin1String("Quota"))
    quota_ = value.toInt();
  else
    Element::readStoredProperty(name, value);
}

// ---- layout and drawing

void SMoney::layOut() {
  const int bs = BorderStyle();
  const int strip = quotaButton_ ? 20 : 0;
  surface_.setGeometry(2 * bs, 2 * bs, qMax(0, width() - 4 * bs - strip), qMax(0, height() - 4 * bs));
  if (quotaButton_ || limitButton_) {
    limitButton()->setVisible(quotaButton_);
    limitButton_->setEnabled(Status() != 0);
  }
  if (quotaButton_) {
    limitButton_->setGeometry(width() - 22, 2, 20, qMax(0, height() - 4));
    QMenu *list = limitList();
    list->clear();
    QAction *none = list->addAction(QStringLiteral("<无>"));
    none->setData(0);
    for (int unit = max_; unit <= min_; ++unit)
      list->addAction(moneyUnitText(unit))->setData(unit - max_ + 1);
  }
  const int n = cellCount();
  cellWidth_ = n > 0 ? int(std::nearbyint(double(surface_.width() * kTwips - kTwips) / n)) : 0;
  warnOfUnitOrder();
  redraw();
}

const SMoney::HeaderLook &SMoney::headerLook(const QFont &cellFont, int fixHeight, int firstUnit, int cells) {
  // A form's amounts share a few looks; the oldest goes when a new one comes.
  // Kept to the end of the program: fonts must not outlive the application.
  static auto &known = *new std::deque<HeaderLook>;
  for (const HeaderLook &h : known)
    if (h.cells == cells && h.fixHeight == fixHeight && h.firstUnit == firstUnit && h.cellFont == cellFont)
      return h;
  if (known.size() >= 16)
    known.pop_front();
  HeaderLook &h = known.emplace_back();
  h.cellFont = cellFont;
  h.fixHeight = fixHeight;
  h.firstUnit = firstUnit;
  h.cells = cells;
  // The unit captions are placed by their ink, not by the font's line
  // height: the CJK faces' lines are taller than the 15-pixel band, and a
  // line centred in it loses the tops and feet of 亿 千 百.
  h.font = cellFont;
  const int room = std::max(1, fixHeight - 2);
  QRect ink = QFontMetrics(h.font).tightBoundingRect(QStringLiteral("亿千万"));
  for (int i = 0; i < 8 && ink.height() > room && h.font.pixelSize() != 6; ++i) {
    const int px = QFontInfo(h.font).pixelSize();
    h.font.setPixelSize(std::max(6, px - 1));
    ink = QFontMetrics(h.font).tightBoundingRect(QStringLiteral("亿千万"));
  }
  h.baseline = 1 + (fixHeight - ink.height()) / 2 - ink.top();
  const QFontMetrics metrics(h.font);
  h.advances.clear();
  for (int k = 1; k <= cells; ++k)
    h.advances.append(metrics.horizontalAdvance(moneyUnitHeader(firstUnit + k - 1)));
  return h;
}

void SMoney::drawCaption(QPainter &painter, const HeaderLook &header, int firstUnit, int k, int x) {
  const QFont used = painter.font();
  // Lines under or through the text are drawn as the text drawing draws them.
  if (used.underline() || used.strikeOut() || used.overline()) {
    painter.drawText(QPoint(x, header.baseline), moneyUnitHeader(firstUnit + k - 1));
    return;
  }
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
  if (header.shapedDpi != dpi || header.shapedFont != used || header.shaped.size() != header.cells) {
    header.shaped.clear();
    for (int i = 1; i <= header.cells; ++i) {
      QTextLayout layout(moneyUnitHeader(firstUnit + i - 1), used, painter.device());
      layout.beginLayout();
      QTextLine line = layout.createLine();
      layout.endLayout();
      HeaderLook::Shaped one;
      if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
        one.ascent = line.ascent();
        one.runs = layout.glyphRuns();
      }
      header.shaped.append(one);
    }
    header.shapedFont = used;
    header.shapedDpi = dpi;
  }
  const HeaderLook::Shaped &one = header.shaped.at(k - 1);
  // The line's top lies an ascent above the baseline the text is drawn on.
  const QPointF origin(x, header.baseline - one.ascent);
  for (const QGlyphRun &run : one.runs)
    painter.drawGlyphRun(origin, run);
}

void SMoney::paintSurface(QPainter &painter) {
  const int pw = surface_.width();
  const int ph = surface_.height();
  if (BackStyle() == 1)
    painter.fillRect(0, 0, pw, ph, Qt::white);
  else if (BackStyle() == 2)
    painter.fillRect(0, fixHeight_ + 1, pw, ph - fixHeight_ - 1, colorFromWin(BackColor()));
  const int n = cellCount();
  if (n <= 0)
    return;

  const QColor line = lineColor();
  QColor ink = inkColor();
  if (!greyed() && fillIn() && negative_)
    ink = QColor(255, 0, 0);
  const QFont cellFont = font();
  // Asked only when a sign is drawn: the font list is long to read.
  std::optional<bool> mingLiU;
  const int w = cellWidth_;
  const HeaderLook *header = fixRow_ ? &headerLook(cellFont, fixHeight_, max_, n) : nullptr;

  // The lines are filled, never stroked: the pen and the font stay the
  // cells' but where a cell's drawing changes them for itself.
  painter.setPen(ink);
  painter.setFont(cellFont);
  for (int k = 1; k <= n; ++k) {
    const int x = (k * w) / kTwips;
    const bool decimalLine = k == 10 - max_ && min_ > 9;
    const bool groupLine =
        (k == 7 - max_ && min_ > 6) || (k == 4 - max_ && min_ > 3) || (k == 2 - max_ && min_ > 1);
    if (decimalLine || groupLine) {
      paintSolidColumn(painter, x, ph, greyed() ? cellGrey() : decimalLine ? kDecimalLine : kGroupLine);
    } else {
      paintDottedColumn(painter, x, ph, line);
    }
    const int left = 1 + ((k - 1) * w) / kTwips;
    const int right = 1 + (k * w) / kTwips;
    if (header) {
      painter.setFont(header->font);
      const int advance = header->advances.at(k - 1);
      drawCaption(painter, *header, max_, k, left + (right - left - advance) / 2);
      painter.setFont(cellFont);
    }
    const QString c = text_.mid(k - 1, 1);
    if (c.isEmpty() || c == QStringLiteral(" "))
      continue;
    bool ownFont = false;
    if (c == QStringLiteral("￥") && twoLine_) {
      if (!mingLiU)
        mingLiU = SysFont();
      if (*mingLiU) {
        QFont f = cellFont;
        f.setFamily(QStringLiteral("MingLiU"));
        painter.setFont(f);
        ownFont = true;
      }
    }
    painter.drawText(QRect(QPoint(left, fixHeight_ + 2), QPoint(right - 1, ph)), Qt::AlignCenter, c);
    if (ownFont)
      painter.setFont(cellFont);
  }
  paintDottedRow(painter, fixHeight_, pw, line);

  if (caret_ > 0 && caretShown_) {
    const int left = int(((caret_ - 0.5) * w - 120) / kTwips);
    paintCellCaret(painter, QPoint(left, height() - 14));
  }
}

// ---- caret and keys

void SMoney::pointerPress(double xTwips) {
  if (!(inputAllowed() && quota_ == 0))
    return;
  const bool starting = !cursorTimer_.isActive();
  if (starting)
    cursorTimer_.start();
  // The sign leaves the cells while the amount is edited, and so does an
  // amount too long to show: typing then starts from empty cells.
  QString sign = moneySign_;
  sign.remove(QStringLiteral("<无>"));
  for (QChar &c : text_) {
    if (c == u'*' || sign.contains(c))
      c = u' ';
  }
  if (starting) {
    editing_ = true;
    editStartText_ = text_;
    editStartNegative_ = negative_;
  }
  const int n = cellCount();
  if (n <= 0 || cellWidth_ <= 0)
    return;
  const int pressed = int(xTwips / cellWidth_);
  placeCaret(moneyCaretForPress(text_, pressed, n));
  redraw();
}

void SMoney::placeCaret(int cell) {
  caret_ = cell;
  surface_.update();
}

void SMoney::clearCaret() {
  editing_ = false;
  caret_ = 0;
  caretShown_ = false;
  cursorTimer_.stop();
  surface_.update();
}

void SMoney::focusIn() {
  if (!takesInput())
    return;
  if (!cursorTimer_.isActive() && cellCount() > 0) {
    const int p = moneyFocusCell(max_, min_);
    short button = 1, shift = 0;
    float x = float((p + 0.5) * cellWidth_), y = 1;
    raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
    pointerMove();
    raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
    pointerPress(x);
  }
  raiseEvent(&SMoney::CtlGotFocus, "CtlGotFocus");
}

void SMoney::focusOut() {
  const bool untouched = editing_ && text_ == editStartText_ && negative_ == editStartNegative_;
  clearCaret();
  if (quota_ > 0) {
    raiseEvent(&SMoney::CtlLostFocus, "CtlLostFocus");
    return;
  }
  if (!takesInput())
    return;
  // Cells left as they were commit nothing: reading them back would drop
  // the digits below the lowest cell (12.34 over cells down to 角 is 12.3)
  // and turn an empty amount shown as zeros into 0.00.
  const auto committed = untouched ? std::nullopt : moneyCommitValue(text_, negative_, min_);
  // Cells that give no amount keep the value, and show it again, so that
  // what prints never differs from what is kept.
  setValue(committed.value_or(value_));
  stopHoverWatch();
  resetHoverRing();
  update();
  raiseEvent(&SMoney::CtlLostFocus, "CtlLostFocus");
}

void SMoney::keyDown(int key) {
  if (!(takesInput() && quota_ <= 0))
    return;
  const MoneyEditState next = moneyKeyDown({text_, caret_}, key, cellCount(), min_);
  text_ = next.text;
  placeCaret(next.caret);
  redraw();
  raiseEvent(&SMoney::Change, "Change");
}

void SMoney::keyPress(QChar c) {
  if (!(takesInput() && quota_ <= 0))
    return;
  bool flip = false;
  const MoneyEditState next = moneyTypeChar({text_, caret_}, c, cellCount(), min_, &flip);
  text_ = next.text;
  placeCaret(next.caret);
  if (flip)
    negative_ = !negative_;
  redraw();
  raiseEvent(&SMoney::Change, "Change");
}

void SMoney::showLimitList() {
  limitList()->popup(limitButton()->mapToGlobal(QPoint(0, limitButton_->height())));
}

} // namespace tq
