/*
 * Derives an element's print geometry from its screen geometry. SmartPosition finds the row by
 * name, works out how many pixels make a millimetre across and down, and divides the screen
 * measures by that. The kind's own checks run first, and the new values wait in a list until each
 * has been tested against its column.
 */
#include "designer/store/smart_position.h"

#include "data/template_rows.h"
#include "platform/db/column_type.h"
#include "platform/db/recordset.h"

#include <QStringList>

#include <cmath>

namespace tq::designer {

// 0.125 gives 12.5, which goes to 12 and so 0.12, while 0.375 gives 37.5 and ends as 0.38.
double roundMm(double v) {
  return std::nearbyint(v * 100) / 100; // the current rounding mode sends halves to even
}

namespace {
QString mm(double v) {
  return QString::number(roundMm(v), 'g', 15);
}
} // namespace

// At 4 pixels a millimetre "80,40,40" becomes "20,10,10". An empty text still splits into one
// empty part, so it too gives the null result the caller tests for.
QString printDateParts(const QString &mt5, double sx) {
  QStringList out;
  for (const QString &p : mt5.split(QLatin1Char(','))) {
    bool ok = false;
    const double v = p.trimmed().toDouble(&ok);
    if (!ok)
      return {};
    out << mm(v / sx);
  }
  return out.join(QLatin1Char(','));
}

bool SmartPosition(db::Recordset &rows, const data::TemplateHeader &head, const QString &name,
                   QString *error) {
  int row = -1;
  for (int r = 0; r < rows.recordCount(); ++r)
    if (rows.value(r, rows.fieldIndex(QStringLiteral("控件名称"))).toString() == name) {
      row = r;
      break;
    }
  if (row < 0)
    return false;
  double sx = 0, sy = 0;
  const double zoom = head.backgroundZoom / 100;
  if (head.blankBackground) {
    sx = sy = zoom * 4;
  } else if (head.pageWidth > 0 && head.pageHeight > 0) {
    sx = zoom * (head.pixelWidth / head.pageWidth);
    // Passing through float leaves about seven digits in the vertical scale, unlike sx; without it
    // a height or top margin near a rounding edge could change.
    sy = double(float(zoom * (head.pixelHeight / head.pageHeight)));
  }
  // Written as a negated test so that NaN is refused along with zero, which is what a page without
  // a size leaves here.
  if (!(sx > 0) || !(sy > 0))
    return false;
  const auto get = [&](const char16_t *f) { return rows.value(row, rows.fieldIndex(QString::fromUtf16(f))); };
  const auto num = [&](const char16_t *f) { return get(f).toString().trimmed().toDouble(); };
  const QString kind = get(u"M控件类型").toString();

  // Work out the kind's own part first, so that a refusal changes nothing.
  QString spacing;
  double width = num(u"M宽度") / sx;
  if (kind == u"日期") {
    spacing = printDateParts(get(u"MT5").toString(), sx);
    if (spacing.isNull())
      return false;
  } else if (kind == u"金额明细") {
    // Both ends count: MT3 of 1 and MT4 of 10 make 10 cells. A width of 240 pixels with MT6 of 2
    // loses 40, and the remaining 200 at 4 pixels a millimetre give 50 mm and a spacing of 5.
    const int cells = int(num(u"MT4") - num(u"MT3") + 1);
    if (cells <= 0)
      return false;
    width = roundMm((num(u"M宽度") - 20 * std::abs(int(num(u"MT6")))) / sx);
    spacing = mm(width / cells);
  } else if (kind == u"间隔框") {
    const double pw = roundMm(width);
    if (num(u"MT1") == 0) {
      const int cells = int(num(u"MT4") - num(u"MT3") + 1);
      if (cells <= 0)
        return false;
      spacing = mm((pw - (num(u"MT7") / sx) * cells) / cells);
    } else {
      const int cells = int(num(u"MT2"));
      if (cells <= 0)
        return false;
      // Here MT7 is taken off once less than there are cells, above once per cell. For 50 mm, 5
      // cells and MT7 worth 2 mm this gives 42 / 5 = 8.4, the other branch 8.
      spacing = mm((pw - (num(u"MT7") / sx) * (cells - 1)) / cells);
    }
  }
  rows.setPosition(row);
  QList<QPair<int, QVariant>> values;
  const auto set = [&](const char16_t *f, const QVariant &v) {
    values.append({rows.fieldIndex(QString::fromUtf16(f)), v});
  };
  set(u"P字体", get(u"M字体"));
  set(u"P字体颜色", get(u"M字体颜色"));
  set(u"P宽度", mm(width));
  set(u"P高度", mm(num(u"M高度") / sy));
  set(u"P顶边距", mm(num(u"M顶边距") / sy));
  set(u"P左边距", mm(num(u"M左边距") / sx));
  // Kinds without a spacing of their own keep whatever P字符间隔 already holds.
  if (!spacing.isNull())
    set(u"P字符间隔", spacing);
  // The row takes every print value or none: a value its column refuses
  // leaves the row as it was and says why.
  for (const auto &[field, v] : values) {
    bool fits = field >= 0 && rows.isUpdatable(field);
    if (fits)
      db::toStored(rows.fieldKind(field), v, &fits);
    if (!fits) {
      if (error)
        *error = QStringLiteral("数据类型不匹配：") +
                 (field >= 0 ? rows.fieldName(field) : QStringLiteral("打印位置"));
      return false;
    }
  }
  for (const auto &[field, v] : values)
    if (!rows.setValue(row, field, v)) {
      if (error)
        *error = rows.lastError();
      return false;
    }
  return true;
}

} // namespace tq::designer
