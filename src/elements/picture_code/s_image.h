#pragma once

#include "elements/picture_code/picture_element.h"

#include <QByteArray>

namespace tq {

// The picture element: a picture from a file (FilePath) or from bytes kept
// with the template (FilePath "嵌入图片", ImageStream), placed in the drawing
// surface by the picture renderer.
class SImage : public PictureElement {
  Q_OBJECT
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(QString FilePath READ FilePath WRITE setFilePath)
  Q_PROPERTY(int Embed READ Embed WRITE setEmbed)
  Q_PROPERTY(int ScaleMethod READ ScaleMethod WRITE setScaleMethod)
  Q_PROPERTY(QByteArray ImageStream READ ImageStream WRITE setImageStream)
  Q_PROPERTY(int ScaleRate READ ScaleRate WRITE setScaleRate)
  Q_PROPERTY(int ScaleLocal READ ScaleLocal WRITE setScaleLocal)
  Q_PROPERTY(int Rotate READ Rotate WRITE setRotate)
  Q_PROPERTY(int SetX READ SetX WRITE setSetX)
  Q_PROPERTY(int SetY READ SetY WRITE setSetY)
  Q_PROPERTY(QImage Image READ Image)

public:
  static QString embeddedPath() { return QStringLiteral("嵌入图片"); }
  // Shown in place of the picture when FilePath names no file.
  static QString missingPathText() { return QStringLiteral("图片路径有误，请检查！"); }
  // The print picture is rendered at this many times the screen size in the
  // fit placement, less for a picture that would take too much memory.
  static constexpr int kPrintScale = 15;
  static constexpr qint64 kMaxPrintPixels = 25'000'000;

  explicit SImage(QWidget *parent = nullptr);

  QString FilePath() const { return filePath_; }
  void setFilePath(const QString &v);
  int Embed() const { return embed_; }
  void setEmbed(int v);
  int ScaleMethod() const { return scaleMethod_; }
  void setScaleMethod(int v);
  QByteArray ImageStream() const { return imageStream_; }
  void setImageStream(const QByteArray &v);
  int ScaleRate() const { return scaleRate_; }
  void setScaleRate(int v);
  int ScaleLocal() const { return scaleLocal_; }
  void setScaleLocal(int v);
  int Rotate() const { return rotate_; }
  void setRotate(int v);
  int SetX() const { return setX_; }
  void setSetX(int v);
  int SetY() const { return setY_; }
  void setSetY(int v);
  // The picture for printing; null when the file is missing (told once per
  // path). While nothing it is drawn from changes, the picture drawn before
  // is given again, the very same one: a run prints the template's picture
  // on every page, and the page file and the printer keep it once.
  QImage Image();

  QList<PersistedProperty> persistedProperties() const override;

protected:
  void layOut() override;
  QColor clearColor() const override;
  bool raisesDblClick() const override { return true; }

private:
  // A path is set (not the embedded mark) and names no file.
  bool pathMissing() const;
  void reportMissingPath();
  void drawMissingPath(QImage &target) const;
  void drawPicture(QImage &target, int zoom, bool copyBackground);

  QString filePath_;
  int embed_ = 0;
  int scaleMethod_ = 0;
  QByteArray imageStream_;
  int scaleRate_ = 0;
  int scaleLocal_ = 0;
  int rotate_ = 0;
  int setX_ = 0;
  int setY_ = 0;
  QString reportedPath_;
  // What the print picture was last drawn from, and the picture.
  struct PrintInputs {
    QSize size;
    int scale = 0, scaleMethod = 0, scaleRate = 0, rotate = 0, setX = 0, setY = 0;
    QRgb clear = 0;
    QString path;
    qint64 fileSize = -1;
    qint64 modified = 0; // ms since the epoch
    QByteArray stream;
    // The picture's bytes are compared only when they are not the very
    // bytes held before: a run asks for the same picture on every page.
    bool operator==(const PrintInputs &o) const {
      return size == o.size && scale == o.scale && scaleMethod == o.scaleMethod && scaleRate == o.scaleRate &&
             rotate == o.rotate && setX == o.setX && setY == o.setY && clear == o.clear && path == o.path &&
             fileSize == o.fileSize && modified == o.modified &&
             ((stream.constData() == o.stream.constData() && stream.size() == o.stream.size()) ||
              stream == o.stream);
    }
  };
  PrintInputs printInputs_;
  QImage printPicture_;
};

} // namespace tq
