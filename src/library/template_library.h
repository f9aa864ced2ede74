#pragma once

#include "library/library_page.h"

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::library {

// The folder and template commands of the bill-printing page, and the
// dispatch of its task items. Works on the session's account set; every
// command that writes runs in one transaction, so a failure leaves nothing
// half done.
class TemplateLibrary {
public:
  explicit TemplateLibrary(LibraryPage &page);

  // Runs the task item of the bill-printing page with this caption; false
  // when the caption is not one of them.
  bool runCommand(const QString &caption);

  // Folder commands.
  void newFolder();
  void deleteFolder();
  void reorderFolders();
  void renameFolder();

  // Template commands on the selected template.
  void newTemplate();
  void cut();
  void copy();
  void paste();
  void deleteSelected();
  void renameSelected();

  // Template files: import into the current folder, export of the selected
  // template.
  void importTemplates();
  void exportSelected();

  // Deletes the template with its element rows, record tables and the rows
  // of other tables that name it. False (nothing changed) on a failure.
  static bool DeleteTemplate(db::Database &db, const QString &name);
  // The first free name s(2), s(3), ... for a copy of s.
  static QString copyName(db::Database &db, const QString &source);
  static int elementCount(db::Database &db, const QString &templateName);
  static bool hasBillAccount(db::Database &db, const QString &templateName);

  // The double-click on a thumbnail: opens the template as a bill unless
  // it is under bill management.
  void openBill(const QString &templateName);

  // The search box: scopes as its buttons are numbered.
  enum class SearchScope { Folder = 0, Local = 1, Online = 2 };
  // The names the box offers for the scope, in the database's order.
  QStringList searchCandidates(SearchScope scope) const;
  // Those of `candidates` that contain `text` (letter case counts).
  static QStringList filterCandidates(const QStringList &candidates, const QString &text);
  // Finds the template and shows it selected in its folder; the online
  // scope opens the online template window and shows what it imported.
  void search(SearchScope scope, const QString &text);

  // Selection, set by the gallery.
  void select(int row, int column, const QString &templateName);
  void clearSelection();
  bool hasSelection() const { return selRow_ != -1 || selCol_ != -1; }
  QString selectedTemplate() const { return selTemplate_; }
  int selRow() const { return selRow_; }
  int selCol() const { return selCol_; }

  // The pending cut or copy: "剪切|name", "复制|name" or empty.
  QString templateClip() const { return clip_; }
  void clearTemplateClip() { clip_.clear(); }
  QString newTemplateName() const { return newTemplateName_; }

private:
  void searchOnline(const QString &text);
  bool needsTemplate();
  void openOnTemplate(const QString &caption);
  bool transactionFailed(db::Database &db);

  LibraryPage &page_;
  int selRow_ = -1;
  int selCol_ = -1;
  QString selTemplate_;
  QString clip_;
  QString newTemplateName_;
};

} // namespace tq::library
