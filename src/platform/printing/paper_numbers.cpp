/*
 * Turns Qt page sizes into single numbers and back, with Windows numbers below 256 and Qt's ids
 * from 1000 up; the number for a custom size leads back to no paper.
 */
#include "platform/printing/paper_numbers.h"

namespace tq::printing {

int paperNumber(const QPageSize &paper) {
  if (!paper.isValid())
    return 0;
  if (paper.id() == QPageSize::Custom)
    return kUserPaper;
  const int windows = paper.windowsId();
  if (windows > 0 && windows != kUserPaper)
    return windows;
  return kQtOnlyPaperBase + int(paper.id());
}

QPageSize paperOfNumber(int number) {
  if (number >= kQtOnlyPaperBase && number - kQtOnlyPaperBase <= int(QPageSize::LastPageSize)) {
    const auto id = QPageSize::PageSizeId(number - kQtOnlyPaperBase);
    // A size with a Windows number is refused here, so A4 is named by 9 alone.
    if (id != QPageSize::Custom && QPageSize(id).windowsId() <= 0)
      return QPageSize(id);
    return QPageSize();
  }
  if (number <= 0 || number >= kUserPaper)
    return QPageSize();
  const QPageSize::PageSizeId id = QPageSize::id(number);
  return id == QPageSize::Custom ? QPageSize() : QPageSize(id);
}

} // namespace tq::printing
