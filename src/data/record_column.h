#pragma once

#include <QString>

namespace tq::data {

// The column an element owns in the template's record tables, as its Jet
// type ("Time", "OLEObject", "MEMO", "DOUBLE", "TEXT(255)"), from the
// element row's M控件类型, MT1, MT5, MT6 and MT9; empty when the element
// takes no part in the bill query.
QString recordColumnType(const QString &kind, const QString &mt1, const QString &mt5, const QString &mt6,
                         const QString &mt9);

// Whether a record column declared `declared` can hold what an element of
// M控件类型 `kind` saves (its own column type `jetType`, empty when it has
// none): a picture bytes or its path, a date a date or a text, a grid its
// text, and every other element its value as a number, a date or a text
// (the value goes in where the column can take it, else NULL). Bytes where
// no picture is saved, or for an element that saves a text a number column
// of a type the program never declares (REAL), is another program's change.
bool recordColumnFits(const QString &kind, const QString &jetType, const QString &declared);

} // namespace tq::data
