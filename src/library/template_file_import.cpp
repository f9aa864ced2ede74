#include "library/template_file_import.h"

#include "platform/ui/ui_service.h"

#include <QFileInfo>

namespace tq::library {

bool askOverwriteTemplate(const QString &storedName) {
  return UiService::instance().messageBox(QStringLiteral("模板\"") + storedName +
                                              QStringLiteral("\"已存在，是否覆盖？"),
                                          MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

ImportResult importTemplateFile(db::Database &, const QString &path, const QString &, const ImportOptions &) {
  ImportResult r;
  if (!QFileInfo(path).isFile()) {
    r.outcome = ImportResult::Outcome::NoFile;
    return r;
  }
  r.error = QStringLiteral("模板文件导入尚未提供。");
  return r;
}

ImportRun importTemplateFiles(db::Database &accountSet, const QStringList &paths, const QString &folder,
                              const ImportOptions &options) {
  ImportRun run;
  for (const QString &path : paths) {
    const ImportResult r = importTemplateFile(accountSet, path, folder, options);
    switch (r.outcome) {
    case ImportResult::Outcome::Imported:
      run.lastPlaced = r.templateName;
      break;
    case ImportResult::Outcome::NoFile:
      break;
    case ImportResult::Outcome::Declined:
      run.result = false;
      return run;
    case ImportResult::Outcome::Failed:
      run.result = false;
      run.failed = true;
      run.error = r.error;
      return run;
    }
  }
  return run;
}

} // namespace tq::library
