#include "elements/picture_code/module_stretch.h"

#include <QColorSpace>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// Which module each pixel of a line of `pixels` takes, of `modules`, in
// 16.16 fixed point.
class Steps {
public:
  Steps(qint64 modules, int pixels) : modules_(modules), step_((modules << 16) / pixels) {}
  qint64 at(qint64 pixel) const { return qMin(modules_ - 1, (pixel * step_ + step_ / 2) >> 16); }

private:
  qint64 modules_;
  qint64 step_;
};

std::vector<int> columnsOf(const QImage &symbol, int width) {
  const Steps steps(symbol.width(), width);
  std::vector<int> column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    column[std::size_t(x)] = int(steps.at(x));
  return column;
}

// The pictures stretchModules made last, by their cache keys and their
// symbols': a picture's key changes with any change to its pixels, so one
// found here is still the stretch, with no pixel to read. Each record's code
// is handed on just after it is drawn; a few suffice.
struct Made {
  qint64 image = 0, symbol = 0;
};
constexpr std::size_t kMadeKept = 16;
thread_local std::array<Made, kMadeKept> made{};
thread_local std::size_t madeNext = 0;

bool fits(const QImage &symbol, QSize size) {
  return !symbol.isNull() && symbol.format() == QImage::Format_RGB32 && size.width() > 0 && size.height() > 0;
}

// The runs of a line's pixels that take one module each, left to right: a
// module under no pixel's centre has none. Made once for each symbol width
// and line width, as every record's code has the same.
struct Run {
  int module, from, length;
};
struct Runs {
  std::vector<Run> runs;
  bool allShort = true; // none over four pixels
  int modules = -1, width = -1;
};

const Runs &runsOf(const QImage &symbol, int width) {
  thread_local Runs made;
  if (made.modules == symbol.width() && made.width == width)
    return made;
  std::vector<Run> &runs = made.runs;
  runs.clear();
  const std::vector<int> column = columnsOf(symbol, width);
  for (int x = 0; x < width; ++x) {
    if (!runs.empty() && runs.back().module == column[std::size_t(x)])
      ++runs.back().length;
    else
      runs.push_back({column[std::size_t(x)], x, 1});
  }
  made.allShort = std::all_of(runs.begin(), runs.end(), [](const Run &run) { return run.length <= 4; });
  made.modules = symbol.width();
  made.width = width;
  return made;
}

// Four pixels of one colour in one store: a run is filled four at a time,
// its last store reaching past it into the pixels after it, which are
// written after it.
void fillFour(QRgb *to, QRgb colour) {
  const QRgb four[4] = {colour, colour, colour, colour};
  std::memcpy(to, four, sizeof four);
}

void fillLine(QRgb *to, const QRgb *from, const Runs &runs) {
  if (runs.allShort) { // one store a run
    for (const Run &run : runs.runs)
      fillFour(to + run.from, from[run.module]);
    return;
  }
  for (const Run &run : runs.runs)
    for (int k = 0; k < run.length; k += 4)
      fillFour(to + run.from + k, from[run.module]);
}

} // namespace

QImage stretchModules(const QImage &symbol, QSize size) {
  if (!fits(symbol, size))
    return {};
  QImage out(size, QImage::Format_RGB32);
  if (out.isNull())
    return {};
  const int width = size.width(), height = size.height();
  const Runs &runs = runsOf(symbol, width);
  const Steps rows(symbol.height(), height);
  // Lines by their addresses: asking the image for each line checks its
  // sharing every time.
  uchar *const bits = out.bits();
  const qsizetype stride = out.bytesPerLine();
  const uchar *const modules = symbol.constBits();
  const qsizetype moduleStride = symbol.bytesPerLine();
  const std::size_t lineBytes = std::size_t(width) * sizeof(QRgb);
  qint64 last = -1;
  for (int y = 0; y < height; ++y) {
    const qint64 row = rows.at(y);
    auto *const to = reinterpret_cast<QRgb *>(bits + y * stride);
    if (row == last) { // the module row above, once more
      std::memcpy(to, bits + (y - 1) * stride, lineBytes);
      continue;
    }
    last = row;
    const auto *const from = reinterpret_cast<const QRgb *>(modules + row * moduleStride);
    if (qsizetype(height - 1 - y) * stride >= qsizetype(3 * sizeof(QRgb))) {
      // The stores past the line's end (three pixels at most) reach into
      // the lines below, made after this one.
      fillLine(to, from, runs);
    } else {
      // Too near the image's end: the line is made with room to spare.
      thread_local std::vector<QRgb> line;
      line.resize(std::size_t(width) + 4);
      fillLine(line.data(), from, runs);
      std::memcpy(to, line.data(), lineBytes);
    }
  }
  made[madeNext++ % kMadeKept] = {out.cacheKey(), symbol.cacheKey()};
  return out;
}

bool stretchModulesLine(const QImage &symbol, QSize size, int y, QRgb *line) {
  if (!fits(symbol, size) || y < 0 || y >= size.height())
    return false;
  const Steps rows(symbol.height(), size.height());
  const auto *const from = reinterpret_cast<const QRgb *>(symbol.constScanLine(int(rows.at(y))));
  thread_local std::vector<QRgb> room;
  room.resize(std::size_t(size.width()) + 4); // the last run's store reaches past the line
  fillLine(room.data(), from, runsOf(symbol, size.width()));
  std::memcpy(line, room.data(), std::size_t(size.width()) * sizeof(QRgb));
  return true;
}

int moduleRowOf(const QImage &symbol, int height, int y) {
  return int(Steps(symbol.height(), height).at(y));
}

bool sameStretch(const QImage &a, const QImage &b, QSize size) {
  if (!fits(a, size) || !fits(b, size))
    return false;
  if (a.cacheKey() == b.cacheKey())
    return true;
  const std::vector<int> columnA = columnsOf(a, size.width()), columnB = columnsOf(b, size.width());
  const Steps rowsA(a.height(), size.height()), rowsB(b.height(), size.height());
  for (int y = 0; y < size.height(); ++y) {
    const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(int(rowsA.at(y))));
    const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(int(rowsB.at(y))));
    for (int x = 0; x < size.width(); ++x)
      if (lineA[columnA[std::size_t(x)]] != lineB[columnB[std::size_t(x)]])
        return false;
  }
  return true;
}

bool stretchesModules(const QImage &image, const QImage &symbol) {
  if (!fits(symbol, image.size()) || image.format() != QImage::Format_RGB32 || image.colorSpace().isValid() ||
      !image.textKeys().isEmpty() || !image.offset().isNull() || image.devicePixelRatio() != 1.0)
    return false;
  const Made key{image.cacheKey(), symbol.cacheKey()};
  if (std::any_of(made.begin(), made.end(),
                  [&](const Made &m) { return m.image == key.image && m.symbol == key.symbol; }))
    return true;
  const int width = image.width();
  const std::vector<int> column = columnsOf(symbol, width);
  const Steps rows(symbol.height(), image.height());
  qint64 last = -1;
  for (int y = 0; y < image.height(); ++y) {
    const qint64 row = rows.at(y);
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    if (row == last) {
      if (std::memcmp(line, image.constScanLine(y - 1), std::size_t(width) * sizeof(QRgb)) != 0)
        return false;
      continue;
    }
    last = row;
    const auto *from = reinterpret_cast<const QRgb *>(symbol.constScanLine(int(row)));
    for (int x = 0; x < width; ++x)
      if (line[x] != from[column[std::size_t(x)]])
        return false;
  }
  return true;
}

} // namespace tq
