#pragma once

#include <QString>

namespace tq {

// The program folder (the executable's folder) and its files. The system
// spells its resource paths with either case and with backslashes
// ("Bin\\MyIcon.ico", "bin\\Help.png", "DropDown.Ico"), so lookups here
// ignore case, one path component at a time.
class ProgramFolder {
public:
  // The program folder. TQ_PROGRAM_DIR overrides it (tests, tools).
  static QString path();
  // Overrides the folder for this process (tests); an empty text restores it.
  static void setPath(const QString &folder);
  // The existing file that the relative path names, matched without case,
  // or the path joined plainly when nothing matches.
  static QString resolve(const QString &relativePath);
  // resolve() against any base folder.
  static QString resolveIn(const QString &base, const QString &relativePath);
  // A file the program ships beside its executable (a helper program, a
  // module): there, or in the program folder of the build when the running
  // program is a test or tool in a sibling folder of it. The path beside the
  // executable when neither exists.
  static QString companionFile(const QString &relativePath);
};

// Installs the font substitutions for the names templates use, Chinese and
// English spellings alike: 宋体, 新宋体 and 仿宋 → AR PL UMing CN, 黑体 and 微软雅黑
// → WenQuanYi Zen Hei, 楷体 → AR PL UKai CN, Arial, Times New Roman and
// Courier New → Liberation.
void installFontSubstitutions();

// The installed family that draws text asked for in `family`: the family
// itself when it is installed, else its first installed substitute, else
// `family` as it is. Asked for by the name that draws, a font is found at
// once; asked for by a missing name, every font face is searched and
// sorted (twice) before the substitute is taken.
QString installedFamily(const QString &family);

} // namespace tq
