#pragma once

#include <QString>

namespace tq {

// Login.ini in the program folder: line 1 names the account set as the login
// window shows it, a bare file name when the file lies directly in the
// program folder, the full path otherwise. Other lines are ignored.
class LoginIni {
public:
  // The file's path in a program folder (found without case).
  static QString pathIn(const QString &programFolder);
  // The longest first line read, in bytes.
  static constexpr qint64 kLineLimit = 16 * 1024;

  // Line 1, or empty when the file is missing or empty, is no regular file
  // or its first line is longer than kLineLimit. The file is read as
  // UTF-8; a file that is not valid UTF-8 was written by the older system
  // in the Chinese code page and is read as GB18030.
  static QString readAccountText(const QString &programFolder);
  // Rewrites the file (made when missing) with the one line, in UTF-8.
  static bool writeAccountText(const QString &programFolder, const QString &text);

  // The path rule: an absolute path is used as it is; any other text names a
  // file relative to the program folder. An empty text gives an empty path.
  static QString resolveAccountPath(const QString &text, const QString &programFolder);
  // How a chosen file is shown and stored: its bare name when it lies
  // directly in the program folder, otherwise its full path.
  static QString accountTextFor(const QString &filePath, const QString &programFolder);
};

} // namespace tq
