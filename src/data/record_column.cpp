#include "data/record_column.h"

#include "platform/db/column_type.h"

namespace tq::data {

namespace {

bool isZeroOrEmpty(const QString &v) {
  return v.trimmed().isEmpty() || v.trimmed().toDouble() == 0;
}
double num(const QString &v) {
  return v.trimmed().toDouble();
}

// Text of any length counts as one kind.
db::ColumnKind kindOf(const db::ColumnType &type) {
  const db::ColumnKind k = type.kind();
  return k == db::ColumnKind::LongText ? db::ColumnKind::Text : k;
}

} // namespace

QString recordColumnType(const QString &kind, const QString &mt1, const QString &mt5, const QString &mt6,
                         const QString &mt9) {
  if (kind == u"直线" || kind == u"矩形" || kind == u"按钮")
    return {};
  if (kind == u"标签" && isZeroOrEmpty(mt9))
    return {};
  if (kind == u"图片" && isZeroOrEmpty(mt6))
    return {};
  if (kind == u"日期" && num(mt1) <= 3)
    return QStringLiteral("Time");
  if (kind == u"图片" && num(mt5) == 1)
    return QStringLiteral("OLEObject");
  if ((kind == u"编辑框" || kind == u"标签") && num(mt1) == 13)
    return QStringLiteral("MEMO");
  if (kind == u"表格")
    return QStringLiteral("MEMO");
  if (kind == u"金额明细")
    return QStringLiteral("DOUBLE");
  if (kind == u"间隔框" && num(mt1) == 0)
    return QStringLiteral("DOUBLE");
  if (kind == u"编辑框" && num(mt1) != 0 && num(mt1) != 10)
    return QStringLiteral("DOUBLE");
  if (kind == u"标签" && num(mt1) != 0)
    return QStringLiteral("DOUBLE");
  return QStringLiteral("TEXT(255)");
}

bool recordColumnFits(const QString &kind, const QString &jetType, const QString &declared) {
  if (jetType.isEmpty())
    return true; // no column of the element's own
  const db::ColumnType column = db::ColumnType::fromDeclared(declared);
  const db::ColumnKind k = kindOf(column);
  using K = db::ColumnKind;
  bool fits = false;
  if (kind == u"图片")
    fits = k == K::Binary || k == K::Text;
  else if (kind == u"日期")
    fits = k == K::Date || k == K::Text;
  else if (kind == u"表格")
    fits = k == K::Text;
  else
    fits = k == K::Number || k == K::Date || k == K::Text;
  // A number column for an element that saves a text is one the program
  // declares (the value then goes in where it reads as a number), never
  // one of another program's types.
  db::ColumnType own;
  if (fits && k == K::Number && db::ColumnType::fromJet(jetType, &own) && kindOf(own) != K::Number)
    fits = declared.trimmed().compare(column.declaredType(), Qt::CaseInsensitive) == 0;
  return fits;
}

} // namespace tq::data
