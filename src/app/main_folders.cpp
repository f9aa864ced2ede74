// The main page's bill folders (its tabs) and the template gallery under them.
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "data/names.h"
#include "data/session.h"
#include "library/gallery_canvas.h"
#include "library/template_library.h"
#include "platform/controls/folder_tab_bar.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/task_panel.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <QAbstractButton>
#include <QFrame>
#include <QScrollBar>

#include <algorithm>

namespace tq {

// ---- folders and gallery ---------------------------------------------------

void MainFrm::LoadFolderTabs() {
  tabsReady_ = false;
  QStringList folders;
  data::Session &session = data::Session::current();
  if (session.isOpen()) {
    const auto rows =
        session.db().select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 ASC")
                                .arg(db::quoteName(data::col::Folder), db::quoteName(data::tbl::Folders),
                                     db::quoteName(data::col::Order)));
    if (rows) {
      folders.reserve(rows->size());
      for (int i = 0; i < rows->size(); ++i)
        folders << rows->value(i, 0).toString();
    }
  }
  // All at once: the tabs are measured and laid out once, however many.
  tabBar_->setTabs(folders);
  library_->clearSelection();
  library_->clearTemplateClip();
  tabsReady_ = true;
}

QString MainFrm::currentFolder() const {
  return tabBar_->count() > 0 && tabBar_->currentIndex() >= 0 ? tabBar_->tabText(tabBar_->currentIndex())
                                                              : QString();
}

QStringList MainFrm::folderTabs() const {
  QStringList tabs;
  for (int i = 0; i < tabBar_->count(); ++i)
    tabs << tabBar_->tabText(i);
  return tabs;
}

void MainFrm::addFolderTab(const QString &folder) {
  QStringList tabs = folderTabs();
  tabs << folder;
  const bool ready = tabsReady_;
  tabsReady_ = false;
  tabBar_->setTabs(tabs);
  tabsReady_ = ready;
  tabBar_->setCurrentIndex(int(tabs.size()) - 1);
}

void MainFrm::removeCurrentFolderTab() {
  QStringList tabs = folderTabs();
  const int at = tabBar_->currentIndex();
  if (at < 0)
    return;
  tabs.removeAt(at);
  const bool ready = tabsReady_;
  tabsReady_ = false;
  tabBar_->setTabs(tabs);
  tabsReady_ = ready;
  if (!tabs.isEmpty()) {
    tabBar_->setCurrentIndex(std::min(at, int(tabs.size()) - 1));
    DrawTemplateGallery(currentFolder());
  }
}

void MainFrm::renameCurrentFolderTab(const QString &folder) {
  QStringList tabs = folderTabs();
  const int at = tabBar_->currentIndex();
  if (at < 0)
    return;
  tabs[at] = folder;
  const bool ready = tabsReady_;
  tabsReady_ = false;
  tabBar_->setTabs(tabs);
  tabBar_->setCurrentIndex(at);
  tabsReady_ = ready;
}

void MainFrm::setRenameCaption(const QString &caption) {
  if (QAbstractButton *b = taskPanels_[0] ? taskPanels_[0]->itemButton(1306) : nullptr)
    b->setText(caption);
}

void MainFrm::showHeldSelection() {
  const int col = library_->selCol(), row = library_->selRow();
  if (col < 0 || row < 0)
    return;
  const int index = col + library::GalleryCanvas::kColumns * row;
  if (index >= drawPic_->count()) {
    drawPic_->selectIndex(-1);
    library_->select(-1, -1, library_->selectedTemplate());
    return;
  }
  drawPic_->selectIndex(index);
  if (row > 0)
    vScroll1_->setValue(std::min(row - 1, vScroll1_->maximum()));
}

void MainFrm::DrawTemplateGallery(const QString &folder, const QString &selectName, const QString &third) {
  Q_UNUSED(third);
  ++galleryDraws_;
  const bool ready = tabsReady_;
  tabsReady_ = false;
  for (int i = 0; i < tabBar_->count(); ++i)
    if (tabBar_->tabText(i) == folder && tabBar_->currentIndex() != i)
      tabBar_->setCurrentIndex(i);
  tabsReady_ = ready;
  data::Session &session = data::Session::current();
  const bool reuse = reuseEntries_ && session.isOpen() && !folder.isEmpty() && folder == drawnFolder_ &&
                     session.db().path() == drawnSet_;
  const QList<library::GalleryEntry> entries = reuse ? drawPic_->entries()
                                               : session.isOpen() && !folder.isEmpty()
                                                   ? library::loadGalleryEntries(session.db(), folder)
                                                   : QList<library::GalleryEntry>();
  drawnFolder_ = session.isOpen() ? folder : QString();
  drawnSet_ = session.isOpen() ? session.db().path() : QString();
  // The canvas is as high as its rows, at least as high as the visible area.
  const int w = std::max(0, backPic_->width() - 18);
  const int side = w / library::GalleryCanvas::kColumns;
  const int rows =
      (int(entries.size()) + library::GalleryCanvas::kColumns - 1) / library::GalleryCanvas::kColumns;
  const int visible = side > 0 ? backPic_->height() / side : 0;
  vScroll1_->setMaximum(std::max(0, rows - visible));
  // A page is the rows in view, so that the thumb is as long against its
  // groove as they are against all the rows.
  vScroll1_->setPageStep(std::max(1, visible));
  vScroll1_->setVisible(vScroll1_->maximum() > 0);
  vScroll1_->setValue(0);
  drawPic_->setGeometry(0, 0, w, std::max(backPic_->height(), rows * side));
  const QString clip = library_->templateClip();
  // Pictures are read as their cells first show.
  drawPic_->setPictureLoader([folder](const library::GalleryEntry &e, QSize room) {
    data::Session &s = data::Session::current();
    return s.isOpen() ? library::loadGalleryPicture(s.db(), folder, e.name, room) : library::GalleryPicture();
  });
  drawPic_->setEntries(entries, clip, selectName);
  if (drawPic_->selectedIndex() >= 0) {
    const int row = drawPic_->selectedIndex() / library::GalleryCanvas::kColumns;
    library_->select(row, drawPic_->selectedIndex() % library::GalleryCanvas::kColumns, selectName);
    if (row > 0)
      vScroll1_->setValue(std::min(row - 1, vScroll1_->maximum()));
  }
  // The status pane names what the gallery shows now, not a template renamed
  // or deleted meanwhile; an empty folder says how its first bill is made.
  // A gallery drawn behind another page (a resize) tells nothing.
  if (MDIFrm *main = MDIFrm::existing(); main && (currentPage() == PageBill || currentPage() < 0)) {
    QString status = QStringLiteral("就绪");
    if (drawPic_->selectedIndex() >= 0)
      status = drawPic_->nameAt(drawPic_->selectedIndex());
    else if (entries.isEmpty() && session.isOpen() && !folder.isEmpty())
      status = emptyFolderHint();
    main->StatusBar()->setPaneText(MDIFrm::PaneStatus, status);
  }
}

QString MainFrm::emptyFolderHint() {
  return QStringLiteral("此票夹中还没有票据：点击“新建票据”新建一张。");
}

void MainFrm::dropEmptyFolderHint() {
  MDIFrm *main = MDIFrm::existing();
  if (main && main->StatusBar()->paneText(MDIFrm::PaneStatus) == emptyFolderHint())
    main->StatusBar()->setPaneText(MDIFrm::PaneStatus, QStringLiteral("就绪"));
}

void MainFrm::layOutGallery() {
  // A new size moves the templates, it does not change which they are:
  // with thousands of them, reading the list again at every resize of the
  // login's first layouts cost more than drawing it.
  reuseEntries_ = true;
  DrawTemplateGallery(currentFolder());
  reuseEntries_ = false;
}

} // namespace tq
