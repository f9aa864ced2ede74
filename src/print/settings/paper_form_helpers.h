#pragma once

#include <QString>

#include <cstdint>

namespace tq {

namespace db {
class Database;
}
class CurrentPrinter;

// Paper forms of the current printer and the paper offset of a feed
// position, for the bill form and template scripts.
class PaperFormHelpers {
public:
  // 1-based position of the paper of exactly that name (letter case counts)
  // among the printer's papers and forms; 0 when none or no such printer.
  static std::int16_t NumberPrt(const QString &StrPrt, CurrentPrinter &printer);
  static std::int16_t NumberPrt(const QString &StrPrt);

  // Horizontal offset in whole mm of a bill fed at a position: from a paper
  // 297 mm wide when the printer offers "A3", else 210 mm, less the page
  // height: all of it ("靠左"), half of it ("居中"), nothing otherwise.
  static std::int16_t MovePaperWidth(const QString &position, double pageHeight, CurrentPrinter &printer);
  // The same for a template, from its 进纸位置 and 页高; 0 when it has no row.
  static std::int16_t MovePaperWidth(db::Database &db, const QString &templateName, CurrentPrinter &printer);

  // Deletes the template's paper form from the printer, unless a query
  // window is open; says nothing.
  static void DelPrtForm(const QString &templateName, bool queryWindowOpen, CurrentPrinter &printer);
};

} // namespace tq
