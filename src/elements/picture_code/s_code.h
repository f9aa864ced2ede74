#pragma once

#include "elements/picture_code/codes/barcode.h"
#include "elements/picture_code/codes/qr_code.h"
#include "elements/picture_code/picture_element.h"

#include <memory>
#include <optional>

namespace tq {

// The code element: its Value as a QR Code symbol (CodeType 0) or as a
// barcode (Code 128, Code 39, EAN-13, EAN-8 by style), drawn one pixel per
// module and stretched over the drawing surface.
class SCode : public PictureElement {
  Q_OBJECT
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(int CodeType READ CodeType WRITE setCodeType)
  Q_PROPERTY(int style READ style WRITE setStyle)
  Q_PROPERTY(bool ShowData READ ShowData WRITE setShowData)
  Q_PROPERTY(int ver READ ver WRITE setVer)
  Q_PROPERTY(int ECLevel READ ECLevel WRITE setECLevel)
  Q_PROPERTY(int MaskType READ MaskType WRITE setMaskType)
  Q_PROPERTY(int Code READ Code WRITE setCode)
  Q_PROPERTY(int QuietZone READ QuietZone WRITE setQuietZone)
  Q_PROPERTY(QImage Image READ Image)
  Q_PROPERTY(QImage Symbol READ Symbol)
  // The stored settings spell these two with a capital.
  Q_PROPERTY(int Style READ style WRITE setStyle DESIGNABLE false)
  Q_PROPERTY(int Ver READ ver WRITE setVer DESIGNABLE false)

public:
  static constexpr int kBarHeight = 6; // tens of pixels

  explicit SCode(QWidget *parent = nullptr);
  ~SCode() override;

  QString Value() const { return value_; }
  void setValue(const QString &v);
  int CodeType() const { return codeType_; }
  void setCodeType(int v);
  int style() const { return style_; }
  void setStyle(int v);
  bool ShowData() const { return showData_; }
  void setShowData(bool v);
  int ver() const { return ver_; }
  void setVer(int v);
  int ECLevel() const { return ecLevel_; }
  void setECLevel(int v);
  int MaskType() const { return maskType_; }
  void setMaskType(int v);
  int Code() const { return code_; }
  void setCode(int v);
  int QuietZone() const { return quietZone_; }
  void setQuietZone(int v);
  // What printing takes: the drawing surface's current image.
  QImage Image() const;
  // The symbol last drawn, one pixel per module (null when there is none):
  // Image is this picture stretched over the surface.
  QImage Symbol() const { return symbol_; }
  // Whether Image is still to be made, as stretchModules(*symbol, *size)
  // (the symbol being Symbol): what hands the code on can then carry the
  // modules and the size alone.
  bool owedStretch(QImage *symbol, QSize *size) const;
  // What the QR encoder is asked for a symbol of that value with the
  // current settings, as DrawCode asks it; nullopt when the element draws
  // no QR symbol (a barcode, an empty value).
  std::optional<QrRequest> qrRequest(const QString &value) const;

  QList<PersistedProperty> persistedProperties() const override;

protected:
  void layOut() override;
  QColor clearColor() const override { return surfaceColour_; }
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  void DrawCode();
  // Tells the user why there is no symbol, once for each text and settings.
  void refuse(const QString &text);
  QString symbolKey() const;

  QString value_;
  int codeType_ = 0;
  int style_ = 0;
  bool showData_ = true;
  int ver_ = 0;
  int ecLevel_ = 1;
  int maskType_ = 0;
  int code_ = 1;
  int quietZone_ = 2;
  QColor surfaceColour_;
  QImage symbol_;
  std::unique_ptr<clsQRCode> qrCode_;
  std::unique_ptr<vemoBarcode> barcode_;
  QString refusedKey_;
};

} // namespace tq
