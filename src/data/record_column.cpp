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

bool recordColumnFits(const QString &jetType, const QString &declared) {
  db::ColumnType wanted;
  if (jetType.isEmpty() || !db::ColumnType::fromJet(jetType, &wanted))
    return true; // no column of the element's own
  return kindOf(db::ColumnType::fromDeclared(declared)) == kindOf(wanted);
}

} // namespace tq::data
