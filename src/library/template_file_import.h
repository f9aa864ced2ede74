#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tq::db {
class Database;
}

namespace tq::library {

class TemplateFileSource;
enum class TemplateFileVersion;

// Asked when the account set already has a template of the file's name
// (letter case not counted); `storedName` is the name as the account set
// spells it. True overwrites, false declines the import.
using OverwriteQuestion = std::function<bool(const QString &storedName)>;

// The question through the UI service: "模板"X"已存在，是否覆盖？" with the
// question icon and Yes and No; Yes then closes the windows on the template
// (false when one stays open).
bool askOverwriteTemplate(const QString &storedName);

struct ImportOptions {
  OverwriteQuestion askOverwrite = askOverwriteTemplate;
  // The online template service's own import: the file is read as the
  // 2015-2016 layout whatever its name, and neither the template's kind
  // (模板种类) nor the grid column settings (Mmemo) are taken over.
  bool online = false;
};

struct ImportResult {
  enum class Outcome {
    Imported, // the template is in the account set
    Declined, // the user would not overwrite; nothing changed
    NoFile,   // nothing at the path; nothing changed
    Failed,   // nothing changed (an overwritten template is still there)
  };
  Outcome outcome = Outcome::Failed;
  QString templateName; // the template's name in the file, once read
  QString error;        // why it failed, in words

  bool imported() const { return outcome == Outcome::Imported; }
};

// Copies the template of one template file (.T17, .T16, .T15, .T13, .T11
// or .TIS, told by the extension) into the account set, into `folder`.
// The file is only read. Everything it writes, an overwritten template's
// removal included, is one transaction: a failure leaves the account set
// as it was.
ImportResult importTemplateFile(db::Database &accountSet, const QString &path, const QString &folder,
                                const ImportOptions &options = {});

// The same for a file already opened, read as the given layout.
ImportResult importTemplateFile(db::Database &accountSet, TemplateFileSource &file,
                                TemplateFileVersion version, const QString &folder,
                                const ImportOptions &options = {});

// The import of several chosen files, in order. It stops at the first file
// that is declined or fails; templates of the files before it stay.
struct ImportRun {
  bool result = true;  // false when a file was declined or failed
  bool failed = false; // a file failed (as opposed to declined)
  QString error;       // why, when failed
  QString lastPlaced;  // the template placed last; empty when none
};
ImportRun importTemplateFiles(db::Database &accountSet, const QStringList &paths, const QString &folder,
                              const ImportOptions &options = {});

} // namespace tq::library
