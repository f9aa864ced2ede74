#pragma once

#include <QString>
#include <QStringList>

namespace tq {

// Settings that are not kept in the account set, read from Settings.ini in
// the program folder (INI, UTF-8). A missing file or key gives the default
// written here. Passwords are never logged or shown.
//
//   [Security]  AccountSetPassword, ExportPassword
//   [Web]       HomePage, TemplateService
//   [Programs]  Calculator, Updater   (a command line: program and arguments,
//                                      split without a shell)
//   [Barcode]   TextEncoding
// A value holding double quotes is itself written in quotes with the inner
// ones escaped, as INI files want: Calculator="\"my calc\" --mode x".
struct Settings {
  QString accountSetPassword = QStringLiteral("46093827c");
  QString exportPassword = QStringLiteral("46093827c");
  QString homePage = QStringLiteral("https://www.talvorquorvex.example/");
  QString templateService = QStringLiteral("https://templates.talvorquorvex.example/");
  QString calculator = QStringLiteral("gnome-calculator");
  // Relative to the program folder unless absolute.
  QString updater = QStringLiteral("在线升级");
  QString barcodeEncoding = QStringLiteral("GB18030");

  // The largest settings file read; a larger one, or one that is no
  // regular file, is ignored (the defaults stand) and never rewritten.
  static constexpr qint64 kFileLimit = 1024 * 1024;

  // Reads a settings file; the defaults stand for what it lacks.
  static Settings load(const QString &iniPath);
  // The program folder's Settings.ini.
  static QString defaultPath();
  // The settings of this run, read once from the program folder.
  static const Settings &current();
  // Replaces the settings of this run (tests); reload() reads the file again.
  static void setCurrent(const Settings &settings);
  static void reload();

  // Writes all values to a file (used to give a user a file to edit).
  bool save(const QString &iniPath) const;

  // The command lines split into program and arguments.
  QStringList calculatorCommand() const;
  QStringList updaterCommand() const;
};

// What the clerk is told when the calculator cannot be started: the program
// looked for is named, or that none is set.
QString calculatorNotStartedText(const QStringList &command);

} // namespace tq
