#pragma once

#include "platform/ui/ui_service.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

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
  enum class Kind { Message, Input, OpenFile, SaveFile, Color, Font };

  // One dialog as it was shown.
  struct Shown {
    Kind kind;
    QString text;  // message text or input prompt
    QString title; // as passed (may be empty)
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    QString defaultText; // input box
    bool masked = false; // input box
    QString filter;      // file dialogs, in the system's form
    QString initialPath; // file dialogs
    QColor color;        // colour dialog's initial colour
    QFont font;          // font dialog's initial font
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
  ScriptedUi &answerSaveFile(const QString &path);      // empty = cancel
  ScriptedUi &answerColor(std::optional<QColor> color);
  ScriptedUi &answerFont(std::optional<QFont> font);

  // The clock: fixed once set, the real clock otherwise.
  void setNow(const QDateTime &now);
  void setToday(const QDate &today); // now() becomes that day at 00:00:00

  // What startProgram() and openDocument() report (true unless set; a
  // document the real service refuses is refused all the same).
  void setStartResult(bool ok) { startResult_ = ok; }

  // Leaves queued answers unused without failing.
  void allowUnusedAnswers() { allowUnused_ = true; }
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
  QString saveFileName(const QString &title, const QString &filter, const QString &initialPath) override;
  std::optional<QColor> chooseColor(const QColor &initial) override;
  std::optional<QFont> chooseFont(const QFont &initial) override;
  QDate today() override;
  QDateTime now() override;
  bool startProgram(const QString &program, const QStringList &args) override;
  bool openDocument(const QString &pathOrUrl) override;

private:
  struct FileAnswer {
    Kind kind;
    QString path;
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
  using Answer = std::variant<MsgAnswer, InputAnswer, FileAnswer, ColorAnswer, FontAnswer>;

  // Takes the next answer when it is of the kind asked; fails the test otherwise.
  std::optional<Answer> take(Kind kind, const QString &what);

  std::deque<Answer> queue_;
  std::vector<Shown> shown_;
  std::vector<Started> started_;
  QStringList opened_;
  std::optional<QDateTime> now_;
  bool startResult_ = true;
  bool allowUnused_ = false;
  UiService *previous_ = nullptr;
};

} // namespace tq::test
