/*
 * Finds or adds a printer paper of an exact size, selects it on the current printer, and checks
 * the dialog's typed values before doing so. The form turns millimetres into thousandths and calls
 * SetCustomPaper, which searches the printer's papers, adds a form when none matches and searches
 * again. A file-wide flag carries an add failure from AddPaperForm back to SetCustomPaper.
 */
#include "print/settings/custom_paper.h"

#include "platform/printing/paper_forms.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "print/preview/current_printer.h"

namespace tq {

namespace {

// Raised when adding a form fails; cleared by every SetCustomPaper.
bool addFailed = false;

constexpr int kNameExists = 80;
constexpr int kInvalidParameter = 87;
constexpr int kNoRoom = 8;

} // namespace

const QString CustomPaperForm::kCaption = QStringLiteral("自定义打印机纸张设置(单位：mm)");

int AddCustomPaper::FindFormBySize(const printing::PrinterInfo &printer, const FormSize &size,
                                   QString &FormName) {
  return printing::findFormBySize(printing::FormRegistry::instance().forms(printer), size.cx, size.cy,
                                  &FormName);
}

QString AddCustomPaper::AddPaperForm(const printing::PrinterInfo &printer, const FormSize &size,
                                     const QString &FormName, const ImageableArea &area) {
  using R = printing::FormRegistry::AddResult;
  const R result = printing::FormRegistry::instance().add(printer, FormName, size.cx, size.cy, area.left,
                                                          area.top, area.right, area.bottom);
  if (result == R::Added)
    return FormName;
  if (result == R::NameExists) {
    ui::warn(QStringLiteral("添加自定义纸张出错,系统已存在相应名称的自定义纸张,请删除后再添加"));
  } else {
    // A name clash has its own text above; of the other results, Full shows 8 and the rest show
    // 87.
    const int code = result == R::Full ? kNoRoom : kInvalidParameter;
    ui::warn(QStringLiteral("添加自定义纸张出错,错误代码为%1,请联系软件供应商").arg(code));
  }
  addFailed = true;
  return QStringLiteral("none");
}

int AddCustomPaper::SetCustomPaper(const QString &FormName, const FormSize &size, const ImageableArea &area,
                                   CurrentPrinter &printer) {
  // Cleared first, or a failure from an earlier call would make this one fail after a successful
  // add.
  addFailed = false;
  const QList<printing::PrinterInfo> printers = UiService::instance().printers();
  const printing::PrinterInfo *info = printing::findPrinter(printers, printer.DeviceName());
  if (!info)
    return Failed;
  const QString name = FormName; // the caller's text stays as it was
  QString found;
  int at = FindFormBySize(*info, size, found);
  bool added = false;
  if (at == 0) {
    AddPaperForm(*info, size, name, area);
    // The result of the add is a name, not a position, so a second search is needed to learn where
    // the new form stands.
    at = FindFormBySize(*info, size, found);
    if (at == 0 || addFailed)
      return Failed;
    added = true;
  }
  const QList<printing::PaperForm> forms = printing::FormRegistry::instance().forms(*info);
  // Positions count from 1 because 0 means not found, hence the minus one. The list is fetched
  // anew and must have the order the search saw.
  printer.setPaperSize(forms.at(at - 1).number);
  return added ? Added : Existing;
}

int AddCustomPaper::SetCustomPaper(const QString &FormName, const FormSize &size, const ImageableArea &area) {
  return SetCustomPaper(FormName, size, area, CurrentPrinter::instance());
}

bool CustomPaperForm::ok(CurrentPrinter &printer) {
  if (name.isEmpty()) {
    ui::warn(QStringLiteral("自定义打印纸名称不能为空！"));
    return false;
  }
  const std::optional<double> w = numericValue(width);
  const std::optional<double> h = numericValue(height);
  // The empty checks come first, since reading a value that did not parse would be undefined.
  if (!w || !h || *w <= 0 || *h <= 0) {
    ui::warn(QStringLiteral("纸张宽和纸张高必须是大于0的数字！"));
    return false;
  }
  // For example, 210 mm becomes 210000. The printable area passed below starts at 0, 0 and spans
  // the whole sheet.
  const FormSize size{std::int32_t(roundHalfEven(*w * 1000)), std::int32_t(roundHalfEven(*h * 1000))};
  if (AddCustomPaper::SetCustomPaper(name, size, {0, 0, size.cx, size.cy}, printer) ==
      AddCustomPaper::Added) {
    ui::info(QStringLiteral("新建成功！"));
    // Twelve significant digits without trailing zeros: name X at 210 by 297.5 gives "X - 210 mm X
    // 297.5 mm".
    ResultDlg = QStringLiteral("%1 - %2 mm X %3 mm")
                    .arg(name, QString::number(*w, 'g', 12), QString::number(*h, 'g', 12));
  }
  // Existing and Failed also end here, with ResultDlg left untouched.
  return true;
}

bool CustomPaperForm::ok() {
  return ok(CurrentPrinter::instance());
}

} // namespace tq
