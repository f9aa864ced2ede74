/*
 * Moves the program's settings between an INI file and a Settings object, with one table of keys
 * driving both directions. One copy is shared by the whole process: current() fills it from the
 * default path on first use, and setCurrent() and reload() replace it. Neither writes to disk;
 * only save() does. The stored command lines are split into program and arguments when asked for.
 */
#include "platform/ui/settings.h"

#include "platform/ui/program_folder.h"
#include "platform/ui/small_file.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>
#include <optional>

namespace tq {

namespace {

struct Key {
  const char *name;
  QString Settings::*member;
};

// A member without a row here is neither read by load() nor written by save().
const Key kKeys[] = {
    {"Security/AccountSetPassword", &Settings::accountSetPassword},
    {"Security/ExportPassword", &Settings::exportPassword},
    {"Web/HomePage", &Settings::homePage},
    {"Web/TemplateService", &Settings::templateService},
    {"Programs/Calculator", &Settings::calculator},
    {"Programs/Updater", &Settings::updater},
    {"Barcode/TextEncoding", &Settings::barcodeEncoding},
};

std::optional<Settings> &currentSettings() {
  static std::optional<Settings> s;
  return s;
}

} // namespace

Settings Settings::load(const QString &iniPath) {
  Settings s;
  if (iniPath.isEmpty() || !QFileInfo::exists(iniPath))
    return s;
  // Read once, within a limit and only from a regular file (QSettings would
  // read a FIFO or /dev/zero without end); QSettings parses a private copy.
  const std::optional<QByteArray> bytes = SmallFile::readWhole(iniPath, kFileLimit);
  if (!bytes)
    return s;
  QTemporaryFile copy;
  // Flushed because QSettings opens the copy by name and would miss bytes still buffered here.
  if (!copy.open() || copy.write(*bytes) != bytes->size() || !copy.flush())
    return s;
  // Qt 6 reads INI files as UTF-8.
  QSettings ini(copy.fileName(), QSettings::IniFormat);
  for (const Key &k : kKeys) {
    const QVariant v = ini.value(QLatin1String(k.name));
    // An absent key leaves the member's default, while a key present with an empty value replaces
    // it.
    if (v.isValid())
      s.*k.member = v.toString();
  }
  return s;
}

bool Settings::save(const QString &iniPath) const {
  // QSettings reads the file it rewrites: it must be one we would read.
  if (QFileInfo::exists(iniPath) && !SmallFile::readWhole(iniPath, kFileLimit))
    return false;
  QSettings ini(iniPath, QSettings::IniFormat);
  for (const Key &k : kKeys)
    ini.setValue(QLatin1String(k.name), this->*k.member);
  // Writes now, so that status() below reports how the write went.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

QString Settings::defaultPath() {
  return ProgramFolder::resolve(QStringLiteral("Settings.ini"));
}

// The reference stays valid, but its contents change with setCurrent() or reload().
const Settings &Settings::current() {
  if (!currentSettings())
    currentSettings() = load(defaultPath());
  return *currentSettings();
}

void Settings::setCurrent(const Settings &settings) {
  currentSettings() = settings;
}

void Settings::reload() {
  currentSettings() = load(defaultPath());
}

QStringList Settings::calculatorCommand() const {
  return QProcess::splitCommand(calculator);
}

QStringList Settings::updaterCommand() const {
  QStringList cmd = QProcess::splitCommand(updater);
  // Only a bare name is looked up in the program folder: "tool" may become a full path, "sub/tool"
  // stays as written.
  if (!cmd.isEmpty() && QFileInfo(cmd.front()).isRelative() && !cmd.front().contains(QLatin1Char('/')) &&
      QFileInfo::exists(ProgramFolder::resolve(cmd.front())))
    cmd.front() = ProgramFolder::resolve(cmd.front());
  return cmd;
}

QString calculatorNotStartedText(const QStringList &command) {
  if (command.isEmpty() || command.first().trimmed().isEmpty())
    return QStringLiteral("没有设置计算器程序（Settings.ini 的 [Programs] Calculator）！");
  return QStringLiteral("无法启动计算器程序\"%1\"！").arg(command.first());
}

} // namespace tq
