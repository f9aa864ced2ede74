/*
 * Turns a table of cells into one text and back. The builder walks row by row and asks a callback
 * for each value; the reader splits the text again and drops entries it cannot address. Nothing is
 * escaped, so values must lose the separator before they reach a cell.
 */
#include "elements/grid/grid_value.h"

#include "platform/ui/ui_service.h"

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
  // toInt() alone would also take a sign or surrounding spaces; overflow is left to ok.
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
    // Only the first colon divides: "2;3:10:30" gives row 2, column 3, value "10:30".
    e.value = entry.mid(colon + 1);
    out.append(e);
  }
  return out;
}

QString storableCellValue(const QString &text) {
  if (canStoreInGridValue(text))
    return text;
  QString kept = text;
  kept.remove(kGridValueSeparator);
  ui::warn(QStringLiteral("表格单元格的值不能含有\"|\"，\"%1\"已存为\"%2\"。").arg(text, kept));
  return kept;
}

} // namespace tq::grid
