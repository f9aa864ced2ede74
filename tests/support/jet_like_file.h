#pragma once

#include <QByteArray>
#include <QString>

namespace tq::test {

// A small sound file of the Jet 4 engine, made byte by byte: its catalog
// names one table, 模板, with a long "A", a text "B" of 50 characters and a
// memo "C", and two rows: (7, "甲乙", "备注") and (8, Null, Null).
QByteArray soundJetFile();

// A sound file whose one table, named `table`, has `columns` columns of one
// byte each (c1, c2, ...) and `rows` rows: small values, many of them.
QByteArray wideJetFile(const QString &table, int columns, int rows);

// That file damaged as files on disk are: bit flips, a cut, holes of zeros
// or of 0xff, drawn from `seed`. Its first bytes stay, so it still starts
// as a Jet file.
QByteArray damagedJetLikeFile(quint32 seed);

} // namespace tq::test
