/*
 * Finds, reads and rewrites the one-line ini file that names the account set, and converts between
 * that line's text and a file path. A text that was read goes through resolveAccountPath to become
 * a path, and accountTextFor turns a chosen file back into a text that resolves to it. Nothing is
 * kept between calls. A failed read gives an empty text, which in turn resolves to an empty path.
 */
#include "app/login_ini.h"

#include "platform/ui/program_folder.h"
#include "platform/ui/small_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tq {

QString LoginIni::pathIn(const QString &programFolder) {
  return ProgramFolder::resolveIn(programFolder, QStringLiteral("Login.ini"));
}

QString LoginIni::readAccountText(const QString &programFolder) {
  // Only line 1 is wanted, and it names a path: a first line longer than
  // any path is no account set (the file may be huge or endless).
  std::optional<QByteArray> head = SmallFile::readHead(pathIn(programFolder), kLineLimit + 1);
  if (!head)
    return {};
  QByteArray bytes = *head;
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  const qsizetype end = bytes.indexOf('\n');
  // The size tested is that of the bytes as read: kLineLimit + 1 of them without a newline prove
  // the line too long, while a shorter read without one is simply a last line with no line end.
  if (end < 0 && head->size() > kLineLimit)
    return {};
  QByteArray line = end < 0 ? bytes : bytes.left(end);
  if (line.endsWith('\r'))
    line.chop(1);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(line);
  if (utf8.hasError()) {
    QStringDecoder gb("GB18030");
    if (gb.isValid())
      text = gb.decode(line);
  }
  return text.trimmed();
}

bool LoginIni::writeAccountText(const QString &programFolder, const QString &text) {
  QSaveFile file(pathIn(programFolder));
  if (!file.open(QIODevice::WriteOnly))
    return false;
  // The results of the writes need no check: QSaveFile remembers a failed write, and commit then
  // returns false and leaves the old file in place.
  file.write(text.toUtf8());
  file.write("\r\n");
  return file.commit();
}

QString LoginIni::resolveAccountPath(const QString &text, const QString &programFolder) {
  if (text.isEmpty())
    return {};
  if (QDir::isAbsolutePath(text))
    return QDir::cleanPath(text);
  return ProgramFolder::resolveIn(programFolder, text);
}

QString LoginIni::accountTextFor(const QString &filePath, const QString &programFolder) {
  const QFileInfo file(filePath);
  const QString folder = QFileInfo(programFolder).absoluteFilePath();
  // With the program in /opt/p, /opt/p/a.P17 becomes a.P17, while /opt/p/sets/a.P17 keeps its full
  // path.
  if (QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder))
    return file.fileName();
  return QDir::cleanPath(file.absoluteFilePath());
}

} // namespace tq
