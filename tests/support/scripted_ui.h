#pragma once

#include "platform/ui/ui_service.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tq {
class PrintDialog;
}

namespace tq::test {

// A UiService for tests: it answers dialogs from a queue, in order, and
// records everything shown. It installs itself on construction and puts the
// previous service back on destruction.
//
// A dialog that finds no answer queued (or an answer for another kind of
// dialog) fails the test with the dialog's text and returns a cancel. Answers
// still queued when the ScriptedUi ends fail the test too, since the dialog
// they were meant for never showed.
class ScriptedUi : public UiService {
public:
  enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Color, Font, Print, PageSetup };

  // One dialog as it was shown.
  struct Shown {
    Kind kind;
    QString text;  // message text or input prompt
    QString title; // as passed (may be empty)
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    QString defaultText;        // input box
    bool masked = false;        // input box
    QString filter;             // file dialogs, in the system's form
    QString initialPath;        // file dialogs
    QColor color;               // colour dialog's initial colour
    QFont font;                 // font dialog's initial font
    printing::PrintSetup setup; // print and page set-up dialogs: what they opened on
  };

  // One print job started through the service.
  struct PrintJob {
    printing::PrintSetup setup;
    QString documentName;
    QString outputPath; // the PDF the job wrote
  };

  struct Started {
    QString program;
    QStringList args;
  };

  ScriptedUi();
  ~ScriptedUi() override;
  ScriptedUi(const ScriptedUi &) = delete;
  ScriptedUi &operator=(const ScriptedUi &) = delete;

  // Queue answers, in the order the dialogs will show.
  ScriptedUi &answer(MsgAnswer answer);
  ScriptedUi &answerInput(std::optional<QString> text); // nullopt = cancel
  ScriptedUi &answerOpenFile(const QString &path);      // empty = cancel
  // The multiple-choice open dialog's answer; empty = cancel.
  ScriptedUi &answerOpenFiles(const QStringList &paths);
  ScriptedUi &answerSaveFile(const QString &path); // empty = cancel
  // The same, with what happens elsewhere while the dialog is open (another
  // copy of the program at work, say) run before the answer is given.
  ScriptedUi &answerSaveFile(const QString &path, std::function<void()> meanwhile);
  ScriptedUi &answerFolder(const QString &path); // empty = cancel
  ScriptedUi &answerColor(std::optional<QColor> color);
  ScriptedUi &answerFont(std::optional<QFont> font);
  // The print and page set-up dialogs' choices; nullopt = cancel.
  ScriptedUi &answerPrint(std::optional<printing::PrintSetup> setup);
  ScriptedUi &answerPageSetup(std::optional<printing::PrintSetup> setup);
  // OK on the set-up the dialog opened with, changed by change when given.
  ScriptedUi &confirmPrint(std::function<void(printing::PrintSetup &)> change = {});
  // The program's own print dialog, opened on the printers listed here and
  // the set-up asked with; choose acts on it as the user would, then 确定.
  ScriptedUi &answerPrintDialog(std::function<void(PrintDialog &)> choose);
  ScriptedUi &confirmPageSetup(std::function<void(printing::PrintSetup &)> change = {});

  // Printers: none until a test adds them. A PDF printer is the program's
  // own PDF printer (its papers, its job) under the name given, writing each
  // job to pdfPath (jobs after the first to pdfPath with "-2", "-3"...
  // before the suffix); jobs on other printers go to PDFs in a folder of the
  // double.
  void addPrinter(const printing::PrinterInfo &printer);
  void addPdfPrinter(const QString &name, const QString &pdfPath, bool isDefault = true);
  // The program's "PDF 文件" printer exactly as the real service lists it:
  // after the other printers, the default only when it is alone. Its jobs
  // ask for their file through the save-file dialog (answerSaveFile).
  void addPdfFilePrinter();
  // The printers the print system lists (a CupsScheduler's queues) and the
  // "PDF 文件" printer, as the real service has them; jobs on the print
  // system's queues go to it as the real service sends them.
  void useInstalledPrinters() { installed_ = true; }
  const std::vector<PrintJob> &printJobs() const { return jobs_; }

  // The clock: fixed once set, the real clock otherwise.
  void setNow(const QDateTime &now);
  void setToday(const QDate &today); // now() becomes that day at 00:00:00

  // What startProgram() and openDocument() report (true unless set; a
  // document the real service refuses is refused all the same).
  void setStartResult(bool ok) { startResult_ = ok; }

  // Leaves queued answers unused without failing.
  void allowUnusedAnswers() { allowUnused_ = true; }

  // For harnesses that feed the program input nobody scripted (fuzzing): a
  // dialog with no answer queued no longer fails but is answered at once:
  // a message box with OK or Yes (Cancel or Abort where it offers a retry),
  // an input box with its default text, any other dialog with a cancel. Nothing is recorded, so a long run
  // does not grow. A program start or document open stops the process, since input must never reach either.
  void answerUnscripted();
  std::size_t pendingAnswers() const { return queue_.size(); }

  // Everything shown, in order.
  const std::vector<Shown> &shown() const { return shown_; }
  // Message boxes only, in order.
  std::vector<Shown> messages() const;
  // The texts of the message boxes, in order.
  QStringList messageTexts() const;
  // The last message box; fails the test when none was shown.
  Shown lastMessage() const;
  const std::vector<Started> &startedPrograms() const { return started_; }
  const QStringList &openedDocuments() const { return opened_; }
  void clearRecords();

  MsgAnswer messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
  std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                  bool masked) override;
  QString openFileName(const QString &title, const QString &filter, const QString &initialDir) override;
  QStringList openFileNames(const QString &title, const QString &filter, const QString &initialDir) override;
  QString saveFileName(const QString &title, const QString &filter, const QString &initialPath) override;
  QString chooseFolder(const QString &title, const QString &initialDir) override;
  std::optional<QColor> chooseColor(const QColor &initial) override;
  std::optional<QFont> chooseFont(const QFont &initial) override;
  QDate today() override;
  QDateTime now() override;
  bool startProgram(const QString &program, const QStringList &args) override;
  bool openDocument(const QString &pathOrUrl) override;
  std::optional<printing::PrintSetup> printDialog(const printing::PrintSetup &initial) override;
  std::optional<printing::PrintSetup> pageSetupDialog(const printing::PrintSetup &initial) override;
  QList<printing::PrinterInfo> printers() override;
  // The print system's own answer with installed printers; none otherwise.
  QString printSystemProblem() override;
  std::unique_ptr<QPrinter> startPrintJob(const printing::PrintSetup &setup, const QString &documentName,
                                          const std::function<bool()> &mayStart = {}) override;

private:
  struct FileAnswer {
    Kind kind;
    QString path;
    QStringList paths; // several chosen files
    std::function<void()> meanwhile = {};
  };
  struct InputAnswer {
    std::optional<QString> text;
  };
  struct ColorAnswer {
    std::optional<QColor> color;
  };
  struct FontAnswer {
    std::optional<QFont> font;
  };
  struct PrintAnswer {
    Kind kind;
    std::optional<printing::PrintSetup> setup;
    bool confirmInitial = false;
    std::function<void(printing::PrintSetup &)> change;
    std::function<void(PrintDialog &)> inDialog;
  };
  std::optional<printing::PrintSetup> printAnswer(Kind kind, const printing::PrintSetup &initial);
  using Answer = std::variant<MsgAnswer, InputAnswer, FileAnswer, ColorAnswer, FontAnswer, PrintAnswer>;

  // Takes the next answer when it is of the kind asked; fails the test otherwise.
  std::optional<Answer> take(Kind kind, const QString &what);
  void record(const Shown &shown);

  std::deque<Answer> queue_;
  std::vector<Shown> shown_;
  std::vector<Started> started_;
  QStringList opened_;
  std::optional<QDateTime> now_;
  bool startResult_ = true;
  bool allowUnused_ = false;
  bool unscripted_ = false;
  UiService *previous_ = nullptr;
  QList<printing::PrinterInfo> printers_;
  QMap<QString, QString> pdfPaths_;
  bool pdfFilePrinter_ = false;
  bool installed_ = false;
  std::vector<PrintJob> jobs_;
  std::unique_ptr<QTemporaryDir> spool_;
};

} // namespace tq::test
