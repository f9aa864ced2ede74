#pragma once

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::admin {

// The part of the settings row that the settings dialog shows and edits.
struct AccountSetSettings {
  QString company;
  bool printSaves = false;    // 打印后自动保存票据
  bool allowMinimise = false; // 允许最小化到任务栏
  bool backupBeforeClosing = false;
  QString startPeriod; // shown only
  QString currentPeriod;
  bool remindOnExit = false;
  QString backupDays; // the text of the days field
  QString backupFolder;

  bool load(db::Database &db, QString *error);
  // The refusal to show before saving (with the exclamation icon), or an
  // empty text when the values may be saved.
  QString refusal() const;
  // Writes the editable columns in one statement; never the periods.
  bool save(db::Database &db, QString *error) const;
};

} // namespace tq::admin
