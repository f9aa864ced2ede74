/*
 * Looks printers up in a caller's list from front to back; the pointers returned point into that
 * list and hold only while it stays unchanged.
 */
#include "platform/printing/print_setup.h"

namespace tq::printing {

const PrinterInfo *findPrinter(const QList<PrinterInfo> &printers, const QString &name) {
  for (const PrinterInfo &p : printers)
    if (p.name == name)
      return &p;
  return nullptr;
}

const PrinterInfo *defaultPrinter(const QList<PrinterInfo> &printers) {
  for (const PrinterInfo &p : printers)
    if (p.isDefault)
      return &p;
  return printers.isEmpty() ? nullptr : &printers.front();
}

} // namespace tq::printing
