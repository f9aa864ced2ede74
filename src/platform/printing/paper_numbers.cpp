#include "platform/printing/paper_numbers.h"

#include "platform/printing/paper_forms.h"

namespace tq::printing {

int paperNumber(const QPageSize &paper) {
  if (!paper.isValid())
    return 0;
  if (paper.id() == QPageSize::Custom) {
    const auto form = FormRegistry::instance().ofSize(widthOf(paper), heightOf(paper));
    return form ? form->number : kUserPaper;
  }
  const int windows = paper.windowsId();
  if (windows > 0 && windows != kUserPaper)
    return windows;
  return kQtOnlyPaperBase + int(paper.id());
}

QPageSize paperOfNumber(int number) {
  if (number >= kQtOnlyPaperBase && number - kQtOnlyPaperBase <= int(QPageSize::LastPageSize)) {
    const auto id = QPageSize::PageSizeId(number - kQtOnlyPaperBase);
    if (id != QPageSize::Custom && QPageSize(id).windowsId() <= 0)
      return QPageSize(id);
    return QPageSize();
  }
  if (number >= FormRegistry::kFirstNumber && number <= FormRegistry::kLastNumber) {
    const auto form = FormRegistry::instance().ofNumber(number);
    return form ? form->pageSize() : QPageSize();
  }
  if (number <= 0 || number >= kUserPaper)
    return QPageSize();
  const QPageSize::PageSizeId id = QPageSize::id(number);
  return id == QPageSize::Custom ? QPageSize() : QPageSize(id);
}

} // namespace tq::printing
