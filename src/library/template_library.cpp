/*
 * Carries out the folder and template commands of the bill-printing page. runCommand matches a
 * caption to a command, checks the user's right and what must be selected, and the command then
 * asks for names, writes to the session's database and has the page redraw. Templates are known by
 * name throughout: header rows and the record tables named after a template must be copied,
 * renamed and dropped together, which is done in one transaction with the commit last. Open
 * windows of a template are closed before it is deleted or renamed. The selected name and the
 * pending cut or copy stay in members between commands, so paste looks its source up again before
 * using it.
 */
#include "library/template_library.h"

#include "library/template_file_export.h"
#include "library/template_file_import.h"

#include "data/bill_accounts.h"
#include "data/check_limit.h"
#include "data/names.h"
#include "data/session.h"
#include "data/template_names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

#include <QFileInfo>

namespace tq::library {

namespace {

using db::quoteName;

data::OpenRequest dialog(const QString &window) {
  data::OpenRequest r;
  r.window = window;
  return r;
}

// Both marks must stay two characters long: paste cuts the clip text apart by position, not by
// searching for the separator.
const QString kCut = QStringLiteral("剪切");
const QString kCopy = QStringLiteral("复制");

// Fetched from the current session by each command instead of being kept in a member, so no
// reference outlives a change of session.
db::Database &accountSet() {
  return data::Session::current().db();
}

// Builds a message around a name in double quotes: 找不到模板, A and ！ give 找不到模板"A"！.
QString quoted(const QString &before, const QString &name, const QString &after) {
  return before + QLatin1Char('"') + name + QLatin1Char('"') + after;
}

// The template's name is part of the table's name. A new name therefore has to pass
// acceptableName, and a rename has to rename this table too.
QString queryTable(const QString &t) {
  return data::tbl::QueryPrefix + t;
}
QString batchTable(const QString &t) {
  return data::tbl::BatchPrefix + t;
}

// The query yields the constant 1 for a matching row, so a valid value means the name is taken.
// The name is bound as a parameter and needs no escaping.
bool templateExists(db::Database &db, const QString &name) {
  return db
      .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                  .arg(quoteName(data::tbl::TemplateHeaders), quoteName(data::col::TemplateName)),
              {name})
      .isValid();
}

// The columns of `wanted` the table really has, so that an older account set
// without one of them still copies the rest.
QStringList presentColumns(db::Database &db, const QString &table, const QStringList &wanted) {
  // Lower-cased on both sides, so a column whose letter case differs still counts as present.
  QStringList have;
  for (const db::ColumnInfo &c : db::columns(db, table))
    have << c.name.toLower();
  QStringList out;
  for (const QString &w : wanted)
    if (have.contains(w.toLower()))
      out << w;
  // Keeps the order and spelling of the wanted list, which lets paste use one text for both the
  // INSERT columns and the SELECT columns.
  return out;
}

// Header columns a copy takes over from its source. Folder and template name do not belong here:
// paste supplies them itself, and listing them would name a column twice in its INSERT. A new
// header column is lost in copies until it is added to this list.
QStringList headerCopyColumns() {
  QStringList c;
  for (const char16_t *n :
       {u"背景图片", u"打印背景", u"缩放背景", u"模板图标", u"文件路径", u"嵌入", u"空白背景", u"背景颜色",
        u"页宽",     u"页高",     u"像素宽",   u"像素高",   u"右移",     u"下移", u"侧向",     u"打印机名称",
        u"纸张大小", u"进纸位置", u"模板公式", u"模板代码", u"冻结列",   u"行高", u"模板版本", u"模板种类"})
    c << QString::fromUtf16(n);
  return c;
}

// Element columns a copy takes over. The template name is again supplied by paste; a column that
// is not listed is not carried into the copy.
QStringList elementCopyColumns() {
  QStringList c;
  for (const char16_t *n : {u"控件名称", u"M控件类型", u"M左边距", u"M顶边距", u"M宽度", u"M高度", u"M字体",
                            u"M字体颜色", u"M边框颜色", u"M背景颜色", u"M焦点颜色", u"M显示边框",
                            u"M背景样式", u"M预置数据", u"M加锁", u"M只读", u"M可见", u"M启用", u"M必填"})
    c << QString::fromUtf16(n);
  // Adds MT1 up to and including MT20.
  for (int i = 1; i <= 20; ++i)
    c << QStringLiteral("MT%1").arg(i);
  for (const char16_t *n :
       {u"MImage",         u"Mmemo",      u"p是否打印", u"p文本控制", u"p字体",   u"P字体颜色",
        u"p字符间隔",      u"p文字方向",  u"p宽度",     u"p高度",     u"p顶边距", u"p左边距",
        u"关联表名",       u"关联列名",   u"默认分组",  u"分组",      u"TAB",     u"ZOrder",
        u"回车转下一控件", u"新开票重置", u"运行代码",  u"显示",      u"列宽",    u"排序"})
    c << QString::fromUtf16(n);
  return c;
}

// Produces a column list for SQL text, each name quoted on its own. paste sets the result behind a
// comma, so it counts on at least one column being present.
QString joinQuoted(const QStringList &names) {
  QStringList q;
  for (const QString &n : names)
    q << quoteName(n);
  return q.join(QStringLiteral(", "));
}

// Tables whose rows name a template without a relation that carries them.
const QStringList &templateNamedTables() {
  // DeleteTemplate and renameSelected both walk this list, so a table added here is covered by
  // both. It must have the template name column; a table missing from the account set is skipped
  // by the callers.
  static const QStringList t{data::tbl::SummarySchemes, data::tbl::LinkedQuerySchemes};
  return t;
}

// A table that does not exist counts as dropped; false means that an existing one could not be
// removed.
bool dropIfPresent(db::Database &db, const QString &table) {
  return !db::hasTable(db, table) || db::dropTable(db, table);
}

// A name the database can use inside the record tables' names; the reason
// is shown when it cannot.
bool acceptableName(db::Database &db, const QString &name) {
  // An empty text means the name can be used. The warning is shown here, so callers only decide
  // how to go on: newTemplate asks again, while paste and renameSelected stop.
  const QString problem = data::templateNameProblem(db, name);
  if (problem.isEmpty())
    return true;
  ui::warn(problem);
  return false;
}

} // namespace

// Only a reference is kept, so the page must outlive this object.
TemplateLibrary::TemplateLibrary(LibraryPage &page) : page_(page) {}

// Shows the connection's last error, so it is called directly after the failing step, before
// another statement could replace the text. The result is the same on every call, and the commands
// here ignore it.
bool TemplateLibrary::transactionFailed(db::Database &db) {
  ui::warn(db.lastError());
  return true;
}

void TemplateLibrary::select(int row, int column, const QString &templateName) {
  selRow_ = row;
  selCol_ = column;
  selTemplate_ = templateName;
}

// A row and column of -1 stand for no selection. A pending cut or copy is left alone; a command
// that must drop it as well clears clip_ itself.
void TemplateLibrary::clearSelection() {
  selRow_ = selCol_ = -1;
  selTemplate_.clear();
}

// The test looks at row and column, not at the name: setting selTemplate_ alone does not make a
// selection. The user is told here, so callers simply stop on false.
bool TemplateLibrary::needsTemplate() {
  if (hasSelection())
    return true;
  UiService::instance().messageBox(QStringLiteral("请选择一张票据！"), MsgButtons::Ok, MsgIcon::Information);
  return false;
}

// ---- dispatch ----------------------------------------------------------------

bool TemplateLibrary::runCommand(const QString &caption) {
  // The result tells whether the caption is known, not whether the command ran: a refused right, a
  // missing selection or a cancelled dialog still gives true.
  const bool hasFolder = !page_.folderTabs().isEmpty();
  // CheckLimit answers true when the user must be stopped, hence the negation. It stands first in
  // the conditions, so nobody is asked to select a template for a command they may not use.
  auto guarded = [](const QString &right) { return !data::CheckLimit(right); };
  if (caption == QStringLiteral("票据设计")) {
    if (guarded(caption) && needsTemplate())
      page_.openWindow(
          data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据设计"), caption, selTemplate_),
          false);
  } else if (caption == QStringLiteral("票据查询") || caption == QStringLiteral("批量套打")) {
    // Batch printing is a way of querying: it takes the query right.
    if (guarded(QStringLiteral("票据查询")) && needsTemplate())
      openOnTemplate(caption);
  } else if (caption == QStringLiteral("多票联查")) {
    // The query window follows only when the dialog before it returned true.
    if (guarded(caption) && page_.openWindow(dialog(QStringLiteral("Frm票据打印_多票联查")), true))
      page_.openWindow(data::OpenRequest::forMode(QStringLiteral("Frm票据打印_票据查询"), caption), false);
  } else if (caption == QStringLiteral("资料表")) {
    if (guarded(caption))
      page_.openWindow(dialog(QStringLiteral("Frm票据打印_资料表")), true);
  } else if (caption == QStringLiteral("新建票夹")) {
    if (guarded(caption))
      newFolder();
  } else if (caption == QStringLiteral("删除票夹")) {
    if (guarded(caption) && hasFolder)
      deleteFolder();
  } else if (caption == QStringLiteral("重排票夹")) {
    // Reordering changes nothing but the order: no right guards it.
    if (hasFolder)
      reorderFolders();
  } else if (caption == QStringLiteral("新建票据")) {
    if (guarded(caption) && hasFolder)
      newTemplate();
  } else if (caption == QStringLiteral("剪切票据")) {
    if (guarded(caption) && needsTemplate())
      cut();
  } else if (caption == QStringLiteral("复制票据")) {
    if (guarded(caption) && needsTemplate())
      copy();
  } else if (caption == QStringLiteral("粘贴票据")) {
    // With nothing cut or copied the item does nothing and shows no message.
    if (guarded(caption) && !clip_.isEmpty())
      paste();
  } else if (caption == QStringLiteral("删除票据")) {
    if (guarded(caption) && needsTemplate())
      deleteSelected();
  } else if (caption == QStringLiteral("导入模板")) {
    // Importing without a folder is explained to the user, whereas the other items that need a
    // folder silently do nothing.
    if (guarded(caption)) {
      if (hasFolder)
        importTemplates();
      else
        ui::info(QStringLiteral("请先建立票夹！"));
    }
  } else if (caption == QStringLiteral("导出模板")) {
    // The selection is not tested here, because exportSelected first checks whether the account
    // set allows exports at all.
    if (guarded(caption))
      exportSelected();
  } else if (caption == QStringLiteral("重命名票夹")) {
    // Both rename items check the shared right 重命名 rather than their own captions.
    if (guarded(QStringLiteral("重命名")) && hasFolder)
      renameFolder();
  } else if (caption == QStringLiteral("重命名票据")) {
    if (guarded(QStringLiteral("重命名")) && needsTemplate())
      renameSelected();
  } else {
    return false;
  }
  return true;
}

// An invalid result converts to 0, so it reads like a template without elements and openOnTemplate
// refuses it.
int TemplateLibrary::elementCount(db::Database &db, const QString &templateName) {
  return db
      .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                  .arg(quoteName(data::tbl::TemplateElements), quoteName(data::col::TemplateName)),
              {templateName})
      .toInt();
}

bool TemplateLibrary::hasBillAccount(db::Database &db, const QString &templateName) {
  return data::hasBillAccount(db, templateName);
}

// Serves both querying and batch printing. The template needs at least one element and must not be
// under a bill account; either refusal is explained and no window opens.
void TemplateLibrary::openOnTemplate(const QString &caption) {
  db::Database &db = accountSet();
  if (elementCount(db, selTemplate_) == 0) {
    ui::warn(QStringLiteral("模板不存在控件，不能执行") + caption + QStringLiteral("！"));
    return;
  }
  if (hasBillAccount(db, selTemplate_)) {
    ui::info(data::billAccountRefusal(selTemplate_));
    return;
  }
  // Both commands open the same window; the caption in the request is what tells them apart.
  data::OpenRequest r =
      data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据查询"), caption, selTemplate_);
  // It opens on every row.
  r.arguments.insert(QStringLiteral("FilterStr"), QString());
  page_.openWindow(r, false);
}

// The notice for names containing 发票 only informs and does not stop the bill from opening; a bill
// account does.
void TemplateLibrary::openBill(const QString &templateName) {
  if (templateName.contains(QStringLiteral("发票")))
    ui::info(QStringLiteral("根据法规，使用本软件开具发票的，应当将本软件程序说明资料报主管税务机关备案，"
                            "并按照规定保存、报送开具发票的数据。"));
  if (hasBillAccount(accountSet(), templateName)) {
    ui::info(data::billAccountRefusal(templateName));
    return;
  }
  // The bill form is asked for by the template's name: an open form on
  // another template keeps its own, a form on this one comes to the front.
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Template;
  r.window = QStringLiteral("Frm票据打印_票据打印");
  r.name = templateName;
  page_.openWindow(r, false);
}

// ---- search ------------------------------------------------------------------

QStringList TemplateLibrary::searchCandidates(SearchScope scope) const {
  // The online scope offers no names, since the query below reads only the account set.
  QStringList out;
  if (scope == SearchScope::Online)
    return out;
  db::Database &db = accountSet();
  QString sql = QStringLiteral("SELECT %1 FROM %2")
                    .arg(quoteName(data::col::TemplateName), quoteName(data::tbl::TemplateHeaders));
  QVariantList params;
  if (scope == SearchScope::Folder) {
    sql += QStringLiteral(" WHERE %1 = ?").arg(quoteName(data::col::Folder));
    params << page_.currentFolder();
  }
  // A failed query is not reported; the box then just has nothing to offer.
  if (const auto rows = db.select(sql, params))
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

// Empty text keeps the whole list. Otherwise the text may stand anywhere in the name: "ill" keeps
// "Bill A" but not "BILL B".
QStringList TemplateLibrary::filterCandidates(const QStringList &candidates, const QString &text) {
  if (text.isEmpty())
    return candidates;
  QStringList out;
  for (const QString &c : candidates)
    if (c.contains(text, Qt::CaseSensitive))
      out << c;
  return out;
}

void TemplateLibrary::search(SearchScope scope, const QString &text) {
  if (page_.folderTabs().isEmpty()) {
    ui::info(QStringLiteral("不存在票夹,请先创建票夹后再操作。"));
    return;
  }
  if (data::CheckLimit(QStringLiteral("模板搜索")))
    return;
  // Comes before the test for empty text, so the online window can be opened without a search
  // word.
  if (scope == SearchScope::Online) {
    searchOnline(text);
    return;
  }
  if (text.isEmpty())
    return;
  // Unlike filterCandidates, this compares the whole name: "abc" finds "ABC" but not "abc1".
  // SQLite's NOCASE folds only the letters A to Z.
  db::Database &db = accountSet();
  // Letter case does not count in the search, as the database compares.
  QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 = ? COLLATE NOCASE")
                    .arg(quoteName(data::col::Folder), quoteName(data::col::TemplateName),
                         quoteName(data::tbl::TemplateHeaders));
  // Values are bound by position, so the text comes first and the folder is added together with
  // its condition.
  QVariantList params{text};
  if (scope == SearchScope::Folder) {
    sql += QStringLiteral(" AND %1 = ?").arg(quoteName(data::col::Folder));
    params << page_.currentFolder();
  }
  // LIMIT has to follow the optional folder condition, so it is appended last. A failed query
  // gives the same message as no match.
  const auto rows = db.select(sql + QStringLiteral(" LIMIT 1"), params);
  if (!rows || rows->isEmpty()) {
    ui::info(quoted(QStringLiteral("找不到模板"), text, QStringLiteral("！")));
    return;
  }
  // Taken from the row rather than from the search box, so the selection has the stored spelling.
  const QString name = rows->value(0, 1).toString();
  selTemplate_ = name;
  page_.drawGallery(rows->value(0, 0).toString(), name);
}

void TemplateLibrary::searchOnline(const QString &text) {
  data::OpenRequest r = dialog(QStringLiteral("Frm票据打印_在线模板"));
  r.arguments = {{QStringLiteral("FindText"), text}, {QStringLiteral("Folder"), page_.currentFolder()}};
  // The selection is dropped whatever the answer is; closing the window without an import redraws
  // the current folder with nothing selected.
  const data::OpenAnswer answer = page_.askWindow(r);
  // The gallery shows what the window imported last, or nothing selected.
  const QString imported = answer ? answer->toString() : QString();
  clearSelection();
  selTemplate_ = imported;
  page_.drawGallery(page_.currentFolder(), imported);
}

// ---- folders -------------------------------------------------------------------

void TemplateLibrary::newFolder() {
  const std::optional<QString> answer =
      UiService::instance().inputBox(QStringLiteral("新增票夹名称："), QStringLiteral("新建票夹"), QString());
  // Cancelling gives no value and is treated like an empty name: both end the command.
  const QString name = answer.value_or(QString());
  if (name.isEmpty())
    return;
  // Folder names are compared without letter case, as the folder table's key is.
  if (page_.folderTabs().contains(name, Qt::CaseInsensitive)) {
    ui::warn(quoted(QStringLiteral("票夹名称"), name, QStringLiteral("已存在，请重新命名！")));
    return;
  }
  db::Database &db = accountSet();
  // MAX without GROUP BY returns one row even from an empty table, so the insert always has a row
  // to write. With 4 as the highest order the new folder gets 5; with no folders MAX is NULL,
  // COALESCE makes it 0 and the result is 1.
  const QString folders = quoteName(data::tbl::Folders);
  // After the last one; the first folder of an empty table is number 1.
  if (!db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, COALESCE(MAX(%3), 0) + 1 FROM %1")
                   .arg(folders, quoteName(data::col::Folder), quoteName(data::col::Order)),
               {name})) {
    transactionFailed(db);
    return;
  }
  // The tab is added only once the row is stored, so a failed insert leaves the page unchanged.
  page_.addFolderTab(name);
}

void TemplateLibrary::deleteFolder() {
  const QString f = page_.currentFolder();
  if (UiService::instance().messageBox(
          quoted(QStringLiteral("确定删除票夹"), f, QStringLiteral("及所含票据吗？确定删除后将不能再恢复！")),
          MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
    return;
  db::Database &db = accountSet();
  // The names are read up front because both loops need them: one to close windows, one to delete.
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(quoteName(data::col::TemplateName),
                                       quoteName(data::tbl::TemplateHeaders), quoteName(data::col::Folder)),
                              {f});
  if (!rows) {
    transactionFailed(db);
    return;
  }
  // All windows are closed before the first row is deleted. If one refuses, the command ends with
  // the database untouched.
  for (int i = 0; i < rows->size(); ++i)
    if (!data::Opener::closeTemplateWindows(rows->value(i, 0).toString()))
      return;
  // DeleteTemplate opens a Transaction of its own inside this one, so the method relies on
  // db::Transaction being nestable. Leaving before the outer commit gives up the whole folder
  // deletion, including templates already handled.
  db::Transaction t(db);
  for (int i = 0; i < rows->size(); ++i)
    if (!DeleteTemplate(db, rows->value(i, 0).toString())) {
      transactionFailed(db);
      return;
    }
  // The folder row goes last, after its templates, and the commit is tried only if that delete
  // succeeded.
  if (!db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(quoteName(data::tbl::Folders), quoteName(data::col::Folder)),
               {f}) ||
      !t.commit()) {
    transactionFailed(db);
    return;
  }
  clearSelection();
  page_.removeCurrentFolderTab();
  // Once the last tab is gone there is no folder to show, so the gallery is drawn empty.
  if (page_.folderTabs().isEmpty())
    page_.drawGallery(QString(), QString());
}

// No order is written by this method; it runs the dialog and afterwards reloads the tabs.
void TemplateLibrary::reorderFolders() {
  data::OpenRequest r = dialog(QStringLiteral("Frm票据打印_重排票夹"));
  r.mode = QStringLiteral("重排票夹");
  r.caption = r.mode;
  // The dialog answers the folder selected in it when it closed with OK;
  // nothing (or an empty text) leaves the page as it was.
  const data::OpenAnswer answer = page_.askWindow(r);
  const QString chosen = answer ? answer->toString() : QString();
  if (chosen.isEmpty())
    return;
  // Rebuilding the tabs drops the selection and a pending cut or copy.
  clip_.clear();
  clearSelection();
  page_.reloadFolderTabs();
  page_.drawGallery(chosen, QString());
}

void TemplateLibrary::renameFolder() {
  const QString f = page_.currentFolder();
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("票夹名称："), QStringLiteral("重命名票夹"), f)
                           .value_or(QString());
  if (name.isEmpty() || name == f)
    return;
  // The folder's own name is taken out before the comparison, so a change of letter case alone,
  // such as "abc" to "ABC", is not refused as a duplicate.
  QStringList others = page_.folderTabs();
  others.removeAll(f);
  if (others.contains(name, Qt::CaseInsensitive)) {
    ui::warn(quoted(QStringLiteral("票夹名称"), name, QStringLiteral("已存在，请重新命名！")));
    return;
  }
  db::Database &db = accountSet();
  // The folder's templates follow through the relation.
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                   .arg(quoteName(data::tbl::Folders), quoteName(data::col::Folder)),
               {name, f})) {
    transactionFailed(db);
    return;
  }
  page_.renameCurrentFolderTab(name);
}

// ---- templates -----------------------------------------------------------------

void TemplateLibrary::newTemplate() {
  db::Database &db = accountSet();
  QString name;
  // A name refused for a character it may not hold is asked again, with the
  // name as typed, so that the clerk corrects it rather than types it anew.
  for (;;) {
    // The box is filled with the previous entry: empty in the first round, the refused name after
    // that.
    name = UiService::instance()
               .inputBox(QStringLiteral("票据名称："), QStringLiteral("新建票据"), name)
               .value_or(QString());
    if (name.isEmpty())
      return;
    // A name already taken ends the command, whereas a name refused by acceptableName is asked for
    // again.
    if (templateExists(db, name)) {
      ui::warn(quoted(QStringLiteral("票据名称"), name, QStringLiteral("已存在！")));
      return;
    }
    if (acceptableName(db, name))
      break;
  }
  // No row is written here: name and folder are handed to the properties window. If it returns
  // false, the selection and gallery stay as they were.
  data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_模板属性"),
                                                       QStringLiteral("新建票据"), name);
  r.setsLoadCaption = false;
  r.arguments.insert(QStringLiteral("folder"), page_.currentFolder());
  if (!page_.openWindow(r, true))
    return;
  selTemplate_ = name;
  page_.drawGallery(page_.currentFolder(), name);
  page_.openWindow(data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据设计"),
                                                  QStringLiteral("票据设计"), name),
                   false);
}

// Only notes the intent, for example "剪切|A". The database does not change until paste, and a later
// cut or copy replaces this one.
void TemplateLibrary::cut() {
  clip_ = kCut + QLatin1Char('|') + selTemplate_;
  page_.drawGallery(page_.currentFolder(), selTemplate_);
}

void TemplateLibrary::copy() {
  clip_ = kCopy + QLatin1Char('|') + selTemplate_;
  page_.drawGallery(page_.currentFolder(), selTemplate_);
}

// Numbers start at 2, as the source counts as the first: for "A" with "A(2)" taken the result is
// "A(3)". The suffix is always appended, so a copy of "A(2)" becomes "A(2)(2)". The name is not
// reserved, only found free at this moment.
QString TemplateLibrary::copyName(db::Database &db, const QString &source) {
  for (int i = 2;; ++i) {
    const QString name = source + QStringLiteral("(%1)").arg(i);
    if (!templateExists(db, name))
      return name;
  }
}

void TemplateLibrary::paste() {
  const QString f = page_.currentFolder();
  // Splits by position: "复制|A" gives 复制 and "A", with the separator at index 2 skipped. A name
  // that itself contains the separator therefore stays whole.
  const QString kind = clip_.left(2);
  const QString s = clip_.mid(3);
  db::Database &db = accountSet();
  // A source that has gone, or no folder to paste into, leaves nothing to
  // paste: the pending cut or copy is dropped.
  if (f.isEmpty() || !templateExists(db, s)) {
    clip_.clear();
    ui::warn(f.isEmpty() ? QStringLiteral("请先建立票夹！")
                         : quoted(QStringLiteral("票据"), s, QStringLiteral("已不存在，不能粘贴！")));
    return;
  }
  const QString headers = quoteName(data::tbl::TemplateHeaders);
  const QString nameCol = quoteName(data::col::TemplateName);
  const QString folderCol = quoteName(data::col::Folder);
  // Moving changes only the folder of the header row; the name stays, so elements and record
  // tables need no change. The clip is dropped after success, so a cut is pasted once, and after a
  // failure it can be tried again.
  if (kind == kCut) {
    if (!db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(headers, folderCol, nameCol),
                 {f, s})) {
      transactionFailed(db);
      return;
    }
    clip_.clear();
    selTemplate_ = s;
    page_.drawGallery(f, s);
    return;
  }
  if (kind != kCopy)
    return;
  // The suffix makes a new name, so it is checked like a typed one. It cannot be corrected here,
  // and a refusal drops the pending copy.
  const QString name = copyName(db, s);
  if (!acceptableName(db, name)) {
    clip_.clear();
    return;
  }
  db::Transaction t(db);
  // Worked out from the tables' real columns before the first insert, one list for headers and one
  // for elements.
  const QString hcols = joinQuoted(presentColumns(db, data::tbl::TemplateHeaders, headerCopyColumns()));
  const QString ecols = joinQuoted(presentColumns(db, data::tbl::TemplateElements, elementCopyColumns()));
  // The chain stops at the first failure and so never reaches the commit at its end. The header
  // row comes first; element rows follow in ElementID order, so the copies are inserted in the
  // source's sequence. Record tables are copied only where the source has them.
  const bool ok =
      db.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT ?, ?, %4 FROM %1 WHERE %3 = ?")
                  .arg(headers, folderCol, nameCol, hcols),
              {f, name, s}) &&
      db.exec(
          QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, %3 FROM %1 WHERE %2 = ? ORDER BY %4")
              .arg(quoteName(data::tbl::TemplateElements), nameCol, ecols, quoteName(data::col::ElementID)),
          {name, s}) &&
      (!db::hasTable(db, queryTable(s)) || db::copyTable(db, queryTable(s), queryTable(name), false)) &&
      (!db::hasTable(db, batchTable(s)) || db::copyTable(db, batchTable(s), batchTable(name), false)) &&
      t.commit();
  // The clip is kept on failure, so the same copy can be pasted again.
  if (!ok) {
    transactionFailed(db);
    return;
  }
  newTemplateName_ = name;
  clip_.clear();
  selTemplate_ = name;
  page_.drawGallery(f, name);
}

// Neither asks the user nor closes windows; callers do both first. Every early return leaves
// before the commit. No statement here names the element rows, so they depend on a relation from
// the header row to go with it.
bool TemplateLibrary::DeleteTemplate(db::Database &db, const QString &name) {
  db::Transaction t(db);
  // Bill account, sort and association rows go through their relations;
  // these tables have none.
  for (const QString &table : templateNamedTables())
    if (db::hasTable(db, table) && !db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                .arg(quoteName(table), quoteName(data::col::TemplateName)),
                                            {name}))
      return false;
  // The two record tables are dropped after the header row, within the same transaction; a
  // template without them is deleted just as well.
  return db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                     .arg(quoteName(data::tbl::TemplateHeaders), quoteName(data::col::TemplateName)),
                 {name}) &&
         dropIfPresent(db, queryTable(name)) && dropIfPresent(db, batchTable(name)) && t.commit();
}

// Works on its own copy of the name, so the template that was confirmed is the one deleted even if
// the selection changes meanwhile. Windows are closed only after OK.
void TemplateLibrary::deleteSelected() {
  const QString t = selTemplate_;
  if (UiService::instance().messageBox(quoted(QStringLiteral("确定永久删除"), t, QStringLiteral("吗？")),
                                       MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok ||
      !data::Opener::closeTemplateWindows(t))
    return;
  db::Database &db = accountSet();
  if (!DeleteTemplate(db, t)) {
    transactionFailed(db);
    return;
  }
  clearSelection();
  page_.drawGallery(page_.currentFolder(), QString());
}

void TemplateLibrary::renameSelected() {
  const QString t = selTemplate_;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("票据名称："), QStringLiteral("重命名票据"), t)
                           .value_or(QString());
  if (name.isEmpty() || name == t)
    return;
  db::Database &db = accountSet();
  // The lookup may find the template itself when only letter case changes, so a name equal to the
  // old one apart from case is let through.
  if (templateExists(db, name) && name.compare(t, Qt::CaseInsensitive) != 0) {
    ui::warn(quoted(QStringLiteral("票据名称"), name, QStringLiteral("已存在，请重新命名！")));
    return;
  }
  // The name is checked first, so a refused name does not close the template's windows.
  if (!acceptableName(db, name) || !data::Opener::closeTemplateWindows(t))
    return;
  db::Transaction tr(db);
  const QString nameCol = quoteName(data::col::TemplateName);
  // From here ok gathers the outcome: once it is false, the steps below are skipped and no commit
  // is tried.
  bool ok = db.exec(
      QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quoteName(data::tbl::TemplateHeaders), nameCol),
      {name, t});
  for (const QString &table : templateNamedTables())
    ok = ok && (!db::hasTable(db, table) ||
                db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quoteName(table), nameCol),
                        {name, t}));
  // Records keep their ID; the tables keep key and counter.
  for (const QString &table : {queryTable(t), batchTable(t)}) {
    // Keeps each table with its own prefix: renaming "A" to "B" turns queryTable("A") into
    // queryTable("B") and batchTable("A") into batchTable("B").
    const QString to = (table == queryTable(t)) ? queryTable(name) : batchTable(name);
    ok = ok && (!db::hasTable(db, table) || db::renameTable(db, table, to));
  }
  if (!ok || !tr.commit()) {
    transactionFailed(db);
    return;
  }
  selTemplate_ = name;
  page_.drawGallery(page_.currentFolder(), name);
}

// ---- template files -------------------------------------------------------------

void TemplateLibrary::importTemplates() {
  const QStringList paths = UiService::instance().openFileNames(
      QStringLiteral("选择模板文件"),
      QStringLiteral("Quorvex2017模板文件(*.T17)|*.T17|Quorvex2015-2016模板文件(*.T16;*.T15)|*.T16;*.T15|"
                     "Quorvex2008-2013模板文件(*.T13;*.T11;*.TIS)|*.T13;*.T11;*.TIS"));
  if (paths.isEmpty())
    return;
  // Read once, so the files are placed in, and the gallery redrawn for, the folder that was
  // current when the import began.
  const QString folder = page_.currentFolder();
  newTemplateName_.clear();
  const ImportRun run = importTemplateFiles(accountSet(), paths, folder);
  // Set whether or not the import succeeded; it may be empty, and then the selected name below
  // stays as it is.
  newTemplateName_ = run.lastPlaced;
  if (!run.result) {
    // A file that failed says why; a declined one needs no reason.
    ui::warn(run.failed ? QStringLiteral("导入模板失败！\n") + run.error : QStringLiteral("导入模板失败！"));
    return;
  }
  ui::info(QStringLiteral("导入模板成功！"));
  if (!newTemplateName_.isEmpty())
    selTemplate_ = newTemplateName_;
  page_.drawGallery(folder, newTemplateName_);
}

void TemplateLibrary::exportSelected() {
  db::Database &db = accountSet();
  // Only a stored No forbids it; an empty setting allows it.
  const QVariant allowed = db.scalar(QStringLiteral("SELECT 导出模板 FROM 账套设置"));
  // Three cases: no settings row gives an invalid value and an empty field gives NULL, and both
  // allow the export; a stored value is judged by isYes.
  if (allowed.isValid() && !allowed.isNull() && !db::isYes(allowed)) {
    ui::warn(QStringLiteral("此账套不能导出模板！"));
    return;
  }
  if (!needsTemplate())
    return;
  // overlongTemplateValue returns an empty text when nothing stands in the way; otherwise its text
  // is shown as the reason.
  const QString t = selTemplate_;
  // Said before a file is asked for: what no import could take back.
  if (const QString overlong = overlongTemplateValue(db, t); !overlong.isEmpty()) {
    ui::warn(QStringLiteral("导出模板失败！\n") + overlong);
    return;
  }
  const QString path = UiService::instance().saveFilePath(
      QStringLiteral("导出模板文件"), QStringLiteral("Quorvex2017模板文件(*.T17)|*.T17"), fileNameFor(t));
  if (path.isEmpty())
    return;
  // The export may fail without giving a reason; the message then has no second line.
  QString error;
  if (!exportTemplateFile(db, t, path, &error)) {
    ui::warn(QStringLiteral("导出模板失败！") + (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
    return;
  }
  ui::info(QStringLiteral("导出模板成功！"));
}

} // namespace tq::library
