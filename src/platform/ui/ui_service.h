#pragma once

#include "platform/printing/print_setup.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace tq {

// The buttons a message box offers.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The icon of a message box. The system's convention: refusals and warnings
// carry Exclamation, success messages Information, confirmations Question.
enum class MsgIcon { None, Information, Exclamation, Question, Critical };

// The button the user answered a message box with. Closing the box without a
// button counts as Cancel (or No when the box has no Cancel).
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Every dialog, clock reading and program start of the system goes through
// this one service, so that tests can answer dialogs in order and see what was
// shown. Nothing else calls QMessageBox, QInputDialog, QFileDialog,
// QColorDialog, QFontDialog, QProcess::startDetached or QDesktopServices.
class UiService {
public:
  virtual ~UiService();

  // The service in use: the real one unless a test installed another.
  static UiService &instance();
  // Installs a service (tests); nullptr restores the real one. Returns the
  // service installed before (nullptr when that was the real one).
  static UiService *setInstance(UiService *service);

  // A modal message box. An empty title shows the product name.
  virtual MsgAnswer messageBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                               MsgIcon icon = MsgIcon::None, const QString &title = QString()) = 0;

  // A modal input box; nullopt when cancelled. masked hides the typed text.
  virtual std::optional<QString> inputBox(const QString &prompt, const QString &title = QString(),
                                          const QString &defaultText = QString(), bool masked = false) = 0;

  // File dialogs. filter uses the system's form: pairs of description and
  // patterns separated by "|", patterns separated by ";", for example
  // "账套文件(*.P17)|*.P17|所有文件(*.*)|*.*". The result is empty on cancel.
  virtual QString openFileName(const QString &title, const QString &filter,
                               const QString &initialDir = QString()) = 0;
  // An open-file dialog in which several files may be chosen; the chosen
  // paths in the dialog's order, none on cancel. By default one file.
  virtual QStringList openFileNames(const QString &title, const QString &filter,
                                    const QString &initialDir = QString());
  // initialPath may be a folder or a suggested file path.
  virtual QString saveFileName(const QString &title, const QString &filter,
                               const QString &initialPath = QString()) = 0;
  // The save dialog every command uses: a chosen name that does not end in
  // the extension of the filter's first entry gets it ("HM2.5" becomes
  // "HM2.5.T17", "records" "records.xls"). A file already there under the
  // completed name, which the dialog did not ask about, is replaced only
  // when the user says so; No opens the dialog again. Empty on cancel.
  QString saveFilePath(const QString &title, const QString &filter, const QString &initialPath = QString());

  // A folder browser opened at initialDir; empty on cancel.
  virtual QString chooseFolder(const QString &title, const QString &initialDir = QString()) = 0;

  // Colour and font dialogs; nullopt when cancelled.
  virtual std::optional<QColor> chooseColor(const QColor &initial) = 0;
  virtual std::optional<QFont> chooseFont(const QFont &initial) = 0;

  // The print dialog, opened on initial (printer, copies, page range within
  // minPage..maxPage, paper, orientation); the user's choice, nullopt when
  // cancelled.
  virtual std::optional<printing::PrintSetup> printDialog(const printing::PrintSetup &initial) = 0;
  // The page set-up dialog (paper, orientation, margins in millimetres).
  virtual std::optional<printing::PrintSetup> pageSetupDialog(const printing::PrintSetup &initial) = 0;
  // The installed printers, each with its paper sizes; one says it is the default.
  virtual QList<printing::PrinterInfo> printers() = 0;
  // Why the print system behind printers() cannot be reached; empty when it
  // answers (its printers, if any, are then the ones listed).
  virtual QString printSystemProblem() = 0;
  // Starts a print job on the printer setup names (the default one when the
  // name is empty) with the set-up applied. Paint on the result with a
  // QPainter; the job ends when the painter ends. nullptr when there is no
  // such printer.
  // The PDF printer's job asks for its file first (startPdfFileJob); nullptr
  // when the user cancels that.
  // mayStart, when given, is asked once the printer is known and the file
  // named, before anything is written; false gives nullptr (it tells why).
  virtual std::unique_ptr<QPrinter> startPrintJob(const printing::PrintSetup &setup,
                                                  const QString &documentName = QString(),
                                                  const std::function<bool()> &mayStart = {}) = 0;

  // A job on the PDF printer: a save dialog asks where the file goes,
  // offering the documents folder and a name made of the document's name and
  // today's date. nullptr when the user cancels or mayStart says no.
  std::unique_ptr<QPrinter> startPdfFileJob(const printing::PrintSetup &setup, const QString &documentName,
                                            const std::function<bool()> &mayStart = {});

  // The clock.
  virtual QDate today() = 0;
  virtual QDateTime now() = 0;

  // Starts a program detached, with an argument list (never a shell line).
  // False when it could not be started.
  virtual bool startProgram(const QString &program, const QStringList &args = QStringList()) = 0;
  // Opens a local file, or an http/https address, with the desktop's handler.
  // Any other address scheme is refused (false), as is an empty text.
  virtual bool openDocument(const QString &pathOrUrl) = 0;
};

// Whether openDocument() may open this text: a local path or file: URL, or an
// http/https address.
bool isOpenableDocument(const QString &pathOrUrl);

// A name proposed as a file name: "/" and "\\" would make folders of its
// parts, so they become "_"; everything else stays.
QString fileNameFor(const QString &name);

// The extension of the first entry of a filter in the system's form
// ("T17" for "模板文件(*.T17)|*.T17"), empty when that entry names none.
QString filterExtension(const QString &systemFilter);

// The system's filter form turned into a Qt name filter list
// ("desc (*.P17 *.p17);;..."). Patterns are offered in both cases, since
// files made on Windows come with either.
QString toQtFileFilter(const QString &systemFilter);

namespace ui {

// Shorthands for the usual message boxes.
inline void warn(const QString &text, const QString &title = QString()) {
  UiService::instance().messageBox(text, MsgButtons::Ok, MsgIcon::Exclamation, title);
}
inline void info(const QString &text, const QString &title = QString()) {
  UiService::instance().messageBox(text, MsgButtons::Ok, MsgIcon::Information, title);
}
inline void error(const QString &text, const QString &title = QString()) {
  UiService::instance().messageBox(text, MsgButtons::Ok, MsgIcon::Critical, title);
}
// A Yes/No confirmation with the question icon; true for Yes.
inline bool ask(const QString &text, const QString &title = QString()) {
  return UiService::instance().messageBox(text, MsgButtons::YesNo, MsgIcon::Question, title) ==
         MsgAnswer::Yes;
}
inline QDate today() {
  return UiService::instance().today();
}
inline QDateTime now() {
  return UiService::instance().now();
}

} // namespace ui

} // namespace tq
