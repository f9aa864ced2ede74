#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace tq {

namespace db {
class Database;
}
namespace data {
struct TemplateHeader;
}
class BillPageSource;
class CurrentPrinter;
class PreviewEngine;

// A filled bill laid out on one page as the preview engine's draw records,
// in millimetres, with the default printer scheme's set-up and the
// template's offsets; and the bill's paper-form helpers.
class BillPage {
public:
  enum class Result {
    Drawn,
    Incomplete, // a required element is empty; the user has been told
    NoScheme,   // no printer scheme is the default; the user has been told
  };

  BillPage(BillPageSource &bill, db::Database &db);

  // Commits the focused element's input, checks the required elements,
  // then starts the engine's document afresh and fills it with this bill's
  // records on page 0. Unless the result is Drawn the engine is left as it
  // was.
  Result DrawPrt(PreviewEngine &engine);

  // The template's background picture when 打印背景 is ticked (embedded, or
  // its linked file); null when it is not printed or there is none.
  static QImage printedBackground(const data::TemplateHeader &header);

  static QString noSchemeText() { return QStringLiteral("没有默认的打印方案，请先在页面设置中设置打印机！"); }

  // Position of the paper form of that name on the current printer; 0 when
  // none.
  std::int16_t NumberPrt(const QString &StrPrt) const;
  // The bill's offset on the paper path from the widest paper the current
  // printer takes and the template's 页高 and 进纸位置. The argument is
  // accepted for scripts and not used: the current printer is asked.
  std::int16_t MovePaperWidth(const QString &PrtName) const;
  // Removes the paper form named after the template from the current
  // printer, unless a query window is open.
  void DelPrtForm(bool queryWindowOpen) const;

  // The printer the helpers ask; the program's current printer by default.
  void usePrinter(CurrentPrinter &printer) { printer_ = &printer; }

private:
  BillPageSource &bill_;
  db::Database &db_;
  CurrentPrinter *printer_;
};

} // namespace tq
