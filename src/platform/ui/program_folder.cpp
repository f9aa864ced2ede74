#include "platform/ui/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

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

void ProgramFolder::setPath(const QString &folder) { overridePath() = folder; }

QString ProgramFolder::resolve(const QString &relativePath) { return resolveIn(path(), relativePath); }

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

void installFontSubstitutions() {
  struct Sub {
    const char16_t *from;
    const char16_t *to;
  };
  static const Sub subs[] = {
      {u"宋体", u"AR PL UMing CN"},           {u"新宋体", u"AR PL UMing CN"},
      {u"黑体", u"WenQuanYi Zen Hei"},        {u"楷体", u"AR PL UKai CN"},
      {u"楷体_GB2312", u"AR PL UKai CN"},     {u"Arial", u"Liberation Sans"},
      {u"Times New Roman", u"Liberation Serif"}, {u"Courier New", u"Liberation Mono"},
  };
  for (const Sub &s : subs)
    QFont::insertSubstitution(QString::fromUtf16(s.from), QString::fromUtf16(s.to));
}

} // namespace tq
