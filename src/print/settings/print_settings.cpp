/*
 * Holds the values and rules of the page setup dialog, without its window. Load() must come before
 * Activate(), which picks a printer from the loaded names and lets printerChanged() fill in the
 * rest from the printer's scheme and then the template's own columns. Edits are kept as raw text
 * and checked in apply(), which saves scheme and template together. The pick and edit methods
 * switch applyEnabled on, apart from the copies, and a successful save switches it off.
 */
#include "print/settings/print_settings.h"

#include "data/session.h"
#include "platform/db/database.h"
#include "platform/printing/paper_forms.h"
#include "platform/printing/pdf_printer.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "print/preview/current_printer.h"
#include "print/settings/calibration_sheet.h"

#include <algorithm>
#include <cmath>

namespace tq {

const QString PrintSettings::kCaptionPrefix = QStringLiteral("页面设置 - ");
const QStringList PrintSettings::kDirections{QStringLiteral("正向"), QStringLiteral("侧向")};
const QStringList PrintSettings::kPositions{QStringLiteral("靠左"), QStringLiteral("居中"),
                                            QStringLiteral("靠右")};
const QStringList PrintSettings::kBaffles{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                                          QStringLiteral("20"), QStringLiteral("25")};

namespace {

const QString kNoPrinter = QStringLiteral("没有安装打印机，请先安装打印机。");

// Told once while the print system stays down, not at every print: the
// clerk can go on printing to the PDF printer meanwhile.
const QString kOnlyPdfPrinter = QStringLiteral(
    "连接不上打印服务（CUPS），它可能没有运行，现在只能打印到“PDF 文件”。要用打印机打印，请启动打印服务或请系统管理员检查。");
bool toldOnlyPdfPrinter = false;

QString number(double v) {
  // Ten significant digits hide binary noise, so 0.1 + 0.2 reads "0.3". Whole numbers get no
  // decimals, which lets a stored baffle of 5 match the "5" in kBaffles.
  return QString::number(v, 'g', 10);
}

} // namespace

PrintSettings::PrintSettings(db::Database &db, CurrentPrinter &current) : db_(db), current_(current) {}

PrintSettings::PrintSettings() : PrintSettings(data::Session::current().db(), CurrentPrinter::instance()) {}

QString PrintSettings::templateName() const {
  if (TemplateName)
    return *TemplateName;
  // Cuts at the first separator, three characters long, so a name may contain one itself: "页面设置 -
  // A - B" gives "A - B".
  const qsizetype at = Caption.indexOf(QStringLiteral(" - "));
  return at < 0 ? QString() : Caption.mid(at + 3);
}

void PrintSettings::Load() {
  printers.clear();
  for (const printing::PrinterInfo &p : UiService::instance().printers())
    printers << p.name;
}

void PrintSettings::Activate() {
  DialogResult = false;
  applyEnabled = false;
  if (printers.isEmpty()) {
    printer = -1;
    papers.clear();
    paper = -1;
    ui::warn(kNoPrinter);
    return;
  }
  // Only the PDF printer because the print system is down: the clerk is
  // told so, not left to wonder where the printers went.
  if (!std::all_of(printers.cbegin(), printers.cend(), printing::isPdfPrinter))
    toldOnlyPdfPrinter = false;
  else if (UiService::instance().printSystemProblem().isEmpty())
    toldOnlyPdfPrinter = false;
  else if (!toldOnlyPdfPrinter) {
    toldOnlyPdfPrinter = true;
    ui::warn(kOnlyPdfPrinter);
  }
  PrinterSchemes schemes(db_);
  // Kept in a member because printerChanged() lays the template's values over the scheme again at
  // each printer pick.
  template_ = schemes.templateColumns(templateName());
  if (template_) {
    moveRight = number(template_->moveRight);
    moveDown = number(template_->moveDown);
  }
  // The template's printer comes first, then a sole default printer, then the current one, then
  // the first in the list. A template that names a printer no longer installed skips the default
  // and goes on to the current one.
  printer = -1;
  if (template_ && !template_->printer.isEmpty())
    printer = int(printers.indexOf(template_->printer));
  if (printer < 0 && (!template_ || template_->printer.isEmpty())) {
    const QStringList defaults = schemes.defaultPrinters();
    // Several defaults give no clear answer and are passed over.
    if (defaults.size() == 1)
      printer = int(printers.indexOf(defaults.front()));
  }
  if (printer < 0)
    printer = int(printers.indexOf(current_.DeviceName()));
  if (printer < 0)
    printer = 0;
  printerChanged();
}

void PrintSettings::pickPrinter(int index) {
  if (index < 0 || index >= printers.size())
    return;
  printer = index;
  printerChanged();
}

// Builds the values in layers: the stored scheme or else the standard one, then the template's
// paper, position and direction. Edits to those values and to the copies, baffle and margins are
// replaced.
void PrintSettings::printerChanged() {
  papers.clear();
  paper = -1;
  // Asks for the installed printers afresh; one that has gone since Load() leaves the paper list
  // empty.
  const QList<printing::PrinterInfo> installed = UiService::instance().printers();
  if (const printing::PrinterInfo *info = printing::findPrinter(installed, printerName()))
    for (const printing::PaperForm &f : printing::FormRegistry::instance().forms(*info))
      if (!f.name.isEmpty())
        papers << Paper{f.name, f.number};

  // A printer without a row of its own shows its standard scheme: the PDF
  // printer's calibration is known.
  PrinterSchemes schemes(db_);
  const std::optional<PrinterScheme> stored = schemes.ofPrinter(printerName());
  const PrinterScheme s = stored ? *stored : PrinterScheme::standard(printerName());
  if (stored) {
    // Also selects the paper. A number the printer does not offer leaves paper at -1 with the text
    // "A4".
    paperText = PaperName(s.paperNumber);
  } else {
    paperText = QStringLiteral("A4");
    selectPaperNamed(paperText);
  }
  direction = s.direction;
  position = s.position;
  copies = number(s.copies);
  baffle = number(s.baffle);
  top = number(s.top);
  left = number(s.left);
  rememberedBaffle_ = baffle;

  if (template_) {
    // When neither the template's paper nor A4 is offered, the scheme's choice from above stays.
    if (!selectPaperNamed(template_->paperName))
      selectPaperNamed(QStringLiteral("A4"));
    if (kPositions.contains(template_->position))
      position = template_->position;
    direction = template_->sideways ? kDirections[1] : kDirections[0];
  }
  // Has to follow the template's override, since the enabled groups depend on the final direction.
  directionShown();
  applyEnabled = true;
}

// Leaves the selection untouched when the name is not found, which lets callers try another name.
bool PrintSettings::selectPaperNamed(const QString &name) {
  for (qsizetype i = 0; i < papers.size(); ++i)
    if (papers[i].name == name) {
      paper = int(i);
      paperText = name;
      return true;
    }
  return false;
}

QString PrintSettings::PaperName(int n) {
  for (qsizetype i = 0; i < papers.size(); ++i)
    if (papers[i].number == n) {
      paper = int(i);
      return papers[i].name;
    }
  return QStringLiteral("A4");
}

void PrintSettings::directionShown() {
  // The two directions open opposite parts: 正向 the calibration group, 侧向 the feed position.
  calibrationGroupEnabled = direction != kDirections[1];
  positionEnabled = direction != kDirections[0];
}

void PrintSettings::pickPaper(int index) {
  if (index < 0 || index >= papers.size())
    return;
  paper = index;
  paperText = papers[index].name;
  applyEnabled = true;
}

void PrintSettings::pickDirection(const QString &d) {
  direction = d;
  directionShown();
  applyEnabled = true;
}

void PrintSettings::pickPosition(const QString &p) {
  position = p;
  applyEnabled = true;
}

void PrintSettings::pickBaffle(const QString &b) {
  baffle = b;
  // Tells the user once per change: 5 to 10 brings the message, picking 10 again does not, going
  // back to 5 does.
  if (b != rememberedBaffle_) {
    ui::info(QStringLiteral("档板位置已改变，请重新校准！"));
    rememberedBaffle_ = b;
  }
  applyEnabled = true;
}

void PrintSettings::editBox(Box box, const QString &text) {
  switch (box) {
  case Box::Copies:
    copies = text;
    return; // copies alone leave 应用 as it is
  case Box::MoveRight:
    moveRight = text;
    break;
  case Box::MoveDown:
    moveDown = text;
    break;
  case Box::Top:
    top = text;
    break;
  case Box::Left:
    left = text;
    break;
  }
  applyEnabled = true;
}

void PrintSettings::stepMoveRight(int mm) {
  const std::optional<double> v = numberOf(moveRight);
  if (!v) {
    ui::warn(QStringLiteral("向右调整必须是数字！"));
    return;
  }
  // Goes through editBox() so that a step enables 应用 just as typing does: "1.5" stepped by -1
  // becomes "0.5".
  editBox(Box::MoveRight, number(*v + mm));
}

void PrintSettings::stepMoveDown(int mm) {
  const std::optional<double> v = numberOf(moveDown);
  if (!v) {
    ui::warn(QStringLiteral("向下调整必须是数字！"));
    return;
  }
  editBox(Box::MoveDown, number(*v + mm));
}

void PrintSettings::pressLock() {
  // Reads lockTicked before it flips, so both flags end up equal: a ticked box means unlocked
  // margins.
  calibrationUnlocked = !lockTicked;
  lockTicked = !lockTicked;
}

// Checks every value before it writes, so a refused one leaves the database as it was.
bool PrintSettings::apply() {
  if (printer < 0) {
    ui::warn(kNoPrinter);
    return false;
  }
  const std::optional<double> copyCount = numberOf(copies);
  // The empty case is tested first, as the later tests read the number. "2.5" is refused because
  // its floor is 2.
  if (!copyCount || *copyCount < 1 || *copyCount != std::floor(*copyCount) || *copyCount > 9999) {
    ui::warn(QStringLiteral("份数必须是大于0的整数！"));
    return false;
  }
  struct Field {
    const QString &text;
    QString label;
  };
  const Field fields[] = {{moveRight, QStringLiteral("向右调整")},
                          {moveDown, QStringLiteral("向下调整")},
                          {top, QStringLiteral("顶边距")},
                          {left, QStringLiteral("左边距")},
                          {baffle, QStringLiteral("档板位置")}};
  for (const Field &f : fields)
    if (!numberOf(f.text)) {
      ui::warn(QStringLiteral("%1必须是数字！").arg(f.label));
      return false;
    }

  PrinterSchemes schemes(db_);
  // The paper number starts as the standard one and is replaced by the selected paper's, or
  // without a selection by the stored one.
  PrinterScheme s = PrinterScheme::standard(printerName());
  if (paper >= 0)
    s.paperNumber = papers[paper].number;
  else if (const auto stored = schemes.ofPrinter(printerName()))
    s.paperNumber = stored->paperNumber; // the shown paper is none of the printer's
  s.direction = direction;
  s.position = position;
  s.copies = int(*copyCount);
  // The numberOf() results can be read without a test here, because the loop above has returned on
  // any text that is not a number.
  s.baffle = float(*numberOf(baffle));
  s.top = *numberOf(top);
  s.left = *numberOf(left);

  TemplatePrintColumns t;
  t.moveRight = *numberOf(moveRight);
  t.moveDown = *numberOf(moveDown);
  t.printer = printerName();
  t.position = position;
  t.paperName = paper >= 0 ? papers[paper].name : paperText;
  t.sideways = direction == kDirections[1];

  db::Transaction tx(db_);
  // Stops at the first step that fails, so commit() runs only after both the scheme and the
  // template's columns were written.
  if (!tx.isActive() || !schemes.applyDefault(s) || !schemes.writeTemplateColumns(templateName(), t) ||
      !tx.commit()) {
    ui::warn(QStringLiteral("打印设置保存失败：%1").arg(db_.lastError()));
    return false;
  }
  applyEnabled = false;
  return true;
}

bool PrintSettings::ok() {
  // Nothing is printed on settings that could not be saved.
  if (!apply())
    return false;
  DialogResult = true;
  return true;
}

bool PrintSettings::printCalibration() {
  if (printer < 0) {
    ui::warn(kNoPrinter);
    return false;
  }
  if (UiService::instance().messageBox(QStringLiteral("放入A4纸，点击确定进行打印校准。"),
                                       MsgButtons::OkCancel, MsgIcon::Information) != MsgAnswer::Ok)
    return false;
  // Makes the shown printer the current one before the sheet goes out; it is not switched back
  // afterwards.
  current_.select(printerName());
  if (!CalibrationSheet::print(printerName()))
    return false;
  ui::info(QStringLiteral("利用直尺测量校准线，将校准值填入顶边距和左边距。"));
  return true;
}

} // namespace tq
