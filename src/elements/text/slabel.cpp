#include "elements/text/slabel.h"

#include "elements/element_registry.h"
#include "elements/text/text_layout.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/win_color.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <optional>

namespace tq {

namespace {
constexpr int kDesignOutline = 0xC0C0C0;
constexpr int kPlaceholderColor = 0x808080;
constexpr double kShrinkStep = 0.25;
constexpr double kSmallestSize = 1.0;
constexpr int kHeightMargin = 2;

QColor winColor(int v) {
  return fromWinColor(std::int64_t(v));
}

// The one-pixel frame along the picture's edges, as drawRect(0, 0, W - 1,
// H - 1) draws it with a one-pixel pen; filled edge by edge, which the
// raster engine does directly instead of stroking a path.
void outline(QPainter &p, int W, int H, const QColor &c) {
  p.fillRect(QRect(0, 0, W, 1), c);
  p.fillRect(QRect(0, H - 1, W, 1), c);
  p.fillRect(QRect(0, 0, 1, H), c);
  p.fillRect(QRect(W - 1, 0, 1, H), c);
}

// The sizes a shrink-to-fit layout tries: the design size, then 0.25 point
// smaller each time, down to 1 point inclusive.
QList<double> candidateSizes(double design) {
  QList<double> sizes;
  for (double s = design; s >= kSmallestSize - 1e-9; s -= kShrinkStep)
    sizes.append(s);
  return sizes;
}
} // namespace

// A label's picture follows from these alone: labels alike (a form opened
// again, the captions a form repeats) share one drawing.
struct SLabel::SurfaceKey {
  int W, H, back, fore, border, borderStyle, status, backStyle, angle, style, alignH, alignV, chrSpace,
      lineSpace;
  bool zeroBlank;
  QString text;
  QFont font; // at the design size
  bool operator==(const SurfaceKey &) const = default;
};

size_t qHash(const SLabel::SurfaceKey &k, size_t seed) {
  return qHashMulti(seed, k.W, k.H, k.back, k.fore, k.border, k.borderStyle, k.status, k.backStyle, k.angle,
                    k.style, k.alignH, k.alignV, k.chrSpace, k.lineSpace, k.zeroBlank, k.text, k.font);
}

namespace {

struct Drawn {
  QImage surface;
  QFont font; // the font the drawing leaves the label with
};

// Bounded by the pictures' bytes.
constexpr qsizetype kDrawnBytes = 4 * 1024 * 1024;

QMutex &drawnLock() {
  static QMutex m;
  return m;
}

QCache<SLabel::SurfaceKey, Drawn> &drawn() {
  static QCache<SLabel::SurfaceKey, Drawn> cache(kDrawnBytes);
  return cache;
}

} // namespace

SLabel::SLabel(QWidget *parent) : Element(parent) {
  setBorderStyle(0);
  setForeColor(0);
  setFont(containerFont());
  designSize_ = font().pointSizeF();
  setMouseTracking(true);
}

void SLabel::setProFix(const QString &v) {
  proFix_ = v;
  markChanged("ProFix");
}
void SLabel::setValue(const QString &v) {
  value_ = v;
  markChanged("Value");
  FormatValue();
}
void SLabel::setFormatStr(const QString &v) {
  formatStr_ = v;
  markChanged("FormatStr");
}
void SLabel::setFormatType(int v) {
  formatType_ = v;
  markChanged("FormatType");
}
void SLabel::setZeroStyle(bool v) {
  zeroStyle_ = v;
  markChanged("ZeroStyle");
}
void SLabel::setAlignHorizontal(int v) {
  alignHorizontal_ = v;
  markChanged("AlignHorizontal");
}
void SLabel::setAlignVertical(int v) {
  alignVertical_ = v;
  markChanged("AlignVertical");
}
void SLabel::setTextStyle(int v) {
  textStyle_ = v;
  markChanged("TextStyle");
}
void SLabel::setText(const QString &v) {
  text_ = v;
  markChanged("Text");
}
void SLabel::setChrSpace(int v) {
  chrSpace_ = v;
  markChanged("ChrSpace");
}
void SLabel::setTextAngle(int v) {
  textAngle_ = v;
  markChanged("TextAngle");
}
void SLabel::setLineSpace(int v) {
  lineSpace_ = v;
  markChanged("LineSpace");
}
void SLabel::setThousands(bool v) {
  thousands_ = v;
  markChanged("Thousands");
  FormatValue();
}
void SLabel::setNumDecimal(int v) {
  numDecimal_ = v;
  markChanged("NumDecimal");
  FormatValue();
}
void SLabel::setCtlName(const QString &v) {
  ctlName_ = v;
  markChanged("CtlName");
}

void SLabel::setElementFont(const QFont &f) {
  Element::setElementFont(f);
  designSize_ = f.pointSizeF();
}

void SLabel::Refresh() {
  resetHoverRing();
  FormatValue();
}

QString SLabel::NumToHundred(double s) const {
  return tq::NumToHundred(s);
}

QList<Element::PersistedProperty> SLabel::persistedProperties() const {
  return {
      {QStringLiteral("BackColor"), 0xFFFFFF},
      {QStringLiteral("BackStyle"), 0},
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("BorderStyle"), 0},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Value"), QString()},
      {QStringLiteral("AlignHorizontal"), 0},
      {QStringLiteral("AlignVertical"), 2},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("ProFix"), QString()},
      {QStringLiteral("FormatStr"), QString()},
      {QStringLiteral("FormatType"), 0},
      {QStringLiteral("TextStyle"), 0},
      {QStringLiteral("ZeroStyle"), true},
      {QStringLiteral("Text"), QString()},
      {QStringLiteral("ChrSpace"), 0},
      {QStringLiteral("TextAngle"), 0},
      {QStringLiteral("LineSpace"), 0},
      {QStringLiteral("PrtLeft"), 0.0},
      {QStringLiteral("PrtTop"), 0.0},
      {QStringLiteral("PrtWidth"), 0.0},
      {QStringLiteral("PrtHeight"), 0.0},
      {QStringLiteral("PrtFont"), defaultPrtFont()},
      {QStringLiteral("PrtFontColor"), 0},
      {QStringLiteral("PrtChrSpace"), 0.0},
      {QStringLiteral("RunCode"), QString()},
      {QStringLiteral("Thousands"), true},
      {QStringLiteral("NumDecimal"), 2},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("CtlName"), QString()},
  };
}

void SLabel::readStoredProperty(const QString &name, const QVariant &value) {
  // Stored settings are assigned directly: no formatting and no drawing, so
  // the stored Text is what shows until Value is assigned or Refresh runs.
  if (name == QLatin1String("Value"))
    value_ = value.toString();
  else if (name == QLatin1String("Thousands"))
    thousands_ = value.toBool();
  else if (name == QLatin1String("NumDecimal"))
    numDecimal_ = value.toInt();
  else
    Element::readStoredProperty(name, value);
}

void SLabel::FormatValue() {
  FormatInput in;
  in.Value = value_;
  in.FormatType = formatType_;
  in.FormatStr = formatStr_;
  in.ProFix = proFix_;
  in.ZeroStyle = zeroStyle_;
  in.NumDecimal = numDecimal_;
  in.Thousands = thousands_;
  const FormatResult r = tq::FormatValue(in, FormatRules::Label);
  switch (r.outcome) {
  case FormatResult::Outcome::Text:
    setText(r.text);
    break;
  case FormatResult::Outcome::Unchanged:
    break;
  case FormatResult::Outcome::Refused: {
    UiService::instance().messageBox(ctlName_ + r.message, MsgButtons::Ok, r.icon);
    // The two refusals after the numeric check end without drawing.
    if (r.refusal == FormatRefusal::BadTwoDecimalForm || r.refusal == FormatRefusal::ChineseTooLarge)
      return;
    break;
  }
  }
  redraw();
}

void SLabel::redraw() {
  if (settingUp()) {
    drawPending_ = true;
    return;
  }
  DrawLabel();
}

void SLabel::rowSetUpEnded() {
  if (!drawPending_)
    return;
  if (!isVisible() && testAttribute(Qt::WA_PendingResizeEvent)) {
    // The resize Qt would deliver when the label is first shown, delivered
    // now: it draws the label at its size, and showing it draws nothing more.
    QResizeEvent resized(size(), QSize());
    QCoreApplication::sendEvent(this, &resized);
    setAttribute(Qt::WA_PendingResizeEvent, false);
  } else {
    DrawLabel();
  }
}

int SLabel::textTop(int alignVertical, int H, int bs, int h) {
  switch (alignVertical) {
  case 0:
    return bs;
  case 1:
    return (H - 2 * bs) - h;
  case 2:
    return int(roundHalfEven((H - 2 * bs - h) / 2.0));
  default:
    return bs;
  }
}

void SLabel::DrawLabel() {
  drawPending_ = false;
  // A drawing waits until the picture is shown or asked for: a form's labels
  // out of view cost nothing until they come into it. A shrinking label's
  // font waits with it, until it is drawn or asked for. The design
  // placeholder sets the text, so that draws now.
  const bool placeholder = BorderStyle() != 1 && Status() == 0 && value_.isEmpty();
  if (!placeholder && width() > 0 && height() > 0) {
    picturePending_ = true;
    update();
    return;
  }
  drawSurface();
  update();
}

QFont SLabel::Font() const {
  if (picturePending_ && (textStyle_ == 1 || textStyle_ == 2))
    surface();
  return font();
}

const QImage &SLabel::surface() const {
  if (picturePending_)
    const_cast<SLabel *>(this)->drawSurface();
  return surface_;
}

void SLabel::drawSurface() {
  picturePending_ = false;
  ++drawCount_;
  const int W = width(), H = height();
  if (W <= 0 || H <= 0) {
    surface_ = QImage();
    return;
  }
  QFont f = font();
  if (designSize_ > 0)
    f.setPointSizeF(designSize_);
  const bool zeroBlank = value_ == QLatin1String("0") && zeroStyle_;
  // The design placeholder also sets the text: drawn each time.
  const bool placeholder = BorderStyle() != 1 && Status() == 0 && value_.isEmpty();
  std::optional<SurfaceKey> drawnKey;
  if (!placeholder) {
    drawnKey = SurfaceKey{W,
                          H,
                          BackColor(),
                          ForeColor(),
                          BorderColor(),
                          BorderStyle(),
                          Status(),
                          BackStyle(),
                          textAngle_,
                          textStyle_,
                          alignHorizontal_,
                          alignVertical_,
                          chrSpace_,
                          lineSpace_,
                          zeroBlank,
                          text_,
                          f};
    QMutexLocker lock(&drawnLock());
    if (const Drawn *d = drawn().object(*drawnKey)) {
      surface_ = d->surface;
      const QFont after = d->font;
      lock.unlock();
      if (textStyle_ == 1 || textStyle_ == 2)
        setFont(after);
      return;
    }
  }

  surface_ = QImage(W, H, QImage::Format_ARGB32);
  const QColor back = winColor(BackColor());
  surface_.fill(back);
  QPainter p(&surface_);
  QColor textColor = winColor(ForeColor());

  // Frame, or the design outline and placeholder.
  const int bs = BorderStyle() == 1 ? 1 : 0;
  if (BorderStyle() == 1) {
    outline(p, W, H, winColor(BorderColor()));
  } else if (Status() == 0) {
    outline(p, W, H, winColor(kDesignOutline));
    if (value_.isEmpty()) {
      textColor = winColor(kPlaceholderColor);
      setText(ctlName_);
    }
  }
  p.setPen(textColor);

  if (!zeroBlank) {
    if (textAngle_ > 0) {
      drawRotated(p, f);
    } else if (textStyle_ == 0) {
      p.setFont(f);
      const WrappedText wrapped = wrapText(text_, f, W - 3 * bs);
      drawMeasured(p, wrapped, wrapped.height());
    } else if (textStyle_ == 1 || textStyle_ == 2) {
      const int innerW = W - 3 * bs;
      for (double size : candidateSizes(designSize_)) {
        if (!text_.isEmpty())
          f.setPointSizeF(size);
        // Counting stops as soon as the answer is known.
        const int lineH = cellHeight(f);
        const int limit = textStyle_ == 1 ? 2 : (lineH > 0 ? (H - kHeightMargin) / lineH + 1 : 1);
        const WrappedText wrapped = wrapTextUpTo(text_, f, innerW, limit);
        const int n = int(wrapped.lines.size());
        const bool fits = textStyle_ == 1 ? n <= 1 : n * lineH < H - kHeightMargin;
        if (fits) {
          p.setFont(f);
          // Fewer lines than the limit are all the lines there are.
          drawMeasured(p, n < limit ? wrapped : wrapText(text_, f, innerW), n * lineH);
          break;
        }
      }
      // The font keeps the last size tried until the next drawing.
      setFont(f);
    } else if (textStyle_ == 4) {
      drawSpaced(p, f);
    }
  }
  p.end();

  // A transparent label lets the container show through wherever the
  // background colour is left.
  if (BackStyle() == 0) {
    const QRgb key = back.rgb();
    for (int y = 0; y < H; ++y) {
      QRgb *line = reinterpret_cast<QRgb *>(surface_.scanLine(y));
      for (int x = 0; x < W; ++x)
        if ((line[x] | 0xFF000000u) == (key | 0xFF000000u))
          line[x] = 0;
    }
  }
  // On an opaque background every pixel is opaque or, once keyed out, zero:
  // the same bytes in the format the window draws without converting each
  // pixel (a plain copy where nothing is keyed out).
  if (back.alpha() == 255)
    surface_.reinterpretAsFormat(BackStyle() == 0 ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_RGB32);
  if (drawnKey) {
    QMutexLocker lock(&drawnLock());
    drawn().insert(*drawnKey, new Drawn{surface_, f}, qMax<qsizetype>(1, surface_.sizeInBytes()));
  }
}

void SLabel::drawMeasured(QPainter &p, const WrappedText &wrapped, int h) {
  const int W = width(), H = height();
  const int bs = BorderStyle() == 1 ? 1 : 0;
  const int top = textTop(alignVertical_, H, bs, h);
  Qt::Alignment align;
  switch (alignHorizontal_) {
  case 0:
    align = Qt::AlignLeft;
    break;
  case 1:
    align = Qt::AlignRight;
    break;
  case 2:
    align = Qt::AlignHCenter;
    break;
  default:
    return; // no text for other alignments
  }
  const QRect rect(QPoint(bs, top), QPoint(W - 2 * bs - 1, H - 2 * bs - 1));
  drawWrapped(p, wrapped, rect, align);
}

void SLabel::drawSpaced(QPainter &p, const QFont &base) {
  const int W = width(), H = height();
  const int bs = BorderStyle() == 1 ? 1 : 0;
  QFont f = base;
  f.setLetterSpacing(QFont::AbsoluteSpacing, chrSpace_);
  p.setFont(f);
  const QFontMetrics fm(f);
  if (lineSpace_ == 0) {
    const int lineH = cellHeight(base);
    const int textW = fm.horizontalAdvance(text_);
    int y = 0;
    bool bottom = false;
    switch (alignVertical_) {
    case 1:
      y = H - 2 * bs;
      bottom = true;
      break;
    case 2:
      y = int(roundHalfEven((H - 2 * bs - lineH) / 2.0));
      break;
    default:
      y = bs;
      break;
    }
    int x = bs;
    if (alignHorizontal_ == 1)
      x = (W - 2 * bs) - textW;
    else if (alignHorizontal_ == 2)
      x = int(roundHalfEven((W - 2 * bs) / 2.0)) - textW / 2;
    const int top = bottom ? y - lineH : y;
    p.drawText(QPoint(x, top + fm.ascent()), text_);
    return;
  }
  // Characters one by one in a grid; the alignments are not used.
  QFont plain = base;
  const QFontMetrics cfm(plain);
  p.setFont(plain);
  int x = bs, y = bs;
  for (const QChar c : text_) {
    const int cw = cfm.horizontalAdvance(c);
    const int ch = cfm.height();
    if (x + cw >= W) {
      x = bs;
      y = y + ch + lineSpace_;
    }
    p.drawText(QRect(x, y, cw, ch), Qt::AlignCenter | Qt::TextSingleLine, QString(c));
    x = x + cw + chrSpace_;
  }
}

void SLabel::drawRotated(QPainter &p, const QFont &f) {
  const int W = width(), H = height();
  const QFontMetrics fm(f);
  const int TW = fm.horizontalAdvance(text_);
  const int TH = fm.height();
  int x = W / 2, y = H / 2;
  const int av = alignVertical_, ah = alignHorizontal_;
  auto pick = [](int a, int v0, int v1, int v2, int other) {
    return a == 0 ? v0 : a == 1 ? v1 : a == 2 ? v2 : other;
  };
  switch (textAngle_) {
  case 90:
    y = pick(av, TW, H, (H + TW) / 2, H / 2);
    x = pick(ah, 0, W - TH, (W - TH) / 2, W / 2);
    break;
  case 180:
    y = pick(av, TH, H, (H + TH) / 2, H / 2);
    x = pick(ah, TW, W, (W + TW) / 2, W / 2);
    break;
  case 270:
    y = pick(av, 0, H - TW, (H - TW) / 2, H / 2);
    x = pick(ah, TH, W, (W + TH) / 2, W / 2);
    break;
  default:
    break;
  }
  p.save();
  p.setFont(f);
  p.translate(x, y);
  p.rotate(-textAngle_); // counter-clockwise
  // (x, y) is the top-left corner of the text's unrotated cell.
  p.drawText(QPoint(0, fm.ascent()), text_);
  p.restore();
}

void SLabel::paintEvent(QPaintEvent *) {
  if (picturePending_)
    drawSurface();
  QPainter p(this);
  if (!surface_.isNull())
    p.drawImage(0, 0, surface_);
}

TQ_REGISTER_ELEMENT(SLabel)

} // namespace tq
