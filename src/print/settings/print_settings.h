#pragma once

#include "print/settings/printer_schemes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq {

namespace db {
class Database;
}
class CurrentPrinter;

// The print settings dialog without its window: the printer scheme of the
// chosen printer and the template's own offsets, as the dialog's controls
// show them. The window shows this state and hands every user action here.
class PrintSettings {
public:
  static const QString kCaptionPrefix;  // "页面设置 - "
  static const QStringList kDirections; // "正向", "侧向"
  static const QStringList kPositions;  // "靠左", "居中", "靠右"
  static const QStringList kBaffles;    // "5" ... "25"

  struct Paper {
    QString name;
    int number = 0;
  };
  // The number boxes.
  enum class Box { Copies, MoveRight, MoveDown, Top, Left };

  PrintSettings(db::Database &db, CurrentPrinter &current);
  // On the session's account set and the program's current printer.
  PrintSettings();

  // The caption the dialog shows ("页面设置 - " + template name).
  QString Caption;
  // The template whose offsets are set. Set by whoever opens the dialog; a
  // caller that only gives the caption form names it by that.
  std::optional<QString> TemplateName;
  QString templateName() const;

  // Fills the printer list and the fixed lists.
  void Load();
  // Reads everything again from the tables. With no printer installed the
  // user is told so and nothing can be applied.
  void Activate();

  // User actions.
  void pickPrinter(int index);
  void pickPaper(int index);
  void pickDirection(const QString &direction);
  void pickPosition(const QString &position);
  void pickBaffle(const QString &baffle);
  void editBox(Box box, const QString &text);
  // The offset buttons: whole millimetres onto the box.
  void stepMoveRight(int mm);
  void stepMoveDown(int mm);
  // A press on the calibration lock, before it toggles.
  void pressLock();

  // Stores the scheme as the default and the template's offsets; false
  // (told to the user) when a box holds no number or the tables refuse.
  bool apply();
  // "打印": apply, then the dialog ends with True.
  bool ok();
  void cancel() { DialogResult = false; }
  // "打印校准": prints the calibration sheet on the chosen printer; true
  // when it was printed.
  bool printCalibration();

  // Selects the first paper numbered n and returns its name; "A4" (the
  // selection left as it was) when none is.
  QString PaperName(int n);

  // What the controls show.
  bool DialogResult = false;
  QStringList printers;
  int printer = -1;
  QList<Paper> papers;
  int paper = -1;
  QString paperText; // the paper box's text, which may name no listed paper
  QString direction;
  QString position;
  QString baffle;
  QString copies, moveRight, moveDown, top, left;
  bool calibrationGroupEnabled = true; // GroupBox5
  bool positionEnabled = true;         // CmbPlace and its label
  bool calibrationUnlocked = false;    // BtnAdjust, TxtTop, TxtLeft and their labels
  bool lockTicked = false;
  bool applyEnabled = false;

  QString printerName() const { return printer >= 0 ? printers.at(printer) : QString(); }

private:
  void printerChanged();
  void directionShown();
  bool selectPaperNamed(const QString &name);

  db::Database &db_;
  CurrentPrinter &current_;
  QString rememberedBaffle_ = QStringLiteral("10");
  std::optional<TemplatePrintColumns> template_;
};

} // namespace tq
