#pragma once

#include "data/opener.h"

#include <QApplication>
#include <QString>
#include <QStringList>

namespace tq::library {

// What the library's commands need of the page that shows the folder tabs
// and the gallery; the main page implements it, tests use a double.
class LibraryPage {
public:
  virtual ~LibraryPage() = default;
  // Captions of the folder tabs, first to last.
  virtual QStringList folderTabs() const = 0;
  // The selected tab's caption; empty when there is no tab.
  virtual QString currentFolder() const = 0;
  // Adds a tab after the last one and selects it (the selection draws it).
  virtual void addFolderTab(const QString &folder) = 0;
  virtual void removeCurrentFolderTab() = 0;
  virtual void renameCurrentFolderTab(const QString &folder) = 0;
  // Rebuilds every tab from the account set.
  virtual void reloadFolderTabs() = 0;
  // Draws the folder's templates, selecting `select` when it is among them.
  virtual void drawGallery(const QString &folder, const QString &select) = 0;
  // Opens another window; true when it answered true.
  virtual bool openWindow(const data::OpenRequest &request, bool modal) = 0;
  // Opens another window modal over the active one and gives back its answer.
  virtual data::OpenAnswer askWindow(data::OpenRequest request) {
    request.arguments.insert(QStringLiteral("Modal"), true);
    if (!request.parent)
      request.parent = QApplication::activeWindow();
    return data::Opener::instance().open(request);
  }
};

} // namespace tq::library
