#include "platform/ui/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <optional>

#include <sys/stat.h>
#include <time.h>

namespace tq {

namespace {
QString &overridePath() {
  static QString p;
  return p;
}

// A folder as stat tells it: which folder it is and when its entries last
// changed. Adding, removing or renaming an entry moves the time; a folder
// removed and made again is another inode.
struct FolderMark {
  dev_t device = 0;
  ino_t inode = 0;
  qint64 modifiedNs = 0;
  bool operator==(const FolderMark &) const = default;
};

std::optional<FolderMark> folderMark(const QString &folder) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  return FolderMark{st.st_dev, st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

qint64 nowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A folder's entries, listed once and kept while its mark stands: every
// icon, cursor and picture the windows load is looked up in the same few
// folders, and listing one costs far more than asking for its mark.
struct Listing {
  FolderMark mark;
  QStringList entries; // as QDir lists them, sorted
};

// A folder's times come from a clock that ticks coarsely, so an entry made
// within the same tick as the listing may leave the time as it was. A
// listing made that close to the folder's last change is not kept.
constexpr qint64 kSettledNs = 200'000'000;
constexpr qsizetype kKeptFolders = 64;

// The entry of `folder` named `part` without case (the first in QDir's
// order); empty when there is none.
QString entryWithoutCase(const QString &folder, const QString &part) {
  static QMutex lock;
  static QHash<QString, Listing> kept;
  const std::optional<FolderMark> mark = folderMark(folder);
  const auto pick = [&part](const Listing &l) {
    for (const QString &e : l.entries)
      if (e.compare(part, Qt::CaseInsensitive) == 0)
        return e;
    return QString();
  };
  if (mark) {
    QMutexLocker locked(&lock);
    if (const auto it = kept.constFind(folder); it != kept.cend() && it->mark == *mark)
      return pick(*it);
  }
  Listing l;
  l.entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  const QString found = pick(l);
  // Kept only when the folder stood still while it was listed and has been
  // still for longer than its clock's tick.
  if (mark && folderMark(folder) == mark && nowNs() - mark->modifiedNs > kSettledNs) {
    l.mark = *mark;
    QMutexLocker locked(&lock);
    if (kept.size() >= kKeptFolders)
      kept.clear();
    kept.insert(folder, std::move(l));
  }
  return found;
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
    const QString found = entryWithoutCase(current, part);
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
