#include "library/online_templates.h"

#include "data/names.h"
#include "library/online_template_list.h"
#include "library/template_file_import.h"
#include "platform/archive/rar_archive.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/on_demand_library.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace tq::library {

namespace {

// Only a complete 200 reply carries the list or the archive: an error page
// of the service or of a proxy is neither.
bool isGoodReply(const net::HttpReply &reply) {
  return !reply.error && !reply.tooLarge && reply.status == 200;
}

void plainMessage(const QString &text) {
  UiService::instance().messageBox(text, MsgButtons::Ok, MsgIcon::None);
}

// The archive could not be read: the user is told why, and the download
// counts as failed (the program goes on).
void reportArchive(RarArchive::Status status, const QString &archive) {
  auto stop = [](const QString &text) {
    UiService::instance().messageBox(text, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("错误"));
  };
  switch (status) {
  case RarArchive::Status::OutOfMemory:
    stop(QStringLiteral("内存不足"));
    break;
  case RarArchive::Status::NoLibrary:
    stop(platform::onDemandTrouble(RarArchive::kLibrary, QStringLiteral("解压模板"),
                                   QStringLiteral("libarchive13")));
    break;
  case RarArchive::Status::HeaderMissing:
    stop(archive + QStringLiteral(": 压缩文件头信息丢失"));
    break;
  case RarArchive::Status::NotRar:
    stop(archive + QStringLiteral(" 不是 RAR 压缩文件"));
    break;
  case RarArchive::Status::CannotOpen:
    stop(QStringLiteral("无法打开 ") + archive);
    break;
  case RarArchive::Status::Damaged:
    ui::warn(QStringLiteral("模板已损坏，请检查！"));
    break;
  default:
    break;
  }
}

} // namespace

OnlineTemplates::OnlineTemplates(db::Database &db, QObject *parent)
    : QObject(parent), db_(db), sheet_(new SheetModel(this)),
      importer_([this](const QString &f, const QString &folder) { return importIntoAccountSet(f, folder); }) {
  sheet_->setColumnCount(ColumnCount);
  sheet_->setHeaderText(NameColumn, QStringLiteral("票据模板名称"));
  sheet_->setHeaderText(UpdatedColumn, QStringLiteral("更新日期"));
  sheet_->setHeaderText(SizeColumn, QStringLiteral("实际尺寸"));
  sheet_->setHeaderText(DownloadColumn, QStringLiteral("下载"));
  sheet_->setColumnAlignment(DownloadColumn, Qt::AlignCenter);
  // No cell takes edits; the download cells take clicks.
  for (int c = 0; c < ColumnCount; ++c)
    sheet_->setColumnLocked(c, true);
}

// A request still running when the window goes ends quietly (its request
// goes with it): its end is no network error to tell the user about.
OnlineTemplates::~OnlineTemplates() = default;

void OnlineTemplates::setImporter(TemplateImporter importer) {
  if (!importer)
    importer = [this](const QString &f, const QString &folder) { return importIntoAccountSet(f, folder); };
  importer_ = std::move(importer);
}

TemplateImportResult OnlineTemplates::importIntoAccountSet(const QString &fileName, const QString &folder) {
  // The service's files have the 2016 layout whatever they are called; the
  // import asks before it overwrites and writes all or nothing. Why a file
  // failed is not told: the cell says that it did.
  ImportOptions options;
  options.online = true;
  const ImportResult r = importTemplateFile(db_, fileName, folder, options);
  return {r.imported(), r.templateName, QString()};
}

void OnlineTemplates::setStatus(const QString &text) {
  status_ = text;
  emit statusTextChanged(text);
}

QUrl OnlineTemplates::listUrl() const {
  return OnlineTemplateList::listUrl(Settings::current().templateService, FindText);
}

QUrl OnlineTemplates::archiveUrl(const QString &templateName) const {
  return OnlineTemplateList::archiveUrl(Settings::current().templateService, templateName);
}

// ---- the list --------------------------------------------------------------------

void OnlineTemplates::LoadTemplateList() {
  sheet_->clearRows();
  ++listGeneration_;
  if (listRequest_)
    return;
  const QUrl url = listUrl();
  if (!url.isValid()) {
    plainMessage(QStringLiteral("网络连接错误"));
    emit listHandled();
    return;
  }
  QString missing;
  net::HttpClient *const client = net::httpClient(&missing);
  if (!client) {
    ui::warn(missing);
    emit listHandled();
    return;
  }
  listRequest_ = client->get(url, kListTimeoutMs, maxListBytes,
                             [this](const net::HttpReply &reply) { listFinished(reply); });
}

void OnlineTemplates::listFinished(const net::HttpReply &reply) {
  const std::unique_ptr<net::HttpRequest> done = std::move(listRequest_);
  if (reply.tooLarge) {
    plainMessage(QStringLiteral("模板列表过大，无法显示！"));
    emit listHandled();
    return;
  }
  if (!isGoodReply(reply)) {
    plainMessage(QStringLiteral("网络连接错误"));
    emit listHandled();
    return;
  }
  // The service writes its pages in the Chinese code page.
  QStringDecoder gb("GB18030");
  const QString page = gb.decode(reply.body);
  if (page.isEmpty()) {
    plainMessage(QStringLiteral("找不到符合\"") + FindText + QStringLiteral("\"的模板！"));
    emit listHandled();
    return;
  }
  for (const OnlineTemplate &t : OnlineTemplateList::parse(page)) {
    const int row = sheet_->appendRow();
    sheet_->setValue(row, NameColumn, t.name);
    sheet_->setValue(row, UpdatedColumn, t.updated);
    sheet_->setValue(row, SizeColumn, t.size);
    setStatus(QStringLiteral("累计个数:") + QString::number(sheet_->rowCount()));
    const bool exists = templateExists(t.name);
    sheet_->setValue(row, DownloadColumn, exists ? QStringLiteral("更新") : QStringLiteral("下载"));
    sheet_->setCellForeColor(row, DownloadColumn, exists ? kUpdateColor : kDownloadColor);
  }
  emit listHandled();
}

bool OnlineTemplates::templateExists(const QString &name) const {
  return db_
      .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                  .arg(db::quoteName(data::tbl::TemplateHeaders), db::quoteName(data::col::TemplateName)),
              {name})
      .isValid();
}

// ---- the download ----------------------------------------------------------------

void OnlineTemplates::clickCell(int row, int column) {
  if (row < 0 || column != DownloadColumn || row >= sheet_->rowCount())
    return;
  startDownload(row);
}

void OnlineTemplates::startDownload(int row) {
  if (downloadRunning()) {
    ui::info(QStringLiteral("下载任务运行中,请稍候..."));
    return;
  }
  if (row < 0 || row >= sheet_->rowCount())
    return;
  downloadRow_ = row;
  downloadGeneration_ = listGeneration_;
  sheet_->setCellForeColor(row, DownloadColumn, kRunningColor);
  const QUrl url = archiveUrl(sheet_->text(row, NameColumn));
  if (!url.isValid()) {
    // As a failed request: the cell stays as it is, a new click may retry.
    emit downloadHandled(row);
    return;
  }
  QString missing;
  net::HttpClient *const client = net::httpClient(&missing);
  if (!client) {
    ui::warn(missing);
    emit downloadHandled(row);
    return;
  }
  downloadRequest_ = client->get(url, kDownloadTimeoutMs, maxDownloadBytes,
                                 [this](const net::HttpReply &reply) { downloadFinished(reply); });
}

void OnlineTemplates::setDownloadCell(int row, const QString &text) {
  if (downloadGeneration_ == listGeneration_ && row < sheet_->rowCount())
    sheet_->setValue(row, DownloadColumn, text);
}

void OnlineTemplates::downloadFinished(const net::HttpReply &reply) {
  const std::unique_ptr<net::HttpRequest> done = std::move(downloadRequest_);
  const int row = downloadRow_;
  // A request that failed changes nothing: the cell keeps its text and a
  // new click may try again.
  if (reply.error && reply.status == 0) {
    emit downloadHandled(row);
    return;
  }
  handling_ = true;
  const bool ok = isGoodReply(reply) && receive(reply, row);
  setDownloadCell(row, ok ? QStringLiteral("下载并导入成功") : QStringLiteral("下载并导入失败"));
  handling_ = false;
  emit downloadHandled(row);
}

bool OnlineTemplates::receive(const net::HttpReply &reply, int row) {
  // The archive and the template file live in a folder of their own that
  // goes, with both, when the download has been handled.
  QTemporaryDir folder;
  if (!folder.isValid())
    return false;
  const QString archive = folder.filePath(QStringLiteral("Tmp.rar"));
  const QString templateFile = folder.filePath(QStringLiteral("Tmp.T16"));

  // The progress is measured against the announced length, or against what
  // arrived when the reply announces none; the copying ends with the data.
  const qint64 length = reply.contentLength > 0 ? reply.contentLength : reply.body.size();
  {
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    qint64 written = 0;
    while (written < reply.body.size()) {
      const QByteArray chunk = reply.body.mid(written, kChunkSize);
      if (file.write(chunk) != chunk.size())
        return false;
      written += chunk.size();
      const qint64 percent = length > 0 ? std::min<qint64>(100, written * 100 / length) : 100;
      setDownloadCell(row, QStringLiteral("正在下载...") + QString::number(percent) + QStringLiteral("%"));
      QCoreApplication::processEvents();
    }
    file.close();
    if (file.error() != QFile::NoError)
      return false;
  }

  const RarArchive::Status status = RarArchive::extractEntry(archive, QStringLiteral(".T16"), templateFile);
  if (status != RarArchive::Status::Ok) {
    reportArchive(status, archive);
    return false;
  }
  return ImportFile(templateFile);
}

bool OnlineTemplates::ImportFile(const QString &fileName) {
  const TemplateImportResult result = importer_(fileName, Folder);
  if (!result.message.isEmpty())
    ui::warn(result.message);
  if (!result.ok)
    return false;
  ResultText = result.templateName;
  return true;
}

} // namespace tq::library
