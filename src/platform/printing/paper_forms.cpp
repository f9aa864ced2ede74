/*
 * Brings printer papers and user-added forms into one record measured in whole thousandths of a
 * millimetre, and keeps the added ones in a single in-memory list. A printer's papers are
 * converted afresh for each listing and the stored forms follow them; adding checks the name
 * against that joint list before it picks a number. Removal and the lookups by number or size see
 * the stored forms alone.
 */
#include "platform/printing/paper_forms.h"

#include "platform/printing/paper_numbers.h"

#include <QSizeF>

#include <cmath>

namespace tq::printing {

namespace {

// Rounded, not cut, so that a product a hair under 210000 does not become 209999; sizes are later
// compared for equality.
int thousandths(double mm) {
  return int(std::nearbyint(mm * 1000));
}

PaperForm formOfPaper(const QPageSize &paper) {
  PaperForm f;
  f.name = paper.name();
  f.width = widthOf(paper);
  f.height = heightOf(paper);
  // Right and bottom are measured from the sheet's left and top edges, so the whole sheet of A4 is
  // 0, 0, 210000, 297000.
  f.areaRight = f.width;
  f.areaBottom = f.height;
  f.number = paperNumber(paper);
  return f;
}

} // namespace

QPageSize PaperForm::pageSize() const {
  // ExactMatch keeps a form slightly off a standard size from being turned into that size.
  return QPageSize(QSizeF(width / 1000.0, height / 1000.0), QPageSize::Millimeter, name,
                   QPageSize::ExactMatch);
}

int widthOf(const QPageSize &paper) {
  return thousandths(paper.size(QPageSize::Millimeter).width());
}
int heightOf(const QPageSize &paper) {
  return thousandths(paper.size(QPageSize::Millimeter).height());
}

FormRegistry &FormRegistry::instance() {
  static FormRegistry registry;
  return registry;
}

QList<PaperForm> FormRegistry::forms(const PrinterInfo &printer) const {
  QList<PaperForm> out;
  for (const QPageSize &p : printer.paperSizes)
    out << formOfPaper(p);
  out << forms_;
  return out;
}

FormRegistry::AddResult FormRegistry::add(const PrinterInfo &printer, const QString &name, int width,
                                          int height, int areaLeft, int areaTop, int areaRight,
                                          int areaBottom) {
  if (width <= 0 || height <= 0 || name.isEmpty())
    return AddResult::BadSize;
  if (formPosition(forms(printer), name) > 0)
    return AddResult::NameExists;
  // One above the highest number held: with 256 and 258 taken the next is 259, and 257 stays free
  // until the range runs out.
  int number = kFirstNumber;
  for (const PaperForm &f : forms_)
    number = std::max(number, f.number + 1);
  if (number > kLastNumber) {
    // Numbers of deleted forms are taken again once the top is reached.
    number = 0;
    for (int n = kFirstNumber; n <= kLastNumber && number == 0; ++n)
      if (!ofNumber(n))
        number = n;
    if (number == 0)
      return AddResult::Full;
  }
  PaperForm f;
  f.name = name;
  f.width = width;
  f.height = height;
  f.areaLeft = areaLeft;
  f.areaTop = areaTop;
  // A negative edge means the sheet's own; 0 is kept as given.
  f.areaRight = areaRight < 0 ? width : areaRight;
  f.areaBottom = areaBottom < 0 ? height : areaBottom;
  f.number = number;
  f.userForm = true;
  forms_ << f;
  return AddResult::Added;
}

bool FormRegistry::remove(const QString &name) {
  for (qsizetype i = 0; i < forms_.size(); ++i)
    if (forms_[i].name == name) {
      forms_.removeAt(i);
      return true;
    }
  return false;
}

std::optional<PaperForm> FormRegistry::ofNumber(int number) const {
  for (const PaperForm &f : forms_)
    if (f.number == number)
      return f;
  return std::nullopt;
}

std::optional<PaperForm> FormRegistry::ofSize(int width, int height) const {
  QString name;
  const int at = findFormBySize(forms_, width, height, &name);
  if (at == 0)
    return std::nullopt;
  // Positions count from 1, the list from 0.
  return forms_.at(at - 1);
}

int findFormBySize(const QList<PaperForm> &forms, int width, int height, QString *name) {
  int found = 0;
  if (name)
    name->clear();
  // No early stop: a later match overwrites an earlier one, so matches at indexes 0 and 2 give 3.
  // Width and height are not swapped to find a match.
  for (qsizetype i = 0; i < forms.size(); ++i)
    if (forms[i].width == width && forms[i].height == height) {
      found = int(i) + 1;
      if (name)
        *name = forms[i].name;
    }
  return found;
}

int formPosition(const QList<PaperForm> &forms, const QString &name) {
  for (qsizetype i = 0; i < forms.size(); ++i)
    if (forms[i].name == name)
      return int(i) + 1;
  return 0;
}

} // namespace tq::printing
