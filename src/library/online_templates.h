#pragma once

#include "platform/net/http_client.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tq {

class SheetModel;

namespace db {
class Database;
}

namespace library {

// What importing a downloaded template file gave: whether the template is
// in the account set now, its name, and a text for the user when there is
// something to say beyond the cell's result.
struct TemplateImportResult {
  bool ok = false;
  QString templateName;
  QString message;
};

// Imports the one template of a template file into a folder of the open
// account set, all of it or nothing, asking before it replaces a template
// of the same name.
using TemplateImporter = std::function<TemplateImportResult(const QString &fileName, const QString &folder)>;

// The online template window's work, without a screen: the list of the
// templates the service offers for FindText, and the download and import of
// one of them into the current folder. The list lives in sheet(); the
// window shows it and statusText().
class OnlineTemplates : public QObject {
  Q_OBJECT

public:
  enum Column { NameColumn = 0, UpdatedColumn, SizeColumn, DownloadColumn, ColumnCount };

  // Colours of the download cell.
  static inline const QColor kDownloadColor{0, 128, 192};
  static inline const QColor kUpdateColor{0, 255, 0};
  static inline const QColor kRunningColor{255, 0, 0};

  // The most a list request or a download may stay silent.
  static constexpr int kListTimeoutMs = 30000;
  static constexpr int kDownloadTimeoutMs = 120000;
  // A download is copied to its file in pieces of this size at most.
  static constexpr int kChunkSize = 1024;
  // A reply is held in memory while it arrives: one larger than the biggest
  // template entry an archive may carry (plus room for the archive's own
  // headers) is broken off as failed.
  qint64 maxDownloadBytes = 65 * 1024 * 1024;
  // A list page is held in memory too; the service's pages are some
  // kilobytes per template.
  qint64 maxListBytes = 16 * 1024 * 1024;

  explicit OnlineTemplates(db::Database &db, QObject *parent = nullptr);
  ~OnlineTemplates() override;

  // The search text, set before the list is loaded; may be empty.
  QString FindText;
  // The name of the last template imported; emptied when the window opens.
  QString ResultText;
  // The folder downloads go into (the main page's current folder).
  QString Folder;

  // The importer of downloaded template files; the default one (also for
  // an empty importer) is the account set's template-file import.
  void setImporter(TemplateImporter importer);

  SheetModel *sheet() const { return sheet_; }
  QString statusText() const { return status_; }

  // Empties the list and asks the service for it again, unless a list
  // request is still running (that one fills the emptied list).
  void LoadTemplateList();
  bool listRunning() const { return listRequest_ != nullptr; }

  // A click on a cell (row from 0; -1 is the header row). A click on a
  // download cell starts that row's download.
  void clickCell(int row, int column);
  // Downloads the row's template and imports it into Folder.
  void startDownload(int row);
  // From the click until the downloaded template is imported (or not).
  bool downloadRunning() const { return downloadRequest_ != nullptr || handling_; }
  // While a finished download is being written, unpacked and imported.
  bool handlingDownload() const { return handling_; }

  // Imports the template of a downloaded template file into Folder.
  bool ImportFile(const QString &fileName);

  QUrl listUrl() const;
  QUrl archiveUrl(const QString &templateName) const;

signals:
  void statusTextChanged(const QString &text);
  // The list reply was handled (rows added, or a message shown).
  void listHandled();
  // A download ended: its result is in the row's download cell, unless the
  // request itself failed.
  void downloadHandled(int row);

private:
  void setStatus(const QString &text);
  void listFinished(const net::HttpReply &reply);
  void downloadFinished(const net::HttpReply &reply);
  bool receive(const net::HttpReply &reply, int row);
  bool templateExists(const QString &name) const;
  TemplateImportResult importIntoAccountSet(const QString &fileName, const QString &folder);
  void setDownloadCell(int row, const QString &text);

  db::Database &db_;
  SheetModel *sheet_;
  std::unique_ptr<net::HttpRequest> listRequest_;
  std::unique_ptr<net::HttpRequest> downloadRequest_;
  TemplateImporter importer_;
  QString status_;
  int downloadRow_ = -1;
  // Counts the times the list was emptied, so that a download whose row
  // went with a reload writes nothing into another row.
  int listGeneration_ = 0;
  int downloadGeneration_ = 0;
  bool handling_ = false;
};

} // namespace library
} // namespace tq
