#include "platform/db/database.h"

#include <QDir>

namespace tq::db {

QString describe(OpenFailure failure) {
  switch (failure) {
  case OpenFailure::None:
    return {};
  case OpenFailure::NotFound:
    return QStringLiteral("文件不存在。");
  case OpenFailure::NotReadable:
    return QStringLiteral("文件无法读取，请检查文件的访问权限。");
  case OpenFailure::NotSqlite:
    return QStringLiteral("文件格式不正确或文件已损坏。");
  case OpenFailure::NotOurs:
    return QStringLiteral("这不是本系统的数据文件。");
  case OpenFailure::WrongPassword:
    return QStringLiteral("数据库密码不正确，无法打开此文件。");
  case OpenFailure::Locked:
    return QStringLiteral("文件正被其他程序使用，请稍后再试。");
  case OpenFailure::Exists:
    return QStringLiteral("文件已存在。");
  case OpenFailure::Damaged:
    return QStringLiteral("文件已损坏，无法读取其中的数据。请用备份恢复。");
  case OpenFailure::FolderNotWritable:
    return QStringLiteral(
        "文件所在的文件夹不允许写入：打开数据文件时须在同一文件夹中建立临时文件，请检查文件夹的访问权限。");
  case OpenFailure::UnsafeHash:
    return QStringLiteral("文件中的密码参数超出本系统允许的范围，文件可能已被改动，拒绝打开。");
  case OpenFailure::FileSystemRefused:
    return QStringLiteral("文件所在的文件系统不能保证几台电脑同时使用时数据不丢失，不能在那里打开或保存。");
  case OpenFailure::Other:
    return QStringLiteral("无法打开文件。");
  }
  return {};
}

QString Database::movedMessage(const QString &path) {
  const bool accountSet = path.endsWith(QStringLiteral(".P17"), Qt::CaseInsensitive);
  return QStringLiteral("%1“%2”已被移走、改名、删除或被另一个文件替换，修改没有保存。"
                        "请关闭它，再从它现在的位置打开。")
      .arg(accountSet ? QStringLiteral("账套文件") : QStringLiteral("数据文件"),
           QDir::toNativeSeparators(path));
}

} // namespace tq::db
