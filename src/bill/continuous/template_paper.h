#pragma once

#include "print/settings/custom_paper.h"

#include <QString>

#include <cstdint>

namespace tq {
class CurrentPrinter;
}

namespace tq::bill {

// The paper form a continuous run prints on: named after the template, of
// the template's page size, on the current printer. It lives from the first
// run that needs it until the continuous-print window closes.
class TemplatePaper {
public:
  TemplatePaper(const QString &templateName, double pageWidthMm, double pageHeightMm,
                CurrentPrinter &printer);

  // The form's size in thousandths of a millimetre (halves to even) and its
  // printable area, the whole sheet.
  static FormSize formSize(double pageWidthMm, double pageHeightMm);
  FormSize size() const { return size_; }
  ImageableArea area() const { return {0, 0, size_.cx, size_.cy}; }

  // 1-based position of the form of exactly that name among the current
  // printer's papers; 0 when none.
  std::int16_t NumberPrt(const QString &StrPrt) const;
  // The paper number the preview prints the form with; 0 when there is no
  // form of the template's name.
  int paperNumber() const;

  // Makes sure the form of the template's name exists (adding it when it
  // does not). False after the user has been told.
  bool AddTemplatePaper();
  // The run's paper step: the form exists and is selected on the current
  // printer. False after the user has been told.
  bool paperStep();
  // Removes the form of the template's name, if any; says nothing.
  void DelPrtForm();

  static QString failureText() { return QStringLiteral("添加自定义纸张错误！"); }

private:
  QString name_;
  FormSize size_;
  CurrentPrinter &printer_;
};

} // namespace tq::bill
