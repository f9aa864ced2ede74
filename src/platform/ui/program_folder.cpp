#include "platform/ui/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

namespace tq {

namespace {
QString &overridePath() {
  static QString p;
  return p;
}
} // namespace

QString ProgramFolder::path() {
  if (!overridePath().isEmpty())
    return overridePath();
  const QString env = qEnvironmentVariable("TQ_PROGRAM_DIR");
  if (!env.isEmpty())
    return env;
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void ProgramFolder::setPath(const QString &folder) {
  overridePath() = folder;
}

QString ProgramFolder::resolve(const QString &relativePath) {
  return resolveIn(path(), relativePath);
}

QString ProgramFolder::resolveIn(const QString &base, const QString &relativePath) {
  QString rel = relativePath;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QDir dir(base);
  QString current = dir.absolutePath();
  for (int i = 0; i < parts.size(); ++i) {
    const QString &part = parts[i];
    if (part == QLatin1String(".."))
      return QDir(base).filePath(rel); // never walk out by guessing
    QString exact = QDir(current).filePath(part);
    if (QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    const QStringList entries =
        QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QString found;
    for (const QString &e : entries) {
      if (e.compare(part, Qt::CaseInsensitive) == 0) {
        found = e;
        break;
      }
    }
    if (found.isEmpty())
      return QDir(base).filePath(rel);
    current = QDir(current).filePath(found);
  }
  return current;
}

QString ProgramFolder::companionFile(const QString &relativePath) {
  const QString dir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  const QString beside = QDir(dir).filePath(relativePath);
  if (QFileInfo::exists(beside))
    return beside;
  const QString sibling = QDir(dir).filePath(QStringLiteral("../bin/") + relativePath);
  if (QFileInfo::exists(sibling))
    return QFileInfo(sibling).canonicalFilePath();
  return beside;
}

void installFontSubstitutions() {
  // Packaged faces whose text stays text in the PDFs the program writes: the
  // Noto CJK faces share one glyph between many characters and their Kangxi
  // radicals (日 and ⽇), and Qt's PDF writer then gives the radical back when
  // the text is copied or searched, so they only stand in when these are missing.
  const QStringList serif{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")};
  const QStringList sans{QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")};
  const QStringList kai{QStringLiteral("AR PL UKai CN")};
  struct Sub {
    const char16_t *from;
    const QStringList *to;
  };
  const Sub subs[] = {
      {u"宋体", &serif},      {u"新宋体", &serif},  {u"仿宋", &serif},           {u"仿宋_GB2312", &serif},
      {u"SimSun", &serif},    {u"NSimSun", &serif}, {u"FangSong", &serif},       {u"黑体", &sans},
      {u"微软雅黑", &sans},   {u"SimHei", &sans},   {u"Microsoft YaHei", &sans}, {u"楷体", &kai},
      {u"楷体_GB2312", &kai}, {u"KaiTi", &kai},
  };
  for (const Sub &s : subs) {
    const QString from = QString::fromUtf16(s.from);
    QFont::removeSubstitutions(from);
    QFont::insertSubstitutions(from, *s.to);
  }
  const std::pair<const char *, const char *> latin[] = {{"Arial", "Liberation Sans"},
                                                         {"Times New Roman", "Liberation Serif"},
                                                         {"Courier New", "Liberation Mono"}};
  for (const auto &[from, to] : latin) {
    QFont::removeSubstitutions(QString::fromLatin1(from));
    QFont::insertSubstitution(QString::fromLatin1(from), QString::fromLatin1(to));
  }
}

QString installedFamily(const QString &family) {
  const QStringList installed = QFontDatabase::families();
  if (installed.contains(family, Qt::CaseInsensitive))
    return family;
  for (const QString &substitute : QFont::substitutes(family))
    if (installed.contains(substitute, Qt::CaseInsensitive))
      return substitute;
  return family;
}

} // namespace tq
