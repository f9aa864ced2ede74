#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

namespace tq::LoadImage {

// Placement modes of the picture renderer.
enum PlaceMode { Fit = 0, Stretch = 1, NaturalSize = 2, FitNoEnlarge = 4 };

// Where a picture of the natural size lands in the box: modes 0 fit, 1 stretch,
// 2 natural size, 4 fit without enlarging (stream entry only), any other
// natural size at (0, 0). random gives numbers in [0, 1) for the random place.
QRect PlacePicture(QSize natural, int originX, int originY, int boxWidth, int boxHeight, int placeMode,
                   int randomPlace, int zoomPercent, bool streamEntry,
                   const std::function<double()> &random = {});

// Draws a picture file or picture bytes into target, placed in the box, then
// turned by rotation degrees about the target's origin and shifted. Draws
// nothing for a missing or unreadable picture; clears nothing.
void DrawImageFile(QPainter &target, const QString &path, int originX, int originY, int boxWidth,
                   int boxHeight, int placeMode, int randomPlace, int zoomPercent, int rotation, int shiftX,
                   int shiftY);
void DrawImageStream(QPainter &target, const QByteArray &bytes, int originX, int originY, int boxWidth,
                     int boxHeight, int placeMode, int randomPlace, int zoomPercent, int rotation, int shiftX,
                     int shiftY);

} // namespace tq::LoadImage
