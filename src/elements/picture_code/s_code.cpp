#include "elements/picture_code/s_code.h"

#include "elements/element_registry.h"
#include "elements/picture_code/codes/qr_ahead.h"
#include "elements/picture_code/code_page.h"
#include "elements/picture_code/module_stretch.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"

#include <QPainter>

namespace tq {

SCode::SCode(QWidget *parent) : PictureElement(parent) {
  setForeColor(0);
  setBackColor(0);
  setElementFont(containerFont());
  // The system window colour, until a stored back colour says otherwise.
  surfaceColour_ = fromWinColor(systemColor(COLOR_WINDOW));
}

SCode::~SCode() = default;

void SCode::setValue(const QString &v) {
  value_ = v;
  markChanged("Value");
  Refresh();
}

void SCode::setCodeType(int v) {
  codeType_ = v;
  markChanged("CodeType");
  setValue(v == 1 ? QStringLiteral("4901234567894") : ElementRegistry::libraryName());
}

void SCode::setStyle(int v) {
  style_ = v;
  markChanged("Style");
}
void SCode::setShowData(bool v) {
  showData_ = v;
  markChanged("ShowData");
}
void SCode::setVer(int v) {
  ver_ = v;
  markChanged("Ver");
}
void SCode::setECLevel(int v) {
  ecLevel_ = v;
  markChanged("ECLevel");
}
void SCode::setMaskType(int v) {
  maskType_ = v;
  markChanged("MaskType");
}
void SCode::setCode(int v) {
  code_ = v;
  markChanged("Code");
}
void SCode::setQuietZone(int v) {
  quietZone_ = v;
  markChanged("QuietZone");
}

QImage SCode::Image() const {
  return PicSource()->image().convertToFormat(QImage::Format_RGB32);
}

bool SCode::owedStretch(QImage *symbol, QSize *size) const {
  const PictureSurface &surface = *PicSource();
  if (surface.owedSymbol().isNull() || surface.owedSymbol().cacheKey() != symbol_.cacheKey())
    return false;
  *symbol = symbol_;
  *size = surface.owedSize();
  return true;
}

void SCode::layOut() {
  if (!placeSurface())
    return;
  DrawCode();
}

QString SCode::symbolKey() const {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|")
             .arg(codeType_)
             .arg(style_)
             .arg(showData_)
             .arg(ver_)
             .arg(ecLevel_)
             .arg(maskType_)
             .arg(code_)
             .arg(quietZone_) +
         value_;
}

std::optional<QrRequest> SCode::qrRequest(const QString &value) const {
  if (codeType_ != 0 || value.isEmpty())
    return std::nullopt;
  QrRequest r;
  r.data = code_ == 1 ? value.toUtf8() : toCodePage(value, Settings::current().barcodeEncoding);
  r.length = static_cast<int>(r.data.size());
  r.version = ver_;
  r.level = ecLevel_ + 1;
  r.mask = maskType_ - 1;
  r.quietZone = quietZone_;
  r.shiftJis = qrCode_ && qrCode_->shiftJisText();
  return r;
}

void SCode::refuse(const QString &text) {
  // Every redraw (a resize, a scroll of the canvas) would repeat the message;
  // it is shown once until the text or the settings change.
  const QString key = symbolKey();
  if (key == refusedKey_)
    return;
  refusedKey_ = key;
  UiService::instance().messageBox(
      text, MsgButtons::Ok, text.startsWith(QStringLiteral("需输入")) ? MsgIcon::None : MsgIcon::Exclamation);
}

void SCode::DrawCode() {
  symbol_ = QImage();
  QImage symbol;
  if (codeType_ != 0) {
    if (!barcode_)
      barcode_ = std::make_unique<vemoBarcode>();
    BarcodeResult result;
    switch (style_) {
    case 0:
      result = barcode_->Code128(kBarHeight, value_, showData_);
      break;
    case 1:
      result = barcode_->Code39(kBarHeight, value_, showData_, false);
      break;
    case 2:
      result = barcode_->EAN13(kBarHeight, value_, showData_);
      break;
    case 3:
      result = barcode_->EAN8(kBarHeight, value_, showData_);
      break;
    default:
      break;
    }
    if (result.refused()) {
      Cls();
      refuse(result.refusalText());
      return;
    }
    symbol = result.picture;
  } else if (!value_.isEmpty()) {
    // No value draws no symbol, as a barcode of no text draws none: a
    // symbol of the empty text would read as a code the bill never held.
    const QrRequest request = *qrRequest(value_);
    // A symbol made ahead (a continuous run's next records) is the one the
    // encoder would make here; any other is made now.
    std::optional<QImage> ahead;
    if (QrAhead *made = QrAhead::current())
      ahead = made->take(request);
    if (ahead) {
      symbol = std::move(*ahead);
    } else {
      if (!qrCode_)
        qrCode_ = std::make_unique<clsQRCode>();
      symbol = request.encode(*qrCode_);
    }
    if (symbol.isNull()) {
      Cls();
      refuse(QStringLiteral("生成二维码错误，请检查版本等参数是否正确！"));
      return;
    }
  }
  refusedKey_.clear();
  if (symbol.isNull()) {
    Cls();
    return;
  }
  symbol_ = symbol.convertToFormat(QImage::Format_RGB32);
  PictureSurface &surface = *PicSource();
  const QSize size = surfaceSize();
  if (symbol.format() == QImage::Format_RGB32) {
    // An opaque symbol covers the whole surface, in the colours Image hands
    // on, stretched only when the surface is painted or read.
    surface.picture = QImage();
    surface.stretchOver(symbol_, QSize(qMax(1, size.width()), qMax(1, size.height())));
    surface.update();
    return;
  }
  if (symbol.hasAlphaChannel()) {
    Cls(); // shows through where the symbol is see-through
  } else {
    // An opaque symbol covers the whole surface: drawn straight in the
    // colours Image hands on, with no clearing and no conversion.
    surface.picture = QImage();
    surface.setImage(QImage(qMax(1, size.width()), qMax(1, size.height()), QImage::Format_RGB32));
  }
  QImage &image = surface.drawing();
  QPainter painter(&image);
  // Whole modules: no smoothing between dark and light.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(QPoint(0, 0), image.size()), symbol);
  painter.end();
  surface.update();
}

void SCode::readStoredProperty(const QString &name, const QVariant &value) {
  PictureElement::readStoredProperty(name, value);
  if (name == QLatin1String("BackColor"))
    surfaceColour_ = fromWinColor(value.toLongLong());
}

QList<Element::PersistedProperty> SCode::persistedProperties() const {
  QList<PersistedProperty> list{
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("ForeColor"), 0},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("Locked"), false},
  };
  list += printPlacement();
  list += QList<PersistedProperty>{
      {QStringLiteral("RunCode"), QString()},
      {QStringLiteral("Ver"), 0},
      {QStringLiteral("ECLevel"), 1},
      {QStringLiteral("MaskType"), 0},
      {QStringLiteral("Code"), 1},
      {QStringLiteral("Style"), 0},
      {QStringLiteral("ShowData"), true},
      {QStringLiteral("QuietZone"), 2},
  };
  return list;
}

TQ_REGISTER_ELEMENT(SCode)

} // namespace tq
