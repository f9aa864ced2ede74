#pragma once

#include <QPageSize>

namespace tq::printing {

// The system keeps papers by their Windows paper numbers (9 = A4). Sizes
// that have a Windows number keep it; the standard sizes Qt knows that have
// none get a number of their own, kQtOnlyPaperBase plus Qt's size id, which
// stays the same from run to run and lies clear of the numbers Windows and
// custom paper forms use.
inline constexpr int kPaperA4 = 9;
inline constexpr int kUserPaper = 256; // a size of the user's own, named by no number
inline constexpr int kQtOnlyPaperBase = 1000;

// The number of a paper: 0 for an invalid size, kUserPaper for a size that
// is no standard one.
int paperNumber(const QPageSize &paper);
// The paper a number names; an invalid size when it names none.
QPageSize paperOfNumber(int number);

} // namespace tq::printing
