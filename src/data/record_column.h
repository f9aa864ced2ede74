#pragma once

#include <QString>

namespace tq::data {

// The column an element owns in the template's record tables, as its Jet
// type ("Time", "OLEObject", "MEMO", "DOUBLE", "TEXT(255)"), from the
// element row's M控件类型, MT1, MT5, MT6 and MT9; empty when the element
// takes no part in the bill query.
QString recordColumnType(const QString &kind, const QString &mt1, const QString &mt5, const QString &mt6,
                         const QString &mt9);

// Whether a record column declared `declared` holds what the element whose
// column type is `jetType` saves: the same kind (number, date, text of any
// length, bytes). A text saved into a column another program redeclared
// REAL or BLOB would be kept as something else, or as nothing.
bool recordColumnFits(const QString &jetType, const QString &declared);

} // namespace tq::data
