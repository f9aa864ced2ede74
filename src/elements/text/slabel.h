#pragma once

#include "elements/element.h"

#include <QImage>

namespace tq {

struct WrappedText;

// The label element ("标签"): text the element draws itself, word-wrapped,
// shrunk to fit, spaced or rotated by a right angle, over a transparent or
// opaque background. It takes no input.
class SLabel : public Element {
  Q_OBJECT
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(QString ProFix READ ProFix WRITE setProFix)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(QString FormatStr READ FormatStr WRITE setFormatStr)
  Q_PROPERTY(int FormatType READ FormatType WRITE setFormatType)
  Q_PROPERTY(bool ZeroStyle READ ZeroStyle WRITE setZeroStyle)
  Q_PROPERTY(int AlignHorizontal READ AlignHorizontal WRITE setAlignHorizontal)
  Q_PROPERTY(int AlignVertical READ AlignVertical WRITE setAlignVertical)
  Q_PROPERTY(int TextStyle READ TextStyle WRITE setTextStyle)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(int ChrSpace READ ChrSpace WRITE setChrSpace)
  Q_PROPERTY(qint64 hdc READ hdc)
  Q_PROPERTY(int TextAngle READ TextAngle WRITE setTextAngle)
  Q_PROPERTY(int LineSpace READ LineSpace WRITE setLineSpace)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  Q_PROPERTY(bool Thousands READ Thousands WRITE setThousands)
  Q_PROPERTY(int NumDecimal READ NumDecimal WRITE setNumDecimal)
  Q_PROPERTY(QString CtlName READ CtlName WRITE setCtlName)

public:
  explicit SLabel(QWidget *parent = nullptr);

  QString ProFix() const { return proFix_; }
  void setProFix(const QString &v);
  QString Value() const { return value_; }
  void setValue(const QString &v);
  QString FormatStr() const { return formatStr_; }
  void setFormatStr(const QString &v);
  int FormatType() const { return formatType_; }
  void setFormatType(int v);
  bool ZeroStyle() const { return zeroStyle_; }
  void setZeroStyle(bool v);
  int AlignHorizontal() const { return alignHorizontal_; }
  void setAlignHorizontal(int v);
  int AlignVertical() const { return alignVertical_; }
  void setAlignVertical(int v);
  int TextStyle() const { return textStyle_; }
  void setTextStyle(int v);
  QString Text() const { return text_; }
  void setText(const QString &v);
  int ChrSpace() const { return chrSpace_; }
  void setChrSpace(int v);
  qint64 hdc() const { return opaqueHandle(&surface_); }
  int TextAngle() const { return textAngle_; }
  void setTextAngle(int v);
  int LineSpace() const { return lineSpace_; }
  void setLineSpace(int v);
  bool Thousands() const { return thousands_; }
  void setThousands(bool v);
  int NumDecimal() const { return numDecimal_; }
  void setNumDecimal(int v);
  QString CtlName() const { return ctlName_; }
  void setCtlName(const QString &v);

  // Assigning the font also sets the design size every drawing starts from.
  void setElementFont(const QFont &f) override;
  // A shrinking label's font is the size its drawing picked.
  QFont Font() const override;
  double designSize() const { return designSize_; }

  Q_INVOKABLE void Refresh() override;
  Q_INVOKABLE QString NumToHundred(double s) const;

  QList<PersistedProperty> persistedProperties() const override;

  // The drawing as it stands (what repaints show), drawn first if it waits.
  const QImage &surface() const;
  // How many times the surface was drawn (opening a form draws each label in
  // view once; one out of view waits until it is shown).
  int drawCount() const { return drawCount_; }

  // The top edge of laid-out text of height h in a label of height H with
  // inset bs, by AlignVertical (halves to the even pixel when centred).
  static int textTop(int alignVertical, int H, int bs, int h);

  // What a drawing of the label depends on.
  struct SurfaceKey;

protected:
  void layOut() override { redraw(); }
  void rowSetUpEnded() override;
  void paintEvent(QPaintEvent *event) override;
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  void FormatValue();
  // Draws the label now where that sets its text, else marks its picture
  // (and a shrinking label's font) to be picked when next shown or asked for.
  void DrawLabel();
  void drawSurface();
  // DrawLabel, or, while the row sets the label up, a note to draw at its end.
  void redraw();
  // Draws the text as wrapped to the label's inner width, h high in all.
  void drawMeasured(QPainter &p, const WrappedText &wrapped, int h);
  void drawSpaced(QPainter &p, const QFont &font);
  void drawRotated(QPainter &p, const QFont &font);

  QString proFix_;
  QString value_;
  QString formatStr_;
  int formatType_ = 0;
  bool zeroStyle_ = true;
  int alignHorizontal_ = 0;
  int alignVertical_ = 2;
  int textStyle_ = 0;
  QString text_;
  int chrSpace_ = 0;
  int textAngle_ = 0;
  int lineSpace_ = 0;
  bool thousands_ = true;
  int numDecimal_ = 2;
  QString ctlName_;
  double designSize_ = 0;
  QImage surface_;
  bool drawPending_ = false;
  bool picturePending_ = false;
  int drawCount_ = 0;
};

} // namespace tq
