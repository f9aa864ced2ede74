#include "elements/grid/grid_value.h"

namespace tq::grid {

QString buildGridValue(int rows, int cols, const std::function<QString(int, int)> &valueAt) {
  if (rows <= 0 || cols <= 0)
    return {};
  QString out;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      if (!out.isEmpty())
        out += kGridValueSeparator;
      out += QString::number(r) + QLatin1Char(';') + QString::number(c) + QLatin1Char(':') + valueAt(r, c);
    }
  }
  return out;
}

namespace {

bool readIndex(const QString &text, int &out) {
  if (text.isEmpty())
    return false;
  for (QChar ch : text)
    if (!ch.isDigit() || ch.unicode() > 127)
      return false;
  bool ok = false;
  out = text.toInt(&ok);
  return ok;
}

} // namespace

QList<GridValueEntry> parseGridValue(const QString &text) {
  QList<GridValueEntry> out;
  if (text.isEmpty())
    return out;
  for (const QString &entry : text.split(kGridValueSeparator)) {
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
      continue;
    const QString address = entry.left(colon);
    const int semi = address.indexOf(QLatin1Char(';'));
    if (semi < 0)
      continue;
    GridValueEntry e;
    if (!readIndex(address.left(semi), e.row) || !readIndex(address.mid(semi + 1), e.col))
      continue;
    e.value = entry.mid(colon + 1);
    out.append(e);
  }
  return out;
}

} // namespace tq::grid
