#include "app/login_ini.h"

#include "platform/ui/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tq {

QString LoginIni::pathIn(const QString &programFolder) {
  return ProgramFolder::resolveIn(programFolder, QStringLiteral("Login.ini"));
}

QString LoginIni::readAccountText(const QString &programFolder) {
  QFile file(pathIn(programFolder));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  const qsizetype end = bytes.indexOf('\n');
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
  if (QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder))
    return file.fileName();
  return QDir::cleanPath(file.absoluteFilePath());
}

} // namespace tq
