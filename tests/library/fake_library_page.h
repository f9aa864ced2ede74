/*
 * Stands in for the library page without any widgets: folder tabs are plain strings, drawing and
 * opening windows just append to lists that a test reads afterwards. Reloading the tabs still
 * queries the current session's database, so an account set must be open by then.
 */
#pragma once

#include "data/session.h"
#include "library/library_page.h"
#include "platform/db/database.h"

#include <QList>
#include <QStringList>

namespace tq::test {

// The page as the commands see it: tabs as captions, draws and opened
// windows recorded.
class FakePage : public library::LibraryPage {
public:
  QStringList tabs;
  int current = -1;
  QStringList draws; // "folder|select"
  QList<data::OpenRequest> opened;
  bool answer = true;

  QStringList folderTabs() const override { return tabs; }
  QString currentFolder() const override { return current >= 0 ? tabs.value(current) : QString(); }
  void addFolderTab(const QString &f) override {
    tabs << f;
    current = int(tabs.size()) - 1;
  }
  void removeCurrentFolderTab() override {
    tabs.removeAt(current);
    // After a removal the first tab becomes current, wherever the removed one stood; -1 stands for
    // no tab.
    current = tabs.isEmpty() ? -1 : 0;
  }
  void renameCurrentFolderTab(const QString &f) override { tabs[current] = f; }
  void reloadFolderTabs() override {
    tabs.clear();
    const auto rows =
        data::Session::current().db().select(QStringLiteral("SELECT 票据种类 FROM 票据种类表 ORDER BY 排序"));
    for (int i = 0; i < rows->size(); ++i)
      tabs << rows->value(i, 0).toString();
    current = tabs.isEmpty() ? -1 : 0;
  }
  void drawGallery(const QString &folder, const QString &select) override { draws << folder + "|" + select; }
  bool openWindow(const data::OpenRequest &r, bool) override {
    opened << r;
    // The request is recorded even when the test has set the answer to false.
    return answer;
  }
};

} // namespace tq::test
