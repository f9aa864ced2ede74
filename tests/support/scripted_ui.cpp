/*
 * Stands in for the program's dialogs, clock, program launcher and printers while a test runs. A
 * dialog call records what it was asked to show, then takes the answer at the front of one queue
 * shared by all dialog kinds, so answers must be queued in the order the dialogs will appear. An
 * answer of the wrong kind, or none at all, fails the test and the dialog acts as if declined. In
 * unscripted mode an empty queue is no failure: defaults apply and dialogs go unrecorded, but
 * launching a program aborts the process. Print jobs go to installed queues or to PDF files and
 * are recorded.
 */
#include "support/scripted_ui.h"

#include "platform/printing/pdf_printer.h"
#include "platform/printing/print_queue.h"
#include "platform/printing/printers.h"
#include "platform/ui/print_dialog.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtGlobal>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tq::test {

namespace {

const char *kindName(ScriptedUi::Kind kind) {
  switch (kind) {
  case ScriptedUi::Kind::Message:
    return "message box";
  case ScriptedUi::Kind::Input:
    return "input box";
  case ScriptedUi::Kind::OpenFile:
    return "open-file dialog";
  case ScriptedUi::Kind::SaveFile:
    return "save-file dialog";
  case ScriptedUi::Kind::Folder:
    return "folder dialog";
  case ScriptedUi::Kind::Color:
    return "colour dialog";
  case ScriptedUi::Kind::Font:
    return "font dialog";
  case ScriptedUi::Kind::Print:
    return "print dialog";
  case ScriptedUi::Kind::PageSetup:
    return "page set-up dialog";
  }
  return "dialog";
}

// The answer of an unscripted message box: go on where the box offers it,
// but never retry, so a harness cannot loop on a failing step.
MsgAnswer goOn(MsgButtons buttons) {
  switch (buttons) {
  case MsgButtons::Ok:
  case MsgButtons::OkCancel:
    return MsgAnswer::Ok;
  case MsgButtons::YesNo:
  case MsgButtons::YesNoCancel:
    return MsgAnswer::Yes;
  case MsgButtons::RetryCancel:
    return MsgAnswer::Cancel;
  case MsgButtons::AbortRetryIgnore:
    return MsgAnswer::Abort;
  }
  return MsgAnswer::Ok;
}

} // namespace

// Keeps the service it replaces. Instances that overlap must end in reverse order, or the
// destructor would put back one that is already gone.
ScriptedUi::ScriptedUi() {
  previous_ = UiService::setInstance(this);
}

// The former service is back before the queue is checked. An answer refused by take() as the wrong
// kind stays queued, so it is reported here as well unless allowUnused_ is set.
ScriptedUi::~ScriptedUi() {
  UiService::setInstance(previous_);
  if (!queue_.empty() && !allowUnused_)
    ADD_FAILURE() << queue_.size()
                  << " scripted answer(s) left unused: the dialog they were meant for never showed";
}

ScriptedUi &ScriptedUi::answer(MsgAnswer answer) {
  queue_.emplace_back(answer);
  return *this;
}
ScriptedUi &ScriptedUi::answerInput(std::optional<QString> text) {
  queue_.emplace_back(InputAnswer{std::move(text)});
  return *this;
}
// Fills both the single path and the list, so the answer suits openFileName, which gets the first
// path, and openFileNames. An empty list acts as a cancelled dialog, since value(0) then gives an
// empty path.
ScriptedUi &ScriptedUi::answerOpenFiles(const QStringList &paths) {
  queue_.emplace_back(FileAnswer{Kind::OpenFile, paths.value(0), paths});
  return *this;
}

// An empty path means cancelled, so the list stays empty too instead of holding one empty name.
ScriptedUi &ScriptedUi::answerOpenFile(const QString &path) {
  queue_.emplace_back(FileAnswer{Kind::OpenFile, path, path.isEmpty() ? QStringList() : QStringList{path}});
  return *this;
}
ScriptedUi &ScriptedUi::answerSaveFile(const QString &path) {
  queue_.emplace_back(FileAnswer{Kind::SaveFile, path, {}});
  return *this;
}
// The callback runs while the dialog counts as open: after the request is recorded and before the
// path is returned. A test can use it to change something behind the caller's back.
ScriptedUi &ScriptedUi::answerSaveFile(const QString &path, std::function<void()> meanwhile) {
  queue_.emplace_back(FileAnswer{Kind::SaveFile, path, {}, std::move(meanwhile)});
  return *this;
}
ScriptedUi &ScriptedUi::answerFolder(const QString &path) {
  queue_.emplace_back(FileAnswer{Kind::Folder, path, {}});
  return *this;
}
ScriptedUi &ScriptedUi::answerColor(std::optional<QColor> color) {
  queue_.emplace_back(ColorAnswer{std::move(color)});
  return *this;
}
ScriptedUi &ScriptedUi::answerFont(std::optional<QFont> font) {
  queue_.emplace_back(FontAnswer{std::move(font)});
  return *this;
}

// The given set-up is returned as it is, whatever the caller proposed; nullopt means cancelled.
ScriptedUi &ScriptedUi::answerPrint(std::optional<printing::PrintSetup> setup) {
  queue_.emplace_back(PrintAnswer{Kind::Print, std::move(setup), false, {}, {}});
  return *this;
}
ScriptedUi &ScriptedUi::answerPageSetup(std::optional<printing::PrintSetup> setup) {
  queue_.emplace_back(PrintAnswer{Kind::PageSetup, std::move(setup), false, {}, {}});
  return *this;
}

// Accepts the set-up the caller proposes, after the optional change has edited a copy of it. Use
// this when the test should see the program's own initial values come through.
ScriptedUi &ScriptedUi::confirmPrint(std::function<void(printing::PrintSetup &)> change) {
  queue_.emplace_back(PrintAnswer{Kind::Print, std::nullopt, true, std::move(change), {}});
  return *this;
}
// Builds a real PrintDialog and lets the callback operate its controls, after which OK is clicked.
ScriptedUi &ScriptedUi::answerPrintDialog(std::function<void(PrintDialog &)> choose) {
  queue_.emplace_back(PrintAnswer{Kind::Print, std::nullopt, false, {}, std::move(choose)});
  return *this;
}
ScriptedUi &ScriptedUi::confirmPageSetup(std::function<void(printing::PrintSetup &)> change) {
  queue_.emplace_back(PrintAnswer{Kind::PageSetup, std::nullopt, true, std::move(change), {}});
  return *this;
}

// Serves both print dialogs in one of three ways, checked in this order: operate a real dialog,
// return a fixed set-up, or return the initial one with changes. The printer's name only
// identifies the dialog in failure messages.
std::optional<printing::PrintSetup> ScriptedUi::printAnswer(Kind kind, const printing::PrintSetup &initial) {
  const auto a = take(kind, initial.printer);
  if (!a)
    return std::nullopt;
  const PrintAnswer &answer = std::get<PrintAnswer>(*a);
  if (answer.inDialog) {
    PrintDialog dialog(printers(), initial);
    // exec() blocks, so the work is queued beforehand and runs inside its event loop. The
    // references it captures are valid because this function is still waiting in exec() at that
    // time.
    QTimer::singleShot(0, &dialog, [&] {
      answer.inDialog(dialog);
      if (auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnOK")))
        ok->click();
    });
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.setup();
  }
  if (!answer.confirmInitial)
    return answer.setup;
  printing::PrintSetup setup = initial;
  if (answer.change)
    answer.change(setup);
  return setup;
}

void ScriptedUi::addPrinter(const printing::PrinterInfo &printer) {
  // A new default printer takes the role from the earlier ones, so printers added here include at
  // most one default.
  if (printer.isDefault)
    for (printing::PrinterInfo &p : printers_)
      p.isDefault = false;
  printers_ << printer;
}

// Copies the built-in PDF printer's description under another name. The entry in pdfPaths_ is what
// makes startPrintJob write to this path without a save dialog.
void ScriptedUi::addPdfPrinter(const QString &name, const QString &pdfPath, bool isDefault) {
  printing::PrinterInfo p = printing::pdfPrinterInfo(isDefault);
  p.name = name;
  addPrinter(p);
  pdfPaths_[name] = pdfPath;
}

// Only sets a flag: printers() appends the entry when asked, so printers added later still count
// when its default state is decided.
void ScriptedUi::addPdfFilePrinter() {
  pdfFilePrinter_ = true;
}

void ScriptedUi::setNow(const QDateTime &now) {
  now_ = now;
}
// Midnight at the start of the day, in local time. As with setNow, the clock then stands still.
void ScriptedUi::setToday(const QDate &today) {
  now_ = QDateTime(today, QTime(0, 0));
}

std::vector<ScriptedUi::Shown> ScriptedUi::messages() const {
  std::vector<Shown> out;
  for (const Shown &s : shown_)
    if (s.kind == Kind::Message)
      out.push_back(s);
  return out;
}

QStringList ScriptedUi::messageTexts() const {
  QStringList out;
  for (const Shown &s : shown_)
    if (s.kind == Kind::Message)
      out << s.text;
  return out;
}

// Searches from the end and skips other dialog kinds, so a file dialog shown after the message
// does not hide it. With no message the test fails, but a blank record is returned so that it can
// run on.
ScriptedUi::Shown ScriptedUi::lastMessage() const {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (it->kind == Kind::Message)
      return *it;
  ADD_FAILURE() << "no message box was shown";
  return Shown{Kind::Message, {}, {}, MsgButtons::Ok, MsgIcon::None, {}, false, {}, {}, {}, {}, {}};
}

// Recorded print jobs and queued answers stay. The jobs are still counted when startPrintJob
// numbers its files.
void ScriptedUi::clearRecords() {
  shown_.clear();
  started_.clear();
  opened_.clear();
}

// Answers already queued are still used first; the defaults apply once the queue is empty.
void ScriptedUi::answerUnscripted() {
  unscripted_ = true;
}

// Unscripted runs keep no dialog records, so the list does not grow with the number of dialogs.
void ScriptedUi::record(const Shown &shown) {
  if (!unscripted_)
    shown_.push_back(shown);
}

// Only the front answer is considered, and it is removed only when it fits. With Yes and then a
// save path queued, an open-file dialog fails the test and gets nothing, while Yes remains for the
// next message box. A wrong kind is a failure in unscripted mode too.
std::optional<ScriptedUi::Answer> ScriptedUi::take(Kind kind, const QString &what) {
  if (queue_.empty()) {
    if (unscripted_)
      return std::nullopt;
    ADD_FAILURE() << "no scripted answer for the " << kindName(kind) << " \"" << what.toStdString() << "\"";
    return std::nullopt;
  }
  Answer a = queue_.front();
  bool fits = false;
  // File dialogs share one answer type and so do the two print dialogs, so there the stored kind
  // must match as well; for the others the type alone decides.
  switch (kind) {
  case Kind::Message:
    fits = std::holds_alternative<MsgAnswer>(a);
    break;
  case Kind::Input:
    fits = std::holds_alternative<InputAnswer>(a);
    break;
  case Kind::OpenFile:
  case Kind::SaveFile:
  case Kind::Folder:
    fits = std::holds_alternative<FileAnswer>(a) && std::get<FileAnswer>(a).kind == kind;
    break;
  case Kind::Color:
    fits = std::holds_alternative<ColorAnswer>(a);
    break;
  case Kind::Font:
    fits = std::holds_alternative<FontAnswer>(a);
    break;
  case Kind::Print:
  case Kind::PageSetup:
    fits = std::holds_alternative<PrintAnswer>(a) && std::get<PrintAnswer>(a).kind == kind;
    break;
  }
  if (!fits) {
    ADD_FAILURE() << "the next scripted answer is not for the " << kindName(kind) << " \""
                  << what.toStdString() << "\"";
    return std::nullopt;
  }
  queue_.pop_front();
  return a;
}

MsgAnswer ScriptedUi::messageBox(const QString &text, MsgButtons buttons, MsgIcon icon,
                                 const QString &title) {
  Shown s{Kind::Message, text, title, buttons, icon, {}, false, {}, {}, {}, {}, {}};
  // Recorded before an answer is sought, so a box that had none still appears in messages().
  record(s);
  if (auto a = take(Kind::Message, text))
    return std::get<MsgAnswer>(*a);
  if (unscripted_)
    return goOn(buttons);
  // Reached after a reported failure. YesNo has no Cancel button, so No takes its place.
  return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}

std::optional<QString> ScriptedUi::inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText, bool masked) {
  record(Shown{Kind::Input,
               prompt,
               title,
               MsgButtons::OkCancel,
               MsgIcon::None,
               defaultText,
               masked,
               {},
               {},
               {},
               {},
               {}});
  // A scripted nullopt means cancelled, which differs from an empty text that was confirmed.
  // Unscripted, the box is confirmed with its default text.
  if (auto a = take(Kind::Input, prompt))
    return std::get<InputAnswer>(*a).text;
  if (unscripted_)
    return defaultText;
  return std::nullopt;
}

QString ScriptedUi::openFileName(const QString &title, const QString &filter, const QString &initialDir) {
  record(Shown{Kind::OpenFile,
               {},
               title,
               MsgButtons::OkCancel,
               MsgIcon::None,
               {},
               false,
               filter,
               initialDir,
               {},
               {},
               {}});
  if (auto a = take(Kind::OpenFile, title))
    return std::get<FileAnswer>(*a).path;
  // An empty name means cancelled. Unscripted input ends here without a failure.
  return QString();
}

QStringList ScriptedUi::openFileNames(const QString &title, const QString &filter,
                                      const QString &initialDir) {
  // Recorded under the same kind as openFileName, so either way of scripting an open-file answer
  // fits.
  record(Shown{Kind::OpenFile,
               {},
               title,
               MsgButtons::OkCancel,
               MsgIcon::None,
               {},
               false,
               filter,
               initialDir,
               {},
               {},
               {}});
  if (auto a = take(Kind::OpenFile, title))
    return std::get<FileAnswer>(*a).paths;
  return {};
}

QString ScriptedUi::saveFileName(const QString &title, const QString &filter, const QString &initialPath) {
  record(Shown{Kind::SaveFile,
               {},
               title,
               MsgButtons::OkCancel,
               MsgIcon::None,
               {},
               false,
               filter,
               initialPath,
               {},
               {},
               {}});
  if (auto a = take(Kind::SaveFile, title)) {
    // The answer is a copy that has already left the queue, so the callback may queue further
    // answers without disturbing it.
    if (const auto &meanwhile = std::get<FileAnswer>(*a).meanwhile)
      meanwhile();
    return std::get<FileAnswer>(*a).path;
  }
  return QString();
}

QString ScriptedUi::chooseFolder(const QString &title, const QString &initialDir) {
  Shown shown{};
  shown.kind = Kind::Folder;
  shown.title = title;
  shown.buttons = MsgButtons::OkCancel;
  shown.initialPath = initialDir;
  record(shown);
  if (auto a = take(Kind::Folder, title))
    return std::get<FileAnswer>(*a).path;
  return QString();
}

std::optional<QColor> ScriptedUi::chooseColor(const QColor &initial) {
  record(Shown{Kind::Color, {}, {}, MsgButtons::OkCancel, MsgIcon::None, {}, false, {}, {}, initial, {}, {}});
  // The colour's name serves only to identify the dialog in a failure message.
  if (auto a = take(Kind::Color, initial.name()))
    return std::get<ColorAnswer>(*a).color;
  return std::nullopt;
}

std::optional<QFont> ScriptedUi::chooseFont(const QFont &initial) {
  record(Shown{Kind::Font, {}, {}, MsgButtons::OkCancel, MsgIcon::None, {}, false, {}, {}, {}, initial, {}});
  if (auto a = take(Kind::Font, initial.family()))
    return std::get<FontAnswer>(*a).font;
  return std::nullopt;
}

QDate ScriptedUi::today() {
  return now().date();
}

QDateTime ScriptedUi::now() {
  return now_ ? *now_ : QDateTime::currentDateTime();
}

// Starts nothing: the request is recorded and startResult_ decides the outcome, except that an
// empty program name fails. Unscripted input that gets this far stops the process, with the
// program named in the log.
bool ScriptedUi::startProgram(const QString &program, const QStringList &args) {
  if (unscripted_) {
    qCritical("startProgram reached from unscripted input: %s", qPrintable(program));
    std::abort();
  }
  started_.push_back(Started{program, args});
  return startResult_ && !program.isEmpty();
}

bool ScriptedUi::openDocument(const QString &pathOrUrl) {
  if (unscripted_) {
    qCritical("openDocument reached from unscripted input: %s", qPrintable(pathOrUrl));
    std::abort();
  }
  // Recorded even when the result is false, so a test can see a request that was refused.
  opened_ << pathOrUrl;
  return startResult_ && isOpenableDocument(pathOrUrl);
}

std::optional<printing::PrintSetup> ScriptedUi::printDialog(const printing::PrintSetup &initial) {
  Shown s{Kind::Print, {}, {}, MsgButtons::OkCancel, MsgIcon::None, {}, false, {}, {}, {}, {}, initial};
  record(s);
  return printAnswer(Kind::Print, initial);
}

std::optional<printing::PrintSetup> ScriptedUi::pageSetupDialog(const printing::PrintSetup &initial) {
  Shown s{Kind::PageSetup, {}, {}, MsgButtons::OkCancel, MsgIcon::None, {}, false, {}, {}, {}, {}, initial};
  record(s);
  return printAnswer(Kind::PageSetup, initial);
}

// Only installed printers can have a problem to report; scripted ones give an empty text.
QString ScriptedUi::printSystemProblem() {
  return installed_ ? printing::printSystemProblem() : QString();
}

// With installed_ set, the machine's own printers replace the scripted list entirely.
QList<printing::PrinterInfo> ScriptedUi::printers() {
  if (installed_)
    return printing::installedPrinters();
  QList<printing::PrinterInfo> out = printers_;
  // Added only if no printer has that name yet, and as the default only when it is alone. After
  // one ordinary printer it is not the default, even if that printer is not either.
  if (pdfFilePrinter_ && !printing::findPrinter(out, printing::kPdfPrinterName))
    out << printing::pdfPrinterInfo(out.isEmpty());
  return out;
}

// Finds the printer, asks mayStart, then takes one of three routes: an installed queue, a PDF file
// named in the save dialog, or a PDF file at a known or temporary path. A null result means that
// no job was started.
std::unique_ptr<QPrinter> ScriptedUi::startPrintJob(const printing::PrintSetup &setup,
                                                    const QString &documentName,
                                                    const std::function<bool()> &mayStart) {
  const QList<printing::PrinterInfo> list = printers();
  const printing::PrinterInfo *info =
      setup.printer.isEmpty() ? printing::defaultPrinter(list) : printing::findPrinter(list, setup.printer);
  if (!info)
    return nullptr;
  // An empty printer name means the default, so the record carries the name actually found; the
  // count of earlier jobs below relies on it.
  printing::PrintSetup recorded = setup;
  recorded.printer = info->name;
  // True for a PDF printer that was given no path, whose file name must be asked for. In that case
  // mayStart is not called here but handed on to startPdfFileJob.
  const bool named = printing::isPdfPrinter(info->name) && !pdfPaths_.contains(info->name);
  if (!named && mayStart && !mayStart())
    return nullptr;
  if (installed_ && !printing::isPdfPrinter(info->name)) {
    // The path stays empty because the output goes to the queue and not to a file chosen here.
    jobs_.push_back(PrintJob{recorded, documentName, {}});
    return printing::openQueueJob(recorded, documentName);
  }
  if (named) {
    // As the real service does: the file comes from the save dialog.
    std::unique_ptr<QPrinter> printer = startPdfFileJob(recorded, documentName, mayStart);
    // Without a printer there was no job, so nothing is recorded.
    if (printer) {
      const auto *pdf = dynamic_cast<const printing::PdfFilePrinter *>(printer.get());
      jobs_.push_back(PrintJob{recorded, documentName, pdf ? pdf->path() : printer->outputFileName()});
    }
    return printer;
  }
  QString path = pdfPaths_.value(info->name);
  // Printers without a path write into a temporary folder, created at the first such job and kept
  // in spool_ for later ones.
  if (path.isEmpty()) {
    if (!spool_)
      spool_ = std::make_unique<QTemporaryDir>();
    path = spool_->filePath(QStringLiteral("job.pdf"));
  }
  // Later jobs of the same printer get their own file.
  int same = 0;
  // Counts this printer's earlier jobs: the first keeps out.pdf, the second gets out-2.pdf and the
  // third out-3.pdf. Only the last suffix is split off, so a.b.pdf becomes a.b-2.pdf.
  for (const PrintJob &j : jobs_)
    if (j.setup.printer == info->name)
      ++same;
  if (same > 0) {
    const QFileInfo fi(path);
    path = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("-%1.").arg(same + 1) +
           fi.suffix();
  }
  std::unique_ptr<QPrinter> printer;
  // A printer with a scripted path gets the program's own PDF printer class; others get a plain
  // QPrinter that writes PDF, with the set-up applied to it.
  if (pdfPaths_.contains(info->name)) {
    printer = std::make_unique<printing::PdfFilePrinter>(setup, path, documentName);
  } else {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setDocName(documentName);
    printing::applySetup(*printer, setup);
  }
  jobs_.push_back(PrintJob{recorded, documentName, path});
  return printer;
}

} // namespace tq::test
