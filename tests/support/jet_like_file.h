#pragma once

#include <QByteArray>

namespace tq::test {

// A file that starts as a Jet 4 database does (its first page names the
// engine and the version) and goes on with pages of the kinds a Jet file
// has, filled with bytes drawn from `seed`, then damaged by bit flips, a
// cut or holes. No real Jet file can be made here; these are what a
// damaged one looks like to a reader.
QByteArray damagedJetLikeFile(quint32 seed);

} // namespace tq::test
