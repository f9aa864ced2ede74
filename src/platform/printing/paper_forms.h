#pragma once

#include "platform/printing/paper_numbers.h"
#include "platform/printing/print_setup.h"

#include <QList>
#include <QPageSize>
#include <QString>

#include <optional>

namespace tq::printing {

// A paper a printer offers by name: one of its own papers or a paper form of
// the registry. Sizes in thousandths of a millimetre.
struct PaperForm {
  QString name;
  int width = 0;
  int height = 0;
  // Printable area: left, top, right, bottom.
  int areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
  int number = 0;        // paper number
  bool userForm = false; // added through the registry

  QPageSize pageSize() const;
};

// The paper forms of this machine. The print system keeps no named forms of
// its own, so the program keeps them: a name and a size, numbered from 256
// (below the numbers of Qt's own sizes), offered by every printer after its
// own papers. The registry lives as long as the program runs.
class FormRegistry {
public:
  static constexpr int kFirstNumber = kUserPaper;
  static constexpr int kLastNumber = kQtOnlyPaperBase - 1;

  enum class AddResult { Added, NameExists, BadSize, Full };

  static FormRegistry &instance();

  // The printer's own papers in its order, then the forms in the order added.
  QList<PaperForm> forms(const PrinterInfo &printer) const;
  const QList<PaperForm> &userForms() const { return forms_; }

  // Adds a user form; a name that is already a form or one of the printer's
  // papers is refused, and so is a size that is not positive.
  AddResult add(const PrinterInfo &printer, const QString &name, int width, int height, int areaLeft = 0,
                int areaTop = 0, int areaRight = -1, int areaBottom = -1);
  // Deletes the user form of exactly that name; false when there is none.
  bool remove(const QString &name);
  std::optional<PaperForm> ofNumber(int number) const;
  // The last form of that size (to the thousandth of a millimetre).
  std::optional<PaperForm> ofSize(int width, int height) const;
  void clear() { forms_.clear(); }

private:
  QList<PaperForm> forms_;
};

// Thousandths of a millimetre of a paper, portrait.
int widthOf(const QPageSize &paper);
int heightOf(const QPageSize &paper);

// 1-based position of the last form of exactly that size; 0 when none.
// name receives its name, or the empty text.
int findFormBySize(const QList<PaperForm> &forms, int width, int height, QString *name);
// 1-based position of the first form of exactly that name (letter case
// counts); 0 when none.
int formPosition(const QList<PaperForm> &forms, const QString &name);

} // namespace tq::printing
